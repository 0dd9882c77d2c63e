// The product searches of the catalogue and the price lookup, run on a real
// local database: typed text is bound and searched literally, the four
// columns never match across their boundary, each screen's source decides
// whether a material without a balance is listed, and each search applies
// only the filters its screen gives it.
#include "common/sessionsettings.h"
#include "lookups/lookupmodule.h"
#include "products/productsearch.h"
#include "products/productsearchindex.h"
#include "store/database.h"
#include "support/materialfixture.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace fv;
using namespace fv::products;

namespace {

constexpr ProductSource kSources[] = {ProductSource::Catalogue, ProductSource::PriceLookup};

const char *nameOf(ProductSource source)
{
    return source == ProductSource::Catalogue ? "catalogue" : "lookup";
}

class ProductSearchTest : public testing::Test {
protected:
    void SetUp() override { test::seedMaterials(*db); }

    QStringList codes(const BoundStatement &statement)
    {
        const store::RowSet rows = db->query(statement.sql, statement.params);
        QStringList found;
        for (int row = 0; row < rows.size(); ++row)
            found << rows.value(row, u"codigo").toString();
        return found;
    }

    test::TestHome home;
    std::unique_ptr<store::Database> db = home.createDatabaseWithTables(test::materialFixtureTables());
};

} // namespace

// An apostrophe, "%", "_", "\" and "|" are searched as typed, on both screens.
TEST_F(ProductSearchTest, TypedTextIsSearchedLiterally)
{
    const struct {
        const char *text;
        QStringList found;
    } cases[] = {
        {"D'OURO", {"10003"}}, // an apostrophe
        {"50%", {"10004"}},    // not "DESCONTO 500"
        {"A_25", {"10005"}},   // not "CAIXAX25"
        {"1|2", {"10011"}},    // the separator of other searches
        {"\\", {}},            // the escape character
        {"caf", {"10001"}},    // letters of either case
        {"douro", {"10003"}},  // the manufacturer's code
    };
    for (const ProductSource source : kSources)
        for (const auto &c : cases)
            EXPECT_EQ(codes(contextSearch(source, {}, QString::fromUtf8(c.text))), c.found)
                << nameOf(source) << ": " << c.text;
}

// Code, description, reference and manufacturer's code each match alone, but
// the end of one and the start of the next never match together.
TEST_F(ProductSearchTest, AMatchNeverSpansTwoColumns)
{
    const struct {
        const char *text;
        QStringList found;
    } cases[] = {
        {"10001", {"10001"}},   // code
        {"TORRADO", {"10001"}}, // description
        {"CF-500", {"10001"}},  // reference
        {"TR500", {"10001"}},   // manufacturer's code
        {"1CAF", {}},           // code | description
        {"500GCF", {}},         // description | reference
        {"500TR", {}},          // reference | manufacturer's code
        {"500G|CF", {}},        // not even with the separator typed
        {"500ML|DOURO", {}},    // a missing reference between them
        {"|", {"10011"}},       // only a text that holds it
    };
    for (const ProductSource source : kSources)
        for (const auto &c : cases)
            EXPECT_EQ(codes(contextSearch(source, {}, QString::fromUtf8(c.text))), c.found)
                << nameOf(source) << ": " << c.text;
}

// The catalogue starts from the materials, the price lookup from the balances.
TEST_F(ProductSearchTest, AMaterialWithoutBalanceIsListedByTheCatalogueOnly)
{
    EXPECT_EQ(codes(contextSearch(ProductSource::Catalogue, {}, "SEM SALDO")), QStringList{"10008"});
    EXPECT_TRUE(codes(contextSearch(ProductSource::PriceLookup, {}, "SEM SALDO")).isEmpty());
    EXPECT_TRUE(codes(filterSearch(ProductSource::Catalogue, {})).contains("10008"));
    EXPECT_FALSE(codes(filterSearch(ProductSource::PriceLookup, {})).contains("10008"));
}

TEST_F(ProductSearchTest, SaldoFinalIsTheBalanceLessTheReservation)
{
    db->execute(u"UPDATE saldos SET Saldo_atual = '10', Saldo_Reservado = '2.5' WHERE Codigo = '10001'");
    for (const ProductSource source : kSources) {
        const BoundStatement search = contextSearch(source, {}, "TORRADO");
        const store::RowSet rows = db->query(search.sql, search.params);
        ASSERT_EQ(rows.size(), 1) << nameOf(source);
        EXPECT_EQ(rows.value(0, u"SaldoFinal").typeId(), QMetaType::Double) << nameOf(source);
        EXPECT_DOUBLE_EQ(rows.value(0, u"SaldoFinal").toDouble(), 7.5) << nameOf(source);
    }
}

