/*
 * Runs the catalogue's logic without a window: an OrderEntryPresenter opens an order, and a
 * CataloguePresenter then searches products for it, fills a cart and lists the customer's past
 * purchases. The fixture prepares the order, and a test that works with the catalogue calls
 * create(form) on it first. Filters and dates are set beforehand and take effect at the next
 * search, which answers with a Focus or a bool and leaves its texts in ScriptedMessageService. The
 * form settings carry the user's choices from one presenter to the next.
 */
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "lookups/lookupmodule.h"
#include "orders/cataloguepresenter.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderitemspresenter.h"
#include "presentation/querymodel.h"
#include "store/audit.h"
#include "store/formsettings.h"
#include "support/orderfixture.h"
#include "support/productfixture.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace fv;
using namespace fv::orders;
using Focus = products::ProductSearchPresenter::Focus;

namespace {

// A new order for customer 00002 (Padaria Ouro, MG) over the priced
// products: 10001 CAFE 500G, 10002 ACUCAR 1KG, 10003 OLEO 900ML and the
// inactive 10009 FARINHA.
class CataloguePresenterTest : public testing::Test {
protected:
    // The order of the steps matters: company, sales operation, products and customer must exist
    // before the order is started and given its customer. The messages are cleared last, so a test
    // can compare the whole list of texts with what it caused itself.
    void SetUp() override
    {
        session.empresaAtual = "010";
        test::seedSalesOperation(*db);
        test::seedPricedProducts(*db, "MG");
        // The customer's UF is the state the products were priced for, MG.
        db->execute(u"INSERT INTO cp (codigo, nome, apelido, uf, tp_cliente, SuspensaoIPI) VALUES "
                    u"('00002', 'Padaria Ouro', 'Ouro', 'MG', 'R', 'Não')");
        entry.create();
        ASSERT_EQ(entry.novo(), OrderEntryPresenter::Focus::OperationType);
        ASSERT_TRUE(entry.setHeaderValue("CP", "00002"));
        messages.clear();
    }

    // Reads the rows in the model's own order, so comparing the list checks the sorting as well as
    // the selection.
    QStringList resultCodes()
    {
        presentation::QueryModel &model = *catalogue.search().model();
        QStringList codes;
        for (int row = 0; row < model.totalRows(); ++row)
            codes << model.value(row, u"codigo").toString();
        return codes;
    }

    // Members are built in this order and destroyed in reverse. Later ones are built from earlier
    // ones, so moving a member above something it takes would hand it an object that is not yet
    // constructed.
    test::TestHome home;
    std::unique_ptr<store::Database> db =
        home.createDatabaseWithTables(test::orderEntryTables(test::pricedProductTables()));
    SessionSettings session = test::orderSession();
    ScriptedMessageService messages;
    store::Audit audit{*db, session, messages};
    OrderEntryPresenter entry{*db, messages, session, audit, nullptr};
    test::ScriptedStockDialog stockDialog;
    OrderItemsPresenter items{entry, *db, messages, session, stockDialog};
    lookups::LookupModule lookups{*db, session};
    store::FormSettings form{home.settings(), CataloguePresenter::kFormKey};
    CataloguePresenter catalogue{entry, items, *db, messages, lookups, stockDialog};
};

} // namespace

TEST_F(CataloguePresenterTest, OpensOnlyForAnOrderWithItsCustomer)
{
    // No value means no objection; otherwise the value is the text to show. The check needs only
    // the order, not a created catalogue.
    EXPECT_EQ(CataloguePresenter::refusal(entry), std::nullopt);
    ASSERT_TRUE(entry.setHeaderValue("CP", QString()));
    EXPECT_EQ(CataloguePresenter::refusal(entry),
              QStringLiteral("Preencha primeiramente o campo Destinatário para que \r\no sistema determine a "
                             "alíquota de ICMS. "));
}

TEST_F(CataloguePresenterTest, CaptionNamesTheOrderAndItsCustomer)
{
    catalogue.create(form);
    const store::Row &h = entry.document().header;
    EXPECT_EQ(catalogue.caption(), QStringLiteral("Consulta Materiais - %1 [%2-%3-%4-%5] - Padaria Ouro - Ouro")
                                       .arg(h.text(u"xref"), h.text(u"Filial"), h.text(u"Especie"),
                                            h.text(u"Serie"), h.text(u"NFiscal")));
    EXPECT_TRUE(h.text(u"xref").size() > 0);
}

