/*
 * Payment installments are generated from an order's payment condition, then added, edited,
 * removed, saved and shown in a grid. The rows live in the document of OrderEntryPresenter;
 * OrderInstallmentsPresenter changes them there, and the tests read them back from the document,
 * the database or the grid model. Generating and editing give an outcome that is false when the
 * change was taken and holds the refusal otherwise, so EXPECT_FALSE means success. Saving compares
 * the installments with what the customer has to pay, so a schedule must be generated or adjusted
 * after the amount changes and before gravar().
 */
#include "common/dateformats.h"
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "lookups/lookupmodel.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderinstallmentsmodel.h"
#include "orders/orderinstallmentspresenter.h"
#include "store/audit.h"
#include "support/orderfixture.h"
#include "support/testhome.h"

#include <QSignalSpy>
#include <QtNumeric>

#include <cmath>
#include <gtest/gtest.h>

using namespace fv;
using namespace fv::orders;
using Focus = OrderEntryPresenter::Focus;
using State = OrderEntryPresenter::State;

namespace {

// The issue moment of every order here: due dates can be named.
const QDateTime kIssued({2026, 12, 14}, {10, 30});

// What a row holds that the user sees or the server reads.
struct Shown {
    int parcela;
    double valor;
    int dias;
    QString vencimento;

    // A last installment takes what is left, which is a cent value only up to the last bit.
    bool operator==(const Shown &o) const
    {
        return parcela == o.parcela && std::abs(valor - o.valor) < 1e-9 && dias == o.dias && vencimento == o.vencimento;
    }
};

// The test library prints values with this operator when a comparison fails. It has to stand in
// the same namespace as Shown to be found.
std::ostream &operator<<(std::ostream &out, const Shown &s)
{
    return out << s.parcela << " / " << s.valor << " / " << s.dias << " / " << s.vencimento.toStdString();
}

class InstallmentsTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::seedSalesOperation(*db);
        // Condition 001 asks for everything at once, 002 for 40% down and two parts of 30% at
        // intervals of 30 days, and 003 has no down payment. The expected rows throughout follow
        // from these numbers.
        db->executeScript(
            u"INSERT INTO parametros (filial, GeraIDNaIclusao, DoAuditoria) VALUES ('00', 'Sim', 'Não');"
            u"INSERT INTO cp (codigo, nome, apelido) VALUES ('00001', 'Mercearia Ana', 'Ana');"
            u"INSERT INTO condicaopagto (Codigo, Descricao, percentual_entrada, entrada_dias, numero_parcelas, "
            u"percentual_Parcelas, parcelas_dias) VALUES ('001', 'À vista', 100, 0, 0, 0, 0), "
            u"('002', 'Entrada + 30/60', 40, 0, 2, 30, 30), ('003', 'Sem entrada', 0, 0, 3, 33.33, 30);"
            u"INSERT INTO formapagto (Codigo, Descricao) VALUES ('01', 'Boleto'), ('02', 'Cheque');"
            u"INSERT INTO portador (Codigo, Descricao) VALUES ('341', 'Itaú'), ('237', 'Bradesco');");
        entry.create();
        ASSERT_EQ(entry.novo(), Focus::OperationType);
        // The issue moment replaces the one novo() gave the order, so that due dates do not depend
        // on the day the tests run. The other values are just those generating needs: a total, a
        // method, a condition and a bearer.
        header({{"CP", "00001"},
                {"Total", 100.01},
                {"FormaPagto", "01"},
                {"CondicaoPagto", "002"},
                {"Portador", "341"},
                {"CEmissao", toDateNumber(kIssued)}});
        // Whatever was said while the order was set up is dropped, so a test may expect an empty
        // list at its start.
        messages.clear();
    }

    // Stops at the first value the entry refuses and names its column. The assertion leaves only
    // this helper, so the test itself carries on after the failure.
    void header(const std::vector<std::pair<const char *, QVariant>> &values)
    {
        for (const auto &[column, value] : values)
            ASSERT_TRUE(entry.setHeaderValue(QString::fromLatin1(column), value)) << column;
    }

    // Built from the document and not through the installments presenter, so that it also reveals
    // a change the presenter reports but never stores.
    std::vector<Shown> shown() const
    {
        std::vector<Shown> result;
        for (const store::Row &row : entry.document().installments)
            result.push_back({row.value(u"parcela").toInt(), row.value(u"Valor").toDouble(), row.value(u"Dias").toInt(),
                              row.text(u"Vencimento")});
        return result;
    }
    // Every column of every row, to tell that nothing moved.
    QList<QVariantList> everything() const
    {
        QList<QVariantList> result;
        for (const store::Row &row : entry.document().installments)
            result.append(row.values());
        return result;
    }
    // A new order saved with the schedule of its condition, browsed again.
    void saveWithSchedule()
    {
        // The schedule has to exist before the save, because an order whose installments do not
        // add up to its amount is sent back to the financial tab.
        ASSERT_FALSE(installments.criarParcelas());
        ASSERT_EQ(entry.gravar(), Focus::Unchanged) << messages.texts().join(" | ").toStdString();
        ASSERT_EQ(entry.state(), State::Browsing);
        messages.clear();
    }

    // The order of these members is the order of construction: the installments presenter refers
    // to the entry, the database and the messages, so it stands last and is destroyed first.
    test::TestHome home;
    std::unique_ptr<store::Database> db =
        home.createDatabaseWithTables(test::orderEntryTables({"condicaopagto", "formapagto", "portador"}));
    SessionSettings session = test::orderSession();
    ScriptedMessageService messages;
    store::Audit audit{*db, session, messages};
    OrderEntryPresenter entry{*db, messages, session, audit, nullptr};
    OrderInstallmentsPresenter installments{entry, *db, messages};
};

} // namespace

