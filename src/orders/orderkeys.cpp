/*
 * Moves a local order that was not transmitted off a key the server has claimed, so that both
 * orders can be kept. yieldKeyToServer() checks that such an order holds the key, draws a fresh id
 * from auxmovim, renames the reservation and then renames the key in the order's tables. The
 * reservation goes first because its fallback reads the header under the old key. The steps are
 * separate statements, so undoing a failure between them is left to the caller's transaction.
 */
#include "orders/orderkeys.h"

#include "store/database.h"

namespace fv::orders {

namespace {

// Pads to eight digits, so 123 becomes "00000123"; an id of nine digits comes out whole, since
// rightJustified() does not cut here.
QString keyOf(qint64 id)
{
    return QString::number(id).rightJustified(8, u'0');
}

// The register's next id whose key nobody holds. Every id is taken from the
// register and given back at once, so the sequence moves past the keys
// skipped and the order entry never reserves them either.
qint64 nextFreeId(store::Database &db, const QSet<QString> &serverKeys)
{
    for (;;) {
        db.execute(u"INSERT INTO auxmovim DEFAULT VALUES");
        const qint64 id = db.scalar(u"SELECT last_insert_rowid()").toLongLong();
        db.execute(u"DELETE FROM auxmovim WHERE id_movim = ?", {id});
        const QString key = keyOf(id);
        if (!serverKeys.contains(key) && !orderKeyHeld(db, key))
            return id;
    }
}

// The order's reservation takes the new id, every column kept; an order whose
// reservation is gone gets one from its header.
void moveReservation(store::Database &db, const QString &from, qint64 id)
{
    const QString to = keyOf(id);
    bool numeric = false;
    const qint64 old = from.toLongLong(&numeric);
    // The new id is free to assign because nextFreeId() has deleted the row it came from. A key
    // that is not a number, or matches no row, falls through to the insert.
    if (numeric && db.execute(u"UPDATE auxmovim SET id_movim = ?, xref = CASE WHEN xref IS NULL THEN NULL ELSE ? END "
                              u"WHERE id_movim = ?",
                              {id, to, old}) > 0)
        return;
    // A header without NFiscal gives an unnumbered row ('A', no xref); one with a number gives 'I'
    // and the new key.
    db.execute(
        u"INSERT INTO auxmovim (id_movim, tipomov, tipo, filial, especie, serie, nfiscal, status, Controle, xref) "
        u"SELECT ?, Tipomov, Tipo, Filial, Especie, Serie, NFiscal, 'N', "
        u"CASE WHEN NFiscal IS NULL THEN 'A' ELSE 'I' END, CASE WHEN NFiscal IS NULL THEN NULL ELSE ? END "
        u"FROM movim WHERE xref = ?",
        {id, to, from});
}

} // namespace

bool orderKeyHeld(store::Database &db, const QString &key)
{
    return db.firstRow(u"SELECT xref FROM movim WHERE xref = ?", {key}).has_value();
}

QSet<QString> untransmittedOrderKeys(store::Database &db)
{
    QSet<QString> keys;
    const store::RowSet rows = db.query(u"SELECT xref FROM movim WHERE ID_Situacao < 2");
    for (int i = 0; i < rows.size(); ++i)
        keys.insert(rows.value(i, 0).toString());
    return keys;
}

void moveOrderDocument(store::Database &db, const QString &from, const QString &to)
{
    // Each statement binds the new key first and the old one second. movimpedido appears twice
    // because an order can stand on either side of a link.
    for (const char16_t *statement : {
             u"UPDATE movim SET xref = ? WHERE xref = ?",
             u"UPDATE movimmater SET xref = ? WHERE xref = ?",
             u"UPDATE movimdupls SET Xref = ? WHERE Xref = ?",
             u"UPDATE movimocorrencia SET XRef = ? WHERE XRef = ?",
             u"UPDATE movimpedido SET xref = ? WHERE xref = ?",
             u"UPDATE movimpedido SET xrefpedido = ? WHERE xrefpedido = ?",
             u"UPDATE email SET xref = ? WHERE xref = ?",
             u"UPDATE transmissaopedido SET Xref = ? WHERE Xref = ?",
         })
        db.execute(statement, {to, from});
}

std::optional<KeyMove> yieldKeyToServer(store::Database &db, const QString &key, const QSet<QString> &serverKeys)
{
    // A header whose ID_Situacao is 2 or more, or NULL, does not match and keeps its key.
    if (!db.firstRow(u"SELECT xref FROM movim WHERE xref = ? AND ID_Situacao < 2", {key}))
        return std::nullopt;
    const qint64 id = nextFreeId(db, serverKeys);
    moveReservation(db, key, id);
    const KeyMove move{key, keyOf(id)};
    moveOrderDocument(db, move.from, move.to);
    return move;
}

QString keyMoveText(const KeyMove &move)
{
    return QStringLiteral("O pedido não transmitido %1 passou para a chave provisória %2: a chave %1 é de um pedido "
                          "do servidor.")
        .arg(move.from, move.to);
}

} // namespace fv::orders
