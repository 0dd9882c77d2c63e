// Server answers reach the callers as the server wrote them: member order and
// number texts kept, only non-ASCII characters escaped, and the error named by
// the member written first.
#include "appserver.h"
#include "common/scriptedmessageservice.h"
#include "remote/clientmodule.h"
#include "remote/login.h"
#include "support/loopbackserver.h"
#include "support/qtprinters.h"
#include "support/rawhttpserver.h"
#include "wire/builtincredentials.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <mutex>

using namespace fv;
using namespace fv::remote;

namespace {

// A session service that logs in and answers every other call with the body
// and status a test sets.
class HandWrittenService {
public:
    HandWrittenService()
        : m_http([this](const httplib::Request &request, httplib::Response &response) {
              // Every answer carries a session, as the platform's do.
              response.set_header("Pragma", "dssession=7.8.9,dssessionexpires=1200000");
              // Login and ReverseString calls succeed whatever the test has set, so a status such
              // as 500 reaches only the call under test.
              if (request.path.find("/TSM2/login") != std::string::npos
                  || request.path.find("/ReverseString/") != std::string::npos) {
                  response.set_content(R"({"result":[true]})", "application/json");
                  return;
              }
              // The handler runs on a thread of the HTTP server while the test may be calling
              // answer(). The lock keeps status and body a matching pair.
              std::lock_guard lock(m_mutex);
              response.status = m_status;
              response.set_content(m_body, "application/json");
          })
    {
    }

    // Holds for all later calls until it is set again, so one setting can serve several requests.
    void answer(int status, std::string body)
    {
        std::lock_guard lock(m_mutex);
        m_status = status;
        m_body = std::move(body);
    }
    int port() const { return m_http.port(); }
    Login::Settings settings() const
    {
        return {QStringLiteral("127.0.0.1:%1").arg(port()), wire::builtin::sessionLogin,
                wire::builtin::sessionServiceUser, wire::builtin::sessionServicePassword, 5000};
    }

private:
    std::mutex m_mutex;
    int m_status = 200;
    std::string m_body;
    // Declared last, so it is constructed after the mutex, status and body that its handler uses
    // and destroyed before them.
    test::RawHttpServer m_http;
};

} // namespace

TEST(ServerAnswers, JsonTextIsKeptAsWrittenWithNonAsciiEscaped)
{
    struct Case {
        const char *body;
        const char *expected;
    };
    const Case cases[] = {
        // Members out of alphabetical order and decimals with trailing zeros.
        {R"({"zeta":12000.00,"alfa":1,"meio":{"y":-0.50,"b":[1.10,2E3,null,true]}})",
         R"({"zeta":12000.00,"alfa":1,"meio":{"y":-0.50,"b":[1.10,2E3,null,true]}})"},
        // Raw UTF-8 becomes \u escapes; a character above U+FFFF a surrogate pair; escapes already there stay.
        {"{\"nome\":\"Ação Ñ 😀\",\"já\":\"a\\u00e7\\/\\\"x\\\"\"}",
         R"({"nome":"A\u00E7\u00E3o \u00D1 \uD83D\uDE00","j\u00E1":"a\u00e7\/\"x\""})"},
        // Layout of the text is the server's too.
        {"{ \"b\" : 1 ,\n  \"a\" : [ ] }", "{ \"b\" : 1 ,\n  \"a\" : [ ] }"},
    };
    HandWrittenService service;
    ScriptedMessageService messages;
    Login login(service.settings(), messages);
    for (const Case &c : cases) {
        service.answer(200, c.body);
        // Both ways of calling must deliver the same text, one as return value and one through the
        // output argument. The expected text is pure ASCII after escaping, so fromLatin1 loses
        // nothing.
        EXPECT_EQ(login.doRESTRequest("TSMCadastros/Qualquer/1", ""), QString::fromLatin1(c.expected)) << c.body;
        QString json;
        EXPECT_TRUE(login.doRestExecComRetorno("POST", "TSMCadastros/Qualquer", "{}", json)) << c.body;
        EXPECT_EQ(json, QString::fromLatin1(c.expected)) << c.body;
    }
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join('|');
}