TEST_F(InstallmentsTest, TheConditionsScheduleWithItsDueDates)
{
    // For 100.01, 40% is 40.004 and becomes 40.00, and 30% is 30.003 and becomes 30.00. The last
    // installment is not computed from its percentage but takes the rest, 100.01 - 70.00 = 30.01,
    // so no cent is lost. Sixty days from 14 December are 17 to the end of the month, 31 in
    // January and 12 in February.
    const struct {
        const char *condicao;
        double total;
        std::vector<Shown> rows;
    } cases[] = {
        {"001", 1000, {{1, 1000, 0, "2026-12-14"}}},
        {"002", 100.01, {{1, 40.00, 0, "2026-12-14"}, {2, 30.00, 30, "2027-01-13"}, {3, 30.01, 60, "2027-02-12"}}},
    };
    for (const auto &c : cases) {
        header({{"CondicaoPagto", c.condicao}, {"Total", c.total}});
        EXPECT_FALSE(installments.criarParcelas()) << messages.texts().join(" | ").toStdString();
        EXPECT_TRUE(messages.texts().isEmpty());
        EXPECT_EQ(shown(), c.rows) << c.condicao;
        for (int i = 0; i < installments.count(); ++i) {
            const store::Row &row = entry.document().installments.at(i);
            // A generated row starts with its original due date equal to the current one.
            EXPECT_EQ(row.text(u"VencOriginal"), row.text(u"Vencimento"));
            // Due at the time of day, the days after it.
            EXPECT_EQ(fromDateNumber(row.value(u"CVencimento").toDouble()),
                      kIssued.addDays(row.value(u"Dias").toInt()));
            // The payment method and the bearer are copied from the order's header into each row,
            // and the order's key ties the row to it.
            EXPECT_EQ(row.text(u"FPg"), "01");
            EXPECT_EQ(row.text(u"portador"), "341");
            EXPECT_EQ(row.text(u"Xref"), entry.document().xref());
        }
        EXPECT_DOUBLE_EQ(installments.totalValor(), c.total);
        EXPECT_EQ(installments.count(), int(c.rows.size()));
    }
}

