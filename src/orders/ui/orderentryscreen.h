#pragma once

#include "orders/ui/orderentryparts.h"

class QWidget;

namespace fv {
class MessageService;
struct SessionSettings;
} // namespace fv
namespace fv::store {
class Database;
class Settings;
} // namespace fv::store
namespace fv::customers {
class CreditQueries;
}
namespace fv::orders {
class OrderServer;
}

namespace fv::orders::ui {

class OrderEntryWindow;

// What the order entry needs from the program.
struct OrderEntryServices {
    store::Database &db;
    MessageService &messages;
    const SessionSettings &session;
    store::Settings &settings;
    lookups::LookupModule &lookups;
    OrderServer *server = nullptr; // cancelling a transmitted order asks it
    CustomerSearch customerSearch;
    customers::CreditQueries *credit = nullptr;     // the customer's credit position; none without a server
    std::function<void(const QString &xref)> print; // shows the print window for the order; none prints nothing
    std::function<void(const QString &xref)> email; // the e-mail composer for the order; none sends nothing
};

// The order entry with its presenters, rules and remembered layout, all
// freed with the window.
OrderEntryWindow *createOrderEntry(const OrderEntryServices &services);

} // namespace fv::orders::ui
