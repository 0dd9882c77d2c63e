/*
 * Runs the occurrences presenter and the order entry presenter together against a test database
 * holding one saved order. New occurrences are held as rows in memory until occurrences.salvar()
 * or the order's own entry.gravar() writes them to movimocorrencia, and cancelar() drops those not
 * yet written. Both presenters share the database, the session and the scripted message service,
 * so a test can act on one and check the effect on the other. Prompts and errors gather in that
 * service, and the tests compare its whole list of texts.
 */
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "orders/orderdocument.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderoccurrencespresenter.h"
#include "store/audit.h"
#include "support/orderfixture.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace fv;
using orders::OrderEntryPresenter;

namespace {

// A stored order of status 1 (as every saved order is) for customer 00001.
class OrderOccurrencesTest : public testing::Test {
protected:
    // A fatal assertion here makes googletest skip the test body, so the tests can rely on a
    // stored order.
    void SetUp() override
    {
        test::seedSalesOperation(*db);
        db->executeScript(u"INSERT INTO parametros (filial, GeraIDNaIclusao, DoAuditoria) VALUES ('00', 'Sim', 'Não');"
                          u"INSERT INTO cp (codigo, nome) VALUES ('00001', 'Mercearia Ana');"
                          u"INSERT INTO tipoocorrencia VALUES (1, 'Contato com o cliente'), (2, 'Reclamação');");
        entry.create();
        ASSERT_EQ(entry.novo(), OrderEntryPresenter::Focus::OperationType);
        // This code has to match the cp row inserted above.
        ASSERT_TRUE(entry.setHeaderValue("CP", "00001"));
        entry.setHeaderValue("Total", 0.0);
        entry.gravar();
        // Success is read from the document, not from what gravar() returns; on failure the
        // collected messages become the test output.
        ASSERT_TRUE(entry.document().stored) << messages.texts().join(" | ").toStdString();
        // Later tests compare the complete list of messages, so anything said while the order was
        // being saved must go first.
        messages.clear();
    }
    // Counts rows in the table for all orders together, unlike rowCount(), which also includes
    // rows not yet saved.
    int stored() { return db->scalar(u"SELECT count(*) FROM movimocorrencia").toInt(); }

    // Members are constructed in this order and destroyed in reverse. Each one below uses those
    // above it: audit takes the database, session and messages, and occurrences takes entry, so
    // they can't be reordered freely.
    test::TestHome home;
    std::unique_ptr<store::Database> db =
        home.createDatabaseWithTables(test::orderEntryTables({"tipoocorrencia", "situacaolancamento"}));
    SessionSettings session = test::orderSession();
    ScriptedMessageService messages;
    store::Audit audit{*db, session, messages};
    OrderEntryPresenter entry{*db, messages, session, audit, nullptr};
    orders::OrderOccurrencesPresenter occurrences{entry, *db, messages, session};
};

} // namespace

// The type starts as 1, which typeName() resolves through the seeded tipoocorrencia rows. For the
// date only the length of ten characters is checked, not its format.
TEST_F(OrderOccurrencesTest, ANewOccurrenceCarriesTheOrdersStatusAndTheUser)
{
    const int row = occurrences.nova();
    ASSERT_EQ(row, 0);
    const store::Row &occurrence = occurrences.row(row);
    EXPECT_EQ(occurrence.value(u"ID_Situacao").toInt(), 1);
    EXPECT_EQ(occurrence.text(u"User"), session.usuarioAtual);
    EXPECT_EQ(occurrence.value(u"ID_Ocorr").toInt(), 1);
    EXPECT_EQ(occurrence.text(u"XRef"), entry.document().xref());
    EXPECT_EQ(occurrence.text(u"Data").size(), 10);
    EXPECT_EQ(occurrences.typeName(occurrence.value(u"ID_Ocorr")), "Contato com o cliente");
}

TEST_F(OrderOccurrencesTest, CancelDropsEveryUnsavedOccurrence)
{
    occurrences.nova();
    occurrences.nova();
    ASSERT_EQ(occurrences.rowCount(), 2);
    occurrences.cancelar();
    EXPECT_EQ(occurrences.rowCount(), 0);
    EXPECT_EQ(stored(), 0);
}

TEST_F(OrderOccurrencesTest, SavedOccurrencesSurviveTheOrdersOwnSave)
{
    const int row = occurrences.nova();
    ASSERT_TRUE(occurrences.setValue(row, "Assunto", "Entrega atrasada"));
    // Type 2 differs from the type 1 a new row starts with, so a save that put the default back
    // would show in the final check.
    ASSERT_TRUE(occurrences.setValue(row, "ID_Ocorr", 2));
    ASSERT_TRUE(occurrences.salvar());
    EXPECT_EQ(stored(), 1);
    EXPECT_FALSE(occurrences.hasChanges());

    ASSERT_TRUE(entry.edit());
    entry.setHeaderValue("Obs_New", "depois da ocorrência");
    entry.gravar();
    EXPECT_EQ(db->scalar(u"SELECT Assunto || '/' || ID_Ocorr FROM movimocorrencia").toString(), "Entrega atrasada/2");
}

