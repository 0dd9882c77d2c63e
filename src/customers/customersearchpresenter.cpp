/*
 * Runs the customer search dialog: both pages check their input, send one statement through run()
 * into a shared result model, and return the widget that should get the focus next. The chosen row
 * then goes to the target the opening screen has set, and select() tells whether the dialog may
 * close. Page, active-only flag and both texts pass between openings through save() and restore();
 * the search type and position do not.
 */
#include "customers/customersearchpresenter.h"

#include "common/messageservice.h"
#include "customers/customercodes.h"
#include "customers/customersearchindex.h"
#include "presentation/querymodel.h"
#include "store/database.h"
#include "store/formsettings.h"
#include "store/sqlerror.h"

namespace fv::customers {

namespace {

namespace remembered {
// save() writes and restore() reads under these same keys, so renaming one abandons the value
// already stored under it.
const QString pagina = QStringLiteral("Pagina");
const QString apenasAtivos = QStringLiteral("ApenasAtivos");
const QString contexto = QStringLiteral("TextoContexto");
const QString pesquisa = QStringLiteral("TextoPesquisa");
} // namespace remembered

// Merges the lambdas into one callable for std::visit, which picks by the held alternative. A
// target type added to SelectionTarget without its lambda in select() does not compile.
template <typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

// The index is prepared once, here, and m_indexed hands the outcome to each later context search.
// The model is a QObject child, so Qt deletes it with the presenter.
CustomerSearchPresenter::CustomerSearchPresenter(store::Database &db, MessageService &messages, QObject *parent)
    : QObject(parent), m_db(db), m_messages(messages), m_model(new presentation::QueryModel(this)),
      m_indexed(prepareCustomerSearches(db))
{
    connect(m_model, &presentation::QueryModel::resultChanged, this, &CustomerSearchPresenter::resultChanged);
    showCustomerCodes(*m_model);
}

CustomerSearchPresenter::~CustomerSearchPresenter() = default;

void CustomerSearchPresenter::restore(const store::FormSettings &settings)
{
    // Only a stored 1 opens the field page; any other number falls back to the context page. Going
    // through setPage() emits pageChanged when the page really changes.
    setPage(settings.number(remembered::pagina, 0) == 1 ? Page::Campos : Page::Contexto);
    m_onlyActive = settings.flag(remembered::apenasAtivos, m_onlyActive);
    m_contextText = settings.text(remembered::contexto);
    m_fieldText = settings.text(remembered::pesquisa);
}

void CustomerSearchPresenter::save(store::FormSettings &settings) const
{
    settings.setNumber(remembered::pagina, int(m_page));
    settings.setFlag(remembered::apenasAtivos, m_onlyActive);
    settings.setText(remembered::contexto, m_contextText);
    settings.setText(remembered::pesquisa, m_fieldText);
}

void CustomerSearchPresenter::setPage(Page page)
{
    // Setting the current page again stays silent, so a view that answers pageChanged by calling
    // setPage() does not loop.
    if (page == m_page)
        return;
    m_page = page;
    Q_EMIT pageChanged();
}

// An empty optional is a legal state, "nothing chosen": the caption turns generic and
// searchFields() refuses until a type is set.
void CustomerSearchPresenter::setSearchType(std::optional<SearchType> type)
{
    if (type == m_searchType)
        return;
    m_searchType = type;
    Q_EMIT fieldCaptionChanged();
}

QString CustomerSearchPresenter::fieldCaption() const
{
    return m_searchType ? searchCaption(*m_searchType) : QStringLiteral("[F4] - Pesquisar por");
}

bool CustomerSearchPresenter::run(const BoundStatement &statement)
{
    return runSearch(*m_model, m_db, statement, m_messages);
}

CustomerSearchPresenter::Focus CustomerSearchPresenter::searchContext()
{
    if (m_contextText.isEmpty()) {
        m_messages.information(QStringLiteral("Preencha o campo \"Pesquisa por\" e pressione ENTER para continuar."));
        return Focus::ContextEdit;
    }
    // Tested before isEmpty(), because a refused statement also leaves the model empty and would
    // be reported a second time as a search without rows.
    if (!run(dialogContextSearch(m_contextText, m_onlyActive, m_indexed)))
        return Focus::ContextEdit;
    if (m_model->isEmpty()) {
        m_messages.information(QStringLiteral("Sua consulta não retornou nenhum registro..."));
        return Focus::ContextEdit;
    }
    return Focus::Grid;
}

CustomerSearchPresenter::Focus CustomerSearchPresenter::searchFields()
{
    if (!m_searchType) {
        m_messages.information(QStringLiteral("Selecione primeiro o tipo de pesquisa."));
        return Focus::SearchType;
    }
    // ExibirTodos is the one type that runs without text. The test above must come first, since
    // the optional is dereferenced here.
    if (*m_searchType != SearchType::ExibirTodos && m_fieldText.isEmpty()) {
        m_messages.information(QStringLiteral("Preencha o campo \"Pesquisa por\" para continuar."));
        return Focus::FieldEdit;
    }
    if (!run(dialogFieldSearch(*m_searchType, m_searchIn, m_fieldText, m_onlyActive)))
        return Focus::FieldEdit;
    if (m_model->isEmpty()) {
        m_messages.information(QStringLiteral("Sua consulta não retornou nenhum registro, averigue os \r\nparâmetros "
                                              "de pesquisa e clique novamente em pesquisar..."));
        return Focus::FieldEdit;
    }
    return Focus::Grid;
}

// Rows from an earlier search stay in the model, so a dialog shown again starts in the grid when
// there are some.
CustomerSearchPresenter::Focus CustomerSearchPresenter::focusWhenShown() const
{
    return m_model->isOpen() && !m_model->isEmpty() ? Focus::Grid : focusForPage(m_page);
}

CustomerSearchPresenter::Focus CustomerSearchPresenter::focusForPage(Page page) const
{
    return page == Page::Contexto ? Focus::ContextEdit : Focus::FieldEdit;
}

bool CustomerSearchPresenter::select(int row)
{
    if (!m_model->isOpen() || row < 0 || row >= m_model->rowCount()) {
        m_messages.information(QStringLiteral("Selecione Primeiramente um Registro."));
        return false;
    }
    const auto text = [&](QStringView column) { return m_model->value(row, column).toString(); };
    // With no target set the result is false and the dialog stays open. The callbacks are called
    // unchecked, so a target must arrive with all of its functions filled.
    return std::visit(
        Overloaded{
            [](const std::monostate &) { return false; },
            [&](const OrdersListFilterTarget &target) {
                // Name "ANA" with code "12" gives "ANA|12".
                target.setCustomerLabel(text(u"nome") + u'|' + text(u"codigo"));
                return true;
            },
            [&](const OrderEntryTarget &target) {
                // Only order entry refuses inactive customers. The flag is compared as text, so
                // anything but exactly "False", a blank included, passes.
                if (text(u"ativo") == u"False") {
                    m_messages.information(QStringLiteral("Este Registro não pode ser utilizado, está INATIVO!"));
                    return false;
                }
                // The order enters edit state before its customer is exchanged.
                target.edit();
                target.trocaCliente(text(u"codigo"), text(u"uf"), text(u"SuspensaoIPI"), text(u"tp_Cliente"));
                return true;
            },
            [&](const RelationshipTarget &target) {
                target.setClienteRel(text(u"codigo"));
                return true;
            },
        },
        m_target);
}

// An empty text still replaces the previous one but leaves the earlier rows in the model. The
// focus returned by the search is dropped; focusWhenShown() derives it again from the model.
void prepareCustomerSearch(CustomerSearchPresenter &presenter, const QString &text, SelectionTarget target)
{
    presenter.setPage(CustomerSearchPresenter::Page::Contexto);
    presenter.setContextText(text);
    if (!text.isEmpty())
        presenter.searchContext();
    presenter.setTarget(std::move(target));
}

} // namespace fv::customers
