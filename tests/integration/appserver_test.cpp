#include "appserver.h"
#include "support/loopbackserver.h"
#include "support/qtprinters.h"
#include "wire/datasetlist.h"
#include "wire/decoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

using namespace fv;
using namespace fv::appserver;

namespace {

const wire::Credentials kMethods{wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword};
const wire::Credentials kSessions{wire::builtin::sessionServiceUser, wire::builtin::sessionServicePassword};

// A reference server on free loopback ports over a small company database.
struct Server {
    test::LoopbackServer loopback;
    // Points into `loopback` and must stay declared after it, since members are initialised in the
    // order of their declaration.
    AppServer *server;

    explicit Server(wire::ListLayout layout = wire::ListLayout::Newer)
        : loopback(prepare, [layout](ServerConfig &config) { config.layout = layout; }), server(&loopback.server())
    {
    }

    static void prepare(ServerDatabase &database)
    {
        {
            auto company = database.company();
            // The tests count on these rows. '_INTERNA' is the entry the cache lookup must leave
            // out, the NULLs of customer 000002 test empty fields, and the declared types decide
            // the column types the GetTabela test expects.
            company.db.executeScript(
                u"CREATE TABLE controlecache (Tabela VARCHAR(40), DH DATETIME, NomeTabela VARCHAR(40), ID INTEGER, "
                u"DisponivelFV VARCHAR(3), ProcessaNaAtualizacao VARCHAR(3));"
                u"INSERT INTO controlecache VALUES ('_CLIENTES', '2026-12-01 10:00:00', 'cp', 5, 'Sim', 'Sim'),"
                u" ('_INTERNA', '2026-12-01 10:00:00', 'x', 1, 'Não', 'Sim');"
                u"CREATE TABLE cp (codigo VARCHAR(6), nome VARCHAR(60), limitecredito DECIMAL(15,2), "
                u"debitopendente DECIMAL(15,2), saldoatual DECIMAL(15,2), datacadastro DATE);"
                u"INSERT INTO cp VALUES ('000001', 'Padaria São João', 1500.5, 200, 50, '2020-02-29'),"
                u" ('000002', 'Mercado Bom Preço', NULL, NULL, NULL, NULL);"
                u"CREATE TABLE dicionario (Nome VARCHAR(60), TabelaNome VARCHAR(60), Tipo VARCHAR(10), SQL TEXT, "
                u"aTabela VARCHAR(40));"
                u"INSERT INTO dicionario VALUES ('cp', 'cp', 'table', 'CREATE TABLE cp (codigo TEXT)', '_CLIENTES');");
        }
        // The fixture creates this table in the general database alone, so a query on it shows
        // which database was chosen. The codes 010 and 00 are also the ones the session login
        // sends.
        database.general().db.executeScript(
            u"CREATE TABLE empresas (Codigo VARCHAR(3), Empresa VARCHAR(60), filial VARCHAR(2));"
            u"INSERT INTO empresas VALUES ('010', 'Vesmarino Distribuidora', '00');");
    }

    httplib::Client methods(const wire::Credentials &credentials = kMethods) const
    {
        httplib::Client client("127.0.0.1", server->port());
        // An empty user sends no Authorization header at all, which is how the tests make an
        // anonymous request.
        if (!credentials.user.isEmpty())
            client.set_basic_auth(credentials.user.toStdString(), credentials.password.toStdString());
        return client;
    }
    httplib::Client sessionService() const
    {
        httplib::Client client("127.0.0.1", server->sessionPort());
        client.set_basic_auth(kSessions.user.toStdString(), kSessions.password.toStdString());
        return client;
    }
};

// The request must have been answered, as the result is dereferenced here. A body that is not a
// JSON object gives an empty object, so the comparison that follows fails.
QJsonObject json(const httplib::Result &result)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
}

QString sessionOf(const httplib::Result &result)
{
    return wire::parseSessionPragma(QByteArray::fromStdString(result->get_header_value("Pragma")))->id;
}

std::string path(const wire::RestCall &call)
{
    // Takes just the encoded path from the request builder. The login stays empty because the
    // httplib client adds its own.
    return wire::buildRequest(call, {}).path.toStdString();
}

