#pragma once

#include "orders/orderslistpresenter.h"
#include "orders/ui/orderentryscreen.h"

#include <functional>

class QMdiSubWindow;
class QWidget;

namespace fv::orders::ui {

class OrdersListWindow;

// What the orders list needs from the program.
struct OrdersScreenServices {
    OrderEntryServices entry; // the order entry it opens; its server also transmits
    // Shows a window as a child of the main window (MainWindow::addChildWindow);
    // none: the order entry opens as a window of its own.
    std::function<QMdiSubWindow *(QWidget *)> addChildWindow;
    // "Imprimir": shows the print window for the order; none prints nothing.
    std::function<void(const PrintRequest &)> print;
};

// "Pedidos" with its presenter, the way into the order entry (created on
// demand as another child window, one at a time) and the transmitter the
// transmission dialog runs, all freed with the window.
OrdersListWindow *createOrdersList(const OrdersScreenServices &services);

} // namespace fv::orders::ui
