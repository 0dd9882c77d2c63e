/*
 * Lets the user search customers, pick one row and hand it to the presenter's selection target.
 * Widget signals push edits into CustomerSearchPresenter, and showState() copies the presenter's
 * values back. Searches and page changes answer with a Focus value, which applyFocus() turns into
 * keyboard focus. A choice runs through selectCurrent(), the presenter's select(), accept() and
 * done(), where the settings are saved and the target is dropped. The presenter is held by
 * reference, so it has to outlive the dialog.
 */
#include "customers/ui/customersearchdialog.h"

#include "presentation/querymodel.h"
#include "widgets/gridcolumns.h"
#include "widgets/screenlayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace fv::customers::ui {

namespace {

// The result grid's captions, in its order.
using widgets::GridColumn;
constexpr GridColumn kColumns[] = {
    {u"codigo", u"Código"},
    {u"nome", u"Nome / Razão Social"},
    {u"apelido", u"Apelido"},
    {u"cnpj", u"CNPJ/CPF"},
    {u"uf", u"UF"},
    {u"cidade", u"Cidade"},
    {u"endereco", u"Endereço"},
    {u"bairro", u"Bairro"},
    {u"ativo", u"Ativo"},
    {u"Cliente", u"Clie"},
    {u"cgf", u"CGF/IE"},
    {u"grupo", u"Grupo"},
    {u"vendedor", u"Vendedor"},
    {u"itinerario", u"Itinerário"},
    {u"datacadastro", u"Data Cadastro"},
    {u"tipopessoa", u"TP Pessoa"},
    {u"categoria", nullptr},
    {u"fone1", nullptr},
    {u"fone2", nullptr},
    {u"cel", nullptr},
    {u"fax", nullptr},
    {u"email", nullptr},
    {u"CodigoPalm", nullptr},
    {u"tp_Cliente", nullptr},
    {u"SuspensaoIPI", nullptr},
};

// Order of the combo's items. The enum value travels as item data, so reordering this list does
// not change what an item stands for. A type left out here would show as no selection, since
// findData() gives -1 for it.
const SearchType kSearchTypes[] = {SearchType::Codigo, SearchType::Nome,     SearchType::Apelido,    SearchType::Cidade,
                                   SearchType::Uf,     SearchType::Vendedor, SearchType::Cnpj,       SearchType::Cgf,
                                   SearchType::Rota,   SearchType::Grupo,    SearchType::ExibirTodos};

using widgets::utf16;

} // namespace

