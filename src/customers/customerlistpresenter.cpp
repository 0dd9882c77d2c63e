/*
 * Drives the customer list: it holds the options and the filter, runs the text or the filter
 * search into one query model, and passes opening and creating customers on to the registration.
 * create() prepares the text search and opens the lookups that the choice lists and
 * lookupDescription() read. restore() and save() carry the screen's state through the form
 * settings under the same names. The searches answer where the focus should go, and each customer
 * is opened only when the registration has no edit under way.
 */
#include "customers/customerlistpresenter.h"

#include "common/messageservice.h"
#include "common/money.h"
#include "common/permission.h"
#include "customers/customercodes.h"
#include "customers/customerregistration.h"
#include "customers/customersearchindex.h"
#include "lookups/lookupmodule.h"
#include "presentation/querymodel.h"
#include "store/database.h"
#include "store/formsettings.h"
#include "store/shownfailure.h"
#include "store/sqlerror.h"

namespace fv::customers {

namespace {

// The grid's columns that show a lookup's description for their code.
std::optional<Tabela> lookupOfColumn(const QString &column)
{
    static const QHash<QString, Tabela> lookups = {
        {"vendedor", Tabela::_VENDEDOR}, {"grupo", Tabela::_GRUPOCLIFOR}, {"itinerario", Tabela::_ROTAS},
        {"tabela", Tabela::_TABELA},     {"formapgto", Tabela::_FPAGTO},  {"condicaopagamento", Tabela::_CPAGTO},
        {"portador", Tabela::_PORTADOR},
    };
    // The keys are in lower case, so the column name is lowered first and its case does not
    // matter.
    const auto found = lookups.constFind(column.toLower());
    return found == lookups.cend() ? std::nullopt : std::optional<Tabela>(*found);
}

// The states list: its value is the first column, its text the second, a hyphen and the first.
QList<ChoiceItem> stateChoicesOf(const lookups::LookupModel *model)
{
    QList<ChoiceItem> items;
    // Without a model, or with a model lacking the text column, there are no choices. A row "CE",
    // "Ceará" is shown as "Ceará-CE" and keeps "CE" as its value.
    if (!model || model->columnCount() < 2)
        return items;
    const store::RowSet &rows = model->rows();
    for (int row = 0; row < rows.size(); ++row) {
        const QString code = rows.value(row, 0).toString();
        items.append({code, rows.value(row, 1).toString() + u'-' + code});
    }
    return items;
}

// Names under the form's settings key.
namespace remembered {
// restore() and save() share these names. Changing the text of one makes settings already saved
// under the old name unreachable, and the default applies again.
const QString ativos = QStringLiteral("Ativos");
const QString campoCnpj = QStringLiteral("CampoCNPJ"), campoCgf = QStringLiteral("CampoIE"),
              campoNome = QStringLiteral("CampoNome"), campoApelido = QStringLiteral("CampoApelido"),
              campoCidade = QStringLiteral("CampoCidade");
const QString agrupar = QStringLiteral("ExibirAgrupar"), rodape = QStringLiteral("ExibirRodape"),
              tituloGrid = QStringLiteral("ExibirTituloGrid"), tituloPesquisa = QStringLiteral("ExibirTituloPesquisa");
const QString contexto = QStringLiteral("Contexto");
const QString dataInicialOn = QStringLiteral("FiltroDataInicial"), dataFinalOn = QStringLiteral("FiltroDataFinal"),
              dataInicial = QStringLiteral("DataInicial"), dataFinal = QStringLiteral("DataFinal");
const QString tipoCadastro = QStringLiteral("TipoCadastro"), situacaoFinanceira = QStringLiteral("SituacaoFinanceira"),
              tipoPessoa = QStringLiteral("TipoPessoa"), situacaoTributaria = QStringLiteral("SituacaoTributaria"),
              tipoCliente = QStringLiteral("TipoCliente"), situacao = QStringLiteral("Situacao");
} // namespace remembered

// Ties a list filter's name to its switch and its codes in CustomerFilter, so that one loop
// restores them all and another saves them. "UF" is kept under "FiltroUF" and "ListaUF"; a new
// list filter needs only one more row in the table.
struct ListFilter {
    const char *name;
    bool CustomerFilter::*on;
    QStringList CustomerFilter::*codes;
};
constexpr ListFilter kListFilters[] = {
    {"Grupo", &CustomerFilter::grupoOn, &CustomerFilter::grupos},
    {"UF", &CustomerFilter::ufOn, &CustomerFilter::ufs},
    {"Cidade", &CustomerFilter::cidadeOn, &CustomerFilter::cidades},
    {"Rota", &CustomerFilter::rotaOn, &CustomerFilter::rotas},
    {"Vendedor", &CustomerFilter::vendedorOn, &CustomerFilter::vendedores},
};

// Enums are saved as their numbers. A number below zero or above `last` gives the fallback, so
// `last` must be the enum's highest value, and reordering an enum changes what saved numbers mean.
template <typename Enum>
Enum restoredChoice(const store::FormSettings &settings, const QString &name, Enum fallback, Enum last)
{
    const int value = settings.number(name, int(fallback));
    return value >= 0 && value <= int(last) ? Enum(value) : fallback;
}

// A missing or unreadable date becomes today, so the filter's dates are valid even while their
// switches are off.
QDate restoredDate(const store::FormSettings &settings, const QString &name)
{
    const QDate date = QDate::fromString(settings.text(name), Qt::ISODate);
    return date.isValid() ? date : QDate::currentDate();
}

} // namespace

// The rights check is held as a function object that starts out calling temPermissao, so
// newCustomer() does not depend on that function directly.
CustomerListPresenter::CustomerListPresenter(store::Database &db, MessageService &messages,
                                             lookups::LookupModule &lookups, CustomerRegistration &registration,
                                             QObject *parent)
    : QObject(parent), m_db(db), m_messages(messages), m_lookups(lookups), m_registration(registration),
      m_model(new presentation::QueryModel(this)),
      m_permission([](const QString &action, const QString &operation) { return temPermissao(action, operation); })
{
    connect(m_model, &presentation::QueryModel::resultChanged, this, &CustomerListPresenter::resultChanged);
    // The words for the codes are registered before any search has run, so the first result
    // already has them.
    showCustomerCodes(*m_model);
    m_filter.dataInicial = m_filter.dataFinal = QDate::currentDate();
}

CustomerListPresenter::~CustomerListPresenter() = default;

void CustomerListPresenter::create()
{
    m_indexed = prepareCustomerSearches(m_db);
    // The lookups must be open before the choices are read from their models below. The payment,
    // price table and carrier lookups get no choice list here; they serve lookupDescription().
    for (Tabela member : {Tabela::_GRUPOCLIFOR, Tabela::_ROTAS, Tabela::_VENDEDOR, Tabela::_UF, Tabela::_FPAGTO,
                          Tabela::_CPAGTO, Tabela::_TABELA, Tabela::_PORTADOR, Tabela::_MUNICIPIOS})
        m_lookups.open(member);
    m_grupos = lookups::choicesOf(m_lookups.model(Tabela::_GRUPOCLIFOR), u" - ");
    m_rotas = lookups::choicesOf(m_lookups.model(Tabela::_ROTAS), u" - ");
    m_vendedores = lookups::choicesOf(m_lookups.model(Tabela::_VENDEDOR), u" - ");
    m_ufs = stateChoicesOf(m_lookups.model(Tabela::_UF));
    Q_EMIT filterChanged();
}

void CustomerListPresenter::restore(const store::FormSettings &settings)
{
    namespace r = remembered;
    // Starts from the default options rather than the current ones, so a setting that was never
    // saved returns to its default.
    CustomerListOptions options;
    options.ativos = settings.flag(r::ativos, options.ativos);
    options.fields = {settings.flag(r::campoCnpj, true), settings.flag(r::campoCgf, true),
                      settings.flag(r::campoNome, true), settings.flag(r::campoApelido, true),
                      settings.flag(r::campoCidade, true)};
    options.exibirAgrupar = settings.flag(r::agrupar, options.exibirAgrupar);
    options.exibirRodape = settings.flag(r::rodape, options.exibirRodape);
    options.exibirTituloGrid = settings.flag(r::tituloGrid, options.exibirTituloGrid);
    options.exibirTituloPesquisa = settings.flag(r::tituloPesquisa, options.exibirTituloPesquisa);
    setOptions(options);
    m_contextText = settings.text(r::contexto);

    CustomerFilter filter;
    for (const ListFilter &list : kListFilters) {
        filter.*list.on = settings.flag(QStringLiteral("Filtro%1").arg(QLatin1String(list.name)), false);
        filter.*list.codes = settings.list(QStringLiteral("Lista%1").arg(QLatin1String(list.name)));
    }
    filter.dataInicialOn = settings.flag(r::dataInicialOn, false);
    filter.dataFinalOn = settings.flag(r::dataFinalOn, false);
    filter.dataInicial = restoredDate(settings, r::dataInicial);
    filter.dataFinal = restoredDate(settings, r::dataFinal);
    filter.tipoCadastro = restoredChoice(settings, r::tipoCadastro, TipoCadastro::Clientes, TipoCadastro::Todos);
    filter.situacaoFinanceira =
        restoredChoice(settings, r::situacaoFinanceira, SituacaoFinanceira::Todos, SituacaoFinanceira::Todos);
    filter.tipoPessoa = restoredChoice(settings, r::tipoPessoa, TipoPessoa::Outros, TipoPessoa::Todos);
    filter.situacaoTributaria =
        restoredChoice(settings, r::situacaoTributaria, SituacaoTributaria::Todos, SituacaoTributaria::Todos);
    filter.tipoCliente = restoredChoice(settings, r::tipoCliente, TipoCliente::Todos, TipoCliente::Todos);
    filter.situacao = restoredChoice(settings, r::situacao, Situacao::Todos, Situacao::Todos);
    // The filter goes last. setFilter() emits filterChanged even for an equal filter, and by then
    // the options and the context text are in place for its listeners.
    setFilter(filter);
}

// The counterpart of restore(): a setting added here must be read there under the same name and in
// the same form, such as the ISO text of the dates that restoredDate() parses.
void CustomerListPresenter::save(store::FormSettings &settings) const
{
    namespace r = remembered;
    settings.setFlag(r::ativos, m_options.ativos);
    settings.setFlag(r::campoCnpj, m_options.fields.cnpj);
    settings.setFlag(r::campoCgf, m_options.fields.cgf);
    settings.setFlag(r::campoNome, m_options.fields.nome);
    settings.setFlag(r::campoApelido, m_options.fields.apelido);
    settings.setFlag(r::campoCidade, m_options.fields.cidade);
    settings.setFlag(r::agrupar, m_options.exibirAgrupar);
    settings.setFlag(r::rodape, m_options.exibirRodape);
    settings.setFlag(r::tituloGrid, m_options.exibirTituloGrid);
    settings.setFlag(r::tituloPesquisa, m_options.exibirTituloPesquisa);
    settings.setText(r::contexto, m_contextText);

    for (const ListFilter &list : kListFilters) {
        settings.setFlag(QStringLiteral("Filtro%1").arg(QLatin1String(list.name)), m_filter.*list.on);
        settings.setList(QStringLiteral("Lista%1").arg(QLatin1String(list.name)), m_filter.*list.codes);
    }
    settings.setFlag(r::dataInicialOn, m_filter.dataInicialOn);
    settings.setFlag(r::dataFinalOn, m_filter.dataFinalOn);
    settings.setText(r::dataInicial, m_filter.dataInicial.toString(Qt::ISODate));
    settings.setText(r::dataFinal, m_filter.dataFinal.toString(Qt::ISODate));
    settings.setNumber(r::tipoCadastro, int(m_filter.tipoCadastro));
    settings.setNumber(r::situacaoFinanceira, int(m_filter.situacaoFinanceira));
    settings.setNumber(r::tipoPessoa, int(m_filter.tipoPessoa));
    settings.setNumber(r::situacaoTributaria, int(m_filter.situacaoTributaria));
    settings.setNumber(r::tipoCliente, int(m_filter.tipoCliente));
    settings.setNumber(r::situacao, int(m_filter.situacao));
}

void CustomerListPresenter::setOptions(const CustomerListOptions &options)
{
    // Equal options emit nothing, so a listener that sets the same options back does not start a
    // loop.
    if (options == m_options)
        return;
    m_options = options;
    Q_EMIT optionsChanged();
}

QString CustomerListPresenter::contextHint() const
{
    return customers::contextHint(m_options.fields);
}

void CustomerListPresenter::setFilter(const CustomerFilter &filter)
{
    // Compares the new filter with the current one, so it must be worked out before m_filter is
    // replaced. The cities are read again when the city and state filters are both on and either
    // was off before, the states differ, or the list is empty. Going from "CE" to "CE" and "PI"
    // reads them again; changing only the group keeps the list.
    const bool citiesStale =
        filter.cidadeOn && filter.ufOn &&
        (!m_filter.cidadeOn || !m_filter.ufOn || filter.ufs != m_filter.ufs || m_cidades.isEmpty());
    m_filter = filter;
    if (citiesStale) {
        m_cidades.clear();
        // With no state chosen the list stays empty and no query is made.
        if (!m_filter.ufs.isEmpty()) {
            const BoundStatement cities = citiesOf(m_filter.ufs);
            try {
                const store::RowSet rows = m_db.query(cities.sql, cities.params);
                // A city has no separate code here: its name is both the value and the text.
                for (int row = 0; row < rows.size(); ++row)
                    m_cidades.append({rows.value(row, 0).toString(), rows.value(row, 0).toString()});
            } catch (const store::SqlError &error) {
                // The new filter stays in force and the city list empty. Since an empty list
                // counts as stale, the next setFilter() with both switches on tries again.
                m_messages.error(store::failedQuery(error));
            }
        }
        // The city choices are announced before the filter that selects among them.
        Q_EMIT citiesChanged();
    }
    Q_EMIT filterChanged();
}

bool CustomerListPresenter::run(const BoundStatement &statement)
{
    return runSearch(*m_model, m_db, statement, m_messages);
}

// Searches by the context text in the fields switched on in the options. A search that fails and
// one that finds nothing both leave the focus where it is, but only the empty result gets a
// message from here.
CustomerListPresenter::Focus CustomerListPresenter::searchContext()
{
    if (!run(listContextSearch(m_options.fields, m_contextText, m_indexed, listOptionalColumns(m_db))))
        return Focus::Unchanged;
    if (m_model->isEmpty()) {
        m_messages.information(QStringLiteral("Nenhum registro atende a pesquisa solicitada."));
        return Focus::Unchanged;
    }
    return Focus::Grid;
}

// Checks the filter before asking the database. The first check that fails shows its message and
// names the control to correct, and the model keeps its previous result.
CustomerListPresenter::Focus CustomerListPresenter::searchFilter()
{
    const CustomerFilter &f = m_filter;
    // The order matters only when both ends are on. The same day at both ends passes and stands
    // for that single day; 10 May to 9 May is refused.
    if (f.dataInicialOn && f.dataFinalOn && f.dataFinal < f.dataInicial) {
        m_messages.information(QStringLiteral("A data inicial não pode ser maior que a final!"));
        return Focus::DataInicial;
    }
    // A filter switched on without a choice is refused, not ignored. The order of the rows decides
    // which message comes first when several are incomplete: state, group, seller, route.
    const struct {
        bool unchosen;
        const char *message;
        Focus focus;
    } lists[] = {
        {f.ufOn && f.ufs.isEmpty(), "Selecione o Estado corretamente ou desative o Filtro!", Focus::Uf},
        {f.grupoOn && f.grupos.isEmpty(), "Selecione o Grupo corretamente ou desative o Filtro!", Focus::Grupo},
        {f.vendedorOn && f.vendedores.isEmpty(), "Escolha o Vendedor corretamente ou desmarque a opção do filtro!",
         Focus::Vendedor},
        {f.rotaOn && f.rotas.isEmpty(), "Escolha a Rota corretamente ou desmarque a opção do filtro!", Focus::Rota},
    };
    for (const auto &list : lists) {
        if (list.unchosen) {
            m_messages.information(QString::fromUtf8(list.message));
            return list.focus;
        }
    }
    // The overdue search names columns a local order table may lack.
    const OverdueColumns overdue{m_db.hasColumn(u"movim", u"atualiza_financeiro"),
                                 m_db.hasColumn(u"movimdupls", u"dataPagamento")};
    // The columns are looked up for each search, so a table that gains them while the program runs
    // is taken into account by the next one.
    if (!run(listFilterSearch(f, overdue, listOptionalColumns(m_db))))
        return Focus::Unchanged;
    if (m_model->isEmpty()) {
        m_messages.information(QStringLiteral("Nenhum registro atende ao filtro solicitado."));
        return Focus::Unchanged;
    }
    return Focus::Grid;
}

void CustomerListPresenter::refresh()
{
    // Before the first search there is no statement to run again.
    if (!m_model->isOpen())
        return;
    presentation::rerunShown(*m_model, m_messages);
}

QString CustomerListPresenter::footerText() const
{
    // No text at all before the first search, which differs from the count of a search that found
    // nothing.
    if (!m_model->isOpen())
        return {};
    return brazilianNumber(m_model->totalRows(), 0);
}

QString CustomerListPresenter::lookupDescription(const QString &column, const QVariant &code) const
{
    // A column without a lookup, or one whose model is not there, gives an empty text.
    const std::optional<Tabela> member = lookupOfColumn(column);
    const lookups::LookupModel *model = member ? m_lookups.model(*member) : nullptr;
    return model ? model->descriptionOf(code) : QString();
}

// One customer is edited at a time. When an edit is under way this also tells the user and raises
// the registration, so callers only have to stop on false.
bool CustomerListPresenter::openingAllowed()
{
    if (!m_registration.isEditing())
        return true;
    m_messages.error(QStringLiteral("Já existe um Registro sendo alterado.\r\nTermine a Edição deste para poder abrir "
                                    "um outro registro."));
    m_registration.bringToFront();
    return false;
}

void CustomerListPresenter::openCustomer(int row)
{
    // The row comes from the view and may be -1 or past the end, for instance when no row is
    // current.
    if (row < 0 || row >= m_model->rowCount())
        return;
    openCustomerCode(m_model->value(row, u"codigo").toString());
}

void CustomerListPresenter::openCustomerCode(const QString &codigo)
{
    // The empty code is tested first, so a row without a code does nothing, even while another
    // customer is being edited; the other way round it would bring up the message about the open
    // edit.
    if (codigo.isEmpty() || !openingAllowed())
        return;
    m_registration.openCustomer(codigo);
}

void CustomerListPresenter::newCustomer()
{
    // The right is checked before the open edit, so a user without it gets the refusal and the
    // registration is not raised.
    if (m_permission(QStringLiteral("M_CliFor"), QStringLiteral("Incluir")) == u"Não") {
        // The registration's one refusal text, whatever the right asked.
        m_messages.information(QStringLiteral("O Usuário atual não tem Permissão para Excluir..."));
        return;
    }
    if (!openingAllowed())
        return;
    m_registration.newCustomer();
}

} // namespace fv::customers
