#pragma once

#include "orders/cartpresenter.h"
#include "orders/recentpurchases.h"
#include "products/productsearchpresenter.h"

#include <optional>

namespace fv::lookups {
class LookupModule;
}
namespace fv::store {
class FormSettings;
}

namespace fv::orders {

// Behaviour of the product catalogue "Consulta Materiais" that the order
// entry opens: the product search over the whole catalogue, the cart that
// mirrors the order's materials, and the customer's recent purchases.
class CataloguePresenter : public QObject {
    Q_OBJECT
public:
    static inline const QString kFormKey = QStringLiteral("Parametros/Form/FrmConsMateriais3");

    // Every material, with or without a balance; "Apenas Ativos" ticked until
    // the user unticks it; an empty result of either search says so.
    static products::ProductScreen screen();
    // Why the order cannot open the catalogue yet: its ICMS rates need the customer.
    static std::optional<QString> refusal(const OrderEntryPresenter &entry);

    CataloguePresenter(OrderEntryPresenter &entry, OrderItemsPresenter &items, store::Database &db,
                       MessageService &messages, lookups::LookupModule &lookups, StockDialog &stockDialog,
                       QObject *parent = nullptr);
    ~CataloguePresenter() override;

    // The lookups and filter lists, the order's materials into the cart, the
    // customer of the recent purchases; then what the screen remembers.
    void create(const store::FormSettings &settings);
    void save(store::FormSettings &settings) const;

    // "Consulta Materiais - xref [Filial-Especie-Serie-NFiscal] - name - short name".
    QString caption() const;

    products::ProductSearchPresenter &search() { return m_search; }
    CartPresenter &cart() { return m_cart; }
    RecentPurchases &purchases() { return m_purchases; }

    // What the recent purchases show for a segment or situation code; empty when none.
    QString purchaseDescription(const QString &column, const QVariant &code) const;

    // Double-click or Enter on a row of the product result.
    CartOutcome addResultRow(int row);

    bool searchPanelHidden() const { return m_searchPanelHidden; }
    void setSearchPanelHidden(bool hidden) { m_searchPanelHidden = hidden; }

private:
    OrderEntryPresenter &m_entry;
    lookups::LookupModule &m_lookups;
    products::ProductSearchPresenter m_search;
    CartPresenter m_cart;
    RecentPurchases m_purchases;
    bool m_searchPanelHidden = false;
};

} // namespace fv::orders
