/*
 * Checks how an order's amount is split into installments. A ScheduleRequest carries the amount,
 * the withheld ISS and the issue date, and a PaymentCondition the percentages and spacing;
 * geraParcelas turns both into rows, scheduleRefusal names what is missing, and newInstallment and
 * settleInstallment handle rows added by hand. Fixed examples pin single values, while seeded
 * random rounds check that the rows add up to the amount left after ISS.
 */
#include "common/money.h"
#include "orders/installments.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace fv::orders;

namespace {

// The fields go by position: total, ISS and whether it is withheld, then payment form, condition
// and holder codes, and the issue moment. Its time of day matters, because due dates keep it and
// days are counted from it.
ScheduleRequest request(double total)
{
    return {total, 0, false, "001", "002", "003", QDateTime({2026, 12, 14}, {10, 30})};
}

double sum(const std::vector<Installment> &schedule)
{
    double total = 0;
    for (const Installment &installment : schedule)
        total += installment.valor;
    return total;
}

} // namespace

TEST(GeraParcelas, SinglePaymentAndDownPaymentSchedules)
{
    const auto single = geraParcelas(request(1000), {100, 0, 0, 0, 0});
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].parcela, 1);
    EXPECT_DOUBLE_EQ(single[0].valor, 1000);
    EXPECT_EQ(single[0].vencimento, QDateTime({2026, 12, 14}, {10, 30}));
    EXPECT_EQ(single[0].portador, "003");

    // 40 % of 100.01 is 40.004, so 40.00; 30 % is 30.003, so 30.00; the last row takes what is
    // left, 30.01.
    const auto split = geraParcelas(request(100.01), {40, 0, 2, 30, 30});
    ASSERT_EQ(split.size(), 3u);
    const double values[] = {40.00, 30.00, 30.01};
    const int days[] = {0, 30, 60};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(split[i].parcela, i + 1);
        EXPECT_DOUBLE_EQ(split[i].valor, values[i]) << i;
        EXPECT_EQ(split[i].dias, days[i]) << i;
        EXPECT_EQ(split[i].vencimento, QDateTime({2026, 12, 14}, {10, 30}).addDays(days[i])) << i;
    }

    // A first percentage of zero gives no rows at all, even with three installments asked for.
    EXPECT_TRUE(geraParcelas(request(100), {0, 0, 3, 30, 30}).empty());
}

TEST(GeraParcelas, WithheldIssLeavesTheScheduleAndRefusalsComeInOrder)
{
    // The ISS is taken off before the split: 270 - 13.5 = 256.5.
    ScheduleRequest withheld = request(270);
    withheld.valorIss = 13.5;
    withheld.reterIssFinan = true;
    EXPECT_DOUBLE_EQ(geraParcelas(withheld, {100, 0, 0, 0, 0}).at(0).valor, 256.5);

    // Two things are missing at once, which shows that the zero total is reported before the empty
    // payment form.
    ScheduleRequest r = request(0);
    r.formaPagto.clear();
    EXPECT_EQ(scheduleRefusal(r)->message, "O Valor Total do Lançamento é igual a R$ 0,00.");
    r.total = 10;
    EXPECT_EQ(scheduleRefusal(r)->message, "Campo Forma de Pagamento deve ser preenchido...!");
    r.formaPagto = "001";
    // A blank counts as empty.
    r.condicaoPagto = " ";
    EXPECT_EQ(scheduleRefusal(r)->message, "Campo Condição de Pagamento deve ser preenchido...!");
    r.condicaoPagto = "002";
    r.portador.clear();
    EXPECT_EQ(scheduleRefusal(r)->message, "Campo Portador deve ser preenchido...!");
    r.portador = "003";
    EXPECT_FALSE(scheduleRefusal(r));
}

