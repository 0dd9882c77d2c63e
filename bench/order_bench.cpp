// Builds a 500-line order line by line, each line taxed with ICMS, IPI, ST,
// PIS and COFINS, then changes the freight 100 times; next to the time of
// computing the 500 lines' figures once, the least a change can cost.
#include "orders/linetaxes.h"
#include "orders/order.h"

#include <QElapsedTimer>
#include <QTextStream>

#include <limits>

using namespace fv::orders;

namespace {

constexpr int kLines = 500;
constexpr int kChanges = 100;

MaterialLine taxedLine(int i)
{
    MaterialLine line;
    line.codigo = QString::number(i).rightJustified(6, u'0');
    line.qtde = 1 + i % 7;
    line.unitario = 10.37 + i % 13;
    line.descCli = 10;
    line.descVend = 5;
    line.desconto = i % 3;
    line.cstIcms = "10";
    line.basereduzuf = 100;
    line.icms = 18;
    line.icmsst = 18;
    line.mvaIcmsSt = 40;
    line.ipi = 5;
    line.ipiSobreIcmsSt = true;
    line.cstPis = line.cstCofins = "01";
    line.aliqPis = 1.65;
    line.aliqCofins = 7.6;
    line.cfopMater = "5405";
    return line;
}

} // namespace

int main()
{
    QTextStream out(stdout);
    OrderParameters parameters;
    parameters.tipoDescontoLancamento = "G";
    parameters.optIpi = true;
    parameters.qtdeDigitosUnitario = 4;

    QElapsedTimer clock;
    clock.start();
    Order order(parameters);
    order.header.customerUf = "PE";
    order.setAmounts(50, 10, 5, 20);
    for (int i = 0; i < kLines; ++i) {
        order.lines.push_back(taxedLine(i));
        order.postLine(order.lines.size() - 1);
    }
    const qint64 build = clock.nsecsElapsed();

    clock.restart();
    for (int change = 1; change <= kChanges; ++change)
        order.setAmounts(50 + change * 0.37, 10, 5, 20);
    const double perChange = double(clock.nsecsElapsed()) / kChanges;

    qint64 floor = std::numeric_limits<qint64>::max();
    double sink = 0;
    for (int run = 0; run < 20; ++run) {
        clock.restart();
        for (const MaterialLine &line : order.lines)
            sink += computeLine(line, parameters, "PE").valorTributosItem;
        floor = std::min(floor, clock.nsecsElapsed());
    }

    out << QString("order of %1 lines built line by line: %2 ms (target < 1000 ms); total %3")
               .arg(kLines).arg(build / 1e6, 0, 'f', 1).arg(order.header.total, 0, 'f', 2)
        << Qt::endl;
    out << QString("a freight change at %1 lines: %2 ms (target < 2 ms)").arg(kLines).arg(perChange / 1e6, 0, 'f', 3)
        << Qt::endl;
    out << QString("computing the %1 lines' figures once: %2 ms; a change costs %3 times that (%4)")
               .arg(kLines).arg(floor / 1e6, 0, 'f', 3).arg(perChange / double(floor), 0, 'f', 1).arg(sink > 0 ? "ok" : "?")
        << Qt::endl;
    return 0;
}