TEST_F(InstallmentsTest, GeneratingAgainReplacesEveryRow)
{
    ASSERT_FALSE(installments.criarParcelas());
    // The returned number is the index of the new row, not its installment number: the three
    // generated rows occupy 0 to 2.
    ASSERT_EQ(installments.addInstallment(), 3);
    ASSERT_EQ(installments.count(), 4);

    // Listeners get a single reload for the whole replacement, although four rows go and one
    // comes.
    QSignalSpy resets(&installments, &OrderInstallmentsPresenter::reloaded);
    header({{"CondicaoPagto", "001"}});
    EXPECT_FALSE(installments.criarParcelas());
    EXPECT_EQ(shown(), (std::vector<Shown>{{1, 100.01, 0, "2026-12-14"}}));
    EXPECT_EQ(installments.count(), 1);
    EXPECT_EQ(resets.count(), 1);

    // A condition without a down payment generates nothing, but the old schedule still goes.
    header({{"CondicaoPagto", "003"}});
    EXPECT_FALSE(installments.criarParcelas());
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(installments.count(), 0);
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(InstallmentsTest, RefusalsComeInOrderAndLeaveTheRowsAsTheyWere)
{
    ASSERT_FALSE(installments.criarParcelas());
    const QList<QVariantList> before = everything();
    // The first three cases also break a field that is checked later, which fixes the order:
    // total, payment method, condition, bearer. A blank text counts as missing just like a null.
    // Condition 999 is filled in but not registered, so it gets a message of its own.
    const struct {
        std::vector<std::pair<const char *, QVariant>> arrange;
        InstallmentRefusal refusal;
    } cases[] = {
        // A zero total comes first, whatever else is missing.
        {{{"Total", 0.0}, {"FormaPagto", QVariant()}}, {"O Valor Total do Lançamento é igual a R$ 0,00.", {}}},
        {{{"FormaPagto", QVariant()}, {"CondicaoPagto", QVariant()}},
         {"Campo Forma de Pagamento deve ser preenchido...!", "FormaPagto"}},
        {{{"CondicaoPagto", ""}, {"Portador", QVariant()}},
         {"Campo Condição de Pagamento deve ser preenchido...!", "CondicaoPagto"}},
        {{{"Portador", " "}}, {"Campo Portador deve ser preenchido...!", "Portador"}},
        {{{"CondicaoPagto", "999"}}, {"Condição de Pagamento 999 não encontrada.", "CondicaoPagto"}},
    };
    for (const auto &c : cases) {
        header(c.arrange);
        // Cleared after the header is arranged, so that only what generating says is counted.
        messages.clear();
        QSignalSpy refused(&installments, &OrderInstallmentsPresenter::refused);
        EXPECT_EQ(installments.criarParcelas(), c.refusal);
        ASSERT_EQ(messages.shown().size(), 1) << c.refusal.message.toStdString();
        EXPECT_EQ(messages.shown().at(0).kind, ScriptedMessageService::Kind::Information);
        EXPECT_EQ(messages.texts(), QStringList{c.refusal.message});
        ASSERT_EQ(refused.count(), 1);
        // The signal carries the same refusal as the return value, including the name of the
        // header column to be filled in, which is empty for a zero total.
        EXPECT_EQ(refused.at(0).at(0).value<InstallmentRefusal>(), c.refusal);
        EXPECT_EQ(everything(), before) << c.refusal.message.toStdString();
        // Each case starts from a complete header; without this, the gaps of one case would decide
        // the refusal of the next.
        header({{"Total", 100.01}, {"FormaPagto", "01"}, {"CondicaoPagto", "002"}, {"Portador", "341"}});
    }
}

TEST_F(InstallmentsTest, ThePendingItemLineGoesBeforeTheTotalIsRead)
{
    int calls = 0;
    // The hook changes the total while criarParcelas is running. The first call makes it 200,
    // shared out as 80, 60 and the remaining 60, which shows that the total is read after the
    // hook. The second call leaves 0 and is refused.
    installments.setPendingLineHook([&] {
        // Dropping the line moved the order's total.
        ++calls;
        entry.setHeaderValue("Total", calls == 1 ? 200.0 : 0.0);
    });
    EXPECT_FALSE(installments.criarParcelas());
    EXPECT_EQ(shown(),
              (std::vector<Shown>{{1, 80, 0, "2026-12-14"}, {2, 60, 30, "2027-01-13"}, {3, 60, 60, "2027-02-12"}}));
    EXPECT_TRUE(installments.criarParcelas()); // the hook left a zero total
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(messages.texts(), QStringList{"O Valor Total do Lançamento é igual a R$ 0,00."});
}

TEST_F(InstallmentsTest, RowsAddedByHandAndTheirDaysAndDueDates)
{
    // An added row has no value yet and is due 30 days after the issue. The result is its index,
    // 0, while its installment number is 1.
    EXPECT_EQ(installments.addInstallment(), 0);
    EXPECT_EQ(shown(), (std::vector<Shown>{{1, 0, 30, "2027-01-13"}})); // the first is number 1
    // Changed before generating, which throws away the row added above, so both generated and
    // added rows carry the new method and bearer.
    header({{"FormaPagto", "02"}, {"Portador", "237"}});
    ASSERT_FALSE(installments.criarParcelas());

    // Numbered after the highest, with the order's method and bearer.
    messages.answer(true);
    // Index 2 is installment 3. With it gone the highest number is 2, so the next row becomes 3
    // again, and the one after that 4.
    ASSERT_TRUE(installments.removeInstallment(2));
    EXPECT_EQ(installments.addInstallment(), 2);
    // Read completely before the next row is appended, since growing the list may move its rows
    // and leave this reference dangling.
    const store::Row &added = entry.document().installments.at(2);
    EXPECT_EQ(added.value(u"parcela").toInt(), 3);
    EXPECT_EQ(added.text(u"FPg"), "02");
    EXPECT_EQ(added.text(u"portador"), "237");
    EXPECT_EQ(installments.addInstallment(), 3);
    EXPECT_EQ(entry.document().installments.at(3).value(u"parcela").toInt(), 4);

    // Days give the due date at the time of day; a date picked gives the calendar days.
    const struct {
        // Days are taken as text, as an integer or as a whole floating-point number. From 14
        // December, 1 March is 17 + 31 + 28 + 1 = 77 days away. The largest allowed value, 3650,
        // ends on 11 December 2036 and not on the 14th, because three leap days fall in between.
        std::function<InstallmentOutcome()> edit;
        int dias;
        QString vencimento;
    } steps[] = {
        {[&] { return installments.setDias(3, "45"); }, 45, "2027-01-28"},
        {[&] {
             return installments.setVencimento(3, {2027, 3, 1});
         },
         77, "2027-03-01"},
        {[&] { return installments.setDias(3, 0); }, 0, "2026-12-14"},
        {[&] { return installments.setDias(3, 3650.0); }, 3650, "2036-12-11"},
    };
    for (const auto &step : steps) {
        EXPECT_FALSE(step.edit()) << messages.texts().join(" | ").toStdString();
        const store::Row &row = entry.document().installments.at(3);
        EXPECT_EQ(row.value(u"Dias").toInt(), step.dias);
        EXPECT_EQ(row.text(u"Vencimento"), step.vencimento);
        EXPECT_EQ(row.text(u"VencOriginal"), step.vencimento);
        // The numeric due date keeps the 10:30 of the issue even when a plain calendar date was
        // picked.
        EXPECT_EQ(fromDateNumber(row.value(u"CVencimento").toDouble()), kIssued.addDays(step.dias));
        EXPECT_EQ(installments.installment(3).dias, step.dias);
    }

    // Values typed the Brazilian way or plain, kept to the cent.
    const std::pair<QVariant, double> values[] = {{"1.234,56", 1234.56}, {"30,5", 30.5}, {10.005, 10.01}, {0.0, 0}};
    // In typed text the point separates thousands and the comma the decimals. A number is rounded
    // to the cent, so 10.005 becomes 10.01, and zero is allowed.
    for (const auto &[typed, value] : values) {
        EXPECT_FALSE(installments.setValor(3, typed)) << typed.toString().toStdString();
        EXPECT_DOUBLE_EQ(entry.document().installments.at(3).value(u"Valor").toDouble(), value);
    }
    EXPECT_FALSE(installments.setFormaPagto(3, "01"));
    // An empty bearer is accepted and stored as null, not as an empty text.
    EXPECT_FALSE(installments.setPortador(3, ""));
    EXPECT_EQ(entry.document().installments.at(3).text(u"FPg"), "01");
    EXPECT_TRUE(entry.document().installments.at(3).value(u"portador").isNull());
    EXPECT_EQ(messages.texts().count(), 1); // only the question before the removal
}

TEST_F(InstallmentsTest, BadInputIsRefusedAndChangesNothing)
{
    saveWithSchedule(); // a stored order, browsed: a refused edit must not even start editing it
    const QList<QVariantList> before = everything();
    const struct {
        // Text that is no number, missing input, negative values and values out of range each have
        // their own message. NaN needs care, since every ordered comparison with it is false and a
        // plain "less than" or "greater than" check would let it pass; it is reported as out of
        // range. "2,5" is a valid number, so it fails only for not being whole.
        std::function<InstallmentOutcome()> edit;
        QString message;
    } cases[] = {
        {[&] { return installments.setValor(0, "dez"); }, "\"dez\" não é um número válido."},
        {[&] { return installments.setValor(0, ""); }, "Informe um número."},
        {[&] { return installments.setValor(0, QVariant()); }, "Informe um número."},
        {[&] { return installments.setValor(0, -5.0); }, "O valor da parcela não pode ser negativo."},
        {[&] { return installments.setValor(0, "-0,01"); }, "O valor da parcela não pode ser negativo."},
        {[&] { return installments.setValor(0, 1e12); }, "O valor informado está fora do limite permitido."},
        {[&] { return installments.setValor(0, qQNaN()); }, "O valor informado está fora do limite permitido."},
        {[&] { return installments.setDias(0, "trinta"); }, "\"trinta\" não é um número válido."},
        {[&] { return installments.setDias(0, "2,5"); }, "Os dias devem ser um número inteiro."},
        {[&] { return installments.setDias(0, -1); }, "Os dias devem estar entre 0 e 3650."},
        {[&] { return installments.setDias(0, 100000); }, "Os dias devem estar entre 0 e 3650."},
        {[&] { return installments.setVencimento(0, QDate()); }, "Informe uma data de vencimento válida."},
        {[&] {
             // One day before the issue, which would be -1 days. The permitted dates are the same
             // range as 0 to 3650 days.
             return installments.setVencimento(0, {2026, 12, 13});
         },
         "O vencimento deve estar entre 14/12/2026 e 11/12/2036."},
        {[&] {
             // Day 3651, one past the last permitted date.
             return installments.setVencimento(0, {2036, 12, 12});
         },
         "O vencimento deve estar entre 14/12/2026 e 11/12/2036."},
        {[&] { return installments.setFormaPagto(0, "99"); }, "Forma de Pagamento 99 não cadastrada."},
        {[&] { return installments.setPortador(0, "999"); }, "Portador 999 não cadastrado."},
    };
    for (const auto &c : cases) {
        messages.clear();
        // These refusals name no header column, unlike those of criarParcelas, because the fault
        // lies in the row being edited.
        EXPECT_EQ(c.edit(), (InstallmentRefusal{c.message, {}}));
        EXPECT_EQ(messages.texts(), QStringList{c.message});
        EXPECT_EQ(everything(), before) << c.message.toStdString();
        EXPECT_EQ(entry.state(), State::Browsing) << c.message.toStdString();
        EXPECT_FALSE(entry.hasPendingChanges()) << c.message.toStdString();
    }
    // An index beyond the rows is no edit at all.
    messages.clear();
    // The outcome is a refusal without text, so the caller can tell that nothing was changed
    // although the user is shown nothing.
    EXPECT_EQ(installments.setValor(7, 1.0), InstallmentRefusal{});
    EXPECT_FALSE(installments.removeInstallment(-1));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(InstallmentsTest, TheScheduleIsSavedWithTheOrderAndChecked)
{
    ASSERT_FALSE(installments.criarParcelas());
    ASSERT_EQ(installments.addInstallment(), 3); // left at zero: dropped at the save
    EXPECT_EQ(entry.gravar(), Focus::Unchanged);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(" | ").toStdString();
    const QString xref = entry.document().xref();
    const store::RowSet stored = db->query(
        u"SELECT parcela, Valor, Dias, Vencimento, VencOriginal, FPg, portador FROM movimdupls WHERE Xref = ? "
        u"ORDER BY parcela",
        {xref});
    ASSERT_EQ(stored.size(), 3);
    // The due dates of days 0, 30 and 60, matching the i * 30 in the loop below.
    const QStringList dates = {"2026-12-14", "2027-01-13", "2027-02-12"};
    const double values[] = {40, 30, 30.01};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stored.value(i, 0).toInt(), i + 1);
        EXPECT_NEAR(stored.value(i, 1).toDouble(), values[i], 1e-9);
        EXPECT_EQ(stored.value(i, 2).toInt(), i * 30);
        EXPECT_EQ(stored.value(i, 3).toString(), dates[i]);
        EXPECT_EQ(stored.value(i, 4).toString(), dates[i]);
        EXPECT_EQ(stored.value(i, 5).toString(), "01");
        EXPECT_EQ(stored.value(i, 6).toString(), "341");
    }
    // The stored count is 3 and not 4, as the row without a value was gone before the installments
    // were counted.
    EXPECT_EQ(db->scalar(u"SELECT QtdeParcelas FROM movim WHERE xref = ?", {xref}).toInt(), 3);
    EXPECT_EQ(installments.count(), 3); // the saved order read again

    // A value changed by hand no longer matches the total.
    EXPECT_FALSE(installments.setValor(2, "30,02"));
    // An edit that is accepted switches the browsed order to editing by itself; no separate step
    // is needed.
    EXPECT_EQ(entry.state(), State::Editing);
    // The rows now add up to 40 + 30 + 30.02 = 100.02 against a total of 100.01. One cent is
    // enough for the save to be refused, and the focus goes to the tab where the schedule can be
    // generated again.
    EXPECT_EQ(entry.gravar(), Focus::FinanceiroTab);
    EXPECT_EQ(messages.texts(), QStringList{"Gere primeiramente o Financeiro do Pedido."});
    // The refused save wrote nothing: the table still holds the earlier value.
    EXPECT_DOUBLE_EQ(db->scalar(u"SELECT Valor FROM movimdupls WHERE Xref = ? AND parcela = 3", {xref}).toDouble(),
                     30.01);
}

