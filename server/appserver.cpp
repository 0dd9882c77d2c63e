/*
 * Joins two REST services, one for remote methods and one for sessions, each with its own
 * registry, session store and HTTP front, over one database and one fault plan.
 */
#include "appserver.h"

#include "ordermethods.h"
#include "remotemethods.h"
#include "sessionmethods.h"

namespace fv::appserver {

// Members are built in the header's order, not this list's: registries and stores must stay
// declared before the services that use them, and services before their fronts.
AppServer::AppServer(ServerConfig config, std::unique_ptr<ServerDatabase> database)
    : m_config(std::move(config)), m_database(std::move(database)),
      m_methodSessions(m_config.sessionLifetimeMs, m_config.maximumSessions),
      m_serviceSessions(m_config.sessionLifetimeMs, m_config.maximumSessions),
      m_methodService(m_methods, m_methodSessions, m_config.methodCredentials, m_config.maximumBodyBytes, &m_faults),
      m_sessionService(m_sessionMethods, m_serviceSessions, m_config.sessionCredentials, m_config.maximumBodyBytes,
                       &m_faults),
      m_methodFront(m_methodService, m_config.maximumBodyBytes, m_config.http),
      m_sessionFront(m_sessionService, m_config.maximumBodyBytes, m_config.http)
{
    m_database->setLimits(m_config.database);
    registerRemoteMethods(m_methods, *m_database, m_config.layout);
    registerOrderMethods(m_methods, *m_database, m_config.layout, m_config.firstOrderKey);
    registerSessionMethods(m_sessionMethods, *m_database);
    // Both services already hold the plan's address, so these rules reach them.
    for (const QString &fault : m_config.faults)
        m_faults.add(fault);
}

bool AppServer::start()
{
    m_port = m_methodFront.start(m_config.host, m_config.port);
    m_sessionPort = m_sessionFront.start(m_config.host, m_config.sessionPort);
    // After false, one front may still be running; stop() ends both.
    return m_port > 0 && m_sessionPort > 0;
}

void AppServer::stop()
{
    m_methodFront.stop();
    m_sessionFront.stop();
}

} // namespace fv::appserver
