/*
 * Drives the lookup of a customer by its CNPJ that the registration form makes on the company's
 * server when the document is typed. A form is built over a local database and asks a real
 * loopback server, a port where nothing should answer, or a fake HTTP server. Setting "cnpj"
 * starts the lookup; its outcome is then read in three places: the scripted messages, the form's
 * values and the local tables. The loopback server is shared by the whole suite, while the local
 * database, session and messages are new for each test.
 */
#include "appserver.h"
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "customers/customerregistrationpresenter.h"
#include "remote/clientmodule.h"
#include "remote/tabledownload.h"
#include "serverdatabase.h"
#include "store/audit.h"
#include "support/customerfixture.h"
#include "support/loopbackserver.h"
#include "support/rawhttpserver.h"
#include "support/testhome.h"
#include "support/warninglog.h"
#include "wire/builtincredentials.h"

#include <gtest/gtest.h>

using namespace fv;
using customers::ServerLookup;
using Presenter = customers::CustomerRegistrationPresenter;

namespace {

// The first two match customers that prepareServer adds in MG and RJ; the local seller's states
// get MG alone in SetUp, so the second is found and then turned down. The third matches none of
// the rows added here.
const QString kFoundInMg = QStringLiteral("12.345.678/0001-95");
const QString kFoundInRj = QStringLiteral("98.765.432/0001-98");
const QString kUnknown = QStringLiteral("55.544.433/0001-08");
const QString kClonedThousandfold = QStringLiteral("22.333.444/0001-81"); // 1001 customers share it

// The company's server knows two customers by document, one of them with two contacts.
void prepareServer(appserver::ServerDatabase &database)
{
    // The demo company is created first and the rows below go on top of it. The recursive query
    // counts from 1 to 1001 and printf turns each number into a code, 800001 to 801001, so the
    // clones keep clear of 900001 and 900002.
    test::LoopbackServer::demoCompany()(database);
    auto company = database.company();
    company.db.executeScript(
        u"INSERT INTO cp (codigo, nome, apelido, cliente, ativo, TipoPessoa, cnpj, uf, cidade, municipio, logradouro, "
        u"limitecredito, debitopendente, saldoatual, datacadastro, Categoria, tp_cliente, CondicaoEspecial) VALUES "
        u"('900001', 'ATACADO DO SERVIDOR', 'SERVIDOR', 'True', 'True', 'J', '12.345.678/0001-95', 'MG', 'Belo Horizonte',"
        u" '3106200', 'AV AFONSO PENA', 5000, 1200, 3800, '2019-05-20', 'C', 'R', 'Não'),"
        u"('900002', 'CLIENTE CARIOCA', 'CARIOCA', 'True', 'True', 'J', '98.765.432/0001-98', 'RJ', 'Rio de Janeiro',"
        u" '3304557', 'RUA DO OUVIDOR', 0, 0, 0, '2020-01-01', 'C', 'R', 'Não');"
        u"INSERT INTO contatos (cliente, contato_nome, contato_funcao, contato_email) VALUES"
        u" ('900001', 'Rita', 'Compras', 'rita@servidor.com.br'), ('900001', 'Sergio', 'Financeiro', 'sergio@servidor.com.br');"
        u"INSERT INTO cp (codigo, nome, cliente, ativo, TipoPessoa, cnpj, uf) "
        u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1001) "
        u"SELECT printf('8%05d', i), 'CLONE ' || i, 'True', 'True', 'J', '22.333.444/0001-81', 'MG' FROM n;");
}