TEST_F(InstallmentsTest, EditsRefusedWhileTheOrderMayNotChange)
{
    saveWithSchedule();
    // The status is changed behind the presenter's back, so refresh() must read the order again
    // before it is seen as already sent. The snapshot is taken after that, since it is what the
    // edits must leave alone.
    db->execute(u"UPDATE movim SET ID_Situacao = 2");
    entry.refresh();
    const QList<QVariantList> before = everything();
    const struct {
        const char *what;
        // The methods report success in different ways, by an empty outcome, an index of 0 or
        // more, or a plain true. Each lambda turns its own into "was the edit taken".
        std::function<bool()> taken;
    } edits[] = {
        {"criar", [&] { return !installments.criarParcelas(); }},
        {"append", [&] { return installments.addInstallment() >= 0; }},
        {"valor", [&] { return !installments.setValor(0, 1.0); }},
        {"dias", [&] { return !installments.setDias(0, 10); }},
        {"vencimento",
         [&] {
             return !installments.setVencimento(0, {2027, 1, 2});
         }},
        {"forma", [&] { return !installments.setFormaPagto(0, "02"); }},
        {"portador", [&] { return !installments.setPortador(0, "237"); }},
        {"remove",
         [&] {
             // A "Yes" is queued so that a removal that got as far as asking would go through; the
             // failure must come from the order's status and not from the answer.
             messages.answer(true);
             return installments.removeInstallment(0);
         }},
    };
    for (const auto &e : edits) {
        messages.clear();
        EXPECT_FALSE(e.taken()) << e.what;
        EXPECT_TRUE(messages.texts().contains("Pedido já Transmitido, Alteração não pode ser realizada !")) << e.what;
        EXPECT_EQ(everything(), before) << e.what;
        EXPECT_EQ(entry.state(), State::Browsing) << e.what;
    }
}

