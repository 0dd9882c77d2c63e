#pragma once

#include "support/loopbackserver.h"

#include <gtest/gtest.h>

namespace fv::test {

// A test suite whose tests share one reference server with the demo company.
class DemoServerSuite : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_loopback = new LoopbackServer(LoopbackServer::demoCompany());
        s_server = &s_loopback->server();
    }
    static void TearDownTestSuite()
    {
        delete s_loopback;
        s_loopback = nullptr;
        s_server = nullptr;
    }

    static inline LoopbackServer *s_loopback = nullptr;
    static inline appserver::AppServer *s_server = nullptr;
};

} // namespace fv::test
