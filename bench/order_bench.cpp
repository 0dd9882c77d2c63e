// Builds a 500-line order line by line, each line taxed with ICMS, IPI, ST,
// PIS and COFINS, then changes the freight 100 times; next to the time of
// computing the 500 lines' figures once, the least a change can cost. Then the
// same size of order entered as the screen does it: codes typed and
// quantities set through the items presenter over a local database, with the
// grid's model listening, and one quantity change on the finished order.
#include "orderseed.h"

#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "orders/linetaxes.h"
#include "orders/order.h"
#include "orders/orderentrypresenters.h"
#include "orders/orderitemsmodel.h"
#include "orders/orderitemspresenter.h"
#include "store/localdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <limits>

using namespace fv::orders;

namespace {

constexpr int kLines = 500;
constexpr int kChanges = 100;

MaterialLine taxedLine(int i)
{
    MaterialLine line;
    line.codigo = fv::bench::productCode(i);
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

// The order entered through the presenter; false when a step was refused.
bool presenterRun(QTextStream &out)
{
    using namespace fv;
    // Declared first so that the directory outlives the database opened inside it.
    QTemporaryDir dir;
    auto opened = store::openLocalDatabase(dir.filePath(QStringLiteral("fvdb.3db")), QByteArrayLiteral("bench key"));
    if (!opened) {
        out << opened.error() << Qt::endl;
        return false;
    }
    store::Database &db = *opened.value();
    // The catalogue has to be in place before the presenters are used: customer 00001 and the
    // kLines product codes typed below come from it.
    fv::bench::seedOrderCatalogue(db, kLines);
    const SessionSettings session = fv::bench::seededSession();
    ScriptedMessageService messages;
    fv::bench::SilentStockDialog dialog;
    OrderEntryPresenters order(db, messages, session, dialog);
    OrderEntryPresenter &entry = order.entry;
    OrderItemsPresenter &items = order.items;
    OrderItemsModel model(items);
    int repainted = 0;
    // Stands in for a grid by reading every column of each changed row, so the timings include
    // what repainting would ask of the model. Only valid values are counted, and the count runs on
    // through both the typing and the later edits.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex &from, const QModelIndex &to) {
        for (int row = from.row(); row <= to.row(); ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                repainted += model.data(model.index(row, column)).isValid() ? 1 : 0; // what a grid would read
    });
    // A new order is started and its customer set before any line is added, as a user would do it.
    // The amounts are the ones main gives to the bare order.
    entry.novo();
    entry.setHeaderValue("CP", "00001");
    items.setAmounts(50, 10, 5, 20);

    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kLines; ++i) {
        const int line = items.addLine();
        // The code goes in before the quantity, and the first refusal stops the chain, so no
        // quantity is set on a line whose product was rejected. A negative index from addLine
        // counts as a refusal too.
        if (line < 0 || !model.setData(model.index(line, OrderItemsModel::Codigo), fv::bench::productCode(i))
            || !model.setData(model.index(line, OrderItemsModel::Qtde), 1 + i % 7)) {
            out << "refused at line " << i << ": " << messages.texts().join(" | ") << Qt::endl;
            return false;
        }
    }
    const qint64 build = clock.nsecsElapsed();

    constexpr int kEdits = 50;
    clock.restart();
    // Edits the middle line, 250, which was typed with quantity 6. The edits set 2, 3, 4, 5, 6 and
    // then 2 again, so each one differs from the value before it and is a real change.
    for (int edit = 0; edit < kEdits; ++edit)
        if (!model.setData(model.index(kLines / 2, OrderItemsModel::Qtde), 2 + edit % 5))
            return false;
    const double perEdit = double(clock.nsecsElapsed()) / kEdits;

    out << QString("through the items presenter and grid model: %1 lines typed in %2 ms (target < 1000 ms); total %3")
               .arg(kLines).arg(build / 1e6, 0, 'f', 1).arg(items.totals().total, 0, 'f', 2)
        << Qt::endl;
    out << QString("one quantity change at %1 lines, with the freight shared again: %2 ms (target < 5 ms); "
                   "%3 cells read by the grid")
               .arg(kLines).arg(perEdit / 1e6, 0, 'f', 3).arg(repainted)
        << Qt::endl;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // These settings repeat the parametros row of the seeded database, and PE is the seeded
    // customer's state, so the bare order and the one typed through the presenter run under
    // matching rules. Change them together.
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
        // Each line is posted as soon as it is added, so the time covers an order growing from 1
        // to 500 lines, not one calculation at the end.
        order.postLine(order.lines.size() - 1);
    }
    const qint64 build = clock.nsecsElapsed();

    clock.restart();
    // The freight moves from 50.37 on the first change to 87 on the hundredth and never repeats,
    // so no change sets the amount already there.
    for (int change = 1; change <= kChanges; ++change)
        order.setAmounts(50 + change * 0.37, 10, 5, 20);
    const double perChange = double(clock.nsecsElapsed()) / kChanges;

    // The fastest of 20 passes over the lines serves as the lower bound that a freight change is
    // compared with.
    qint64 floor = std::numeric_limits<qint64>::max();
    double sink = 0;
    for (int run = 0; run < 20; ++run) {
        clock.restart();
        // The results are summed and the sum is tested in the output below; without that use the
        // compiler could drop the calculation being timed.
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
    // A refused step in the presenter run becomes exit code 1, so a script can tell it from a
    // finished benchmark.
    return presenterRun(out) ? 0 : 1;
}
