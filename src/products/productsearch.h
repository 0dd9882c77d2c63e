#pragma once

#include "lookups/lookupmodel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace fv::store {
class Database;
}
namespace fv::lookups {
class LookupModule;
}

namespace fv::products {

// A statement with every typed value bound, never spliced into the text.
struct BoundStatement {
    QString sql;
    QVariantList params;
};

// Where a product search starts. The catalogue lists every material, with or
// without a balance row; the price lookup starts from the balances, so a
// material without one is never listed.
enum class ProductSource {
    Catalogue,   // from produto p left join saldos s
    PriceLookup, // from saldos s left join produto p
};

// The check boxes and lists of "Opções e Filtros da Pesquisa". Lists hold the
// chosen values (group/subgroup as "codigo/subgrupo", the others the code).
// Every box starts unticked; the catalogue ticks "Apenas Ativos" itself.
struct ProductFilter {
    bool apenasAtivos = false;
    bool apenasVenda = false;         // "Apenas destinados a Venda"
    bool apenasSaldoPositivo = false; // "Apenas com Saldo positivo"
    bool grupoOn = false, fabricanteOn = false, classeOn = false, categoriaOn = false;
    QStringList grupos, fabricantes, classes, categorias;
    bool operator==(const ProductFilter &) const = default;
};

// The product columns that the local table may lack: it takes its structure
// from the server's dictionary. A condition on an absent column is left out.
struct ProductColumns {
    bool exibirMaterialTelaVendas = true;
};
ProductColumns productColumnsOf(store::Database &db);

// The four lists of the filter panel, in the order their checks refuse.
enum class FilterList { Grupo, Fabricante, Classe, Categoria };

// Why a search does not run: the information to show and where the user
// corrects it (no list: the search text).
struct SearchRefusal {
    QString text;
    std::optional<FilterList> list;
    bool operator==(const SearchRefusal &) const = default;
};

// Enter in the search text: a text of blanks runs nothing.
std::optional<SearchRefusal> contextRefusal(const QString &text);
// F5: a ticked list with nothing chosen runs nothing; the first one refuses.
std::optional<SearchRefusal> filterRefusal(const ProductFilter &filter);

// What an empty context search shows.
QString emptyResultText();

// The context search: code, description, reference and manufacturer's code
// each contain the text as typed (an apostrophe, "%" or "_" literally); a
// match never spans two of them. The box filters that apply to the source's
// context search are added; the lists never are. With `indexed` (the product
// search index is ready) the index narrows the rows first; the rows found are
// the same.
BoundStatement contextSearch(ProductSource source, const ProductFilter &filter, const QString &text,
                             const ProductColumns &columns = {}, bool indexed = false);

// The filter search (F5): the ticked boxes and lists that apply to the source,
// one bound value per chosen item.
BoundStatement filterSearch(ProductSource source, const ProductFilter &filter, const ProductColumns &columns = {});

// One item of a multi-select filter list: the value it stands for and the text it shows.
using FilterItem = lookups::LookupChoice;

// Group/subgroup rows: value "codigo/subgrupo", text "descricao - codigo/subgrupo".
// (Manufacturers, classes and categories: value the code, text "descricao-codigo".)
QList<FilterItem> groupItems(const lookups::LookupModel *model);

struct FilterLists {
    QList<FilterItem> grupos, fabricantes, classes, categorias;
    const QList<FilterItem> &of(FilterList list) const;
};

// Opens the lookups the product screens read (the four lists' and the grid's
// ICMS and PIS/COFINS definitions) and fills the lists from them.
FilterLists openProductLookups(lookups::LookupModule &module);

} // namespace fv::products
