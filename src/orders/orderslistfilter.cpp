/*
 * Expresses the same menu choices twice, as a condition text and as a direct test of one row's
 * type and situation. Within a menu the choices widen the result, between the menus they narrow
 * it, and a menu with nothing chosen sets no limit.
 */
#include "orders/orderslistfilter.h"

#include <QStringList>

namespace fv::orders {

namespace {

// The texts below spell these numbers out themselves, so a change here has to be repeated there.
constexpr int kQuotation = 10;
constexpr int kSalesOrder = 1;
constexpr int kTransmitted = 2;
constexpr int kCancelled = 7;

} // namespace

QString OrdersListFilter::filtroTipo() const
{
    QStringList parts;
    if (cotacoes)
        parts << QStringLiteral("(ID_TipoLancamento = 10)");
    if (pedidos)
        parts << QStringLiteral("(ID_TipoLancamento = 1)");
    return parts.join(QStringLiteral(" OR ")).trimmed();
}

QString OrdersListFilter::filtro() const
{
    QStringList parts;
    if (cancelados)
        parts << QStringLiteral("(ID_Situacao = 7)");
    if (naoTransmitidos)
        parts << QStringLiteral("(ID_Situacao < 2)");
    if (transmitidos)
        parts << QStringLiteral("((ID_Situacao  >= 2) AND (ID_Situacao < 7))");
    // The outer brackets hold the OR terms together when text() puts an AND before them.
    return parts.isEmpty() ? QString() : u'(' + parts.join(QStringLiteral(" OR ")) + u')';
}

QString OrdersListFilter::text() const
{
    const QString tipo = filtroTipo();
    const QString situacao = filtro();
    if (!tipo.isEmpty() && !situacao.isEmpty())
        return tipo + QStringLiteral(" AND ") + situacao;
    return tipo.isEmpty() ? situacao : tipo;
}

bool OrdersListFilter::accepts(int tipoLancamento, int situacao) const
{
    // With only transmitidos on, situations 2 to 6 pass whatever the type; 7 needs cancelados and
    // 0 or 1 need naoTransmitidos.
    const bool tipoOk = !tipoDown() || (cotacoes && tipoLancamento == kQuotation)
                        || (pedidos && tipoLancamento == kSalesOrder);
    const bool situacaoOk = !situacaoDown() || (cancelados && situacao == kCancelled)
                            || (naoTransmitidos && situacao < kTransmitted)
                            || (transmitidos && situacao >= kTransmitted && situacao < kCancelled);
    return tipoOk && situacaoOk;
}

} // namespace fv::orders
