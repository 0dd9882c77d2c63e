/*
 * Takes a product from local database rows to a priced and taxed order line, and checks the
 * smaller lookups for services, payment conditions, price tables and branch parameters. The first
 * two tests fill a new database from one catalogue whose rows refer to each other by code. The
 * material then goes through addMaterialCodigo, applyPieces and postLine in that order, since each
 * step works on what the one before left in the line. The last test needs only a parameter row and
 * looks at how its texts become flags and numbers.
 */
#include "orders/localorderdata.h"
#include "orders/order.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace fv;
using namespace fv::orders;

namespace {

// A device's database with every local table and a small catalogue.
std::unique_ptr<store::Database> catalogueDatabase(test::TestHome &home)
{
    // Product 10001 names DEF01 and PC01, and the rows found under those names hold the tax codes
    // looked up later, so a code changed in one row must be changed in the others too.
    auto db = home.createDatabaseWithTables();
    // Several inserts give no column list, so their values must match the table's columns in
    // number and order. A column added to one of those tables breaks this script.
    db->executeScript(
        u"INSERT INTO produto (codigo, descricao, unidade, pesoL, pesoB, Classe, ipi, precoVenda, desconto, comissao, "
        u"DefinicaoBC, DefinicaoPisCofins, CSTIPIDefault, UsaMateriaPrimaImportada, ipi_sobre_icms_st, CalculaQtdePorPeso, "
        u"Ativo, TipoItem) VALUES ('10001', 'CAFE 500G', 'UN', 0.5, 0.55, 'A', 5, 20, 10, 2, 'DEF01', 'PC01', '50', 'Não', "
        u"'True', 'Não', 'Sim', 'M'), ('90001', 'INSTALACAO', 'HR', 0, 0, NULL, 0, 100, 10, 3, NULL, NULL, NULL, NULL, NULL, "
        u"NULL, 'Sim', 'S');"
        u"UPDATE produto SET CodigoTributario = '01', ISS = 5, CCusto_S = 'CC01' WHERE codigo = '90001';"
        u"INSERT INTO uf VALUES ('RJ', 'Rio de Janeiro', '33', 20);"
        u"INSERT INTO basereduzitem VALUES (1, 'DEF01', 1, 'R', 'RJ', '10', 100, '6403', 140, NULL, 12, 4, 20, 0);"
        u"INSERT INTO basepiscofins_itens VALUES (1, 'PC01', 1, 'R', '01', '01', 1.65, 7.6, NULL, NULL);"
        u"INSERT INTO tabelaprecos VALUES ('001', 'Varejo', 'A', 'Sim', 5, 100, 1, NULL);"
        u"INSERT INTO tabelaprecositens (Codigo, Classe, Desc1, Desc2, Desc3) VALUES ('001', 'A', 10, 5, 0);"
        u"INSERT INTO condicaopagto VALUES ('306', '30/60/90', 3, 'Sim', 33.33, 30, 2, 33.33, 30);"
        u"INSERT INTO codigotributario VALUES ('10', 'Com ST', 'Sim', 'Sim', 'Não', '201', '10');"
        u"INSERT INTO codigotributarioipi VALUES ('50', 'S', 'Saída tributada', 'Sim');"
        u"INSERT INTO codigotributariopiscofins VALUES ('01', '01', 'S', 'Tributável', 'Sim', 'Não');");
    return db;
}

// Type R and state RJ are the values in the DEF01 row, and table 001 is the one with a class A
// item. Changing one of them here without the catalogue leaves the lookup without its row.
AddMaterialContext orderContext()
{
    AddMaterialContext c;
    c.customerTipo = "R";
    c.customerUf = "RJ";
    c.tabela = "001";
    c.tipoLancamentoText = "Pedido de Venda";
    return c;
}

} // namespace

