#include "common/money.h"
#include "orders/order.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace fv::orders;

namespace {

OrderParameters parameters(const QString &discountMode)
{
    OrderParameters p;
    p.tipoDescontoLancamento = discountMode;
    p.optIpi = true;
    return p;
}

MaterialLine pricedLine(double qtde, double unitario)
{
    MaterialLine line;
    line.qtde = qtde;
    line.unitario = unitario;
    line.descCli = line.descVend = line.desconto = 0;
    line.cstIcms = "00";
    line.basereduzuf = 100;
    line.icms = 0;
    line.ipi = 0;
    return line;
}

Order orderWith(const QString &mode, std::initializer_list<double> lineTotals)
{
    Order order(parameters(mode));
    for (double total : lineTotals) {
        order.lines.push_back(pricedLine(1, total));
        order.postLine(order.lines.size() - 1);
    }
    return order;
}

double sum(const std::vector<MaterialLine> &lines, double MaterialLine::*share)
{
    double total = 0;
    for (const MaterialLine &line : lines)
        total += line.*share;
    return total;
}

} // namespace

TEST(RateiaTotais, FreightOverEqualLinesLeavesTheRestToTheLast)
{
    Order order = orderWith("M", {100, 100, 100});
    order.setAmounts(10, 0, 0, 0);
    EXPECT_DOUBLE_EQ(order.lines[0].freteItem, 3.33);
    EXPECT_DOUBLE_EQ(order.lines[1].freteItem, 3.33);
    EXPECT_DOUBLE_EQ(order.lines[2].freteItem, 3.34);
    EXPECT_DOUBLE_EQ(order.header.total, 310);
}

TEST(RateiaTotais, ModesSplitTheDiscountBetweenLinesAndServices)
{
    struct Case {
        QString mode;
        double linesDiscount, servicesDiscount, lineFreight;
    };
    const Case cases[] = {
        {"M", 30, 0, 10},
        {"S", 0, 30, 0}, // the lines are not visited: no freight either
        {"G", 20, 10, 10}, // services hold a third of the combined totals
        {"X", 0, 0, 0}, // an unknown mode distributes nothing
    };
    for (const Case &c : cases) {
        Order order = orderWith(c.mode, {200});
        order.services.push_back({});
        order.services[0].qtde = 1;
        order.services[0].unitario = 100;
        order.postService(0);
        order.setAmounts(10, 0, 0, 30);
        EXPECT_DOUBLE_EQ(order.lines[0].descontoItem, c.linesDiscount) << c.mode.toStdString();
        EXPECT_DOUBLE_EQ(order.services[0].descontoItem, c.servicesDiscount) << c.mode.toStdString();
        EXPECT_DOUBLE_EQ(order.lines[0].freteItem, c.lineFreight) << c.mode.toStdString();
        EXPECT_DOUBLE_EQ(order.header.total, 200 + 100 + 10 - 30) << c.mode.toStdString();
    }
}

TEST(RateiaTotais, NoAmountsClearTheShares)
{
    Order order = orderWith("G", {50, 50});
    order.setAmounts(10, 5, 5, 5);
    ASSERT_GT(order.lines[1].freteItem, 0);
    order.setAmounts(0, 0, 0, 0);
    for (const MaterialLine &line : order.lines)
        EXPECT_EQ(line.freteItem + line.seguroItem + line.outrosItem + line.descontoItem, 0);
    EXPECT_DOUBLE_EQ(order.header.total, 100);
}

// A line without a total takes no share: the others' shares and the last
// line's rest still add up, with no negative figure.
TEST(RateiaTotais, AFreeLineTakesNoShare)
{
    Order order = orderWith("M", {0, 100, 100});
    order.setAmounts(10, 0, 0, 0);
    EXPECT_EQ(order.lines[0].freteItem, 0);
    EXPECT_DOUBLE_EQ(order.lines[1].freteItem, 5);
    EXPECT_DOUBLE_EQ(order.lines[2].freteItem, 5);
}

TEST(RateiaTotais, SharesEnterTheLineTaxes)
{
    Order order(parameters("M"));
    MaterialLine line = pricedLine(1, 100);
    line.icms = 18;
    line.ipi = 10;
    order.lines.push_back(line);
    order.postLine(0);
    order.setAmounts(10, 0, 0, 20);
    const LineFigures &f = order.lines[0].figures;
    EXPECT_DOUBLE_EQ(f.baseIcms, 90); // 100 + 10 freight - 20 discount
    EXPECT_DOUBLE_EQ(f.valorIpi, 11); // on 100 + 10 freight
    EXPECT_DOUBLE_EQ(order.header.total, 100 + 10 + 11 - 20);
}

