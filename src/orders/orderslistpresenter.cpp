/*
 * Runs the orders list: it searches, filters and ticks rows, and starts the actions on them. A
 * search builds a statement, which run() keeps and atualizar() executes, so that the same search
 * can be repeated after an action or when the window is activated. The result stays whole in
 * m_rows with a parallel list of ticks, while m_visible holds the indexes of the rows the filter
 * lets through. Methods that take a row number mean a position in m_visible; tickedRows() returns
 * positions in m_rows. Opening, printing and transmitting are handed to the services given at
 * construction.
 */
#include "orders/orderslistpresenter.h"

#include "common/messageservice.h"
#include "common/permission.h"
#include "common/sessionsettings.h"
#include "common/tabela.h"
#include "lookups/lookupmodule.h"
#include "orders/ordernumbering.h"
#include "orders/orderserver.h"
#include "store/audit.h"
#include "store/database.h"
#include "store/formsettings.h"
#include "store/shownfailure.h"
#include "store/sqlerror.h"

#include <QScopeGuard>

namespace fv::orders {

namespace {

// The ID_TipoLancamento of a quotation; aprovaCotacao() changes it to 1.
constexpr int kQuotation = 10;
// The lowest ID_Situacao that counts as already sent; higher ones, cancelled (7) included, count
// too.
constexpr int kTransmitted = 2;

// What the search panel remembers, by name.
namespace remembered {
// restore() and save() share these names. Changing one makes a stored setting unreadable, and the
// panel falls back to its default.
const QString cliente = QStringLiteral("FiltroCliente"), clienteLabel = QStringLiteral("lblCliente"),
              situacao = QStringLiteral("FiltroSituacao"), situacoes = QStringLiteral("CmbSituacao"),
              vendedor = QStringLiteral("FiltroVendedor"), vendedores = QStringLiteral("CmbVendedor"),
              tipo = QStringLiteral("FiltroTipoPedido"), tipos = QStringLiteral("cmbTipoPedido"),
              segmento = QStringLiteral("FiltroSegmento"), segmentos = QStringLiteral("CmbSegmento"),
              dataIniOn = QStringLiteral("FiltroDateIni"), dataIni = QStringLiteral("DateIni"),
              dataFimOn = QStringLiteral("FiltroDateFim"), dataFim = QStringLiteral("DateFim");
} // namespace remembered

// A flag of a row read whole; the local table may lack the column until the
// server's dictionary brings it.
QString columnText(const std::optional<store::Row> &row, const QString &column)
{
    // A missing row reads the same as a missing column: empty text, so a caller testing for "Sim"
    // takes the flag as off.
    return row && row->columns().contains(column) ? row->text(column) : QString();
}

QString orderCaption(const store::Row &row)
{
    // The six values go in with one arg() call, so a "%1" inside a customer's name is not taken
    // for a placeholder.
    return QStringLiteral("Lançamento [%1-%2-%3-%4] - %5 - %6")
        .arg(row.text(u"Filial"), row.text(u"Especie"), row.text(u"Serie"), row.text(u"NFiscal"), row.text(u"Nome"),
             row.text(u"Apelido"));
}

} // namespace

QString situacaoCaption(int situacao)
{
    // The position in the list is the situation number: 2 gives "Transmitido" and 7 "Cancelado". A
    // number outside 0 to 7 gives an empty text, so the order of the entries must not change.
    static const QStringList captions = {QStringLiteral("Incluindo"),        QStringLiteral("Digitado"),
                                         QStringLiteral("Transmitido"),      QStringLiteral("Liberado"),
                                         QStringLiteral("Aprovado - FIN"),   QStringLiteral("Atendido -  EST"),
                                         QStringLiteral("Faturado  -  FAT"), QStringLiteral("Cancelado")};
    return captions.value(situacao);
}

QString pendingTransmissionCaption()
{
    return QStringLiteral("Transmissão não confirmada");
}

OrdersListPresenter::OrdersListPresenter(store::Database &db, MessageService &messages, const SessionSettings &session,
                                         store::Audit &audit, lookups::LookupModule &lookups,
                                         OrdersListServices services, QObject *parent)
    : QObject(parent), m_db(db), m_messages(messages), m_session(session), m_audit(audit), m_lookups(lookups),
      m_services(std::move(services))
{}

OrdersListPresenter::~OrdersListPresenter() = default;

// Opens the lookup tables and then runs the first search, for the current period.
void OrdersListPresenter::create()
{
    for (Tabela member : {Tabela::_EMPRESAS, Tabela::_TIPOLCTO, Tabela::_SITUACAOLCTOPED, Tabela::_SEGMENTO,
                          Tabela::_VENDEDOR, Tabela::_TABELA, Tabela::_CORRETOR})
        m_lookups.open(member);
    searchPeriod();
}

void OrdersListPresenter::restore(const store::FormSettings &settings)
{
    namespace r = remembered;
    // Fills a fresh panel and assigns it whole, so nothing of the earlier panel remains. No search
    // is started.
    OrdersSearchPanel panel;
    panel.clienteOn = settings.flag(r::cliente, false);
    panel.clienteLabel = settings.text(r::clienteLabel);
    panel.situacaoOn = settings.flag(r::situacao, false);
    panel.situacoes = settings.list(r::situacoes);
    panel.vendedorOn = settings.flag(r::vendedor, false);
    panel.vendedores = settings.list(r::vendedores);
    panel.tipoOn = settings.flag(r::tipo, false);
    panel.tipos = settings.list(r::tipos);
    panel.segmentoOn = settings.flag(r::segmento, false);
    panel.segmentos = settings.list(r::segmentos);
    panel.dataIniOn = settings.flag(r::dataIniOn, false);
    // Text that is not an ISO date, such as the empty text save() writes for an unset date, gives
    // an invalid QDate.
    panel.dataIni = QDate::fromString(settings.text(r::dataIni), Qt::ISODate);
    panel.dataFimOn = settings.flag(r::dataFimOn, false);
    panel.dataFim = QDate::fromString(settings.text(r::dataFim), Qt::ISODate);
    m_panel = panel;
}

void OrdersListPresenter::save(store::FormSettings &settings) const
{
    namespace r = remembered;
    settings.setFlag(r::cliente, m_panel.clienteOn);
    settings.setText(r::clienteLabel, m_panel.clienteLabel);
    settings.setFlag(r::situacao, m_panel.situacaoOn);
    settings.setList(r::situacoes, m_panel.situacoes);
    settings.setFlag(r::vendedor, m_panel.vendedorOn);
    settings.setList(r::vendedores, m_panel.vendedores);
    settings.setFlag(r::tipo, m_panel.tipoOn);
    settings.setList(r::tipos, m_panel.tipos);
    settings.setFlag(r::segmento, m_panel.segmentoOn);
    settings.setList(r::segmentos, m_panel.segmentos);
    settings.setFlag(r::dataIniOn, m_panel.dataIniOn);
    settings.setText(r::dataIni, m_panel.dataIni.toString(Qt::ISODate));
    settings.setFlag(r::dataFimOn, m_panel.dataFimOn);
    settings.setText(r::dataFim, m_panel.dataFim.toString(Qt::ISODate));
}

QVariant OrdersListPresenter::value(int row, QStringView column) const
{
    // Turns the position on screen into one in the full result: with m_visible holding 0, 3 and 5,
    // row 1 reads m_rows row 3. The row must be in range, as at() does not check it in release
    // builds.
    return m_rows.value(m_visible.at(row), column);
}

bool OrdersListPresenter::ticked(int row) const
{
    return m_ticks.at(m_visible.at(row));
}

void OrdersListPresenter::setTicked(int row, bool ticked)
{
    // The tick is kept in memory and not written to the database; the next successful atualizar()
    // replaces it with the row's Marcacao.
    m_ticks[m_visible.at(row)] = ticked;
    Q_EMIT tickChanged(row);
}

bool OrdersListPresenter::transmissionPending(int row) const
{
    return value(row, u"TransmissaoPendente").toInt() != 0;
}

QString OrdersListPresenter::footerText() const
{
    // Counts the visible rows that have a document number, so the figure follows the filter.
    int numbered = 0;
    for (int row = 0; row < rowCount(); ++row)
        if (!value(row, u"NFiscal").isNull())
            ++numbered;
    return QString::number(numbered);
}

bool OrdersListPresenter::searchPeriod()
{
    OrdersSearchArgs args;
    args.period = m_period;
    // A valid m_today stands in for the system date.
    args.today = m_today.isValid() ? m_today : QDate::currentDate();
    return run(OrdersSearch::Periodo, ordersStatement(OrdersSearch::Periodo, args));
}

bool OrdersListPresenter::searchText(const QString &text)
{
    // Blank text starts no search and leaves the list as it is; other text is passed on untrimmed.
    if (text.trimmed().isEmpty())
        return false;
    OrdersSearchArgs args;
    args.texto = text;
    return run(OrdersSearch::Texto, ordersStatement(OrdersSearch::Texto, args));
}

// Returns the panel field that needs correcting. No value means the panel was accepted and the
// search was run, even if it found nothing.
std::optional<PanelField> OrdersListPresenter::localizar()
{
    if (const std::optional<PanelRefusal> refusal = checkPanel(m_panel)) {
        m_messages.information(refusal->message);
        return refusal->field;
    }
    OrdersSearchArgs args;
    args.panel = m_panel;
    run(OrdersSearch::Painel, ordersStatement(OrdersSearch::Painel, args));
    return std::nullopt;
}

bool OrdersListPresenter::searchFromRow(OrdersSearch kind, int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    // The key is copied out of the row before run(), which replaces the rows it came from.
    OrdersSearchArgs args;
    switch (kind) {
    case OrdersSearch::ClienteEmAberto:
    case OrdersSearch::ClienteFaturados:
        args.key = value(row, u"CP");
        break;
    case OrdersSearch::VendedorEmAberto:
    case OrdersSearch::VendedorFaturados:
        args.key = value(row, u"Vendedor");
        break;
    case OrdersSearch::CorretorEmAberto:
        args.key = value(row, u"corretor");
        break;
    // The remaining kinds do not start from a row, so they are turned down here.
    default:
        return false;
    }
    return run(kind, ordersStatement(kind, args));
}

void OrdersListPresenter::atualizar()
{
    // Before the first search there is no statement to repeat.
    if (m_statement.sql.isEmpty())
        return;
    const OrdersStatement statement = m_statement;
    try {
        m_rows = m_db.query(statement.sql, statement.params);
    } catch (const store::SqlError &error) {
        // A failed query leaves the rows, ticks and visible positions of the last good one in
        // place, still matching each other.
        m_messages.error(store::failedQuery(error));
        return;
    }
    // Ticks must be rebuilt before applyFilter(), whose rowsReset makes listeners read them; there
    // has to be one for each row of m_rows.
    m_ticks.clear();
    for (int i = 0; i < m_rows.size(); ++i)
        m_ticks.append(m_rows.value(i, u"Marcacao").toString() == u"True");
    applyFilter();
}

bool OrdersListPresenter::run(OrdersSearch kind, const OrdersStatement &statement)
{
    // Stored before it is executed, since atualizar() takes its statement from here.
    m_statement = statement;
    atualizar();
    const bool found = !m_rows.isEmpty();
    // An empty period search stays silent, as it also runs by itself when the list is created.
    if (!found && kind != OrdersSearch::Periodo)
        m_messages.information(QStringLiteral("Nenhum registro encontrado! Averigue os parâmetros da pesquisa. "));
    Q_EMIT searched(found);
    return found;
}

void OrdersListPresenter::setFilter(const OrdersListFilter &filter)
{
    m_filter = filter;
    applyFilter();
}

void OrdersListPresenter::clearFilter()
{
    setFilter({});
}

void OrdersListPresenter::applyFilter()
{
    // Works on the rows already read, without a query. Ticks are indexed by m_rows, so a hidden
    // row keeps its tick and has it again when shown.
    m_visible.clear();
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_filter.accepts(m_rows.value(i, u"ID_TipoLancamento").toInt(), m_rows.value(i, u"ID_Situacao").toInt()))
            m_visible.append(i);
    Q_EMIT rowsReset();
}

