/*
 * Drives the price lookup presenter on a seeded local database and checks what its screen would
 * show: rows, search hint, messages, footer, descriptions and remembered settings. A text search
 * goes through searchFor, while a filter search needs setFilter before searchFilter; both leave
 * their rows in the presenter's model, where codes reads them. The scripted message service
 * collects the texts shown, so tests clear it before checking a later step.
 */
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "lookups/lookupmodule.h"
#include "presentation/querymodel.h"
#include "products/pricelookuppresenter.h"
#include "store/formsettings.h"
#include "support/materialfixture.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace fv;
using products::ProductSearchOptions;
using products::PriceLookupPresenter;
using Focus = PriceLookupPresenter::Focus;

namespace {

const QString kFirstHint =
    QStringLiteral("Digite parte do Código, Descrição, Referência, ID e tecle ENTER para pesquisar...");
// Compared character by character: "Codigo" without its accent, "ID Fabricante" and the three
// spaces before "e" are what tell this hint from the first one.
const QString kChangedHint =
    QStringLiteral("Digite parte do Codigo, Descrição, Referência, ID Fabricante,   e tecle ENTER para pesquisar...");
// Shown by a text search without rows; a filter search without rows stays silent.
const QString kNothingFound = QStringLiteral("Sua consulta não retornou nenhum registro...");

class PriceLookupPresenterTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The materials go in before create(), so the presenter starts on a filled database.
        test::seedMaterials(*db);
        presenter.create();
    }
    // Returns the codes in the order of the model's rows, so comparing the list checks the sorting
    // as well as the rows found.
    QStringList codes()
    {
        QStringList found;
        for (int row = 0; row < presenter.model()->totalRows(); ++row)
            found << presenter.model()->value(row, u"codigo").toString();
        return found;
    }
    // Runs the text search and returns where the focus goes: the search box for a blank text, the
    // grid when rows were found, unchanged when there were none.
    Focus searchFor(const QString &text)
    {
        presenter.setSearchText(text);
        return presenter.searchContext();
    }

    test::TestHome home;
    // The order of these members matters: the database comes from home, and lookups and presenter
    // are built on references to the members above them. They are destroyed in reverse, so nothing
    // outlives what it refers to.
    std::unique_ptr<store::Database> db = home.createDatabaseWithTables(test::materialFixtureTables());
    SessionSettings session;
    lookups::LookupModule lookups{*db, session};
    ScriptedMessageService messages;
    PriceLookupPresenter presenter{*db, messages, lookups};
};

} // namespace

// Unticking a search-field item ticks it again, and the hint then names the
// four columns the search always covers; the grid options leave the hint alone.
TEST_F(PriceLookupPresenterTest, SearchFieldItemsStayTicked)
{
    EXPECT_EQ(presenter.searchHint(), kFirstHint);
    ProductSearchOptions options = presenter.options();
    options.exibirRodape = false;
    presenter.setOptions(options);
    EXPECT_FALSE(presenter.options().exibirRodape);
    EXPECT_EQ(presenter.searchHint(), kFirstHint);

    // Pointers to members let one loop untick each field in turn. Each pass starts from the
    // presenter's current options, so exactly one field is off when setOptions is called.
    bool products::SearchFields::*const items[] = {
        &products::SearchFields::codigo, &products::SearchFields::descricao, &products::SearchFields::descricaoReduzida,
        &products::SearchFields::referencia, &products::SearchFields::idFabricante};
    for (bool products::SearchFields::*item : items) {
        options = presenter.options();
        options.fields.*item = false;
        presenter.setOptions(options);
        EXPECT_EQ(presenter.options().fields, products::SearchFields{});
        EXPECT_FALSE(presenter.options().exibirRodape); // the rest as it was set
        EXPECT_EQ(presenter.searchHint(), kChangedHint);
    }
    // This field is not among the items above: it starts unticked, and putting the others back
    // does not tick it.
    EXPECT_FALSE(presenter.options().fields.outrosCodigos);
}

// A blank text shows the message and runs nothing: the open result stays.
TEST_F(PriceLookupPresenterTest, BlankSearchShowsTheMessageAndRunsNothing)
{
    EXPECT_EQ(searchFor("  "), Focus::SearchBox);
    EXPECT_EQ(messages.texts(), QStringList{"Preencha o campo \"Pesquisa por\" e pressione ENTER para continuar."});
    EXPECT_FALSE(presenter.model()->isOpen());

    messages.clear();
    EXPECT_EQ(searchFor("caixa"), Focus::Grid);
    EXPECT_EQ(codes(), (QStringList{"10006", "10005"}));
    EXPECT_EQ(searchFor(""), Focus::SearchBox);
    EXPECT_EQ(codes(), (QStringList{"10006", "10005"}));
}

