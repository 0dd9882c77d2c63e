/*
 * Cancels an already transmitted order through the presenter, a client module and a loopback
 * server, then checks what the user is told, which focus comes back and what both databases hold.
 * The fixture enters an order through the presenter, marks it as transmitted in the local database
 * and keeps its key in xref. A test then writes a row with that key straight into the server's
 * file, or leaves it out. The order is opened with abreLancamento before cancelaPedido is asked to
 * act on it.
 */
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderserver.h"
#include "remote/clientmodule.h"
#include "serverdatabase.h"
#include "store/audit.h"
#include "support/loopbackserver.h"
#include "support/orderfixture.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace fv;
using Focus = orders::OrderEntryPresenter::Focus;

namespace {

// A transmitted order (local situation 2) that the reference server holds in a given situation.
class ServerCancelTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::seedSalesOperation(*db);
        presenter.create();
        ASSERT_EQ(presenter.novo(), Focus::OperationType);
        presenter.setHeaderValue("CP", "000001");
        ASSERT_EQ(presenter.gravar(), Focus::Unchanged);
        xref = presenter.document().xref();
        // No transmission runs here, so the situation is set directly in the table. Status keeps
        // what gravar() stored, which is why the order reads "2N" until it is cancelled.
        db->execute(u"UPDATE movim SET ID_Situacao = 2 WHERE xref = ?", {xref});
    }
    // Replaces the server's row for the key, so one test can take the same order through several
    // situations.
    void onServer(int situacao)
    {
        auto database = appserver::ServerDatabase::open(server.databaseFile());
        ASSERT_TRUE(database);
        database.value()->company().db.execute(
            u"INSERT OR REPLACE INTO movim (xref, Emissao, EntradaSaida, DataLancamento, DataAlteracao, Hora, "
            u"ID_Situacao, Status) VALUES (?, '2026-12-14', '2026-12-14', '2026-12-14', '2026-12-14', '10:00:00', ?, 'N')",
            {xref, situacao});
    }
    int serverSituation()
    {
        auto database = appserver::ServerDatabase::open(server.databaseFile());
        return database.value()->company().db.scalar(u"SELECT ID_Situacao FROM movim WHERE xref = ?", {xref}).toInt();
    }
    // Situation and status as one text: "2N" is situation 2 with status N, "7C" the order after a
    // cancellation.
    QString local() { return db->scalar(u"SELECT ID_Situacao || Status FROM movim WHERE xref = ?", {xref}).toString(); }

    // Declared first because the client below needs the port of a running server.
    test::LoopbackServer server{test::LoopbackServer::demoCompany()};
    test::TestHome home;
    std::unique_ptr<store::Database> db = home.createDatabaseWithTables(test::orderEntryTables());
    SessionSettings session = test::orderSession();
    ScriptedMessageService messages;
    store::Audit audit{*db, session, messages};
    remote::ClientModule client{
        {"127.0.0.1", server.port(), {wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword}, 5000, {}}, messages};
    orders::ClientOrderServer<remote::ClientModule> orderServer{client};
    orders::OrderEntryPresenter presenter{*db, messages, session, audit, &orderServer};
    QString xref;
};

} // namespace

TEST_F(ServerCancelTest, TheServersSituationDecides)
{
    const struct {
        int situacao;
        QStringList messages;
        Focus focus;
        QString local;
        int onServerAfter;
    } cases[] = {
        {5, {"Pedido já SEPARADO entre em contato com o Supervisor de Vendas."}, Focus::Unchanged, "2N", 5},
        {6, {"Pedido já FATURADO entre em contato com o Supervisor de Vendas."}, Focus::Unchanged, "2N", 6},
        {7, {}, Focus::Unchanged, "2N", 7},
        {3,
         {"Pedido já encontra-se em processamento na empresa.\r\nCancelar mesmo assim?", "Tem certeza ?", "Pedido Cancelado!"},
         Focus::CloseForm, "7C", 7},
    };
    // All cases share one local order, so the case that really cancels comes last: once the order
    // is "7C", the others could no longer find "2N".
    for (const auto &c : cases) {
        onServer(c.situacao);
        ASSERT_TRUE(presenter.abreLancamento(xref));
        messages.clear();
        // Two yes answers for the two questions of situation 3; the other situations ask nothing.
        messages.answer(true);
        messages.answer(true);
        EXPECT_EQ(presenter.cancelaPedido(), c.focus) << c.situacao;
        EXPECT_EQ(messages.texts(), c.messages) << c.situacao;
        EXPECT_EQ(local(), c.local) << c.situacao;
        EXPECT_EQ(serverSituation(), c.onServerAfter) << c.situacao;
    }
}

TEST_F(ServerCancelTest, AnOrderTheServerDoesNotKnowIsNotCancelled)
{
    // onServer() has not been called, so the server holds no row for this key.
    ASSERT_TRUE(presenter.abreLancamento(xref));
    EXPECT_EQ(presenter.cancelaPedido(), Focus::Unchanged);
    EXPECT_EQ(messages.texts().last(), "Ocorreu um erro ao tentar checar a Situação atual do pedido.");
    EXPECT_EQ(local(), "2N");
}
