/*
 * Computes a line's IPI, ICMS, ICMS-ST, PIS and COFINS in a fixed order, because ST reads the ICMS
 * base and value and the IPI found before it. The input is the line's rates and its shares of the
 * order, plus the total that computePriceFigures leaves in the figures. A tax that doesn't apply
 * is set to zero, so values from an earlier computation don't linger.
 */
#include "orders/linetaxes.h"

#include "common/money.h"
#include "orders/linepricing.h"

#include <QStringList>

namespace fv::orders {

namespace {

bool taxedIcms(const QString &cstIcms)
{
    static const QStringList codes{"00", "10", "20", "51", "70"};
    return codes.contains(cstIcms);
}

bool taxedPisCofins(const QString &cst)
{
    static const QStringList codes{"01", "02", "03", "49", "50", "51", "52", "53", "54", "55", "56",
                                   "60", "61", "62", "63", "64", "65", "66", "67", "98", "99"};
    return codes.contains(cst);
}

void computeIpi(const MaterialLine &line, const OrderParameters &parameters, LineFigures &f)
{
    f.baseIpi = f.valorIpi = 0;
    // The optIpi switch governs lines other than "E"; an "E" line can take IPI either way. A NULL
    // rate counts as 0.
    if ((!parameters.optIpi && line.tipo != u"E") || !taxedIcms(line.cstIcms) || valueOf(line.ipi) == 0)
        return;
    f.baseIpi = f.total + line.freteItem + line.iiItem;
    f.valorIpi = rnd2(valueOf(line.ipi) / 100 * f.baseIpi);
}

void computeIcms(const MaterialLine &line, const OrderParameters &parameters, LineFigures &f)
{
    f.baseIcms = f.valorIcms = 0;
    if ((parameters.optSupersimples && line.tipo != u"E") || !taxedIcms(line.cstIcms) || valueOf(line.icms) == 0)
        return;
    // basereduzuf is the percentage of the operation that is taxed, and NULL gives a zero base.
    // With a total of 1000, freight 50, discount 50, basereduzuf 60 and ICMS 18, the base is 600
    // and the tax 108.
    f.baseIcms = rnd2((f.total + line.freteItem + line.iiItem + line.outrosItem + line.seguroItem - line.descontoItem)
                      * valueOf(line.basereduzuf) / 100);
    f.valorIcms = rnd2(valueOf(line.icms) / 100 * f.baseIcms);
}

void computeIcmsSt(const MaterialLine &line, const OrderParameters &parameters, const QString &customerUf, LineFigures &f)
{
    f.baseIcmsSt = f.valorIcmsSt = f.adicionalIcmsSt = 0;
    if (!withIcmsSt(line.cstIcms) || line.icmsst <= 0)
        return;
    if (customerUf == u"CE" && parameters.calculoIcmsStCargaLiquida) {
        // Here the whole ST is additional; the line's own ICMS isn't deducted as it is in the
        // other branch.
        f.baseIcmsSt = rnd2(f.baseIcms + f.valorIpi);
        f.valorIcmsSt = rnd2(line.icmsst / 100 * f.baseIcmsSt);
        f.adicionalIcmsSt = f.valorIcmsSt;
    } else {
        double operation = f.total + line.freteItem + line.outrosItem + line.seguroItem - line.descontoItem;
        if (line.ipiSobreIcmsSt)
            operation += f.valorIpi;
        // mvaIcmsSt multiplies the whole operation: 1000 at 140 with basereduzuf 100 gives a base
        // of 1400, and 18% of it is 252. Less an own ICMS of 180, the additional ST is 72.
        f.baseIcmsSt = rnd2(operation * line.mvaIcmsSt / 100 * valueOf(line.basereduzuf) / 100);
        f.valorIcmsSt = rnd2(line.icmsst / 100 * f.baseIcmsSt);
        f.adicionalIcmsSt = f.valorIcmsSt - f.valorIcms;
    }
    // Own ICMS above the ST would otherwise lower the total with taxes.
    if (f.adicionalIcmsSt < 0)
        f.adicionalIcmsSt = 0;
}

// PIS and COFINS are computed alike, each with its own situation and rate.
void computeContribution(const MaterialLine &line, const QString &cst, double rate, const LineFigures &f, double &base,
                         double &value)
{
    base = value = 0;
    // A CFOP beginning with 3 gets neither contribution, whatever its situation and rate.
    if (line.cfopMater.startsWith(u'3') || !taxedPisCofins(cst) || rate == 0)
        return;
    base = rnd2(f.total - line.descontoItem);
    value = rnd2(rate / 100 * base);
}

} // namespace

bool withIcmsSt(const QString &cstIcms)
{
    static const QStringList codes{"10", "60", "70"};
    return codes.contains(cstIcms);
}

void computeTaxFigures(const MaterialLine &line, const OrderParameters &parameters, const QString &customerUf,
                       LineFigures &figures)
{
    computeIpi(line, parameters, figures);
    computeIcms(line, parameters, figures);
    computeIcmsSt(line, parameters, customerUf, figures);
    computeContribution(line, line.cstPis, valueOf(line.aliqPis), figures, figures.basePis, figures.valorPis);
    computeContribution(line, line.cstCofins, valueOf(line.aliqCofins), figures, figures.baseCofins, figures.valorCofins);
    // IPI and the additional ST come on top of the total; own ICMS, PIS and COFINS count in
    // valorTributosItem alone.
    figures.totalImp = figures.total + figures.adicionalIcmsSt + figures.valorIpi;
    figures.valorTributosItem =
        figures.valorIcms + figures.adicionalIcmsSt + figures.valorIpi + figures.valorPis + figures.valorCofins;
}

LineFigures computeLine(const MaterialLine &line, const OrderParameters &parameters, const QString &customerUf)
{
    LineFigures figures;
    computePriceFigures(line, parameters, figures);
    computeTaxFigures(line, parameters, customerUf, figures);
    return figures;
}

} // namespace fv::orders
