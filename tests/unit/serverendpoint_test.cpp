/*
 * Checks that ServerEndpoint::resolve takes each part from FV_SERVER first, then from the
 * settings, then from the built-in values. The test alters the process environment, so it saves
 * the variable and restores it at the end.
 */
#include "store/serverendpoint.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace fv::store;

TEST(ServerEndpoint, EnvironmentThenSettingsThenBuiltIn)
{
    fv::test::TestHome home;
    const QByteArray previous = qgetenv("FV_SERVER");
    qunsetenv("FV_SERVER");
    ServerEndpoint endpoint = ServerEndpoint::resolve(home.settings());
    EXPECT_EQ(endpoint.host, defaults::serverHost);
    EXPECT_EQ(endpoint.port, 8081);
    EXPECT_EQ(endpoint.sessionPort, 8082);

    home.settings().setText(keys::serverHost, "servidor.vesmarino");
    home.settings().setText(keys::serverPort, "9081");
    endpoint = ServerEndpoint::resolve(home.settings());
    EXPECT_EQ(endpoint.host, "servidor.vesmarino");
    EXPECT_EQ(endpoint.port, 9081);
    EXPECT_EQ(endpoint.sessionPort, 8082);

    for (const auto &[value, host, port, session] : {std::tuple{"127.0.0.1", "127.0.0.1", 9081, 8082},
                                                     std::tuple{"127.0.0.1:7001", "127.0.0.1", 7001, 8082},
                                                     std::tuple{"localhost:7001:7002", "localhost", 7001, 7002}}) {
        qputenv("FV_SERVER", value);
        endpoint = ServerEndpoint::resolve(home.settings());
        EXPECT_EQ(endpoint.host, host) << value;
        EXPECT_EQ(endpoint.port, port) << value;
        EXPECT_EQ(endpoint.sessionPort, session) << value;
    }
    // An unset and an empty variable both read as empty, so either ends up unset.
    if (previous.isEmpty())
        qunsetenv("FV_SERVER");
    else
        qputenv("FV_SERVER", previous);
}
