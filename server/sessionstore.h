#pragma once

#include <QHash>
#include <QMap>
#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace fv::appserver {

// DataSnap-style sessions: ids of three numbers joined by dots, a lifetime
// renewed by every request, and per-session variables. Thread-safe.
//
// Lapsed sessions are dropped by the next open or touch, whether or not their
// ids come back, so memory follows the sessions in use. The number of live
// sessions is bounded: opening one more evicts the least recently used, whose
// id then answers like a lapsed one.
class SessionStore {
public:
    using Clock = std::function<qint64()>; // milliseconds, never going back
    static constexpr int kDefaultMaximumSessions = 10'000;

    explicit SessionStore(qint64 lifetimeMs, int maximumSessions = kDefaultMaximumSessions, Clock clock = {});

    QString open();
    // Renews a live session; false for an unknown, lapsed or evicted id.
    bool touch(const QString &id);
    void close(const QString &id);
    qint64 lifetimeMs() const { return m_lifetimeMs; }
    int maximumSessions() const { return m_maximumSessions; }
    // Sessions held in memory, lapsed ones not yet dropped included.
    int liveCount() const;
    void expireAll(); // a fault tests can ask for

    // A lapsed session has no variables, even before it is dropped.
    void setVariable(const QString &id, const QString &key, const QString &value);
    std::optional<QString> variable(const QString &id, const QString &key) const;
    QMap<QString, QString> variables(const QString &id) const;

private:
    // Every session lives as long after its last use, so ordering by expiry is
    // also ordering by last use: the front is both the next to lapse and the
    // one to evict. Equal times keep the order of use.
    using ExpiryIndex = std::multimap<qint64, QString>;
    struct Session {
        ExpiryIndex::iterator expiry; // key: clock milliseconds
        QMap<QString, QString> variables;
    };

    // Callers hold m_mutex.
    void sweep(qint64 now);
    void remove(QHash<QString, Session>::iterator session);
    const Session *liveSession(const QString &id) const;

    qint64 m_lifetimeMs;
    int m_maximumSessions;
    Clock m_clock;
    mutable std::mutex m_mutex;
    QHash<QString, Session> m_sessions;
    ExpiryIndex m_byExpiry;
};

} // namespace fv::appserver