TEST(LocalOrderData, AProductBecomesATaxedLineFromTheLocalTables)
{
    test::TestHome home;
    auto db = catalogueDatabase(home);
    OrderParameters parameters;
    // The company is in MG and the customer in RJ, so the sale is interstate. That agrees with the
    // catalogue's CFOP 6403, as validaCfop wants a leading 6 for such a sale.
    parameters.companyUf = "MG";
    parameters.optIpi = true;
    parameters.tipoDescontoLancamento = "M";
    const LocalMaterialLookups lookups(*db, false);

    Order order(parameters);
    order.header.customerUf = "RJ";
    order.lines.emplace_back();
    // An empty result means the line was filled; otherwise it holds the refusal. The assert stops
    // the test here, since the figures below would mean nothing on an unfilled line.
    ASSERT_FALSE(addMaterialCodigo(order.lines[0], "10001", orderContext(), lookups, parameters));
    MaterialLine &line = order.lines[0];
    line.local = "01";
    // The third discount is the user's to give, so it is set by hand as the screen would do.
    line.desconto = 0;
    // The product is not sold by weight, so applyPieces turns 10 pieces into quantity 10, and 10 x
    // 20 gives the total of 200.
    line.qtdePecas = 10;
    applyPieces(line, parameters);
    order.postLine(0);

    // CFOP, tax code, ICMS 12 and ST 20 all come from the DEF01 row. ICMS is 12 % of 200 = 24 and
    // IPI 5 % of 200 = 10. ST is 20 % of 294 = 58.8, of which the line's own 24 is taken off,
    // leaving the 34.8 that enters the order total.
    EXPECT_EQ(line.cfopMater, "6403");
    EXPECT_EQ(line.codigoTributario, "10");
    EXPECT_DOUBLE_EQ(valueOf(line.icms), 12);
    EXPECT_DOUBLE_EQ(line.icmsst, 20);
    const LineFigures &f = line.figures;
    EXPECT_DOUBLE_EQ(f.total, 200);
    EXPECT_DOUBLE_EQ(f.valorIpi, 10);
    EXPECT_DOUBLE_EQ(f.valorIcms, 24);
    EXPECT_DOUBLE_EQ(f.baseIcmsSt, 294); // (200 + IPI 10) x 1.4
    EXPECT_DOUBLE_EQ(f.adicionalIcmsSt, 58.8 - 24);
    EXPECT_DOUBLE_EQ(order.header.total, 200 + 10 + 34.8);

    // The origin is a required field, and without it lineRefusal below would stop at the missing
    // field.
    line.cst = "0";
    line.comissao = 2;
    const TaxCodes codes = taxCodes(*db, line.codigoTributario, line.cstIpi, line.cstPis);
    // Each code is an optional, empty when not found, so all three are asserted before codes.icms
    // is dereferenced.
    ASSERT_TRUE(codes.icms && codes.ipi && codes.pisCofins);
    EXPECT_TRUE(codes.icms->temIcmSt);
    EXPECT_FALSE(lineRefusal(line, f, codes, parameters, {"RJ", "S", "MG"}));

    // By class: the price table's item for the product's class gives the discounts.
    parameters.utilizaTabelaPrecos = parameters.tabelaPrecosPorClasse = true;
    // Discounts of 10, 5 and 0 compound: 100 x 0.90 x 0.95 = 85.5, so the maximum is 14.5 and not
    // 15. The lookups object above was built with false, so this call builds one with true to go
    // with the switched parameters.
    MaterialLine byClass;
    ASSERT_FALSE(addMaterialCodigo(byClass, "10001", orderContext(), LocalMaterialLookups(*db, true), parameters));
    EXPECT_DOUBLE_EQ(byClass.desctoMaxDefault, 14.5);
    EXPECT_DOUBLE_EQ(valueOf(byClass.descCli), 14.5);

    // Quotes in a typed code must reach the query as data. Spliced into the SQL text, the OR would
    // match every product instead of none. The message repeats the code as typed.
    MaterialLine unknown;
    EXPECT_EQ(addMaterialCodigo(unknown, "1' OR '1'='1", orderContext(), lookups, OrderParameters{})->message,
              QStringLiteral("Código \"1' OR '1'='1\" não encontrado! Averigue."));
}

TEST(LocalOrderData, ServicesConditionsAndTables)
{
    test::TestHome home;
    auto db = catalogueDatabase(home);
    // The cost centre and the ISS rate come from the UPDATE that follows the product insert in the
    // catalogue.
    const auto service = serviceProduct(*db, "90001");
    ASSERT_TRUE(service);
    EXPECT_EQ(service->ccustoS, "CC01");
    EXPECT_DOUBLE_EQ(service->iss, 5);
    EXPECT_FALSE(serviceProduct(*db, "10001")); // a material is no service

    const auto condition = paymentCondition(*db, "306");
    ASSERT_TRUE(condition);
    // The condition's row holds both a 3 and a 2, and the number of instalments is the 2, the
    // seventh value.
    EXPECT_EQ(condition->numeroParcelas, 2);
    EXPECT_DOUBLE_EQ(condition->percentualEntrada, 33.33);
    EXPECT_FALSE(paymentCondition(*db, "999"));

    EXPECT_DOUBLE_EQ(tablePercentual(*db, "001"), 5);
    // An unknown table gives 0 rather than an error, so a caller cannot tell it from a table whose
    // percentage is 0.
    EXPECT_EQ(tablePercentual(*db, "002"), 0);
}

TEST(LocalOrderData, BranchParametersReadAsTheRulesTestThem)
{
    test::TestHome home;
    auto db = home.createDatabase();
    db->execute(u"INSERT INTO parametros (filial, UtilizaTabelaPrecos, TabelaPrecosPorClasse, QtdeDigitosUnitario, "
                u"QtdeDigitosMaterial, FormulaCalcQtdePorPesoTam, OptIPI, OptSupersimples, TipoDescontoLancamento) "
                u"VALUES ('00', 'Sim', 'Não', 4, 6, '2', 'Sim', '', 'G')");
    // The company's state is passed in beside the row, because it is not read from the branch's
    // parameters.
    const OrderParameters p = OrderParameters::fromRow(db->query(u"select * from parametros").row(0), "MG");
    EXPECT_TRUE(p.utilizaTabelaPrecos);
    EXPECT_FALSE(p.tabelaPrecosPorClasse);
    EXPECT_EQ(p.qtdeDigitosUnitario, 4);
    EXPECT_EQ(p.qtdeDigitosMaterial, 6);
    // The '2' in FormulaCalcQtdePorPesoTam becomes this flag, with which applyPieces leaves the
    // quantity alone.
    EXPECT_TRUE(p.qtdePorPesoDesligado);
    EXPECT_TRUE(p.optIpi);
    EXPECT_TRUE(p.optSupersimples); // anything but "Não" counts as the simplified regime
    EXPECT_EQ(p.tipoDescontoLancamento, "G");
    EXPECT_EQ(p.companyUf, "MG");

    // A row without the columns (an older server) gives the defaults.
    db->execute(u"CREATE TABLE velhos (filial TEXT)");
    db->execute(u"INSERT INTO velhos VALUES ('00')");
    const OrderParameters old = OrderParameters::fromRow(db->query(u"select * from velhos").row(0), "MG");
    // The default is 2 digits, unlike the 4 read above, so this proves the fallback and not a
    // leftover value.
    EXPECT_EQ(old.qtdeDigitosUnitario, 2);
    EXPECT_FALSE(old.utilizaTabelaPrecos);
}
