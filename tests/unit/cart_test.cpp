/*
 * Tests the cart from its pure arithmetic up to its grid. The CartFigures tests call the
 * calculation directly on a hand-made row; the others load a CartPresenter from the lines of an
 * open order, change it, and send it back with enviaItens. Edits return a CartOutcome that is
 * empty when accepted and holds the refusal otherwise, so ASSERT_FALSE means success there, while
 * remove, restore and enviaItens return true for it. Order and cart share one database, session,
 * message service and stock dialog, all scripted or local.
 */
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "orders/cart.h"
#include "orders/cartmodel.h"
#include "orders/cartpresenter.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderitemspresenter.h"
#include "store/audit.h"
#include "support/orderfixture.h"
#include "support/productfixture.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace fv;
using namespace fv::orders;
using Kind = ScriptedMessageService::Kind;

namespace {

// A row as the order's pricing would leave it: tax code "00", origin "0", in stock location "01".
CartRow pricedRow(double unitario, double qtde)
{
    // The discounts are not set and the rates are 0, so a test sees just the effect of the fields
    // it sets itself.
    CartRow row;
    row.codigo = "10001";
    row.descricao = "CAFE 500G";
    row.unitario = unitario;
    row.prVendaDefault = unitario;
    row.qtde = qtde;
    row.codigoTributario = "00";
    row.cstIcms = "00";
    row.cstIpi = "50";
    row.cst = "0";
    row.ipi = 0.0;
    row.icms = 0.0;
    row.mva = 0.0;
    return row;
}

// The order entry over a local file in which the company is in MG and the
// customers in RJ: 00001 of type "R", 00002 of type "C", 00003 of type "R"
// with IPI suspension. Products 10001-10005 are ordinary (ICMS 12 %, IPI 5 %),
// 20030 and 20050 use imported raw material (30 % and 50 % imported content,
// import rate 4 %), 30001 is sold by weight (2,5 per piece, IPI 5 %), 40001 has no ICMS
// definition for these customers and 10009 is inactive.
class CartTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The company is chosen before the data is seeded and the order opened. The parent data
        // comes from the two helpers, and the script adds the products that differ in imported
        // content, weight or ICMS definition.
        session.empresaAtual = "010";
        test::seedSalesOperation(*db);
        test::seedPricedProducts(*db, "RJ");
        db->executeScript(
            u"INSERT INTO produto (codigo, descricao, unidade, pesoL, pesoB, ipi, precoVenda, desconto, comissao, "
            u"DefinicaoBC, DefinicaoPisCofins, CSTIPIDefault, UsaMateriaPrimaImportada, Percent_FCI, "
            u"CalculaQtdePorPeso, Ativo, TipoItem) VALUES "
            u"('10004', 'SAL 1KG', 'UN', 1, 1, 5, 3, 10, 2, 'DEF01', 'PC01', '50', 'Não', 0, 'Não', 'Sim', 'M'),"
            u"('10005', 'ARROZ 5KG', 'UN', 5, 5.1, 5, 25.9, 10, 2, 'DEF01', 'PC01', '50', 'Não', 0, 'Não', 'Sim', 'M'),"
            u"('20030', 'ROLAMENTO A', 'UN', 1, 1, 10, 50, 10, 2, 'DEF02', 'PC01', '50', 'Sim', 30, 'Não', 'Sim', 'M'),"
            u"('20050', 'ROLAMENTO B', 'UN', 1, 1, 10, 50, 10, 2, 'DEF02', 'PC01', '50', 'Sim', 50, 'Não', 'Sim', 'M'),"
            u"('30001', 'QUEIJO', 'KG', 2.5, 2.6, 5, 40, 10, 2, 'DEF01', 'PC01', '50', 'Não', 0, 'Sim', 'Sim', 'M'),"
            u"('40001', 'CAIXA', 'UN', 1, 1, 0, 8, 10, 2, 'DEF99', 'PC01', '50', 'Não', 0, 'Não', 'Sim', 'M');"
            u"INSERT INTO saldos (Codigo, Saldo_atual, Saldo_Reservado) VALUES ('10004', 100, 0), ('10005', 100, 0), "
            u"('20030', 100, 0), ('20050', 100, 0), ('30001', 100, 0), ('40001', 100, 0);"
            u"INSERT INTO basereduzitem VALUES (2, 'DEF01', 1, 'C', 'RJ', '00', 100, '6102', 0, 'A1', 12, NULL, 0, 0);"
            u"INSERT INTO basereduzitem VALUES (3, 'DEF02', 1, 'R', 'RJ', '00', 100, '6102', 0, 'A1', 12, 4, 0, 0);"
            u"INSERT INTO basereduzitem VALUES (4, 'DEF02', 1, 'C', 'RJ', '00', 100, '6102', 0, 'A1', 12, 4, 0, 0);"
            u"INSERT INTO cp (codigo, nome, apelido, uf, tp_cliente, SuspensaoIPI) VALUES "
            u"('00001', 'Mercearia Ana', 'Ana', 'RJ', 'R', 'Não'), ('00002', 'Casa Bia', 'Bia', 'RJ', 'C', 'Não'), "
            u"('00003', 'Loja Cid', 'Cid', 'RJ', 'R', 'Sim');");
        // The order has to be created, opened and given its customer in this sequence before lines
        // can be added. Customer 00001 is the default; tests that need another one set the header
        // and load the cart again.
        entry.create();
        ASSERT_EQ(entry.novo(), OrderEntryPresenter::Focus::OperationType);
        ASSERT_TRUE(entry.setHeaderValue("CP", "00001"));
        // Drops what opening the order may have shown, so that tests compare their own messages
        // alone.
        messages.clear();
    }

    // A line entered in the order entry as the user types it.
    void enter(OrderItemsPresenter &into, const QString &code, double qtde = 1)
    {
        // Setting the code already gives the line a quantity of 1, so setQtde is called just for
        // other values. An ASSERT that fails here leaves this helper but not the calling test.
        const int line = into.addLine();
        ASSERT_GE(line, 0);
        ASSERT_FALSE(into.setCodigo(line, code)) << messages.texts().join(" | ").toStdString();
        if (qtde != 1) {
            ASSERT_FALSE(into.setQtde(line, qtde)) << messages.texts().join(" | ").toStdString();
        }
    }

    // The cart loaded from an order holding `codes`; the stock dialog not yet shown.
    void loadWith(const QStringList &codes)
    {
        for (const QString &code : codes)
            enter(items, code);
        // Expects an order without lines beforehand. It also catches a line that enter could not
        // add, since the failure there does not stop this loop.
        ASSERT_EQ(items.lineCount(), codes.size());
        cart.load();
        // Entering the lines may have produced messages and dialogs. Both records start from
        // nothing, so a test can count what the cart itself causes.
        messages.clear();
        stockDialog.shown = 0;
    }

    int indexOf(const QString &code) const
    {
        // Positions move when rows are removed, so tests that do so look rows up by code. The
        // result is -1 when the code is not in the cart, which callers must not pass on as a row.
        for (int i = 0; i < cart.rowCount(); ++i)
            if (cart.row(i).codigo == code)
                return i;
        return -1;
    }

    QStringList orderCodes() const
    {
        QStringList codes;
        for (int i = 0; i < items.lineCount(); ++i)
            codes << items.line(i).codigo;
        return codes;
    }

    // The order of these members matters: each is built from references to those above it and
    // destroyed before them. The cart comes last because it uses the order entry, its items, the
    // database and the stock dialog.
    test::TestHome home;
    std::unique_ptr<store::Database> db =
        home.createDatabaseWithTables(test::orderEntryTables(test::pricedProductTables()));
    SessionSettings session = test::orderSession();
    ScriptedMessageService messages;
    store::Audit audit{*db, session, messages};
    OrderEntryPresenter entry{*db, messages, session, audit, nullptr};
    test::ScriptedStockDialog stockDialog;
    OrderItemsPresenter items{entry, *db, messages, session, stockDialog};
    CartPresenter cart{entry, items, *db, messages, stockDialog};
};

