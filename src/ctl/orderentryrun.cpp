/*
 * Prepares the database, the session and the presenters that commands on orders work with.
 * openForOrder opens the database, loads the session and then looks the order up in movim; a
 * failed opening or lookup is printed on context.err and returned as false.
 */
#include "ctl/orderentryrun.h"

#include "shell/connectionregistry.h"
#include "store/maindatamodule.h"

namespace fv::ctl {

bool openDatabase(const CommandContext &context, store::MainDataModule &data)
{
    if (const Result<void> opened = data.openConnection(); !opened) {
        context.err << opened.error() << Qt::endl;
        return false;
    }
    return true;
}

void loadSession(store::MainDataModule &data, store::Settings &settings)
{
    SessionSettings &session = data.session();
    shell::ConnectionRegistry(settings).loadInto(session);
    // Company and branch are replaced together, so they come from the same row of empresas. If
    // that table is empty, both keep what loadInto left.
    if (session.filialAtual.isEmpty())
        if (const auto branch = data.db().firstRow(u"SELECT Codigo, Filial FROM empresas ORDER BY Codigo, Filial")) {
            session.empresaAtual = branch->text(u"Codigo");
            session.filialAtual = branch->text(u"Filial");
        }
    if (session.usuarioAtual.isEmpty())
        session.usuarioAtual = QStringLiteral("FVCTL");
}

bool openForOrder(const CommandContext &context, store::MainDataModule &data, const QString &xref)
{
    if (!openDatabase(context, data))
        return false;
    loadSession(data, context.settings);
    if (data.db().firstRow(u"SELECT xref FROM movim WHERE xref = ?", {xref}))
        return true;
    context.err << QStringLiteral("Pedido %1 não encontrado.").arg(xref) << Qt::endl;
    return false;
}

// stock is declared before order in the struct, so it is already constructed when order receives
// it.
OrderEntryRun::OrderEntryRun(store::MainDataModule &data, MessageService &messages)
    : order(data.db(), messages, data.session(), stock)
{}

} // namespace fv::ctl
