/*
 * Builds the orders list window together with the objects it works on, and gives it a way into the
 * order entry and the transmission dialog. createOrdersList puts those objects in one ListParts on
 * the heap, freed by the window's destroyed signal. From the list's presenter, control goes to
 * ChildOrderEntry, which makes the entry window on demand, or to ListParts::transmit, which runs
 * the dialog. Windows that may go away by themselves are held by QPointer, so a deleted one reads
 * as null.
 */
#include "orders/ui/ordersscreen.h"

#include "orders/orderentrypresenter.h"
#include "orders/ordertransmission.h"
#include "orders/ordertransmissionpresenter.h"
#include "orders/ui/orderentrywindow.h"
#include "orders/ui/orderslistwindow.h"
#include "orders/ui/transmissiondialog.h"
#include "store/audit.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <memory>

namespace fv::orders::ui {

namespace {

// The order entry as a child window of the main window: made when first
// asked for, and gone when the user closes it.
class ChildOrderEntry final : public OrderEntryAccess {
public:
    ChildOrderEntry(const OrderEntryServices &services, std::function<QMdiSubWindow *(QWidget *)> addChildWindow)
        : m_services(services), m_addChildWindow(std::move(addChildWindow))
    {}

    bool exists() const override { return !m_window.isNull(); }

    bool isEditing() const override
    {
        if (!exists())
            return false;
        const OrderEntryPresenter &entry = m_window->presenter();
        // Lines changed while browsing are unsaved edits as well.
        return entry.state() == OrderEntryPresenter::State::Editing
               || entry.state() == OrderEntryPresenter::State::Inserting || entry.hasPendingChanges();
    }

    void bringToFront() override
    {
        // The MDI frame is brought forward when there is one, else the entry, which is then a
        // window of its own. With both gone there is nothing to do.
        QWidget *window = m_frame ? static_cast<QWidget *>(m_frame.data()) : m_window.data();
        if (!window)
            return;
        if (window->isMinimized())
            window->showNormal();
        if (m_frame && m_frame->mdiArea())
            m_frame->mdiArea()->setActiveSubWindow(m_frame);
        window->raise();
        window->activateWindow();
    }

    void openOrder(const QString &xref, const QString &caption) override
    {
        ensureWindow();
        bringToFront();
        // A false result leaves the title as it was, so the caption changes only with the order
        // shown.
        if (m_window->presenter().abreLancamento(xref))
            m_window->setWindowTitle(caption);
    }

    void newOrder(const QString &caption) override
    {
        ensureWindow();
        bringToFront();
        m_window->startNewOrder();
        // The state tells whether the new order was really begun; in any other state the old title
        // stays.
        if (m_window->presenter().state() == OrderEntryPresenter::State::Inserting)
            m_window->setWindowTitle(caption);
    }

    OrderEntryWindow *window() const { return m_window; }

private:
    // Reuses the live window, so there is one at a time. Without a frame the window must delete
    // itself on close: merely hidden, it would keep m_window set and exists() true.
    void ensureWindow()
    {
        if (m_window)
            return;
        OrderEntryWindow *window = createOrderEntry(m_services);
        m_window = window;
        m_frame = m_addChildWindow ? m_addChildWindow(window) : nullptr;
        if (!m_frame) {
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->show();
        }
    }

    const OrderEntryServices &m_services;
    std::function<QMdiSubWindow *(QWidget *)> m_addChildWindow;
    QPointer<OrderEntryWindow> m_window;
    QPointer<QMdiSubWindow> m_frame;
};

// Everything the list binds to; it outlives the window's widgets.
struct ListParts final {
    // entryAccess keeps a reference to the member copy of the services, not to the argument, so
    // services must be declared before it. The presenter comes last because it takes audit and
    // entryAccess. The lambda holds this, so the object must stay at its address.
    explicit ListParts(const OrdersScreenServices &s)
        : services(s), audit(s.entry.db, s.entry.session, s.entry.messages),
          entryAccess(services.entry, services.addChildWindow),
          transmitter(s.entry.server ? std::make_unique<OrderTransmitter>(s.entry.db, *s.entry.server) : nullptr),
          presenter(s.entry.db, s.entry.messages, s.entry.session, audit, s.entry.lookups,
                    OrdersListServices{entryAccess, s.entry.server,
                                       [this](const store::RowSet &orders) { transmit(orders); }, s.print})
    {}

    // The ticked orders in the transmission dialog, modal over the list.
    void transmit(const store::RowSet &orders)
    {
        if (!transmitter)
            return;
        // Declared before the dialog, so it is destroyed after the dialog that refers to it.
        OrderTransmissionPresenter run(orders, *transmitter, services.entry.messages);
        TransmissionDialog dialog(run, &services.entry.lookups, owner);
        dialog.exec();
    }

    OrdersScreenServices services; // the entry's services are referred to for as long as the list lives
    store::Audit audit;
    ChildOrderEntry entryAccess;
    std::unique_ptr<OrderTransmitter> transmitter;
    OrdersListPresenter presenter;
    QPointer<QWidget> owner;
};

} // namespace

OrdersListWindow *createOrdersList(const OrdersScreenServices &services)
{
    auto *parts = new ListParts(services);
    auto *window = new OrdersListWindow(parts->presenter, services.entry.settings, services.entry.customerSearch);
    parts->owner = window;
    // QObject emits destroyed after the window's own destructor and its child widgets are done, so
    // they can use the presenter to the end.
    QObject::connect(window, &QObject::destroyed, [parts] { delete parts; });
    return window;
}

} // namespace fv::orders::ui
