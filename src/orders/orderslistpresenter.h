#pragma once

#include "orders/orderslistfilter.h"
#include "orders/orderslistquery.h"
#include "orders/ordersmodel.h"
#include "store/row.h"

#include <QObject>

#include <functional>

namespace fv {
class MessageService;
struct SessionSettings;
} // namespace fv
namespace fv::store {
class Audit;
class Database;
class FormSettings;
} // namespace fv::store
namespace fv::lookups {
class LookupModule;
}

namespace fv::orders {

class OrderServer;

// The order entry window as the orders list reaches it: it may not exist yet.
class OrderEntryAccess {
public:
    virtual ~OrderEntryAccess() = default;
    virtual bool exists() const = 0;
    virtual bool isEditing() const = 0; // its order is being edited or inserted
    virtual void bringToFront() = 0;
    // Restores or creates the window, closes its current order, opens this one.
    virtual void openOrder(const QString &xref, const QString &caption) = 0;
    virtual void newOrder(const QString &caption) = 0; // restores or creates it and runs its "Novo"
};

// Without a screen there is no order entry window to open.
struct NoOrderEntry final : OrderEntryAccess {
    bool exists() const override { return false; }
    bool isEditing() const override { return false; }
    void bringToFront() override {}
    void openOrder(const QString &, const QString &) override {}
    void newOrder(const QString &) override {}
};

// What "Imprimir" hands to the print window.
struct PrintRequest {
    QString xref, filial;
    QString operacao = QStringLiteral("010");
    QString titulo; // "Pedido de Venda No.:" + number
};

// The program's parts the orders list calls on.
struct OrdersListServices {
    OrderEntryAccess &entry;
    OrderServer *server = nullptr;                          // none: "Transmitir" stops at its first check
    std::function<void(const store::RowSet &)> transmit;    // shows the transmission dialog with the ticked rows
    std::function<void(const PrintRequest &)> print;        // shows the print window
};

// The situation captions of the list and of the transmission dialog; an
// order whose transmission was never confirmed shows its own.
QString situacaoCaption(int situacao);
QString pendingTransmissionCaption(); // "Transmissão não confirmada"

// Behaviour of "Pedidos": the searches, the in-memory filters, the ticks, and
// the commands on the ticked or current orders (open, new, approve a
// quotation, transmit, print). The widget binds to it and forwards events.
class OrdersListPresenter : public QObject, public OrderRows {
    Q_OBJECT
public:
    static inline const QString kFormKey = QStringLiteral("Parametros/Form/FRMPedidos");

    OrdersListPresenter(store::Database &db, MessageService &messages, const SessionSettings &session,
                        store::Audit &audit, lookups::LookupModule &lookups, OrdersListServices services,
                        QObject *parent = nullptr);
    ~OrdersListPresenter() override;

    // Opens the lookups the grid and the search panel read and runs the period search.
    void create();
    void restore(const store::FormSettings &settings); // the end of creation
    void save(store::FormSettings &settings) const;    // on close

    lookups::LookupModule &lookups() const { return m_lookups; }
    void setToday(const QDate &today) { m_today = today; } // the device's day unless set

    // The rows the filters let through, in the statement's order.
    int rowCount() const override { return int(m_visible.size()); }
    QVariant value(int row, QStringView column) const override;
    bool ticked(int row) const override;
    void setTicked(int row, bool ticked) override;
    bool transmissionPending(int row) const override;
    QString footerText() const; // the count of numbers shown
    const store::RowSet &loadedRows() const { return m_rows; }

    // Searches; true when rows came.
    OrdersPeriod period() const { return m_period; }
    void setPeriod(OrdersPeriod period) { m_period = period; }
    bool searchPeriod();
    bool searchText(const QString &text); // nothing for a blank text
    std::optional<PanelField> localizar(); // the field a refusal focuses, or none when searched
    bool searchFromRow(OrdersSearch kind, int row); // the grid's pop-up menu
    void atualizar();                     // the current statement again

    const OrdersSearchPanel &panel() const { return m_panel; }
    void setPanel(const OrdersSearchPanel &panel) { m_panel = panel; }
    const OrdersListFilter &filter() const { return m_filter; }
    void setFilter(const OrdersListFilter &filter);
    void clearFilter(); // every menu item released

    void abrePedido(int row);
    void novo();
    void aprovarCotacao();
    bool aprovarCotacaoEnabled(int row) const;
    void transmitir();
    void imprimir(int row);
    bool transmitting() const { return m_transmitting; }
    void activated(); // the window became active again
    bool queryClose(); // false keeps the window open

Q_SIGNALS:
    void rowsReset();           // another result or filter: read everything again
    void tickChanged(int row);
    void searched(bool found);  // a search other than the period's found nothing: shown already

private:
    bool run(OrdersSearch kind, const OrdersStatement &statement);
    void applyFilter();
    QList<int> tickedRows(const std::function<bool(int)> &also = {}) const;
    bool entryRefusesOpening();

    store::Database &m_db;
    MessageService &m_messages;
    const SessionSettings &m_session;
    store::Audit &m_audit;
    lookups::LookupModule &m_lookups;
    OrdersListServices m_services;
    QDate m_today;

    OrdersStatement m_statement; // the last search, for "Atualizar"
    store::RowSet m_rows;
    QList<bool> m_ticks;  // per loaded row
    QList<int> m_visible; // loaded rows the filter lets through
    OrdersPeriod m_period = OrdersPeriod::Mes;
    OrdersSearchPanel m_panel;
    OrdersListFilter m_filter;
    bool m_transmitting = false;
};

} // namespace fv::orders
