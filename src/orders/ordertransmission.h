#pragma once

#include "orders/orderkeys.h"
#include "orders/orderserver.h"

#include <QString>

#include <optional>

namespace fv::store {
class Database;
}

namespace fv::orders {

// The device as the server's `IncluiPedido` knows it: "WIN32", and the
// first 24 characters of the device's name (`versao.Device_Nome`) followed
// by "|WIN32".
OrderMessage orderMessage(store::Database &db, const QString &xref);

// Transmissions started and not confirmed, kept in the device's own table
// (`transmissaopedido`) apart from the order's columns: the message exactly
// as it was sent, so that a retry is the same call, and the server's answer
// once one came but the order could not be re-keyed.
class TransmissionJournal {
public:
    explicit TransmissionJournal(store::Database &db) : m_db(db) {}

    struct Entry {
        OrderMessage message;
        std::optional<StoredOrder> answer;
    };
    std::optional<Entry> find(const QString &xref);
    bool isPending(const QString &xref);
    void begin(const QString &xref, const OrderMessage &message); // its own small transaction
    void recordAnswer(const QString &xref, const StoredOrder &answer);
    void forget(const QString &xref);

private:
    store::Database &m_db;
};

// How one order's transmission ended.
struct TransmissionResult {
    Inclusion inclusion = Inclusion::Refused;
    StoredOrder stored; // the definitive key, number and stamp when stored
    // Another local order, never transmitted, that held the definitive key
    // and moved to a fresh one.
    std::optional<KeyMove> moved;
    QString problem; // what the salesperson is told of a bad answer
};

// Transmits one order and re-keys it locally, so that the company gets it
// exactly once whatever breaks in between: the message is journalled before
// the call; a call whose answer never came leaves the journal, and the retry
// sends the same message (the server answers a resend with the first key);
// an answer the local re-keying could not take is journalled too, and the
// retry asks the server for that order's situation before sending anything.
// A yes whose key or number is not of an order's form re-keys nothing and
// keeps the journal, so the retry sends the same message again.
class OrderTransmitter {
public:
    OrderTransmitter(store::Database &db, OrderServer &server) : m_db(db), m_server(server), m_journal(db) {}

    // Transport failures (thrown by the server) and local failures are
    // thrown; the journal then keeps the order as not confirmed.
    TransmissionResult criaPedidoJSON(const QString &xref);

private:
    std::optional<KeyMove> rekey(const QString &provisional, const StoredOrder &stored);

    store::Database &m_db;
    OrderServer &m_server;
    TransmissionJournal m_journal;
};

} // namespace fv::orders
