#pragma once

#include "products/productsearch.h"

#include <QHash>
#include <QObject>

namespace fv {
class MessageService;
}
namespace fv::store {
class Database;
class FormSettings;
} // namespace fv::store
namespace fv::lookups {
class LookupModule;
}
namespace fv::presentation {
class QueryModel;
}

namespace fv::products {

// The search-field items of "Opções". The context search always looks in
// code, description, reference and manufacturer's code: while "Outros
// Códigos equivalentes" is off (it cannot be switched on), an item unticked
// is ticked again at once.
struct SearchFields {
    bool codigo = true;
    bool descricao = true;
    bool descricaoReduzida = true;
    bool referencia = true;
    bool idFabricante = true;
    bool outrosCodigos = false;
    bool operator==(const SearchFields &) const = default;
};

// The options drop-down: the search-field items and the grid's display items.
struct ProductSearchOptions {
    SearchFields fields;
    bool exibirAgrupar = false;
    bool exibirRodape = true;
    bool exibirTituloGrid = true;
    bool exibirTituloPesquisa = true;
    bool operator==(const ProductSearchOptions &) const = default;
};

// What sets one product screen's search apart from the other's: where it
// starts, the filter boxes it starts with before anything is remembered, and
// whether a filter search without rows says so.
struct ProductScreen {
    ProductSource source = ProductSource::PriceLookup;
    ProductFilter firstFilter;
    bool filterSearchTellsEmpty = false;
};

// Behaviour of a product screen's search: the context search (Enter) and the
// filter search (F5), "Refresh", the options and what the screen remembers
// of them. Nothing is written to the database.
class ProductSearchPresenter : public QObject {
    Q_OBJECT
public:
    // Where the focus goes after a command.
    enum class Focus { Unchanged, Grid, SearchBox };

    ProductSearchPresenter(ProductScreen screen, store::Database &db, MessageService &messages,
                           lookups::LookupModule &lookups, QObject *parent = nullptr);
    ~ProductSearchPresenter() override;

    // Opens the lookups the grid and the filter lists read, fills the lists and
    // readies the product search index.
    void create();
    void restore(const store::FormSettings &settings); // the end of creation
    void save(store::FormSettings &settings) const;    // on close

    const ProductSearchOptions &options() const { return m_options; }
    void setOptions(ProductSearchOptions options); // a field item changed: all of them ticked again
    QString searchHint() const;

    const ProductFilter &filter() const { return m_filter; }
    void setFilter(const ProductFilter &filter) { m_filter = filter; }
    const FilterLists &lists() const { return m_lists; }

    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text) { m_searchText = text; }

    Focus searchContext(); // Enter in the search box
    Focus searchFilter();  // F5
    void refresh();        // "Refresh": the current query again when it is open and has rows

    presentation::QueryModel *model() const { return m_model; }
    // The footer: the number of codes and the sum of "Saldo" of the whole
    // result ("1.234,56"); empty while no result is open. Reads the whole result.
    struct Footer {
        QString codes;
        QString saldo;
    };
    Footer footer() const;
    // The description a lookup column shows for a row's code ("Fabricante", "Classe", ...); empty when none.
    QString lookupDescription(const QString &column, const QVariant &code) const;

Q_SIGNALS:
    void optionsChanged();
    void resultChanged();

private:
    bool run(const BoundStatement &statement); // false when the database refused it (shown)

    Focus shownResult();

    ProductScreen m_screen;
    store::Database &m_db;
    MessageService &m_messages;
    lookups::LookupModule &m_lookups;
    presentation::QueryModel *m_model;
    ProductSearchOptions m_options;
    bool m_fieldsChanged = false; // the hint reads as the field items make it
    ProductFilter m_filter;
    FilterLists m_lists;
    QString m_searchText;
    BoundStatement m_statement;           // of the open result
    QHash<QString, QString> m_groupByKey; // ID_grupo -> description
};

} // namespace fv::products
