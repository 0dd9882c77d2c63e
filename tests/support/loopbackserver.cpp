/*
 * Starts an application server on a database file in a temporary folder, filled first by an
 * optional callback. Failing steps throw, so a constructed object has a started server.
 */
#include "support/loopbackserver.h"

#include "demodata.h"

#include <stdexcept>

namespace fv::test {

LoopbackServer::Prepare LoopbackServer::demoCompany()
{
    return [](appserver::ServerDatabase &database) {
        if (const Result<void> seeded = appserver::seedDatabase(database, appserver::Scale::Demo); !seeded)
            throw std::runtime_error(seeded.error().toStdString());
    };
}

LoopbackServer::LoopbackServer(const Prepare &prepare, const Configure &configure)
{
    auto database = appserver::ServerDatabase::open(databaseFile(), true);
    if (!database)
        throw std::runtime_error(database.error().toStdString());
    // Runs while the database is still owned here; it is moved into the server below.
    if (prepare)
        prepare(*database.value());
    appserver::ServerConfig config;
    // Port 0 lets the system pick a free port, unless configure sets one.
    config.port = 0;
    config.sessionPort = 0;
    if (configure)
        configure(config);
    m_server = std::make_unique<appserver::AppServer>(config, std::move(database).value());
    if (!m_server->start())
        throw std::runtime_error("the reference server did not start");
}

LoopbackServer::~LoopbackServer()
{
    m_server->stop();
}

} // namespace fv::test
