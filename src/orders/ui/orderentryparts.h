#pragma once

#include "customers/customersearchpresenter.h"
#include "orders/orderentrypresenter.h"

#include <functional>

namespace fv::lookups {
class LookupModule;
}
namespace fv::store {
class FormSettings;
}
namespace fv::orders {
class OrderHeaderRules;
class OrderInstallmentsPresenter;
class OrderItemsPresenter;
class OrderOccurrencesPresenter;
} // namespace fv::orders

namespace fv::orders::ui {

// Opens the customer search with a text and a target; true when one was chosen.
using CustomerSearch = std::function<bool(const QString &text, customers::SelectionTarget target)>;

// Opens the product catalogue over the order; where the focus goes after it.
using CatalogueOpener = std::function<OrderEntryPresenter::Focus()>;

// What the order entry's window and its pages are bound to.
struct OrderEntryParts {
    OrderEntryPresenter &entry;
    OrderHeaderRules &rules;
    OrderItemsPresenter &items;
    OrderInstallmentsPresenter &installments;
    lookups::LookupModule &lookups;
    store::FormSettings &form; // the window's and grids' remembered layout
    CustomerSearch customerSearch;
    CatalogueOpener catalogue; // none: "Adicionar [F8]" starts a typed line
    std::function<void(const QString &xref)> print; // the print window; none prints nothing
    std::function<void(const QString &xref)> email; // the e-mail composer; none sends nothing
    OrderOccurrencesPresenter *occurrences = nullptr; // the "Ocorrências" panel; none shows none
};

} // namespace fv::orders::ui
