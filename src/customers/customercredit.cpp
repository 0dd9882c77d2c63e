/*
 * Turns the server's optional credit figures into plain numbers for display, and names the
 * customer columns that belong to the server.
 */
#include "customers/customercredit.h"

namespace fv::customers {

CreditPageFigures creditPageFigures(const std::optional<CreditFigures> &position)
{
    if (!position)
        return {};
    // The order follows the fields of CreditPageFigures: `vencidos` fills `emAtraso`, and
    // `aVencer` has no place there.
    return {position->limiteCredito.value_or(0), position->emAberto.value_or(0), position->vencidos.value_or(0),
            position->disponivel.value_or(0)};
}

std::optional<QString> serverKeptCaption(const QString &column)
{
    static const std::pair<QStringView, QStringView> kept[] = {
        {u"limitecredito", u"Limite de Crédito"},
        {u"debitopendente", u"Em Aberto"},
        {u"saldoatual", u"Disponível"},
    };
    for (const auto &[name, caption] : kept)
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return caption.toString();
    return std::nullopt;
}

} // namespace fv::customers