// Prices by class: table T01 gives class A 10 %, 5 % and 0 %, table T02
// gives class A 20 % and class B 8 %, table T03 has class A at 0 % and no
// class B; 10001 is of class A, 10002 of class B.
class CartByClassTest : public CartTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, as the updates below need its products and its open order.
        // T01 gives class A a cascade of 10, 5 and 0, that is 1 - 0.90 x 0.95 = 14.5 %.
        CartTest::SetUp();
        db->executeScript(u"UPDATE parametros SET UtilizaTabelaPrecos = 'Sim', TabelaPrecosPorClasse = 'Sim';"
                          u"UPDATE produto SET Classe = 'A' WHERE codigo IN ('10001', '10003');"
                          u"UPDATE produto SET Classe = 'B' WHERE codigo = '10002';"
                          u"INSERT INTO tabelaprecos (Codigo, Descricao) VALUES ('T01', 'Atacado'), ('T02', 'Varejo'), "
                          u"('T03', 'Zero');"
                          u"INSERT INTO tabelaprecositens (ID, Codigo, Classe, Desc1, Desc2, Desc3) VALUES "
                          u"(1, 'T01', 'A', 10, 5, 0), (2, 'T01', 'B', 10, 0, 0), (3, 'T02', 'A', 20, 0, 0), (4, "
                          u"'T02', 'B', 8, 0, 0), "
                          u"(5, 'T03', 'A', 0, 0, 0);");
        // The parameters changed after the order was opened, so the items are reloaded before the
        // table is set in the header.
        items.reload();
        ASSERT_TRUE(entry.setHeaderValue("Tabela", "T01"));
    }
};

} // namespace

TEST(CartFigures, CascadeNetPriceAndTotalAreTheOrderLinesOwn)
{
    CartContext context;
    CartRow row = pricedRow(10.00, 3);
    row.descCli = 10.0;
    row.descVend = 5.0;
    row.descMater = 0.0;
    // Discounts are applied one after the other, not added: 10 % and then 5 % leave 0.855 of the
    // price, a total discount of 14.5 % and not 15 %. So 10.00 becomes 8.55, and three of them
    // 25.65.
    const CartFigures f = cartFigures(row, 1, context);
    EXPECT_NEAR(f.descTotal, 14.5, 1e-9);
    EXPECT_DOUBLE_EQ(f.unitarioLiquido, 8.55);
    EXPECT_DOUBLE_EQ(f.total, 25.65);

    // The net price is rounded to the unit price's digits before the total.
    context.parameters.qtdeDigitosUnitario = 3;
    row.unitario = 10.005;
    // 10.005 x 0.855 = 8.554275, which three digits make 8.554. Three of them are 25.662, and the
    // total is kept at two digits, 25.66.
    EXPECT_DOUBLE_EQ(cartFigures(row, 1, context).unitarioLiquido, 8.554);
    EXPECT_DOUBLE_EQ(cartFigures(row, 1, context).total, 25.66);
}

TEST(CartFigures, TaxesAsTheCartShowsThem)
{
    // Each case has a base of 100, so a plain tax amount equals its rate. Here mva is the
    // percentage of the price that forms the ST base: 140 makes a base of 140, not 240. With 18 %
    // that gives 25.20, and less the 12 of own ICMS it leaves 13.20. An IPI of 10 raises the base
    // to 110 x 1.4 = 154, hence 27.72 - 12 = 15.72.
    const struct {
        const char *what;
        QString cstIcms;
        double ipi, icms, mva, icmsst;
        QString uf;
        bool cargaLiquida;
        double valorIpi, valorIcms, valorIcmsSt;
    } cases[] = {
        {"taxed ICMS and IPI", "00", 5, 12, 0, 0, "RJ", false, 5, 12, 0},
        {"untaxed situation", "40", 5, 12, 140, 18, "RJ", false, 0, 0, 0},
        {"ST over MVA less own ICMS", "10", 0, 12, 140, 18, "RJ", false, 0, 12, 13.2},
        {"ST base always holds the IPI", "10", 10, 12, 140, 18, "RJ", false, 10, 12, 15.72},
        // 7,20 of ST against 12 of own ICMS: nothing is added (not the 4,80 of the difference turned round).
        {"own ICMS above the ST", "10", 0, 12, 40, 18, "RJ", false, 0, 12, 0},
        {"net load in CE", "60", 0, 0, 0, 18, "CE", true, 0, 0, 18},
        {"net load only in CE", "60", 0, 0, 140, 18, "RJ", true, 0, 0, 25.2},
    };
    for (const auto &c : cases) {
        CartContext context;
        context.uf = c.uf;
        // The net load needs both this parameter and the state CE. There 18 % falls on the price
        // itself, giving 18; in another state the parameter has no effect and the MVA base gives
        // 25.20.
        context.parameters.calculoIcmsStCargaLiquida = c.cargaLiquida;
        CartRow row = pricedRow(100, 1);
        row.cstIcms = c.cstIcms;
        row.ipi = c.ipi;
        row.icms = c.icms;
        row.mva = c.mva;
        row.icmsst = c.icmsst;
        const CartFigures f = cartFigures(row, 1, context);
        EXPECT_DOUBLE_EQ(f.total, 100) << c.what;
        EXPECT_DOUBLE_EQ(f.valorIpi, c.valorIpi) << c.what;
        EXPECT_DOUBLE_EQ(f.valorIcms, c.valorIcms) << c.what;
        EXPECT_NEAR(f.valorIcmsSt, c.valorIcmsSt, 1e-9) << c.what;
        // Own ICMS is part of the price, so just the IPI and the ST are added on top of the total.
        EXPECT_NEAR(f.totalImp, 100 + c.valorIpi + c.valorIcmsSt, 1e-9) << c.what;
    }
}