// F5 in the starting state: every material with a balance row, services and
// materials without a balance left out, in description order.
TEST_F(ProductSearchTest, FilterSearchWithNothingTickedListsEveryMaterialWithBalance)
{
    EXPECT_EQ(codes(filterSearch(ProductSource::PriceLookup, {})), test::materialsWithBalance());
    QStringList catalogue = test::materialsWithBalance();
    catalogue.insert(catalogue.indexOf("10011") + 1, "10008"); // "SEM SALDO ARROZ" after "PARAFUSO"
    EXPECT_EQ(codes(filterSearch(ProductSource::Catalogue, {})), catalogue);
}

TEST_F(ProductSearchTest, RefusalsComeInOrder)
{
    EXPECT_EQ(contextRefusal(""),
              (SearchRefusal{"Preencha o campo \"Pesquisa por\" e pressione ENTER para continuar.", {}}));
    EXPECT_EQ(contextRefusal("   "), contextRefusal(""));
    EXPECT_FALSE(contextRefusal(" a "));

    ProductFilter filter;
    filter.grupoOn = filter.fabricanteOn = filter.classeOn = filter.categoriaOn = true;
    const struct {
        QStringList ProductFilter::*chosen;
        const char *refusal;
        FilterList list;
    } steps[] = {
        {&ProductFilter::grupos, "Preencha o campo Grupo/SubGrupo corretamente ou desmarque o filtro.",
         FilterList::Grupo},
        {&ProductFilter::fabricantes, "Preencha o campo Fabricante corretamente ou desmarque o filtro.",
         FilterList::Fabricante},
        {&ProductFilter::classes, "Preencha o campo Classe corretamente ou desmarque o filtro.", FilterList::Classe},
        {&ProductFilter::categorias, "Preencha o campo Categoria corretamente ou desmarque o filtro.",
         FilterList::Categoria},
    };
    // Each list refuses until something is chosen in it, then the next one does.
    for (const auto &step : steps) {
        EXPECT_EQ(filterRefusal(filter), (SearchRefusal{QString::fromUtf8(step.refusal), step.list}));
        filter.*step.chosen = QStringList{"x"};
    }
    EXPECT_FALSE(filterRefusal(filter));
    // An unticked list refuses nothing, chosen or not.
    EXPECT_FALSE(filterRefusal(ProductFilter{}));
}

// Which boxes and lists each screen's searches apply (the two screens differ):
// each filter alone, in turn, against the rows it would take out.
TEST_F(ProductSearchTest, EachSearchAppliesItsScreensFilters)
{
    db->execute(u"ALTER TABLE produto ADD COLUMN ExibirMaterialTelaVendas VARCHAR(3)");
    db->execute(u"UPDATE produto SET ExibirMaterialTelaVendas = CASE WHEN codigo IN ('10001', '10004') THEN 'Sim' "
                u"ELSE 'Não' END");
    const ProductColumns columns = productColumnsOf(*db);
    ASSERT_TRUE(columns.exibirMaterialTelaVendas);

    enum Filter { Venda, Ativos, SaldoPositivo, Grupo, Fabricante, Classe, Categoria };
    auto filterWith = [](Filter which) {
        ProductFilter f;
        switch (which) {
        case Venda:
            f.apenasVenda = true;
            break;
        case Ativos:
            f.apenasAtivos = true;
            break;
        case SaldoPositivo:
            f.apenasSaldoPositivo = true;
            break;
        case Grupo:
            f.grupoOn = true;
            f.grupos = {"01/01"};
            break;
        case Fabricante:
            f.fabricanteOn = true;
            f.fabricantes = {"151"};
            break;
        case Classe:
            f.classeOn = true;
            f.classes = {"A", "Z"};
            break;
        case Categoria:
            f.categoriaOn = true;
            f.categorias = {"1"};
            break;
        }
        return f;
    };
    const struct {
        Filter filter;
        bool catalogueContext, catalogueFilter, lookupContext, lookupFilter;
    } cases[] = {
        // clang-format off
        //               catalogue     lookup
        //               Enter  F5     Enter  F5
        {Venda,          true,  true,  true,  false},
        {Ativos,         true,  true,  true,  true},
        {SaldoPositivo,  true,  true,  true,  true},
        {Grupo,          false, true,  false, true},
        {Fabricante,     false, true,  false, true},
        {Classe,         false, true,  false, true},
        {Categoria,      false, true,  false, true},
        // clang-format on
    };
    // "0" is in every code of the fixture's materials.
    for (const auto &c : cases) {
        const ProductFilter filter = filterWith(c.filter);
        const std::pair<BoundStatement, bool> runs[] = {
            {contextSearch(ProductSource::Catalogue, filter, "0", columns), c.catalogueContext},
            {filterSearch(ProductSource::Catalogue, filter, columns), c.catalogueFilter},
            {contextSearch(ProductSource::PriceLookup, filter, "0", columns), c.lookupContext},
            {filterSearch(ProductSource::PriceLookup, filter, columns), c.lookupFilter},
        };
        const QStringList everyMaterial = codes(filterSearch(ProductSource::Catalogue, {}));
        const QStringList everyBalance = test::materialsWithBalance();
        for (int run = 0; run < 4; ++run) {
            const QStringList unfiltered = run < 2 ? everyMaterial : everyBalance;
            const QStringList found = codes(runs[run].first);
            if (runs[run].second) {
                EXPECT_LT(found.size(), unfiltered.size()) << "filter " << c.filter << ", search " << run;
                EXPECT_FALSE(found.isEmpty()) << "filter " << c.filter << ", search " << run;
            } else {
                EXPECT_EQ(found, unfiltered) << "filter " << c.filter << ", search " << run;
            }
        }
    }

    // The rows each filter keeps.
    EXPECT_EQ(codes(filterSearch(ProductSource::Catalogue, filterWith(Venda), columns)),
              (QStringList{"10001", "10004"}));
    EXPECT_FALSE(codes(filterSearch(ProductSource::PriceLookup, filterWith(Ativos))).contains("10009"));
    EXPECT_EQ(codes(filterSearch(ProductSource::PriceLookup, filterWith(SaldoPositivo))),
              (QStringList{"10002", "10001", "10006", "10005", "10004", "10007", "10009", "10011"}));
    EXPECT_EQ(codes(filterSearch(ProductSource::PriceLookup, filterWith(Grupo))), QStringList{"10001"});
    EXPECT_EQ(codes(filterSearch(ProductSource::Catalogue, filterWith(Classe))),
              (QStringList{"10003", "10001", "10009", "10010", "10008"}));
}

