/*
 * Checks the taxes that computeLine works out for a single line: ICMS with its reduced base, IPI,
 * ICMS-ST, PIS and COFINS. Every test starts from a line worth 100, so a rate reads directly as
 * its amount, and then changes only the fields its rule depends on. Whether a tax applies depends
 * on the line's tax situation and direction and on the company's parameters, not on the rate
 * alone.
 */
#include "orders/linetaxes.h"

#include <gtest/gtest.h>

using namespace fv::orders;

namespace {

// A taxed line of one unit at 100, with no discounts and no shares.
MaterialLine lineOf100(const QString &cstIcms)
{
    MaterialLine line;
    line.qtde = 1;
    line.unitario = 100;
    line.descCli = line.descVend = line.desconto = 0;
    line.cstIcms = cstIcms;
    // This is the percentage of the value that is taxed, so 100 means no reduction.
    line.basereduzuf = 100;
    line.icms = 18;
    line.ipi = 0;
    return line;
}

OrderParameters parameters()
{
    OrderParameters p;
    p.optIpi = true;
    p.optSupersimples = false;
    // The tests pass PE as the other state for an interstate sale, and CE for one within the
    // state.
    p.companyUf = "CE";
    return p;
}

} // namespace

TEST(LineTaxes, IcmsOnTheReducedBase)
{
    struct Case {
        double reduction;
        double base, value;
    };
    // The base is 41.67 % of 100, and 18 % of it is 7.5006, which rounds to 7.5.
    for (const Case &c : {Case{100, 100, 18}, Case{41.67, 41.67, 7.5}}) {
        MaterialLine line = lineOf100("00");
        line.basereduzuf = c.reduction;
        const LineFigures f = computeLine(line, parameters(), "PE");
        EXPECT_DOUBLE_EQ(f.baseIcms, c.base) << c.reduction;
        EXPECT_DOUBLE_EQ(f.valorIcms, c.value) << c.reduction;
    }
}

TEST(LineTaxes, UntaxedSituationsAndSimplesGetNeitherIcmsNorIpi)
{
    // The line still carries ICMS 18 and now IPI 10, so both zeros below come from the situation
    // and not from missing rates.
    MaterialLine line = lineOf100("40");
    line.ipi = 10;
    LineFigures f = computeLine(line, parameters(), "PE");
    EXPECT_EQ(f.valorIcms, 0);
    EXPECT_EQ(f.valorIpi, 0);

    OrderParameters simples = parameters();
    simples.optSupersimples = true;
    f = computeLine(lineOf100("00"), simples, "PE");
    EXPECT_EQ(f.valorIcms, 0);
    MaterialLine entry = lineOf100("00");
    entry.tipo = "E"; // incoming lines are taxed whatever the regime
    EXPECT_DOUBLE_EQ(computeLine(entry, simples, "PE").valorIcms, 18);
}

TEST(LineTaxes, IpiOnTotalFreightAndImportTax)
{
    MaterialLine line = lineOf100("00");
    line.ipi = 10;
    line.freteItem = 5.55;
    line.iiItem = 1;
    const LineFigures f = computeLine(line, parameters(), "PE");
    // 100 + 5.55 freight + 1 import tax. These enter only the IPI base: the total with tax is 100
    // + 10.66.
    EXPECT_DOUBLE_EQ(f.baseIpi, 106.55);
    EXPECT_DOUBLE_EQ(f.valorIpi, 10.66); // 10.655 rounds up
    EXPECT_DOUBLE_EQ(f.totalImp, 110.66);

    OrderParameters noIpi = parameters();
    noIpi.optIpi = false;
    EXPECT_EQ(computeLine(line, noIpi, "PE").valorIpi, 0);
}

TEST(LineTaxes, StGeneralAndNetLoadRules)
{
    MaterialLine line = lineOf100("10");
    line.icms = 12;
    line.icmsst = 18;
    // The 140 is the whole percentage applied to the value, not a margin added on top: the base is
    // 140. ST is 18 % of it = 25.2, and taking off the line's own ICMS of 12 leaves 13.2.
    line.mvaIcmsSt = 140;
    LineFigures f = computeLine(line, parameters(), "PE");
    EXPECT_DOUBLE_EQ(f.baseIcmsSt, 140);
    EXPECT_DOUBLE_EQ(f.valorIcmsSt, 25.2);
    EXPECT_DOUBLE_EQ(f.adicionalIcmsSt, 13.2);
    EXPECT_DOUBLE_EQ(f.valorTributosItem, 12 + 13.2);

    // IPI enters the ST base when the product says so.
    line.ipi = 10;
    line.ipiSobreIcmsSt = true;
    f = computeLine(line, parameters(), "PE");
    // The 10 of IPI is added before the margin: 110 x 1.4 = 154.
    EXPECT_DOUBLE_EQ(f.baseIcmsSt, 154);

    // Ceará's net-load rule: the ICMS base plus IPI, the whole ST additional.
    OrderParameters netLoad = parameters();
    // The margin of 140 is not used: 100 + 10 = 110, and 18 % of that is 19.8. The line's own ICMS
    // of 12 is not taken off either.
    netLoad.calculoIcmsStCargaLiquida = true;
    f = computeLine(line, netLoad, "CE");
    EXPECT_DOUBLE_EQ(f.baseIcmsSt, 110);
    EXPECT_DOUBLE_EQ(f.valorIcmsSt, 19.8);
    EXPECT_DOUBLE_EQ(f.adicionalIcmsSt, 19.8);

    // An additional that would be negative is stored as 0.
    MaterialLine small = lineOf100("10");
    // ST of 1 less the line's own ICMS of 18 would be -17. Only the additional becomes 0; the ST
    // value itself stays at 1.
    small.icmsst = 1;
    small.mvaIcmsSt = 100;
    f = computeLine(small, parameters(), "PE");
    EXPECT_DOUBLE_EQ(f.valorIcmsSt, 1);
    EXPECT_EQ(f.adicionalIcmsSt, 0);

    small.cstIcms = "00"; // no ST in this situation
    EXPECT_EQ(computeLine(small, parameters(), "PE").valorIcmsSt, 0);
}

TEST(LineTaxes, PisAndCofinsByTheirSituations)
{
    MaterialLine line = lineOf100("00");
    line.descontoItem = 10;
    line.cstPis = "01";
    line.aliqPis = 1.65;
    line.cstCofins = "07"; // exempt
    line.aliqCofins = 7.6;
    line.cfopMater = "5102";
    LineFigures f = computeLine(line, parameters(), "PE");
    // The line's share of the order discount comes off first, 100 - 10 = 90, and 1.65 % of that is
    // 1.485, rounded up.
    EXPECT_DOUBLE_EQ(f.basePis, 90);
    EXPECT_DOUBLE_EQ(f.valorPis, 1.49); // 1.485
    // COFINS has a rate of 7.6, but its own situation exempts it, independently of PIS.
    EXPECT_EQ(f.valorCofins, 0);

    line.cfopMater = "3102"; // imports: nothing computed
    f = computeLine(line, parameters(), "PE");
    EXPECT_EQ(f.basePis, 0);
    EXPECT_EQ(f.valorPis, 0);
}