TEST(CartFigures, StatusAgainstTheMaximumOnlyWithTablesByClass)
{
    CartRow row = pricedRow(10, 1);
    row.descCli = 10.0;
    row.descVend = 5.0;
    CartContext context;
    // Without tables by class the status stays empty, whatever the discount.
    EXPECT_EQ(cartFigures(row, 1, context).statusDescontoMax, "");
    context.parameters.utilizaTabelaPrecos = context.parameters.tabelaPrecosPorClasse = true;
    // The row's discounts cascade to 14.5 %. A maximum of exactly 14.5 is respected and gives N,
    // while 14.49 is exceeded and gives C, so the comparison has to tolerate floating-point noise
    // without hiding a hundredth.
    row.desctoMaxDefault = 14.5;
    EXPECT_EQ(cartFigures(row, 1, context).statusDescontoMax, "N");
    row.desctoMaxDefault = 14.49;
    EXPECT_EQ(cartFigures(row, 1, context).statusDescontoMax, "C");
}

TEST(CartFigures, CaptionInBrazilianMoney)
{
    CartTotals totals;
    totals.count = 3;
    // The caption shows the total with its taxes: 1200.50 + 30.01 + 4.05 = 1234.56.
    totals.total = 1200.5;
    totals.valorIpi = 30.01;
    totals.valorIcmsSt = 4.05;
    EXPECT_EQ(cartCaption(totals), "[F6] - Carrinho de Compras - (3)  -  R$ 1.234,56");
    EXPECT_EQ(cartCaption({}), "[F6] - Carrinho de Compras - (0)  -  R$ 0,00");
}

TEST_F(CartTest, LoadsTheOrderLinesUnchangedAndNumbersThemByPosition)
{
    enter(items, "10001", 2);
    enter(items, "10002");
    items.addLine(); // an empty line is not mirrored, and would shift positions
    cart.load();
    ASSERT_EQ(cart.rowCount(), 2);
    // Loading also leaves the order with its two real lines, so cart row i and order line i stay
    // side by side.
    EXPECT_EQ(items.lineCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const CartRow &row = cart.row(i);
        const MaterialLine &line = items.line(i);
        // Rows that mirror an order line carry its position as a negative id, -1 for the first.
        // Products added in the cart get positive ids, so the two kinds cannot collide and sending
        // can tell them apart.
        EXPECT_EQ(row.id, -(i + 1));
        EXPECT_EQ(row.state, CartRowState::Unmodified);
        EXPECT_EQ(row.codigo, line.codigo);
        EXPECT_EQ(row.qtde, line.qtde);
        // The cart shows the figures the order computed for the same line.
        const CartFigures f = cart.figures(i);
        EXPECT_DOUBLE_EQ(f.total, line.figures.total);
        EXPECT_DOUBLE_EQ(f.valorIpi, line.figures.valorIpi);
        EXPECT_DOUBLE_EQ(f.valorIcms, line.figures.valorIcms);
        EXPECT_EQ(f.item, i + 1);
    }
    EXPECT_FALSE(cart.cart().changed());
    EXPECT_FALSE(cart.cart().hasChanges());
    // 40,00 + 7,50 and their IPI of 2,00 and 0,38.
    EXPECT_EQ(cart.caption(), "[F6] - Carrinho de Compras - (2)  -  R$ 49,88");
}

TEST_F(CartTest, AddedProductsTakeOriginAndRatesByImportedContentAndCustomer)
{
    const struct {
        QString customer, code;
        QString cst;
        double icms;
    } cases[] = {
        {"00002", "20030", "5", 17}, // 30 % imported, type C in another state
        {"00001", "20030", "5", 12}, // the same for type R
        {"00001", "20050", "3", 4},  // 50 %: the definition's import rate
        {"00002", "10001", "0", 12}, // no imported raw material: the definition's rate
    };
    for (const auto &c : cases) {
        // The customer's type and state decide the rates, and the cart takes them over when it
        // loads. The order has no lines, so each load gives an empty cart, the product lands in
        // row 0 and its id starts again at 1.
        ASSERT_TRUE(entry.setHeaderValue("CP", c.customer));
        cart.load();
        ASSERT_FALSE(cart.adicionaAoCarrinho(c.code)) << messages.texts().join(" | ").toStdString();
        const CartRow &row = cart.row(0);
        EXPECT_EQ(row.cst, c.cst) << c.customer.toStdString() << " " << c.code.toStdString();
        EXPECT_DOUBLE_EQ(valueOf(row.icms), c.icms) << c.customer.toStdString() << " " << c.code.toStdString();
        EXPECT_EQ(row.state, CartRowState::Inserted);
        EXPECT_EQ(row.id, 1);
    }
}

