/*
 * Assembles the order entry window with the presenters it binds to and ties their lifetimes
 * together. The presenters are built first on the heap, the window receives references into them,
 * and its destroyed signal frees them. What needs the window itself, such as the dialogs' owner,
 * is filled in after it is constructed.
 */
#include "orders/ui/orderentryscreen.h"

#include "customers/creditposition.h"
#include "orders/ordercredit.h"
#include "orders/orderentrypresenters.h"
#include "orders/orderoccurrencespresenter.h"
#include "orders/ui/cataloguewindow.h"
#include "orders/ui/orderentrywindow.h"
#include "orders/ui/ordergeneralpage.h"
#include "orders/ui/stockmovementdialog.h"
#include "store/formsettings.h"

#include <QPointer>

#include <memory>

namespace fv::orders::ui {

namespace {

// Everything the window binds to; it outlives the window's widgets.
struct Presenters final {
    explicit Presenters(const OrderEntryServices &s)
        : stockDialog(nullptr), order(s.db, s.messages, s.session, stockDialog, s.server),
          occurrences(order.entry, s.db, s.messages, s.session),
          form(s.settings, QStringLiteral("Parametros/Form/FRMPedidosLanc")), credit(s.credit, s.messages)
    {
        order.rules.setLookups(&s.lookups);
        followOrderCustomer(credit, order.entry);
    }

    // Members are built in this order and destroyed in reverse: order is handed stockDialog, and
    // occurrences is handed order.entry, so each must stay declared after what it uses.
    QtStockDialog stockDialog;
    OrderEntryPresenters order;
    OrderOccurrencesPresenter occurrences;
    store::FormSettings form;
    customers::CreditPosition credit;
};

} // namespace

OrderEntryWindow *createOrderEntry(const OrderEntryServices &services)
{
    auto *parts = new Presenters(services);
    // The catalogue callback is made before the window exists, so both share this slot, which is
    // filled once the window is built.
    auto owner = std::make_shared<QPointer<QWidget>>();
    CatalogueOpener catalogue = [parts, services, owner] {
        return openCatalogue(parts->order.entry, parts->order.items, parts->order.rules.tabelas(),
                             {services.db, services.messages, services.lookups, services.settings, parts->stockDialog},
                             *owner);
    };
    // Initialised by position: print and email have the same type, so swapping them would still
    // compile.
    auto *window = new OrderEntryWindow(ui::OrderEntryParts{parts->order.entry, parts->order.rules, parts->order.items,
                                                            parts->order.installments, services.lookups, parts->form,
                                                            services.customerSearch, std::move(catalogue),
                                                            services.print, services.email, &parts->occurrences});
    *owner = window;
    parts->stockDialog.setOwner(window);
    if (auto *general = window->findChild<GeneralPage *>())
        general->setCreditPosition(&parts->credit);
    // `destroyed` comes after the window's widgets are gone, so nothing bound is left to call them.
    QObject::connect(window, &QObject::destroyed, [parts] { delete parts; });
    return window;
}

} // namespace fv::orders::ui