// The widgets are created without a parent and are adopted by the layouts and tabs they are put
// in. The combos and tabs are filled before the connections are made, because the first item or
// tab becomes current by itself and would otherwise overwrite the presenter's values with index 0.
CustomerSearchDialog::CustomerSearchDialog(CustomerSearchPresenter &presenter, store::Settings &settings,
                                           QWidget *parent)
    : QDialog(parent), m_presenter(presenter), m_form(settings, CustomerSearchPresenter::kFormKey),
      m_pages(new QTabWidget), m_contextEdit(new QLineEdit), m_searchType(new QComboBox), m_fieldCaption(new QLabel),
      m_fieldEdit(new QLineEdit), m_searchIn(new QComboBox), m_onlyActive(new QCheckBox), m_grid(new QTableView),
      m_cancel(new QPushButton(QStringLiteral("&Cancelar"))), m_select(new QPushButton(QStringLiteral("&Selecionar")))
{
    setWindowTitle(QStringLiteral("Clientes e Fornecedores"));
    setObjectName(QStringLiteral("ConsCliFor"));
    m_contextEdit->setObjectName(QStringLiteral("EdtContexto"));
    m_fieldEdit->setObjectName(QStringLiteral("EdtPesquisa"));
    m_searchType->setObjectName(QStringLiteral("CmbTipoConsulta"));
    m_searchIn->setObjectName(QStringLiteral("CmbTipoProcura"));
    m_onlyActive->setObjectName(QStringLiteral("ChkAtivo"));
    m_onlyActive->setText(QStringLiteral("Apenas Registros ATIVOS."));

    auto *contextPage = new QWidget;
    auto *contextLayout = new QVBoxLayout(contextPage);
    contextLayout->addWidget(new QLabel(QStringLiteral("[F4] - Pesquisar por")));
    contextLayout->addWidget(m_contextEdit);
    contextLayout->addStretch();

    for (SearchType type : kSearchTypes)
        m_searchType->addItem(searchTypeText(type), int(type));
    for (const char16_t *text : {u"Início do Campo", u"Meio do Campo", u"Fim do Campo"})
        m_searchIn->addItem(utf16(text)); // indexes are the presenter's SearchIn
    auto *fieldsPage = new QWidget;
    auto *fieldsLayout = new QGridLayout(fieldsPage);
    fieldsLayout->addWidget(new QLabel(QStringLiteral("Tipo de Pesquisa")), 0, 0);
    fieldsLayout->addWidget(m_fieldCaption, 0, 1);
    fieldsLayout->addWidget(new QLabel(QStringLiteral("Procurar em")), 0, 2);
    fieldsLayout->addWidget(m_searchType, 1, 0);
    fieldsLayout->addWidget(m_fieldEdit, 1, 1);
    fieldsLayout->addWidget(m_searchIn, 1, 2);
    fieldsLayout->setColumnStretch(1, 1);
    fieldsLayout->setRowStretch(2, 1);

    m_pages->addTab(contextPage, QStringLiteral("[F2] - Pesquisa por Contexto"));
    m_pages->addTab(fieldsPage, QStringLiteral("[F3] - Pesquisa por Campos"));

    presentation::QueryModel *model = m_presenter.model();
    widgets::setCaptions(*model, kColumns);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setModel(model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setSectionsMovable(true);
    // The filter sees the grid's key presses before the view does, which lets eventFilter() turn
    // Enter into a choice.
    m_grid->installEventFilter(this);
    new widgets::GridLayoutKeeper(m_grid, QStringLiteral("Grid"),
                                  widgets::tableArrangement(*m_presenter.model(), kColumns, 40, 280));
    // Enter belongs to the edits and the grid, never to a default button.
    for (QPushButton *button : {m_cancel, m_select})
        button->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_onlyActive);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_select);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    m_pages->setFixedHeight(m_pages->sizeHint().height());
    resize(820, 520);

    // The index is cast straight to Page, so the order of the addTab() calls must match the enum.
    // The way back through pageChanged ends by itself, as QTabWidget signals currentChanged only
    // when the index differs.
    connect(m_pages, &QTabWidget::currentChanged, this,
            [this](int index) { m_presenter.setPage(CustomerSearchPresenter::Page(index)); });
    // Unlike currentChanged, this also fires for the tab already in front, so a click there moves
    // the focus too. The index is -1 when the click hits no tab.
    connect(m_pages, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            applyFocus(m_presenter.focusForPage(CustomerSearchPresenter::Page(index)));
    });
    connect(&m_presenter, &CustomerSearchPresenter::pageChanged, this,
            [this] { m_pages->setCurrentIndex(int(m_presenter.page())); });
    connect(m_contextEdit, &QLineEdit::textChanged, &m_presenter, &CustomerSearchPresenter::setContextText);
    connect(m_fieldEdit, &QLineEdit::textChanged, &m_presenter, &CustomerSearchPresenter::setFieldText);
    connect(m_onlyActive, &QCheckBox::toggled, &m_presenter, &CustomerSearchPresenter::setOnlyActive);
    // Index -1 is the combo with nothing chosen and becomes an empty optional; showState() maps it
    // back the same way.
    connect(m_searchType, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            m_presenter.setSearchType(std::nullopt);
        else
            m_presenter.setSearchType(SearchType(m_searchType->itemData(index).toInt()));
    });
    connect(&m_presenter, &CustomerSearchPresenter::fieldCaptionChanged, this,
            [this] { m_fieldCaption->setText(m_presenter.fieldCaption()); });
    connect(m_searchIn, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_presenter.setSearchIn(SearchIn(index)); });
    connect(m_contextEdit, &QLineEdit::returnPressed, this, [this] { applyFocus(m_presenter.searchContext()); });
    connect(m_fieldEdit, &QLineEdit::returnPressed, this, [this] { applyFocus(m_presenter.searchFields()); });
    connect(m_grid, &QTableView::doubleClicked, this, [this] { selectCurrent(); });
    connect(m_select, &QPushButton::clicked, this, &CustomerSearchDialog::selectCurrent);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto key = [this](Qt::Key key, auto slot) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    // The page is set before the focus so that the tab can come forward through pageChanged first;
    // a widget on a hidden page cannot take the keyboard.
    key(Qt::Key_F2, [this] {
        m_presenter.setPage(CustomerSearchPresenter::Page::Contexto);
        applyFocus(m_presenter.focusForPage(CustomerSearchPresenter::Page::Contexto));
    });
    key(Qt::Key_F3, [this] {
        m_presenter.setPage(CustomerSearchPresenter::Page::Campos);
        applyFocus(m_presenter.focusForPage(CustomerSearchPresenter::Page::Campos));
    });
    key(Qt::Key_F4, [this] {
        if (m_presenter.page() == CustomerSearchPresenter::Page::Contexto)
            applyFocus(CustomerSearchPresenter::Focus::ContextEdit);
    });
    // Runs the same search as Enter in the field edit, but from wherever the focus is. On the
    // context page the key does nothing.
    key(Qt::Key_F5, [this] {
        if (m_presenter.page() == CustomerSearchPresenter::Page::Campos)
            applyFocus(m_presenter.searchFields());
    });

    // Restoring comes after the connections and showState() last, so the widgets end up with the
    // restored values whether or not the presenter signalled them.
    m_presenter.restore(m_form);
    widgets::restoreWindowLayout(*this, m_form);
    showState();
}

