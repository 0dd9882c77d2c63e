/*
 * Checks how a product code typed on an order line becomes a priced line with its tax data, or a
 * refusal. addMaterialCodigo() gets the line to fill, the code, the order's context, the lookups
 * and the parameters; an empty result means the line was filled. The lookups are answered from
 * memory by Catalogue. The helpers below supply a product, context and parameters that succeed
 * together, so a test changes just what it is about.
 */
#include "orders/addmaterial.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace fv::orders;

namespace {

// The local tables as a few rows held in memory.
class Catalogue : public MaterialLookups {
public:
    // Keyed by product code; a code that is absent makes product() return nothing, which is how
    // the unknown code case works.
    QMap<QString, ProductRow> products;
    // Both definitions are optional so that a case can reset one and make its lookup find nothing.
    // The rates 18, 17 and 12 differ, so an expected rate shows which field was picked.
    std::optional<IcmsDefinition> icms = IcmsDefinition{"00", 100, "5102", 40, "", 18, std::nullopt, 17, 12};
    std::optional<PisCofinsDefinition> pisCofins = PisCofinsDefinition{"01", "01", 1.65, 7.6, "", ""};

    // Finds a situation for whatever code is asked and hands that code back in it. The "101" is
    // what the pricing test expects in line.csosn.
    std::optional<IcmsSituation> icmsSituation(const QString &code) const override
    {
        return IcmsSituation{"101", code};
    }
    // Knows only "01", the code used by the definition above; its "Sim" ends up in
    // line.requerNatureza.
    std::optional<PisCofinsSituation> pisCofinsSituation(const QString &code) const override
    {
        return code == u"01" ? std::optional(PisCofinsSituation{"Sim"}) : std::nullopt;
    }
    std::optional<ProductRow> product(const QString &code, const QString &) const override
    {
        return products.contains(code) ? std::optional(products.value(code)) : std::nullopt;
    }
    // The arguments are ignored, so each call gets the same definition. Rates that differ between
    // customers therefore come from the choice addMaterialCodigo() makes within it.
    std::optional<IcmsDefinition> icmsDefinition(const QString &, int, const QString &, const QString &) const override
    {
        return icms;
    }
    std::optional<PisCofinsDefinition> pisCofinsDefinition(const QString &, int, const QString &) const override
    {
        return pisCofins;
    }
};

ProductRow parafuso()
{
    ProductRow p;
    p.codigo = "000123";
    p.descricao = "PARAFUSO";
    p.unidade = "UN";
    p.definicaoBC = "01";
    p.definicaoPisCofins = "01";
    p.precoVenda = 10;
    p.desconto = 5;
    // The fraction is deliberate input for the rounding check: 4.6 must become 5, where cutting it
    // off would give 4.
    p.ipi = 4.6;
    p.cstIpiDefault = "50";
    p.pesoL = 0.5;
    p.pesoB = 0.6;
    return p;
}

// The customer is in PE while parameters() puts the company in CE, so by default the two states
// differ. No other line codes and no price table are set.
AddMaterialContext context()
{
    AddMaterialContext c;
    c.customerTipo = "R";
    c.customerUf = "PE";
    c.margemNegociacao = 10;
    c.descontoVendedor = 5;
    c.tipoLancamentoText = "Pedido de Venda";
    return c;
}

OrderParameters parameters()
{
    OrderParameters p;
    p.companyUf = "CE";
    return p;
}

} // namespace