TEST_F(OrderOccurrencesTest, RowsThatFailToSaveStayToBeSavedAgain)
{
    // The trigger refuses a row only when its subject is 'bloqueado'. The second row has no such
    // subject and would pass, so zero stored rows means it was not kept either.
    db->execute(u"CREATE TRIGGER recusa BEFORE INSERT ON movimocorrencia WHEN NEW.Assunto = 'bloqueado' "
                u"BEGIN SELECT RAISE(ABORT, 'recusado'); END");
    const int first = occurrences.nova();
    occurrences.setValue(first, "Assunto", "bloqueado");
    occurrences.nova();
    EXPECT_FALSE(occurrences.salvar());
    EXPECT_EQ(messages.texts(), QStringList{"Erro ao salvar as Ocorrências. Verifique!"});
    EXPECT_EQ(stored(), 0); // all or nothing
    EXPECT_EQ(occurrences.rowCount(), 2);
    EXPECT_TRUE(occurrences.hasChanges());

    // The trigger is still active; only the subject changes. Both rows stayed pending, so this one
    // call stores two.
    occurrences.setValue(first, "Assunto", "corrigido");
    EXPECT_TRUE(occurrences.salvar());
    EXPECT_EQ(stored(), 2);
}

// An occurrence typed but not stored is an unsaved change of the order: the
// order is in edit state (no "&Refresh"), closing asks first, and the
// order's own "&Gravar" stores it.
TEST_F(OrderOccurrencesTest, AnUnsavedOccurrenceIsAnUnsavedChangeOfTheOrder)
{
    const int row = occurrences.nova();
    ASSERT_EQ(row, 0);
    // No entry.edit() was called: adding the row is enough to move the order out of Browsing.
    EXPECT_EQ(entry.state(), OrderEntryPresenter::State::Editing);
    EXPECT_FALSE(entry.commands().refresh);
    ASSERT_TRUE(occurrences.setValue(row, "Assunto", "Ligar amanhã"));

    // The reply has to be queued before queryClose() asks. False means not to proceed, so the form
    // stays open and the row is kept.
    messages.answer(false);
    EXPECT_FALSE(entry.queryClose());
    EXPECT_EQ(messages.texts(), QStringList{"Existem alterações que ainda não foram salvas.\r\nDeseja prosseguir?"});
    EXPECT_EQ(occurrences.rowCount(), 1); // kept with what was typed

    EXPECT_EQ(entry.gravar(), OrderEntryPresenter::Focus::Unchanged);
    // group_concat joins the subjects of all rows with commas, so a second copy would read "Ligar
    // amanhã,Ligar amanhã" and fail.
    EXPECT_EQ(db->scalar(u"SELECT group_concat(Assunto) FROM movimocorrencia").toString(), "Ligar amanhã");
    EXPECT_EQ(entry.state(), OrderEntryPresenter::State::Browsing);
    EXPECT_EQ(occurrences.rowCount(), 1);
    EXPECT_FALSE(occurrences.hasChanges());

    // Stored once, then "Cancelar" of a new one leaves the stored one.
    occurrences.nova();
    occurrences.cancelar();
    EXPECT_EQ(occurrences.rowCount(), 1);
    // Another save must neither insert the stored row again nor bring back the cancelled one, so
    // the count stays at 1.
    entry.gravar();
    EXPECT_EQ(stored(), 1);
}

// The header's guards hold for occurrences too.
TEST_F(OrderOccurrencesTest, ACancelledOrTransmittedOrderTakesNoOccurrence)
{
    // The updates have no WHERE and build on each other. The cancelled case comes last because its
    // Status 'C' is not reset, while its ID_Situacao 7 replaces the 2 left by the first case.
    const struct {
        const char *update;
        QString message;
    } guards[] = {{"UPDATE movim SET ID_Situacao = 2", "Pedido já Transmitido, Alteração não pode ser realizada !"},
                  {"UPDATE movim SET ID_Situacao = 7, Status = 'C'", "O Pedido está CANCELADO!"}};
    for (const auto &guard : guards) {
        db->execute(QString::fromLatin1(guard.update));
        // The update bypasses the presenter, so the order is reloaded before the guard is tried;
        // messages are cleared afterwards to leave just the guard's own.
        entry.refresh();
        messages.clear();
        // A refusal returns -1 instead of a row index, so callers must check the result before
        // using it.
        EXPECT_EQ(occurrences.nova(), -1) << guard.update;
        EXPECT_EQ(messages.texts(), QStringList{guard.message});
        EXPECT_EQ(occurrences.rowCount(), 0);
        EXPECT_EQ(entry.state(), OrderEntryPresenter::State::Browsing);
    }
}

// Occurrences stored for a new order that is then discarded go with it
// rather than stay behind under a key no order holds.
TEST_F(OrderOccurrencesTest, ANewOrderDiscardedTakesItsStoredOccurrencesWithIt)
{
    // Both ways of discarding run on the same presenters, so the second pass also shows that a new
    // order can be started after the first was dropped.
    for (const bool byClosing : {false, true}) {
        ASSERT_EQ(entry.novo(), OrderEntryPresenter::Focus::OperationType);
        // Kept in a local because the key is still needed for the count after the order is gone.
        const QString xref = entry.document().xref();
        const int row = occurrences.nova();
        ASSERT_TRUE(occurrences.setValue(row, "Assunto", "Visita"));
        ASSERT_TRUE(occurrences.salvar());
        ASSERT_EQ(db->scalar(u"SELECT count(*) FROM movimocorrencia WHERE XRef = ?", {xref}).toInt(), 1);

        if (byClosing) {
            // True confirms going on without saving, which is what discards the order here.
            messages.answer(true);
            EXPECT_TRUE(entry.queryClose());
        } else {
            EXPECT_EQ(entry.naoGravar(), OrderEntryPresenter::Focus::CloseForm);
        }
        EXPECT_EQ(db->scalar(u"SELECT count(*) FROM movimocorrencia WHERE XRef = ?", {xref}).toInt(), 0)
            << "closing: " << byClosing;
        EXPECT_EQ(stored(), 0); // the stored order's occurrences are not touched (it has none)
    }
}