QList<wire::FdTable> tablesOf(const QJsonObject &answer)
{
    // The data set list is the first element of `result`, and one data set is expected in it.
    // These checks are EXPECT because ASSERT returns without a value, which a function with a
    // result does not allow.
    const auto datasets = wire::readDataSetList(answer.value("result").toArray().at(0));
    EXPECT_TRUE(datasets) << datasets.error();
    EXPECT_EQ(datasets.value().size(), 1);
    const auto tables = wire::tablesOfPayload(datasets.value().at(0).payload);
    EXPECT_TRUE(tables) << tables.error();
    return tables.value();
}

} // namespace

TEST(AppServer, PlatformNameOpensASessionThatLaterCallsReuse)
{
    Server s;
    auto client = s.methods();
    const auto first = client.Get("/datasnap/rest/DSAdmin/GetPlatformName/");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(first->body, R"({"result":["win32"]})");
    const QString session = sessionOf(first);
    EXPECT_TRUE(QRegularExpression(R"(^\d{1,6}\.\d{1,6}\.\d{1,6}$)").match(session).hasMatch()) << session;
    EXPECT_NE(first->get_header_value("Pragma").find("dssessionexpires=1200000"), std::string::npos);

    auto anonymous = s.methods({});
    const auto again = anonymous.Get("/datasnap/rest/DSAdmin/GetPlatformName/",
                                     httplib::Headers{{"Pragma", QString("dssession=" + session).toStdString()}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200); // a known session is not authenticated again
    EXPECT_EQ(sessionOf(again), session);
}

TEST(AppServer, AuthenticationAndSessionErrorsAnswerAsDataSnapDoes)
{
    Server s;
    // No login gets 401 with a challenge, and a wrong password gets 403 with an empty body, so a
    // client can tell the two apart by the status.
    const auto noCredentials = s.methods({}).Get("/datasnap/rest/DSAdmin/GetPlatformName/");
    EXPECT_EQ(noCredentials->status, 401);
    EXPECT_EQ(noCredentials->get_header_value("WWW-Authenticate"), R"(Basic realm="REST", charset="UTF-8")");
    const auto wrong = s.methods({kMethods.user, "errada"}).Get("/datasnap/rest/DSAdmin/GetPlatformName/");
    EXPECT_EQ(wrong->status, 403);
    EXPECT_TRUE(wrong->body.empty());

    auto client = s.methods();
    // The login is right here, so the 403 comes from the unknown session id: valid credentials do
    // not make up for a session that was named and not found.
    const auto unknown = client.Get("/datasnap/rest/DSAdmin/GetPlatformName/", httplib::Headers{{"Pragma", "dssession=1.2.3"}});
    EXPECT_EQ(unknown->status, 403);
    EXPECT_EQ(json(unknown).value("SessionExpired").toString(),
              "The specified session has expired due to inactivity or was an invalid Session ID");

    const QString session = sessionOf(client.Get("/datasnap/rest/DSAdmin/GetPlatformName/"));
    s.server->methodSessions().expireAll();
    const auto expired = client.Get(QString("/datasnap/rest/DSAdmin/GetPlatformName/?sid=" + session).toStdString());
    EXPECT_EQ(expired->status, 403);
    EXPECT_TRUE(json(expired).contains("SessionExpired"));

    // A request without an id opens a new session, even after expireAll(). Closing it answers 200,
    // and the same id is refused from then on although the login is still sent.
    const QString closing = sessionOf(client.Get("/datasnap/rest/DSAdmin/GetPlatformName/"));
    EXPECT_EQ(client.Get("/datasnap/rest/CloseSession/", httplib::Headers{{"Pragma", QString("dssession=" + closing).toStdString()}})->status, 200);
    EXPECT_EQ(client.Get("/datasnap/rest/DSAdmin/GetPlatformName/", httplib::Headers{{"Pragma", QString("dssession=" + closing).toStdString()}})->status,
              403);
}

TEST(AppServer, PathValuesAndMethodErrors)
{
    Server s;
    auto client = s.methods();
    // The slash in the value has to be percent-encoded, since a bare one would split it into two
    // path segments.
    const auto echoed = client.Get(path({"TServerMethods1", "EchoString", wire::Verb::Get, {QString("Olá mundo/1+2")}}));
    EXPECT_EQ(json(echoed).value("result").toArray().at(0).toString(), "Olá mundo/1+2");
    EXPECT_EQ(echoed->body, R"({"result":["Ol\u00E1 mundo\/1+2"]})"); // pure ASCII, as DataSnap writes it
    const auto reversed = client.Get("/datasnap/rest/TDMKTRApp/ReverseString/abc/");
    EXPECT_EQ(json(reversed).value("result").toArray().at(0).toString(), "cba");
    // Two slashes enclose an empty segment, which counts as an empty string argument and not as a
    // missing one.
    const auto empty = client.Get("/datasnap/rest/TServerMethods1/EchoString//");
    EXPECT_EQ(json(empty).value("result").toArray().at(0).toString(), "");

    const auto missing = client.Get("/datasnap/rest/TdmPedidos/Inexistente/");
    EXPECT_EQ(missing->status, 500);
    EXPECT_EQ(json(missing).value("error").toString(), "TdmPedidos.Inexistente method not found in the server method list");
    const auto tooMany = client.Get("/datasnap/rest/TServerMethods1/EchoString/a/b/");
    EXPECT_EQ(tooMany->status, 500);
    EXPECT_TRUE(json(tooMany).value("error").toString().contains("Too many parameters"));
    // For a POST the server looks up the unquoted name with `update` in front, so EchoString is
    // not found although GET reaches it.
    const auto post = client.Post("/datasnap/rest/TServerMethods1/EchoString/", "\"x\"", "text/plain");
    EXPECT_EQ(json(post).value("error").toString(), "TServerMethods1.updateEchoString method not found in the server method list");
}

TEST(AppServer, GetTabelaRunsOneSelectOnTheChosenDatabaseInEveryLayout)
{
    // The checks are the same for each layout: it may change how the answer is wrapped, but not
    // the table inside.
    for (wire::ListLayout layout : {wire::ListLayout::Newer, wire::ListLayout::Older, wire::ListLayout::Plain}) {
        Server s(layout);
        auto client = s.methods();
        const auto answer = client.Get(path({"TdmLookUps", "GetTabela", wire::Verb::Get,
                                             {QString("select * from cp order by codigo"), false}}));
        ASSERT_EQ(answer->status, 200) << answer->body;
        const QList<wire::FdTable> tables = tablesOf(json(answer));
        ASSERT_EQ(tables.size(), 1);
        const wire::FdTable &cp = tables.first();
        ASSERT_EQ(cp.rows.size(), 2);
        // These follow the CREATE TABLE: VARCHAR(6) gives a text of size 6, and DECIMAL(15,2) a
        // decimal with two places, so the stored 1500.5 arrives as the text 1500.50.
        EXPECT_EQ(cp.columns[0].type, wire::FdDataType::AnsiString);
        EXPECT_EQ(cp.columns[0].size, 6);
        EXPECT_EQ(cp.columns[2].type, wire::FdDataType::FmtBCD);
        EXPECT_EQ(cp.columns[5].type, wire::FdDataType::Date);
        EXPECT_EQ(cp.rows[0][1], QVariant("Padaria São João"));
        EXPECT_EQ(cp.rows[0][2], QVariant("1500.50"));
        EXPECT_EQ(cp.rows[0][5], QVariant(QDate(2020, 2, 29)));
        EXPECT_TRUE(cp.rows[1][2].isNull());

        // The flag after the statement picks the database: false reads the company's, true the
        // general one, where empresas lives.
        const auto general = client.Get(path({"TdmLookUps", "GetTabela", wire::Verb::Get,
                                              {QString("SELECT e.Codigo, e.Empresa FROM empresas AS e"), true}}));
        EXPECT_EQ(tablesOf(json(general)).first().rows.value(0).value(1), QVariant("Vesmarino Distribuidora"));
    }
}

TEST(AppServer, GetTabelaRefusesAnythingButASingleSelect)
{
    Server s;
    auto client = s.methods();
    for (const char *statement : {"delete from cp", "select 1; delete from cp", "PRAGMA table_info(cp)",
                                  "update cp set nome = 'x'", "select * from tabela_nenhuma", "drop table cp"}) {
        const auto answer = client.Get(path({"TdmLookUps", "GetTabela", wire::Verb::Get, {QString(statement), false}}));
        EXPECT_EQ(answer->status, 500) << statement;
        EXPECT_FALSE(json(answer).value("error").toString().isEmpty()) << statement;
    }
    // A semicolon at the end still makes one statement, so this one is accepted. The 36 characters
    // are 32 hex digits and 4 hyphens.
    const auto uuid = client.Get(path({"TdmLookUps", "GetTabela", wire::Verb::Get, {QString("SELECT UUID();"), false}}));
    ASSERT_EQ(uuid->status, 200) << uuid->body;
    EXPECT_EQ(tablesOf(json(uuid)).first().rows.value(0).value(0).toString().size(), 36);
    // left() and right() have to work as they do in MySQL. The last four of the name are João,
    // which is 4 characters but 5 bytes in UTF-8, so right() must count characters.
    const auto rows = client.Get(path({"TdmLookUps", "GetTabela", wire::Verb::Get,
                                       {QString("select left(codigo, 3), right(nome, 4) from cp where codigo = '000001'"), false}}));
    EXPECT_EQ(tablesOf(json(rows)).first().rows.value(0), (QVariantList{"000", "João"}));
    const auto count = client.Get(path({"TdmLookUps", "GetTabela", wire::Verb::Get, {QString("select count(*) from cp"), false}}));
    EXPECT_EQ(tablesOf(json(count)).first().rows.value(0).value(0).toInt(), 2); // nothing was deleted
}

TEST(AppServer, CacheLookupAndDictionary)
{
    Server s;
    auto client = s.methods();
    const auto cache = client.Get(path({"TdmLookUps", "Openlookups", wire::Verb::Get, {QString("_CACHE"), QString(), QString()}}));
    ASSERT_EQ(cache->status, 200) << cache->body;
    const wire::FdTable rows = tablesOf(json(cache)).first();
    // Of the two rows in controlecache, the one with DisponivelFV 'Não' is left out.
    // ProcessaNaAtualizacao is 'Sim' in both, so it cannot explain the difference.
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.rows[0][0], QVariant("_CLIENTES"));
    const auto unknown = client.Get(path({"TdmLookUps", "Openlookups", wire::Verb::Get, {QString("_NADA"), QString(), QString()}}));
    EXPECT_EQ(unknown->status, 500);

    const auto dictionary = client.Get(path({"TdmPedidos", "GetDicionario", wire::Verb::Get,
                                             {QString("SELECT * FROM dicionario ORDER BY TabelaNome ASC, Tipo DESC")}}));
    ASSERT_EQ(dictionary->status, 200) << dictionary->body;
    EXPECT_EQ(tablesOf(json(dictionary)).first().rows.value(0).value(4), QVariant("_CLIENTES"));
}

