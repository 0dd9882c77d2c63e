/*
 * Sends a fixed set of orders one after another and keeps the dialog's view of them in step. The
 * row set given at construction stays as it was loaded; situation and key, the two values a run
 * can alter, live in lists parallel to it, indexed by row. transmitir walks the rows, transmitOne
 * turns each result or exception into an outcome, and followMove rewrites a key that another order
 * had to give up. Signals tell the start, then the progress and changed row of each order sent,
 * then the end.
 */
#include "orders/ordertransmissionpresenter.h"

#include "common/messageservice.h"
#include "store/shownfailure.h"

namespace fv::orders {

OrderTransmissionPresenter::OrderTransmissionPresenter(store::RowSet orders, OrderTransmitter &transmitter,
                                                       MessageService &messages, QObject *parent)
    : QObject(parent), m_orders(std::move(orders)), m_transmitter(transmitter), m_messages(messages)
{
    for (int i = 0; i < m_orders.size(); ++i) {
        m_situacoes.append(m_orders.value(i, u"ID_Situacao").toInt());
        m_keys.append(m_orders.value(i, u"xref").toString());
    }
}

QVariant OrderTransmissionPresenter::value(int row, QStringView column) const
{
    if (column.compare(u"xref", Qt::CaseInsensitive) == 0)
        return m_keys.at(row);
    return m_orders.value(row, column);
}

bool OrderTransmissionPresenter::transmissionPending(int row) const
{
    // A row sent in this run has situation 2 here, which overrules the pending flag that the row
    // set still carries from its loading.
    return m_situacoes.at(row) < 2 && m_orders.value(row, u"TransmissaoPendente").toInt() != 0;
}

QString OrderTransmissionPresenter::footerText() const
{
    int numbered = 0;
    for (int i = 0; i < m_orders.size(); ++i)
        if (!m_orders.value(i, u"NFiscal").isNull())
            ++numbered;
    return QString::number(numbered);
}

bool OrderTransmissionPresenter::transmitir()
{
    if (m_running || m_orders.isEmpty())
        return false;
    if (!m_messages.confirm(
            QStringLiteral("Deseja transmitir o(s) [ %1 ] Pedido(s) selecionado(s)?").arg(m_orders.size())))
        return false;
    m_running = true;
    m_outcomes.clear();
    Q_EMIT runStarted(m_orders.size());
    bool all = true;
    for (int row = 0; row < m_orders.size(); ++row) {
        // The key is taken from m_keys at each turn, not from the row set, because followMove may
        // have renamed this row while an earlier order was sent.
        const TransmissionOutcome outcome = transmitOne(m_keys.at(row));
        m_outcomes.append(outcome);
        if (outcome.moved)
            followMove(*outcome.moved);
        if (outcome.kind != TransmissionOutcome::Kind::Transmitted) {
            all = false;
            break;
        }
        m_situacoes[row] = 2;
        Q_EMIT progressed(row + 1);
        Q_EMIT rowChanged(row);
    }
    m_running = false;
    Q_EMIT finished(all);
    return all;
}

void OrderTransmissionPresenter::followMove(const KeyMove &move)
{
    m_messages.information(keyMoveText(move));
    // The moved order may be one of this run's, still to go under its new key;
    // its old key is now the transmitted order's.
    const qsizetype row = m_keys.indexOf(move.from);
    // When no row holds the old key, the moved order is outside this run and the message is all it
    // needs.
    if (row < 0)
        return;
    m_keys[row] = move.to;
    Q_EMIT rowChanged(int(row));
}

TransmissionOutcome OrderTransmissionPresenter::transmitOne(const QString &xref)
{
    TransmissionOutcome outcome;
    outcome.provisional = xref;
    // Exceptions end here as a Failed outcome, so the loop in transmitir still reaches its end,
    // where m_running is reset and finished is emitted.
    try {
        const TransmissionResult result = m_transmitter.criaPedidoJSON(xref);
        outcome.stored = result.stored;
        outcome.moved = result.moved;
        switch (result.inclusion) {
        case Inclusion::Stored:
            outcome.kind = TransmissionOutcome::Kind::Transmitted;
            break;
        case Inclusion::Refused: // the server's no ends the run without a word
            outcome.kind = TransmissionOutcome::Kind::Refused;
            break;
        case Inclusion::ServerError: // shown by the client module
            outcome.kind = TransmissionOutcome::Kind::ServerError;
            break;
        case Inclusion::BadAnswer:
            outcome.kind = TransmissionOutcome::Kind::Failed;
            outcome.message = result.problem;
            m_messages.error(outcome.message);
            break;
        }
    } catch (const std::exception &error) {
        outcome.kind = TransmissionOutcome::Kind::Failed;
        outcome.message = store::shownFailure(error, QStringLiteral("O Pedido não pôde ser transmitido."));
        m_messages.error(outcome.message);
    }
    return outcome;
}

} // namespace fv::orders
