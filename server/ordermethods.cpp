/*
 * Registers the server methods that receive, list, query and cancel orders and keep the device
 * records, each as a handler that takes the company database and works through SQL. Receiving is
 * the longest path: the order's JSON is hashed, looked up among the receipts, given a new key and
 * written with its customer, items, installments and receipt in one transaction, so a repeated
 * call gets the first answer back. The listing methods select by the header's DHUA stamp, and both
 * receiving and cancelling set that stamp, which is how a change reaches the next listing. The
 * handlers hold a reference to the database, so it must outlive the registry's use of them.
 */
#include "ordermethods.h"

#include "common/dateformats.h"
#include "datasetanswer.h"
#include "methodregistry.h"
#include "serverdatabase.h"
#include "store/sqlerror.h"
#include "store/transaction.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace fv::appserver {

namespace {

// Turns a JSON value into what is bound to a statement. Booleans become the texts True and False;
// null, arrays and objects become an empty QVariant.
QVariant plain(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::String:
        return value.toString();
    default:
        return {};
    }
}

// Writes a JSON row into a table: members are matched to columns whatever
// their case; members the table lacks, and the columns given in `skip`, are
// left out; `overrides` replace members.
void insertRow(store::Database &db, const QString &table, const QJsonObject &row, const QVariantMap &overrides,
               const QStringList &skip = {})
{
    // Both lists grow together, so the value at each index belongs to the column at the same
    // index.
    QStringList columns;
    QVariantList values;
    const store::RowSet info = db.query(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    for (int i = 0; i < info.size(); ++i) {
        const QString column = info.value(i, u"name").toString();
        if (skip.contains(column, Qt::CaseInsensitive))
            continue;
        QVariant value;
        bool present = false;
        // Overrides are looked at before the row, so they win over a member of the same name and
        // also fill a column the row does not mention.
        for (auto o = overrides.begin(); o != overrides.end(); ++o)
            if (o.key().compare(column, Qt::CaseInsensitive) == 0) {
                value = o.value();
                present = true;
            }
        if (!present) {
            // The lookup uses the lower-cased column name: the column Status reads the member
            // `status`. An absent member leaves the column out of the INSERT, so the table's
            // default applies, while a JSON null is present and is written as a null.
            const QJsonValue member = row.value(column.toLower());
            if (member.isUndefined())
                continue;
            value = plain(member);
        }
        columns.append(column);
        values.append(value);
    }
    // One placeholder for each column kept: three columns give `?,?,?`.
    const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(u',');
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(u','), marks), values);
}

// Pads the serial to eight digits, the form in which `xref` is stored and compared: 42 becomes
// 00000042.
QString orderKey(qint64 serial)
{
    return QString::number(serial).rightJustified(8, u'0');
}

// What the client learns about its order: the final key, the number and the stamp, in the order in
// which the answer carries them.
struct Received {
    QString xref, number, stamp;
};

// An input as compact JSON; QJsonDocument writes object members in one order
// whatever order they came in.
QByteArray compactJson(const QVariant &input)
{
    // Inputs from the body are already JSON values; those from the path are strings and are
    // converted first, so both kinds are written by the same code.
    const QJsonValue value =
        input.metaType() == QMetaType::fromType<QJsonValue>() ? input.value<QJsonValue>() : QJsonValue::fromVariant(input);
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isNull() || value.isUndefined())
        return "null";
    // QJsonDocument takes only an object or an array at the top. A single value is wrapped in an
    // array and the brackets are cut off again: 5 is written as `[5]` and returned as `5`.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// What the order says: header, customer, items and installments. Two
