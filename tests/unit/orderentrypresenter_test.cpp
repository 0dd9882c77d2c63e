/*
 * Drives the order entry presenter without a window, the way a form would: novo() or
 * abreLancamento() opens an order, setHeaderValue() and editableDocument() change it, and
 * gravar(), naoGravar() or queryClose() ends the work. Each step is judged by the Focus returned,
 * the state and commands, the messages shown and the rows in the database. Questions are answered
 * from a script, so answers must be queued before the call that asks. Parameters and operation
 * rules are taken up by create(), which tests call again after changing them.
 */
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "orders/orderentrypresenter.h"
#include "store/audit.h"
#include "support/orderfixture.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace fv;
using orders::OrderEntryPresenter;
using Focus = OrderEntryPresenter::Focus;
using State = OrderEntryPresenter::State;

namespace {

// Gives each test its own database, session and scripted messages, with a presenter already
// created for branch 00. Some tests change the database or the session behind the presenter's back
// to see when it notices.
class OrderEntryPresenterTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The operation, parameters, customer and product have to be in the tables before create()
        // runs.
        test::seedSalesOperation(*db);
        db->executeScript(u"INSERT INTO parametros (filial, GeraIDNaIclusao, DoAuditoria) VALUES ('00', 'Sim', 'Não');"
                          u"INSERT INTO cp (codigo, nome, apelido) VALUES ('00001', 'Mercearia Ana', 'Ana');"
                          u"INSERT INTO produto (Codigo, descricao) VALUES ('10001', 'Arroz 5 kg');");
        presenter.create();
    }
    // A new order with a customer, one line and installments matching its total.
    void enterOrder(double total = 20)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the first
        // failure reported is the one to look at.
        ASSERT_EQ(presenter.novo(), Focus::OperationType);
        ASSERT_TRUE(presenter.setHeaderValue("CP", "00001"));
        // The installment below is fixed at 20.0, which matches the line of 2 at 10.0. Any other
        // total makes gravar() stop and ask for the installments.
        presenter.setHeaderValue("Total", total);
        orders::OrderDocument &document = presenter.editableDocument();
        store::Row line = orders::emptyRowOf(*db, "movimmater");
        for (const auto &[column, value] : std::initializer_list<std::pair<const char16_t *, QVariant>>{
                 {u"codigo", "10001"}, {u"qtde", 2}, {u"unitario", 10.0}, {u"data", "2026-12-14"}, {u"ItemSaida", "M"}})
            line.setValue(column, value);
        // Only the date is filled in; gravar() has to leave such a line out instead of storing or
        // refusing it.
        store::Row empty = orders::emptyRowOf(*db, "movimmater");
        empty.setValue(u"data", "2026-12-14");
        document.lines = {line, empty}; // the second was left without a code
        store::Row installment = orders::emptyRowOf(*db, "movimdupls");
        for (const auto &[column, value] : std::initializer_list<std::pair<const char16_t *, QVariant>>{
                 {u"parcela", 1}, {u"Valor", 20.0}, {u"Dias", 30}, {u"Vencimento", "2027-01-13"}, {u"VencOriginal", "2027-01-13"}})
            installment.setValue(column, value);
        document.installments = {installment};
    }
    // Keys held in auxmovim. An order given up before its first save must bring this back to 0.
    int reservations() { return db->scalar(u"SELECT count(*) FROM auxmovim").toInt(); }
    // Audit rows of one kind, such as "Inclusão" or "Alteração"; whether any are written depends
    // on the branch's DoAuditoria.
    int audited(const char16_t *acesso)
    {
        return db->scalar(u"SELECT count(*) FROM auditoria WHERE acesso = ?", {QString::fromUtf16(acesso)}).toInt();
    }

    test::TestHome home;
    // The members below are passed to one another in this order: audit needs db, session and
    // messages, and the presenter needs all four. Moving one up would hand out an object not yet
    // constructed.
    std::unique_ptr<store::Database> db =
        home.createDatabaseWithTables(test::orderEntryTables({"produto", "auditoria"}));
    SessionSettings session = test::orderSession();
    ScriptedMessageService messages;
    store::Audit audit{*db, session, messages};
    OrderEntryPresenter presenter{*db, messages, session, audit, nullptr};
};

} // namespace