TEST_F(PriceLookupPresenterTest, ContextSearchFindsMaterialsWithBalance)
{
    EXPECT_EQ(searchFor("arroz"), Focus::Unchanged); // its material has no balance row
    EXPECT_EQ(messages.texts(), QStringList{kNothingFound});
    messages.clear();
    // One letter is enough to search, and an accented capital matches as typed.
    EXPECT_EQ(searchFor("Ç"), Focus::Grid);
    EXPECT_EQ(codes(), QStringList{"10002"}); // "SERVIÇO DE ENTREGA" is no material
    EXPECT_TRUE(messages.texts().isEmpty());
}

// A reload of the products while the screen is open drops the index's
// triggers; the next search builds it again rather than miss new materials.
TEST_F(PriceLookupPresenterTest, ContextSearchSeesProductsReloadedWhileOpen)
{
    // The first text search builds the index, which the next line confirms before the script drops
    // its triggers.
    EXPECT_EQ(searchFor("TORRADO"), Focus::Grid);
    ASSERT_TRUE(db->tableExists(u"produto_busca"));
    // With the triggers gone, neither the DELETE nor the INSERT reaches the index, which still
    // describes 10001 by its old text. The balance row of 10001 is left alone, so the lookup can
    // still list the new material.
    db->executeScript(u"DROP TRIGGER produto_busca_ai; DROP TRIGGER produto_busca_au; DROP TRIGGER produto_busca_ad;"
                      u"DELETE FROM produto WHERE codigo = '10001';"
                      u"INSERT INTO produto (codigo, descricao, TipoItem) VALUES ('10001', 'CAFÉ MOÍDO 250G', 'M');");
    EXPECT_EQ(searchFor("MOÍDO"), Focus::Grid);
    EXPECT_EQ(codes(), QStringList{"10001"});
    // The old description must be gone too: a stale entry would still lead to 10001.
    EXPECT_EQ(searchFor("TORRADO"), Focus::Unchanged);
}

// F5: the remembered filters; a ticked list without a choice refuses, and an
// empty result shows nothing.
TEST_F(PriceLookupPresenterTest, FilterSearchUsesTheRememberedFilters)
{
    presenter.searchFilter();
    EXPECT_EQ(codes(), test::materialsWithBalance());

    products::ProductFilter filter;
    // Ticked with no class chosen, which makes the search refuse before it runs.
    filter.classeOn = true;
    presenter.setFilter(filter);
    presenter.searchFilter();
    EXPECT_EQ(messages.texts(), QStringList{"Preencha o campo Classe corretamente ou desmarque o filtro."});
    EXPECT_EQ(codes(), test::materialsWithBalance()); // the result before stays

    messages.clear();
    filter.classes = {"A"};
    // The class and the positive balance apply together, so a row must pass both.
    filter.apenasSaldoPositivo = true;
    filter.apenasVenda = true; // not the filter search's
    presenter.setFilter(filter);
    presenter.searchFilter();
    EXPECT_EQ(codes(), (QStringList{"10001", "10009"}));
    // Only the class changes, and no row passes. The model is then open with zero rows, unlike
    // after a refusal, which keeps the rows it had.
    filter.classes = {"Z"};
    presenter.setFilter(filter);
    presenter.searchFilter();
    EXPECT_TRUE(presenter.model()->isOpen());
    EXPECT_TRUE(codes().isEmpty());
    EXPECT_TRUE(messages.texts().isEmpty());
}

// "Refresh" re-runs only an open result that has rows.
TEST_F(PriceLookupPresenterTest, RefreshRunsOnlyAnOpenResultWithRows)
{
    presenter.refresh();
    EXPECT_FALSE(presenter.model()->isOpen());

    // No material matches yet, so this leaves an empty result and a message, cleared so that the
    // check after the refresh sees only new ones.
    searchFor("LUVA");
    messages.clear();
    db->execute(u"INSERT INTO produto (codigo, descricao, TipoItem) VALUES ('10040', 'LUVA LATEX', 'M')");
    // The balance row is needed as well: the lookup starts from the balances, so the product alone
    // would not be listed, and the empty result below would prove nothing.
    db->execute(u"INSERT INTO saldos (Codigo, Saldo_atual, Saldo_Reservado) VALUES ('10040', 8, 0)");
    presenter.refresh();
    EXPECT_TRUE(codes().isEmpty()); // empty: not run again
    EXPECT_TRUE(messages.texts().isEmpty());

    searchFor("LUVA");
    // The open result now holds 10040, so this time the refresh runs the search again and picks up
    // 10041.
    db->execute(u"INSERT INTO produto (codigo, descricao, TipoItem) VALUES ('10041', 'LUVA NITRILICA', 'M')");
    db->execute(u"INSERT INTO saldos (Codigo, Saldo_atual, Saldo_Reservado) VALUES ('10041', 2, 0)");
    presenter.refresh();
    EXPECT_EQ(codes(), (QStringList{"10040", "10041"}));
}

