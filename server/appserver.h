#pragma once

#include "config.h"
#include "httpfrontend.h"
#include "methodregistry.h"
#include "restservice.h"
#include "serverdatabase.h"
#include "sessionstore.h"

#include <memory>

namespace fv::appserver {

// The whole reference server: both services over one pair of databases.
class AppServer {
public:
    AppServer(ServerConfig config, std::unique_ptr<ServerDatabase> database);

    // Starts both ports; false when either cannot be bound.
    bool start();
    void stop();
    int port() const { return m_port; }
    int sessionPort() const { return m_sessionPort; }
    SessionStore &methodSessions() { return m_methodSessions; }
    FaultPlan &faults() { return m_faults; }

private:
    ServerConfig m_config;
    std::unique_ptr<ServerDatabase> m_database;
    FaultPlan m_faults;
    SessionStore m_methodSessions;
    SessionStore m_serviceSessions;
    MethodRegistry m_methods;
    MethodRegistry m_sessionMethods;
    RestService m_methodService;
    RestService m_sessionService;
    HttpFrontend m_methodFront;
    HttpFrontend m_sessionFront;
    int m_port = -1;
    int m_sessionPort = -1;
};

} // namespace fv::appserver
