/*
 * Tests the stock check behind an order line: the balance a request leaves, when the dialog may
 * close, how pieces turn into a quantity, and when the lookup opens the dialog at all. The
 * StockMovement tests fill a presenter by hand and use no database. The StockBalanceCheck tests
 * call consultaSaldoMaterial(), which fills the presenter from the tables and hands it to a
 * scripted dialog when one is needed. Results are then read from the answer, the presenter's row
 * and the recorded messages.
 */
#include "common/scriptedmessageservice.h"
#include "orders/stockmovement.h"
#include "store/database.h"
#include "store/sqlerror.h"
#include "support/testhome.h"

#include <gtest/gtest.h>
#include <optional>

using namespace fv;
using namespace fv::orders;

namespace {

const QString kUnavailable = QStringLiteral("Qtde Solicitada indisponível! Averigue.");
const QString kNegative = QStringLiteral("Qtde solicitada inferior a Zero! Averigue.");
const QString kWeightWarning = QStringLiteral("A Qtde digitada é inferior a (Qtde Peças * Peso Líquido)! Averigue.");

// The two contexts differ only in the second value, which decides whether a request may take the
// balance below zero.
const StockMovementContext kAllowed{"S", "Sim", "True"};
const StockMovementContext kForbidden{"S", "Não", "True"};

// Sets only what the balance needs and leaves the other fields at their defaults. The final
// balance is saldo - reservado - sumQtde - qtde, so figures(10, 2, 3, 4) leaves 1.
StockMovementRow figures(double saldo, double reservado, double sumQtde, double qtde)
{
    StockMovementRow row;
    row.material = "P1";
    row.saldo = saldo;
    row.reservado = reservado;
    row.sumQtde = sumQtde;
    row.qtde = qtde;
    return row;
}

// What the salesperson does in the dialog: each step types, then presses OK.
struct Step {
    // An empty value means the field is not touched in this step, so Step{} is a bare OK.
    std::optional<double> qtde;
    std::optional<double> qtdePecas;
};

// Plays the user without a window: show() runs the steps in order and returns at the first one
// after which the presenter lets the dialog close. mayClose() is asked once per step because each
// refusal records a message that the tests count.
class ScriptedStockDialog : public StockDialog {
public:
    explicit ScriptedStockDialog(QList<Step> steps = {Step{}}) : m_steps(std::move(steps)) {}

    void show(StockMovementPresenter &presenter) override
    {
        ++shown;
        // Read before the first step runs, so this is the balance the dialog opened with, not the
        // one after typing.
        saldoFinalShown = presenter.saldoFinal();
        piecesEditable = presenter.piecesEditable();
        for (const Step &step : m_steps) {
            // Pieces go first because setQtdePecas() can overwrite the quantity; a quantity typed
            // in the same step then has the last word.
            if (step.qtdePecas)
                presenter.setQtdePecas(*step.qtdePecas);
            if (step.qtde)
                presenter.setQtde(*step.qtde);
            presenter.post();
            if (presenter.mayClose())
                return;
        }
        ADD_FAILURE() << "the dialog never closed";
    }

    int shown = 0;
    double saldoFinalShown = 0;
    bool piecesEditable = false;

private:
    QList<Step> m_steps;
};

} // namespace

TEST(StockMovement, CloseRule)
{
    struct Case {
        const char *name;
        StockMovementRow row;
        StockMovementContext context;
        QString refusal; // empty: the dialog closes
    };
    // A shortage is refused only for S, Não and True together: 10 - 2 - 3 - 6 = -1 passes as soon
    // as one of the three differs, even when the flag is empty. A balance of exactly 0 passes. A
    // request of 0 passes even at a balance of -5, while a negative request is refused with its
    // own text, with or without stock.
    const Case cases[] = {
        {"enough stock", figures(10, 2, 3, 4), kForbidden, {}},
        {"short, negative stock allowed", figures(10, 2, 3, 6), kAllowed, {}},
        {"short, not allowed", figures(10, 2, 3, 6), kForbidden, kUnavailable},
        {"short by a fraction", figures(10, 2, 3, 5.5), kForbidden, kUnavailable},
        {"exactly the balance", figures(10, 2, 3, 5), kForbidden, {}},
        {"short on an incoming line", figures(10, 2, 3, 6), {"E", "Não", "True"}, {}},
        {"short on an order that moves no stock", figures(10, 2, 3, 6), {"S", "Não", "False"}, {}},
        {"short, flag left empty", figures(10, 2, 3, 6), {"S", "", "True"}, {}},
        {"nothing asked of a short balance", figures(0, 5, 0, 0), kForbidden, {}},
        {"negative request with stock", figures(10, 2, 3, -1), kAllowed, kNegative},
        {"negative request, short balance", figures(0, 5, 0, -1), kForbidden, kNegative},
        {"balance used up to the last bit", figures(10, 0.1, 3, 6.9), kForbidden, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessageService messages;
        StockMovementPresenter presenter(messages);
        presenter.fill(c.row, c.context);
        QList<StockMovementPresenter::Editor> focused;
        QObject::connect(&presenter, &StockMovementPresenter::focusRequested,
                         [&](StockMovementPresenter::Editor editor) { focused.append(editor); });

        // Asked only once: a refusal is reported on each call, and the checks below expect one
        // message and one focus request.
        EXPECT_EQ(presenter.mayClose(), c.refusal.isEmpty());
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(messages.shown().isEmpty());
            EXPECT_TRUE(focused.isEmpty());
        } else {
            ASSERT_EQ(messages.shown().size(), 1);
            EXPECT_EQ(messages.shown()[0].kind, ScriptedMessageService::Kind::Information);
            EXPECT_EQ(messages.shown()[0].text, c.refusal);
            EXPECT_EQ(focused, QList{StockMovementPresenter::Editor::Qtde});
        }
    }
}

