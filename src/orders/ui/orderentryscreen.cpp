#include "orders/ui/orderentryscreen.h"

#include "orders/creditposition.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderheaderrules.h"
#include "orders/orderinstallmentspresenter.h"
#include "orders/orderitemspresenter.h"
#include "orders/ui/cataloguewindow.h"
#include "orders/ui/orderentrywindow.h"
#include "orders/ui/ordergeneralpage.h"
#include "orders/ui/stockmovementdialog.h"
#include "store/audit.h"
#include "store/formsettings.h"

#include <QPointer>

#include <memory>

namespace fv::orders::ui {

namespace {

// Everything the window binds to; it outlives the window's widgets.
struct Presenters final {
    explicit Presenters(const OrderEntryServices &s)
        : audit(s.db, s.session, s.messages), entry(s.db, s.messages, s.session, audit, s.server),
          rules(s.db, s.messages, entry), stockDialog(nullptr), items(entry, s.db, s.messages, s.session, stockDialog),
          installments(entry, s.db, s.messages),
          form(s.settings, QStringLiteral("Parametros/Form/FRMPedidosLanc")), credit(s.credit, s.messages)
    {
        entry.create();
        rules.setLineHooks(items.headerHooks());
        installments.setPendingLineHook([this] { items.discardEmptyLines(); });
        rules.setLookups(&s.lookups);
        followOrderCustomer(credit, entry);
    }

    store::Audit audit;
    OrderEntryPresenter entry;
    OrderHeaderRules rules;
    QtStockDialog stockDialog;
    OrderItemsPresenter items;
    OrderInstallmentsPresenter installments;
    store::FormSettings form;
    CreditPosition credit;
};

} // namespace

OrderEntryWindow *createOrderEntry(const OrderEntryServices &services)
{
    auto *parts = new Presenters(services);
    auto owner = std::make_shared<QPointer<QWidget>>();
    CatalogueOpener catalogue = [parts, services, owner] {
        return openCatalogue(parts->entry, parts->items, parts->rules.tabelas(),
                             {services.db, services.messages, services.lookups, services.settings, parts->stockDialog},
                             *owner);
    };
    auto *window = new OrderEntryWindow(ui::OrderEntryParts{parts->entry, parts->rules, parts->items,
                                                            parts->installments, services.lookups, parts->form,
                                                            services.customerSearch, std::move(catalogue)});
    *owner = window;
    parts->stockDialog.setOwner(window);
    if (auto *general = window->findChild<GeneralPage *>())
        general->setCreditPosition(&parts->credit);
    // `destroyed` comes after the window's widgets are gone, so nothing bound is left to call them.
    QObject::connect(window, &QObject::destroyed, [parts] { delete parts; });
    return window;
}

} // namespace fv::orders::ui
