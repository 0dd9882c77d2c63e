#pragma once

#include "orders/ordersmodel.h"
#include "orders/ordertransmission.h"
#include "store/row.h"

#include <QObject>

namespace fv {
class MessageService;
}

namespace fv::orders {

// What became of one order of a run.
struct TransmissionOutcome {
    enum class Kind { Transmitted, Refused, ServerError, Failed };
    Kind kind = Kind::Refused;
    QString provisional;
    StoredOrder stored;
    QString message;              // the failure's text
    std::optional<KeyMove> moved; // another local order that gave its key up to this one
};

// Behaviour of the transmission dialog: the ticked orders of the list sent
// one by one after a confirmation, the run ending at the first order that
// does not go (the orders before it stay transmitted).
class OrderTransmissionPresenter : public QObject, public OrderRows {
    Q_OBJECT
public:
    OrderTransmissionPresenter(store::RowSet orders, OrderTransmitter &transmitter, MessageService &messages,
                               QObject *parent = nullptr);

    const store::RowSet &orders() const { return m_orders; }
    int rowCount() const override { return m_orders.size(); }
    QVariant value(int row, QStringView column) const override;          // `xref` follows a key that moved
    int situacao(int row) const override { return m_situacoes.at(row); } // 2 once transmitted in this run
    bool transmissionPending(int row) const override;
    QString footerText() const;                                  // the count of numbers
    bool running() const { return m_running; }

    // "Transmitir": asks first; true when every order went.
    bool transmitir();
    const QList<TransmissionOutcome> &outcomes() const { return m_outcomes; }

Q_SIGNALS:
    void runStarted(int orders);   // the progress bar's range and enabling
    void progressed(int done);
    void rowChanged(int row);
    void finished(bool allTransmitted); // the dialog closes

private:
    TransmissionOutcome transmitOne(const QString &xref);
    void followMove(const KeyMove &move);

    store::RowSet m_orders;
    QList<int> m_situacoes;
    QStringList m_keys;
    OrderTransmitter &m_transmitter;
    MessageService &m_messages;
    QList<TransmissionOutcome> m_outcomes;
    bool m_running = false;
};

} // namespace fv::orders