TEST(StockMovement, FinalBalanceFollowsTheRequest)
{
    ScriptedMessageService messages;
    StockMovementPresenter presenter(messages);
    int changes = 0;
    // Connected before fill() so that the filling counts too: one change for it and one for
    // setQtde() make the 2 expected below.
    QObject::connect(&presenter, &StockMovementPresenter::rowChanged, [&] { ++changes; });
    presenter.fill(figures(10, 2, 3, 4), kForbidden);
    EXPECT_DOUBLE_EQ(presenter.saldoFinal(), 1);
    presenter.setQtde(6);
    EXPECT_DOUBLE_EQ(presenter.saldoFinal(), -1);
    EXPECT_TRUE(presenter.saldoFinalNegative());
    EXPECT_EQ(changes, 2);
}

TEST(StockMovement, PiecesDecideTheQuantity)
{
    struct Case {
        const char *name;
        bool byWeight;
        double pesoL;
        double pieces;
        double qtde; // the quantity was 7 before
    };
    // By weight the quantity is pieces times pesoL, so 4 pieces of 2.5 give 10 and none give 0.
    // Otherwise the pieces are copied as they are, below zero too. A negative count by weight is
    // stored as pieces but leaves the quantity at its earlier 7.
    const Case cases[] = {
        {"one to one", false, 0, 3, 3},
        {"one to one ignores the weight", false, 2.5, 3, 3},
        {"negative pieces one to one", false, 2.5, -2, -2},
        {"by net weight", true, 2.5, 4, 10},
        {"no pieces by weight", true, 2.5, 0, 0},
        {"negative pieces leave the weight", true, 2.5, -1, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessageService messages;
        StockMovementPresenter presenter(messages);
        StockMovementRow row = figures(10, 0, 0, 7);
        row.calculaQtdePorPeso = c.byWeight;
        row.pesoL = c.pesoL;
        presenter.fill(row, kAllowed);
        EXPECT_EQ(presenter.piecesEditable(), c.byWeight);
        EXPECT_EQ(presenter.activationEditor(),
                  c.byWeight ? StockMovementPresenter::Editor::QtdePecas : StockMovementPresenter::Editor::Qtde);
        presenter.setQtdePecas(c.pieces);
        EXPECT_DOUBLE_EQ(presenter.row().qtdePecas, c.pieces);
        EXPECT_DOUBLE_EQ(presenter.row().qtde, c.qtde);
    }
}

TEST(StockMovement, WeightWarningOnlyInforms)
{
    struct Case {
        const char *name;
        bool byWeight;
        double qtde; // 4 pieces of 2.5
        bool warned;
    };
    // The warning allows for one piece: the weight is 4 × 2.5 = 10, so 7.5 is short by exactly 2.5
    // and passes, while 7.4 is short by 2.6 and warns.
    const Case cases[] = {
        {"pieces × weight", true, 10, false},
        {"more than pieces × weight", true, 12, false},
        {"short by one piece's weight", true, 7.5, false},
        {"short by more than a piece", true, 7.4, true},
        {"not by weight", false, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessageService messages;
        StockMovementPresenter presenter(messages);
        StockMovementRow row = figures(20, 0, 0, c.qtde);
        // Put on the row directly, since setQtdePecas() would replace the quantity under test.
        row.qtdePecas = 4;
        row.pesoL = 2.5;
        row.calculaQtdePorPeso = c.byWeight;
        // With 20 in stock even the largest request, 12, leaves 8, so the close check below cannot
        // fail for want of stock.
        presenter.fill(row, kForbidden);
        presenter.post();
        if (c.warned) {
            ASSERT_EQ(messages.shown().size(), 1);
            EXPECT_EQ(messages.shown()[0].kind, ScriptedMessageService::Kind::Warning);
            EXPECT_EQ(messages.shown()[0].text, kWeightWarning);
        } else {
            EXPECT_TRUE(messages.shown().isEmpty());
        }
        // The row stays as typed and the dialog may close.
        EXPECT_DOUBLE_EQ(presenter.row().qtde, c.qtde);
        EXPECT_TRUE(presenter.mayClose());
    }
}

// Gives each test a database with known balances, products and movements. Members are built in
// declaration order and destroyed in reverse, so messages must stand before the presenter that
// takes it, and home before the database it creates.
class StockBalanceCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = home.createDatabaseWithTables({"saldos", "produto", "movimmater"});
        // P4 has a product but no balance row. P'2 carries a quote in its code. Order 00000007
        // moved 1.5 + 0.5 = 2 of P1 and also 9 of P3; the 100 of P1 belong to another order.
        db->executeScript(
            u"INSERT INTO saldos VALUES ('P1', 10, 2, NULL), ('P''2', 4, 0, NULL), ('P3', 50, 0, NULL);"
            u"INSERT INTO produto (codigo, descricao, referencia, unidade, CalculaQtdePorPeso, pesoL) VALUES "
            u"('P1', 'PARAFUSO', 'REF-9', 'CX', 'Não', 0), ('P''2', 'ARRUELA', 'A''B', 'PC', 'Não', 0), "
            u"('P3', 'CHAPA', 'CH-1', 'KG', 'Sim', 2.5), ('P4', 'PORCA', 'PO-1', 'UN', NULL, NULL);"
            u"INSERT INTO movimmater (xref, codigo, data, qtde) VALUES ('00000007', 'P1', '2026-12-01', 1.5), "
            u"('00000007', 'P1', '2026-12-01', 0.5), ('00000007', 'P3', '2026-12-01', 9), "
            u"('00000008', 'P1', '2026-12-01', 100);");
    }

    // Leaves xref, leSaldo and sempreExibe at their defaults: the balance is read from the table,
    // no order's movements are added, and the dialog opens only for a shortage. Pieces start equal
    // to the quantity.
    StockQuery query(const QString &codigo, double sumQtde, double qtde,
                     const StockMovementContext &context = kAllowed) const
    {
        StockQuery q;
        q.filial = "01";
        q.local = "02";
        q.codigo = codigo;
        q.descricao = "dada pelo pedido";
        q.context = context;
        q.sumQtde = sumQtde;
        q.qtde = qtde;
        q.qtdePecas = qtde;
        return q;
    }

    test::TestHome home;
    std::unique_ptr<store::Database> db;
    ScriptedMessageService messages;
    StockMovementPresenter presenter{messages};
};