TEST(ServerAnswers, OkAnswerThatIsNotJsonIsAFailure)
{
    HandWrittenService service;
    ScriptedMessageService messages;
    Login login(service.settings(), messages);
    struct Case {
        std::string body;
        const char *reason;
    };
    // The second body lacks its closing brace, so looking at how the text begins would not be
    // enough to reject it.
    for (const Case &c : {Case{"<html>Manutenção</html>", "A resposta do servidor não é um JSON válido"},
                          Case{R"({"result":[1])", "A resposta do servidor não é um JSON válido"},
                          Case{"", "O servidor respondeu sem conteúdo"}}) {
        service.answer(200, c.body);
        try {
            // This call reports a bad answer by throwing, so reaching the next line means the body
            // was accepted.
            const QString text = login.doRESTRequest("TSMCadastros/Qualquer/1", "");
            ADD_FAILURE() << "accepted " << c.body << " as " << text;
        } catch (const RemoteError &error) {
            const QString message = QString::fromUtf8(error.what());
            EXPECT_TRUE(message.startsWith(u"Falha ao comunicar com o Servidor.\r\n" + QString::fromUtf8(c.reason)))
                << message;
            // The message also quotes the start of the answer. Ten bytes of the first body are
            // "<html>Manu", which ends before the accented letters and so cannot cut a character
            // in half. For the empty body this check holds trivially.
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.body.substr(0, 10).c_str()))) << message;
        }

        messages.clear();
        // A known starting value shows that a failed call leaves the caller's variable as it was.
        QString json = "antes";
        // The same bad answer is reported differently here: a false return and one message on
        // screen instead of an exception.
        EXPECT_FALSE(login.doRestExecComRetorno("GET", "TSMCadastros/Qualquer", "", json)) << c.body;
        EXPECT_EQ(json, "antes");
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_EQ(messages.shown()[0].kind, ScriptedMessageService::Kind::Information);
        // The HTTP status was 200, so the text opens with "200-OK" although the call counts as
        // failed.
        EXPECT_TRUE(messages.shown()[0].text.startsWith(u"200-OK\r\n" + QString::fromUtf8(c.reason)))
            << messages.shown()[0].text;
    }
}

TEST(ServerAnswers, CreditPositionOfTheReferenceServerKeepsItsMemberOrder)
{
    // One customer with a limit of 12000.5 and 250 outstanding. The difference, 11750.5, is the
    // Disponivel value expected below.
    test::LoopbackServer server([](appserver::ServerDatabase &database) {
        database.company().db.executeScript(
            u"CREATE TABLE cp (codigo TEXT, limitecredito REAL, debitopendente REAL, saldoatual REAL);"
            u"INSERT INTO cp VALUES ('000001', 12000.5, 250, 50);");
    });
    ScriptedMessageService messages;
    Login login({QStringLiteral("127.0.0.1:%1").arg(server.sessionPort()), wire::builtin::sessionLogin,
                 wire::builtin::sessionServiceUser, wire::builtin::sessionServicePassword, 5000},
                messages);
    const QString text = login.doRESTRequest("TSMCadastros/_LimiteCredito/000001", "");
    // As the server writes them, not sorted (AVencer, Disponivel, EmAberto, ...).
    qsizetype last = -1;
    // "LimiteCredito" occurs twice, first as the name of the outer array and then as a number
    // inside it, so each search text includes what follows the name.
    for (const char *member : {"\"LimiteCredito\":[", "\"LimiteCredito\":12000.5", "\"EmAberto\"", "\"AVencer\"",
                               "\"Vencidos\"", "\"Disponivel\":11750.5"}) {
        // Each member has to start after the one before it. A missing member gives -1, which is
        // never greater than last, so absence fails as well as a wrong order.
        const qsizetype at = text.indexOf(QLatin1String(member));
        EXPECT_GT(at, last) << member << " in " << text;
        last = at;
    }
}

TEST(ServerAnswers, RestErrorIsTheMemberWrittenFirst)
{
    HandWrittenService service;
    ScriptedMessageService messages;
    ConnectionSettings settings{"127.0.0.1", service.port(),
                                {wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword}, 5000, {}};
    ClientModule module(settings, messages);
    // A body, the message expected on screen and whether the connection should have dropped its
    // session afterwards.
    struct Case {
        std::string body;
        QString shown;
        bool sessionCleared;
    };
    const Case cases[] = {
        // QJsonObject would pick "SessionExpired" (upper case sorts first) and drop the session.
        {R"({"error":"Pedido bloqueado","SessionExpired":"x"})", "AtualizaUltimoAcessoPedidos: Pedido bloqueado", false},
        {R"({"SessionExpired":"Sessão 7.8.9 expirou","error":"x"})", "AtualizaUltimoAcessoPedidos: Sessão 7.8.9 expirou", true},
        {R"({"zmensagem":"primeiro","error":"segundo"})", "AtualizaUltimoAcessoPedidos: primeiro", false},
        {R"({"codigo":1200.50,"error":"x"})", "AtualizaUltimoAcessoPedidos: 1200.50", false},
        {R"({"error":"linha \"1\"\r\nlinha 2 \u00e7"})", "AtualizaUltimoAcessoPedidos: linha \"1\"\r\nlinha 2 ç", false},
    };
    for (const Case &c : cases) {
        service.answer(500, c.body);
        messages.clear();
        EXPECT_FALSE(module.atualizaDHUA_Pedidos("WIN32")) << c.body;
        ASSERT_EQ(messages.shown().size(), 1) << c.body;
        EXPECT_EQ(messages.shown()[0].text, c.shown);
        EXPECT_EQ(module.connection().sessionId().isEmpty(), c.sessionCleared) << c.body;
    }
}
