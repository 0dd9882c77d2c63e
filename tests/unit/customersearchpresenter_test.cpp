/*
 * Drives the customer search dialog's presenter without a window: the tests set its inputs, run a
 * search, then check the focus it returns, the rows in its model and the messages it asked to
 * show. A search fills the model, select() takes a row number in that model, and the target set
 * beforehand decides what choosing the row does. Messages pile up in one list until cleared, so
 * each expected list holds the texts since the last clear().
 */
#include "common/scriptedmessageservice.h"
#include "customers/customersearchpresenter.h"
#include "presentation/querymodel.h"
#include "store/formsettings.h"
#include "support/customerfixture.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace fv;
using customers::CustomerSearchPresenter;
using Focus = CustomerSearchPresenter::Focus;

namespace {

class CustomerSearchPresenterTest : public testing::Test {
protected:
    void SetUp() override { test::seedCustomers(*db); }
    // Reads the rows in model order, so the expected lists check the sorting too.
    QStringList codes()
    {
        QStringList found;
        for (int row = 0; row < presenter.model()->totalRows(); ++row)
            found << presenter.model()->value(row, u"codigo").toString();
        return found;
    }
    // Gives -1 when the customer is not among the rows of the last search.
    int rowOf(const QString &codigo) { return int(codes().indexOf(codigo)); }

    test::TestHome home;
    std::unique_ptr<store::Database> db = home.createDatabaseWithTables(test::customerFixtureTables());
    ScriptedMessageService messages;
    // Declared last because it is built from the database and the message service, and so is
    // destroyed before them.
    CustomerSearchPresenter presenter{*db, messages};
};

} // namespace

TEST_F(CustomerSearchPresenterTest, ContextPageSearchesEveryFieldAndOptionallyOnlyActive)
{
    EXPECT_EQ(presenter.searchContext(), Focus::ContextEdit);
    EXPECT_EQ(messages.texts(), QStringList{"Preencha o campo \"Pesquisa por\" e pressione ENTER para continuar."});

    // The inactive 00003 matches "o", so its absence from the second search can only come from the
    // filter.
    presenter.setContextText("o");
    EXPECT_EQ(presenter.searchContext(), Focus::Grid);
    EXPECT_TRUE(codes().contains("00003"));
    presenter.setOnlyActive(true);
    presenter.searchContext();
    EXPECT_FALSE(codes().contains("00003"));

    messages.clear();
    presenter.setContextText("D'Ouro");
    EXPECT_EQ(presenter.searchContext(), Focus::Grid);
    EXPECT_EQ(codes(), QStringList{"00002"});
    presenter.setContextText("nada disso");
    EXPECT_EQ(presenter.searchContext(), Focus::ContextEdit);
    EXPECT_EQ(messages.texts(), QStringList{"Sua consulta não retornou nenhum registro..."});
}

// The type is checked before the text: with neither given, the first call asks for the type, and
// the second, with a type but still no text, asks for the text.
TEST_F(CustomerSearchPresenterTest, FieldPageChecksThenSearchesWhereAsked)
{
    presenter.setPage(CustomerSearchPresenter::Page::Campos);
    presenter.setSearchType(std::nullopt);
    EXPECT_EQ(presenter.searchFields(), Focus::SearchType);
    presenter.setSearchType(customers::SearchType::Nome);
    EXPECT_EQ(presenter.fieldCaption(), QString("[F4] - Pesquisar por: NOME/RAZÃO SOCIAL"));
    EXPECT_EQ(presenter.searchFields(), Focus::FieldEdit);
    EXPECT_EQ(messages.texts(), (QStringList{"Selecione primeiro o tipo de pesquisa.",
                                             "Preencha o campo \"Pesquisa por\" para continuar."}));

    // The codes are in the expected order, which is not that of codigo: with ExibirTodos, 00003
    // (João) comes before 00002 (Padaria). That type also accepts an empty text, which Nome
    // refused above.
    const struct {
        customers::SearchType type;
        customers::SearchIn in;
        QString text;
        QStringList codes;
    } cases[] = {
        {customers::SearchType::Nome, customers::SearchIn::Inicio, "Pa", {"00002"}},
        {customers::SearchType::Nome, customers::SearchIn::Meio, "ar", {"00001", "00002"}},
        {customers::SearchType::Nome, customers::SearchIn::Fim, "Central", {"00005"}},
        {customers::SearchType::Uf, customers::SearchIn::Meio, "CE", {"00002", "00005"}},
        {customers::SearchType::ExibirTodos, customers::SearchIn::Meio, "", {"00004", "00003", "00001", "00002", "00005"}},
    };
    // One presenter serves all the cases, so each search must replace the rows of the one before.
    for (const auto &c : cases) {
        presenter.setSearchType(c.type);
        presenter.setSearchIn(c.in);
        presenter.setFieldText(c.text);
        EXPECT_EQ(presenter.searchFields(), Focus::Grid) << c.text.toStdString();
        EXPECT_EQ(codes(), c.codes) << c.text.toStdString();
    }
    EXPECT_EQ(presenter.focusWhenShown(), Focus::Grid);
}