TEST_F(InstallmentsTest, RemovingAsksFirst)
{
    ASSERT_FALSE(installments.criarParcelas());
    messages.answer(false);
    EXPECT_FALSE(installments.removeInstallment(1));
    EXPECT_EQ(installments.count(), 3);
    // The argument is the index 1, but the question names the installment number the user sees, 2.
    EXPECT_EQ(messages.texts(), QStringList{"Remover a parcela 2?"});
    // "No" is the preselected button, so confirming without reading removes nothing.
    EXPECT_EQ(messages.shown().at(0).defaultButton, DefaultButton::No);
    messages.answer(true);
    EXPECT_TRUE(installments.removeInstallment(1));
    // The remaining rows keep their numbers and values: 3 does not become 2, and the removed 30 is
    // not spread over the others. The sum is then 70.01, so this schedule no longer covers the
    // total of 100.01.
    EXPECT_EQ(shown(), (std::vector<Shown>{{1, 40, 0, "2026-12-14"}, {3, 30.01, 60, "2027-02-12"}}));
    EXPECT_DOUBLE_EQ(installments.totalValor(), 70.01);
}

TEST_F(InstallmentsTest, FollowsTheEntrysDocument)
{
    ASSERT_FALSE(installments.criarParcelas());
    ASSERT_EQ(installments.addInstallment(), 3);
    // A failed save drops the row without a value and says nothing of it.
    header({{"Total", 100.02}});
    // The rows hold 100.01 against a new total of 100.02. The row without a value is dropped
    // before this check fails, so the document shrinks from four rows to three even though nothing
    // is saved.
    ASSERT_EQ(entry.gravar(), Focus::FinanceiroTab);
    ASSERT_EQ(entry.document().installments.size(), 3);
    EXPECT_EQ(installments.row(3), nullptr); // nothing read beyond the document meanwhile
    // The index is 3 again, because the new row is placed after the document's current rows and
    // not after the four counted before the failed save.
    EXPECT_EQ(installments.addInstallment(), 3);
    EXPECT_EQ(installments.count(), 4);

    // With the old total back, the generated rows match again, and the empty one is removed by
    // hand before saving.
    header({{"Total", 100.01}});
    messages.answer(true);
    ASSERT_TRUE(installments.removeInstallment(3));
    ASSERT_EQ(entry.gravar(), Focus::Unchanged);
    const QString xref = entry.document().xref();

    QSignalSpy resets(&installments, &OrderInstallmentsPresenter::reloaded);
    // Nothing is pending after the save, so closing needs no answer. The presenter follows the
    // emptied document down to zero rows and fills again when the order is opened.
    entry.queryClose();
    EXPECT_EQ(installments.count(), 0);
    ASSERT_TRUE(entry.abreLancamento(xref));
    EXPECT_EQ(installments.count(), 3);
    // At least one reload for closing and one for opening; the exact number is left open.
    EXPECT_GE(resets.count(), 2);
    EXPECT_DOUBLE_EQ(installments.totalValor(), 100.01);
}