TEST(AddMaterial, PricesTheLineFromProductAndDefinitions)
{
    Catalogue catalogue;
    catalogue.products.insert("000123", parafuso());
    MaterialLine line;
    // The result is an optional refusal, so false is success.
    ASSERT_FALSE(addMaterialCodigo(line, "000123", context(), catalogue, parameters()));
    EXPECT_EQ(line.codigo, "000123");
    EXPECT_DOUBLE_EQ(valueOf(line.unitario), 10);
    EXPECT_DOUBLE_EQ(line.prVendaDefault, 10);
    EXPECT_DOUBLE_EQ(valueOf(line.descCli), 10);
    EXPECT_DOUBLE_EQ(valueOf(line.descVend), 5);
    EXPECT_DOUBLE_EQ(line.percentualCusto, 5);
    EXPECT_DOUBLE_EQ(valueOf(line.ipi), 5); // rounded to a whole number
    EXPECT_EQ(line.cstIpi, "50");
    // Origin 0 is the result for a product without imported raw material and a default CFOP of
    // 5102; the imported cases further down give other origins.
    EXPECT_EQ(line.cst, "0");
    EXPECT_DOUBLE_EQ(valueOf(line.icms), 18);
    EXPECT_DOUBLE_EQ(line.icmsst, 17);
    EXPECT_EQ(line.cfopMater, "5102");
    EXPECT_EQ(line.codigoTributario, "00");
    EXPECT_EQ(line.cstIcms, "00");
    EXPECT_EQ(line.csosn, "101");
    EXPECT_EQ(line.cstPis, "01");
    EXPECT_EQ(line.requerNatureza, "Sim"); // what the situation of that CST asks
    EXPECT_DOUBLE_EQ(valueOf(line.aliqCofins), 7.6);
    // Neither quantity was supplied: a newly added material starts at one.
    EXPECT_DOUBLE_EQ(line.qtdePecas, 1);
    EXPECT_DOUBLE_EQ(valueOf(line.qtde), 1);

    // With IPI suspended, the product's own rate of 4.6 and its code 50 are both overridden,
    // giving 0 and 55.
    AddMaterialContext suspended = context();
    suspended.suspensaoIpi = true;
    MaterialLine other;
    ASSERT_FALSE(addMaterialCodigo(other, "000123", suspended, catalogue, parameters()));
    EXPECT_DOUBLE_EQ(valueOf(other.ipi), 0);
    EXPECT_EQ(other.cstIpi, "55");
}

TEST(AddMaterial, RefusalsInTheirOrder)
{
    using Box = MaterialRefusal::Box;
    using Then = MaterialRefusal::Then;
    // A case starts from the inputs that succeed and arrange() spoils them. An expected refusal
    // written with only a message also checks the default box and follow-up action.
    struct Case {
        const char *name;
        std::function<void(Catalogue &, AddMaterialContext &, OrderParameters &)> arrange;
        MaterialRefusal expected;
    };
    // Compared character by character, including the \n\r after the first line and the \r\n after
    // the others. The values come from parafuso() and context(), so changing those helpers changes
    // this text.
    const QString icmsText = "Não existe Definição do ICMS para a Natureza de Operação: Pedido de Venda !\n\r"
                             "Material   : 000123-PARAFUSO\r\nDefinição  : 01\r\nUF         : PE\r\nTipo       : R\r\nAverigue!";
    const Case cases[] = {
        {"already on another line", [](Catalogue &, AddMaterialContext &c, OrderParameters &) { c.otherLineCodes = {"000123"}; },
         {"Material já lançado, averigue!"}},
        {"customer without type", [](Catalogue &, AddMaterialContext &c, OrderParameters &) { c.customerTipo.clear(); },
         {"Selecione corretamente o Destinatário. Averigue!", Box::Information, Then::FirstTab}},
        {"class prices without table",
         [](Catalogue &, AddMaterialContext &, OrderParameters &p) { p.tabelaPrecosPorClasse = true; },
         {"Selecione primeiramente a Tabela de Preços!", Box::Information, Then::PriceTableCombo}},
        {"unknown code", [](Catalogue &k, AddMaterialContext &, OrderParameters &) { k.products.clear(); },
         {"Código \"000123\" não encontrado! Averigue.", Box::Error}},
        {"inactive", [](Catalogue &k, AddMaterialContext &, OrderParameters &) { k.products["000123"].inativo = true; },
         {"Este código de Produto não pode ser utilizado. Está INATIVO!", Box::Information, Then::Abort}},
        {"no ICMS base", [](Catalogue &k, AddMaterialContext &, OrderParameters &) { k.products["000123"].definicaoBC.clear(); },
         {"Este Produto está sem a Definição do ICMS! Averigue!"}},
        {"table without percentage",
         [](Catalogue &, AddMaterialContext &, OrderParameters &p) { p.utilizaTabelaPrecos = true; },
         {"Tabela de Preços sem o Percentual!\r\nAverigue."}},
        {"class without item",
         [](Catalogue &, AddMaterialContext &c, OrderParameters &p) {
             // A table has to be chosen here, since class prices without one are already refused
             // by the case that sends the user to the price table combo.
             p.utilizaTabelaPrecos = p.tabelaPrecosPorClasse = true;
             c.tabela = "001";
         },
         {"Produto sem Classe ou Tabela incompatível.\r\nO desconto não pode ser determinado!\r\nAverigue."}},
        {"no ICMS definition", [](Catalogue &k, AddMaterialContext &, OrderParameters &) { k.icms.reset(); }, {icmsText}},
        {"imported without rate",
         [](Catalogue &k, AddMaterialContext &, OrderParameters &) {
             // The rate is only demanded once the product is marked as using imported raw
             // material, so both changes are needed to reach this refusal.
             k.products["000123"].usaMateriaPrimaImportada = true;
             k.icms->aliqIcmsImportacao = 0.5; // as a whole number: 0
         },
         {"Alíquota de ICMS Importação não definida. Averigue!"}},
        {"no PIS/COFINS definition", [](Catalogue &k, AddMaterialContext &, OrderParameters &) { k.pisCofins.reset(); },
         {"Não existe Definição do PIS/COFINS para a Natureza de Operação: Pedido de Venda !\n\r"
          "Material   : 000123-PARAFUSO\r\nDefinição  : 01\r\nAverigue!"}},
    };
    for (const Case &c : cases) {
        // Built anew for each case so that nothing arrange() changed carries over to the next.
        Catalogue catalogue;
        catalogue.products.insert("000123", parafuso());
        AddMaterialContext order = context();
        OrderParameters p = parameters();
        c.arrange(catalogue, order, p);
        MaterialLine line;
        // A marker value: a refused code must leave the line's previous code in place.
        line.codigo = "untouched";
        const auto refusal = addMaterialCodigo(line, "000123", order, catalogue, p);
        // Stops the test before the refusal is dereferenced below; the name tells which case
        // failed.
        ASSERT_TRUE(refusal) << c.name;
        EXPECT_EQ(refusal->message, c.expected.message) << c.name;
        EXPECT_EQ(refusal->box, c.expected.box) << c.name;
        EXPECT_EQ(refusal->then, c.expected.then) << c.name;
        EXPECT_EQ(line.codigo, "untouched") << c.name;
    }
}

