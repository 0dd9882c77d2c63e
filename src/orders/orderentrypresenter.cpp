/*
 * Drives the order entry screen as a small state machine over one in-memory document: closed,
 * browsing, editing or inserting. Commands check the state, change the document or the database,
 * then emit signals from which the screen and the credit position follow. Edits stay in memory
 * until gravar validates and writes them, after which the order is read back and browsed. A
 * pending flag marks unsaved changes made without leaving the browsing state. The operation type
 * and branch parameters, cached by create and useBranch, supply the rules and defaults, so create
 * must run before the other commands.
 */
#include "orders/orderentrypresenter.h"

#include "common/dateformats.h"
#include "common/messageservice.h"
#include "common/money.h"
#include "common/sessionsettings.h"
#include "orders/installments.h"
#include "orders/ordernumbering.h"
#include "orders/orderserver.h"
#include "orders/ordertransmission.h"
#include "presentation/typedvalue.h"
#include "store/audit.h"
#include "store/database.h"
#include "store/sqlerror.h"
#include "store/transaction.h"

#include <QDateTime>

#include <algorithm>
#include <sqlite3.h>

namespace fv::orders {

namespace {

// Must agree with the literal 7 that cancelLocally writes in its SQL.
constexpr int kCancelled = 7;

} // namespace

// Tells a table or column that the local database lacks from a real failure, so callers can treat
// the first as having no value.
bool isMissingLocally(const store::SqlError &error)
{
    // The low byte holds SQLite's primary result code, so an extended code such as 257 (0x101)
    // still counts as SQLITE_ERROR, which is 1. Syntax errors share that code, hence the check of
    // the message text below.
    if ((error.code() & 0xff) != SQLITE_ERROR)
        return false;
    const QString text = QString::fromUtf8(error.what());
    return text.startsWith(u"no such table", Qt::CaseInsensitive) ||
           text.startsWith(u"no such column", Qt::CaseInsensitive);
}

// Nothing is read from the database here; create does that. The server may be null, in which case
// a transmitted order cannot be cancelled.
OrderEntryPresenter::OrderEntryPresenter(store::Database &db, MessageService &messages, const SessionSettings &session,
                                         store::Audit &audit, OrderServer *server, QObject *parent)
    : QObject(parent), m_db(db), m_messages(messages), m_session(session), m_audit(audit), m_server(server)
{}

OrderEntryPresenter::~OrderEntryPresenter() = default;

void OrderEntryPresenter::create()
{
    useBranch(m_session.filialAtual);
    m_operationType = m_db.firstRow(u"SELECT * FROM tipooperacao where Codigo = ?", {QStringLiteral("010")});
}

// The branch is remembered beside its parameters so that novo can tell whether the cached row
// still belongs to the session's branch.
void OrderEntryPresenter::useBranch(const QString &filial)
{
    m_parameters = m_db.firstRow(u"select * from parametros where filial = ?", {filial});
    m_parametersBranch = filial;
}

// Gives null for a missing user, a null or blank broker, and a database without the table or
// column. Any other SQL error goes on to the caller.
QVariant OrderEntryPresenter::userCorretor() const
{
    try {
        const QVariant corretor =
            m_db.scalar(u"select User_Corretor from usuarios where ID_User = ?", {m_session.idUsuarioAtual});
        return corretor.isValid() && !corretor.isNull() && !corretor.toString().trimmed().isEmpty() ? corretor
                                                                                                    : QVariant();
    } catch (const store::SqlError &error) {
        if (!isMissingLocally(error))
            throw;
        return {};
    }
}

// A missing row or column reads as blank. Rules tested against "Não" or "Sim" are then simply not
// in force: without PermiteQtdeZeroLancto, for instance, zeroValueCheck lets every line pass.
QString OrderEntryPresenter::operation(const QString &column) const
{
    return m_operationType && m_operationType->columns().contains(column) ? m_operationType->text(column) : QString();
}

QString OrderEntryPresenter::parameter(const QString &column) const
{
    return m_parameters && m_parameters->columns().contains(column) ? m_parameters->text(column) : QString();
}

// Combines three sources: the cached operation row, the current user's broker and the branch
// parameters. Both caches must therefore be loaded before the terms are applied to a header.
QList<std::pair<QString, QVariant>> OrderEntryPresenter::operationTerms() const
{
    // A column the local operation table lacks stays null rather than blank.
    const auto fromOperation = [this](const QString &column) {
        return m_operationType && m_operationType->columns().contains(column) ? m_operationType->value(column)
                                                                              : QVariant();
    };
    return {
        {QStringLiteral("TipoMov"), fromOperation(QStringLiteral("Codigo"))},
        {QStringLiteral("Corretor"), userCorretor()},
        {QStringLiteral("Movimenta_Estoque"), fromOperation(QStringLiteral("Movimenta_Estoque"))},
        {QStringLiteral("Portador"), fromOperation(QStringLiteral("portador"))},
        {QStringLiteral("Tipo"), fromOperation(QStringLiteral("tipo"))},
        {QStringLiteral("Consignacao"), parameter(QStringLiteral("CalculaIPI_FreteSeguroDespesa")) == u"Sim"
                                            ? QStringLiteral("True")
                                            : QStringLiteral("False")},
    };
}

// Pending changes turn browsing into the same choice as editing, save or discard, so printing,
// cancelling and starting a new order wait until they are settled.
OrderCommands OrderEntryPresenter::commands() const
{
    switch (m_state) {
    case State::Closed:
        return {};
    case State::Browsing:
        if (m_pending)
            return {.gravar = true, .naoGravar = true, .adicionarRemover = true};
        return {
            .novo = true, .refresh = true, .imprimir = true, .email = true, .adicionarRemover = true, .cancelar = true};
    case State::Editing:
    case State::Inserting:
        break;
    }
    return {.gravar = true, .naoGravar = true, .adicionarRemover = true};
}

// Looks the customer up on each call, so it follows a changed CP at once. No value comes back when
// no order is open or the code has no row.
std::optional<store::Row> OrderEntryPresenter::customer() const
{
    if (m_state == State::Closed || m_document.header.size() == 0)
        return std::nullopt;
    return m_db.firstRow(u"SELECT nome, apelido, cidade, uf, cnpj, cgf FROM cp WHERE codigo = ?",
                         {m_document.header.text(u"CP")});
}

QString OrderEntryPresenter::caption() const
{
    if (m_state == State::Inserting)
        return QStringLiteral("Pedido [] - Incluido");
    if (m_state == State::Closed)
        return QStringLiteral("Pedido");
    const store::Row &h = m_document.header;
    const std::optional<store::Row> buyer = customer();
    // Passing all six values in one arg call replaces the markers in a single pass, so a percent
    // sign in a customer's name is not taken for another marker.
    return QStringLiteral("Lançamento [%1-%2-%3-%4] - %5 - %6")
        .arg(h.text(u"Filial"), h.text(u"Especie"), h.text(u"Serie"), h.text(u"NFiscal"),
             buyer ? buyer->text(u"nome") : QString(), buyer ? buyer->text(u"apelido") : QString());
}

// The new document is in place before either signal goes out, so listeners can read it directly.
// State is left alone: callers set it before or after, depending on what listeners should see.
void OrderEntryPresenter::replaceDocument(OrderDocument document)
{
    m_document = std::move(document);
    Q_EMIT documentReplaced();
    Q_EMIT documentChanged();
}

void OrderEntryPresenter::setState(State state)
{
    m_state = state;
    // Pending changes have a meaning only while browsing. Entering Browsing keeps the flag, so
    // refresh has to clear it itself, and edit has to carry it over.
    if (state != State::Browsing)
        m_pending = false;
    Q_EMIT stateChanged();
}

// Reserves a key first, so a failed reservation leaves the current order on screen. After that the
// old document is dropped, and the new one is filled with defaults before the state becomes
// Inserting.
OrderEntryPresenter::Focus OrderEntryPresenter::novo()
{
    QString xref;
    try {
        Reservation reservation;
        reservation.filial = m_session.filialAtual;
        xref = reservaNumeroPedido(m_db, reservation);
    } catch (const std::exception &) {
        m_messages.error(QStringLiteral("Problemas com a Autonumeração do Lançamento."));
        return Focus::Unchanged;
    }
    setState(State::Closed);
    replaceDocument({});
    // The last order may have been moved to another branch.
    if (m_parametersBranch != m_session.filialAtual)
        useBranch(m_session.filialAtual);
    // The reserved key must not belong to a stored order, because saving deletes the rows under
    // its key before inserting its own.
    if (m_db.scalar(u"SELECT count(*) FROM movim WHERE xref = ?", {xref}).toInt() > 0) {
        m_messages.error(QStringLiteral("Ocorreu um erro na AutoNumeração. Avise o Suporte!"));
        return Focus::Unchanged;
    }
    OrderDocument document = newOrderDocument(m_db, xref);
    applyNewRecordDefaults(document.header);
    replaceDocument(std::move(document));
    setState(State::Inserting);
    return Focus::OperationType;
}

// Writes only to the header it is given and emits nothing; novo announces the finished document.
// The cached operation row supplies Local, Especie and Serie, which come out blank if it lacks
// them.
void OrderEntryPresenter::applyNewRecordDefaults(store::Row &h) const
{
    h.setValue(u"Filial", m_session.filialAtual);
    for (const char16_t *zero : {u"BaseICMS",
                                 u"BaseIPI",
                                 u"BaseICMSST",
                                 u"BaseISS",
                                 u"Cofins",
                                 u"Comissao",
                                 u"Corretor_comissao",
                                 u"Desconto_Vendedor",
                                 u"Desconto",
                                 u"DescontoPerc",
                                 u"Despesas",
                                 u"Frete",
                                 u"margem_negociacao",
                                 u"Pis",
                                 u"PesoBT",
                                 u"PesoLt",
                                 u"QtdeTotal",
                                 u"QtdePecasTotal",
                                 u"Seguro",
                                 u"SubTotal",
                                 u"SubTotalBruto",
                                 u"Total",
                                 u"TotalServico",
                                 u"ValorIPI",
                                 u"ValorICMS",
                                 u"ValorICMSST",
                                 u"ValorISS"})
        h.setValue(QStringView(zero), 0.0);
    // Read once, so that the three dates carry exactly the same instant. Their text copies are not
    // made here but by prepareHeaderForSave.
    const double now = toDateNumber(QDateTime::currentDateTime());
    for (const char16_t *date : {u"CEmissao", u"CEntradaSaida", u"CDataLancamento"})
        h.setValue(QStringView(date), now);
    h.setValue(u"ID_TipoLancamento", 1);
    // Zero marks an order not yet saved; saveOrder raises it to 1.
    h.setValue(u"ID_Situacao", 0);
    h.setValue(u"ID_Segmento", 2);
    h.setValue(u"Printed", QStringLiteral("False"));
    h.setValue(u"sistema", QStringLiteral("E"));
    h.setValue(u"status", QStringLiteral("N"));
    h.setValue(u"TipoFrete", QStringLiteral("1"));
    h.setValue(u"UtilizaSerieSaida", QStringLiteral("False"));
    h.setValue(u"Local", operation(QStringLiteral("Local")));
    h.setValue(u"Especie", operation(QStringLiteral("Especie")));
    h.setValue(u"Serie", operation(QStringLiteral("Serie")));
    h.setValue(u"ReterISSFinan", QStringLiteral("Não"));
    h.setValue(u"Emailed", QStringLiteral("Não"));
    h.setValue(u"User", m_session.usuarioAtual);
    // The entry type a new order starts with brings the operation's terms, as
    // choosing one does: the stock flag, the bearer, the direction, the broker.
    for (const auto &[column, value] : operationTerms())
        h.setValue(column, value);
}

// A key without an order returns false before anything is touched, so the order already on screen
// stays as it was.
bool OrderEntryPresenter::abreLancamento(const QString &xref)
{
    OrderDocument document = loadOrder(m_db, xref);
    if (!document.stored)
        return false;
    // The order's own branch decides its audit, price tables, notes and
    // minimum value, whichever branch was read last.
    useBranch(document.header.text(u"Filial"));
    // Browsing before the document is announced: what the screen reads of it
    // (the customer, the commands) belongs to an open order.
    m_state = State::Browsing;
    m_pending = false;
    replaceDocument(std::move(document));
    // Emitted by hand because the state was assigned directly: setState would have announced it
    // while the old document was still in place.
    Q_EMIT stateChanged();
    return true;
}

// Gate for every change: true means the document may be modified. The checks run only on the way
// from Browsing to Editing, so repeated calls during an edit cost nothing and show no messages.
bool OrderEntryPresenter::edit()
{
    switch (m_state) {
    case State::Closed:
        return false;
    case State::Editing:
    case State::Inserting:
        return true;
    case State::Browsing:
        break;
    }
    if (m_document.header.text(u"Status") == u"C") {
        m_messages.information(QStringLiteral("O Pedido está CANCELADO!"));
        return false;
    }
    // Situations 0 and 1 are still local and can be changed; from 2 on the order has been
    // transmitted.
    if (m_document.header.value(u"ID_Situacao").toInt() > 1) {
        m_messages.error(QStringLiteral("Pedido já Transmitido, Alteração não pode ser realizada !"));
        return false;
    }
    if (transmissionUnconfirmed())
        return false;
    // setState clears the flag on leaving Browsing, so it is saved here and put back afterwards.
    const bool pending = m_pending;
    setState(State::Editing);
    m_pending = pending;
    return true;
}

// The company may already hold an order whose transmission was never
// confirmed; it changes only once a retry has settled that.
bool OrderEntryPresenter::transmissionUnconfirmed()
{
    // An order that is not stored yet is never looked up in the journal.
    if (!m_document.stored || !TransmissionJournal(m_db).isPending(m_document.xref()))
        return false;
    m_messages.warning(QStringLiteral("A transmissão deste pedido não foi confirmada pelo servidor.\r\n"
                                      "Transmita-o novamente antes de alterá-lo ou cancelá-lo."));
    return true;
}

// On refusal nothing is changed and no signal is sent. Otherwise the value is converted for its
// column first, and the signal naming the column precedes the general one, which lets the credit
// position react to CP alone.
bool OrderEntryPresenter::setHeaderValue(const QString &column, const QVariant &value)
{
    if (!edit())
        return false;
    m_document.header.setValue(column, presentation::typedValue(m_document.header, column, value));
    Q_EMIT headerValueChanged(column);
    Q_EMIT documentChanged();
    return true;
}

// Hands out the live document with no state check and no signal. Callers obtain permission through
// edit and announce their changes themselves.
OrderDocument &OrderEntryPresenter::editableDocument()
{
    return m_document;
}

// Applies to new orders only, and only once some line has a product code; blank lines do not lock
// anything.
bool OrderEntryPresenter::branchAndTypeLocked() const
{
    if (m_state != State::Inserting)
        return false;
    return std::any_of(m_document.lines.begin(), m_document.lines.end(),
                       [](const store::Row &line) { return !line.text(u"codigo").trimmed().isEmpty(); });
}

// Records a change without leaving Browsing. The state signal is sent although the state is the
// same, because commands now offers save and discard instead of the browsing commands.
void OrderEntryPresenter::markPendingChanges()
{
    if (m_state == State::Closed)
        return;
    m_pending = true;
    Q_EMIT stateChanged();
    Q_EMIT documentChanged();
}

// Stops at the first offending line, looking through all materials before any service, and names
// that line to the user. It runs only when the operation type says "Não" to zero quantities.
bool OrderEntryPresenter::zeroValueCheck()
{
    if (operation(QStringLiteral("PermiteQtdeZeroLancto")) != u"Não")
        return true;
    for (bool services : {false, true}) {
        for (int i = 0; i < m_document.lines.size(); ++i) {
            if (m_document.isService(i) != services)
                continue;
            const store::Row &line = m_document.lines.at(i);
            const QString codigo = line.text(u"codigo");
            const QString descricao =
                m_db.scalar(u"SELECT descricao FROM produto WHERE Codigo = ?", {codigo}).toString();
            const QString kind = services ? QStringLiteral("O Serviço ") : QStringLiteral("O Material ");
            // Quantity is tested before price, so a line with both at zero is reported as "Qtde",
            // and one with quantity 2 and price 0 as "Valor". A null counts as zero.
            const char *what = line.value(u"qtde").toDouble() == 0       ? "Qtde"
                               : line.value(u"unitario").toDouble() == 0 ? "Valor"
                                                                         : nullptr;
            if (what) {
                m_messages.information(QStringLiteral("%1%2 - %3  está com %4 = 0, Verifique!")
                                           .arg(kind, codigo, descricao, QLatin1String(what)));
                return false;
            }
        }
    }
    return true;
}

// With a total of 100.00 and a withheld ISS of 5.00, two installments of 47.50 match, since both
// sides show 95.00. Without installments the sum is 0, which matches only an amount that also
// rounds to zero.
bool OrderEntryPresenter::installmentsMatchTotal() const
{
    // Compared as the screen shows them: the amount "Criar Parcelas" shares
    // out (the total, less a withheld ISS) and the installments' footer sum.
    double sum = 0; // in cents at every step, so many installments do not drift
    for (const store::Row &installment : m_document.installments)
        sum = rnd2(sum + installment.value(u"Valor").toDouble());
    const store::Row &h = m_document.header;
    // A header column that does not exist reads as null, which becomes 0 for the amounts and "not
    // withheld" for the ISS flag.
    const auto column = [&h](QStringView name) { return h.columns().contains(name) ? h.value(name) : QVariant(); };
    const double amount = installmentsAmount(column(u"Total").toDouble(), column(u"ValorISS").toDouble(),
                                             column(u"ReterISSFinan").toString() == u"Sim");
    return brazilianNumber(rnd2(amount), 2) == brazilianNumber(sum, 2);
}

// Runs after gravar has dropped the empty installments, so QtdeParcelas counts only those that
// will be written.
void OrderEntryPresenter::prepareHeaderForSave()
{
    store::Row &h = m_document.header;
    const QDateTime now = QDateTime::currentDateTime();
    h.setValue(u"QtdeParcelas", int(m_document.installments.size()));
    h.setValue(u"User", m_session.usuarioAtual);
    h.setValue(u"Hora", now.toString(u"HH:mm:ss"));
    // Must be set before the loop below, which derives DataAlteracao from it.
    h.setValue(u"CDataAlteracao", toDateNumber(now));
    // The text copies of the dates follow their numbers.
    for (const auto &[text, number] : {std::pair{u"Emissao", u"CEmissao"},
                                       {u"EntradaSaida", u"CEntradaSaida"},
                                       {u"DataLancamento", u"CDataLancamento"},
                                       {u"DataAlteracao", u"CDataAlteracao"}}) {
        // A null date number gives an empty text, so clearing a date also clears its old copy.
        const QVariant days = h.value(QStringView(number));
        h.setValue(QStringView(text),
                   days.isNull() ? QString() : toDatabaseDate(fromDateNumber(days.toDouble()).date()));
    }
}

// Validates, tidies, writes and reloads, in that order. Each refusal returns the place where the
// user should go to correct it, and the database is not written until every check has passed.
OrderEntryPresenter::Focus OrderEntryPresenter::gravar()
{
    if (m_state == State::Closed || (m_state == State::Browsing && !m_pending))
        return Focus::Unchanged;
    // Refers to the header inside m_document, so after saveOrder it shows the written values,
    // including a newly assigned NFiscal for the audit.
    store::Row &h = m_document.header;
    if (h.text(u"CP").trimmed().isEmpty()) {
        m_messages.information(QStringLiteral("O campo Cliente deve ser preenchido!"));
        return Focus::CustomerSearch;
    }
    if (m_document.stored) {
        // Asked of the table, not of the document, because the stored situation may have moved on
        // since the order was loaded. An invalid result means the row is gone.
        const QVariant situacao = m_db.scalar(u"select ID_Situacao from movim where xref = ?", {m_document.xref()});
        if (!situacao.isValid()) {
            m_messages.error(QStringLiteral("Problemas tentando localizar os dados do Pedido."));
            return Focus::FirstTab;
        }
        if (situacao.toInt() > 2) {
            m_messages.error(QStringLiteral("Pedido já Liberado. Alteração não pode ser realizada!"));
            return Focus::FirstTab;
        }
    }
    if (operation(QStringLiteral("PermiteVendasSemVendedor")) == u"Não" && h.text(u"Vendedor").trimmed().isEmpty()) {
        m_messages.information(QStringLiteral("Não é permitido realizar vendas sem vendedor."));
        return Focus::FirstTab;
    }
    // Lines left without a code and installments without a value are dropped.
    m_document.lines.removeIf([](const store::Row &line) { return line.text(u"codigo").trimmed().isEmpty(); });
    // Both removals come before the checks, so a blank line cannot fail the zero test. They act on
    // the live document and remain even if a later check refuses the save.
    m_document.installments.removeIf([](const store::Row &row) { return row.value(u"Valor").toDouble() == 0; });
    if (!zeroValueCheck())
        return Focus::Unchanged;
    if (!installmentsMatchTotal()) {
        m_messages.information(QStringLiteral("Gere primeiramente o Financeiro do Pedido."));
        return Focus::FinanceiroTab;
    }
    prepareHeaderForSave();

    // Taken before the save, which sets stored to true; the audit still needs to know whether this
    // was an inclusion or an alteration.
    const bool inserting = !m_document.stored;
    const SaveOptions options{.numberNewOrder = parameter(QStringLiteral("GeraIDNaIclusao")) == u"Sim"};
    if (const Result<void> saved = saveOrder(m_db, m_document, options); !saved) {
        // The file is as it was; every edit stays on screen to be corrected.
        m_messages.error(saved.error());
        return Focus::Unchanged;
    }
    if (parameter(QStringLiteral("DoAuditoria")) == u"Sim") {
        const QString customer = m_db.scalar(u"SELECT nome FROM cp WHERE codigo = ?", {h.text(u"CP")}).toString();
        m_audit.addAudit(operation(QStringLiteral("Codigo")) + u'-' + operation(QStringLiteral("Descricao")),
                         inserting ? QStringLiteral("Inclusão") : QStringLiteral("Alteração"),
                         h.text(u"CP") + u'-' + customer, h.text(u"NFiscal"), h.text(u"xref"));
    }
    // Reads back what was stored and returns the screen to Browsing with no pending changes.
    refresh();
    return Focus::Unchanged;
}

// Only a stored order can be printed, since the callback receives nothing but its key. The
// question about reprinting depends on the flag in the table, not on the document's copy.
void OrderEntryPresenter::imprimir(const std::function<void(const QString &)> &print)
{
    if (m_state == State::Closed || !m_document.stored)
        return;
    const QString xref = m_document.header.text(u"xref");
    const QString printed = m_db.scalar(u"SELECT Printed FROM movim WHERE xref = ?", {xref}).toString();
    if (printed == u"True" && !m_messages.confirm(QStringLiteral("Pedido já foi impresso. Reimprimir?")))
        return;
    if (print)
        print(xref);
    // Printing is audited by the session's branch, as every command outside the order's own rules.
    const std::optional<store::Row> sessionBranch =
        m_db.firstRow(u"select * from parametros where filial = ?", {m_session.filialAtual});
    if (sessionBranch && sessionBranch->columns().contains(u"DoAuditoria") &&
        sessionBranch->text(u"DoAuditoria") == u"Sim")
        m_audit.addAudit(operation(QStringLiteral("Codigo")) + u'-' + operation(QStringLiteral("Descricao")),
                         QStringLiteral("Impressão"), {}, {}, xref);
    followStoredFlag(xref, u"Printed");
}

// Hands the key to the callback and then reads the flag back. Unlike printing, it asks for no
// confirmation and adds no audit entry.
void OrderEntryPresenter::enviarEmail(const std::function<void(const QString &)> &email)
{
    if (m_state == State::Closed || !m_document.stored || !email)
        return;
    const QString xref = m_document.header.text(u"xref");
    email(xref);
    followStoredFlag(xref, u"Emailed");
}

// A window of its own wrote the flag: the document follows, or a later save would undo it.
void OrderEntryPresenter::followStoredFlag(const QString &xref, QStringView column)
{
    // A column name cannot be a bound parameter, so it is placed in the SQL text; the callers pass
    // fixed names only. The header is set directly, so this does not count as a user's edit.
    m_document.header.setValue(column,
                               m_db.scalar(QStringLiteral("SELECT %1 FROM movim WHERE xref = ?").arg(column), {xref}));
}

// Discards the edits of a stored order by loading it again. A new order has nothing to load, so it
// is kept as it is and only announced again.
void OrderEntryPresenter::refresh()
{
    if (m_state == State::Closed)
        return;
    if (!m_document.stored) {
        Q_EMIT documentChanged();
        return;
    }
    replaceDocument(loadOrder(m_db, m_document.xref()));
    m_pending = false; // what is shown is what the file holds
    // If the order has disappeared from the database, loading leaves stored false and the entry
    // closes.
    setState(m_document.stored ? State::Browsing : State::Closed);
}

// Needs the key from the current document, so it must run before the document is replaced by an
// empty one. One transaction keeps the occurrences and the reservation from being released
// separately.
void OrderEntryPresenter::releaseReservation()
{
    store::Transaction tx(m_db);
    // The occurrences panel may have stored rows for an order never saved:
    // they go with its key rather than stay behind without an order.
    m_db.execute(u"DELETE FROM movimocorrencia WHERE XRef = ?", {m_document.xref()});
    liberaNumeroPedido(m_db, m_document.xref());
    tx.commit();
}

// Discarding a new order gives its key back and closes the form, whereas for a stored one only the
// edits in memory are lost.
OrderEntryPresenter::Focus OrderEntryPresenter::naoGravar()
{
    if (m_state == State::Inserting) {
        releaseReservation();
        setState(State::Closed);
        replaceDocument({});
        return Focus::CloseForm;
    }
    refresh(); // the stored order again, the edits dropped
    return Focus::Unchanged;
}

// True lets the window close. Refusing the question leaves the document, state and reservation
// untouched; only an order still being inserted has a reservation to release.
bool OrderEntryPresenter::queryClose()
{
    if (m_state == State::Editing || m_state == State::Inserting || m_pending) {
        if (!m_messages.confirm(QStringLiteral("Existem alterações que ainda não foram salvas.\r\nDeseja prosseguir?")))
            return false;
        if (m_state == State::Inserting)
            releaseReservation();
    }
    m_audit.addAudit(QStringLiteral("010 - Pedido de Venda"), QStringLiteral("Saída"));
    setState(State::Closed);
    replaceDocument({});
    return true;
}

// Marks the header and its lines together, then empties the entry. Status C is also what edit
// checks to refuse changes. Callers do the asking beforehand, since nothing here can be declined.
void OrderEntryPresenter::cancelLocally()
{
    store::Transaction tx(m_db);
    m_db.execute(u"Update movim set ID_Situacao = 7, Status = 'C' where xref = ?", {m_document.xref()});
    m_db.execute(u"Update movimmater set Status = 'C' where xref = ?", {m_document.xref()});
    tx.commit();
    m_messages.information(QStringLiteral("Pedido Cancelado!"));
    setState(State::Closed);
    replaceDocument({});
}

OrderEntryPresenter::Focus OrderEntryPresenter::cancelaPedido()
{
    if (!m_document.stored)
        return Focus::Unchanged;
    // The decision rests on the stored situation, so the order is reloaded first; any unsaved
    // edits are dropped by this.
    refresh();
    const int situacao = m_document.header.value(u"ID_Situacao").toInt();
    if (situacao == kCancelled) {
        m_messages.warning(QStringLiteral("Pedido já encontra-se CANCELADO! Averigue."));
        return Focus::Unchanged;
    }
    // Situations 0 and 1 are cancelled locally, unless a transmission is unconfirmed, when the
    // company may already hold the order.
    if (situacao < 2) {
        if (transmissionUnconfirmed())
            return Focus::Unchanged;
        if (!m_messages.confirm(QStringLiteral("Deseja Cancelar o Pedido atual?")) ||
            !m_messages.confirm(QStringLiteral("Tem certeza?")))
            return Focus::Unchanged;
        cancelLocally();
        return Focus::CloseForm;
    }
    // Transmitted: the server decides whether it can still be cancelled.
    if (!m_server || !m_server->servidorOnline())
        return Focus::Unchanged;
    // Filled in by the server call. Values up to 4 can still be cancelled, while 5 and above stop
    // here, 5 and 6 with a message of their own.
    int onServer = -1;
    if (!m_server->getSituacaoPedido(m_document.xref(), onServer)) {
        m_messages.warning(QStringLiteral("Ocorreu um erro ao tentar checar a Situação atual do pedido."));
        return Focus::Unchanged;
    }
    if (onServer == 5)
        m_messages.information(QStringLiteral("Pedido já SEPARADO entre em contato com o Supervisor de Vendas."));
    else if (onServer == 6)
        m_messages.information(QStringLiteral("Pedido já FATURADO entre em contato com o Supervisor de Vendas."));
    if (onServer > 4)
        return Focus::Unchanged;
    if (!m_messages.confirm(
            QStringLiteral("Pedido já encontra-se em processamento na empresa.\r\nCancelar mesmo assim?")) ||
        !m_messages.confirm(QStringLiteral("Tem certeza ?")))
        return Focus::Unchanged;
    int afterCancel = -1;
    // The server goes first: if it does not cancel, the local order stays unchanged and the two
    // sides do not drift apart.
    if (!m_server->cancelaPedido(m_document.xref(), m_session.usuarioAtual, afterCancel, 0)) {
        m_messages.information(QStringLiteral("Pedidos não encontrado no destino averigue."));
        return Focus::Unchanged;
    }
    cancelLocally();
    return Focus::CloseForm;
}

} // namespace fv::orders
