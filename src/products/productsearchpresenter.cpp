/*
 * Runs the two searches of a product screen against the database and keeps the filter, options and
 * search text they depend on. create() comes first, as it readies the index, the lists and the
 * group descriptions; restore() then replaces the filter and options with the remembered ones, and
 * save() writes them back under the same names. Both searches ask for a refusal first, then pass
 * their statement to run(), which keeps it and fills the one query model. footer() sums over that
 * kept statement, so the two must stay in step.
 */
#include "products/productsearchpresenter.h"

#include "common/messageservice.h"
#include "common/money.h"
#include "common/tabela.h"
#include "lookups/lookupmodule.h"
#include "presentation/querymodel.h"
#include "products/productsearchindex.h"
#include "store/database.h"
#include "store/formsettings.h"

namespace fv::products {

namespace {

// Names under the form's settings key.
namespace remembered {
// Shared by restore() and save(). A changed string makes restore() miss what was stored under the
// old one and fall back to the default.
const QString ativos = QStringLiteral("ApenasAtivos"), venda = QStringLiteral("ApenasVenda"),
              saldoPositivo = QStringLiteral("ApenasSaldoPositivo");
const QString agrupar = QStringLiteral("ExibirAgrupar"), rodape = QStringLiteral("ExibirRodape"),
              tituloGrid = QStringLiteral("ExibirTituloGrid"), tituloPesquisa = QStringLiteral("ExibirTituloPesquisa");
} // namespace remembered

// Ties one settings name to the tick box and the chosen values of a filter list, so that restore()
// and save() can loop over the lists instead of repeating the code for each.
struct RememberedList {
    const char *name;
    bool ProductFilter::*on;
    QStringList ProductFilter::*values;
};
// The names are stems: "Classe" becomes "FiltroClasse" for the box and "ListaClasse" for the
// values.
constexpr RememberedList kLists[] = {
    {"GrupoSubGrupo", &ProductFilter::grupoOn, &ProductFilter::grupos},
    {"Fabricante", &ProductFilter::fabricanteOn, &ProductFilter::fabricantes},
    {"Classe", &ProductFilter::classeOn, &ProductFilter::classes},
    {"Categoria", &ProductFilter::categoriaOn, &ProductFilter::categorias},
};

struct RememberedField {
    const char *name;
    bool SearchFields::*value;
};
// Unlike the list names, these are whole settings keys, used without a prefix.
constexpr RememberedField kFields[] = {
    {"CampoCodigo", &SearchFields::codigo},
    {"CampoDescricao", &SearchFields::descricao},
    {"CampoDescricaoReduzida", &SearchFields::descricaoReduzida},
    {"CampoReferencia", &SearchFields::referencia},
    {"CampoIDFabricante", &SearchFields::idFabricante},
    {"CampoOutrosCodigos", &SearchFields::outrosCodigos},
};

// The grid's columns that show a lookup's description for their code.
std::optional<Tabela> lookupOfColumn(const QString &column)
{
    // Keys must be in lower case, because the column name is lowered before the search:
    // "DefinicaopisCofins" is found as "definicaopiscofins". The group column is not here;
    // lookupDescription() answers it from m_groupByKey.
    static const QHash<QString, Tabela> lookups = {
        {"fabricante", Tabela::_FABRICANTE}, {"classe", Tabela::_CLASSE},
        {"categoria", Tabela::_CATEGORIA},   {"definicaopiscofins", Tabela::_DEF_PISCOFINS},
        {"definicaobc", Tabela::_DEF_BC},
    };
    const auto found = lookups.constFind(column.toLower());
    return found == lookups.cend() ? std::nullopt : std::optional<Tabela>(*found);
}

// Five field items ticked; "Outros Códigos equivalentes" as it was.
SearchFields everyField(bool outrosCodigos)
{
    // The member defaults already tick the five items, so just the sixth has to be carried over.
    SearchFields fields;
    fields.outrosCodigos = outrosCodigos;
    return fields;
}

} // namespace

// The database, messages and lookups are held by reference and must outlive the presenter. The
// model is its child and is deleted with it.
ProductSearchPresenter::ProductSearchPresenter(ProductScreen screen, store::Database &db, MessageService &messages,
                                               lookups::LookupModule &lookups, QObject *parent)
    : QObject(parent), m_screen(std::move(screen)), m_db(db), m_messages(messages), m_lookups(lookups), m_model(new presentation::QueryModel(this))
{
    connect(m_model, &presentation::QueryModel::resultChanged, this, &ProductSearchPresenter::resultChanged);
}

ProductSearchPresenter::~ProductSearchPresenter() = default;

void ProductSearchPresenter::create()
{
    prepareProductSearches(m_db); // built now, so the first search does not wait for it
    m_lists = openProductLookups(m_lookups);
    // Cleared first, so a second create() keeps no group that has gone from the table.
    m_groupByKey.clear();
    if (const lookups::LookupModel *groups = m_lookups.model(Tabela::_GRUPOSUBGRUPO)) {
        const store::RowSet &rows = groups->rows();
        // Without an ID_grupo column the map stays empty and group codes show no description. If
        // an ID comes twice, the later row wins.
        if (rows.columns().indexOf(u"ID_grupo") >= 0)
            for (int row = 0; row < rows.size(); ++row)
                m_groupByKey.insert(rows.value(row, u"ID_grupo").toString(), rows.value(row, u"descricao").toString());
    }
}

void ProductSearchPresenter::restore(const store::FormSettings &settings)
{
    namespace r = remembered;
    // Starts from the screen's first filter and not from m_filter, so a setting that was never
    // stored falls back to this screen's own default.
    ProductFilter filter = m_screen.firstFilter;
    filter.apenasAtivos = settings.flag(r::ativos, filter.apenasAtivos);
    filter.apenasVenda = settings.flag(r::venda, filter.apenasVenda);
    filter.apenasSaldoPositivo = settings.flag(r::saldoPositivo, filter.apenasSaldoPositivo);
    for (const RememberedList &list : kLists) {
        filter.*list.on = settings.flag(QStringLiteral("Filtro%1").arg(QLatin1String(list.name)), filter.*list.on);
        // Assigned whatever the settings hold, so values preset in firstFilter do not survive
        // here, while the box above does keep its preset as the default.
        filter.*list.values = settings.list(QStringLiteral("Lista%1").arg(QLatin1String(list.name)));
    }
    m_filter = filter;

    ProductSearchOptions options;
    for (const RememberedField &field : kFields)
        options.fields.*field.value = settings.flag(QLatin1String(field.name), options.fields.*field.value);
    // Applies the same rule as setOptions(): a stored "CampoReferencia" of false is read, then
    // ticked again when "CampoOutrosCodigos" is false.
    if (!options.fields.outrosCodigos)
        options.fields = everyField(false);
    options.exibirAgrupar = settings.flag(r::agrupar, options.exibirAgrupar);
    options.exibirRodape = settings.flag(r::rodape, options.exibirRodape);
    options.exibirTituloGrid = settings.flag(r::tituloGrid, options.exibirTituloGrid);
    options.exibirTituloPesquisa = settings.flag(r::tituloPesquisa, options.exibirTituloPesquisa);
    // What the screen remembers is no change of the user's: the hint stays the first one.
    m_options = options;
    Q_EMIT optionsChanged();
}

void ProductSearchPresenter::save(store::FormSettings &settings) const
{
    namespace r = remembered;
    settings.setFlag(r::ativos, m_filter.apenasAtivos);
    settings.setFlag(r::venda, m_filter.apenasVenda);
    settings.setFlag(r::saldoPositivo, m_filter.apenasSaldoPositivo);
    // For "Classe" this writes three keys: "FiltroClasse", "ListaClasse" and
    // "ListaClasseHabilitada".
    for (const RememberedList &list : kLists) {
        const QString name = QLatin1String(list.name);
        settings.setFlag(QStringLiteral("Filtro") + name, m_filter.*list.on);
        settings.setList(QStringLiteral("Lista") + name, m_filter.*list.values);
        settings.setFlag(QStringLiteral("Lista%1Habilitada").arg(name), m_filter.*list.on); // a list follows its box
    }
    for (const RememberedField &field : kFields)
        settings.setFlag(QLatin1String(field.name), m_options.fields.*field.value);
    settings.setFlag(r::agrupar, m_options.exibirAgrupar);
    settings.setFlag(r::rodape, m_options.exibirRodape);
    settings.setFlag(r::tituloGrid, m_options.exibirTituloGrid);
    settings.setFlag(r::tituloPesquisa, m_options.exibirTituloPesquisa);
}

// Takes a copy, because the field items may be corrected before they are stored.
void ProductSearchPresenter::setOptions(ProductSearchOptions options)
{
    // Compared before the correction below. Unticking "Referência" differs from m_options and sets
    // the flag, although the stored fields end up as they were; a change to a display item alone
    // leaves the flag as it is. Nothing here clears it again, so the second hint stays for the
    // life of the presenter.
    if (options.fields != m_options.fields) {
        m_fieldsChanged = true;
        if (!options.fields.outrosCodigos)
            options.fields = everyField(false);
    }
    m_options = options;
    // Also when nothing is left changed: the item the user unticked shows ticked again.
    Q_EMIT optionsChanged();
}

QString ProductSearchPresenter::searchHint() const
{
    if (!m_fieldsChanged)
        return QStringLiteral("Digite parte do Código, Descrição, Referência, ID e tecle ENTER para pesquisar...");
    return QStringLiteral("Digite parte do ") + QStringLiteral("Codigo, ") + QStringLiteral("Descrição, ") +
           QStringLiteral("Referência, ") + QStringLiteral("ID Fabricante, ") +
           QStringLiteral("  e tecle ENTER para pesquisar...");
}

bool ProductSearchPresenter::run(const BoundStatement &statement)
{
    // Kept before the query runs, so that a footer() call made while the model announces its new
    // result already reads this statement.
    m_statement = statement;
    return presentation::runShown(*m_model, m_db, statement.sql, statement.params, m_messages);
}

ProductSearchPresenter::Focus ProductSearchPresenter::searchContext()
{
    if (const auto refusal = contextRefusal(m_searchText)) {
        m_messages.information(refusal->text);
        return Focus::SearchBox;
    }
    // A table update may have reloaded the products since: the index is checked (and rebuilt) first.
    const bool indexed = prepareProductSearches(m_db);
    // The statement may lean on the index tables just when `indexed` is true; otherwise the search
    // goes without them.
    if (!run(contextSearch(m_screen.source, m_filter, m_searchText, productColumnsOf(m_db), indexed)))
        return Focus::Unchanged;
    return shownResult();
}

ProductSearchPresenter::Focus ProductSearchPresenter::searchFilter()
{
    if (const auto refusal = filterRefusal(m_filter)) {
        m_messages.information(refusal->text);
        return Focus::Unchanged;
    }
    if (!run(filterSearch(m_screen.source, m_filter, productColumnsOf(m_db))))
        return Focus::Unchanged;
    // The empty result has already replaced the former one in the model; this decides just whether
    // a message tells the user.
    if (m_model->isEmpty() && !m_screen.filterSearchTellsEmpty)
        return Focus::Unchanged;
    return shownResult();
}

// Shared end of both searches, called after run() succeeded: the grid gets the focus if it has
// rows to stand on.
ProductSearchPresenter::Focus ProductSearchPresenter::shownResult()
{
    if (m_model->isEmpty()) {
        m_messages.information(emptyResultText());
        return Focus::Unchanged;
    }
    return Focus::Grid;
}

void ProductSearchPresenter::refresh()
{
    // An empty result is not asked for again, even if matching rows have been added since; that
    // takes a new search.
    if (!m_model->isOpen() || m_model->isEmpty())
        return;
    // The query stays the same, so m_statement still fits the result and footer() needs no update.
    presentation::rerunShown(*m_model, m_messages);
}

ProductSearchPresenter::Footer ProductSearchPresenter::footer() const
{
    if (!m_model->isOpen())
        return {};
    // Summed in the database, so the rows the grid has not read yet count too.
    const std::optional<store::Row> sums =
        m_db.firstRow(QStringLiteral("select count(codigo), total(saldo_atual) from (\n%1\n)").arg(m_statement.sql),
                      m_statement.params);
    // In SQLite count(codigo) passes over rows whose code is null, and total() gives 0.0 instead
    // of null when there is nothing to add, so an open but empty result still yields a row of
    // zeros.
    if (!sums)
        return {};
    // The count has no decimals and the balance has two: 1234.56 becomes "1.234,56".
    return {brazilianNumber(sums->value(0).toDouble(), 0), brazilianNumber(sums->value(1).toDouble(), 2)};
}

QString ProductSearchPresenter::lookupDescription(const QString &column, const QVariant &code) const
{
    // Groups are matched by the text of their ID_grupo, so the code is turned into text too. An
    // unknown code gives an empty string.
    if (column.compare(u"ID_Grupo", Qt::CaseInsensitive) == 0)
        return m_groupByKey.value(code.toString());
    const std::optional<Tabela> member = lookupOfColumn(column);
    const lookups::LookupModel *model = member ? m_lookups.model(*member) : nullptr;
    // The text is also empty for a column that has no lookup and for a lookup whose model is not
    // there.
    return model ? model->descriptionOf(code) : QString();
}

} // namespace fv::products
