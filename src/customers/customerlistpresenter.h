#pragma once

#include "customers/customersearch.h"
#include "lookups/lookupmodel.h"

#include <QList>
#include <QObject>

#include <functional>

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

namespace fv::customers {

class CustomerRegistration;

// One item of a multi-select filter list: shows "description - code", its value is the code.
using ChoiceItem = lookups::LookupChoice;

// The options drop-down of the customer list.
struct CustomerListOptions {
    bool ativos = true; // shown, read by no search
    ContextFields fields;
    bool exibirAgrupar = false;
    bool exibirRodape = true;
    bool exibirTituloGrid = true;
    bool exibirTituloPesquisa = true;
    bool operator==(const CustomerListOptions &) const = default;
};

// Behaviour of "Cadastro de Clientes": the context and filter searches, the
// filter panel's lists and enabling rules, opening a customer, and what the
// screen remembers between runs. The widget binds to it and forwards events.
class CustomerListPresenter : public QObject {
    Q_OBJECT
public:
    static inline const QString kFormKey = QStringLiteral("Parametros/Form/FrmConsultaSaldosPreco2");

    // Where the focus goes after a command.
    enum class Focus { Unchanged, Grid, ContextEdit, DataInicial, Uf, Grupo, Vendedor, Rota };

    CustomerListPresenter(store::Database &db, MessageService &messages, lookups::LookupModule &lookups,
                          CustomerRegistration &registration, QObject *parent = nullptr);
    ~CustomerListPresenter() override;

    // Opens the lookups the grid and the filter lists read, fills the lists and
    // readies the customer search index.
    void create();
    void restore(const store::FormSettings &settings); // the end of creation
    void save(store::FormSettings &settings) const;    // on close

    const CustomerListOptions &options() const { return m_options; }
    void setOptions(const CustomerListOptions &options);
    QString contextHint() const;
    const QString &contextText() const { return m_contextText; }
    void setContextText(const QString &text) { m_contextText = text; }

    const CustomerFilter &filter() const { return m_filter; }
    void setFilter(const CustomerFilter &filter); // refills the cities when "Cidade" or the states change
    FilterGroupsEnabled groupsEnabled() const { return enabledGroups(m_filter.tipoCadastro); }
    bool cidadeEnabled() const { return m_filter.ufOn; }

    const QList<ChoiceItem> &grupoItems() const { return m_grupos; }
    const QList<ChoiceItem> &ufItems() const { return m_ufs; }
    const QList<ChoiceItem> &cidadeItems() const { return m_cidades; }
    const QList<ChoiceItem> &rotaItems() const { return m_rotas; }
    const QList<ChoiceItem> &vendedorItems() const { return m_vendedores; }

    Focus searchContext(); // Enter in the context edit
    Focus searchFilter();  // F5 or "Pesquisar"
    void refresh();        // "Refresh": the current query again when one is open

    presentation::QueryModel *model() const { return m_model; }
    QString footerText() const; // the row count under the "Nome" column; counts the whole result unless counted
    // The description a lookup column shows for a row's code ("vendedor", "grupo", ...); empty when none.
    QString lookupDescription(const QString &column, const QVariant &code) const;

    void openCustomer(int row);                   // double-click or Enter on a row
    void openCustomerCode(const QString &codigo); // the same on a row of the grouped grid
    void newCustomer();                           // "Novo"

    // The permission lookup "Novo" asks (action, operation -> "Sim"/"Não");
    // the one the order screens share unless replaced.
    using PermissionLookup = std::function<QString(const QString &action, const QString &operation)>;
    void setPermissionLookup(PermissionLookup lookup) { m_permission = std::move(lookup); }

Q_SIGNALS:
    void optionsChanged();
    void filterChanged();
    void citiesChanged();
    void resultChanged();

private:
    bool run(const BoundStatement &statement); // false when the database refused it (shown)
    bool openingAllowed();

    store::Database &m_db;
    MessageService &m_messages;
    lookups::LookupModule &m_lookups;
    CustomerRegistration &m_registration;
    presentation::QueryModel *m_model;
    CustomerListOptions m_options;
    CustomerFilter m_filter;
    QString m_contextText;
    bool m_indexed = false; // the customer search index is ready
    PermissionLookup m_permission;
    QList<ChoiceItem> m_grupos, m_ufs, m_cidades, m_rotas, m_vendedores;
};

} // namespace fv::customers
