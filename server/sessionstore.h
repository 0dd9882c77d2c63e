#pragma once

#include <QHash>
#include <QMap>
#include <QString>

#include <mutex>
#include <optional>

namespace fv::appserver {

// DataSnap-style sessions: ids of three numbers joined by dots, a lifetime
// renewed by every request, and per-session variables. Thread-safe.
class SessionStore {
public:
    explicit SessionStore(qint64 lifetimeMs);

    QString open();
    // Renews a live session; false for an unknown or lapsed id.
    bool touch(const QString &id);
    void close(const QString &id);
    qint64 lifetimeMs() const { return m_lifetimeMs; }
    void expireAll(); // a fault tests can ask for

    void setVariable(const QString &id, const QString &key, const QString &value);
    std::optional<QString> variable(const QString &id, const QString &key) const;
    QMap<QString, QString> variables(const QString &id) const;

private:
    struct Session {
        qint64 expiresAt = 0; // steady-clock milliseconds
        QMap<QString, QString> variables;
    };
    static qint64 now();

    qint64 m_lifetimeMs;
    mutable std::mutex m_mutex;
    QHash<QString, Session> m_sessions;
};

} // namespace fv::appserver
