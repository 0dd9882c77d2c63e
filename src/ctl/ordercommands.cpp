/*
 * Creates, shows, lists and transmits orders from the command line through the presenters that the
 * screens use, so that their rules apply here too. A new order is first parsed whole into a
 * request, then entered step by step in a fixed order and saved, or discarded at the first
 * refusal. Showing and listing read the local database and print JSON or fixed columns.
 * Transmission fills the orders list, ticks the chosen rows and lets the list start the sending,
 * whose outcomes are collected through a callback and decide the exit code.
 */
#include "ctl/ordercommands.h"

#include "common/money.h"
#include "common/sessionsettings.h"
#include "ctl/consolemessages.h"
#include "ctl/orderentryrun.h"
#include "ctl/plaintext.h"
#include "ctl/rowsetjson.h"
#include "lookups/lookupmodule.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderheaderrules.h"
#include "orders/orderinstallmentspresenter.h"
#include "orders/orderitemspresenter.h"
#include "orders/orderjson.h"
#include "orders/orderserver.h"
#include "orders/orderservicespresenter.h"
#include "orders/orderslistpresenter.h"
#include "orders/ordertransmissionpresenter.h"
#include "remote/clientmodule.h"
#include "remote/remotesettings.h"
#include "store/audit.h"
#include "store/maindatamodule.h"
#include "wire/jsonwriter.h"

#include <QTextStream>