TEST_F(CartTest, AddedProductIsPricedFromProductAndDefinition)
{
    cart.load();
    ASSERT_FALSE(cart.adicionaAoCarrinho("10002"));
    const CartRow &row = cart.row(0);
    EXPECT_EQ(row.descricao, "ACUCAR 1KG");
    EXPECT_DOUBLE_EQ(valueOf(row.unitario), 7.5);
    EXPECT_DOUBLE_EQ(row.prVendaDefault, 7.5);
    // A new row starts with one piece and a quantity of one.
    EXPECT_DOUBLE_EQ(valueOf(row.qtdePecas), 1);
    EXPECT_DOUBLE_EQ(valueOf(row.qtde), 1);
    EXPECT_DOUBLE_EQ(valueOf(row.ipi), 5);
    EXPECT_EQ(row.cstIpi, "50");
    EXPECT_EQ(row.codigoTributario, "00");
    EXPECT_EQ(row.cstIcms, "00");
    EXPECT_EQ(row.local, "01");
    EXPECT_EQ(stockDialog.shown, 0); // enough stock: the dialog stays shut
    EXPECT_TRUE(cart.cart().changed());
    // 7.50 plus 5 % IPI of 0.375, rounded to 0.38, makes 7.88.
    EXPECT_EQ(cart.caption(), "[F6] - Carrinho de Compras - (1)  -  R$ 7,88");
}

TEST_F(CartTest, IpiSuspensionGivesEveryAddedProductNoIpi)
{
    ASSERT_TRUE(entry.setHeaderValue("CP", "00003"));
    cart.load();
    // An ordinary product and an imported one with a different IPI rate: the customer's suspension
    // overrides both, and the tax situation changes to 55 along with the rate.
    for (const QString code : {"10001", "20050"}) {
        ASSERT_FALSE(cart.adicionaAoCarrinho(code));
        const CartRow &row = cart.row(cart.rowCount() - 1);
        EXPECT_DOUBLE_EQ(valueOf(row.ipi), 0) << code.toStdString();
        EXPECT_EQ(row.cstIpi, "55") << code.toStdString();
        EXPECT_DOUBLE_EQ(cart.figures(cart.rowCount() - 1).valorIpi, 0);
    }
}

TEST_F(CartTest, RefusedProductsLeaveTheCartAsItWas)
{
    // This product has an empty ICMS definition, unlike 40001, which names a definition without a
    // rule for the customer. The two give different messages.
    db->execute(u"INSERT INTO produto (codigo, descricao, DefinicaoBC, Ativo, TipoItem, precoVenda) VALUES "
                u"('40002', 'SEM BASE', '', 'Sim', 'M', 1)");
    loadWith({"10001"});
    // Gives the cart one row mirrored from the order and one added here, so that the duplicate
    // check is tried against both kinds.
    ASSERT_FALSE(cart.adicionaAoCarrinho("10002"));
    messages.clear();
    const struct {
        QString code;
        QString message;
    } cases[] = {
        {"10002", "Material já lançado, averigue!"},
        {"10001", "Material já lançado, averigue!"},
        {"10009", "Este código de Produto não pode ser utilizado. Está INATIVO!"},
        {"40002", "Este Produto está sem a Definição do ICMS! Averigue!"},
        {"40001", "Não existe Definição do ICMS para a Natureza de Operação!\n\rMaterial   : 40001-CAIXA\r\n"
                  "Definição  : DEF99\r\nUF         : RJ\r\nTipo       : R\r\nAverigue!"},
    };
    for (const auto &c : cases) {
        messages.clear();
        const CartOutcome refusal = cart.adicionaAoCarrinho(c.code);
        ASSERT_TRUE(refusal) << c.code.toStdString();
        EXPECT_EQ(refusal->message, c.message);
        // A refusal is returned to the caller and also shown once, as an information. Neither path
        // may add a row.
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_EQ(messages.shown().first().kind, Kind::Information);
        EXPECT_EQ(messages.shown().first().text, c.message);
        EXPECT_EQ(cart.rowCount(), 2) << c.code.toStdString();
    }
    EXPECT_EQ(cart.row(1).codigo, "10002");
    EXPECT_EQ(cart.row(1).id, 1);
}

TEST_F(CartByClassTest, AddedProductTakesTheClassDiscountsOfTheCartsTable)
{
    // No price table has a line for class C, so this product's discount cannot be determined.
    db->execute(u"UPDATE produto SET Classe = 'C' WHERE codigo = '10004'");
    cart.load();
    ASSERT_TRUE(cart.tabelaEnabled());
    ASSERT_FALSE(cart.adicionaAoCarrinho("10001"));
    // The whole cascade of the table goes into the first discount as one figure, 14.5 %, and the
    // other two start at 0. The same figure is the row's maximum, so an untouched row is exactly
    // at the limit and its status is N.
    EXPECT_NEAR(valueOf(cart.row(0).descCli), 14.5, 1e-9);
    EXPECT_NEAR(cart.row(0).desctoMaxDefault, 14.5, 1e-9);
    EXPECT_DOUBLE_EQ(valueOf(cart.row(0).descVend), 0);
    EXPECT_DOUBLE_EQ(valueOf(cart.row(0).descMater), 0);
    EXPECT_EQ(cart.figures(0).statusDescontoMax, "N");

    const CartOutcome noClass = cart.adicionaAoCarrinho("10004");
    ASSERT_TRUE(noClass);
    EXPECT_EQ(noClass->message,
              "Produto sem Classe ou Tabela incompatível.\r\nO desconto não pode ser determinado!\r\nAverigue.");
    EXPECT_EQ(cart.rowCount(), 1);

    // The cart reads its table from the order's header when it loads, so the header is changed
    // first. In T03 class A has a line, but with 0 %, which is refused as a missing percentage.
    ASSERT_TRUE(entry.setHeaderValue("Tabela", "T03"));
    cart.load();
    const CartOutcome zero = cart.adicionaAoCarrinho("10003");
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->message, "Tabela de Preços sem o Percentual!\r\nAverigue.");
    EXPECT_EQ(cart.rowCount(), 0);
}