// Gives each test a form whose server lookups go through a client module to a port of the test's
// choice.
class CustomerLookupTest : public testing::Test {
protected:
    // One server answers the whole suite, so a test that changed its data would be seen by the
    // tests after it.
    static void SetUpTestSuite() { s_server = new test::LoopbackServer(prepareServer); }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        test::seedCustomers(*db);
        // Customer 00005 gets three local contacts against the two the server has for 900001, so a
        // replacement shows in the count as well as in the names. MG is the one state added for
        // the seller.
        db->executeScript(u"INSERT INTO parametros (filial, GeraIDNaIclusao, AutoNumeracaoCP, DoAuditoria) "
                          u"VALUES ('00', 'Não', 'Sim', 'Não');"
                          u"INSERT INTO vendedoruf VALUES ('002', 'MG');"
                          u"INSERT INTO contatos (cliente, contato_nome) VALUES ('00005', 'Local 1'), ('00005', 'Local 2'),"
                          u" ('00005', 'Local 3');");
        session.filialAtual = "00";
    }

    // The port is all that varies: the address and the built-in credentials are the same for the
    // real, the dead and the fake server.
    static remote::ConnectionSettings at(int port)
    {
        return {"127.0.0.1", port, {wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword}, 5000, {}};
    }

    // The registration form asking the server at `port` through the client module.
    std::unique_ptr<Presenter> formAt(int port)
    {
        // The hooks below capture the fixture and read `module` when they are called. A second
        // formAt in one test therefore also redirects the forms made earlier to the new port.
        module = std::make_unique<remote::ClientModule>(at(port), messages);
        customers::CustomerServer server{
            [this] { return module->servidorOnline(); },
            [this](Tabela tabela, const QString &argument, qsizetype maximumRows) {
                // The row limit is chosen by whoever calls the hook and is passed on as it is; the
                // test with 1001 clones depends on it getting through.
                return remote::getTabela(*module, tabela, argument, {"1", "bruno"}, maximumRows);
            }};
        auto form = std::make_unique<Presenter>(*db, messages, session, audit, server);
        form->create();
        return form;
    }

    // What is saved, read from the database, against formContacts below, which reads what the form
    // shows. Comparing the two tells an edit from a save.
    QStringList localContacts(const QString &codigo)
    {
        QStringList names;
        const store::RowSet rows = db->query(u"SELECT contato_nome FROM contatos WHERE cliente = ? ORDER BY seq", {codigo});
        for (int i = 0; i < rows.size(); ++i)
            names << rows.value(i, 0).toString();
        return names;
    }
    QStringList formContacts(const Presenter &form)
    {
        QStringList names;
        for (int i = 0; i < form.contactCount(); ++i)
            names << form.contactValue(i, 0).toString();
        return names;
    }

    static inline test::LoopbackServer *s_server = nullptr;
    // The order of these members matters: db is created from home, and audit takes the database,
    // the session and the messages, so each must be declared after what it uses.
    test::TestHome home;
    std::unique_ptr<store::Database> db = home.createDatabaseWithTables(
        test::customerFixtureTables() + QStringList{"contatos", "relacionamentocp", "vendedoruf", "tabelaprecosvendedor"});
    SessionSettings session;
    ScriptedMessageService messages;
    store::Audit audit{*db, session, messages};
    std::unique_ptr<remote::ClientModule> module;
};

} // namespace

TEST_F(CustomerLookupTest, AFoundCustomerIsTakenWithItsContactsInPlaceOfTheLocalOnes)
{
    auto form = formAt(s_server->port());
    ASSERT_TRUE(form->openCustomer("00005")); // an "O" customer: its document is looked up as typed
    ASSERT_EQ(formContacts(*form), (QStringList{"Local 1", "Local 2", "Local 3"}));
    messages.clear();

    // Setting the document runs the whole lookup before returning, so messages and values can be
    // checked at once.
    ASSERT_TRUE(form->setValue("cnpj", kFoundInMg));
    EXPECT_EQ(messages.texts(), QStringList{"Encontrado um registro no servidor com este CNPJ."});
    EXPECT_EQ(form->value("nome"), "ATACADO DO SERVIDOR");
    EXPECT_EQ(form->value("uf"), "MG");
    EXPECT_EQ(form->value("municipio"), "3106200");
    EXPECT_EQ(form->value("limitecredito").toDouble(), 5000);
    EXPECT_EQ(form->value("datacadastro"), "2019-05-20");
    EXPECT_EQ(form->value("codigo"), "00005"); // the code stays the local one
    EXPECT_EQ(formContacts(*form), (QStringList{"Rita", "Sergio"}));
    // Row 1 is the second contact, Sergio, and column 1 his function; column 0 is the name that
    // formContacts reads.
    EXPECT_EQ(form->contactValue(1, 1), "Financeiro");
    // Nothing is in the file until the customer is saved...
    EXPECT_EQ(localContacts("00005"), (QStringList{"Local 1", "Local 2", "Local 3"}));

    // ... and cancelling gives the local contacts back.
    form->cancel();
    EXPECT_EQ(formContacts(*form), (QStringList{"Local 1", "Local 2", "Local 3"}));
    EXPECT_EQ(form->value("nome"), "Supermercado Central");

    // The same lookup again, this time kept. save() giving a false value here goes with a stored
    // customer, as the two checks after it confirm in the tables.
    ASSERT_TRUE(form->setValue("cnpj", kFoundInMg));
    ASSERT_FALSE(form->save());
    EXPECT_EQ(localContacts("00005"), (QStringList{"Rita", "Sergio"}));
    EXPECT_EQ(db->scalar(u"SELECT nome FROM cp WHERE codigo = '00005'"), "ATACADO DO SERVIDOR");
}