// The local table takes its columns from the server: without the sale flag the
// box is left out rather than failing the search.
TEST_F(ProductSearchTest, AMissingSaleFlagColumnLeavesItsBoxOut)
{
    const ProductColumns columns = productColumnsOf(*db);
    EXPECT_FALSE(columns.exibirMaterialTelaVendas);
    ProductFilter filter;
    filter.apenasVenda = true;
    for (const ProductSource source : kSources) {
        EXPECT_EQ(codes(contextSearch(source, filter, "CAF", columns)), QStringList{"10001"}) << nameOf(source);
        EXPECT_FALSE(codes(filterSearch(source, filter, columns)).isEmpty()) << nameOf(source);
    }
}

// Chosen list items are bound one value each: a quote in a code is no SQL.
TEST_F(ProductSearchTest, ChosenItemsAreBoundValues)
{
    ProductFilter filter;
    filter.fabricanteOn = true;
    filter.fabricantes = {"151') or ('1'='1", "152"};
    const BoundStatement search = filterSearch(ProductSource::PriceLookup, filter);
    EXPECT_FALSE(search.sql.contains("151"));
    EXPECT_EQ(codes(search), (QStringList{"10002", "10006", "10005", "10004", "10007", "10011"}));
}

// The filter lists: group/subgroup as "codigo/subgrupo", the others by code.
TEST_F(ProductSearchTest, FilterListsShowDescriptionAndCode)
{
    SessionSettings session;
    lookups::LookupModule lookups(*db, session);
    const FilterLists lists = openProductLookups(lookups);
    EXPECT_EQ(lists.grupos, (QList<FilterItem>{{"01/01", "Mercearia - Cafés - 01/01"},
                                               {"01/02", "Mercearia - Grãos - 01/02"},
                                               {"02/01", "Utilidades - 02/01"}}));
    EXPECT_EQ(lists.fabricantes,
              (QList<FilterItem>{{"151", "Vesmarino Atacado-151"}, {"152", "Vesmarino Varejo-152"}}));
    EXPECT_EQ(lists.classes, (QList<FilterItem>{{"A", "Classe A-A"}, {"B", "Classe B-B"}}));
    EXPECT_EQ(lists.of(FilterList::Categoria), (QList<FilterItem>{{"1", "Alimentos-1"}, {"2", "Limpeza-2"}}));
    EXPECT_TRUE(lookups.isOpen(Tabela::_DEF_BC));
    EXPECT_TRUE(lookups.isOpen(Tabela::_DEF_PISCOFINS));
}

