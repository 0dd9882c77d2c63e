#pragma once

#include "ctl/dbcommands.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderheaderrules.h"
#include "orders/orderinstallmentspresenter.h"
#include "orders/orderitemspresenter.h"
#include "orders/stockmovement.h"
#include "store/audit.h"

namespace fv::store {
class MainDataModule;
class Settings;
} // namespace fv::store

namespace fv::ctl {

// Opens the program's database; false with the reason printed.
bool openDatabase(const CommandContext &context, store::MainDataModule &data);

// The login's company and branch; before any login, the first branch of the file.
void loadSession(store::MainDataModule &data, store::Settings &settings);

// The stock dialog has no one to ask: the quantity typed is the one confirmed.
struct ConfirmingStockDialog : orders::StockDialog {
    void show(orders::StockMovementPresenter &) override {}
};

// The order entry's presenters bound together as its window binds them, for
// the commands that enter or change an order as the screen would.
struct OrderEntryRun {
    OrderEntryRun(store::MainDataModule &data, MessageService &messages);

    store::Audit audit;
    orders::OrderEntryPresenter entry;
    orders::OrderHeaderRules rules;
    ConfirmingStockDialog stock;
    orders::OrderItemsPresenter items;
    orders::OrderInstallmentsPresenter installments;
};

} // namespace fv::ctl