TEST_F(InstallmentsTest, AWithheldIssLeavesTheRestForTheLastInstallment)
{
    // The amount to share out is 270 - 13.505 = 256.495. Of that, 40% is 102.598 and becomes
    // 102.60, and 30% is 76.9485 and becomes 76.95. The last row takes the rest, 76.945, and is
    // not rounded, so the sum stays exact.
    header({{"Total", 270.0}, {"ValorISS", 13.505}, {"ReterISSFinan", "Sim"}});
    ASSERT_FALSE(installments.criarParcelas());
    const std::vector<Shown> rows = shown();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NEAR(rows[0].valor, 102.60, 1e-9);
    EXPECT_NEAR(rows[1].valor, 76.95, 1e-9);
    EXPECT_NEAR(rows[2].valor, 76.945, 1e-9);
    EXPECT_DOUBLE_EQ(installments.totalValor(), 256.50); // 256,495 shown to the cent

    // Built without lookups, which the value column does not need. The grid rounds 76.945 to 76,95
    // for display only; the row keeps its half cent.
    OrderInstallmentsModel model(installments);
    EXPECT_EQ(model.data(model.index(2, OrderInstallmentsModel::Valor)).toString(), "76,95");
    EXPECT_EQ(model.footer(OrderInstallmentsModel::Valor), "256,50");
}