TEST_F(StockBalanceCheck, EnoughStockAnswersWithoutTheDialog)
{
    ScriptedStockDialog dialog;
    const StockAnswer answer = consultaSaldoMaterial(*db, query("P1", 3, 4), presenter, dialog);
    EXPECT_EQ(dialog.shown, 0);
    EXPECT_DOUBLE_EQ(answer.qtde, 4);
    EXPECT_DOUBLE_EQ(answer.qtdePecas, 4);

    const StockMovementRow &row = presenter.row();
    EXPECT_EQ(row.filial, u"01");
    EXPECT_EQ(row.local, u"02");
    EXPECT_EQ(row.material, u"P1");
    // The description is the caller's, not the PARAFUSO of the product table; unit and reference
    // do come from that table.
    EXPECT_EQ(row.descricao, u"dada pelo pedido");
    EXPECT_EQ(row.un, u"CX");
    EXPECT_EQ(row.referencia, u"REF-9");
    EXPECT_DOUBLE_EQ(row.saldo, 10);
    EXPECT_DOUBLE_EQ(row.reservado, 2);
    EXPECT_DOUBLE_EQ(row.sumQtde, 3);
    EXPECT_DOUBLE_EQ(row.saldoFinal(), 1);
    EXPECT_FALSE(row.calculaQtdePorPeso);
    EXPECT_EQ(presenter.context().tipo, u"S");

    StockQuery always = query("P1", 3, 4);
    always.sempreExibe = true;
    consultaSaldoMaterial(*db, always, presenter, dialog);
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_DOUBLE_EQ(dialog.saldoFinalShown, 1);
}