TEST_F(CartByClassTest, AnotherTableResetsEveryRowsDiscounts)
{
    loadWith({"10001", "10002"});
    // Gives each row a discount of its own, so that the change of table has something to reset.
    ASSERT_FALSE(cart.setDescVend(0, 2));
    ASSERT_FALSE(cart.setDescMater(1, 3));
    ASSERT_FALSE(cart.setTabela("T02"));
    EXPECT_EQ(cart.cart().context().tabela, "T02");
    // T02 gives 20 % to class A and 8 % to class B, in the order of the two products.
    const double expected[] = {20, 8};
    for (int i = 0; i < 2; ++i) {
        const CartRow &row = cart.row(i);
        EXPECT_DOUBLE_EQ(valueOf(row.descCli), expected[i]);
        EXPECT_DOUBLE_EQ(row.desctoMaxDefault, expected[i]);
        EXPECT_DOUBLE_EQ(valueOf(row.descVend), 0);
        EXPECT_DOUBLE_EQ(valueOf(row.descMater), 0);
        EXPECT_EQ(row.state, CartRowState::Modified);
    }

    // T03 gives class A no discount at all (and has no class B): no row
    // changes, the table stays.
    messages.clear();
    // The new table is tried on the rows before one is changed: neither the rows nor the table in
    // the context move, and a single message is shown although neither class gets a discount.
    const CartOutcome refusal = cart.setTabela("T03");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message, "Tabela de Preços sem o Percentual!\r\nAverigue.");
    EXPECT_EQ(messages.texts(), QStringList{refusal->message});
    EXPECT_EQ(cart.cart().context().tabela, "T02");
    EXPECT_DOUBLE_EQ(valueOf(cart.row(0).descCli), 20);
    EXPECT_DOUBLE_EQ(valueOf(cart.row(1).descCli), 8);
}

TEST_F(CartTest, TypedQuantitiesAndPieces)
{
    loadWith({"10001", "30001"});
    // Not a number, or below 0, as quantity or as pieces: refused, the row as it was.
    const struct {
        // A pointer to the setter lets the same cases run through the quantity and the pieces.
        // Both take a QVariant, so numbers and text as typed can stand side by side.
        CartOutcome (CartPresenter::*set)(int, const QVariant &);
        QVariant typed;
        const char *message;
    } refused[] = {
        {&CartPresenter::setQtde, "abc", "\"abc\" não é um número válido."},
        {&CartPresenter::setQtde, -2.0, "O Campo QTDE não pode ser nulo."},
        {&CartPresenter::setQtde, "-0,5", "O Campo QTDE não pode ser nulo."},
        {&CartPresenter::setQtdePecas, -1.0, "O Campo QTDE não pode ser nulo."},
    };
    // Goes over the ordinary product and the weight-based one, as the two derive their quantity in
    // different ways.
    for (int row = 0; row < 2; ++row) {
        const CartRow before = cart.row(row);
        for (const auto &r : refused) {
            messages.clear();
            const CartOutcome refusal = (cart.*r.set)(row, r.typed);
            ASSERT_TRUE(refusal) << row << " " << r.typed.toString().toStdString();
            EXPECT_EQ(refusal->message, r.message);
            EXPECT_EQ(messages.texts(), QStringList{refusal->message});
            EXPECT_EQ(cart.row(row).qtde, before.qtde);
            EXPECT_EQ(cart.row(row).qtdePecas, before.qtdePecas);
        }
    }
    // A refused edit must not mark the cart as touched, or closing would ask about changes that do
    // not exist.
    EXPECT_FALSE(cart.cart().changed());

    // Brazilian typing; pieces are the quantity, or pieces × net weight.
    ASSERT_FALSE(cart.setQtde(0, "1,5"));
    EXPECT_DOUBLE_EQ(valueOf(cart.row(0).qtde), 1.5);
    ASSERT_FALSE(cart.setQtdePecas(0, 3));
    EXPECT_DOUBLE_EQ(valueOf(cart.row(0).qtde), 3);
    // 4 pieces at a net weight of 2.5 make a quantity of 10; for the ordinary product in row 0 the
    // 3 pieces were the quantity itself.
    ASSERT_FALSE(cart.setQtdePecas(1, 4));
    EXPECT_DOUBLE_EQ(valueOf(cart.row(1).qtde), 10);
    EXPECT_EQ(cart.row(1).state, CartRowState::Modified);
    EXPECT_TRUE(cart.cart().changed());

    // 0 is a quantity like any other (only a missing or negative one is not):
    // typed, or made from 0 pieces; nothing is asked of the stock for it.
    messages.clear();
    stockDialog.shown = 0;
    ASSERT_FALSE(cart.setQtde(0, "0"));
    EXPECT_DOUBLE_EQ(valueOf(cart.row(0).qtde), 0);
    ASSERT_FALSE(cart.setQtdePecas(1, 0.0));
    EXPECT_DOUBLE_EQ(valueOf(cart.row(1).qtde), 0);
    EXPECT_DOUBLE_EQ(valueOf(cart.row(1).qtdePecas), 0);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(stockDialog.shown, 0);
    EXPECT_DOUBLE_EQ(cart.cart().totals().total, 0);

    // And so the order takes it.
    ASSERT_TRUE(cart.enviaItens()) << messages.texts().join(" | ").toStdString();
    ASSERT_EQ(orderCodes(), (QStringList{"10001", "30001"}));
    EXPECT_DOUBLE_EQ(valueOf(items.line(0).qtde), 0);
    EXPECT_DOUBLE_EQ(valueOf(items.line(1).qtde), 0);
}

TEST_F(CartTest, QuantitiesAreAskedOfTheStock)
{
    loadWith({"10001"});
    // Beyond the 100 in stock the dialog opens and its answer is taken.
    stockDialog.quantities = {60};
    ASSERT_FALSE(cart.setQtde(0, 150));
    // 150 is more than there is, so the scripted dialog is shown once and its 60 replaces the
    // typed quantity.
    EXPECT_EQ(stockDialog.shown, 1);
    EXPECT_DOUBLE_EQ(valueOf(cart.row(0).qtde), 60);

    // An answer of nothing clears quantity and pieces.
    stockDialog.quantities = {0};
    ASSERT_FALSE(cart.setQtde(0, 500));
    EXPECT_DOUBLE_EQ(valueOf(cart.row(0).qtde), 0);
    EXPECT_DOUBLE_EQ(valueOf(cart.row(0).qtdePecas), 0);

    // A balance that cannot be read refuses the quantity.
    db->execute(u"DROP TABLE saldos");
    messages.clear();
    const CartOutcome refusal = cart.setQtde(0, 5);
    ASSERT_TRUE(refusal);
    ASSERT_EQ(messages.shown().size(), 1);
    // Unlike the refusals of typed values this one is shown as an error. The row keeps its 0 from
    // the step before, and the same failure stops a new product from being added.
    EXPECT_EQ(messages.shown().first().kind, Kind::Error);
    EXPECT_EQ(messages.shown().first().text, "Problemas tentando consultar o saldo. Averigue");
    EXPECT_DOUBLE_EQ(valueOf(cart.row(0).qtde), 0);
    EXPECT_EQ(cart.adicionaAoCarrinho("10002")->message, "Problemas tentando consultar o saldo. Averigue");
    EXPECT_EQ(cart.rowCount(), 1);
}

