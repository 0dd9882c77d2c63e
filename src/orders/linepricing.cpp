/*
 * Works out a material line's discounts, quantity, net price, totals and weights, and judges the
 * result against the discount limit and the cost. The apply functions write to the line;
 * computePriceFigures then reads it and fills LineFigures. validaDescontoMaximo, percentTotal and
 * lucratividade rely on those figures, so they must run after it, and again after any change to
 * the line's price, quantity or discounts.
 */
#include "orders/linepricing.h"

#include "common/money.h"
#include "orders/linechecks.h"

namespace fv::orders {

void applyDiscountSources(MaterialLine &line, const DiscountSources &sources, const OrderParameters &parameters)
{
    // Set in each pricing mode, since validaDescontoMaximo takes its limit from here and not from
    // desctoMaxDefault. In the two price-table modes descVend keeps the value it had.
    line.percentualCusto = sources.productDesconto;
    if (!parameters.utilizaTabelaPrecos) {
        line.desctoMaxDefault = sources.productDesconto;
        line.descCli = sources.margemNegociacao;
        line.descVend = sources.descontoVendedor;
    } else if (!parameters.tabelaPrecosPorClasse) {
        line.desctoMaxDefault = sources.tablePercentual;
        line.descCli = sources.tablePercentual;
    } else {
        line.desctoMaxDefault = compoundDiscount(sources.classDesc1, sources.classDesc2, sources.classDesc3);
        line.descCli = line.desctoMaxDefault;
    }
}

double compoundDiscount(double d1, double d2, double d3)
{
    // Each discount applies to what the previous one left, so they don't simply add up: 10, 5 and
    // 0 give 100 - 90 * 95 * 100 / 10000 = 14.5.
    return 100 - (100 - d1) * (100 - d2) * (100 - d3) / 10000;
}

double netUnitPrice(const MaterialLine &line, int digits)
{
    const double net = valueOf(line.unitario) * (100 - valueOf(line.desconto)) / 100 * (100 - valueOf(line.descCli)) / 100
                       * (100 - valueOf(line.descVend)) / 100;
    // Rounded once, after the three discounts; rounding between them could shift the last digit.
    return roundHalfAwayFromZero(net, digits);
}

void applyPieces(MaterialLine &line, const OrderParameters &parameters)
{
    if (parameters.qtdePorPesoDesligado)
        return;
    // The stored weights follow at the next computation; only the quantity is the rule's own.
    const bool byWeight = line.calculaQtdePorPeso && line.unidadeTeste.toUpper() != line.unidade.toUpper();
    // Four pieces with pesoL 2.5 give 10 by weight, or 4 when the units are the same apart from
    // case.
    line.qtde = byWeight ? line.qtdePecas * line.pesoL : line.qtdePecas;
}

double quantityOnOtherLines(const std::vector<MaterialLine> &lines, size_t index)
{
    // at() throws on an index outside the list. The line is excluded by position, so a second line
    // with the same product and local still counts.
    const MaterialLine &current = lines.at(index);
    double sum = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (i != index && lines[i].codigo == current.codigo && lines[i].local == current.local)
            sum += valueOf(lines[i].qtde);
    return sum;
}

void applyStockAnswer(MaterialLine &line, double qtde, double qtdePecas)
{
    if (qtde <= 0) {
        line.qtdePecas = 0;
        line.qtde = 0;
        return;
    }
    line.qtdeSeparada = qtde;
    line.qtdePecas = qtdePecas;
    line.qtde = qtde;
}

void computePriceFigures(const MaterialLine &line, const OrderParameters &parameters, LineFigures &figures)
{
    const double qtde = valueOf(line.qtde);
    const double unitario = valueOf(line.unitario);
    figures.unitarioLiquido = netUnitPrice(line, parameters.qtdeDigitosUnitario);
    figures.descTotal = compoundDiscount(valueOf(line.descCli), valueOf(line.descVend), valueOf(line.desconto));
    // The flag is raised only with class price tables; the other modes leave it false.
    figures.acimaDoDescontoMaximo = parameters.utilizaTabelaPrecos && parameters.tabelaPrecosPorClasse
                                    && greaterThan(figures.descTotal, line.desctoMaxDefault);

    // The quantity already is the weight here, so both weights take it. With the weight rule off,
    // the price goes by pieces: 4 pieces at 10 make 40 even when qtde is 10.
    if (line.calculaQtdePorPeso && line.tipo == u"S") {
        if (parameters.qtdePorPesoDesligado) {
            figures.totalBruto = rnd2(unitario * line.qtdePecas);
            figures.total = rnd2(line.qtdePecas * figures.unitarioLiquido);
        } else {
            figures.totalBruto = rnd2(qtde * unitario);
            figures.total = rnd2(qtde * figures.unitarioLiquido);
        }
        figures.pesoLT = figures.pesoBT = qtde;
        return;
    }
    figures.totalBruto = rnd2(qtde * unitario);
    figures.total = rnd2(qtde * figures.unitarioLiquido);
    // With weighed items pesoL and pesoB stand for the whole line and are not multiplied;
    // otherwise they are per unit.
    if (line.qtdeItensPesados != 0) {
        figures.pesoLT = line.pesoL;
        figures.pesoBT = line.pesoB;
    } else {
        figures.pesoLT = qtde * line.pesoL;
        figures.pesoBT = qtde * line.pesoB;
    }
}

std::optional<QString> validaDescontoMaximo(const MaterialLine &line, const LineFigures &figures,
                                            const OrderParameters &parameters, bool granted)
{
    // A percentualCusto of zero or less means no limit, not a limit of zero.
    if (granted || line.percentualCusto <= 0)
        return std::nullopt;
    const double net = figures.unitarioLiquido;
    const double list = line.prVendaDefault;
    if (net <= 0 || list <= 0 || net >= list)
        return std::nullopt;
    // By value, the discount is measured from the list price: list 100 and net 90 with no
    // descontoItem give 10, whatever percentages were typed.
    const double given = parameters.calculaDesctoporValor ? 100 - (net - line.descontoItem) * 100 / list : figures.descTotal;
    if (!greaterThan(given, line.percentualCusto))
        return std::nullopt;
    return descontoMaximoText(QStringLiteral("item"), line.codigo, line.descricao, line.percentualCusto);
}

double percentTotal(const LineFigures &figures, double subTotal)
{
    return subTotal > 0 ? figures.total * 100 / subTotal : 0;
}

double lucratividade(const MaterialLine &line, const LineFigures &figures, double subTotal)
{
    const double qtde = valueOf(line.qtde);
    // A priced line without quantity (pieces-only sale) has no per-unit figures.
    if (figures.total <= 0 || qtde == 0)
        return 0;
    // Margin over the unit's net price, weighted by the line's share of the order: total 100 for
    // 10 units, precoCusto 6 and no other costs give 40, and half of the subtotal makes it 20.
    return (100 - (line.valorSte + line.precoCusto + line.descontoItem / qtde) * 100 / (figures.total / qtde))
           * percentTotal(figures, subTotal) / 100;
}

} // namespace fv::orders