namespace {

// The index narrows; the rows found must be those found without it.
class ProductSearchIndexTest : public ProductSearchTest {
protected:
    void SetUp() override
    {
        ProductSearchTest::SetUp();
        // Two characters in three UTF-16 units: too short for a trigram.
        db->execute(u"INSERT INTO produto (codigo, descricao, TipoItem) VALUES ('10040', 'KIT 😀ALEGRIA', 'M')");
        db->execute(u"INSERT INTO saldos (Codigo, Saldo_atual, Saldo_Reservado) VALUES ('10040', 1, 0)");
    }
    void expectSameRows(const char *stage)
    {
        const QString texts[] = {"caf",        "CAF",   "TORRADO", "10001",     "500", "D'OURO", "50%",
                                 "A_25",       "1|2",   "ÇÚC",     "\"aspas\"", "ca",  "x",      "1CAF",
                                 "nada disso", "500TR", "NOVO",    "😀A",        "😀AL"};
        for (const ProductSource source : kSources)
            for (const QString &text : texts)
                EXPECT_EQ(codes(contextSearch(source, {}, text, {}, true)), codes(contextSearch(source, {}, text)))
                    << stage << ", " << nameOf(source) << ": " << text.toStdString();
    }
};

} // namespace

TEST_F(ProductSearchIndexTest, IndexedSearchesFindTheSameRows)
{
    ASSERT_TRUE(prepareProductSearches(*db));
    expectSameRows("built");
    EXPECT_NE(contextSearch(ProductSource::PriceLookup, {}, "caf", {}, true).sql,
              contextSearch(ProductSource::PriceLookup, {}, "caf").sql);
    EXPECT_EQ(contextSearch(ProductSource::PriceLookup, {}, "ca", {}, true).sql,
              contextSearch(ProductSource::PriceLookup, {}, "ca").sql); // too short to narrow
    for (const ProductSource source : kSources)
        EXPECT_EQ(codes(contextSearch(source, {}, "😀A", {}, true)), QStringList{"10040"}) << nameOf(source);

    // Kept current by the triggers, a REPLACE included.
    db->execute(u"UPDATE produto SET descricao = 'CAFÉ NOVO 250G' WHERE codigo = '10001'");
    db->execute(u"DELETE FROM produto WHERE codigo = '10002'");
    db->execute(u"INSERT INTO produto (codigo, descricao, TipoItem) VALUES ('10020', 'NOVO MATERIAL', 'M')");
    db->execute(u"INSERT INTO saldos (Codigo, Saldo_atual, Saldo_Reservado) VALUES ('10020', 1, 0)");
    db->execute(u"INSERT OR REPLACE INTO produto (codigo, descricao, referencia, TipoItem) VALUES "
                u"('10003', 'AZEITE EXTRA', 'NOVO-REF', 'M')");
    // The last row replaced: its new row may take the number the old one had.
    db->execute(u"INSERT OR REPLACE INTO produto (codigo, descricao, TipoItem) VALUES ('10020', 'NOVO ITEM', 'M')");
    expectSameRows("changed");
    EXPECT_EQ(codes(contextSearch(ProductSource::PriceLookup, {}, "NOVO", {}, true)),
              (QStringList{"10003", "10001", "10020"}));
    EXPECT_TRUE(codes(contextSearch(ProductSource::PriceLookup, {}, "MATERIAL", {}, true)).isEmpty());
    EXPECT_TRUE(codes(contextSearch(ProductSource::PriceLookup, {}, "D'OURO", {}, true)).isEmpty());
}

// Entries are keyed by code, so a VACUUM leaves them right; a reload that
// dropped the triggers makes the next preparation build the index again.
TEST_F(ProductSearchIndexTest, TheIndexSurvivesVacuumAndIsRebuiltWhenStale)
{
    ASSERT_TRUE(prepareProductSearches(*db));
    db->executeScript(u"DELETE FROM produto WHERE codigo < '10004'; VACUUM");
    db->execute(u"UPDATE produto SET descricao = 'PAPELAO ONDULADO' WHERE codigo = '10005'");
    expectSameRows("after vacuum");
    EXPECT_EQ(codes(contextSearch(ProductSource::Catalogue, {}, "ONDULADO", {}, true)), QStringList{"10005"});

    db->execute(u"DROP TRIGGER produto_busca_ai");
    db->execute(u"INSERT INTO produto (codigo, descricao, TipoItem) VALUES ('10030', 'SEM ÍNDICE', 'M')");
    ASSERT_TRUE(prepareProductSearches(*db));
    EXPECT_EQ(codes(contextSearch(ProductSource::Catalogue, {}, "SEM ÍNDICE", {}, true)), QStringList{"10030"});
    expectSameRows("rebuilt");

    forgetProductSearchIndex(*db);
    EXPECT_FALSE(db->tableExists(u"produto_busca"));
    EXPECT_LE(db->scalar(u"PRAGMA cache_size").toLongLong(), -kProductSearchCacheMiB * 1024);
}

TEST(ProductSearchIndex, NoProductTableNoIndex)
{
    test::TestHome home;
    auto db = home.createDatabase();
    EXPECT_FALSE(prepareProductSearches(*db));
    EXPECT_FALSE(db->tableExists(u"produto_busca"));
}
