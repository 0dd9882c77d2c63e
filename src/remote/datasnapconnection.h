#pragma once

#include "common/result.h"
#include "remote/httptransport.h"
#include "wire/restframing.h"

#include <QString>

#include <mutex>

namespace fv::remote {

struct ConnectionSettings {
    QString host;
    int port = 8081;
    wire::Credentials credentials;
    int timeoutMs = 60000;
    QString rawAnswerFolder; // debugging: raw answers are saved there when set, but those with a credential
    qint64 maxAnswerBytes = HttpTransport::defaultMaxBodyBytes;
    qsizetype maxAnswerRows = defaultMaxAnswerRows; // of one table of a dataset answer
    static constexpr qsizetype defaultMaxAnswerRows = 5'000'000;
};

// The connection to the remote-method service: it sends calls with basic
// authentication, keeps the session id of the answers' Pragma header and
// sends it with every later call until it is cleared.
class DataSnapConnection {
public:
    explicit DataSnapConnection(ConnectionSettings settings);

    // A transport failure is a Failure; every answer of the server, an error
    // included, is a RestAnswer.
    Result<wire::RestAnswer> call(const wire::RestCall &call);

    QString sessionId() const;
    void clearSession();
    const ConnectionSettings &settings() const { return m_settings; }
    // A call in flight stops when the flag turns true (null: calls run to their end).
    void setAbortFlag(const std::atomic<bool> *abort) { m_abort = abort; }

private:
    void saveRawAnswer(const wire::RestCall &call, const HttpResponse &response) const;

    ConnectionSettings m_settings;
    HttpTransport m_transport;
    const std::atomic<bool> *m_abort = nullptr;
    mutable std::mutex m_mutex;
    QString m_sessionId;
};

} // namespace fv::remote
