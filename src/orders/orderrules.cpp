/*
 * Checks that the first digit of a CFOP fits the direction and the place of an operation, and
 * returns either the refusal text or nothing. The form of the arguments is tested first, then the
 * place is chosen: abroad, the company's own state, or another state. For example, "5102" with
 * tipo "S" passes when both states are "SP", but is refused for "RJ", where a '6' is expected.
 */
#include "orders/orderrules.h"

namespace fv::orders {

std::optional<QString> validaCfop(const QString &cfop, const QString &uf, const QString &tipo, const QString &companyUf)
{
    const QString code = cfop.trimmed();
    const QString state = uf.trimmed();
    // An exact length of four also guarantees that front() below has a character to read.
    if (code.size() != 4)
        return QStringLiteral("CFOP inválido!");
    if (state.size() != 2)
        return QStringLiteral("UF inválida!");
    if (tipo != u"S" && tipo != u"E")
        return QStringLiteral("Tipo Lançamento (E/S) inválido!");
    const bool outgoing = tipo == u"S";
    const QChar first = code.front();
    const QString direction = outgoing ? QStringLiteral("Saída") : QStringLiteral("Entrada");
    auto refusal = [&](const QString &where, QChar expected) {
        return QStringLiteral("CFOP %1 inválido para Operação %2!\r\no CFOP deve-se iniciar com \"%3.???\"")
            .arg(direction, where, expected);
    };
    // Tested before the company's state, so "EX" is treated as abroad whatever companyUf holds.
    if (state == u"EX") {
        const QChar expected = outgoing ? u'7' : u'3';
        return first == expected ? std::nullopt : std::optional(refusal(QStringLiteral("com o Exterior"), expected));
    }
    if (state == companyUf.trimmed()) {
        const QChar expected = outgoing ? u'5' : u'1';
        return first == expected ? std::nullopt : std::optional(refusal(QStringLiteral("dentro do Estado"), expected));
    }
    // Interstate wording of our own, in the form of the other two.
    const QChar expected = outgoing ? u'6' : u'2';
    return first == expected ? std::nullopt : std::optional(refusal(QStringLiteral("Interestadual"), expected));
}

} // namespace fv::orders
