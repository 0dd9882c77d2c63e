/*
 * Keeps sessions in a hash by id and in an index by expiry, which must change together: each
 * session holds the iterator of its index entry. Public methods that use them take the mutex and
 * the private helpers rely on it, since locking it twice on one thread would deadlock. open and
 * touch clear lapsed sessions, while the variable methods just check the expiry.
 */
#include "sessionstore.h"

#include <QRandomGenerator>

#include <algorithm>
#include <chrono>

namespace fv::appserver {

namespace {

// The steady clock does not follow changes to the system time, so setting the clock cannot lapse
// sessions.
qint64 steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// A maximum below 1 becomes 1: with 0, the eviction loop in open would read the front of an empty
// index.
SessionStore::SessionStore(qint64 lifetimeMs, int maximumSessions, Clock clock)
    : m_lifetimeMs(lifetimeMs), m_maximumSessions(std::max(1, maximumSessions)),
      m_clock(clock ? std::move(clock) : Clock(steadyMilliseconds))
{}

void SessionStore::sweep(qint64 now)
{
    // Each session is dropped once, so the cost is spread over the calls that opened them.
    while (!m_byExpiry.empty() && m_byExpiry.begin()->first <= now)
        remove(m_sessions.find(m_byExpiry.begin()->second));
}

// The index entry goes first, because its iterator is stored in the session erased next.
void SessionStore::remove(QHash<QString, Session>::iterator session)
{
    m_byExpiry.erase(session->expiry);
    m_sessions.erase(session);
}

// A session has lapsed once the clock reaches its expiry, the same test as in sweep. The pointer
// holds only while the mutex is held and the hash is unchanged.
const SessionStore::Session *SessionStore::liveSession(const QString &id) const
{
    const auto found = m_sessions.constFind(id);
    if (found == m_sessions.cend() || found->expiry->first <= m_clock())
        return nullptr;
    return &*found;
}

QString SessionStore::open()
{
    std::lock_guard lock(m_mutex);
    const qint64 now = m_clock();
    sweep(now);
    // With a maximum of 2 and A used before B, opening a third session removes A.
    while (m_sessions.size() >= m_maximumSessions)
        remove(m_sessions.find(m_byExpiry.begin()->second));

    QString id;
    do {
        auto *random = QRandomGenerator::system();
        id = QStringLiteral("%1.%2.%3")
                 .arg(random->bounded(1000000))
                 .arg(random->bounded(1000000))
                 .arg(random->bounded(1000000));
    } while (m_sessions.contains(id));
    // The end hint keeps a new session behind any used at the same millisecond.
    const auto expiry = m_byExpiry.insert(m_byExpiry.end(), {now + m_lifetimeMs, id});
    m_sessions.insert(id, {expiry, {}});
    return id;
}

bool SessionStore::touch(const QString &id)
{
    std::lock_guard lock(m_mutex);
    const qint64 now = m_clock();
    sweep(now); // a lapsed id goes here too
    const auto found = m_sessions.find(id);
    if (found == m_sessions.end())
        return false;
    // Moves the session to the back of the index, reusing its node.
    auto node = m_byExpiry.extract(found->expiry);
    // A key may be changed only while its node is out of the map.
    node.key() = now + m_lifetimeMs;
    found->expiry = m_byExpiry.insert(m_byExpiry.end(), std::move(node));
    return true;
}

void SessionStore::close(const QString &id)
{
    std::lock_guard lock(m_mutex);
    if (const auto found = m_sessions.find(id); found != m_sessions.end())
        remove(found);
}

int SessionStore::liveCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_sessions.size());
}

void SessionStore::expireAll()
{
    std::lock_guard lock(m_mutex);
    m_sessions.clear();
    m_byExpiry.clear();
}

void SessionStore::setVariable(const QString &id, const QString &key, const QString &value)
{
    std::lock_guard lock(m_mutex);
    // liveSession returns a const pointer, so the session is looked up again to be changed.
    if (liveSession(id))
        m_sessions.find(id)->variables.insert(key, value);
}

std::optional<QString> SessionStore::variable(const QString &id, const QString &key) const
{
    std::lock_guard lock(m_mutex);
    const Session *session = liveSession(id);
    if (!session || !session->variables.contains(key))
        return std::nullopt;
    return session->variables.value(key);
}

QMap<QString, QString> SessionStore::variables(const QString &id) const
{
    std::lock_guard lock(m_mutex);
    if (const Session *session = liveSession(id))
        return session->variables;
    return {};
}

} // namespace fv::appserver