TEST(GeraParcelas, RowsAddedByHandAndTheirDays)
{
    const ScheduleRequest r = request(100);
    // The schedule already has three rows, so the new one gets number 4.
    Installment added = newInstallment(r, geraParcelas(r, {40, 0, 2, 30, 30}));
    EXPECT_EQ(added.parcela, 4);
    EXPECT_EQ(added.vencimento, r.emissao.addDays(30));
    settleInstallment(added, r.emissao);
    EXPECT_EQ(added.dias, 30);

    // A due date picked by hand, earlier in the day than the issue: the part day is dropped.
    added.vencimento = QDateTime({2027, 1, 20}, {8, 0});
    // From 14 December 10:30 to 20 January 08:00 is 37 days less two and a half hours, so 36 whole
    // days; the due date is then set again to the issue plus 36 days.
    settleInstallment(added, r.emissao);
    EXPECT_EQ(added.dias, 36);
    EXPECT_EQ(added.vencimento, QDateTime({2027, 1, 19}, {10, 30}));

    EXPECT_EQ(daysBetween(r.emissao, QDateTime({2026, 12, 14}, {23, 0})), 0);
    // Part days are dropped toward zero on the negative side too: 3 days and 22.5 hours before the
    // issue is -3, not -4.
    EXPECT_EQ(daysBetween(r.emissao, QDateTime({2026, 12, 10}, {12, 0})), -3);
    EXPECT_EQ(daysBetween(r.emissao, QDateTime({2026, 12, 10}, {10, 30})), -4);
}

// Property: the installments add up to the amount, to the cent.
TEST(GeraParcelas, InstallmentsAlwaysAddUpToTheAmount)
{
    // The fixed seed repeats the same rounds on every run, so a round number in a failure can be
    // reproduced.
    QRandomGenerator random(1214);
    for (int round = 0; round < 500; ++round) {
        const int count = 1 + int(random.bounded(11));
        // From 1 to 60, never zero, since a zero first percentage would give an empty schedule.
        const double down = 1 + random.bounded(60);
        const PaymentCondition condition{down, int(random.bounded(30)), count, (100 - down) / count, 30};
        const double total = fv::rnd2(0.01 + random.bounded(100000.0));
        const auto schedule = geraParcelas(request(total), condition);
        ASSERT_EQ(int(schedule.size()), count + 1);
        EXPECT_NEAR(sum(schedule), total, 1e-6) << round;
    }
}

// A withheld ISS can leave the amount with fractions of a cent: the last
// installment keeps them rather than being rounded, or the schedule would
// miss the amount by up to half a cent.
TEST(GeraParcelas, LastInstallmentKeepsTheFractionsOfACent)
{
    const struct {
        double total;
        double valorIss;
        PaymentCondition condition;
        std::vector<double> values;
    } cases[] = {
        // 270 - 13,505 = 256,495: 102,60 and 76,95 leave 76,945 (rounding it gave 76,95).
        {270, 13.505, {40, 0, 2, 30, 30}, {102.60, 76.95, 76.945}},
        // 100 - 0,333 = 99,667: 33,22 twice leaves 33,227.
        {100, 0.333, {33.33, 0, 2, 33.33, 30}, {33.22, 33.22, 33.227}},
    };
    for (const auto &c : cases) {
        ScheduleRequest withheld = request(c.total);
        withheld.valorIss = c.valorIss;
        withheld.reterIssFinan = true;
        const auto schedule = geraParcelas(withheld, c.condition);
        // Fatal, so that the loop below cannot index past the expected values.
        ASSERT_EQ(schedule.size(), c.values.size()) << c.total;
        for (size_t i = 0; i < schedule.size(); ++i)
            EXPECT_NEAR(schedule[i].valor, c.values[i], 1e-9) << c.total << " #" << i;
        EXPECT_NEAR(sum(schedule), c.total - c.valorIss, 1e-9) << c.total;
    }
}

// Property: with a withheld ISS of any thousandths, the installments still add up to what is left.
TEST(GeraParcelas, WithheldIssSchedulesAddUpToTheAmountLeft)
{
    QRandomGenerator random(2705);
    for (int round = 0; round < 500; ++round) {
        const int count = 1 + int(random.bounded(11));
        const double down = 1 + random.bounded(60);
        const PaymentCondition condition{down, 0, count, (100 - down) / count, 30};
        // The total is at least 100 and the ISS at most 50, so there is always a positive amount
        // to split.
        ScheduleRequest withheld = request(fv::rnd2(100 + random.bounded(100000.0)));
        withheld.valorIss = fv::roundHalfAwayFromZero(random.bounded(50.0), 3);
        withheld.reterIssFinan = true;
        const auto schedule = geraParcelas(withheld, condition);
        EXPECT_NEAR(sum(schedule), withheld.total - withheld.valorIss, 1e-6) << round;
    }
}
