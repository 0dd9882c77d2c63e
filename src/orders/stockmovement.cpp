/*
 * Checks a requested quantity against a product's stock and lets a dialog change it.
 * consultaSaldoMaterial gathers the balance, fills the presenter, opens the dialog when needed and
 * reads the quantities back from the presenter. Meanwhile the setters, post and mayClose share one
 * row, m_row. The final balance is computed from that row at each request, so a changed quantity
 * counts at once.
 */
#include "orders/stockmovement.h"

#include "common/messageservice.h"
#include "common/money.h"
#include "orders/orderrules.h"
#include "store/database.h"

namespace fv::orders {

StockMovementPresenter::StockMovementPresenter(MessageService &messages, QObject *parent)
    : QObject(parent), m_messages(messages)
{}

void StockMovementPresenter::fill(const StockMovementRow &row, const StockMovementContext &context)
{
    m_row = row;
    m_context = context;
    Q_EMIT rowChanged();
}

void StockMovementPresenter::setQtde(double qtde)
{
    m_row.qtde = qtde;
    Q_EMIT rowChanged();
}

void StockMovementPresenter::setQtdePecas(double qtdePecas)
{
    m_row.qtdePecas = qtdePecas;
    // Four pieces of 2.5 net weight give a quantity of 10 for a weighed product and 4 for any
    // other. A negative piece count leaves a weighed quantity unchanged. setQtde does not touch
    // the pieces, so the weighed quantity can be corrected afterwards.
    if (!m_row.calculaQtdePorPeso)
        m_row.qtde = qtdePecas;
    else if (qtdePecas >= 0)
        m_row.qtde = qtdePecas * m_row.pesoL;
    Q_EMIT rowChanged();
}

void StockMovementPresenter::post()
{
    if (!m_row.calculaQtdePorPeso)
        return;
    // Weighed pieces vary: the quantity may fall short of pieces × net weight
    // by up to one piece's net weight before the warning appears.
    const double threshold = m_row.qtdePecas * m_row.pesoL - m_row.pesoL;
    // With 4 pieces of 2.5 the threshold is 10 - 2.5 = 7.5: a quantity of 8 passes quietly and 7
    // brings the warning.
    if (greaterThan(threshold, m_row.qtde))
        m_messages.warning(QStringLiteral("A Qtde digitada é inferior a (Qtde Peças * Peso Líquido)! Averigue."));
}

bool StockMovementPresenter::saldoFinalNegative() const
{
    return greaterThan(0, m_row.saldoFinal());
}

bool StockMovementPresenter::refuse(const QString &text)
{
    m_messages.information(text);
    Q_EMIT focusRequested(Editor::Qtde);
    return false;
}

bool StockMovementPresenter::mayClose()
{
    const QString negative = QStringLiteral("Qtde solicitada inferior a Zero! Averigue.");
    if (!saldoFinalNegative())
        return m_row.qtde < 0 ? refuse(negative) : true;
    if (m_row.qtde > 0 && m_context.estoqueNegativo == u"Não" && m_context.tipo == u"S" &&
        m_context.movimentaEstoque == u"True")
        return refuse(QStringLiteral("Qtde Solicitada indisponível! Averigue."));
    return m_row.qtde < 0 ? refuse(negative) : true;
}

StockAnswer consultaSaldoMaterial(store::Database &db, const StockQuery &query, StockMovementPresenter &presenter,
                                  StockDialog &dialog)
{
    StockBalance balance{query.saldoAtual, query.movimentado, query.reservado, query.sumQtde, query.qtde};
    if (query.leSaldo) {
        // By product alone: the local balances carry no branch or location.
        const store::RowSet saldos =
            db.query(u"SELECT Saldo_Atual, Saldo_Reservado FROM saldos WHERE Codigo = ?", {query.codigo});
        // A product without a row in saldos counts as zero; the caller's own figures are not used
        // as a fallback.
        balance.saldoAtual = saldos.isEmpty() ? 0 : saldos.value(0, u"Saldo_Atual").toDouble();
        balance.reservado = saldos.isEmpty() ? 0 : saldos.value(0, u"Saldo_Reservado").toDouble();
    }
    if (!query.xref.isEmpty())
        balance.movimentado = db.scalar(u"SELECT sum(qtde) as qtde from movimmater WHERE xref = ? and Codigo = ?",
                                        {query.xref, query.codigo})
                                  .toDouble();
    const store::RowSet product =
        db.query(u"SELECT Descricao, Referencia, Unidade, CalculaQtdePorPeso, PesoL FROM produto WHERE Codigo = ?",
                 {query.codigo});

    StockMovementRow row;
    row.filial = query.filial;
    row.local = query.local;
    row.material = query.codigo;
    row.descricao = query.descricao;
    // For an unknown product the unit and reference stay empty and the weight rule stays off.
    if (!product.isEmpty()) {
        row.un = product.value(0, u"Unidade").toString();
        row.referencia = product.value(0, u"Referencia").toString();
        row.calculaQtdePorPeso = product.value(0, u"CalculaQtdePorPeso").toString() == u"Sim";
        row.pesoL = product.value(0, u"PesoL").toDouble();
    }
    row.sumQtde = balance.sumQtde;
    row.movimentado = balance.movimentado;
    row.reservado = balance.reservado;
    row.saldo = balance.saldo();
    row.qtde = query.qtde;
    row.qtdePecas = query.qtdePecas;
    // Must come before the test below, which reads the presenter's row.
    presenter.fill(row, query.context);

    // The presenter's comparison, so that showing and closing agree on a shortage.
    if (query.sempreExibe || presenter.saldoFinalNegative())
        dialog.show(presenter);
    // Read from the presenter and not from the local row, because the dialog edits the presenter's
    // copy. If no dialog was shown, these are the quantities of the query.
    return {presenter.row().qtde, presenter.row().qtdePecas};
}

} // namespace fv::orders