namespace fv::ctl {

namespace {

constexpr int kQuotation = 10; // the entry type of a quotation

// What `orders new` was asked for, as typed.
struct NewOrderRequest {
    QString customer;
    QString table;   // the discount table, as chosen in the items tab
    QString payment; // the payment condition the installments are made from
    QString method;  // the payment method, when not the customer's
    QString bearer;  // the bearer, when not the customer's
    // Kept as typed: the items presenter reads the numbers, so its own rules decide what is
    // accepted. An empty discount means none was given.
    struct Item {
        QString code, qtde, discount;
    };
    QList<Item> items;
    struct Service {
        QString code, qtde, price;
    };
    QList<Service> services;
    struct Fiscal {
        int item = 0; // position among the items, from 0
        orders::FiscalCode code;
        QString value;
    };
    QList<Fiscal> fiscal;   // fiscal codes corrected after the items are entered
    // Filled by the option's position in amountOptions and passed to setAmounts() in the same
    // order, so the three must stay in step.
    double amounts[4] = {}; // freight, insurance, expenses, discount
    bool quotation = false;
    bool json = false;
};

// The fiscal codes by the names `--fiscal` takes, in the order of FiscalCode.
const QStringList kFiscalFields = {QStringLiteral("local"),    QStringLiteral("cfop"),   QStringLiteral("origem"),
                                   QStringLiteral("codtrib"),  QStringLiteral("cstipi"), QStringLiteral("cstpis"),
                                   QStringLiteral("cstcofins")};

// "2:cfop=5405": the second item's CFOP.
std::optional<NewOrderRequest::Fiscal> parseFiscal(const QString &text)
{
    // For "2:cfop=5405" the colon is at 1 and the equals sign at 6, so the name is the 4
    // characters from position 2.
    const qsizetype colon = text.indexOf(u':');
    const qsizetype equals = text.indexOf(u'=', colon + 1);
    // A colon at 0 would leave the item number empty; -1 means there is none. The value after the
    // equals sign may be empty or hold further signs, since the first ones are used.
    if (colon <= 0 || equals < 0)
        return std::nullopt;
    bool ok = false;
    const int item = text.left(colon).toInt(&ok);
    // The position in the list is cast to FiscalCode: "cfop" is found at 1. Case does not matter
    // in the name.
    const int field = int(kFiscalFields.indexOf(text.mid(colon + 1, equals - colon - 1).toLower()));
    if (!ok || item < 1 || field < 0)
        return std::nullopt;
    // Typed positions count from 1 and stored ones from 0, so "2" is kept as 1. Item 0 and
    // negative numbers were refused above, which leaves enterOrder() just the upper bound to
    // check.
    return NewOrderRequest::Fiscal{item - 1, orders::FiscalCode(field), text.mid(equals + 1)};
}

// Checks the form of the arguments, not their meaning: whether a customer, product or table exists
// is found out in enterOrder(). Nothing is returned after a message on err.
std::optional<NewOrderRequest> parseNewOrder(const QStringList &args, QTextStream &err)
{
    NewOrderRequest request;
    // The position of an option here is its index in NewOrderRequest::amounts.
    const QStringList amountOptions = {QStringLiteral("--freight"), QStringLiteral("--insurance"),
                                       QStringLiteral("--expenses"), QStringLiteral("--discount")};
    for (int i = 0; i < args.size(); ++i) {
        const QString &word = args.at(i);
        // An option in last place has no value; its branch is then passed over and the word ends
        // in the final error branch.
        const bool hasValue = i + 1 < args.size();
        if (word == u"--json") {
            request.json = true;
        } else if (word == u"--quotation") {
            request.quotation = true;
        } else if (word == u"--customer" && hasValue) {
            request.customer = args.at(++i);
        } else if (word == u"--table" && hasValue) {
            request.table = args.at(++i);
        } else if (word == u"--payment" && hasValue) {
            request.payment = args.at(++i);
        } else if (word == u"--method" && hasValue) {
            request.method = args.at(++i);
        } else if (word == u"--bearer" && hasValue) {
            request.bearer = args.at(++i);
        } else if (word == u"--item" && hasValue) {
            const QStringList parts = args.at(++i).split(u':');
            // Two or three parts: "A:2" or "A:2:10%". The product must not be empty; the quantity
            // is left for the items presenter to judge.
            if (parts.size() < 2 || parts.size() > 3 || parts.at(0).isEmpty()) {
                // The index has already moved on to the value, so args.at(i) is the text the user
                // typed after the option.
                err << QStringLiteral("Item inválido: \"%1\" (use PRODUTO:QTDE[:DESCONTO%]).").arg(args.at(i))
                    << Qt::endl;
                return std::nullopt;
            }
            // value(2) gives an empty string when there is no third part, where at(2) would be out
            // of range.
            request.items.append({parts.at(0), parts.at(1), parts.value(2)});
        } else if (word == u"--fiscal" && hasValue) {
            const std::optional<NewOrderRequest::Fiscal> fiscal = parseFiscal(args.at(++i));
            if (!fiscal) {
                err << QStringLiteral("Código fiscal inválido: \"%1\" (use ITEM:CAMPO=VALOR, CAMPO um de %2).")
                           .arg(args.at(i), kFiscalFields.join(u", "))
                    << Qt::endl;
                return std::nullopt;
            }
            request.fiscal.append(*fiscal);
        } else if (word == u"--service" && hasValue) {
            const QStringList parts = args.at(++i).split(u':');
            // Unlike an item, a service takes exactly three parts, because its price is typed.
            if (parts.size() != 3 || parts.at(0).isEmpty()) {
                err << QStringLiteral("Serviço inválido: \"%1\" (use SERVICO:QTDE:PRECO).").arg(args.at(i)) << Qt::endl;
                return std::nullopt;
            }
            request.services.append({parts.at(0), parts.at(1), parts.at(2)});
        } else if (const int amount = int(amountOptions.indexOf(word)); amount >= 0 && hasValue) {
            bool ok = false;
            request.amounts[amount] = args.at(++i).toDouble(&ok);
            if (!ok) {
                err << QStringLiteral("Valor inválido para %1: \"%2\".").arg(word, args.at(i)) << Qt::endl;
                return std::nullopt;
            }
        } else {
            err << QStringLiteral("Opção desconhecida ou sem valor: %1").arg(word) << Qt::endl;
            return std::nullopt;
        }
    }
    // An order of services alone is allowed; one with neither items nor services is not.
    if (request.customer.isEmpty() || (request.items.isEmpty() && request.services.isEmpty())) {
        err << "Uso: fvctl orders new --customer CODIGO --item PRODUTO:QTDE[:DESCONTO%] ... [--service "
               "SERVICO:QTDE:PRECO ...] [--fiscal ITEM:CAMPO=VALOR ...] "
               "[--table TABELA] [--payment CONDICAO] "
               "[--method FORMA] [--bearer PORTADOR] [--freight V] [--insurance V] [--expenses V] [--discount V] "
               "[--quotation] [--json]"
            << Qt::endl;
        return std::nullopt;
    }
    return request;
}

// Enters the order through the screen's presenters; false at the first refusal (already printed).
bool enterOrder(const NewOrderRequest &request, store::Database &db, MessageService &messages,
                orders::OrderEntryPresenter &entry, orders::OrderHeaderRules &rules, orders::OrderItemsPresenter &items,
                orders::OrderInstallmentsPresenter &installments)
{
    // An unchanged focus is how novo() tells that no new order was started.
    if (entry.novo() == orders::OrderEntryPresenter::Focus::Unchanged)
        return false;
    // The customer's row supplies what trocaCliente() needs beside the code, and its absence is
    // how an unknown code is noticed.
    const std::optional<store::Row> customer =
        db.firstRow(u"SELECT uf, SuspensaoIPI, tp_cliente, ativo FROM cp WHERE codigo = ?", {request.customer});
    if (!customer) {
        messages.error(QStringLiteral("Cliente \"%1\" não encontrado! Averigue.").arg(request.customer));
        return false;
    }
    if (customer->text(u"ativo") == u"False") {
        messages.information(QStringLiteral("Este Registro não pode ser utilizado, está INATIVO!"));
        return false;
    }
    // The customer goes in before the type, the table and the items, so that those are entered on
    // an order that already has one.
    if (!rules.trocaCliente(request.customer, customer->text(u"uf"), customer->text(u"SuspensaoIPI"),
                            customer->text(u"tp_cliente")))
        return false;
    // From here on the rules methods return true on success, so they are negated; the item setters
    // below are not.
    if (request.quotation && !rules.setTipoLancamento(kQuotation))
        return false;
    if (!request.table.isEmpty() && !rules.setTabela(request.table))
        return false;
    for (const NewOrderRequest::Item &item : request.items) {
        const int line = items.addLine();
        // These setters give a value that tests true when they refuse, the reverse of the rules
        // methods above. The chain stops at the first refusal, so no quantity is set on a line
        // whose code was turned down.
        if (line < 0 || items.setCodigo(line, item.code) || items.setQtde(line, item.qtde))
            return false;
        // The percent sign is optional when typing and is taken off here: "10%" and "10" set the
        // same discount.
        if (!item.discount.isEmpty() && items.setDesconto(line, QString(item.discount).remove(u'%')))
            return false;
    }
    for (const NewOrderRequest::Fiscal &fiscal : request.fiscal) {
        // With two items, "3:cfop=5405" arrives as position 2, which is not below the line count
        // of 2; the message adds 1 again to name item 3 as typed.
        if (fiscal.item >= items.lineCount()) {
            messages.information(QStringLiteral("Item %1 não lançado.").arg(fiscal.item + 1));
            return false;
        }
        // Corrected after the items are complete, so that setting a product or quantity cannot
        // come later and replace the code given by hand.
        if (items.setFiscalCode(fiscal.item, fiscal.code, fiscal.value))
            return false;
    }
    orders::OrderServicesPresenter &services = items.services();
    for (const NewOrderRequest::Service &service : request.services) {
        const int line = services.addLine();
        // Code, quantity and price in that order, with true meaning refused, as for the items.
        if (line < 0 || services.setCodigo(line, service.code) || services.setQtde(line, service.qtde) ||
            services.setUnitario(line, service.price))
            return false;
    }
    const double *a = request.amounts;
    // With four zeros the call is left out and the order's amounts stay as the presenter has them.
    if (a[0] != 0 || a[1] != 0 || a[2] != 0 || a[3] != 0)
        if (items.setAmounts(a[0], a[1], a[2], a[3]))
            return false;
    // An option not given leaves the header's value as it is. setHeaderValue() returns true on
    // success, hence the negation.
    for (const auto &[column, value] : {std::pair{"FormaPagto", &request.method}, {"Portador", &request.bearer}})
        if (!value->isEmpty() && !entry.setHeaderValue(QString::fromLatin1(column), *value))
            return false;
    // The condition must be in the header before criarParcelas() makes the installments from it.
    // This comes last, once items, services and amounts are in. The two calls signal refusal in
    // opposite ways: false from the first, true from the second.
    if (!request.payment.isEmpty() &&
        (!entry.setHeaderValue(QStringLiteral("CondicaoPagto"), request.payment) || installments.criarParcelas()))
        return false;
    entry.gravar();
    // gravar() is judged by what it leaves behind: the order counts as saved when the document is
    // stored and nothing is pending.
    return entry.document().stored && !entry.hasPendingChanges();
}

// One line of text for an outcome, led by the provisional key so that it can be matched with the
// order asked for. A success adds the final key and number; a failure adds its message.
QString outcomeText(const orders::TransmissionOutcome &outcome)
{
    using Kind = orders::TransmissionOutcome::Kind;
    switch (outcome.kind) {
    case Kind::Transmitted:
        return QStringLiteral("%1 -> %2 %3").arg(outcome.provisional, outcome.stored.xref, outcome.stored.nfiscal);
    case Kind::Refused:
        return outcome.provisional + QStringLiteral(": recusado pelo servidor");
    case Kind::ServerError:
        return outcome.provisional + QStringLiteral(": erro do servidor");
    case Kind::Failed:
        // Leaves the switch for the return below, which also covers a value not listed here.
        break;
    }
    return outcome.provisional + QStringLiteral(": ") + outcome.message;
}

// The word for the "result" key of the JSON. Scripts may compare it, so changing one of these
// texts changes the output format; details go in the separate "message" key.
QString outcomeKind(orders::TransmissionOutcome::Kind kind)
{
    using Kind = orders::TransmissionOutcome::Kind;
    switch (kind) {
    case Kind::Transmitted:
        return QStringLiteral("transmitido");
    case Kind::Refused:
        return QStringLiteral("recusado");
    case Kind::ServerError:
        return QStringLiteral("erro do servidor");
    case Kind::Failed:
        break;
    }
    return QStringLiteral("falha");
}

} // namespace

int ordersNew(const CommandContext &context, const QStringList &args)
{
    const std::optional<NewOrderRequest> request = parseNewOrder(args, context.err);
    if (!request)
        return 2;
    ConsoleMessages messages(context.err);
    store::MainDataModule data(context.settings, messages);
    if (!openDatabase(context, data))
        return 1;
    loadSession(data, context.settings);
    OrderEntryRun run(data, messages);
    orders::OrderEntryPresenter &entry = run.order.entry;
    // A refusal has already been reported through messages, so nothing more is printed here.
    if (!enterOrder(*request, data.db(), messages, entry, run.order.rules, run.order.items, run.order.installments)) {
        // A Closed entry has nothing open to discard, which is the case when no new order was
        // started.
        if (entry.state() != orders::OrderEntryPresenter::State::Closed)
            entry.naoGravar(); // nothing of it stays, the key reservation included
        return 1;
    }
    // A reference into the presenter's document, read after the save so that it holds the stored
    // values; run must stay alive while it is used.
    const store::Row &header = entry.document().header;
    if (request->json) {
        wire::JsonWriter out(wire::JsonWriter::Style::Utf8);
        out.beginObject();
        out.key(QStringLiteral("xref")).value(header.text(u"xref"));
        out.key(QStringLiteral("nfiscal")).value(header.text(u"NFiscal"));
        out.key(QStringLiteral("total")).value(header.value(u"Total").toDouble());
        out.endObject();
        context.out << out.text() << Qt::endl;
    } else {
        // The bare key on a line of its own, easy for a script to pass to the other order
        // commands.
        context.out << header.text(u"xref") << Qt::endl;
    }
    return 0;
}

int ordersShow(const CommandContext &context, const QStringList &args)
{
    QStringList words = args;
    words.removeAll(QStringLiteral("--json")); // the only form there is
    // Exactly one word must remain, the order key; whether --json was typed makes no difference.
    if (words.size() != 1) {
        context.err << "Uso: fvctl orders show XREF --json" << Qt::endl;
        return 2;
    }
    ConsoleMessages messages(context.err);
    store::MainDataModule data(context.settings, messages);
    const QString xref = words.first();
    if (!openForOrder(context, data, xref))
        return 1;
    try {
        // The whole order is converted before the first character is written, so an unknown column
        // type gives an error and no half-written JSON.
        const orders::OrderJson order = orders::orderJson(data.db(), xref, false);
        // The three members are JSON texts already, so they are joined as they are, without
        // quoting.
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
    // removeAll() returns how many it took out, so the option may stand anywhere, and whatever is
    // left over is an error.
    const bool json = words.removeAll(QStringLiteral("--json")) > 0;
    if (!words.isEmpty()) {
        context.err << "Uso: fvctl orders list [--json]" << Qt::endl;
        return 2;
    }
    ConsoleMessages messages(context.err);
    store::MainDataModule data(context.settings, messages);
    if (!openDatabase(context, data))
        return 1;
    // The left join keeps an order whose customer is not in cp; its name then prints empty. The
    // column positions are used by number below, so a change here must be carried over there.
    const store::RowSet orders =
        data.db().query(u"SELECT m.xref, m.NFiscal, m.CP, c.nome, m.ID_Situacao, m.Total FROM movim AS m "
                        u"LEFT JOIN cp AS c ON c.codigo = m.CP ORDER BY m.xref");
    if (json) {
        context.out << rowSetJson(orders) << Qt::endl;
        return 0;
    }
    // The widths are minimums: a longer value is not cut and pushes the rest of its line to the
    // right. The total is aligned on the right, so that its two decimals stand under each other.
    for (int i = 0; i < orders.size(); ++i)
        context.out << plainText(orders.value(i, 0).toString()).leftJustified(9)
                    << plainText(orders.value(i, 1).toString()).leftJustified(9)
                    << plainText(orders.value(i, 2).toString()).leftJustified(11)
                    << plainText(orders.value(i, 3).toString()).leftJustified(41)
                    << plainText(orders.value(i, 4).toString()).leftJustified(3)
                    << brazilianNumber(orders.value(i, 5).toDouble(), 2).rightJustified(14) << '\n';
    context.out.flush();
    return 0;
}

int ordersTransmit(const CommandContext &context, const QStringList &args)
{
    QStringList keys = args;
    const bool json = keys.removeAll(QStringLiteral("--json")) > 0;
    const bool all = keys.removeAll(QStringLiteral("--all")) > 0;
    // True in both wrong cases: --all together with keys, and neither of them. "--all P1" compares
    // true with true, an empty line false with false.
    if (all == !keys.isEmpty()) {
        context.err << "Uso: fvctl orders transmit XREF... | --all [--json]" << Qt::endl;
        return 2;
    }
    // The command is the salesperson's confirmation.
    ConsoleMessages messages(context.err, ConsoleMessages::Confirmations::Yes);
    store::MainDataModule data(context.settings, messages);
    if (!openDatabase(context, data))
        return 1;
    loadSession(data, context.settings);
    data.refreshVersion();
    // The client, the server and the transmitter build on one another and are used by the list, so
    // they are declared before it and destroyed after it.
    remote::ClientModule client(remote::methodConnectionSettings(context.settings), messages);
    orders::ClientOrderServer<remote::ClientModule> server(client);
    orders::OrderTransmitter transmitter(data.db(), server);
    store::Audit audit(data.db(), data.session(), messages);
    lookups::LookupModule lookups(data.db(), data.session());
    orders::NoOrderEntry entry;
    // Filled by the callback below and read after the list has finished; both variables are
    // captured by reference and so must precede the list.
    QList<orders::TransmissionOutcome> outcomes;
    int chosen = 0;
    orders::OrdersListPresenter list(data.db(), messages, data.session(), audit, lookups,
                                     {entry,
                                      &server,
                                      [&](const store::RowSet &rows) {
                                          // Takes the place of the transmission screen: remembers
                                          // how many rows were handed over, runs the sending at
                                          // once and copies the outcomes before the presenter goes
                                          // out of scope.
                                          chosen = rows.size();
                                          orders::OrderTransmissionPresenter dialog(rows, transmitter, messages);
                                          dialog.transmitir();
                                          outcomes = dialog.outcomes();
                                      },
                                      {}});
    // Set before the search, because the keys are matched just against the rows it brings; an
    // order outside them would be reported as not found.
    list.setPeriod(orders::OrdersPeriod::Todos);
    try {
        list.searchPeriod();
        int ticked = 0;
        for (int row = 0; row < list.rowCount(); ++row) {
            const QString xref = list.value(row, u"xref").toString();
            // What --all picks: situation 0 or 1, not a quotation (type 10), and Status other than
            // "C". An order named by its key is ticked without this test.
            const bool open = list.value(row, u"ID_Situacao").toInt() < 2 &&
                              list.value(row, u"ID_TipoLancamento").toInt() != 10 &&
                              list.value(row, u"Status").toString() != u"C";
            // A key is removed as soon as its row is found, duplicates included, so the keys left
            // after the loop are those no row had.
            list.setTicked(row, all ? open : keys.removeAll(xref) > 0);
            // Reads the tick back from the list instead of trusting the request, so the count is
            // what the list really holds.
            ticked += list.ticked(row) ? 1 : 0;
        }
        // One unknown key stops the whole run before anything is sent: with P1 found and P9 not,
        // P1 is not transmitted either.
        if (!keys.isEmpty()) {
            context.err << QStringLiteral("Pedido %1 não encontrado.").arg(keys.join(QStringLiteral(", "))) << Qt::endl;
            return 1;
        }
        // Nothing to do counts as success under --all, so a scheduled run does not fail on a quiet
        // day.
        if (all && ticked == 0) {
            context.err << "Nenhum pedido a transmitir." << Qt::endl;
            return 0;
        }
        // The list calls the callback above from here. If it does not, chosen stays 0 and the exit
        // code is 1.
        list.transmitir();
    } catch (const std::exception &error) {
        context.err << error.what() << Qt::endl;
        return 1;
    }
    if (json) {
        wire::JsonWriter out(wire::JsonWriter::Style::Utf8);
        out.beginArray();
        // The keys are written for all outcomes, failed ones too, so a reader can count on them;
        // "moved" alone is left out when it does not apply.
        for (const orders::TransmissionOutcome &outcome : outcomes) {
            out.beginObject();
            out.key(QStringLiteral("provisional")).value(outcome.provisional);
            out.key(QStringLiteral("result")).value(outcomeKind(outcome.kind));
            out.key(QStringLiteral("xref")).value(outcome.stored.xref);
            out.key(QStringLiteral("nfiscal")).value(outcome.stored.nfiscal);
            out.key(QStringLiteral("message")).value(outcome.message);
            if (outcome.moved) { // another local order that gave this one its key
                out.key(QStringLiteral("moved")).beginObject();
                out.key(QStringLiteral("from")).value(outcome.moved->from);
                out.key(QStringLiteral("to")).value(outcome.moved->to);
                out.endObject();
            }
            out.endObject();
        }
        out.endArray();
        context.out << out.text() << Qt::endl;
    } else {
        for (const orders::TransmissionOutcome &outcome : outcomes)
            context.out << outcomeText(outcome) << '\n';
        context.out.flush();
    }
    // all_of() is true for an empty list, so the count is tested first. The sizes must agree as
    // well: 3 orders chosen with 2 outcomes, both transmitted, still gives exit code 1.
    const bool everyOne = chosen > 0 && outcomes.size() == chosen &&
                          std::all_of(outcomes.cbegin(), outcomes.cend(), [](const orders::TransmissionOutcome &o) {
                              return o.kind == orders::TransmissionOutcome::Kind::Transmitted;
                          });
    return everyOne ? 0 : 1;
}

} // namespace fv::ctl