TEST(AddMaterial, OriginAndRateOfImportedRawMaterial)
{
    struct Case {
        double percentFci;
        QString customerUf, customerTipo, origin;
        double icms;
    };
    // The origin depends on the percentage, with the limits belonging to the lower band: 40 gives
    // 5, 40.01 and 70 give 3, 70.01 gives 8. The rate depends on the customer: in CE, the
    // company's state, it is the import rate, while in PE type C gets 17 and type R gets 12.
    const Case cases[] = {
        {40, "CE", "R", "5", 4},    {40.01, "CE", "R", "3", 4}, {70, "CE", "R", "3", 4},
        {70.01, "CE", "R", "8", 4}, {40, "PE", "C", "5", 17},   {40, "PE", "R", "5", 12},
    };
    for (const Case &c : cases) {
        Catalogue catalogue;
        ProductRow product = parafuso();
        product.usaMateriaPrimaImportada = true;
        product.percentFci = c.percentFci;
        catalogue.products.insert("000123", product);
        // The import rate is cut to a whole number, not rounded: 4.9 counts as 4, unlike the IPI
        // rate, where 4.6 becomes 5.
        catalogue.icms->aliqIcmsImportacao = 4.9;
        AddMaterialContext order = context();
        order.customerUf = c.customerUf;
        order.customerTipo = c.customerTipo;
        MaterialLine line;
        ASSERT_FALSE(addMaterialCodigo(line, "000123", order, catalogue, parameters())) << c.percentFci;
        EXPECT_EQ(line.cst, c.origin) << c.percentFci;
        EXPECT_DOUBLE_EQ(valueOf(line.icms), c.icms) << c.percentFci << c.customerUf.toStdString();
    }

    Catalogue imports;
    imports.products.insert("000123", parafuso());
    // The default CFOP is the only difference from the first pricing test, and it alone turns the
    // origin from 0 to 1; the product is not marked as using imported raw material.
    imports.icms->cfopDefault = "3102";
    MaterialLine line;
    ASSERT_FALSE(addMaterialCodigo(line, "000123", context(), imports, parameters()));
    EXPECT_EQ(line.cst, "1");
}

// Without automatic numbering the code is returned as typed. With it, zeros are added on the left
// up to the configured number of digits, so "123" with 6 digits gets three zeros.
TEST(AddMaterial, CodesArePaddedWhenProductsAreNumbered)
{
    OrderParameters p;
    EXPECT_EQ(materialCodeAsTyped("123", p), "123");
    p.autoNumeracaoProdutos = true;
    p.qtdeDigitosMaterial = 6;
    EXPECT_EQ(materialCodeAsTyped("123", p), "000123");
}