TEST_F(CartTest, DiscountsAreCheckedBeforeTheRowIsTaken)
{
    // The check of the maximum is switched on at the order's items, and the cart follows it.
    items.setMaximumDiscountChecked(true);
    loadWith({"10001"});
    ASSERT_FALSE(cart.setDescCli(0, "10"));
    EXPECT_NEAR(cart.figures(0).descTotal, 10, 1e-9);
    // The row already has 10 %, which is its maximum. Another 5 % would cascade to 14.5 %, so even
    // a small third discount is refused. The other cases fail on the value alone: negative, over
    // 100 or not a number.
    const struct {
        QVariant typed;
        QString message;
    } cases[] = {
        {"5",
         "O Valor do desconto é maior que o permitido para este item.\r\n10001-CAFE 500G - Desconto Máximo = 10 %"},
        {"-1", "O Campo DESCONTO não pode ser nulo."},
        {"101", "O desconto não pode passar de 100 %."},
        {"x", "\"x\" não é um número válido."},
    };
    for (const auto &c : cases) {
        const CartOutcome refusal = cart.setDescMater(0, c.typed);
        ASSERT_TRUE(refusal) << c.typed.toString().toStdString();
        EXPECT_EQ(refusal->message, c.message);
        EXPECT_DOUBLE_EQ(valueOf(cart.row(0).descMater), 0);
    }
}

TEST_F(CartTest, ClosingWithUnsentChangesAsksTwice)
{
    loadWith({"10001"});
    // A freshly loaded cart has nothing unsent and closes without a question.
    EXPECT_TRUE(cart.mayClose());
    EXPECT_TRUE(messages.shown().isEmpty());

    ASSERT_FALSE(cart.setQtde(0, 2));
    const QStringList both{"Existem alterações não enviadas para a tela de Pedidos. Sair mesmo assim?", "Tem certeza?"};
    // The second question comes only after a yes to the first, so asked is the number of texts
    // expected from the start of the list. Closing needs both answers to be yes.
    const struct {
        QList<bool> answers;
        bool closes;
        int asked;
    } cases[] = {{{false}, false, 1}, {{true, false}, false, 2}, {{true, true}, true, 2}};
    for (const auto &c : cases) {
        messages.clear();
        // The answers are queued before the call, as mayClose asks its questions straight away.
        for (const bool answer : c.answers)
            messages.answer(answer);
        EXPECT_EQ(cart.mayClose(), c.closes);
        EXPECT_EQ(messages.texts(), both.mid(0, c.asked));
    }
}

TEST_F(CartTest, RemoveAndRestoreAskFirst)
{
    loadWith({"10001", "10002"});
    messages.answer(false);
    // The question names the code and description of the row, and a no leaves the cart untouched.
    EXPECT_FALSE(cart.remove(1));
    EXPECT_EQ(messages.texts(), QStringList{"Remover o Material?\r\n10002-ACUCAR 1KG"});
    EXPECT_EQ(cart.rowCount(), 2);

    messages.answer(true);
    ASSERT_TRUE(cart.remove(1));
    ASSERT_EQ(cart.rowCount(), 1);
    // A removed row that came from the order is kept aside as Deleted, because sending still has
    // to delete its order item.
    ASSERT_EQ(cart.cart().deletedRows().size(), 1u);
    EXPECT_EQ(cart.cart().deletedRows()[0].codigo, "10002");
    EXPECT_EQ(cart.cart().deletedRows()[0].state, CartRowState::Deleted);
    EXPECT_TRUE(cart.cart().changed());
    // 20.00 plus 5 % IPI is what remains of the first product.
    EXPECT_EQ(cart.caption(), "[F6] - Carrinho de Compras - (1)  -  R$ 21,00");
}

TEST_F(CartTest, RestoreBringsBackTheCartAsLoaded)
{
    loadWith({"10001", "10002"});
    ASSERT_FALSE(cart.setQtde(0, 3));
    ASSERT_FALSE(cart.adicionaAoCarrinho("10003"));
    messages.answer(true);
    // After this the rows are 10001 and 10003; the next removal takes 10001 and leaves the added
    // product alone in the cart.
    ASSERT_TRUE(cart.remove(1));
    messages.answer(true);
    ASSERT_TRUE(cart.remove(0));
    ASSERT_EQ(cart.rowCount(), 1);

    // Even an emptied-out cart can go back.
    messages.answer(true);
    ASSERT_TRUE(cart.remove(0));
    messages.clear();
    messages.answer(false);
    EXPECT_FALSE(cart.restore());
    EXPECT_EQ(messages.texts(), QStringList{"Deseja restaurar o Carrinho ao estado inicial?"});
    EXPECT_EQ(cart.rowCount(), 0);

    messages.answer(true);
    // Restoring undoes the changed quantity, the added product and the removals together, and
    // clears the list of deleted rows, so a later send has nothing to delete.
    ASSERT_TRUE(cart.restore());
    ASSERT_EQ(cart.rowCount(), 2);
    EXPECT_EQ(cart.row(0).codigo, "10001");
    EXPECT_DOUBLE_EQ(valueOf(cart.row(0).qtde), 1);
    EXPECT_EQ(cart.row(1).state, CartRowState::Unmodified);
    EXPECT_FALSE(cart.cart().hasChanges());
    EXPECT_FALSE(cart.cart().changed());
    EXPECT_TRUE(cart.cart().deletedRows().empty());
}

