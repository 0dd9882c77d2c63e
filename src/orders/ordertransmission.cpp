/*
 * Sends one order to the server and moves its local rows from the provisional key to the key in
 * the server's answer. criaPedidoJSON looks in the journal first, calls the server next and then
 * runs rekey, which changes the order's tables and deletes the journal row in one transaction. The
 * journal row is found by the provisional Xref, so that key must not change between attempts. An
 * answer that the order was not stored removes the row, while an exception from the call or from
 * rekey leaves it for the next attempt.
 */
#include "orders/ordertransmission.h"

#include "common/dateformats.h"
#include "store/database.h"
#include "store/transaction.h"

#include <QDateTime>

namespace fv::orders {

namespace {

const QString kPlatform = QStringLiteral("WIN32");

QVariant orNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

OrderMessage orderMessage(store::Database &db, const QString &xref)
{
    const QString device = db.scalar(u"SELECT Device_Nome FROM versao").toString();
    // The name is cut before the suffix is added, so the result has at most 24 + 6 = 30
    // characters, and an empty device name gives just "|WIN32".
    return {orderJson(db, xref, true), kPlatform, device.left(24) + u'|' + kPlatform};
}

std::optional<TransmissionJournal::Entry> TransmissionJournal::find(const QString &xref)
{
    const std::optional<store::Row> row = m_db.firstRow(u"SELECT * FROM transmissaopedido WHERE Xref = ?", {xref});
    if (!row)
        return std::nullopt;
    Entry entry;
    // Filled by position: the four columns must follow the order in which OrderJson declares its
    // members. begin writes them from movim, cliente, movimmater and movimdupls.
    entry.message.json = {row->text(u"Movim").toUtf8(), row->text(u"Cliente").toUtf8(), row->text(u"Mater").toUtf8(),
                          row->text(u"Finan").toUtf8()};
    entry.message.dispositivo = row->text(u"Dispositivo");
    entry.message.deviceNome = row->text(u"DeviceNome");
    // XrefNova alone tells whether an answer was journalled. begin does not set it and
    // recordAnswer does; the other two columns may be empty in an answer that counts.
    if (!row->text(u"XrefNova").isEmpty())
        entry.answer = StoredOrder{row->text(u"XrefNova"), row->text(u"NFiscalNova"), row->text(u"DHUANova")};
    return entry;
}

// True with or without a recorded answer, since only the key is looked up.
bool TransmissionJournal::isPending(const QString &xref)
{
    return m_db.firstRow(u"SELECT Xref FROM transmissaopedido WHERE Xref = ?", {xref}).has_value();
}

void TransmissionJournal::begin(const QString &xref, const OrderMessage &message)
{
    store::Transaction transaction(m_db);
    const OrderJson &json = message.json;
    // fromUtf8 here and toUtf8 in find are a pair: valid UTF-8 comes back as the same bytes, which
    // a retry depends on.
    m_db.execute(u"INSERT INTO transmissaopedido (Xref, Dispositivo, DeviceNome, Movim, Cliente, Mater, Finan, DHInicio) "
                 u"VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                 {xref, message.dispositivo, message.deviceNome, QString::fromUtf8(json.movim),
                  QString::fromUtf8(json.cliente), QString::fromUtf8(json.movimmater), QString::fromUtf8(json.movimdupls),
                  toDatabaseDateTime(QDateTime::currentDateTime())});
    transaction.commit();
}

// Only updates, so begin must have written the row for this key before; otherwise nothing is kept.
void TransmissionJournal::recordAnswer(const QString &xref, const StoredOrder &answer)
{
    m_db.execute(u"UPDATE transmissaopedido SET XrefNova = ?, NFiscalNova = ?, DHUANova = ? WHERE Xref = ?",
                 {answer.xref, orNull(answer.nfiscal), orNull(answer.dhua), xref});
}

void TransmissionJournal::forget(const QString &xref)
{
    m_db.execute(u"DELETE FROM transmissaopedido WHERE Xref = ?", {xref});
}

TransmissionResult OrderTransmitter::criaPedidoJSON(const QString &xref)
{
    const std::optional<TransmissionJournal::Entry> journalled = m_journal.find(xref);
    if (journalled && journalled->answer) {
        // The server answered before and only the re-keying failed: when it
        // still knows that order, nothing is sent again.
        int situacao = -1;
        // Only the return value decides; the situation it fills in is not read. On false the
        // journalled message is sent again below.
        if (m_server.getSituacaoPedido(journalled->answer->xref, situacao)) {
            rekey(xref, *journalled->answer);
            return {Inclusion::Stored, *journalled->answer};
        }
    }
    // The journalled message wins over a fresh one, so an order edited since the first attempt is
    // still sent as it was then.
    const OrderMessage message = journalled ? journalled->message : orderMessage(m_db, xref);
    if (!journalled)
        m_journal.begin(xref, message);

    TransmissionResult result;
    result.inclusion = m_server.incluiPedidoNovo(message, result.stored); // a lost answer throws: the journal stays
    if (result.inclusion != Inclusion::Stored) {
        m_journal.forget(xref); // the server answered that it kept nothing
        return result;
    }
    try {
        rekey(xref, result.stored);
    } catch (...) {
        try {
            m_journal.recordAnswer(xref, result.stored);
        } catch (...) {
            // without the answer the retry sends the same message, which the server answers alike
        }
        // The inner handler has ended by now, so this rethrows the exception from rekey and not
        // one from recordAnswer.
        throw;
    }
    return result;
}

void OrderTransmitter::rekey(const QString &provisional, const StoredOrder &stored)
{
    const QString moment = stored.dhua;
    store::Transaction transaction(m_db);
    // If the server kept the provisional key, the row found under it would be the order itself,
    // and the deletes below would remove it. Hence the comparison comes first.
    if (stored.xref != provisional
        && m_db.firstRow(u"SELECT xref FROM movim WHERE xref = ?", {stored.xref}).has_value()) {
        // An orders update brought the server's copy while the answer was
        // missing: the order itself, with every local row, takes its place.
        for (const char16_t *statement : {u"DELETE FROM movimmater WHERE xref = ?", u"DELETE FROM movimdupls WHERE Xref = ?",
                                          u"DELETE FROM movim WHERE xref = ?"})
            m_db.execute(statement, {stored.xref});
    }
    // The values are listed in the order in which the placeholders appear. The server's stamp goes
    // into both DHTransmissao and DHUA, while CDHTransmissao is taken from the device's clock.
    m_db.execute(u"UPDATE movim SET Xref = :xref_KTR, ID_Situacao = 2, DHTransmissao = :DH, NFiscal = :NFiscal, "
                 u"CDHTransmissao = :DDH, DHUA = :DHUA WHERE xref = :XREF ",
                 {stored.xref, orNull(moment), stored.nfiscal, toDateNumber(QDateTime::currentDateTime()), orNull(moment),
                  provisional});
    // Every row that refers to the order by its provisional key follows it.
    for (const char16_t *statement : {
             // Each statement must take the new key first and the old one second, because the loop
             // binds the same pair to all of them. movimpedido comes twice as it holds order keys
             // in two columns.
             u"UPDATE movimmater SET Xref = ? WHERE xref = ?",
             u"UPDATE movimdupls SET Xref = ? WHERE xref = ?",
             u"UPDATE movimocorrencia SET XRef = ? WHERE XRef = ?",
             u"UPDATE movimpedido SET xref = ? WHERE xref = ?",
             u"UPDATE movimpedido SET xrefpedido = ? WHERE xrefpedido = ?",
         })
        m_db.execute(statement, {stored.xref, provisional});
    m_journal.forget(provisional);
    transaction.commit();
}

} // namespace fv::orders