TEST_F(CataloguePresenterTest, SearchesEveryActiveMaterialAndTellsAnEmptyResultOfEitherKind)
{
    catalogue.create(form);
    EXPECT_TRUE(catalogue.search().filter().apenasAtivos); // until the user unticks it

    // The text is found in the codes, which begin with 100. Sorted as ACUCAR, CAFE, OLEO they come
    // out as 10002, 10001, 10003.
    catalogue.search().setSearchText("100");
    EXPECT_EQ(catalogue.search().searchContext(), Focus::Grid);
    // By description; the inactive FARINHA is left out.
    EXPECT_EQ(resultCodes(), (QStringList{"10002", "10001", "10003"}));

    // A copy of the current filter, so the active-only choice stays on and just the stock
    // condition is added. With the balances set to zero no product can meet it.
    products::ProductFilter onlyStock = catalogue.search().filter();
    onlyStock.apenasSaldoPositivo = true;
    db->execute(u"UPDATE saldos SET Saldo_atual = 0");
    catalogue.search().setFilter(onlyStock);
    EXPECT_EQ(catalogue.search().searchFilter(), Focus::Unchanged);
    EXPECT_EQ(messages.texts(), QStringList{"Sua consulta não retornou nenhum registro..."});
}

TEST_F(CataloguePresenterTest, AddsTheResultRowToTheCart)
{
    catalogue.create(form);
    // The return value is empty when the row was added and holds something when it was not.
    EXPECT_TRUE(catalogue.addResultRow(0).has_value()); // no result yet: nothing to add
    EXPECT_TRUE(messages.texts().isEmpty());

    catalogue.search().setSearchText("CAFE");
    ASSERT_EQ(catalogue.search().searchContext(), Focus::Grid);
    EXPECT_EQ(catalogue.addResultRow(0), std::nullopt);
    ASSERT_EQ(catalogue.cart().rowCount(), 1);
    EXPECT_EQ(catalogue.cart().row(0).codigo, "10001");
    EXPECT_TRUE(catalogue.cart().cart().changed());

    // 10001 is already in the cart, so the second add is refused with a message and the cart keeps
    // its single row.
    EXPECT_TRUE(catalogue.addResultRow(0).has_value());
    EXPECT_EQ(messages.texts().last(), "Material já lançado, averigue!");
    EXPECT_EQ(catalogue.cart().rowCount(), 1);
}

TEST_F(CataloguePresenterTest, RemembersFiltersFieldsAndTheSearchPanel)
{
    catalogue.create(form);
    products::ProductFilter filter = catalogue.search().filter();
    filter.apenasAtivos = false;
    filter.fabricanteOn = true;
    filter.fabricantes = {"F01", "F02"};
    catalogue.search().setFilter(filter);
    catalogue.setSearchPanelHidden(true);
    catalogue.save(form);

    // A second presenter over the same order and settings: the changed filter and the hidden panel
    // can reach it only through what save() wrote.
    CataloguePresenter again{entry, items, *db, messages, lookups, stockDialog};
    again.create(form);
    EXPECT_EQ(again.search().filter(), filter);
    EXPECT_TRUE(again.searchPanelHidden());
}

TEST_F(CataloguePresenterTest, RecentPurchasesAreTheCustomersInvoicedSalesSinceTheDate)
{
    // Only A1 qualifies; A2, A3 and A4 each miss one condition. The third item of A1 is dated
    // 2026-08-01 although A1 itself was issued in November, so it is the item's own date that is
    // compared.
    db->executeScript(
        u"INSERT INTO movim (xref, CP, Tipomov, Status, NFiscal, Emissao, EntradaSaida, DataLancamento, "
        u"DataAlteracao, Hora) VALUES "
        u"('A1', '00002', '010', 'N', '000101', '2026-11-02', '', '', '', ''),"
        u"('A2', '00002', '010', 'C', '000102', '2026-11-03', '', '', '', ''),"   // cancelled
        u"('A3', '00009', '010', 'N', '000103', '2026-11-04', '', '', '', ''),"   // another customer
        u"('A4', '00002', '020', 'N', '000104', '2026-11-05', '', '', '', '');"   // not a sale
        u"INSERT INTO movimmater (xref, codigo, data, qtde, total) VALUES "
        u"('A1', '10001', '2026-11-02', 2, 36), ('A1', '10002', '2026-11-02', 10, 1234.5), "
        u"('A1', '10003', '2026-08-01', 1, 12.34), "                               // before the date
        u"('A2', '10001', '2026-11-03', 1, 18), ('A3', '10001', '2026-11-04', 1, 18), "
        u"('A4', '10001', '2026-11-05', 1, 18);");
    catalogue.create(form);
    RecentPurchases &purchases = catalogue.purchases();

    purchases.setDate({});
    EXPECT_FALSE(purchases.search());
    EXPECT_EQ(messages.texts(), QStringList{"Preencha o Campo Data."});

    purchases.setDate(QDate(2026, 10, 1));
    ASSERT_TRUE(purchases.search());
    presentation::QueryModel &model = *purchases.model();
    ASSERT_EQ(model.totalRows(), 2);
    EXPECT_EQ(model.value(0, u"Codigo").toString(), "10002"); // by class, then description
    EXPECT_EQ(model.value(1, u"Codigo").toString(), "10001");
    const RecentPurchases::Footer footer = purchases.footer();
    EXPECT_EQ(footer.count, "2");
    // 36 for 10001 plus 1234.5 for 10002 is 1270.5, shown with a point for thousands, a decimal
    // comma and two decimals.
    EXPECT_EQ(footer.total, "1.270,50");
}
