/*
 * Changes the materials of a stored order by driving the catalogue's cart without a screen.
 * parseCart turns the words into a list of changes, and ordersCart opens the database and the
 * order, replays the list through apply, sends the cart back with enviaItens, saves and prints the
 * result. The first refusal ends the run, and from enviaItens on each failing step calls naoGravar
 * before leaving. The exit code is 2 for wrong usage, 1 for a refusal or failure and 0 only after
 * the save.
 */
#include "ctl/cartcommand.h"

#include "ctl/consolemessages.h"
#include "ctl/orderentryrun.h"
#include "ctl/plaintext.h"
#include "lookups/lookupmodule.h"
#include "orders/cataloguepresenter.h"
#include "store/formsettings.h"
#include "store/maindatamodule.h"
#include "wire/jsonwriter.h"

#include <QTextStream>

namespace fv::ctl {

namespace {

// One change of the cart, in the order typed.
struct CartChange {
    enum Kind { Add, Qtde, Remove, Table } kind;
    // Empty for Table, whose code travels in `value` instead.
    QString code;
    QString value; // the quantity typed; the table's code
};

struct CartRequest {
    QString xref;
    QList<CartChange> changes;
    bool installments = false; // "Criar Parcelas" again before saving
    bool json = false;
};

// Reads the words in one pass and gives nothing, with the reason printed, at the first one that
// does not fit. Options may stand before or after XREF.
std::optional<CartRequest> parseCart(const QStringList &args, QTextStream &err)
{
    CartRequest request;
    static const QHash<QString, CartChange::Kind> options = {{QStringLiteral("--add"), CartChange::Add},
                                                             {QStringLiteral("--qtde"), CartChange::Qtde},
                                                             {QStringLiteral("--remove"), CartChange::Remove},
                                                             {QStringLiteral("--table"), CartChange::Table}};
    for (int i = 0; i < args.size(); ++i) {
        const QString &word = args.at(i);
        if (word == u"--json") {
            request.json = true;
        } else if (word == u"--installments") {
            request.installments = true;
        } else if (options.contains(word) && i + 1 < args.size()) {
            const CartChange::Kind kind = options.value(word);
            const QStringList parts = args.at(++i).split(u':');
            // The count of parts tells whether the quantity fits the option: "--add P1" and "--add
            // P1:2" pass, "--qtde P1" lacks its quantity, and "--remove P1:2" has one too many.
            const bool shaped = kind == CartChange::Qtde  ? parts.size() == 2
                                : kind == CartChange::Add ? parts.size() <= 2
                                                          : parts.size() == 1;
            if (!shaped || parts.first().isEmpty()) {
                err << QStringLiteral("Valor inválido para %1: \"%2\".").arg(word, args.at(i)) << Qt::endl;
                return std::nullopt;
            }
            if (kind == CartChange::Table)
                request.changes.append({kind, {}, parts.first()});
            else
                request.changes.append({kind, parts.first(), parts.value(1)});
        } else if (!word.startsWith(u"--") && request.xref.isEmpty()) {
            request.xref = word;
        } else {
            err << QStringLiteral("Opção desconhecida ou sem valor: %1").arg(word) << Qt::endl;
            return std::nullopt;
        }
    }
    if (request.xref.isEmpty() || request.changes.isEmpty()) {
        err << "Uso: fvctl orders cart XREF [--add PRODUTO[:QTDE]]... [--qtde PRODUTO:QTDE]... [--remove PRODUTO]... "
               "[--table TABELA] [--installments] [--json]"
            << Qt::endl;
        return std::nullopt;
    }
    return request;
}

// The row of the first exact match, or -1. Rows are looked up afresh for each change, because an
// earlier add or remove may have moved them.
int rowOf(const orders::CartPresenter &cart, const QString &code)
{
    for (int i = 0; i < cart.rowCount(); ++i)
        if (cart.row(i).codigo == code)
            return i;
    return -1;
}

// Makes one change as the catalogue's user would; false when it was refused (the reason printed).
bool apply(const CartChange &change, orders::CataloguePresenter &catalogue, MessageService &messages)
{
    // Mind the two senses of the cart's results: setTabela, adicionaAoCarrinho and setQtde are
    // true when they refuse, whereas remove is true when it worked. Hence the negations below.
    orders::CartPresenter &cart = catalogue.cart();
    switch (change.kind) {
    case CartChange::Table:
        return !cart.setTabela(change.value);
    case CartChange::Add:
        if (cart.adicionaAoCarrinho(change.code))
            return false;
        // The material just added is taken to be the last row; without a typed quantity the row
        // keeps the one the cart gave it.
        return change.value.isEmpty() || !cart.setQtde(cart.rowCount() - 1, change.value);
    case CartChange::Qtde:
    case CartChange::Remove:
        break;
    }
    const int row = rowOf(cart, change.code);
    if (row < 0) {
        messages.error(QStringLiteral("Material %1 não está no carrinho.").arg(change.code));
        return false;
    }
    if (change.kind == CartChange::Remove)
        return cart.remove(row);
    return !cart.setQtde(row, change.value);
}

void printLines(const CommandContext &context, const orders::OrderItemsPresenter &items, const store::Row &header,
                bool json)
{
    // The text form is padded to 12, 32, 12 and 14 characters, with quantities at three decimals
    // and totals at two. Padding does not cut, so a longer description pushes its line's figures
    // to the right.
    if (!json) {
        for (int i = 0; i < items.lineCount(); ++i) {
            const orders::MaterialLine &line = items.line(i);
            context.out << plainText(line.codigo).leftJustified(12) << plainText(line.descricao).leftJustified(32)
                        << QString::number(orders::valueOf(line.qtde), 'f', 3).rightJustified(12)
                        << QString::number(line.figures.total, 'f', 2).rightJustified(14) << '\n';
        }
        context.out << QStringLiteral("Total: %1").arg(header.value(u"Total").toDouble(), 0, 'f', 2) << Qt::endl;
        return;
    }
    // JSON carries the codes as they are, without plainText, and the figures as numbers rather
    // than rounded text.
    wire::JsonWriter out(wire::JsonWriter::Style::Utf8);
    out.beginObject();
    out.key(QStringLiteral("xref")).value(header.text(u"xref"));
    out.key(QStringLiteral("total")).value(header.value(u"Total").toDouble());
    out.key(QStringLiteral("items")).beginArray();
    for (int i = 0; i < items.lineCount(); ++i) {
        const orders::MaterialLine &line = items.line(i);
        out.beginObject();
        out.key(QStringLiteral("codigo")).value(line.codigo);
        out.key(QStringLiteral("qtde")).value(orders::valueOf(line.qtde));
        out.key(QStringLiteral("total")).value(line.figures.total);
        out.endObject();
    }
    out.endArray();
    out.endObject();
    context.out << out.text() << Qt::endl;
}

} // namespace

int ordersCart(const CommandContext &context, const QStringList &args)
{
    const std::optional<CartRequest> request = parseCart(args, context.err);
    if (!request)
        return 2;
    // The command is the salesperson's answer to the cart's questions.
    ConsoleMessages messages(context.err, ConsoleMessages::Confirmations::Yes);
    store::MainDataModule data(context.settings, messages);
    if (!openDatabase(context, data))
        return 1;
    // Needs the open database, and comes before the order and catalogue presenters that work on
    // this session.
    loadSession(data, context.settings);
    OrderEntryRun run(data, messages);
    if (!run.order.entry.abreLancamento(request->xref)) {
        context.err << QStringLiteral("Pedido %1 não encontrado.").arg(request->xref) << Qt::endl;
        return 1;
    }
    run.order.items.reload();
    // Asked before the catalogue exists, so an order that may not be changed is left with its
    // reason printed and no change tried.
    if (const std::optional<QString> refusal = orders::CataloguePresenter::refusal(run.order.entry)) {
        messages.information(*refusal);
        return 1;
    }
    lookups::LookupModule lookups(data.db(), data.session());
    orders::CataloguePresenter catalogue(run.order.entry, run.order.items, data.db(), messages, lookups, run.stock);
    catalogue.create(store::FormSettings(context.settings, orders::CataloguePresenter::kFormKey));
    // Changes run in the order typed, so a "--table" given first is in force for the adds after
    // it. A refusal returns before enviaItens, leaving the earlier changes of this run unsent.
    for (const CartChange &change : request->changes)
        if (!apply(change, catalogue, messages))
            return 1;
    if (!catalogue.cart().enviaItens()) {
        run.order.entry.naoGravar();
        return 1;
    }
    // criarParcelas is true when it failed. It runs after the send, so that it works on the
    // changed items, and before the save, so that the installments are stored with them.
    if (request->installments && run.order.installments.criarParcelas()) {
        run.order.entry.naoGravar();
        return 1;
    }
    run.order.entry.gravar();
    // gravar's outcome is read from the order itself: changes still pending mean that the save did
    // not go through.
    if (run.order.entry.hasPendingChanges()) {
        run.order.entry.naoGravar();
        return 1;
    }
    printLines(context, run.order.items, run.order.entry.document().header, request->json);
    return 0;
}

} // namespace fv::ctl