TEST_F(CustomerLookupTest, NotFoundOutsideTheSellersStatesOrOfflineNothingIsCopied)
{
    auto form = formAt(s_server->port());
    ASSERT_TRUE(form->newCustomer());
    messages.clear();
    // A document the server does not know is no error: no message appears and the name stays
    // empty.
    ASSERT_TRUE(form->setValue("cnpj", kUnknown));
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(form->value("nome").toString(), "");

    // The message list is still empty after the previous lookup, so both texts belong to this one:
    // first the customer is found, then its state RJ is refused.
    ASSERT_TRUE(form->setValue("cnpj", kFoundInRj));
    EXPECT_EQ(messages.texts(),
              (QStringList{"Encontrado um registro no servidor com este CNPJ.", "Cliente fora da UF de atuação."}));
    EXPECT_EQ(form->value("cnpj"), kFoundInRj); // the form keeps what was typed
    EXPECT_EQ(form->value("nome").toString(), "");
    EXPECT_EQ(form->value("uf").toString(), ""); // the company's state, unset in this file

    // A server that does not answer: its message, the typed document kept.
    messages.clear();
    // Making this form replaces the module, so the lookups now go to port 1. Messages were cleared
    // before the form was made, which is why the check below asks for the text among others and
    // not for an exact list.
    auto offline = formAt(1);
    ASSERT_TRUE(offline->newCustomer());
    ASSERT_TRUE(offline->setValue("cnpj", kFoundInMg));
    EXPECT_EQ(offline->value("cnpj"), kFoundInMg);
    EXPECT_EQ(offline->value("nome").toString(), "");
    EXPECT_TRUE(messages.texts().contains("Servidor Off-Line ou sem conexão com a internet!"));

    // The seller's states unreadable here: the user's words, the engine's in the log.
    db->execute(u"ALTER TABLE vendedoruf RENAME TO vendedoruf_antiga");
    auto local = formAt(s_server->port());
    ASSERT_TRUE(local->newCustomer());
    messages.clear();
    // Has to exist before the document is set, as it is what collects the warning the failing
    // query writes.
    test::WarningLog log;
    ASSERT_TRUE(local->setValue("cnpj", kFoundInMg));
    EXPECT_EQ(messages.texts(), (QStringList{"Encontrado um registro no servidor com este CNPJ.",
                                             "Não foi possível trazer o cliente do Servidor."}));
    EXPECT_TRUE(log.lines().join(u'\n').contains(u"no such table"));
    EXPECT_EQ(local->value("nome").toString(), "");
}

// One document never needs more than a handful of rows: an answer of
// thousands is refused as it is read, and nothing is copied.
TEST_F(CustomerLookupTest, AnAnswerOfMoreRowsThanOneCustomerNeedsIsRefused)
{
    auto form = formAt(s_server->port());
    ASSERT_TRUE(form->newCustomer());
    messages.clear();
    // The 1001 clones are one row more than the 1000 named in the message. The setter still
    // returns true: a refused answer does not refuse the typed document.
    ASSERT_TRUE(form->setValue("cnpj", kClonedThousandfold)) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(messages.texts(), QStringList{"A resposta do servidor traz mais de 1000 linhas numa tabela, além do "
                                            "limite desta leitura."});
    EXPECT_EQ(form->value("nome").toString(), "");
    EXPECT_EQ(form->value("cnpj"), kClonedThousandfold);
}

// Runs the same lookup against a server that seems available but gives no usable table, and
// expects the opened customer to stay as it was apart from the typed document.
TEST_F(CustomerLookupTest, AnAnswerThatIsNotTheServersCopiesNothing)
{
    // Answers the availability check like the server, then garbage or a cut connection for the table.
    for (const bool cut : {false, true}) {
        test::RawHttpServer fake([cut](const httplib::Request &request, httplib::Response &response) {
            // Requests other than GetTabela get a positive answer, so the form believes the server
            // is there and goes on to ask for the table, which is the step under test.
            if (request.path.find("GetTabela") == std::string::npos) {
                response.set_content(R"({"result":[true]})", "application/json");
                return;
            }
            if (cut)
                response.status = -1; // dropped without an answer
            else
                response.set_content("<html>proxy</html>", "text/html");
        });
        auto form = formAt(fake.port());
        ASSERT_TRUE(form->openCustomer("00005"));
        messages.clear();
        ASSERT_TRUE(form->setValue("cnpj", kFoundInMg));
        EXPECT_EQ(form->value("nome"), "Supermercado Central") << cut;
        EXPECT_EQ(formContacts(*form), (QStringList{"Local 1", "Local 2", "Local 3"})) << cut;
        // The wording may differ between garbage and a cut connection, so the test asks just that
        // the user is told something.
        EXPECT_FALSE(messages.texts().isEmpty()) << cut;
        EXPECT_EQ(form->value("cnpj"), kFoundInMg) << cut;
    }
}
