/*
 * Checks the session login from its header parsing to its shutdown. Most tests start a
 * SessionServer, build a Login from its settings() and let a scripted message service collect the
 * boxes the user would see. Failures surface in two ways: most calls return false after showing a
 * box, while doRESTRequest throws RemoteError. The last test uses a server that takes requests
 * without answering, runs the call on a worker thread and stops the Login from the main thread.
 */
#include "appserver.h"
#include "support/loopbackserver.h"
#include "common/scriptedmessageservice.h"
#include "remote/clientmodule.h"
#include "remote/login.h"
#include "support/qtprinters.h"
#include "support/silentserver.h"
#include "wire/builtincredentials.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace fv;
using namespace fv::appserver;
using namespace fv::remote;

TEST(LoginPragma, ParsedAsThePlatformDoes)
{
    struct Case {
        QString pragma;
        QString id;
        QString duration;
    };
    // With "x=" in front, the comma comes after 302 characters. The expected id has 255 letters,
    // so the cap applies to the value without its name, and the duration stays empty because the
    // cut comes before the comma.
    const QString longId(300, u'a');
    // Fields are taken by position: the first value is the id and the second the duration, whether
    // they are named x and y or dssession and dssessionexpires. A text without an equals sign
    // becomes the id as a whole.
    for (const Case &c : {Case{"x=ABC,y=120000", "ABC", "120000"},
                          Case{"dssession=482133.19877.903451,dssessionexpires=1200000", "482133.19877.903451", "1200000"},
                          Case{"x=ABC", "ABC", ""},
                          Case{"semigual", "semigual", ""},
                          Case{"x=" + longId + ",y=5", QString(255, u'a'), ""}}) // the comma lies beyond 255
    {
        const LoginPragma pragma = parseLoginPragma(c.pragma);
        EXPECT_EQ(pragma.sessionId, c.id) << c.pragma.left(40).toStdString();
        EXPECT_EQ(pragma.duration, c.duration) << c.pragma.left(40).toStdString();
    }
}

namespace {

// A session service with one credit row and a chosen session lifetime, 20 minutes by default. The
// server sits behind a pointer so that a test can shut it down midway by setting it to null;
// settings() must not be called after that, because it asks the server for its port.
struct SessionServer {
    std::unique_ptr<test::LoopbackServer> server;

    explicit SessionServer(qint64 lifetimeMs = 20 * 60 * 1000)
        : server(std::make_unique<test::LoopbackServer>(
              [](ServerDatabase &database) {
                  database.company().db.executeScript(
                      u"CREATE TABLE cp (codigo TEXT, limitecredito REAL, debitopendente REAL, saldoatual REAL);"
                      u"INSERT INTO cp VALUES ('000001', 1000, 250, 50);");
              },
              [lifetimeMs](ServerConfig &config) { config.sessionLifetimeMs = lifetimeMs; }))
    {
    }
    Login::Settings settings() const
    {
        return {QStringLiteral("127.0.0.1:%1").arg(server->sessionPort()), wire::builtin::sessionLogin,
                wire::builtin::sessionServiceUser, wire::builtin::sessionServicePassword, 5000};
    }
};

} // namespace