// notebooks may share a computer name and a provisional key, so only the same
// content from the same device and key is taken for the same order sent again.
// Compact JSON holds no raw line break, so the parts cannot run into each other.
QString orderContent(const CallContext &call)
{
    // Only inputs 0 to 3 are hashed. The device, input 5, is a separate column of the receipt's
    // key. The result is 64 hexadecimal characters, the width of `Conteudo`; changing what is
    // hashed would make earlier receipts stop matching.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            hash.addData("\n");
        hash.addData(compactJson(call.inputs.value(i)));
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Files seeded before orders were told apart by their content have the
// receipts keyed by device and provisional key alone: the table is rebuilt
// with the content in its key. Those receipts keep an empty content, which no
// call matches.
void keyReceiptsByContent(store::Database &db)
{
    const store::RowSet columns = db.query(u"PRAGMA table_info(pedidosrecebidos)");
    if (columns.isEmpty())
        return;
    for (int i = 0; i < columns.size(); ++i)
        if (columns.value(i, u"name").toString().compare(u"Conteudo", Qt::CaseInsensitive) == 0)
            return;
    // SQLite cannot change the primary key of an existing table, so the rows are copied to a new
    // one that takes over the name. The transaction keeps a failure between the DROP and the
    // RENAME from losing the receipts.
    store::Transaction tx(db);
    db.executeScript(u"CREATE TABLE pedidosrecebidos_conteudo ("
                     u"  Dispositivo VARCHAR(60) NOT NULL, XrefProvisoria VARCHAR(8) NOT NULL, Conteudo VARCHAR(64) NOT NULL,"
                     u"  Xref VARCHAR(8), NFiscal VARCHAR(8), DHUA DATETIME, PRIMARY KEY (Dispositivo, XrefProvisoria, Conteudo));"
                     u"INSERT INTO pedidosrecebidos_conteudo (Dispositivo, XrefProvisoria, Conteudo, Xref, NFiscal, DHUA)"
                     u"  SELECT Dispositivo, XrefProvisoria, '', Xref, NFiscal, DHUA FROM pedidosrecebidos;"
                     u"DROP TABLE pedidosrecebidos;"
                     u"ALTER TABLE pedidosrecebidos_conteudo RENAME TO pedidosrecebidos;");
    tx.commit();
}

// The next serial of the order numbering: the register's own sequence, or
// from `firstOrderKey` on, past every key the register or the orders hold.
qint64 nextOrderSerial(store::Database &db, const QString &stamp, qint64 firstOrderKey)
{
    // With no starting key SQLite assigns the ID, and it must be read back on the same connection
    // before another INSERT.
    if (firstOrderKey <= 0) {
        db.execute(u"INSERT INTO numeracaopedidos (DH) VALUES (?)", {stamp});
        return db.scalar(u"SELECT last_insert_rowid()").toLongLong();
    }
    // Register entries below the starting key are ignored. With 50000000 as the start, an empty
    // range gives 50000000, and a highest ID of 50000004 gives 50000005.
    const QVariant last = db.scalar(u"SELECT max(ID) FROM numeracaopedidos WHERE ID >= ?", {firstOrderKey});
    qint64 serial = last.isNull() ? firstOrderKey : last.toLongLong() + 1;
    // Orders can hold keys that the register does not list, so the serial moves on until `movim`
    // has no such key.
    while (db.firstRow(u"SELECT xref FROM movim WHERE xref = ?", {orderKey(serial)}))
        ++serial;
    // The ID is written explicitly, so the next call finds it through `max(ID)`.
    db.execute(u"INSERT INTO numeracaopedidos (ID, DH) VALUES (?, ?)", {serial, stamp});
    return serial;
}

// Stores one order, or finds the receipt of an earlier identical one. Inputs 0 to 3 are header,
// customer, items and installments, and input 5 is the device. A header without a provisional key
// gives a Failure before anything is written.
Result<Received> receiveOrder(store::Database &db, const CallContext &call, qint64 firstOrderKey)
{
    const QJsonObject movim = call.inputs.value(0).value<QJsonValue>().toObject();
    const QString provisional = movim.value(QLatin1String("xref")).toString().trimmed();
    const QString device = call.text(5);
    if (provisional.isEmpty())
        return Failure{QStringLiteral("Pedido sem xref")};

    // Must come before the lookup, which names the `Conteudo` column. It also finishes its own
    // transaction before the one below is opened.
    keyReceiptsByContent(db);
    const QString content = orderContent(call);
    const store::RowSet earlier =
        db.query(u"SELECT Xref, NFiscal, DHUA FROM pedidosrecebidos WHERE Dispositivo = ? AND XrefProvisoria = ? AND Conteudo = ?",
                 {device, provisional, content});
    if (!earlier.isEmpty()) // the same order sent again: the first answer, not a second order
        return Received{earlier.value(0, 0).toString(), earlier.value(0, 1).toString(), earlier.value(0, 2).toString()};

    store::Transaction tx(db);
    // One stamp serves the register, the order, a new customer, the receipt and the answer, so
    // they agree even if the clock moves on meanwhile.
    const QString stamp = serverNow();
    const qint64 serial = nextOrderSerial(db, stamp, firstOrderKey);
    const QString xref = orderKey(serial);
    // The number is the last six digits of the serial: 12345678 gives 345678 and 42 gives 000042.
    // Serials a million apart share a number, so `xref` is what identifies an order.
    const QString number = QString::number(serial % 1000000).rightJustified(6, u'0');

    // The final key replaces the provisional one the client sent, and the situation starts at 2
    // whatever the header says.
    insertRow(db, QStringLiteral("movim"), movim,
              {{"xref", xref}, {"NFiscal", number}, {"ID_Situacao", 2}, {"DHUA", stamp}, {"DHTransmissao", stamp}});
    const QJsonObject customer = call.inputs.value(1).value<QJsonValue>().toObject();
    // A customer is added only if the code is not yet in `cp`; an existing record is left as it
    // is. An empty code adds no customer, and the order is still stored.
    const QString code = customer.value(QLatin1String("codigo")).toString();
    if (!code.isEmpty() && db.scalar(u"SELECT count(*) FROM cp WHERE codigo = ?", {code}).toInt() == 0)
        insertRow(db, QStringLiteral("cp"), customer, {{"DHUA", stamp}, {"Disponivel_FV", QStringLiteral("Sim")}});
    // Items are tied to the order by the final key. The client's `item` value is not written; that
    // column is left to the table.
    for (const QJsonValue &item : call.inputs.value(2).value<QJsonValue>().toArray())
        insertRow(db, QStringLiteral("movimmater"), item.toObject(), {{"xref", xref}}, {QStringLiteral("item")});
    for (const QJsonValue &installment : call.inputs.value(3).value<QJsonValue>().toArray())
        insertRow(db, QStringLiteral("movimdupls"), installment.toObject(), {{"Xref", xref}});
    // The receipt is written in the same transaction as the order. If the order could be stored
    // without it, a client repeating the call after a lost answer would create a second order.
    db.execute(u"INSERT INTO pedidosrecebidos (Dispositivo, XrefProvisoria, Conteudo, Xref, NFiscal, DHUA) "
               u"VALUES (?, ?, ?, ?, ?, ?)",
               {device, provisional, content, xref, number, stamp});
    tx.commit();
    return Received{xref, number, stamp};
}

Result<MethodResult> datasets(ServerDatabase &database, const QString &statement, const QVariantList &values,
                              const QString &name, wire::ListLayout layout)
{
    // `locked` stays in scope until `queryResult` has returned, so the connection is held while
    // the rows are read.
    auto locked = database.company();
    return queryResult(locked.db, statement, values, name, layout, locked.answerBytes);
}

} // namespace

