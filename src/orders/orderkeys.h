#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace fv::store {
class Database;
}

namespace fv::orders {

// Provisional keys (reserved on the device) and definitive keys (given by the
// server) share one eight-digit form, so a key the server gives may be the
// provisional key of a local order never transmitted. Such an order exists
// nowhere else: it moves to a fresh key rather than give way.
//
// Nothing here opens a transaction: each call runs inside the caller's.

// Whether a local order, of the device or downloaded, holds the key.
bool orderKeyHeld(store::Database &db, const QString &key);

// The keys of the local orders never transmitted (situation below 2).
QSet<QString> untransmittedOrderKeys(store::Database &db);

// Every local row of an order's document follows it from one key to another:
// header, lines, installments, occurrences, quotation links (both sides),
// e-mails sent and the transmission journal.
void moveOrderDocument(store::Database &db, const QString &from, const QString &to);

struct KeyMove {
    QString from, to;
};

// The server holds `key` for an order of its own: a local order never
// transmitted under that key moves, whole, to a fresh key from the device's
// numbering register (its reservation moves with it). The fresh key is one no
// local order holds and none of `serverKeys`. Nothing moves when no such
// order holds the key.
std::optional<KeyMove> yieldKeyToServer(store::Database &db, const QString &key, const QSet<QString> &serverKeys = {});

// What the salesperson is told of a move.
QString keyMoveText(const KeyMove &move);

} // namespace fv::orders