TEST_F(OrderEntryPresenterTest, NewOrderSaveReopenEditSave)
{
    EXPECT_EQ(presenter.commands(), orders::OrderCommands{}); // closed: only "Fechar"
    enterOrder();
    EXPECT_EQ(presenter.state(), State::Inserting);
    EXPECT_EQ(presenter.caption(), "Pedido [] - Incluido");
    // While an order is being entered only saving, discarding and changing lines are offered; novo
    // comes back once it is saved.
    EXPECT_EQ(presenter.commands(), (orders::OrderCommands{.gravar = true, .naoGravar = true, .adicionarRemover = true}));
    const store::Row &header = presenter.document().header;
    EXPECT_EQ(header.text(u"Filial"), "00");
    EXPECT_EQ(header.text(u"Especie"), "PED");
    EXPECT_EQ(header.value(u"ID_Situacao").toInt(), 0);

    // Unchanged is also returned when a line without quantity stops the save, so the empty message
    // list and the Browsing state are what prove success.
    EXPECT_EQ(presenter.gravar(), Focus::Unchanged);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(presenter.state(), State::Browsing);
    const QString xref = presenter.document().xref();
    EXPECT_EQ(db->scalar(u"SELECT ID_Situacao FROM movim WHERE xref = ?", {xref}).toInt(), 1);
    EXPECT_EQ(db->scalar(u"SELECT NFiscal FROM movim WHERE xref = ?", {xref}).toString(), "000001");
    EXPECT_EQ(db->scalar(u"SELECT count(*) FROM movimmater WHERE xref = ?", {xref}).toInt(), 1); // the empty line dropped
    // The helper does not set QtdeParcelas; the 1 is the number of installments it entered.
    // Emissao is not set by it either, yet must be filled in the stored row.
    EXPECT_EQ(db->scalar(u"SELECT QtdeParcelas FROM movim WHERE xref = ?", {xref}).toInt(), 1);
    EXPECT_FALSE(db->scalar(u"SELECT Emissao FROM movim WHERE xref = ?", {xref}).toString().isEmpty());
    EXPECT_EQ(presenter.caption(), "Lançamento [00-PED-VEN-000001] - Mercearia Ana - Ana");
    EXPECT_TRUE(presenter.commands().novo);

    // A second presenter has nothing of the first in memory, so the order it shows comes from the
    // tables.
    OrderEntryPresenter again{*db, messages, session, audit, nullptr};
    again.create();
    ASSERT_TRUE(again.abreLancamento(xref));
    EXPECT_EQ(again.state(), State::Browsing);
    // The first change to a stored order moves it from Browsing to Editing by itself, with no call
    // to edit().
    ASSERT_TRUE(again.setHeaderValue("Obs_New", "Entregar pela manhã"));
    EXPECT_EQ(again.state(), State::Editing);
    again.gravar();
    EXPECT_EQ(db->scalar(u"SELECT Obs_New FROM movim WHERE xref = ?", {xref}).toString(), "Entregar pela manhã");
    EXPECT_EQ(db->scalar(u"SELECT NFiscal FROM movim WHERE xref = ?", {xref}).toString(), "000001"); // numbered once
}

// Header text typed on the order loses what would steer a terminal or the
// text's direction; the observations, memos, keep their line breaks.
TEST_F(OrderEntryPresenterTest, TypedHeaderTextKeepsNoSteeringCharacters)
{
    enterOrder();
    // The escape and the right-to-left override are dropped, but "[5m" stays because it is
    // ordinary text once the escape is gone.
    ASSERT_TRUE(presenter.setHeaderValue("Obs_New", QStringLiteral("Entregar\r\ncedo\x1b[5m\u202E")));
    EXPECT_EQ(presenter.document().header.text(u"Obs_New"), "Entregar\r\ncedo[5m");
    // Obs is held as a single line, so here the line break goes too and the words join up.
    ASSERT_TRUE(presenter.setHeaderValue("Obs", QStringLiteral("uma\nlinha\x1b")));
    EXPECT_EQ(presenter.document().header.text(u"Obs"), "umalinha");
    // A number passes through as a number; turned into text it would no longer equal
    // QVariant(20.0).
    ASSERT_TRUE(presenter.setHeaderValue("Total", 20.0));
    EXPECT_EQ(presenter.document().header.value(u"Total"), QVariant(20.0));
}

