#pragma once

#include "appserver.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace fv::test {

// A reference application server on free loopback ports, over databases in a
// folder of its own that goes away with it.
class LoopbackServer {
public:
    using Prepare = std::function<void(appserver::ServerDatabase &)>;
    using Configure = std::function<void(appserver::ServerConfig &)>;

    static Prepare demoCompany(); // the demo scale of the seeder

    explicit LoopbackServer(const Prepare &prepare = {}, const Configure &configure = {});
    ~LoopbackServer();

    appserver::AppServer &server() { return *m_server; }
    int port() const { return m_server->port(); }
    int sessionPort() const { return m_server->sessionPort(); }
    QString databaseFile() const { return m_dir.filePath(QStringLiteral("empresa.db")); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    void stop() { m_server->stop(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<appserver::AppServer> m_server;
};

} // namespace fv::test