// The save checks the installments against what "Criar Parcelas" shares out:
// with the ISS withheld, the total less the ISS.
TEST_F(InstallmentsTest, AnOrderWithAWithheldIssIsSavedWithTheScheduleMadeForIt)
{
    header({{"Total", 270.0}, {"ValorISS", 13.505}, {"ReterISSFinan", "Sim"}});
    ASSERT_FALSE(installments.criarParcelas());
    EXPECT_EQ(entry.gravar(), Focus::Unchanged);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(" | ").toStdString();
    ASSERT_EQ(entry.state(), State::Browsing);
    const QString xref = entry.document().xref();
    // The stored rows add up to the unrounded 256.495, so the half cent of the last installment
    // reaches the table as well.
    EXPECT_NEAR(db->scalar(u"SELECT sum(Valor) FROM movimdupls WHERE Xref = ?", {xref}).toDouble(), 256.495, 1e-9);

    // Installments of the whole total no longer match what the customer pays.
    EXPECT_FALSE(installments.setValor(2, "90,45"));
    // 102.60 + 76.95 + 90.45 is the full 270, which would match if the withheld tax were ignored.
    // The save expects 256.495 and refuses.
    EXPECT_DOUBLE_EQ(installments.totalValor(), 270.0);
    EXPECT_EQ(entry.gravar(), Focus::FinanceiroTab);
    EXPECT_EQ(messages.texts(), QStringList{"Gere primeiramente o Financeiro do Pedido."});
}

