#include "orders/ui/orderentryscreen.h"

#include "orders/orderentrypresenter.h"
#include "orders/orderheaderrules.h"
#include "orders/orderitemspresenter.h"
#include "orders/ui/orderentrywindow.h"
#include "orders/ui/stockmovementdialog.h"
#include "store/audit.h"
#include "store/formsettings.h"

namespace fv::orders::ui {

namespace {

// Everything the window binds to; it outlives the window's widgets.
struct Presenters final {
    explicit Presenters(const OrderEntryServices &s)
        : audit(s.db, s.session, s.messages), entry(s.db, s.messages, s.session, audit, s.server),
          rules(s.db, s.messages, entry), stockDialog(nullptr), items(entry, s.db, s.messages, s.session, stockDialog),
          form(s.settings, QStringLiteral("Parametros/Form/FRMPedidosLanc"))
    {
        entry.create();
        rules.setLineHooks(items.headerHooks());
        rules.setLookups(&s.lookups);
    }

    store::Audit audit;
    OrderEntryPresenter entry;
    OrderHeaderRules rules;
    QtStockDialog stockDialog;
    OrderItemsPresenter items;
    store::FormSettings form;
};

} // namespace

OrderEntryWindow *createOrderEntry(const OrderEntryServices &services)
{
    auto *parts = new Presenters(services);
    auto *window = new OrderEntryWindow(ui::OrderEntryParts{parts->entry, parts->rules, parts->items, services.lookups,
                                                            parts->form, services.customerSearch});
    parts->stockDialog.setOwner(window);
    // `destroyed` comes after the window's widgets are gone, so nothing bound is left to call them.
    QObject::connect(window, &QObject::destroyed, [parts] { delete parts; });
    return window;
}

} // namespace fv::orders::ui
