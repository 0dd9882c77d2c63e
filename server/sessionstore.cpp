#include "sessionstore.h"

#include <QRandomGenerator>

#include <chrono>

namespace fv::appserver {

SessionStore::SessionStore(qint64 lifetimeMs) : m_lifetimeMs(lifetimeMs) {}

qint64 SessionStore::now()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QString SessionStore::open()
{
    std::lock_guard lock(m_mutex);
    QString id;
    do {
        auto *random = QRandomGenerator::system();
        id = QStringLiteral("%1.%2.%3").arg(random->bounded(1000000)).arg(random->bounded(1000000)).arg(random->bounded(1000000));
    } while (m_sessions.contains(id));
    m_sessions.insert(id, {now() + m_lifetimeMs, {}});
    return id;
}

bool SessionStore::touch(const QString &id)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_sessions.find(id);
    if (found == m_sessions.end())
        return false;
    if (found->expiresAt <= now()) {
        m_sessions.erase(found);
        return false;
    }
    found->expiresAt = now() + m_lifetimeMs;
    return true;
}

void SessionStore::close(const QString &id)
{
    std::lock_guard lock(m_mutex);
    m_sessions.remove(id);
}

void SessionStore::expireAll()
{
    std::lock_guard lock(m_mutex);
    m_sessions.clear();
}

void SessionStore::setVariable(const QString &id, const QString &key, const QString &value)
{
    std::lock_guard lock(m_mutex);
    if (const auto found = m_sessions.find(id); found != m_sessions.end())
        found->variables.insert(key, value);
}

std::optional<QString> SessionStore::variable(const QString &id, const QString &key) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_sessions.constFind(id);
    if (found == m_sessions.cend() || !found->variables.contains(key))
        return std::nullopt;
    return found->variables.value(key);
}

QMap<QString, QString> SessionStore::variables(const QString &id) const
{
    std::lock_guard lock(m_mutex);
    return m_sessions.value(id).variables;
}

} // namespace fv::appserver
