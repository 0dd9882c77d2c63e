#include "orders/ordertransmission.h"

#include "common/dateformats.h"
#include "common/logcategories.h"
#include "orders/orderkeys.h"
#include "store/database.h"
#include "store/transaction.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>

namespace fv::orders {

namespace {

const QString kPlatform = QStringLiteral("WIN32");

QVariant orNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Every order key, provisional or the server's, is eight digits; an order
// number is at most eight digits (the server's are six, zero-padded).
bool allDigits(const QString &text, qsizetype minimum, qsizetype maximum)
{
    if (text.size() < minimum || text.size() > maximum)
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isOrderAnswer(const StoredOrder &stored)
{
    return allDigits(stored.xref, 8, 8) && allDigits(stored.nfiscal, 1, 8);
}

QString badAnswerText(const QString &provisional)
{
    return QStringLiteral("O servidor respondeu à transmissão do pedido %1 com uma chave ou um número de pedido "
                          "inválido. O pedido continua com a chave provisória, como não confirmado; transmita-o de "
                          "novo mais tarde.")
        .arg(provisional);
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
    m_db.execute(
        u"INSERT INTO transmissaopedido (Xref, Dispositivo, DeviceNome, Movim, Cliente, Mater, Finan, DHInicio) "
        u"VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {xref, message.dispositivo, message.deviceNome, QString::fromUtf8(json.movim), QString::fromUtf8(json.cliente),
         QString::fromUtf8(json.movimmater), QString::fromUtf8(json.movimdupls),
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
    if (journalled && journalled->answer && isOrderAnswer(*journalled->answer)) {
        // The server answered before and only the re-keying failed: when it
        // still knows that order, nothing is sent again.
        int situacao = -1;
        if (m_server.getSituacaoPedido(journalled->answer->xref, situacao)) {
            const std::optional<KeyMove> moved = rekey(xref, *journalled->answer);
            return {Inclusion::Stored, *journalled->answer, moved};
        }
    }
    const OrderMessage message = journalled ? journalled->message : orderMessage(m_db, xref);
    if (!journalled)
        m_journal.begin(xref, message);

    TransmissionResult result;
    result.inclusion = m_server.incluiPedidoNovo(message, result.stored); // a lost answer throws: the journal stays
    if (result.inclusion != Inclusion::Stored) {
        m_journal.forget(xref); // the server answered that it kept nothing
        return result;
    }
    if (!isOrderAnswer(result.stored)) {
        // Nothing of it is kept: the journal's message goes again on the retry.
        qCWarning(lcOrders).noquote() << "IncluiPedido answered" << xref << "with key" << result.stored.xref.left(40)
                                      << "and number" << result.stored.nfiscal.left(40);
        result.inclusion = Inclusion::BadAnswer;
        result.problem = badAnswerText(xref);
        result.stored = {};
        return result;
    }
    try {
        result.moved = rekey(xref, result.stored);
    } catch (...) {
        try {
            m_journal.recordAnswer(xref, result.stored);
        } catch (...) {
            // without the answer the retry sends the same message, which the server answers alike
        }
        throw;
    }
    return result;
}

std::optional<KeyMove> OrderTransmitter::rekey(const QString &provisional, const StoredOrder &stored)
{
    const QString moment = stored.dhua;
    store::Transaction transaction(m_db);
    std::optional<KeyMove> moved;
    if (stored.xref != provisional) {
        // Another local order never transmitted may hold the server's key as
        // its provisional one: it moves to a fresh key. Otherwise the row there
        // is the server's copy of this order, which an orders load brought while
        // the answer was missing: the order itself, with every local row, takes
        // its place.
        moved = yieldKeyToServer(m_db, stored.xref);
        if (!moved)
            for (const char16_t *statement :
                 {u"DELETE FROM movimmater WHERE xref = ?", u"DELETE FROM movimdupls WHERE Xref = ?",
                  u"DELETE FROM movim WHERE xref = ?"})
                m_db.execute(statement, {stored.xref});
    }
    m_journal.forget(provisional);
    moveOrderDocument(m_db, provisional, stored.xref);
    m_db.execute(
        u"UPDATE movim SET ID_Situacao = 2, DHTransmissao = :DH, NFiscal = :NFiscal, CDHTransmissao = :DDH, "
        u"DHUA = :DHUA WHERE xref = :XREF ",
        {orNull(moment), stored.nfiscal, toDateNumber(QDateTime::currentDateTime()), orNull(moment), stored.xref});
    transaction.commit();
    return moved;
}

} // namespace fv::orders
