#include "common/scriptedmessageservice.h"
#include "remote/computername.h"

#include <QHostInfo>

#include <gtest/gtest.h>

using namespace fv;

// The name the company's server records with the device is the one the
// operating system gives: Windows' computer name (as its environment has it),
// the host name elsewhere.
TEST(NomeComputador, IsTheOperatingSystemsName)
{
#ifdef Q_OS_WIN
    const QString expected = qEnvironmentVariable("COMPUTERNAME");
#else
    const QString expected = QHostInfo::localHostName();
#endif
    ASSERT_FALSE(expected.isEmpty());
    ScriptedMessageService messages;
    EXPECT_EQ(remote::nomeComputador(messages), expected);
    EXPECT_TRUE(messages.shown().isEmpty());
}
