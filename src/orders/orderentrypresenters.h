#pragma once

#include "orders/orderentrypresenter.h"
#include "orders/orderheaderrules.h"
#include "orders/orderinstallmentspresenter.h"
#include "orders/orderitemspresenter.h"
#include "store/audit.h"

namespace fv::orders {

class StockDialog;

// The order entry's presenters bound to each other as the order needs them,
// whoever drives them (the window, a command, the screenshots): the header
// rules re-price the lines through the items' hooks, and the installments
// drop a line left without a code before they are made. Ready for `novo`
// or `abreLancamento` once built.
struct OrderEntryPresenters {
    OrderEntryPresenters(store::Database &db, MessageService &messages, const SessionSettings &session,
                         StockDialog &stockDialog, OrderServer *server = nullptr);

    store::Audit audit;
    OrderEntryPresenter entry;
    OrderHeaderRules rules;
    OrderItemsPresenter items;
    OrderInstallmentsPresenter installments;
};

} // namespace fv::orders