TEST(Login, LogsInAndKeepsTheSession)
{
    SessionServer s;
    ScriptedMessageService messages;
    Login login(s.settings(), messages);
    EXPECT_EQ(login.urlBase(), QStringLiteral("http://127.0.0.1:%1/datasnap/rest/").arg(s.server->sessionPort()));
    ASSERT_TRUE(login.doLogin()) << messages.texts().join('|').toStdString();
    const QString id = login.sessionId();
    EXPECT_FALSE(id.isEmpty());
    // The 20 minutes of the default lifetime in milliseconds: 20 * 60 * 1000.
    EXPECT_EQ(login.sessionDuracao(), "1200000");
    EXPECT_TRUE(login.lastHeader().contains("Pragma=dssession=" + id));
    EXPECT_TRUE(login.sessaoValida());
    EXPECT_EQ(login.sessionId(), id); // the ping answered: no new login
    EXPECT_FALSE(login.sessaoTermino().isEmpty());

    // The name contains a slash and the value a space. Both must come back unchanged, so neither
    // may be taken as part of the request's own structure.
    EXPECT_TRUE(login.addVarSession("cor/favorita", "azul claro"));
    QString value;
    EXPECT_TRUE(login.getVarSession("cor/favorita", value));
    EXPECT_EQ(value, "azul claro");
    EXPECT_TRUE(login.getAllVarSession().contains("azul claro"));

    const QString credit = login.doRESTRequest("TSMCadastros/_LimiteCredito/000001", "");
    const QJsonObject answer = QJsonDocument::fromJson(credit.toLatin1()).object();
    // 750 is the limit of 1000 less the open debt of 250. The balance of 50 in the same row has no
    // part in it.
    EXPECT_DOUBLE_EQ(answer.value("LimiteCredito").toArray().at(0).toObject().value("Disponivel").toDouble(), 750);
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST(Login, LapsedOrExpiredSessionsLogInAgain)
{
    SessionServer shortLived(5999); // an open time of 0 seconds
    ScriptedMessageService messages;
    Login login(shortLived.settings(), messages);
    ASSERT_TRUE(login.doLogin());
    const QString first = login.sessionId();
    // The check itself performs the new login and still answers true, so a caller has to read the
    // session id again afterwards.
    EXPECT_TRUE(login.sessaoValida());
    EXPECT_NE(login.sessionId(), first); // lapsed at once: a new login

    SessionServer s;
    Login other(s.settings(), messages);
    ASSERT_TRUE(other.doLogin());
    const QString before = other.sessionId();
    // Destroys the server, so both the ping and the new login that follows it find nobody to
    // answer.
    s.server = nullptr; // the ping fails...
    EXPECT_TRUE(other.sessaoValida()); // ...and the check still answers true
    // Both logins share this message service, so a count of one also shows that the renewal in the
    // first half was silent.
    EXPECT_EQ(messages.shown().size(), 1); // the failed new login said so
}

TEST(Login, RefusalsAndFailures)
{
    SessionServer s;
    ScriptedMessageService messages;
    Login::Settings wrong = s.settings();
    wrong.senhaWS = "errada";
    EXPECT_FALSE(Login(wrong, messages).doLogin());
    EXPECT_EQ(messages.texts(), QStringList{"403-Forbidden"});

    messages.clear();
    Login::Settings nowhere = s.settings();
    nowhere.server = "127.0.0.1:1";
    EXPECT_FALSE(Login(nowhere, messages).doLogin());
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_TRUE(messages.shown()[0].text.startsWith("Falha na comunicação")) << messages.shown()[0].text;

    messages.clear();
    Login login(s.settings(), messages);
    // A try block instead of EXPECT_THROW, because the text of the error is checked too. FAIL()
    // ends the test if nothing is thrown.
    try {
        login.doRESTRequest("TSMCadastros/Inexistente/1", "");
        FAIL() << "no error";
    } catch (const RemoteError &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what())
                        .startsWith("Falha ao comunicar com o Servidor.\r\nErro comunicando com o Servidor.\r\n500-"))
            << error.what();
    }
    EXPECT_TRUE(login.doRestExec("GET", "TSM/GetVars", ""));
    EXPECT_FALSE(login.doRestExec("PUT", "TSM/GetVars", "{}")); // PUT wants 201; the server has no acceptGetVars
    // The message is the first in the list although the failed doRESTRequest came before it: that
    // call reports by throwing and shows no box. value(0) gives an empty string for an empty list,
    // so a missing box fails the comparison instead of reading out of range.
    EXPECT_EQ(messages.texts().value(0), "TSM.acceptGetVars method not found in the server method list");
    QString json;
    messages.clear();
    EXPECT_FALSE(login.doRestExecComRetorno("POST", "TSM/GetVars", "{}", json));
    EXPECT_EQ(messages.shown().value(0).kind, ScriptedMessageService::Kind::Information);
    EXPECT_TRUE(login.doRestExecComRetorno("GET", "TSM/GetVars", "", json));
}

// The program ends while a call waits on a session service that never
// answers: stopping the session ends the call at once, silently, and the
// calls after it reach no server.
TEST(Login, StoppedWhileASilentServiceWaitsEndsAtOnceAndShowsNothing)
{
    // Each function also checks its own form of failure, false or RemoteError. It runs twice: once
    // interrupted by stop() and once on the stopped Login.
    const struct {
        const char *what;
        std::function<void(Login &)> call;
    } cases[] = {
        {"the login", [](Login &login) { EXPECT_FALSE(login.doLogin()); }},
        {"a plain request",
         [](Login &login) { EXPECT_THROW(login.doRESTRequest("TSMCadastros/_LimiteCredito/1", ""), RemoteError); }},
        {"a verb request", [](Login &login) { EXPECT_FALSE(login.doRestExec("POST", "TSM/Executa", "{}")); }},
    };
    for (const auto &c : cases) {
        test::SilentServer silent;
        ScriptedMessageService messages; // read once the worker has ended
        // The timeout of 60 seconds is far above the 3 seconds allowed below, so a call that
        // merely ran into its timeout would fail the test.
        Login login({QStringLiteral("127.0.0.1:%1").arg(silent.port()), wire::builtin::sessionLogin,
                     wire::builtin::sessionServiceUser, wire::builtin::sessionServicePassword, 60000},
                    messages);
        std::thread worker([&] { c.call(login); });
        QElapsedTimer waited;
        waited.start();
        // Waits until the request has arrived, so that stop() meets a call in progress and not one
        // yet to begin. It looks every 5 ms and gives up after 5 seconds.
        while (silent.requests() == 0 && waited.elapsed() < 5000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(silent.requests(), 1) << c.what;

        QElapsedTimer stopping;
        stopping.start();
        login.stop();
        // The worker must have ended before the messages are read, and the time measured covers
        // the stop as well as the return of the waiting call.
        worker.join();
        EXPECT_LT(stopping.elapsed(), 3000) << c.what;
        EXPECT_TRUE(messages.texts().isEmpty()) << c.what << ": " << messages.texts().join('|').toStdString();

        c.call(login);
        // The count is still one: after stop() the repeated call fails without sending a request.
        EXPECT_EQ(silent.requests(), 1) << c.what;
        EXPECT_TRUE(messages.texts().isEmpty()) << c.what;
    }
}