TEST(RateiaTotais, DeletingTheLastLineZeroesMaterialsAndKeepsServices)
{
    Order order = orderWith("G", {100});
    order.services.push_back({});
    order.services[0].qtde = 3;
    order.services[0].unitario = 100;
    order.services[0].desconto = 10;
    order.services[0].iss = 5;
    order.postService(0);
    EXPECT_DOUBLE_EQ(order.header.totalServico, 270);
    EXPECT_DOUBLE_EQ(order.header.baseIss, 270);
    EXPECT_DOUBLE_EQ(order.header.valorIss, 13.5);
    order.deleteLine(0);
    EXPECT_EQ(order.header.subTotal, 0);
    EXPECT_EQ(order.header.pesoLT, 0);
    EXPECT_DOUBLE_EQ(order.header.totalServico, 270);
    EXPECT_DOUBLE_EQ(order.header.total, 270);
    order.deleteService(0);
    EXPECT_EQ(order.header.totalServico, 0);
    EXPECT_EQ(order.header.valorIss, 0);
}

// Property: whatever the lines and amounts, the shares add up to the order's figures.
TEST(RateiaTotais, SharesAlwaysAddUpToTheOrderAmounts)
{
    QRandomGenerator random(20261214);
    for (int round = 0; round < 300; ++round) {
        Order order(parameters(round % 2 ? "M" : "G"));
        const int lines = 1 + int(random.bounded(12));
        for (int i = 0; i < lines; ++i) {
            order.lines.push_back(pricedLine(1 + random.bounded(9), fv::rnd2(random.bounded(5000.0))));
            order.postLine(size_t(i));
        }
        const double frete = fv::rnd2(random.bounded(500.0));
        const double seguro = fv::rnd2(random.bounded(100.0));
        const double despesas = fv::rnd2(random.bounded(100.0));
        const double desconto = fv::rnd2(random.bounded(300.0));
        order.setAmounts(frete, seguro, despesas, desconto);
        EXPECT_NEAR(sum(order.lines, &MaterialLine::freteItem), frete, 1e-6) << round;
        EXPECT_NEAR(sum(order.lines, &MaterialLine::seguroItem), seguro, 1e-6) << round;
        EXPECT_NEAR(sum(order.lines, &MaterialLine::outrosItem), despesas, 1e-6) << round;
        EXPECT_NEAR(sum(order.lines, &MaterialLine::descontoItem), desconto, 1e-6) << round;
    }
}

// The order's total is the plain sum: a service total with more than two
// decimals stays in it as it is.
TEST(RateiaTotais, TheOrderTotalKeepsTheServicesDecimals)
{
    for (const QString mode : {"M", "G"}) {
        Order order = orderWith(mode, {10});
        order.services.push_back({});
        order.services[0].qtde = 1.5;
        order.services[0].unitario = 33.33;
        order.postService(0);
        EXPECT_DOUBLE_EQ(order.header.totalServico, 49.995) << mode.toStdString();
        EXPECT_DOUBLE_EQ(order.header.total, 10 + 49.995) << mode.toStdString();
        order.setAmounts(0.5, 0, 0, 0);
        EXPECT_DOUBLE_EQ(order.header.total, 10 + 49.995 + 0.5) << mode.toStdString();
    }
}

// "G" with materials and services: the services take their part of the
// discount by their share of the combined totals, spread over them by their
// own totals, the last taking the rest; the materials take what is left.
TEST(RateiaTotais, ServicesTakeTheirPartOfTheDiscountInModeG)
{
    Order order = orderWith("G", {100, 200});
    for (const double unitario : {50.0, 50.0, 50.0}) {
        order.services.push_back({});
        order.services.back().qtde = 1;
        order.services.back().unitario = unitario;
        order.postService(order.services.size() - 1);
    }
    order.setAmounts(0, 0, 0, 10);
    // Services: 150 of 450, a third of 10 = 3.33, in thirds: 1.11, 1.11 and the rest 1.11.
    double services = 0;
    for (const ServiceLine &service : order.services)
        services += service.descontoItem;
    EXPECT_NEAR(services, 3.33, 1e-9);
    EXPECT_DOUBLE_EQ(order.services[0].descontoItem, 1.11);
    EXPECT_DOUBLE_EQ(order.services[2].descontoItem, 1.11);
    // Materials: 10 - 3.33 = 6.67 by 33.33 % and the rest.
    EXPECT_DOUBLE_EQ(order.lines[0].descontoItem, 2.22);
    EXPECT_DOUBLE_EQ(order.lines[1].descontoItem, 4.45);
    EXPECT_DOUBLE_EQ(order.header.total, 300 + 150 - 10);

    // Without materials the services take it all.
    order.deleteLine(1);
    order.deleteLine(0);
    EXPECT_NEAR(order.services[0].descontoItem + order.services[1].descontoItem + order.services[2].descontoItem, 10,
                1e-9);
}