TEST_F(OrderEntryPresenterTest, SaveChecksInOrder)
{
    // Each case spoils one thing in an otherwise valid order. The cases share one database and run
    // in sequence, so a column added by one is still there for the next.
    const struct {
        const char *what;
        std::function<void()> arrange;
        QString message;
        Focus focus;
    } cases[] = {
        {"no customer", [&] { presenter.setHeaderValue("CP", QVariant()); }, "O campo Cliente deve ser preenchido!",
         Focus::CustomerSearch},
        {"installments differ from the total", [&] { presenter.setHeaderValue("Total", 20.01); },
         "Gere primeiramente o Financeiro do Pedido.", Focus::FinanceiroTab},
        {"no seller where one is required",
         [&] {
             // Rows already in the table read the default of a new column, so the seeded operation
             // now says 'Não'. create() is called again to take up that rule, and the order being
             // entered survives it.
             db->execute(u"ALTER TABLE tipooperacao ADD PermiteVendasSemVendedor VARCHAR(3) DEFAULT 'Não'");
             presenter.create();
         },
         "Não é permitido realizar vendas sem vendedor.", Focus::FirstTab},
        {"a line without quantity",
         [&] {
             db->execute(u"ALTER TABLE tipooperacao ADD PermiteQtdeZeroLancto VARCHAR(3) DEFAULT 'Não'");
             presenter.create();
             // The seller rule from the previous case still applies; without a seller the save
             // would stop there and not reach the quantity check.
             presenter.setHeaderValue("Vendedor", "001");
             presenter.editableDocument().lines[0].setValue(u"qtde", 0);
         },
         "O Material 10001 - Arroz 5 kg  está com Qtde = 0, Verifique!", Focus::Unchanged},
    };
    for (const auto &c : cases) {
        enterOrder();
        c.arrange();
        // Cleared after arrange(), so only what gravar() itself says is compared.
        messages.clear();
        EXPECT_EQ(presenter.gravar(), c.focus) << c.what;
        // Exactly one message: the first check that fails ends the save, and the later ones are
        // not reported.
        EXPECT_EQ(messages.texts(), QStringList{c.message}) << c.what;
        EXPECT_EQ(presenter.state(), State::Inserting) << c.what; // nothing saved, every edit kept
        EXPECT_EQ(db->scalar(u"SELECT count(*) FROM movim").toInt(), 0) << c.what;
        // Discards the order and its key, so the next round can start with novo().
        presenter.naoGravar();
    }
    EXPECT_EQ(reservations(), 0); // each abandoned order gave its key back
}

TEST_F(OrderEntryPresenterTest, GuardsOfAStoredOrder)
{
    enterOrder();
    presenter.gravar();
    const QString xref = presenter.document().xref();

    // The order was released meanwhile: the save refuses.
    presenter.setHeaderValue("Obs_New", "x");
    // Written straight to the table after the edit was accepted. The presenter still has the order
    // as it loaded it, so gravar() must look at the stored status again before writing.
    db->execute(u"UPDATE movim SET ID_Situacao = 3 WHERE xref = ?", {xref});
    messages.clear();
    EXPECT_EQ(presenter.gravar(), Focus::FirstTab);
    EXPECT_EQ(messages.texts(), QStringList{"Pedido já Liberado. Alteração não pode ser realizada!"});
    // Discarding an edit of a stored order goes back to the stored values instead of giving up the
    // order.
    presenter.naoGravar();
    EXPECT_EQ(presenter.document().header.text(u"Obs_New"), ""); // the edit dropped

    // Here the status is known before editing starts, so the refusal comes at the first change and
    // not at the save.
    const struct {
        const char *update;
        QString message;
    } guards[] = {{"UPDATE movim SET ID_Situacao = 2, Status = 'N'", "Pedido já Transmitido, Alteração não pode ser realizada !"},
                  {"UPDATE movim SET ID_Situacao = 7, Status = 'C'", "O Pedido está CANCELADO!"}};
    for (const auto &guard : guards) {
        // Needs no WHERE, as the test has stored a single order.
        db->execute(QString::fromLatin1(guard.update));
        // Loads the new status into the open order.
        presenter.refresh();
        messages.clear();
        EXPECT_FALSE(presenter.setHeaderValue("Obs_New", "y"));
        EXPECT_EQ(messages.texts(), QStringList{guard.message});
        EXPECT_EQ(presenter.state(), State::Browsing);
    }
}