// Goes through the full result, so ticked rows hidden by the filter are included. An empty
// function means no further condition.
QList<int> OrdersListPresenter::tickedRows(const std::function<bool(int)> &also) const
{
    QList<int> rows;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_ticks.at(i) && (!also || also(i)))
            rows.append(i);
    return rows;
}

bool OrdersListPresenter::entryRefusesOpening()
{
    // An entry that is open but not being edited does not refuse, and can be given another order.
    if (!m_services.entry.exists() || !m_services.entry.isEditing())
        return false;
    m_messages.error(QStringLiteral("Já existe um Registro sendo alterado.\r\n"
                                    "Termine a Edição deste para poder abrir um outro registro."));
    m_services.entry.bringToFront();
    return true;
}

void OrdersListPresenter::abrePedido(int row)
{
    // The range is tested first, so a click outside the rows does not bring up the editing
    // message.
    if (row < 0 || row >= rowCount() || entryRefusesOpening())
        return;
    const store::Row order = m_rows.row(m_visible.at(row));
    m_services.entry.openOrder(order.text(u"xref"), orderCaption(order));
}

void OrdersListPresenter::novo()
{
    const QString action =
        columnText(m_db.firstRow(u"SELECT * FROM tipooperacao where Codigo = '010' "), QStringLiteral("Action"));
    // Permission is asked before the open entry is looked at, so a user without it gets that
    // message alone.
    if (temPermissao(action, QStringLiteral("Incluir")) == u"Não") {
        m_messages.information(QStringLiteral("O Usuário atual não tem Permissão para Incluir..."));
        return;
    }
    if (entryRefusesOpening())
        return;
    m_services.entry.newOrder(QStringLiteral("Pedido [] - Incluido"));
}

