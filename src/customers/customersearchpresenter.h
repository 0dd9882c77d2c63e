#pragma once

#include "customers/customersearch.h"

#include <QObject>

#include <functional>
#include <optional>
#include <variant>

namespace fv {
class MessageService;
}
namespace fv::store {
class Database;
class FormSettings;
} // namespace fv::store
namespace fv::presentation {
class QueryModel;
}

namespace fv::customers {

// What choosing a customer in the search dialog does, set by the screen that opens it.
struct OrdersListFilterTarget {
    std::function<void(const QString &label)> setCustomerLabel; // nome + "|" + codigo
};
struct OrderEntryTarget {
    std::function<void()> edit; // the order into edit state
    std::function<void(const QString &codigo, const QString &uf, const QString &suspensaoIpi, const QString &tpCliente)>
        trocaCliente;
};
struct RelationshipTarget {
    std::function<void(const QString &codigo)> setClienteRel;
};
using SelectionTarget = std::variant<std::monostate, OrdersListFilterTarget, OrderEntryTarget, RelationshipTarget>;

// Behaviour of "Clientes e Fornecedores": both search pages, the keys'
// focus rules, the selection by target, and what it remembers.
class CustomerSearchPresenter : public QObject {
    Q_OBJECT
public:
    static inline const QString kFormKey = QStringLiteral("Parametros/Form/FrmConsClifor");

    enum class Page { Contexto = 0, Campos = 1 };
    enum class Focus { Unchanged, Grid, ContextEdit, FieldEdit, SearchType };

    CustomerSearchPresenter(store::Database &db, MessageService &messages, QObject *parent = nullptr);
    ~CustomerSearchPresenter() override;

    void restore(const store::FormSettings &settings); // page, "Apenas Registros ATIVOS.", both texts
    void save(store::FormSettings &settings) const;

    Page page() const { return m_page; }
    void setPage(Page page);
    bool onlyActive() const { return m_onlyActive; }
    void setOnlyActive(bool on) { m_onlyActive = on; }
    const QString &contextText() const { return m_contextText; }
    void setContextText(const QString &text) { m_contextText = text; }
    const QString &fieldText() const { return m_fieldText; }
    void setFieldText(const QString &text) { m_fieldText = text; }
    std::optional<SearchType> searchType() const { return m_searchType; }
    void setSearchType(std::optional<SearchType> type);
    SearchIn searchIn() const { return m_searchIn; }
    void setSearchIn(SearchIn in) { m_searchIn = in; }
    QString fieldCaption() const; // the field edit's caption for the chosen type

    Focus searchContext(); // Enter in the context edit
    Focus searchFields();  // Enter in the field edit, or F5 on that page
    Focus focusWhenShown() const; // the grid when a search returned rows, else the page's edit
    Focus focusForPage(Page page) const;

    presentation::QueryModel *model() const { return m_model; }

    void setTarget(SelectionTarget target) { m_target = std::move(target); }
    void clearTarget() { m_target = std::monostate{}; } // when the dialog closes
    // "&Selecionar", Enter or a double-click on a row: true when the dialog closes.
    bool select(int row);

Q_SIGNALS:
    void pageChanged();
    void fieldCaptionChanged();
    void resultChanged();

private:
    bool run(const BoundStatement &statement); // false when the database refused it (shown)

    store::Database &m_db;
    MessageService &m_messages;
    presentation::QueryModel *m_model;
    bool m_indexed; // the customer search index is ready
    Page m_page = Page::Contexto;
    bool m_onlyActive = false;
    QString m_contextText, m_fieldText;
    std::optional<SearchType> m_searchType = SearchType::Nome;
    SearchIn m_searchIn = SearchIn::Meio;
    SelectionTarget m_target;
};

// The callers' opening sequence: the context page, their text, the context
// search (skipped for an empty text), then the target. The caller shows the dialog.
void prepareCustomerSearch(CustomerSearchPresenter &presenter, const QString &text, SelectionTarget target);

} // namespace fv::customers
