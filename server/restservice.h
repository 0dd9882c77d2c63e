#pragma once

#include "faultplan.h"
#include "methodregistry.h"
#include "sessionstore.h"
#include "wire/restframing.h"

#include <QByteArray>
#include <QList>
#include <QMultiMap>
#include <QPair>

namespace fv::appserver {

struct HttpExchange {
    QByteArray method;
    QByteArray path; // raw, still percent-encoded
    QMultiMap<QString, QString> query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
};

struct HttpReply {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool dropConnection = false; // a fault: close without answering
};

// One DataSnap REST service: sessions, basic authentication on a new session,
// method lookup with the verb prefixes, path and body parameters, and the
// answers and errors the platform writes.
class RestService {
public:
    RestService(const MethodRegistry &methods, SessionStore &sessions, wire::Credentials credentials,
                qint64 maximumBodyBytes, const FaultPlan *faults = nullptr);

    HttpReply handle(const HttpExchange &request) const;

private:
    const MethodRegistry &m_methods;
    SessionStore &m_sessions;
    wire::Credentials m_credentials;
    qint64 m_maximumBodyBytes;
    const FaultPlan *m_faults;
};

HttpReply errorReply(int status, const QString &message);

} // namespace fv::appserver