bool OrdersListPresenter::aprovarCotacaoEnabled(int row) const
{
    // Once approved, the order has type 1 instead of 10, so this turns false after the list is
    // refreshed.
    return row >= 0 && row < rowCount() && value(row, u"ID_TipoLancamento").toInt() == kQuotation;
}

void OrdersListPresenter::aprovarCotacao()
{
    // Keeps activated() from querying again while a dialog of this method is open. The positions
    // collected below point into m_rows, and a refresh would leave them on other rows.
    m_transmitting = true;
    // Runs on each way out, early returns included. The flag is cleared after the refresh, so an
    // activation caused by an error message during it is ignored as well.
    const auto done = qScopeGuard([this] {
        atualizar();
        m_transmitting = false;
    });
    const QString nothing = QStringLiteral("Selecione o primeiramente a Cotação!");
    if (m_rows.isEmpty()) {
        m_messages.information(nothing);
        return;
    }
    // Ticked rows that are not quotations, or have Status "C", are left out without a message; if
    // nothing else is ticked, the user is asked to select one.
    const QList<int> quotations = tickedRows([this](int i) {
        return m_rows.value(i, u"ID_TipoLancamento").toInt() == kQuotation &&
               m_rows.value(i, u"Status").toString() != u"C";
    });
    if (quotations.isEmpty()) {
        m_messages.information(nothing);
        return;
    }
    const QString question =
        quotations.size() == 1
            ? QStringLiteral("Aprovar Cotação No. %1?").arg(m_rows.value(quotations.first(), u"NFiscal").toString())
            : QStringLiteral("Aprovar as Cotações [%1]Selecionadas?").arg(quotations.size());
    if (!m_messages.confirm(question))
        return;
    // aprovaCotacao() commits quotation by quotation. If the second of three fails, the first
    // stays approved, the third is not tried, and the refresh shows the result.
    try {
        for (int i : quotations)
            aprovaCotacao(m_db, m_rows.value(i, u"xref").toString());
    } catch (const std::exception &error) {
        m_messages.error(store::shownFailure(error, QStringLiteral("A Cotação não pôde ser aprovada.")));
    }
}