TEST_F(StockBalanceCheck, ShortageWithNegativeStockAllowedShowsAndKeepsTheRequest)
{
    ScriptedStockDialog dialog; // OK as shown
    const StockAnswer answer = consultaSaldoMaterial(*db, query("P1", 3, 6), presenter, dialog);
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_DOUBLE_EQ(dialog.saldoFinalShown, -1);
    EXPECT_DOUBLE_EQ(answer.qtde, 6);
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(StockBalanceCheck, ShortageNotAllowedIsRefusedUntilTheBalanceSuffices)
{
    // The first OK keeps 6 and the balance is -1, then 5.5 gives -0.5, and 5 gives 0 and closes.
    // Two refusals within one opening of the dialog leave two messages.
    ScriptedStockDialog dialog({Step{}, Step{5.5, {}}, Step{5, {}}});
    const StockAnswer answer = consultaSaldoMaterial(*db, query("P1", 3, 6, kForbidden), presenter, dialog);
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_DOUBLE_EQ(answer.qtde, 5);
    EXPECT_EQ(messages.texts(), (QStringList{kUnavailable, kUnavailable}));
}

TEST_F(StockBalanceCheck, StoredOrderAddsWhatItMoved)
{
    // 10 + 2 moved by this order (not the 100 of another) - 2 reserved - 3 - 8 = -1.
    StockQuery q = query("P1", 3, 8);
    q.xref = "00000007";
    ScriptedStockDialog dialog;
    consultaSaldoMaterial(*db, q, presenter, dialog);
    EXPECT_DOUBLE_EQ(presenter.row().movimentado, 2);
    EXPECT_DOUBLE_EQ(presenter.row().saldo, 12);
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_DOUBLE_EQ(dialog.saldoFinalShown, -1);

    // 12 - 2 - 3 - 7 = 0 is no shortage, so the count stays at 1.
    q.qtde = 7;
    consultaSaldoMaterial(*db, q, presenter, dialog);
    EXPECT_EQ(dialog.shown, 1);
}

TEST_F(StockBalanceCheck, BalanceReadOrTakenAsGiven)
{
    struct Case {
        const char *name;
        QString codigo;
        bool leSaldo;
        double saldo, reservado; // expected on the row
    };
    const Case cases[] = {
        {"read, replacing the given figures", "P1", true, 10, 2},
        {"a code with a quote is a value", "P'2", true, 4, 0},
        {"no balance row reads as nothing", "P4", true, 0, 0},
        {"given when not read", "P1", false, 30, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StockQuery q = query(c.codigo, 0, 1);
        q.leSaldo = c.leSaldo;
        q.saldoAtual = 30;
        q.reservado = 1;
        ScriptedStockDialog dialog;
        consultaSaldoMaterial(*db, q, presenter, dialog);
        EXPECT_DOUBLE_EQ(presenter.row().saldo, c.saldo);
        EXPECT_DOUBLE_EQ(presenter.row().reservado, c.reservado);
        // Mirrors the balance for a request of 1 with nothing summed: 0 - 0 - 1 = -1 opens the
        // dialog for P4, while 10 - 2 - 1 = 7 does not for P1.
        EXPECT_EQ(dialog.shown, c.saldo - c.reservado - 1 < 0 ? 1 : 0);
    }
    EXPECT_EQ(presenter.row().un, u"CX");
    StockQuery quoted = query("P'2", 0, 1);
    ScriptedStockDialog dialog;
    consultaSaldoMaterial(*db, quoted, presenter, dialog);
    EXPECT_EQ(presenter.row().referencia, u"A'B");
}

TEST_F(StockBalanceCheck, WeightBasedProductTakesPiecesInTheDialog)
{
    StockQuery q = query("P3", 0, 2);
    q.qtdePecas = 1;
    // 50 - 2 = 48 is enough stock, so without this the dialog would not open and the step would
    // not run.
    q.sempreExibe = true;
    // Only pieces are typed: 4 × 2.5 = 10 replaces the 2 asked for, and 10 is not below the
    // weight, so there is no warning.
    ScriptedStockDialog dialog({Step{{}, 4}});
    const StockAnswer answer = consultaSaldoMaterial(*db, q, presenter, dialog);
    EXPECT_TRUE(dialog.piecesEditable);
    EXPECT_DOUBLE_EQ(presenter.row().pesoL, 2.5);
    EXPECT_EQ(presenter.row().un, u"KG");
    EXPECT_DOUBLE_EQ(answer.qtdePecas, 4);
    EXPECT_DOUBLE_EQ(answer.qtde, 10);
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(StockBalanceCheck, MissingTableThrows)
{
    db->execute(u"DROP TABLE saldos");
    ScriptedStockDialog dialog;
    EXPECT_THROW(consultaSaldoMaterial(*db, query("P1", 0, 1), presenter, dialog), store::SqlError);
    EXPECT_EQ(dialog.shown, 0);
}