// Choosing a customer does what the screen that opened the dialog asked for.
TEST_F(CustomerSearchPresenterTest, SelectionFollowsItsTarget)
{
    // No search has run yet, so row 0 does not exist and the user is told to choose a record.
    EXPECT_FALSE(presenter.select(0));
    EXPECT_EQ(messages.texts(), QStringList{"Selecione Primeiramente um Registro."});
    messages.clear();

    // Every seeded code contains "0000", which brings the active and the inactive customer into
    // one result. No later search runs, so both row numbers hold to the end of the test.
    presenter.setContextText("0000");
    presenter.searchContext();
    const int inactive = rowOf("00003"), active = rowOf("00002");

    QString label;
    // An inactive customer is accepted here, since the target only receives a label made of name,
    // bar and code.
    presenter.setTarget(customers::OrdersListFilterTarget{[&](const QString &text) { label = text; }});
    EXPECT_TRUE(presenter.select(inactive));
    EXPECT_EQ(label, "João 50% Desconto|00003");

    QStringList orderCalls;
    presenter.setTarget(customers::OrderEntryTarget{
        [&] { orderCalls << "edita"; },
        [&](const QString &codigo, const QString &uf, const QString &ipi, const QString &tp) {
            orderCalls << QStringList{codigo, uf, ipi, tp}.join('/');
        }});
    // The refusal comes before either callback: "edita" must not run for a customer that cannot be
    // used.
    EXPECT_FALSE(presenter.select(inactive));
    EXPECT_EQ(messages.texts(), QStringList{"Este Registro não pode ser utilizado, está INATIVO!"});
    EXPECT_TRUE(orderCalls.isEmpty());
    EXPECT_TRUE(presenter.select(active));
    // The order goes into edit mode before the customer's values are handed over.
    EXPECT_EQ(orderCalls, (QStringList{"edita", "00002/CE/Sim/C"}));

    QString related;
    presenter.setTarget(customers::RelationshipTarget{[&](const QString &codigo) { related = codigo; }});
    EXPECT_TRUE(presenter.select(inactive));
    EXPECT_EQ(related, "00003");

    presenter.clearTarget();
    EXPECT_FALSE(presenter.select(active)); // nothing to do: the dialog stays
}

TEST_F(CustomerSearchPresenterTest, OpeningRunsTheCallersSearchThenSetsTheTarget)
{
    // Starts on the other page to show that opening the dialog with a text moves it to Contexto.
    presenter.setPage(CustomerSearchPresenter::Page::Campos);
    QString label;
    customers::prepareCustomerSearch(presenter, "Padaria",
                                     customers::OrdersListFilterTarget{[&](const QString &text) { label = text; }});
    EXPECT_EQ(presenter.page(), CustomerSearchPresenter::Page::Contexto);
    EXPECT_EQ(codes(), QStringList{"00002"});
    EXPECT_EQ(presenter.focusWhenShown(), Focus::Grid);
    EXPECT_TRUE(presenter.select(0));
    EXPECT_EQ(label, "Padaria D'Ouro|00002");

    // An empty text runs no search: the model stays closed and the focus goes to the edit instead
    // of the grid.
    CustomerSearchPresenter empty{*db, messages};
    customers::prepareCustomerSearch(empty, "", std::monostate{});
    EXPECT_FALSE(empty.model()->isOpen());
    EXPECT_EQ(empty.focusWhenShown(), Focus::ContextEdit);
}

TEST_F(CustomerSearchPresenterTest, RemembersPageFilterAndTexts)
{
    presenter.setPage(CustomerSearchPresenter::Page::Campos);
    presenter.setOnlyActive(true);
    presenter.setContextText("ana");
    presenter.setFieldText("Padaria");
    store::FormSettings settings(home.settings(), CustomerSearchPresenter::kFormKey);
    presenter.save(settings);

    CustomerSearchPresenter again{*db, messages};
    again.restore(settings);
    EXPECT_EQ(again.page(), CustomerSearchPresenter::Page::Campos);
    EXPECT_TRUE(again.onlyActive());
    EXPECT_EQ(again.contextText(), "ana");
    EXPECT_EQ(again.fieldText(), "Padaria");
    // Restoring the texts does not put the focus on the grid; it goes to the edit of the restored
    // page, here Campos.
    EXPECT_EQ(again.focusWhenShown(), Focus::FieldEdit);
}