TEST_F(OrderEntryPresenterTest, ClosingAskedOnlyWithChangesAndGivesANewKeyBack)
{
    enterOrder();
    // Answers No to the question about unsaved changes: the order stays open and keeps its key.
    messages.answer(false);
    EXPECT_FALSE(presenter.queryClose());
    EXPECT_EQ(presenter.state(), State::Inserting);
    EXPECT_EQ(presenter.document().header.text(u"CP"), "00001"); // kept with its data
    EXPECT_EQ(reservations(), 1);
    messages.answer(true);
    EXPECT_TRUE(presenter.queryClose());
    EXPECT_EQ(reservations(), 0);
    // Both attempts asked, the refused one and the accepted one.
    EXPECT_EQ(messages.texts().count("Existem alterações que ainda não foram salvas.\r\nDeseja prosseguir?"), 2);

    // The same presenter takes a new order after closing. This one is saved, so closing it loses
    // nothing.
    enterOrder();
    presenter.gravar();
    messages.clear();
    EXPECT_TRUE(presenter.queryClose()); // nothing pending: no question
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(presenter.state(), State::Closed);
}

TEST_F(OrderEntryPresenterTest, CancellingAnOrderNeverTransmitted)
{
    enterOrder();
    presenter.gravar();
    const QString xref = presenter.document().xref();
    // Cancelling asks twice and takes the queued answers in order. Yes followed by No must leave
    // the order as it was, with ID_Situacao 1.
    messages.answer(true);
    messages.answer(false); // "Tem certeza?"
    EXPECT_EQ(presenter.cancelaPedido(), Focus::Unchanged);
    EXPECT_EQ(db->scalar(u"SELECT ID_Situacao FROM movim WHERE xref = ?", {xref}).toInt(), 1);

    messages.answer(true);
    messages.answer(true);
    // CloseForm tells the caller to close the window, as a cancelled order has nothing left to
    // edit.
    EXPECT_EQ(presenter.cancelaPedido(), Focus::CloseForm);
    EXPECT_EQ(messages.texts().last(), "Pedido Cancelado!");
    // Both columns in one text: ID_Situacao 7 followed by Status C. The order's line is marked C
    // as well.
    EXPECT_EQ(db->scalar(u"SELECT ID_Situacao || Status FROM movim WHERE xref = ?", {xref}).toString(), "7C");
    EXPECT_EQ(db->scalar(u"SELECT count(*) FROM movimmater WHERE xref = ? AND Status = 'C'", {xref}).toInt(), 1);

    ASSERT_TRUE(presenter.abreLancamento(xref));
    messages.clear();
    // No answer is queued: an order already cancelled is refused with a message before any
    // question.
    presenter.cancelaPedido();
    EXPECT_EQ(messages.texts(), QStringList{"Pedido já encontra-se CANCELADO! Averigue."});
}

TEST_F(OrderEntryPresenterTest, PrintingAsksBeforeAPrintedOrderAndTheFlagsSurviveASave)
{
    enterOrder();
    presenter.gravar();
    const QString xref = presenter.document().xref();
    QStringList printed;
    // The print window marks the order printed, as it does after a preview.
    const auto print = [&](const QString &key) {
        printed << key;
        // The callback changes the table and not the presenter's document, so the next imprimir()
        // can ask about reprinting only if it notices the stored flag.
        db->execute(u"UPDATE movim SET Printed = 'True' WHERE xref = ?", {key});
    };
    messages.clear();
    presenter.imprimir(print);
    EXPECT_EQ(printed, QStringList{xref});
    EXPECT_TRUE(messages.texts().isEmpty());

    // Queued for the question that the second print must ask; the first one asked nothing.
    messages.answer(false);
    presenter.imprimir(print);
    EXPECT_EQ(messages.texts(), QStringList{"Pedido já foi impresso. Reimprimir?"});
    EXPECT_EQ(printed.size(), 1); // No prints nothing

    // The composer marks it e-mailed in the same way.
    presenter.enviarEmail([&](const QString &key) {
        db->execute(u"UPDATE movim SET Emailed = 'Sim' WHERE xref = ?", {key});
    });

    // A later save of the order keeps what the print window and the composer recorded.
    ASSERT_TRUE(presenter.edit());
    presenter.setHeaderValue("Obs_New", "depois da impressão");
    presenter.gravar();
    // Printed "True" and Emailed "Sim" joined. A save that wrote back the flags as they were when
    // the order was first loaded would lose them.
    EXPECT_EQ(db->scalar(u"SELECT Printed || Emailed FROM movim WHERE xref = ?", {xref}).toString(), "TrueSim");
}