TEST_F(InstallmentsTest, TheGridShowsTheRowsAndRoutesEdits)
{
    // The lookup models are told which column holds the code and which the description, and the
    // grid joins the two as "01 - Boleto". They are filled once here and do not follow later
    // changes of the tables.
    lookups::LookupModel formas("Codigo", "Descricao");
    formas.setRows(db->query(u"SELECT * FROM formapagto"));
    lookups::LookupModel portadores("Codigo", "Descricao");
    portadores.setRows(db->query(u"SELECT * FROM portador"));
    OrderInstallmentsModel model(installments, &formas, &portadores);
    using C = OrderInstallmentsModel::Column;

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    header({{"CondicaoPagto", "001"}, {"Total", 1234.56}});
    ASSERT_FALSE(installments.criarParcelas());
    // Generating reaches the views as one model reset, not as separate insertions and removals.
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(model.rowCount(), 1);
    // The number and the days stay numeric, while values and dates come as text in Brazilian
    // notation.
    const std::pair<C, QVariant> cells[] = {{C::Parcela, 1},
                                            {C::Valor, "1.234,56"},
                                            {C::Dias, 0},
                                            {C::Vencimento, "14/12/2026"},
                                            {C::FormaPagto, "01 - Boleto"},
                                            {C::Portador, "341 - Itaú"}};
    for (const auto &[column, value] : cells)
        EXPECT_EQ(model.data(model.index(0, column)), value) << column;
    const QStringList captions = {"Parcela", "Valor", "Dias", "Vencimento", "Forma de Pagto.", "Portador"};
    for (int column = 0; column < model.columnCount(); ++column) {
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), captions.at(column));
        // Only the installment number is read-only, since it is assigned when a row is created.
        EXPECT_EQ(bool(model.flags(model.index(0, column)) & Qt::ItemIsEditable), column != C::Parcela);
    }
    EXPECT_EQ(model.footer(C::Valor), "1.234,56");
    // Only the value column has a sum; adding up days would mean nothing.
    EXPECT_EQ(model.footer(C::Dias), "");

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy totals(&model, &OrderInstallmentsModel::totalChanged);
    // The first edit fails because the text is no number, the second because the column is
    // read-only. Neither may announce a change, or views would repaint for nothing.
    EXPECT_FALSE(model.setData(model.index(0, C::Valor), "mil"));
    EXPECT_FALSE(model.setData(model.index(0, C::Parcela), 9));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(model.setData(model.index(0, C::Valor), "1.000,5"));
    EXPECT_EQ(model.data(model.index(0, C::Valor)), "1.000,50");
    EXPECT_EQ(model.footer(C::Valor), "1.000,50");
    EXPECT_EQ(totals.count(), 1);
    // A due date may be given as text, day first, or as a date. Either way the days are worked out
    // again from the issue date, here 77 and then 30.
    EXPECT_TRUE(model.setData(model.index(0, C::Vencimento), "01/03/2027"));
    EXPECT_EQ(model.data(model.index(0, C::Dias)), 77);
    EXPECT_TRUE(model.setData(model.index(0, C::Vencimento), QDate(2027, 1, 13)));
    EXPECT_EQ(model.data(model.index(0, C::Dias)), 30);
    EXPECT_TRUE(model.setData(model.index(0, C::Portador), "237"));
    EXPECT_EQ(model.data(model.index(0, C::Portador)), "237 - Bradesco");
    // One signal for each of the four accepted edits: the value, the due date twice and the
    // bearer. The two refused ones add none.
    EXPECT_EQ(changed.count(), 4);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // The row is added through the presenter, yet the grid has to announce it as an insertion so
    // that attached views keep their selection and position.
    EXPECT_EQ(installments.addInstallment(), 1);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);
    messages.answer(true);
    EXPECT_TRUE(installments.removeInstallment(0));
    EXPECT_EQ(removed.count(), 1);
    // The new row was numbered after installment 1. It keeps the number 2 when it moves up to the
    // first place.
    EXPECT_EQ(model.data(model.index(0, C::Parcela)), 2);
}