TEST_F(CartTest, RemovedRowsDeleteTheirOrderItemsAsPositionsMoveUp)
{
    loadWith({"10001", "10002", "10003", "10004", "10005"});
    for (const int index : {1, 2}) { // cart rows 2 and 4 (4 is the third once 2 has gone)
        messages.answer(true);
        ASSERT_TRUE(cart.remove(index));
    }
    ASSERT_EQ(cart.cart().deletedRows().size(), 2u);
    // The ids keep the positions the lines had at load time, 2 and 4, although the second removal
    // was made at index 2.
    EXPECT_EQ(cart.cart().deletedRows()[0].id, -2);
    EXPECT_EQ(cart.cart().deletedRows()[1].id, -4);
    // Deleting the second order line moves the fourth up to third place. The send has to allow for
    // this shift, or it would delete 10005 or miss its line.
    ASSERT_TRUE(cart.enviaItens()) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(orderCodes(), (QStringList{"10001", "10003", "10005"}));
    EXPECT_FALSE(cart.cart().changed());
}

TEST_F(CartTest, NothingIsSentWithoutChanges)
{
    loadWith({"10001"});
    const double total = entry.document().header.value(u"Total").toDouble();
    ASSERT_FALSE(cart.adicionaAoCarrinho("10002"));
    messages.answer(true);
    ASSERT_TRUE(cart.remove(1)); // added and removed again: the order has nothing to take
    // changed() tells that the cart was touched since it was loaded, hasChanges() whether the
    // order has something to take. Here the two differ, as a row added and then removed leaves
    // nothing behind.
    EXPECT_TRUE(cart.cart().changed());
    EXPECT_FALSE(cart.cart().hasChanges());
    ASSERT_TRUE(cart.enviaItens());
    EXPECT_EQ(orderCodes(), QStringList{"10001"});
    EXPECT_DOUBLE_EQ(entry.document().header.value(u"Total").toDouble(), total);
    // The send succeeds without writing to the order, and clears the touched mark all the same.
    EXPECT_FALSE(cart.cart().changed());
}

TEST_F(CartTest, WithoutTheTablesPercentageNothingIsAddedAsTheOrderWouldRefuseIt)
{
    // Price tables used, not by class: the order's table gives its percentage.
    db->executeScript(u"UPDATE parametros SET UtilizaTabelaPrecos = 'Sim', TabelaPrecosPorClasse = 'Não';"
                      u"INSERT INTO tabelaprecos (Codigo, Descricao, Percentual) VALUES ('T05', 'Cinco', 5);");
    // The parameters were changed after the order was opened, so the items are reloaded before the
    // cart looks at them.
    items.reload();
    loadWith({});
    // The order has no table in its header yet, so there is no percentage to apply.
    const CartOutcome refusal = cart.adicionaAoCarrinho("10001");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message, "Tabela de Preços sem o Percentual!\r\nAverigue.");
    EXPECT_EQ(cart.rowCount(), 0);

    ASSERT_TRUE(entry.setHeaderValue("Tabela", "T05"));
    // The cart takes the table from the header on loading, so it is loaded again after T05 was
    // set. The order still has no lines, as the refused product went nowhere.
    loadWith({});
    ASSERT_FALSE(cart.adicionaAoCarrinho("10001"));
    ASSERT_TRUE(cart.enviaItens());
    EXPECT_EQ(orderCodes(), QStringList{"10001"});
}

TEST_F(CartTest, ALineTheOrderRefusesLeavesTheOrderAsBefore)
{
    // The cart reads no PIS/COFINS definition; the order's rules ask for one.
    db->execute(u"UPDATE produto SET DefinicaoPisCofins = 'PC99' WHERE codigo = '10004'");
    loadWith({"10001", "10002"});
    ASSERT_FALSE(cart.setQtde(0, 7));
    ASSERT_FALSE(cart.adicionaAoCarrinho("10004"));
    // A copy, not a reference, since the document itself is what the send may alter.
    const OrderDocument before = entry.document();
    messages.clear();
    // The change to 10001 would be accepted and the new 10004 is refused. The send works as a
    // whole, so the accepted part is undone with the rest.
    EXPECT_FALSE(cart.enviaItens());
    ASSERT_FALSE(messages.texts().isEmpty());
    EXPECT_TRUE(messages.texts().first().startsWith("Não existe Definição do PIS/COFINS"));
    EXPECT_EQ(orderCodes(), (QStringList{"10001", "10002"}));
    EXPECT_DOUBLE_EQ(valueOf(items.line(0).qtde), 1); // the changed line went back too
    EXPECT_EQ(entry.document().lines.size(), before.lines.size());
    EXPECT_DOUBLE_EQ(entry.document().header.value(u"Total").toDouble(), before.header.value(u"Total").toDouble());
    // The cart keeps its changes to mend and send again.
    EXPECT_TRUE(cart.cart().hasChanges());
    messages.answer(true);
    // Taking out the refused product is enough: the quantity of 7 is still waiting in the cart and
    // goes through on the second send.
    ASSERT_TRUE(cart.remove(2));
    ASSERT_TRUE(cart.enviaItens());
    EXPECT_DOUBLE_EQ(valueOf(items.line(0).qtde), 7);
}

TEST_F(CartByClassTest, TheOrderTakesTheCartsTable)
{
    loadWith({"10001"});
    ASSERT_FALSE(cart.setTabela("T02"));
    // The table has to reach the order's header as well as the lines, so that the 20 % stored in
    // the line agrees with the table the order names.
    ASSERT_TRUE(cart.enviaItens());
    EXPECT_EQ(entry.document().header.text(u"Tabela"), "T02");
    EXPECT_DOUBLE_EQ(valueOf(items.line(0).descCli), 20);
}