// Line changes on a stored order are pending until saved; once saved, the
// toolbar is the browsing one again.
TEST_F(OrderEntryPresenterTest, PendingLineChangesEndWithTheSave)
{
    enterOrder();
    presenter.markPendingChanges();
    presenter.gravar();
    EXPECT_FALSE(presenter.hasPendingChanges());
    EXPECT_TRUE(presenter.commands().novo);

    // Changing a line through editableDocument() does not tell the presenter, so the caller has to
    // follow it with markPendingChanges().
    presenter.editableDocument().lines[0].setValue(u"qtde", 3);
    presenter.markPendingChanges();
    // The state stays Browsing while the commands become those of an order being changed, so the
    // state alone does not say whether there is something to save.
    EXPECT_EQ(presenter.state(), State::Browsing);
    EXPECT_EQ(presenter.commands(), (orders::OrderCommands{.gravar = true, .naoGravar = true, .adicionarRemover = true}));
    presenter.gravar();
    EXPECT_EQ(db->scalar(u"SELECT qtde FROM movimmater").toDouble(), 3);
    EXPECT_FALSE(presenter.hasPendingChanges());
    EXPECT_TRUE(presenter.commands().cancelar);
}

// A new order names the user's broker; before the dictionary brings that column it has none.
TEST_F(OrderEntryPresenterTest, ANewOrderNamesTheUsersBroker)
{
    ASSERT_EQ(presenter.novo(), Focus::OperationType);
    EXPECT_TRUE(presenter.document().header.value(u"Corretor").isNull());
    // Gives the order up, so that novo() can be called again below.
    presenter.naoGravar();

    test::seedUserWithBroker(*db, 23);
    ASSERT_EQ(presenter.novo(), Focus::OperationType);
    EXPECT_EQ(presenter.document().header.value(u"Corretor").toInt(), 23);
    presenter.naoGravar();

    // Read when novo() runs: the changed user counts without another create(). A user that is not
    // found leaves Corretor null and shows no message.
    session.idUsuarioAtual = "6"; // a user without a row
    ASSERT_EQ(presenter.novo(), Focus::OperationType);
    EXPECT_TRUE(presenter.document().header.value(u"Corretor").isNull());
    EXPECT_TRUE(messages.texts().isEmpty());
}

// An order opened from the list is saved under its own branch's parameters,
// not those of the branch read last; printing it is audited by the session's.
TEST_F(OrderEntryPresenterTest, AnOpenedOrderFollowsItsOwnBranch)
{
    // Branch 01 audits and branch 00, from SetUp(), does not, so the number of audit rows tells
    // whose parameters were used.
    db->execute(u"INSERT INTO parametros (filial, GeraIDNaIclusao, DoAuditoria) VALUES ('01', 'Sim', 'Sim')");
    session.filialAtual = "01";
    presenter.create();
    enterOrder();
    presenter.gravar();
    const QString xref = presenter.document().xref();
    // The order is entered and saved in branch 01, where a new order leaves one audit row.
    ASSERT_EQ(audited(u"Inclusão"), 1);
    presenter.queryClose();

    session.filialAtual = "00"; // the list's branch, whose parameters were read last
    presenter.create();
    ASSERT_TRUE(presenter.abreLancamento(xref));
    // create() has just read branch 00, where this is "Não"; opening the order must replace it
    // with the value of the order's own branch.
    EXPECT_EQ(presenter.parameter("DoAuditoria"), "Sim");
    ASSERT_TRUE(presenter.setHeaderValue("Obs_New", "na filial do pedido"));
    presenter.gravar();
    EXPECT_EQ(audited(u"Alteração"), 1);
    // Printing goes by the session's branch 00, which does not audit, although the open order
    // belongs to 01.
    presenter.imprimir([](const QString &) {});
    EXPECT_EQ(audited(u"Impressão"), 0);

    // A new order after it is entered in the session's branch again.
    presenter.queryClose();
    // The parameters of branch 01 must not remain after that order is closed, or new orders of
    // branch 00 would be saved under them.
    ASSERT_EQ(presenter.novo(), Focus::OperationType);
    EXPECT_EQ(presenter.parameter("DoAuditoria"), "Não");
}