void OrdersListPresenter::transmitir()
{
    // Same protection as in aprovarCotacao(): no refresh on activation until the work is done,
    // then one on the way out.
    m_transmitting = true;
    const auto done = qScopeGuard([this] {
        atualizar();
        m_transmitting = false;
    });
    // Without a server, or with it offline, nothing more is said here; the guard still refreshes
    // the list.
    if (!m_services.server || !m_services.server->servidorOnline())
        return;
    const auto number = [this](int i) { return m_rows.value(i, u"NFiscal").toString(); };
    // One order already sent stops the whole batch, and the message names the first such order.
    // The quotation test below works the same way.
    if (const QList<int> sent =
            tickedRows([this](int i) { return m_rows.value(i, u"ID_Situacao").toInt() >= kTransmitted; });
        !sent.isEmpty()) {
        m_messages.warning(QStringLiteral("Pedido já transmitido [%1]! Averigue.").arg(number(sent.first())));
        return;
    }
    if (const QList<int> quotations =
            tickedRows([this](int i) { return m_rows.value(i, u"ID_TipoLancamento").toInt() == kQuotation; });
        !quotations.isEmpty()) {
        m_messages.warning(
            QStringLiteral("Cotações não podem ser transmitidas. [%1]! Averigue.").arg(number(quotations.first())));
        return;
    }
    // After the two tests above, what is still ticked is neither a quotation nor sent.
    const QList<int> chosen = tickedRows();
    if (chosen.isEmpty()) {
        m_messages.information(QStringLiteral("Selecione primeiramente o(s) Pedido(s)."));
        return;
    }
    // Copies the chosen rows into a set with the same columns, so the receiver can read them by
    // name and does not depend on the list's own rows.
    store::RowSet rows(m_rows.columnSet());
    for (int i : chosen)
        rows.append(m_rows.row(i).values());
    if (m_services.transmit)
        m_services.transmit(rows);
}

