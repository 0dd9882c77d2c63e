#pragma once

#include "products/productsearchpresenter.h"

namespace fv::products {

// "Consulta Saldos e Preços de Venda": the search over the balances, so a
// material without one is never listed. Its filter panel is never shown: the
// boxes and lists act through their remembered values only, and all start
// unticked; a filter search without rows says nothing.
class PriceLookupPresenter : public ProductSearchPresenter {
    Q_OBJECT
public:
    static inline const QString kFormKey = QStringLiteral("Parametros/Form/FrmConsultaSaldosPreco4");

    PriceLookupPresenter(store::Database &db, MessageService &messages, lookups::LookupModule &lookups,
                         QObject *parent = nullptr)
        : ProductSearchPresenter(ProductScreen{ProductSource::PriceLookup, {}, false}, db, messages, lookups, parent)
    {}
};

} // namespace fv::products