void registerOrderMethods(MethodRegistry &registry, ServerDatabase &database, wire::ListLayout layout,
                          qint64 firstOrderKey)
{
    registry.add(QStringLiteral("TServerMethods1"), QStringLiteral("IncluiPedido"), 6,
                 [&database, firstOrderKey](const CallContext &call) -> Result<MethodResult> {
                     // A refusal has the same four values as a success, key, number, stamp and
                     // result, so the client reads both alike. The message of a Failure is not
                     // passed on.
                     const MethodResult refused{{jsonString({}), jsonString({}), jsonString({}), "false"}, std::nullopt};
                     if (!call.inputs.value(0).value<QJsonValue>().isObject())
                         return refused;
                     // Each retry runs `receiveOrder` from the start, so it looks for the receipt
                     // again and takes a fresh stamp and serial.
                     auto locked = database.company();
                     // SQL errors roll back and reach the caller; a file the back office held is tried again.
                     Result<Received> received =
                         retryWhenBusy([&] { return receiveOrder(locked.db, call, firstOrderKey); });
                     if (!received)
                         return refused;
                     return MethodResult{{jsonString(received->xref), jsonString(received->number), jsonString(received->stamp), "true"},
                                         std::nullopt};
                 });

    // The seller's orders, items and installments changed after the stamp (all with an empty stamp).
    const QString changed = QStringLiteral(" WHERE m.Vendedor = ? AND (? = '' OR m.DHUA > ?)");
    // The stamp is bound twice, once for the test for empty and once for the comparison. Stamps
    // are texts of the form YYYY-MM-DD HH:MM:SS, so comparing them as text orders them by time. An
    // order stamped exactly at the given moment is not sent.
    registry.add(QStringLiteral("TdmPedidos"), QStringLiteral("GetPedidosVendedor"), 2,
                 [&database, layout, changed](const CallContext &call) {
                     return datasets(database, "SELECT m.* FROM movim m" + changed,
                                     {call.text(0), call.text(1), call.text(1)}, QStringLiteral("QPedidos"), layout);
                 });
    registry.add(QStringLiteral("TdmPedidos"), QStringLiteral("GetPedidosItensVendedor"), 2,
                 [&database, layout, changed](const CallContext &call) {
                     // The stamp tested is the header's, not the item's, so one change to an order
                     // brings all its items again. The installments below follow the same rule.
                     return datasets(database, "SELECT i.* FROM movimmater i JOIN movim m ON m.xref = i.xref" + changed,
                                     {call.text(0), call.text(1), call.text(1)}, QStringLiteral("QPedidosItens"), layout);
                 });
    registry.add(QStringLiteral("TdmPedidos"), QStringLiteral("GetPedidosFinanVendedor"), 2,
                 [&database, layout, changed](const CallContext &call) {
                     return datasets(database, "SELECT d.* FROM movimdupls d JOIN movim m ON m.xref = d.Xref" + changed,
                                     {call.text(0), call.text(1), call.text(1)}, QStringLiteral("QPedidosFinan"), layout);
                 });

    // Registers two methods that differ only in the column they stamp: `AtualizaDHUA_Pedidos`
    // writes `DHUA_Pedidos`. The column name comes from this fixed list, so it can be put into the
    // SQL text.
    for (const char *which : {"Cadastros", "Pedidos"}) {
        const QString column = QStringLiteral("DHUA_") + QLatin1String(which);
        registry.add(QStringLiteral("TdmPedidos"), QStringLiteral("AtualizaDHUA_") + QLatin1String(which), 1,
                     [&database, column](const CallContext &call) -> Result<MethodResult> {
                         auto locked = database.company();
                         // Makes sure there is a row for the UPDATE below to change. For a device
                         // already registered the INSERT is ignored and its `DHCadastro` is kept.
                         locked.db.execute(u"INSERT OR IGNORE INTO dispositivos (Dispositivo, DHCadastro) VALUES (?, ?)",
                                           {call.text(0), serverNow()});
                         locked.db.execute(QStringLiteral("UPDATE dispositivos SET %1 = ? WHERE Dispositivo = ?").arg(column),
                                           {serverNow(), call.text(0)});
                         return MethodResult{{"true"}, std::nullopt};
                     });
    }
    registry.add(QStringLiteral("TdmPedidos"), QStringLiteral("InsereNovoDispositivo"), 3,
                 [&database](const CallContext &call) -> Result<MethodResult> {
                     auto locked = database.company();
                     // OR REPLACE removes an existing row before inserting, so registering a known
                     // device again resets the columns not named here, the two `DHUA_` stamps
                     // among them, to their defaults.
                     locked.db.execute(u"INSERT OR REPLACE INTO dispositivos (Dispositivo, NomeComputador, Vendedor, "
                                       u"DHCadastro) VALUES (?, ?, ?, ?)",
                                       {call.text(0), call.text(1), call.text(2), serverNow()});
                     return MethodResult{{"true"}, std::nullopt};
                 });
    registry.add(QStringLiteral("TdmPedidos"), QStringLiteral("GetSituacaoPedido"), 1,
                 [&database](const CallContext &call) -> Result<MethodResult> {
                     auto locked = database.company();
                     // An invalid QVariant means no order has this key. The second value, false,
                     // tells that case from an order whose situation is 0.
                     const QVariant situation = locked.db.scalar(u"SELECT ID_Situacao FROM movim WHERE xref = ?", {call.text(0)});
                     if (!situation.isValid())
                         return MethodResult{{"0", "false"}, std::nullopt};
                     return MethodResult{{QByteArray::number(situation.toInt()), "true"}, std::nullopt};
                 });
    // Orders already separated (5) or beyond stay as they are: the answer is false with their situation.
    registry.add(QStringLiteral("TdmPedidos"), QStringLiteral("CancelaPedido"), 3,
                 [&database](const CallContext &call) -> Result<MethodResult> {
                     auto locked = database.company();
                     store::Database &db = locked.db;
                     const QVariant situation = db.scalar(u"SELECT ID_Situacao FROM movim WHERE xref = ?", {call.text(0)});
                     if (!situation.isValid())
                         return MethodResult{{"0", "false"}, std::nullopt};
                     // A cancelled order has situation 7, so cancelling it again also ends here
                     // with 7 and false, and no second occurrence is recorded.
                     if (situation.toInt() >= 5)
                         return MethodResult{{QByteArray::number(situation.toInt()), "false"}, std::nullopt};
                     // Date and time of the occurrence come from one reading of the clock, so they
                     // cannot fall on different sides of midnight.
                     const QDateTime moment = QDateTime::currentDateTime();
                     // Order, items and occurrence change together: a failure leaves no order
                     // cancelled without its record.
                     store::Transaction tx(db);
                     // The new DHUA is what makes the cancelled order, and its items through the
                     // join, appear in the seller's next listing.
                     db.execute(u"UPDATE movim SET ID_Situacao = 7, Status = 'C', DHUA = ? WHERE xref = ?", {serverNow(), call.text(0)});
                     db.execute(u"UPDATE movimmater SET Status = 'C' WHERE xref = ?", {call.text(0)});
                     // Input 1 is stored as the user and input 2 as the occurrence's code, which
                     // becomes 0 if it is missing or not a number.
                     db.execute(u"INSERT INTO movimocorrencia (XRef, ID_Ocorr, ID_Situacao, Data, Hora, User, Obs, DHUA, "
                                u"Finalizada) VALUES (?, ?, 7, ?, ?, ?, 'Pedido cancelado', ?, 'Sim')",
                                {call.text(0), call.inputs.value(2).toInt(), toDatabaseDate(moment.date()),
                                 moment.toString(u"HH:mm:ss"), call.text(1), serverNow()});
                     tx.commit();
                     return MethodResult{{"7", "true"}, std::nullopt};
                 });
}

} // namespace fv::appserver