void OrdersListPresenter::imprimir(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // The question comes up for a reprint alone; declining it leaves without printing or auditing.
    if (value(row, u"Printed").toString() == u"True" &&
        !m_messages.confirm(QStringLiteral("Este Lançamento já foi impresso, Deseja Reimprimir?")))
        return;
    const QString xref = value(row, u"xref").toString();
    if (m_services.print)
        m_services.print({xref, value(row, u"Filial").toString(), QStringLiteral("010"),
                          QStringLiteral("Pedido de Venda No.:") + value(row, u"NFiscal").toString()});
    // The branch's setting is read at each print, so a change applies from the next one. A missing
    // row or column means no audit entry.
    const QString auditing =
        columnText(m_db.firstRow(u"select * from parametros where filial = ?", {m_session.filialAtual}),
                   QStringLiteral("DoAuditoria"));
    if (auditing == u"Sim")
        m_audit.addAudit(QStringLiteral("Pedido de Venda"), QStringLiteral("Impressão"), {}, {}, xref);
}

// Coming back to the window repeats the last search, to show changes made elsewhere, unless an
// approval or transmission is under way.
void OrdersListPresenter::activated()
{
    if (!m_transmitting)
        atualizar();
}

bool OrdersListPresenter::queryClose()
{
    // The list may not close while the entry exists, even when nothing in it is being edited; the
    // entry is brought forward instead.
    if (!m_services.entry.exists())
        return true;
    m_messages.information(QStringLiteral("Feche primeiramente a tela de Pedidos!"));
    m_services.entry.bringToFront();
    return false;
}

} // namespace fv::orders
