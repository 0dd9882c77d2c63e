/*
 * Keeps an order's totals, line shares and line taxes in step after a change. A posted line's
 * figures are computed first, then summed into the header, and rateiaTotais spreads freight,
 * insurance, expenses and discount in proportion to the line totals. Since taxes depend on those
 * shares, it recomputes the material lines and sums them again before setting the order's total.
 * Code that edits the public lines or services directly must call the matching post method
 * afterwards for the header to follow.
 */
#include "orders/order.h"

#include "common/money.h"
#include "orders/linetaxes.h"

namespace fv::orders {

namespace {

// Hands out an amount in rounded percentages; the last taker gets what is left.
class Distribution {
public:
    explicit Distribution(double amount) : m_amount(amount) {}

    // Shares are rounded one by one, and m_given remembers what was really handed out. An amount
    // of 10 over three equal lines gives 3.33 twice at 33.33%, leaving 3.34 for rest().
    double share(double percent)
    {
        const double value = rnd2(m_amount * percent / 100);
        m_given += value;
        return value;
    }
    // Doesn't record what it returns, so it is meant for the final taker, once.
    double rest(bool anything) const { return anything ? rnd2(m_amount - m_given) : 0; }

private:
    double m_amount;
    double m_given = 0;
};

// A taker's percentage of the whole, rounded. A taker without a positive total,
// or a whole without one, takes nothing: the last taker gets it all instead of
// a free line carrying the whole amount and the last a negative rest.
double percentOf(double part, double whole)
{
    return part > 0 && whole > 0 ? rnd2(part * 100 / whole) : 0;
}

// The order's discount between services (first) and materials (second).
std::pair<double, double> splitDiscount(const QString &mode, double desconto, double subTotal, double totalServico)
{
    if (mode == u"S")
        return {desconto, 0};
    if (mode == u"M")
        return {0, desconto};
    if (mode != u"G")
        return {0, 0};
    if (subTotal == 0 && totalServico > 0)
        return {desconto, 0};
    // Also catches an order where both totals are 0, which keeps a zero divisor out of the ratio
    // below.
    if (totalServico <= 0)
        return {0, desconto};
    // Services take their part of the combined material and service totals.
    const double services = rnd2(desconto * totalServico / (subTotal + totalServico));
    // Subtracting instead of computing a second ratio makes the two parts add up to the discount:
    // 100 with services of 100 and materials of 300 splits into 25 and 75.
    return {services, rnd2(desconto - services)};
}

} // namespace

void Order::storeFigures(MaterialLine &line) const
{
    line.figures = computeLine(line, m_parameters, header.customerUf);
}

void Order::postLine(size_t index)
{
    // The line goes first: the totals add up stored figures, and the distribution divides by the
    // new subTotal. at() throws on a bad index.
    storeFigures(lines.at(index));
    refreshMaterialTotals();
    rateiaTotais();
}

void Order::deleteLine(size_t index)
{
    lines.erase(lines.begin() + qsizetype(index));
    refreshMaterialTotals();
    rateiaTotais();
}

void Order::postService(size_t index)
{
    ServiceLine &service = services.at(index);
    service.figures = computeService(service);
    refreshServiceTotals();
    rateiaTotais();
}

void Order::deleteService(size_t index)
{
    services.erase(services.begin() + qsizetype(index));
    refreshServiceTotals();
    rateiaTotais();
}

void Order::setAmounts(double frete, double seguro, double despesas, double desconto)
{
    header.frete = frete;
    header.seguro = seguro;
    header.despesas = despesas;
    header.desconto = desconto;
    rateiaTotais();
}

void Order::refreshMaterialTotals()
{
    OrderHeader &h = header;
    // Starting from zero lets this run twice in one post without counting lines double.
    h.subTotal = h.baseIcms = h.valorIcms = h.baseIpi = h.valorIpi = h.baseIcmsSt = h.valorIcmsSt = 0;
    h.pis = h.cofins = h.valorTributos = h.pesoLT = h.pesoBT = h.qtdeTotal = h.qtdePecasTotal = 0;
    if (lines.empty()) {
        h.subTotalBruto = 0;
        return;
    }
    double qtde = 0;
    double itensPesados = 0;
    for (const MaterialLine &line : lines) {
        const LineFigures &f = line.figures;
        h.subTotal += f.total;
        h.baseIcms += f.baseIcms;
        h.valorIcms += f.valorIcms;
        h.baseIpi += f.baseIpi;
        h.valorIpi += f.valorIpi;
        h.baseIcmsSt += f.baseIcmsSt;
        h.valorIcmsSt += f.adicionalIcmsSt; // the order's ST is the lines' additional ST
        h.pis += f.valorPis;
        h.cofins += f.valorCofins;
        h.valorTributos += f.valorTributosItem;
        h.pesoLT += f.pesoLT;
        h.pesoBT += f.pesoBT;
        qtde += valueOf(line.qtde);
        itensPesados += line.qtdeItensPesados;
        h.qtdePecasTotal += line.qtdePecas;
    }
    // A positive sum of qtdeItensPesados replaces the quantities: lines with qtde 2.5 and 4 and
    // counts 3 and 0 give 3, not 6.5.
    h.qtdeTotal = itensPesados > 0 ? itensPesados : qtde;
}

void Order::refreshServiceTotals()
{
    header.totalServico = header.baseIss = header.valorIss = 0;
    for (const ServiceLine &service : services) {
        header.totalServico += service.figures.total;
        header.baseIss += service.figures.baseIss;
        header.valorIss += service.figures.valorIss;
    }
}

void Order::rateiaTotais()
{
    OrderHeader &h = header;
    // With nothing to spread, shares left from earlier amounts are cleared, or they would go on
    // entering the tax bases.
    if (h.frete + h.seguro + h.desconto + h.despesas <= 0) {
        for (MaterialLine &line : lines)
            line.freteItem = line.seguroItem = line.outrosItem = line.descontoItem = line.outrosAcresimosItem = 0;
        for (ServiceLine &service : services)
            service.descontoItem = 0;
    } else {
        const QString &mode = m_parameters.tipoDescontoLancamento;
        const auto [servicesPart, materialsPart] = splitDiscount(mode, h.desconto, h.subTotal, h.totalServico);
        if (mode == u"M" || mode == u"G") {
            Distribution frete(h.frete), seguro(h.seguro), despesas(h.despesas), desconto(materialsPart);
            for (size_t i = 0; i < lines.size(); ++i) {
                MaterialLine &line = lines[i];
                // Lines before the last take a rounded percentage; the last absorbs the rounding
                // remainder. A freight of 10 over totals of 50, 30 and 20 gives 5, 3 and 2, and a
                // single line gets it all.
                if (i + 1 < lines.size()) {
                    const double c = percentOf(line.figures.total, h.subTotal);
                    line.freteItem = frete.share(c);
                    line.seguroItem = seguro.share(c);
                    line.outrosItem = despesas.share(c);
                    line.descontoItem = desconto.share(c);
                } else {
                    line.freteItem = frete.rest(h.frete > 0);
                    line.seguroItem = seguro.rest(h.seguro > 0);
                    line.outrosItem = despesas.rest(h.despesas > 0);
                    line.descontoItem = desconto.rest(h.desconto > 0);
                }
            }
        }
        if (mode == u"G" || mode == u"S") {
            Distribution desconto(servicesPart);
            for (size_t i = 0; i < services.size(); ++i) {
                ServiceLine &service = services[i];
                // Services carry a share of the discount alone, weighted by totalServico and not
                // by the material subtotal.
                service.descontoItem = i + 1 < services.size()
                                           ? desconto.share(percentOf(service.figures.total, h.totalServico))
                                           : desconto.rest(h.desconto > 0);
            }
        }
    }
    // Every line's taxes depend on its shares.
    for (MaterialLine &line : lines)
        storeFigures(line);
    // The new shares may have changed IPI and ST, which the total below reads from the header.
    refreshMaterialTotals();
    // Not rounded: the services' totals keep their decimals in it.
    h.total = h.frete + h.totalServico + h.seguro + h.despesas + h.valorIpi + h.valorIcmsSt + h.subTotal - h.desconto;
}

} // namespace fv::orders
