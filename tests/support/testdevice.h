#pragma once

#include "common/scriptedmessageservice.h"
#include "remote/clientmodule.h"
#include "store/maindatamodule.h"
#include "support/testhome.h"
#include "sync/transfermodule.h"
#include "wire/builtincredentials.h"

#include <stdexcept>

namespace fv::test {

// A device on its first start: a program folder and database of its own, its
// messages recorded, and the road to a reference server on loopback.
struct TestDevice {
    TestHome home;
    ScriptedMessageService messages;
    store::MainDataModule data{home.settings(), messages};
    remote::ClientModule client;
    sync::TransferModule transfer{data, &client};

    explicit TestDevice(int port, int timeoutMs = 5000, const QString &rawAnswerFolder = {})
        : client({"127.0.0.1",
                  port,
                  {wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword},
                  timeoutMs,
                  rawAnswerFolder},
                 messages)
    {
        home.createDatabase();
        if (!data.openConnection())
            throw std::runtime_error("the device's database did not open");
    }
};

} // namespace fv::test