TEST(AppServer, SessionServiceEndpoints)
{
    Server s;
    auto client = s.sessionService();
    const auto login = client.Get("/datasnap/rest/TSM2/login?ID_User=ktrfv.sessao&Login=ktrfv.sessao&Empresa=010&Filial=00");
    ASSERT_EQ(login->status, 200) << login->body;
    const QString session = sessionOf(login);
    ASSERT_FALSE(session.isEmpty());
    const std::string sid = "?sid=" + session.toStdString();

    const auto ping = client.Get("/datasnap/rest/TServerMethods1/ReverseString/123" + sid);
    EXPECT_EQ(ping->status, 200);
    EXPECT_EQ(ping->body, R"({"result":["321"]})");
    // The order matters, since GetVar and GetVars read what SetVar stored under the same session.
    // With one variable set, both reads give the same object.
    EXPECT_EQ(client.Get("/datasnap/rest/TSM/SetVar/cor/azul" + sid)->status, 200);
    EXPECT_EQ(client.Get("/datasnap/rest/TSM/GetVar/cor" + sid)->body, R"({"cor":"azul"})");
    EXPECT_EQ(client.Get("/datasnap/rest/TSM/GetVars" + sid)->body, R"({"cor":"azul"})");

    const auto credit = client.Get("/datasnap/rest/TSMCadastros/_LimiteCredito/000001" + sid);
    ASSERT_EQ(credit->status, 200);
    const QJsonArray records = json(credit).value("LimiteCredito").toArray();
    ASSERT_EQ(records.size(), 1);
    // 1300.5 is the limit of 1500.5 less the 200 in debitopendente; the 50 in saldoatual does not
    // enter into it.
    EXPECT_DOUBLE_EQ(records[0].toObject().value("Disponivel").toDouble(), 1300.5);
    EXPECT_TRUE(json(client.Get("/datasnap/rest/TSMCadastros/_LimiteCredito/999999" + sid)).value("LimiteCredito").toArray().isEmpty());

    const auto incomplete = client.Get("/datasnap/rest/TSM2/login?ID_User=x");
    EXPECT_EQ(incomplete->status, 500);
    // The remote-method credentials do not open the session service.
    httplib::Client other("127.0.0.1", s.server->sessionPort());
    other.set_basic_auth(kMethods.user.toStdString(), kMethods.password.toStdString());
    EXPECT_EQ(other.Get("/datasnap/rest/TSM/GetVars")->status, 403);
}

