/*
 * Drives the DataSnap client against a loopback server that the test also holds as an object, so
 * one test can inject a fault or expire the sessions, make a call and inspect what came back. A
 * result has two levels: it is false when the exchange itself failed, and otherwise its kind tells
 * success from a refused login, a method error or an expired session. The last two tests look
 * instead at the folder where raw answers are written.
 */
#include "appserver.h"
#include "remote/datasnapconnection.h"
#include "remote/methodcatalogue.h"
#include "remote/tabledownload.h"
#include "support/loopbackserver.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fv;
using namespace fv::appserver;
using namespace fv::remote;

namespace {

// `server` points into `loopback`, so `loopback` has to stay the first member: it must be
// constructed before its address is taken.
struct Loopback {
    test::LoopbackServer loopback;
    AppServer *server = &loopback.server();

    // Builds new settings at each call, so a test can change the password, timeout or folder of
    // one connection without touching another.
    ConnectionSettings settings(int timeoutMs = 5000) const
    {
        return {"127.0.0.1", loopback.port(), {wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword}, timeoutMs, {}};
    }
};

// Takes no arguments, so an outcome depends on the session, the login or the fault. The fault
// rules below name the same class and method.
const wire::RestCall kPlatformName{"DSAdmin", "GetPlatformName", wire::Verb::Get, {}};

} // namespace

TEST(DataSnapConnection, KeepsTheSessionOfTheAnswers)
{
    Loopback loopback;
    DataSnapConnection connection(loopback.settings());
    const auto first = connection.call(kPlatformName);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->kind, wire::RestAnswer::Kind::Ok);
    EXPECT_EQ(first->result.at(0).toString(), "win32");
    const QString session = connection.sessionId();
    ASSERT_FALSE(session.isEmpty());
    // The argument has an accent, spaces and a slash, which must come back unchanged.
    const auto echoed = connection.call(callOf(*findMethod(u"TServerMethods1", u"EchoString"), {QString("Olá / mundo")}).value());
    EXPECT_EQ(echoed->result.at(0).toString(), "Olá / mundo");
    EXPECT_EQ(connection.sessionId(), session);

    // The client still holds the old id. The server does answer, so the result is true and the
    // expiry shows in its kind.
    loopback.server->methodSessions().expireAll();
    const auto expired = connection.call(kPlatformName);
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->kind, wire::RestAnswer::Kind::SessionExpired);
    connection.clearSession();
    const auto renewed = connection.call(kPlatformName);
    EXPECT_EQ(renewed->kind, wire::RestAnswer::Kind::Ok);
    EXPECT_NE(connection.sessionId(), session);
}

TEST(DataSnapConnection, ServerErrorsAreAnswersAndTransportErrorsAreFailures)
{
    Loopback loopback;
    ConnectionSettings wrong = loopback.settings();
    wrong.credentials.password = "errada";
    EXPECT_EQ(DataSnapConnection(wrong).call(kPlatformName)->kind, wire::RestAnswer::Kind::Forbidden);

    loopback.server->faults().add("DSAdmin.GetPlatformName=error");
    const auto failed = DataSnapConnection(loopback.settings()).call(kPlatformName);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->kind, wire::RestAnswer::Kind::MethodError);
    EXPECT_EQ(failed->message, "Falha simulada em DSAdmin.GetPlatformName");

    // The error rule goes before the delay is added, so the next failure can only be the timeout:
    // 300 ms of patience against 1500 ms.
    loopback.server->faults().clear();
    loopback.server->faults().add("DSAdmin.GetPlatformName=delay:1500");
    const auto slow = DataSnapConnection(loopback.settings(300)).call(kPlatformName);
    ASSERT_FALSE(slow);
    EXPECT_TRUE(slow.error().startsWith("Falha na comunicação com http://127.0.0.1")) << slow.error();

    loopback.server->faults().clear();
    loopback.server->faults().add("DSAdmin.GetPlatformName=drop");
    EXPECT_FALSE(DataSnapConnection(loopback.settings()).call(kPlatformName));

    // Copied while the server still runs, so the refused call aims at a port that was just in use.
    ConnectionSettings nobody = loopback.settings();
    loopback.server->stop();
    const auto refused = DataSnapConnection(nobody).call(kPlatformName);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().contains("127.0.0.1")) << refused.error();
}

TEST(DataSnapConnection, RawAnswersCanBeKeptForDebugging)
{
    Loopback loopback;
    ConnectionSettings settings = loopback.settings();
    settings.rawAnswerFolder = loopback.loopback.path("respostas");
    DataSnapConnection connection(settings);
    ASSERT_TRUE(connection.call(kPlatformName));
    const QStringList files = QDir(settings.rawAnswerFolder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().endsWith("DSAdmin.GetPlatformName-200.json")) << files.first();
}

// A seller's password never reaches the folder: answers to statements that read the seller table are not kept.
TEST(DataSnapConnection, AnswersThatMayCarryACredentialAreNotKept)
{
    Loopback loopback;
    const DownloadContext context{"\"1\"", "ana@vesmarino.com.br"};
    // The third case names the table in backticks and only in a join; the fourth names no seller
    // table, just a password column.
    const struct {
        QString statement;
        bool kept;
    } cases[] = {
        {tableStatement(Tabela::_VENDEDORACESSO, {}, context).sql, false},
        {tableStatement(Tabela::_VENDEDOR, "001", context).sql, false},
        {"SELECT c.Nome FROM cp c JOIN `vendedor` v ON v.Codigo = c.Vendedor", false},
        {"select senhaktr_fv as s from outra", false},
        {tableStatement(Tabela::_VENDEDORUFS, "001", context).sql, true},
        {tableStatement(Tabela::_VENDEDORSEGMENTO, "001", context).sql, true},
        {"SELECT UUID();", true},
    };
    const CatalogueMethod &getTabela = *findMethod(u"TdmLookUps", u"GetTabela");
    int n = 0;
    for (const auto &c : cases) {
        ConnectionSettings settings = loopback.settings();
        // A folder for each case, so the count below is 1 or 0 for that call alone.
        settings.rawAnswerFolder = loopback.loopback.path(QString("respostas-%1").arg(++n));
        DataSnapConnection connection(settings);
        ASSERT_TRUE(connection.call(callOf(getTabela, {c.statement, false}).value())) << c.statement.toStdString();
        EXPECT_EQ(QDir(settings.rawAnswerFolder).entryList(QDir::Files).size(), c.kept ? 1 : 0)
            << c.statement.toStdString();
    }
}