CustomerSearchDialog::~CustomerSearchDialog() = default;

void CustomerSearchDialog::showState()
{
    m_pages->setCurrentIndex(int(m_presenter.page()));
    // Setting an equal text would still clear the selection and the undo history and move the
    // cursor to the end, so it is skipped.
    if (m_contextEdit->text() != m_presenter.contextText())
        m_contextEdit->setText(m_presenter.contextText());
    if (m_fieldEdit->text() != m_presenter.fieldText())
        m_fieldEdit->setText(m_presenter.fieldText());
    m_onlyActive->setChecked(m_presenter.onlyActive());
    const std::optional<SearchType> type = m_presenter.searchType();
    m_searchType->setCurrentIndex(type ? m_searchType->findData(int(*type)) : -1);
    m_searchIn->setCurrentIndex(int(m_presenter.searchIn()));
    m_fieldCaption->setText(m_presenter.fieldCaption());
}

void CustomerSearchDialog::showEvent(QShowEvent *event)
{
    // The callers set the text and ran the search after this was built.
    showState();
    QDialog::showEvent(event);
    // The place is corrected at the first show; when the dialog is shown again it stays where the
    // user left it.
    if (!m_shownOnce) {
        m_shownOnce = true;
        // virtualSize() spans the monitors joined to this screen, so the limit is not the edge of
        // a single monitor. Without a screen the position stays as it is.
        const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (screen)
            move(keptOnDesktop(pos(), screen->virtualSize()));
    }
    if (m_presenter.focusWhenShown() == CustomerSearchPresenter::Focus::Grid)
        applyFocus(CustomerSearchPresenter::Focus::Grid);
    else
        applyFocus(m_presenter.focusWhenShown());
}

void CustomerSearchDialog::applyFocus(CustomerSearchPresenter::Focus focus)
{
    using Focus = CustomerSearchPresenter::Focus;
    switch (focus) {
    case Focus::Unchanged:
        return;
    case Focus::Grid:
        // A cell that is already current is kept. Otherwise the first row becomes current, in the
        // column shown leftmost: the user may drag columns, so visual position 0 is translated to
        // its logical index. With no rows the grid gets the focus without a current cell.
        if (!m_grid->currentIndex().isValid() && m_presenter.model()->rowCount() > 0)
            m_grid->setCurrentIndex(m_presenter.model()->index(0, m_grid->horizontalHeader()->logicalIndex(0)));
        m_grid->setFocus(Qt::OtherFocusReason);
        return;
    case Focus::ContextEdit:
        m_contextEdit->setFocus(Qt::OtherFocusReason);
        m_contextEdit->selectAll();
        return;
    case Focus::FieldEdit:
        m_fieldEdit->setFocus(Qt::OtherFocusReason);
        m_fieldEdit->selectAll();
        return;
    case Focus::SearchType:
        m_searchType->setFocus(Qt::OtherFocusReason);
        return;
    }
}

// Shared end of the double click, the button and Enter in the grid. With no current cell the
// presenter gets row -1, and the dialog stays open when select() returns false.
void CustomerSearchDialog::selectCurrent()
{
    const QModelIndex current = m_grid->currentIndex();
    if (m_presenter.select(current.isValid() ? current.row() : -1))
        accept();
}

bool CustomerSearchDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return is the main key and Enter the one on the keypad. The event is consumed even when
        // nothing was chosen, so it goes no further to the view or the dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            selectCurrent();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// accept() and reject() both end here, so cancelling remembers the state as well. The layout is
// saved before QDialog::done() hides the window. The target can be cleared at this point because
// selectCurrent() calls select() before accept().
void CustomerSearchDialog::done(int result)
{
    m_presenter.save(m_form);
    widgets::saveWindowLayout(*this, m_form);
    m_presenter.clearTarget();
    QDialog::done(result);
}

QPoint keptOnDesktop(QPoint position, QSize desktop)
{
    // The lower bound is applied last, so a desktop smaller than the margin gives 0 and not a
    // negative place. On 1920 x 1080 a position of (1900, 1000) becomes (1755, 920), and (-50, 30)
    // becomes (0, 30).
    const int left = std::max(0, std::min(position.x(), desktop.width() - 165));
    const int top = std::max(0, std::min(position.y(), desktop.height() - 160));
    return {left, top};
}

bool openCustomerSearch(QWidget *parent, store::Database &db, MessageService &messages, store::Settings &settings,
                        const QString &text, SelectionTarget target)
{
    // Declared before the dialog so that it is destroyed after it. prepareCustomerSearch() has to
    // follow the dialog's constructor, which restores the remembered state and could otherwise
    // replace the caller's text.
    CustomerSearchPresenter presenter(db, messages);
    CustomerSearchDialog dialog(presenter, settings, parent);
    prepareCustomerSearch(presenter, text, std::move(target));
    return dialog.exec() == QDialog::Accepted;
}

} // namespace fv::customers::ui