TEST(AppServer, FaultsPlayedPerMethod)
{
    Server s;
    auto client = s.methods();
    FaultPlan &faults = s.server->faults();
    // A rule has the form Class.Method=action, and each one here names a different method so that
    // the faults do not mix. add() returns false for an action it does not know and for a delay
    // that is not a number.
    ASSERT_TRUE(faults.add("TdmLookUps.GetTabela=error"));
    ASSERT_TRUE(faults.add("TServerMethods1.EchoString=expire"));
    ASSERT_TRUE(faults.add("TDMKTRApp.ReverseString=drop"));
    ASSERT_TRUE(faults.add("TdmPedidos.EchoString2=delay:50"));
    EXPECT_FALSE(faults.add("X.Y=explode"));
    EXPECT_FALSE(faults.add("X.Y=delay:soon"));

    const auto failed = client.Get(path({"TdmLookUps", "GetTabela", wire::Verb::Get, {QString("select 1"), false}}));
    EXPECT_EQ(failed->status, 500);
    EXPECT_EQ(json(failed).value("error").toString(), "Falha simulada em TdmLookUps.GetTabela");

    // GetPlatformName has no rule, so it can open the session first and later show that the expire
    // fault really ended it and did not just answer 403 once.
    const QString session = sessionOf(client.Get("/datasnap/rest/DSAdmin/GetPlatformName/"));
    const httplib::Headers withSession{{"Pragma", QString("dssession=" + session).toStdString()}};
    const auto expired = client.Get("/datasnap/rest/TServerMethods1/EchoString/x/", withSession);
    EXPECT_EQ(expired->status, 403);
    EXPECT_TRUE(json(expired).contains("SessionExpired"));
    EXPECT_EQ(client.Get("/datasnap/rest/DSAdmin/GetPlatformName/", withSession)->status, 403); // the session is gone

    const auto dropped = client.Get("/datasnap/rest/TDMKTRApp/ReverseString/abc/");
    // A dropped connection may give no answer at all, so the result is tested before its status is
    // read.
    EXPECT_FALSE(dropped && dropped->status == 200);

    const auto slow = client.Get("/datasnap/rest/TdmPedidos/EchoString2/devagar/");
    EXPECT_EQ(json(slow).value("result").toArray().at(0).toString(), "devagar");

    faults.clear();
    // The star also covers methods that have no rule of their own. The plan is cleared again
    // before the last request, which would otherwise fail as well.
    ASSERT_TRUE(faults.add("*=error"));
    EXPECT_EQ(client.Get("/datasnap/rest/DSAdmin/GetPlatformName/")->status, 500);
    faults.clear();
    EXPECT_EQ(client.Get("/datasnap/rest/DSAdmin/GetPlatformName/")->status, 200); // the server went on
}
