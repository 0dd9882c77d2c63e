/*
 * Decides whether an order line may be posted, and turns grid input into numbers and numbers into
 * message text. For a material line, lineRefusal runs the discount, CFOP, required-field and
 * tax-code checks in turn and returns the first Refusal, which pairs the text to show with the
 * grid column; an empty result lets the line through. The caller must have computed the line's
 * LineFigures and fetched its TaxCodes beforehand, because nothing here calculates or queries
 * them. Service lines go through the shorter serviceRefusal. No state is kept between calls.
 */
#include "orders/linechecks.h"

#include "common/money.h"
#include "common/permission.h"
#include "orders/linepricing.h"
#include "orders/orderrules.h"

#include <QLocale>

#include <cmath>

namespace fv::orders {

namespace {

// Zero counts as a filled-in figure: 0 % discount passes, while NULL and -1 are both refused. The
// NULL test must come first, since dereferencing an empty optional is undefined.
bool absentOrNegative(const Nullable &figure)
{
    return !figure || *figure < 0;
}

// Text made only of spaces counts as blank, the same as a null or empty string.
bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

// Builds the table with every condition already evaluated, then returns the first row that is
// missing. With a NULL Qtde and a blank CFOP, only Qtde is reported; CFOP surfaces on the next
// attempt. Reordering the rows changes which message the user sees first.
std::optional<Refusal> missingLineField(const MaterialLine &line)
{
    // One text serves the three discount percentages, so only the column tells the user which of
    // them to fill.
    const QString discount = QStringLiteral("O Campo DESCONTO não pode ser nulo.");
    const struct {
        bool missing;
        QString message;
        // Holds UTF-8 bytes, as some captions carry accents; hence the fromUtf8 when the refusal
        // is made.
        const char *column;
    } checks[] = {
        {absentOrNegative(line.qtde), QStringLiteral("O Campo QTDE não pode ser nulo."), "Qtde"},
        {absentOrNegative(line.unitario), QStringLiteral("O Campo UNITÁRIO não pode ser nulo."), "Unitário"},
        {absentOrNegative(line.descCli), discount, "Desc1 %"},
        {absentOrNegative(line.descVend), discount, "Desc2 %"},
        {absentOrNegative(line.desconto), discount, "Desc3 %"},
        {blank(line.codigoTributario), QStringLiteral("O Campo CSTICMS não pode ser nulo."), "Cód Trib"},
        {absentOrNegative(line.icms), QStringLiteral("O Campo ICMS não pode ser nulo."), "ICMS %"},
        {absentOrNegative(line.comissao), QStringLiteral("O Campo Comissão não pode ser nulo."), "Comissão %"},
        {absentOrNegative(line.basereduzuf), QStringLiteral("O Campo Redução Base do ICMS não pode ser nulo."),
         "Red. Base"},
        {absentOrNegative(line.ipi), QStringLiteral("O Campo IPI não pode ser nulo."), "IPI %"},
        {blank(line.cstIpi), QStringLiteral("O Campo CSTIPI não pode ser nulo."), "CST IPI"},
        {blank(line.cstPis), QStringLiteral("O Campo CSTPIS não pode ser nulo."), "CST PIS"},
        {absentOrNegative(line.aliqPis), QStringLiteral("O Campo PIS não pode ser nulo."), "PIS %"},
        {blank(line.cstCofins), QStringLiteral("O Campo CSTCOFINS não pode ser nulo."), "CST COFINS"},
        {absentOrNegative(line.aliqCofins), QStringLiteral("O Campo COFINS não pode ser nulo."), "COFINS %"},
        {blank(line.cfopMater), QStringLiteral("O Campo CFOP não pode ser nulo."), "CFOP"},
        {blank(line.local), QStringLiteral("O Campo Local de Estoque não pode ser nulo."), "Local"},
        {blank(line.cst), QStringLiteral("O Campo Origem não pode ser nulo."), "Origem"},
    };
    for (const auto &check : checks)
        if (check.missing)
            return Refusal{check.message, QString::fromUtf8(check.column)};
    return std::nullopt;
}

// Compares each rate with what its code says about being taxed. NULL rates read as 0 here, so
// lineRefusal runs missingLineField first; after that no rate is negative, and "== 0" and "> 0"
// cover the remaining cases. A code without a table row has an empty optional, and its group of
// checks is skipped.
std::optional<Refusal> taxCodeConflict(const MaterialLine &line, const LineFigures &figures, const TaxCodes &codes)
{
    // Without a positive total there is no amount to tax. A line with ICMS 18 under a non-taxed
    // code passes at total 0 but is refused at total 10.
    if (figures.total <= 0)
        return std::nullopt;
    const double icms = valueOf(line.icms);
    const double ipi = valueOf(line.ipi);
    if (codes.icms) {
        if (codes.icms->temIcm) {
            if (icms == 0)
                return Refusal{
                    QStringLiteral("Quando o CST ICMS for Tributado a Alíquota ICMS deve ser maior que Zero."),
                    QStringLiteral("Cód Trib")};
            // Only outgoing lines are held to this. It reads the computed additional ST, not a
            // typed rate, so stale figures would give a wrong answer.
            if (line.tipo == u"S" && codes.icms->temIcmSt && figures.adicionalIcmsSt == 0)
                return Refusal{QStringLiteral("Código Tributário incompatível com a Alíquota/MVA ICMS-ST"),
                               QStringLiteral("Cód Trib")};
            // missingLineField lets a reduction of 0 through; a code with reduced ICMS needs more
            // than that.
            if (codes.icms->temIcmReduzido && valueOf(line.basereduzuf) <= 0)
                return Refusal{QStringLiteral("Código Tributário incompatível com o Percentual de Redução"),
                               QStringLiteral("Cód Trib")};
        } else if (icms > 0) {
            return Refusal{QStringLiteral("Quando o CST ICMS for NÃO Tributado a Alíquota ICMS deve ser Zero."),
                           QStringLiteral("Cód Trib")};
        }
    }
    if (codes.ipi) {
        if (codes.ipi->temIpi && ipi == 0)
            return Refusal{QStringLiteral("Qdo CST IPI for tributado a Alíquota IPI deve ser maior que ZERO."),
                           QStringLiteral("CST IPI")};
        if (!codes.ipi->temIpi && ipi > 0)
            return Refusal{QStringLiteral("Quando a Alíquota do IPI for > 0 o CST IPI deve ser Tributado."),
                           QStringLiteral("Cód Trib")};
    }
    // A single row, found by the PIS code, decides for both taxes: temPis is also what the COFINS
    // rate is compared with.
    if (codes.pisCofins) {
        const bool taxed = codes.pisCofins->temPis;
        const double pis = valueOf(line.aliqPis);
        const double cofins = valueOf(line.aliqCofins);
        if (taxed && pis == 0)
            return Refusal{QStringLiteral("Qdo CST PIS for tributado a Alíquota do PIS deve ser maior que ZERO."),
                           QStringLiteral("CST PIS")};
        if (!taxed && pis > 0)
            return Refusal{QStringLiteral("Quando a Alíquota do PIS for > 0 o CST PIS deve ser Tributado."),
                           QStringLiteral("CST PIS")};
        if (taxed && cofins == 0)
            return Refusal{QStringLiteral("Qdo CST COFINS for tributado a Alíquota do COFINS deve ser maior que ZERO."),
                           QStringLiteral("CST COFINS")};
        if (!taxed && cofins > 0)
            return Refusal{QStringLiteral("Quando a Alíquota do COFINS for > 0 o CST COFINS deve ser Tributado."),
                           QStringLiteral("CST COFINS")};
        // The two nature flags are not opposites. When both are false, the line passes with or
        // without a revenue nature.
        if (codes.pisCofins->requerNatReceita && blank(line.naturezaReceitaPisCofins))
            return Refusal{QStringLiteral("O Campo Natureza da Receita PIS/COFINS Deve ser informado!"),
                           QStringLiteral("CST PIS")};
        // Wording of our own: the situation calls for no revenue nature.
        if (codes.pisCofins->naoRequerNatReceita && !blank(line.naturezaReceitaPisCofins))
            return Refusal{QStringLiteral("A Natureza da Receita PIS/COFINS não deve ser informada para este CST PIS!"),
                           QStringLiteral("CST PIS")};
    }
    return std::nullopt;
}

// Each step returns at once, so the order settles which refusal wins: a line above its maximum
// discount that also lacks a CFOP is refused for the discount.
std::optional<Refusal> lineRefusal(const MaterialLine &line, const LineFigures &figures, const TaxCodes &codes,
                                   const OrderParameters &parameters, const PostContext &context)
{
    if (auto above = validaDescontoMaximo(line, figures, parameters, context.skipMaximumDiscount))
        return Refusal{*above, QStringLiteral("Desc3 %")};
    // A blank CFOP skips this step, and the permission lookup with it, because missingLineField
    // refuses it below with its own text. The CFOP is validated only when the lookup answers
    // "Sim".
    if (!line.cfopMater.trimmed().isEmpty() &&
        temPermissao(QStringLiteral("Action37"), QStringLiteral("FinExcluir")) == u"Sim")
        if (const auto wrongCfop = validaCfop(line.cfopMater, context.customerUf, context.orderTipo, context.companyUf))
            return Refusal{*wrongCfop, QStringLiteral("CFOP")};
    if (auto missing = missingLineField(line))
        return missing;
    // While amounts are being distributed, the discount, CFOP and required-field checks still
    // apply; only the tax-code comparison is left out.
    if (context.recalculating)
        return std::nullopt;
    return taxCodeConflict(line, figures, codes);
}

// Zero is accepted in all three figures; the first negative one is reported, in the order
// quantity, price, discount.
std::optional<Refusal> serviceRefusal(const ServiceLine &line)
{
    if (line.qtde < 0)
        return Refusal{QStringLiteral("O Campo QTDE não pode ser nulo."), QStringLiteral("Qtde")};
    if (line.unitario < 0)
        return Refusal{QStringLiteral("O Campo UNITÁRIO não pode ser nulo."), QStringLiteral("Unitário")};
    if (line.desconto < 0)
        return Refusal{QStringLiteral("O Campo DESCONTO não pode ser nulo."), QStringLiteral("% Descto")};
    return std::nullopt;
}

// Text and numeric variants take separate paths and meet at the range check. On success `refusal`
// is left untouched, so callers should test the returned optional, not the text. Negative numbers
// pass here; the line checks refuse them later.
std::optional<double> typedNumber(const QVariant &value, QString &refusal)
{
    double result = 0;
    bool ok = false;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        // The Brazilian reading goes first, so "1.234" means 1234 and "9,5" means 9.5. "1.5" is
        // not valid Brazilian grouping, fails, and is then read as 1.5 by the C locale. Swapping
        // the two attempts would turn "1.234" into 1.234.
        result = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(text, &ok);
        if (!ok)
            result = QLocale::c().toDouble(text, &ok);
        if (!ok) {
            refusal = QStringLiteral("\"%1\" não é um número válido.").arg(text);
            return std::nullopt;
        }
    } else {
        result = value.toDouble(&ok);
        // A null variant of a numeric type converts to 0 with ok set, so isNull is needed to keep
        // an empty cell from becoming a zero.
        if (!ok || value.isNull()) {
            refusal = QStringLiteral("Informe um número.");
            return std::nullopt;
        }
    }
    // The finite test is not redundant: QLocale can parse "nan", and NaN compares false with any
    // limit. The limit itself, 999999999, is still accepted, on either side of zero.
    if (!std::isfinite(result) || std::abs(result) > kLargestValue) {
        refusal = QStringLiteral("O valor informado está fora do limite permitido.");
        return std::nullopt;
    }
    return result;
}

QString numberInMessage(double value)
{
    // Fifteen significant digits, as the value was typed: 0.1 + 0.2 reads 0,3.
    const double typed = QString::number(value, 'g', 15).toDouble();
    return brazilianNumber(typed, Decimals::asNeeded(), Grouping::None);
}

QString descontoMaximoText(const QString &what, const QString &codigo, const QString &descricao, double maximum)
{
    // All four values go into one arg() call, which substitutes them in a single pass. With
    // chained calls, a description containing "%4" would have the maximum inserted into it.
    return QStringLiteral("O Valor do desconto é maior que o permitido para este %1.\r\n%2-%3 - Desconto Máximo = %4 %")
        .arg(what, codigo, descricao, numberInMessage(maximum));
}

} // namespace fv::orders
