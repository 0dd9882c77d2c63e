#pragma once

#include "ctl/dbcommands.h"
#include "orders/orderentrypresenters.h"
#include "orders/stockmovement.h"

namespace fv::store {
class MainDataModule;
class Settings;
} // namespace fv::store

namespace fv::ctl {

// Opens the program's database; false with the reason printed.
bool openDatabase(const CommandContext &context, store::MainDataModule &data);

// The login's company and branch; before any login, the first branch of the file.
void loadSession(store::MainDataModule &data, store::Settings &settings);

// The database opened with the login's session for a command on one stored
// order; false with the reason printed ("Pedido … não encontrado.").
bool openForOrder(const CommandContext &context, store::MainDataModule &data, const QString &xref);

// The stock dialog has no one to ask: the quantity typed is the one confirmed.
struct ConfirmingStockDialog : orders::StockDialog {
    void show(orders::StockMovementPresenter &) override {}
};

// The order entry's presenters as a command drives them, with no one to ask about stock.
struct OrderEntryRun {
    OrderEntryRun(store::MainDataModule &data, MessageService &messages);

    ConfirmingStockDialog stock;
    orders::OrderEntryPresenters order;
};

} // namespace fv::ctl
