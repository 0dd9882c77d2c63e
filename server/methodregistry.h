#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMultiMap>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace fv::appserver {

class SessionStore;

// What a server method receives: its inputs in wire order (a QString from the
// path, a JSON value from the body, a null QVariant for "null" or a missing
// input), the query parameters and the caller's session.
struct CallContext {
    QList<QVariant> inputs;
    QMultiMap<QString, QString> query;
    QString sessionId;
    SessionStore &sessions;

    QString text(int index) const { return inputs.value(index).toString(); }
    bool flag(int index) const;
};

// What it answers: the JSON texts of its out parameters and result, in order;
// or a whole body of its own for endpoints outside the DataSnap envelope.
struct MethodResult {
    QList<QByteArray> values;
    std::optional<QByteArray> rawBody;
};

using MethodHandler = std::function<Result<MethodResult>(const CallContext &)>;

// The forms the methods answer in.
inline MethodResult singleValue(QByteArray json)
{
    return {{std::move(json)}, std::nullopt};
}
QByteArray jsonString(const QString &text); // as DataSnap writes a string
QString serverNow();                        // YYYY-MM-DD HH:MM:SS, the server's DHUA form

class MethodRegistry {
public:
    struct Method {
        QString className;
        QString name;
        int inputCount = 0;
        MethodHandler run;
    };

    void add(const QString &className, const QString &name, int inputCount, MethodHandler run);
    const Method *find(const QString &className, const QString &name) const;

private:
    QHash<QString, Method> m_methods; // "Class.Method", case-insensitive as DataSnap matches them
};

} // namespace fv::appserver
