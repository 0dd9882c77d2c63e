/*
 * Checks the arithmetic of a material line before taxes, with no database. Discount sources fill
 * the line's percentages, netUnitPrice compounds them, applyPieces sets the quantity, and
 * computePriceFigures derives weights and total. The figures are a separate result, so they have
 * to be computed again after the line changes and before validaDescontoMaximo is asked.
 */
#include "orders/linepricing.h"

#include <gtest/gtest.h>

using namespace fv::orders;

TEST(LinePricing, DiscountSourcesByPriceTableMode)
{
    // The 8 is the cost percentage in every mode. The 12 is the price table's maximum, 10, 5 and 0
    // are the class discounts, and 7 and 3 are used when price tables are off.
    const DiscountSources sources{8, 12, 10, 5, 0, 7, 3};
    struct Case {
        bool tables, byClass;
        double percentualCusto, maxDefault, desc1, desc2;
    };
    // The class flag has no effect while price tables are off, as the first two rows show. With
    // tables on, the maximum itself becomes the first discount.
    const Case cases[] = {
        {false, false, 8, 8, 7, 3},
        {false, true, 8, 8, 7, 3},
        {true, false, 8, 12, 12, 0},
        {true, true, 8, 14.5, 14.5, 0}, // 100 - 90 x 95 / 100
    };
    for (const Case &c : cases) {
        OrderParameters p;
        p.utilizaTabelaPrecos = c.tables;
        p.tabelaPrecosPorClasse = c.byClass;
        MaterialLine line;
        // In the rows with price tables the expected 0 may simply be this value left in place; in
        // the others the 3 must replace it.
        line.descVend = 0;
        applyDiscountSources(line, sources, p);
        EXPECT_DOUBLE_EQ(line.percentualCusto, c.percentualCusto);
        EXPECT_DOUBLE_EQ(line.desctoMaxDefault, c.maxDefault) << c.tables << c.byClass;
        EXPECT_DOUBLE_EQ(valueOf(line.descCli), c.desc1);
        EXPECT_DOUBLE_EQ(valueOf(line.descVend), c.desc2);
        EXPECT_FALSE(line.desconto.has_value()); // Desc3 waits for the user
    }
}

TEST(LinePricing, NetPriceCompoundsTheDiscountsAndRoundsToTheUnitDigits)
{
    MaterialLine line;
    line.unitario = 10.01;
    line.descCli = 10;
    line.descVend = 5;
    line.desconto = 0;
    // At four digits 8.55855 lies exactly halfway and has to go up.
    EXPECT_DOUBLE_EQ(netUnitPrice(line, 4), 8.5586); // 85.5 % of 10.01 = 8.55855
    EXPECT_DOUBLE_EQ(netUnitPrice(line, 2), 8.56);
    // Each discount applies to what the one before left, so 10 and 5 give 14.5 and not 15.
    EXPECT_DOUBLE_EQ(compoundDiscount(10, 5, 0), 14.5);
    EXPECT_DOUBLE_EQ(compoundDiscount(0, 0, 0), 0);
}

TEST(LinePricing, PiecesGiveQuantityAndWeights)
{
    OrderParameters p;
    MaterialLine line;
    line.unitario = 3;
    line.descCli = line.descVend = line.desconto = 0;
    line.pesoL = 2.5;
    line.pesoB = 3;
    line.qtdePecas = 4;
    line.unidade = "KG";

    // Quantity equals pieces: 4 x 2.5 net, 4 x 3 gross, and 4 x 3 for the price.
    applyPieces(line, p); // not weight-based
    EXPECT_DOUBLE_EQ(valueOf(line.qtde), 4);
    LineFigures f;
    computePriceFigures(line, p, f);
    EXPECT_DOUBLE_EQ(f.pesoLT, 10);
    EXPECT_DOUBLE_EQ(f.pesoBT, 12);
    EXPECT_DOUBLE_EQ(f.total, 12);

    // The quantity is now pieces x net weight, 4 x 2.5 = 10, and the total 10 x 3 = 30. Both
    // weights become that quantity, so the gross weight drops from 12 to 10.
    line.calculaQtdePorPeso = true; // sold by weight in another unit
    applyPieces(line, p);
    EXPECT_DOUBLE_EQ(valueOf(line.qtde), 10);
    computePriceFigures(line, p, f);
    EXPECT_DOUBLE_EQ(f.pesoLT, 10);
    EXPECT_DOUBLE_EQ(f.pesoBT, 10);
    EXPECT_DOUBLE_EQ(f.total, 30);

    // The flag is still set, yet the quantity goes back to the pieces, so the flag alone does not
    // decide.
    line.unidade = "un"; // same unit as the line's, in another case
    applyPieces(line, p);
    EXPECT_DOUBLE_EQ(valueOf(line.qtde), 4);

    p.qtdePorPesoDesligado = true; // the pieces rule is off, and totals go by pieces
    // The quantity stays at 4 while the total is 9 x 3 = 27, which shows that the total no longer
    // uses the quantity.
    line.qtdePecas = 9;
    applyPieces(line, p);
    EXPECT_DOUBLE_EQ(valueOf(line.qtde), 4);
    computePriceFigures(line, p, f);
    EXPECT_DOUBLE_EQ(f.total, 27);
}

TEST(LinePricing, MaximumDiscountByPercentageOrByValue)
{
    MaterialLine line;
    line.codigo = "000123";
    line.descricao = "PARAFUSO";
    line.unitario = 100;
    line.prVendaDefault = 100;
    line.percentualCusto = 10;
    line.descCli = 10;
    line.descVend = 0;
    line.desconto = 0;
    OrderParameters p;
    LineFigures f;
    computePriceFigures(line, p, f);
    EXPECT_FALSE(validaDescontoMaximo(line, f, p, false)); // exactly at the maximum

    // Another 1 % gives a net price of 100 x 0.90 x 0.99 = 89.1, a discount of 10.9 against a
    // maximum of 10.
    line.desconto = 1;
    computePriceFigures(line, p, f);
    const auto refusal = validaDescontoMaximo(line, f, p, false);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, "O Valor do desconto é maior que o permitido para este item.\r\n000123-PARAFUSO - Desconto Máximo = 10 %");
    EXPECT_FALSE(validaDescontoMaximo(line, f, p, true)); // the granting lookup skips it

    p.calculaDesctoporValor = true; // the line's share of the order discount counts too
    line.desconto = 0;
    computePriceFigures(line, p, f); // net 90
    EXPECT_FALSE(validaDescontoMaximo(line, f, p, false));
    // The figures are not recomputed here, so the check must read this share from the line itself.
    line.descontoItem = 1; // 100 - (90 - 1) = 11 > 10
    EXPECT_TRUE(validaDescontoMaximo(line, f, p, false));

    // Zero switches the limit off; it does not mean that no discount is allowed.
    line.percentualCusto = 0; // no maximum
    EXPECT_FALSE(validaDescontoMaximo(line, f, p, false));
}