TEST_F(PriceLookupPresenterTest, FooterCountsCodesAndSumsTheBalance)
{
    // Before any search the count is an empty text, not "0".
    EXPECT_EQ(presenter.footer().codes, QString());
    presenter.searchFilter();
    const PriceLookupPresenter::Footer footer = presenter.footer();
    // Counts every row listed, those with a zero or negative balance included: ten rows, ten terms
    // in the sum below.
    EXPECT_EQ(footer.codes, QStringLiteral("10"));
    EXPECT_EQ(footer.saldo, QStringLiteral("2.170,56")); // 10 + 1234,56 + 0 + 5 + 3 + 3 + 12 + 7 - 4 + 900
}

TEST_F(PriceLookupPresenterTest, LookupColumnsShowDescriptions)
{
    // A group is looked up by its two codes run together, "0102", where the filter list writes
    // "01/02". An unknown code, such as manufacturer 999, and a column without a list, such as
    // unidade, both give an empty description.
    const struct {
        const char16_t *column;
        const char *code, *description;
    } cases[] = {
        {u"ID_Grupo", "0102", "Mercearia - Grãos"},
        {u"Fabricante", "152", "Vesmarino Varejo"},
        {u"Classe", "A", "Classe A"},
        {u"Categoria", "2", "Limpeza"},
        {u"DefinicaopisCofins", "PC01", "Não cumulativo"},
        {u"definicaobc", "DEF01", "Tributado integral"},
        {u"Fabricante", "999", ""},
        {u"unidade", "UN", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(presenter.lookupDescription(QString::fromUtf16(c.column), QString::fromUtf8(c.code)),
                  QString::fromUtf8(c.description))
            << QString::fromUtf16(c.column).toStdString();
    EXPECT_EQ(presenter.lists().grupos.size(), 3);
}

// What the screen remembers comes back in the next one; a field item stored
// unticked still comes back ticked.
TEST_F(PriceLookupPresenterTest, RemembersFiltersAndOptions)
{
    products::ProductFilter filter;
    filter.apenasAtivos = filter.apenasVenda = filter.apenasSaldoPositivo = true;
    filter.grupoOn = filter.categoriaOn = true;
    filter.grupos = {"01/01", "02/01"};
    filter.fabricantes = {"151"}; // chosen, its box unticked
    filter.categorias = {"2"};
    presenter.setFilter(filter);
    ProductSearchOptions options;
    options.exibirAgrupar = true;
    options.exibirRodape = options.exibirTituloGrid = options.exibirTituloPesquisa = false;
    presenter.setOptions(options);

    store::FormSettings form(home.settings(), PriceLookupPresenter::kFormKey);
    presenter.save(form);
    EXPECT_EQ(form.formKey(), QStringLiteral("Parametros/Form/FrmConsultaSaldosPreco4"));
    // Written straight into the settings after save(), since setOptions would tick the field again
    // before it could be stored.
    form.setFlag(QStringLiteral("CampoReferencia"), false);

    PriceLookupPresenter next(*db, messages, lookups);
    next.create();
    next.restore(store::FormSettings(home.settings(), PriceLookupPresenter::kFormKey));
    EXPECT_EQ(next.filter(), filter);
    EXPECT_EQ(next.options(), options);
    // Ticking the stored field again during restore does not count as a change by the user, so the
    // hint stays the first one.
    EXPECT_EQ(next.searchHint(), kFirstHint);

    // Nothing remembered: every box unticked, the options at their defaults.
    test::TestHome other;
    // Shares the database and lookups with the others but reads the settings of another home,
    // where nothing was saved.
    PriceLookupPresenter fresh(*db, messages, lookups);
    fresh.restore(store::FormSettings(other.settings(), PriceLookupPresenter::kFormKey));
    EXPECT_EQ(fresh.filter(), products::ProductFilter{});
    EXPECT_EQ(fresh.options(), ProductSearchOptions{});
}