TEST_F(CartTest, SentCartBecomesTheOrdersOwnLines)
{
    // The cart starts from three lines and is then changed in each way it knows: a quantity, a
    // discount, a removal, an added product and an added product by weight.
    enter(items, "10001", 2);
    enter(items, "10002");
    enter(items, "10003");
    cart.load();
    messages.clear();
    ASSERT_FALSE(cart.setQtde(indexOf("10002"), 4));
    ASSERT_FALSE(cart.setDescMater(indexOf("10002"), "2,5"));
    messages.answer(true);
    ASSERT_TRUE(cart.remove(indexOf("10003")));
    ASSERT_FALSE(cart.adicionaAoCarrinho("10005"));
    ASSERT_FALSE(cart.setQtde(indexOf("10005"), 3));
    ASSERT_FALSE(cart.setDescCli(indexOf("10005"), 5));
    ASSERT_FALSE(cart.adicionaAoCarrinho("30001"));
    ASSERT_FALSE(cart.setQtdePecas(indexOf("30001"), 2));
    const int dialogs = stockDialog.shown;

    ASSERT_TRUE(cart.enviaItens()) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(stockDialog.shown, dialogs); // the cart answered the stock already
    // Lines the order already had keep their places; added products follow in the order they were
    // added.
    ASSERT_EQ(orderCodes(), (QStringList{"10001", "10002", "10005", "30001"}));
    EXPECT_TRUE(entry.hasPendingChanges());

    // The same lines typed straight into another order.
    OrderEntryPresenter direct{*db, messages, session, audit, nullptr};
    OrderItemsPresenter directItems{direct, *db, messages, session, stockDialog};
    direct.create();
    ASSERT_EQ(direct.novo(), OrderEntryPresenter::Focus::OperationType);
    ASSERT_TRUE(direct.setHeaderValue("CP", "00001"));
    enter(directItems, "10001", 2);
    enter(directItems, "10002", 4);
    // The order's desconto is the counterpart of the cart's descMater, which was set to 2.5 above.
    ASSERT_FALSE(directItems.setDesconto(1, "2,5"));
    enter(directItems, "10005", 3);
    ASSERT_FALSE(directItems.setDescCli(2, 5));
    enter(directItems, "30001");
    ASSERT_FALSE(directItems.setQtdePecas(3, 2));

    ASSERT_EQ(directItems.lineCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const MaterialLine &sent = items.line(i);
        const MaterialLine &typed = directItems.line(i);
        const std::string code = sent.codigo.toStdString();
        EXPECT_EQ(sent.codigo, typed.codigo);
        EXPECT_EQ(sent.qtde, typed.qtde) << code;
        EXPECT_DOUBLE_EQ(sent.qtdePecas, typed.qtdePecas) << code;
        // Compared with the quantity of the typed line: a sent line has its separated quantity
        // equal to the quantity ordered.
        EXPECT_DOUBLE_EQ(sent.qtdeSeparada, valueOf(typed.qtde)) << code;
        EXPECT_EQ(sent.descCli, typed.descCli) << code;
        EXPECT_EQ(sent.descVend, typed.descVend) << code;
        EXPECT_EQ(sent.desconto, typed.desconto) << code;
        EXPECT_EQ(sent.unitario, typed.unitario) << code;
        EXPECT_EQ(sent.cfopMater, typed.cfopMater) << code;
        EXPECT_EQ(sent.aliqPis, typed.aliqPis) << code;
        EXPECT_DOUBLE_EQ(sent.figures.total, typed.figures.total) << code;
        EXPECT_DOUBLE_EQ(sent.figures.valorIpi, typed.figures.valorIpi) << code;
        EXPECT_DOUBLE_EQ(sent.figures.valorIcms, typed.figures.valorIcms) << code;
        EXPECT_DOUBLE_EQ(sent.figures.valorPis, typed.figures.valorPis) << code;
        // The item's row carries the total as well as the computed figures, and the two have to
        // agree.
        EXPECT_DOUBLE_EQ(items.row(i).value(u"total").toDouble(), typed.figures.total) << code;
    }
    EXPECT_DOUBLE_EQ(valueOf(items.line(3).qtde), 5); // 2 pieces of 2,5
    EXPECT_DOUBLE_EQ(entry.document().header.value(u"SubTotal").toDouble(),
                     direct.document().header.value(u"SubTotal").toDouble());
    EXPECT_DOUBLE_EQ(entry.document().header.value(u"Total").toDouble(),
                     direct.document().header.value(u"Total").toDouble());

    // The cart mirrors the order again, nothing left to send.
    EXPECT_EQ(cart.rowCount(), 4);
    EXPECT_FALSE(cart.cart().hasChanges());
}

TEST_F(CartTest, GridEditsGoThroughThePresenter)
{
    loadWith({"10001"});
    // The model is built over the loaded cart, and an edit in a cell goes through the presenter's
    // checks: setData returns false for the refused -1 and the cell keeps its value.
    CartModel model(cart);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.headerData(CartModel::Pecas, Qt::Horizontal).toString(), "Peças");
    EXPECT_TRUE(model.flags(model.index(0, CartModel::Qtde)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, CartModel::Desc3)) & Qt::ItemIsEditable);
    // The unit price is shown but cannot be typed, while quantity and third discount can, as no
    // tables by class are in use.
    EXPECT_FALSE(model.flags(model.index(0, CartModel::Unitario)) & Qt::ItemIsEditable);

    EXPECT_FALSE(model.setData(model.index(0, CartModel::Qtde), "-1"));
    EXPECT_TRUE(model.setData(model.index(0, CartModel::Qtde), "3"));
    // Quantities are shown with three decimals and money with two. 3 at 20.00 make 60.00, and 5 %
    // of it is the 3,00 in the footer.
    EXPECT_EQ(model.data(model.index(0, CartModel::Qtde)).toString(), "3,000");
    EXPECT_EQ(model.data(model.index(0, CartModel::Total)).toString(), "60,00");
    EXPECT_EQ(model.data(model.index(0, CartModel::Status2)).toString(), "Modified");
    EXPECT_EQ(model.footer(CartModel::ValorIpi), "3,00");

    ASSERT_FALSE(cart.adicionaAoCarrinho("10002"));
    // The product was added through the presenter and not the model, so this also shows that the
    // model follows the cart. The footer of the code column counts the rows.
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.footer(CartModel::Codigo), "2");
}

TEST_F(CartByClassTest, OnlyTheSecondDiscountIsTypedWithTablesByClass)
{
    loadWith({"10001"});
    CartModel model(cart);
    EXPECT_FALSE(model.flags(model.index(0, CartModel::Desc1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, CartModel::Desc2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, CartModel::Desc3)) & Qt::ItemIsEditable);
    // T01 already gives class A its maximum of 14.5 %. Another 10 % cascades to 1 - 0.855 x 0.90 =
    // 23.05 %, which the cart accepts here but marks through the role the grid reads.
    ASSERT_FALSE(cart.setDescVend(0, 10));
    EXPECT_TRUE(model.data(model.index(0, CartModel::Codigo), CartModel::AboveMaximumDiscountRole).toBool());
}
