#include "ctl/ordercommands.h"

#include "ctl/consolemessages.h"
#include "ctl/rowsetjson.h"
#include "orders/orderjson.h"
#include "store/maindatamodule.h"

#include <QLocale>
#include <QTextStream>

namespace fv::ctl {

namespace {

// Opens the program's database; false with the reason printed.
bool open(const CommandContext &context, store::MainDataModule &data)
{
    if (const Result<void> opened = data.openConnection(); !opened) {
        context.err << opened.error() << Qt::endl;
        return false;
    }
    return true;
}

} // namespace

int ordersShow(const CommandContext &context, const QStringList &args)
{
    QStringList words = args;
    words.removeAll(QStringLiteral("--json")); // the only form there is
    if (words.size() != 1) {
        context.err << "Uso: fvctl orders show XREF --json" << Qt::endl;
        return 2;
    }
    ConsoleMessages messages(context.err);
    store::MainDataModule data(context.settings, messages);
    if (!open(context, data))
        return 1;
    const QString xref = words.first();
    if (!data.db().firstRow(u"SELECT xref FROM movim WHERE xref = ?", {xref})) {
        context.err << QStringLiteral("Pedido %1 não encontrado.").arg(xref) << Qt::endl;
        return 1;
    }
    try {
        const orders::OrderJson order = orders::orderJson(data.db(), xref, false);
        context.out << "{\"movim\":" << order.movim << ",\"movimmater\":" << order.movimmater
                    << ",\"movimdupls\":" << order.movimdupls << '}' << Qt::endl;
    } catch (const orders::UnknownColumnType &error) {
        context.err << error.what() << Qt::endl;
        return 1;
    }
    return 0;
}

int ordersList(const CommandContext &context, const QStringList &args)
{
    QStringList words = args;
    const bool json = words.removeAll(QStringLiteral("--json")) > 0;
    if (!words.isEmpty()) {
        context.err << "Uso: fvctl orders list [--json]" << Qt::endl;
        return 2;
    }
    ConsoleMessages messages(context.err);
    store::MainDataModule data(context.settings, messages);
    if (!open(context, data))
        return 1;
    const store::RowSet orders =
        data.db().query(u"SELECT m.xref, m.NFiscal, m.CP, c.nome, m.ID_Situacao, m.Total FROM movim AS m "
                        u"LEFT JOIN cp AS c ON c.codigo = m.CP ORDER BY m.xref");
    if (json) {
        context.out << rowSetJson(orders) << Qt::endl;
        return 0;
    }
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    for (int i = 0; i < orders.size(); ++i)
        context.out << orders.value(i, 0).toString().leftJustified(9) << orders.value(i, 1).toString().leftJustified(9)
                    << orders.value(i, 2).toString().leftJustified(11) << orders.value(i, 3).toString().leftJustified(41)
                    << orders.value(i, 4).toString().leftJustified(3)
                    << brazil.toString(orders.value(i, 5).toDouble(), 'f', 2).rightJustified(14) << '\n';
    context.out.flush();
    return 0;
}

} // namespace fv::ctl
