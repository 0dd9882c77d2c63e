/*
 * Shows the customer list: a toolbar with the direct search, a result grid with a grouped tree as
 * its alternative, and a side panel of filters. The presenter holds the options, the filter and
 * the result; the window copies them to its widgets in the show methods and sends user changes
 * back in the read methods. The shared flag m_showing separates the two directions, so filling a
 * widget is not taken for a user's change. Searches answer with the place where the focus should
 * go. Layout and choices are restored at creation and first show, and saved on closing.
 */
#include "customers/ui/customerlistwindow.h"

#include "presentation/querymodel.h"
#include "store/settings.h"
#include "widgets/checkcombo.h"
#include "widgets/gridcolumns.h"
#include "widgets/groupingbar.h"
#include "widgets/resultgrid.h"
#include "widgets/screenlayout.h"
#include "widgets/toolbarkeys.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace fv::customers::ui {

namespace {

// Column captions of the grid, in the grid's default order; the "Clientes"
// band (code and name) stays at the left.
using widgets::GridColumn;
// The order matters beyond the default layout: the first kFrozenColumns entries are the ones fixed
// at the left. A column put before "nome" would push it out of that band.
constexpr GridColumn kColumns[] = {
    {u"codigo", u"Código"},
    {u"nome", u"Nome"},
    {u"apelido", u"Apelido"},
    {u"cliente", u"Cliente"},
    {u"ativo", u"Ativo"},
    {u"TipoPessoa", u"Pessoa"},
    {u"Categoria", nullptr},
    {u"endereco", u"Endereço"},
    {u"logrcomplemento", u"Complemento"},
    {u"bairro", u"Bairro"},
    {u"cidade", u"Cidade"},
    {u"cep", u"CEP"},
    {u"uf", u"UF"},
    {u"fone1", u"Fone"},
    {u"fone2", u"Fone2"},
    {u"cel", u"Cel"},
    {u"cnpj", u"CNPJ/CPF"},
    {u"cgf", u"I.E."},
    {u"im", u"I.M."},
    {u"email", u"e-mail"},
    {u"www", u"Site"},
    {u"vendedor", u"Vendedor"},
    {u"grupo", u"Grupo"},
    {u"itinerario", u"Rota"},
    {u"tabela", u"Tabela"},
    {u"datacadastro", u"Cliente Desde"},
    {u"desconto", u"Descto Padrão"},
    {u"tp_cliente", u"Situação Tributária"},
    {u"SuspensaoIPI", u"Suspensão IPI"},
    {u"IsencaoPisCofins", u"Isenção PIS/COFINS"},
    {u"ReterISS", u"Reter ISS"},
    {u"formapgto", u"Forma Pgto"},
    {u"CondicaoPagamento", u"Cond Pgto"},
    {u"CodigoPalm", nullptr},
    {u"CPSimplesNacional", u"Simples Nacional"},
    {u"portador", u"Portador"},
    {u"obrigacaoadm", u"OAdm"},
    {u"ExibirJurosSugestivos", u"Cobrar Juros"},
};
// Counts entries from the start of kColumns: with 2, "codigo" and "nome" are fixed.
constexpr int kFrozenColumns = 2;
// Columns that show the description of their code.
constexpr const char16_t *kLookupColumns[] = {u"vendedor",          u"grupo",   u"itinerario", u"tabela", u"formapgto",
                                              u"CondicaoPagamento", u"portador"};

using widgets::utf16;

// The button has no parent yet; the group box takes it when its layout receives it.
QRadioButton *radio(const char16_t *text)
{
    return new QRadioButton(utf16(text));
}

} // namespace

// The grid with the "Clientes" band fixed at the left.
class CustomerGrid : public widgets::FrozenGrid {
public:
    using FrozenGrid::FrozenGrid;
};

// The order of the steps counts. The panels are built first, because bind() and the show methods
// use their widgets without checking them. The signals are connected before the presenter creates
// and restores its state, so what it announces meanwhile reaches the screen. Only then are the
// widgets filled and the count of the result started.
CustomerListWindow::CustomerListWindow(CustomerListPresenter &presenter, store::Settings &settings, QWidget *parent)
    : QWidget(parent), m_presenter(presenter), m_form(settings, CustomerListPresenter::kFormKey)
{
    setWindowTitle(QStringLiteral("Cadastro de Clientes"));
    setObjectName(QStringLiteral("FRMClientes"));
    presentation::QueryModel *model = m_presenter.model();
    widgets::setCaptions(*model, kColumns);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(2);
    // The grid panel comes before the filter panel, which copies the style of the grid's title.
    body->addWidget(buildGridPanel(), 1);
    body->addWidget(buildFilterPanel());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(buildToolbar());
    layout->addLayout(body, 1);
    resize(1000, 600);

    bind();
    m_presenter.create();
    // The end of creation: what the screen remembers.
    m_presenter.restore(m_form);
    // Restoring the layout after bind() and create() lets the keeper's `applied` signal, connected
    // in buildGridPanel(), set the lookup and the fixed columns.
    m_gridLayout->restore(m_form);
    showLists();
    showOptions();
    showFilter();
    m_contextEdit->setText(m_presenter.contextText());
    showResult();
}

CustomerListWindow::~CustomerListWindow() = default;

// The conversion to QTableView needs the full definition of CustomerGrid, which stands above.
QTableView *CustomerListWindow::grid() const
{
    return m_grid;
}

QWidget *CustomerListWindow::buildToolbar()
{
    auto *toolbar = new QToolBar;
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_new = toolbar->addAction(QStringLiteral("&Novo"));
    m_refresh = toolbar->addAction(QStringLiteral("&Refresh"));

    auto *options = new QMenu(this);
    QMenu *direct = options->addMenu(QStringLiteral("Parâmetros da Pesquisa direta"));
    m_ativos = direct->addAction(QStringLiteral("Ativos"));
    m_ativos->setCheckable(true);
    QMenu *fields = options->addMenu(QStringLiteral("Campos da Pesquisa"));
    // The position of each action is its meaning: showOptions() and readOptions() address them by
    // index, so 0 is CPF/CNPJ, 2 is "Nome" and 4 is "Cidade". A new or moved caption must be
    // followed in both.
    for (const char16_t *caption : {u"CPF/CNPJ", u"I.E.", u"Nome", u"Apelido", u"Cidade"}) {
        QAction *action = fields->addAction(utf16(caption));
        action->setCheckable(true);
        m_fieldActions.append(action);
    }
    QMenu *grid = options->addMenu(QStringLiteral("Opções do Grid"));
    // The four display items are made by a shared helper; their actions are kept here because
    // bind() connects them and the option methods read and set them.
    const widgets::GridDisplayItems display = widgets::addGridDisplayItems(*grid);
    m_grouping = display.grouping;
    m_footerOption = display.footer;
    m_gridTitleOption = display.gridTitle;
    m_filterTitleOption = display.searchTitle;
    m_optionsButton = widgets::addOptionsButton(*toolbar, options);
    m_close = toolbar->addAction(QStringLiteral("&Fechar"));
    widgets::bindToolbarKeys(*toolbar, *this);
    toolbar->addSeparator();

    auto *box = new QGroupBox(QStringLiteral("[F4] Pesquisa por..."));
    m_contextEdit = new QLineEdit;
    m_contextEdit->setObjectName(QStringLiteral("EdtContexto"));
    m_contextEdit->setMinimumWidth(420);
    m_contextEdit->setClearButtonEnabled(true);
    auto *boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(6, 2, 6, 4);
    boxLayout->addWidget(m_contextEdit);
    toolbar->addWidget(box);
    return toolbar;
}

// Puts the result grid, its grouped tree and the footer into one panel. The same query model feeds
// the grid and supplies the column numbers used for the footer and for opening grouped rows.
QWidget *CustomerListWindow::buildGridPanel()
{
    m_grid = new CustomerGrid;
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setModel(m_presenter.model());
    // The cells keep their codes and the delegate asks the presenter for the description when it
    // needs one. Which columns are treated this way is set later, when a layout is applied.
    auto *delegate = new widgets::LookupCellDelegate(
        [this](const QString &column, const QVariant &code) { return m_presenter.lookupDescription(column, code); },
        m_grid);
    m_grid->setItemDelegate(delegate);
    widgets::setUpResultGrid(*m_grid, kFrozenColumns);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lets eventFilter() turn Enter into opening the customer; the grouped tree gets the same
    // filter below.
    m_grid->installEventFilter(this);
    m_grid->bindFrozen();

    m_footer = new QLabel;
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->setFrameShape(QFrame::StyledPanel);
    m_footer->setMinimumHeight(20);
    // The bands: "Clientes" over the fixed columns, "Dados" over the rest.
    const widgets::ResultPanel panel = widgets::buildResultPanel(
        QStringLiteral("Cadastro de Clientes"), QStringLiteral("Clientes"), m_grid, m_footer, [this](int) {
            // The count stands under the "Nome" column, which never scrolls.
            const int nome = m_presenter.model()->columnIndex(u"nome");
            // The position is measured in the fixed view, where "nome" is shown. A missing column
            // counts as 0, and a negative position is raised to 0 below. With a row header 30 wide
            // and the column at 60, the text starts at 30 + 60 + 4 = 94.
            const int left = nome < 0 ? 0 : m_grid->frozenView()->columnViewportPosition(nome);
            m_footer->setContentsMargins(m_grid->verticalHeader()->width() + std::max(left, 0) + 4, 0, 0, 0);
        });
    m_gridTitle = panel.title;
    m_groupingBar = panel.groupingBar;
    m_groupedGrid = panel.groupedView;
    m_groupedGrid->installEventFilter(this);

    const auto arrangeDefault = widgets::tableArrangement(*m_presenter.model(), kColumns, 50, 260);
    // The default arrangement is passed to the keeper as a function, so it can be run when it is
    // needed. The keeper both restores and saves the grid's layout under the name "Grid".
    m_gridLayout = new widgets::GridLayoutKeeper(m_grid, QStringLiteral("Grid"), arrangeDefault);
    // The delegate's columns and the fixed ones are worked out from column names against the model
    // each time a layout has been applied, so neither depends on column numbers remembered from
    // before.
    connect(m_gridLayout, &widgets::GridLayoutKeeper::applied, this, [this, delegate] {
        presentation::QueryModel *model = m_presenter.model();
        delegate->bindColumns(*model, kLookupColumns);
        m_grid->setFrozenColumns(widgets::columnsOf(*model, std::span(kColumns).first(kFrozenColumns)));
    });
    return panel.panel;
}

// Makes a narrow toggle button and, beside it, the panel that it opens. The widgets for lists and
// radio groups are stored in maps keyed by FilterList and RadioGroup, which is how the show and
// read methods find them again.
QWidget *CustomerListWindow::buildFilterPanel()
{
    auto *side = new QWidget;
    m_filterToggle = new QToolButton;
    m_filterToggle->setCheckable(true);
    m_filterToggle->setToolTip(QStringLiteral("Opções e Filtros da Pesquisa"));
    m_filterToggle->setArrowType(Qt::LeftArrow);
    // Lets the button stretch over the whole height of the screen while its width stays fixed.
    m_filterToggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    m_filterPanel = new QWidget;
    m_filterPanel->setObjectName(QStringLiteral("dxDockPanel1"));
    m_filterTitle = new QLabel(QStringLiteral("Opções e Filtros da Pesquisa"));
    // Reads the grid title's style, so buildGridPanel() must have run already.
    m_filterTitle->setStyleSheet(m_gridTitle->styleSheet());

    auto *content = new QWidget;
    auto *form = new QVBoxLayout(content);
    form->setContentsMargins(4, 4, 4, 4);

    auto *lists = new QGridLayout;
    const std::pair<FilterList, const char16_t *> listCaptions[] = {{FilterList::Grupo, u"Grupo"},
                                                                    {FilterList::Uf, u"UF"},
                                                                    {FilterList::Cidade, u"Cidade"},
                                                                    {FilterList::Rota, u"Rota"},
                                                                    {FilterList::Vendedor, u"Vendedor"}};
    int row = 0;
    for (const auto &[list, caption] : listCaptions) {
        auto *check = new QCheckBox(utf16(caption));
        auto *combo = new widgets::CheckCombo;
        // Both maps use the same key, which pairs the tick that turns a filter on with the list of
        // its codes.
        m_listChecks.insert(list, check);
        m_lists.insert(list, combo);
        lists->addWidget(check, row, 0);
        lists->addWidget(combo, row, 1);
        ++row;
    }
    m_dataInicialCheck = new QCheckBox(QStringLiteral("Cadastrados de"));
    m_dataFinalCheck = new QCheckBox(QStringLiteral("Cadastrados até"));
    m_dataInicial = new QDateEdit;
    m_dataFinal = new QDateEdit;
    for (QDateEdit *date : {m_dataInicial, m_dataFinal}) {
        date->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setCalendarPopup(true);
        // Today is just a starting value: showFilter() replaces it when the filter holds a valid
        // date, and leaves it standing otherwise.
        date->setDate(QDate::currentDate());
    }
    // Five lists came before, so `row` is 5 here and the two dates take rows 5 and 6.
    lists->addWidget(m_dataInicialCheck, row, 0);
    lists->addWidget(m_dataInicial, row++, 1);
    lists->addWidget(m_dataFinalCheck, row, 0);
    lists->addWidget(m_dataFinal, row++, 1);
    lists->setColumnStretch(1, 1);
    form->addLayout(lists);

    auto addGroup = [&](RadioGroup group, const char16_t *title, std::initializer_list<const char16_t *> items) {
        auto *box = new QGroupBox(utf16(title));
        auto *buttons = new QButtonGroup(box);
        auto *grid = new QGridLayout(box);
        grid->setContentsMargins(6, 2, 6, 2);
        grid->setVerticalSpacing(0);
        int id = 0;
        for (const char16_t *item : items) {
            QRadioButton *button = radio(item);
            buttons->addButton(button, id);
            grid->addWidget(button, id / 2, id % 2);
            ++id;
        }
        m_radios.insert(group, buttons);
        m_radioBoxes.insert(group, box);
        form->addWidget(box);
    };
    // The buttons' ids are the presenter's enumerations.
    addGroup(RadioGroup::TipoCadastro, u"Tipo Cadastro", {u"Clientes", u"Fornecedores", u"Todos"});
    addGroup(RadioGroup::SituacaoFinanceira, u"Situação Financeira", {u"Apenas Clientes em atraso", u"Todos"});
    addGroup(RadioGroup::TipoPessoa, u"Tipo Pessoa", {u"Jurídica", u"Física", u"Outros", u"Todos"});
    addGroup(RadioGroup::SituacaoTributaria, u"Situação Tributária",
             {u"Cons Final", u"Revenda", u"Indústria", u"Todos"});
    addGroup(RadioGroup::TipoCliente, u"Tipo Cliente", {u"Cliente", u"Agregado", u"Todos"});
    addGroup(RadioGroup::Situacao, u"Situação", {u"Ativo", u"Inativo", u"Todos"});
    // "Apenas Clientes em atraso" reads long: one button a line.
    if (auto *grid = qobject_cast<QGridLayout *>(m_radioBoxes.value(RadioGroup::SituacaoFinanceira)->layout())) {
        QWidget *todos = m_radios.value(RadioGroup::SituacaoFinanceira)->button(1);
        grid->removeWidget(todos);
        grid->addWidget(todos, 1, 0);
    }

    m_searchButton = new QPushButton(QStringLiteral("Pesquisar"));
    form->addWidget(m_searchButton);
    form->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *panelLayout = new QVBoxLayout(m_filterPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(m_filterTitle);
    panelLayout->addWidget(scroll, 1);
    // The horizontal scroll bar is off, so the panel must be wide enough for its content and the
    // vertical bar together: a content of 220 and a bar of 16 give 220 + 16 + 4 = 240. The width
    // is set once, from the size hints at this moment.
    m_filterPanel->setFixedWidth(content->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() + 4);
    m_filterPanel->hide();

    auto *layout = new QHBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_filterToggle);
    layout->addWidget(m_filterPanel);
    // Connected after the panel has been hidden and while the button is unchecked, so both start
    // in the closed state.
    connect(m_filterToggle, &QToolButton::toggled, this, &CustomerListWindow::setFilterPanelOpen);
    return side;
}

// Connects widgets and presenter in both directions. It needs the toolbar and both panels to
// exist, and it is called once; a second call would double the connections.
void CustomerListWindow::bind()
{
    connect(m_new, &QAction::triggered, &m_presenter, &CustomerListPresenter::newCustomer);
    connect(m_refresh, &QAction::triggered, &m_presenter, &CustomerListPresenter::refresh);
    connect(m_close, &QAction::triggered, this, &CustomerListWindow::closeScreen);
    for (QAction *action : m_fieldActions)
        connect(action, &QAction::toggled, this, &CustomerListWindow::readOptions);
    for (QAction *action : {m_ativos, m_grouping, m_footerOption, m_gridTitleOption, m_filterTitleOption})
        connect(action, &QAction::toggled, this, &CustomerListWindow::readOptions);
    connect(&m_presenter, &CustomerListPresenter::optionsChanged, this, &CustomerListWindow::showOptions);

    // Reports changes made by setText() as well as typing, so the presenter's text follows the
    // field in both cases.
    connect(m_contextEdit, &QLineEdit::textChanged, &m_presenter, &CustomerListPresenter::setContextText);
    connect(m_contextEdit, &QLineEdit::returnPressed, this, [this] { applyFocus(m_presenter.searchContext()); });

    for (QCheckBox *check : m_listChecks)
        connect(check, &QCheckBox::toggled, this, &CustomerListWindow::readFilter);
    for (widgets::CheckCombo *list : m_lists)
        connect(list, &widgets::CheckCombo::checkedCodesChanged, this, &CustomerListWindow::readFilter);
    for (QCheckBox *check : {m_dataInicialCheck, m_dataFinalCheck})
        connect(check, &QCheckBox::toggled, this, &CustomerListWindow::readFilter);
    for (QDateEdit *date : {m_dataInicial, m_dataFinal})
        connect(date, &QDateEdit::dateChanged, this, &CustomerListWindow::readFilter);
    // Choosing a button in an exclusive group toggles two of them, the old one off and the new one
    // on. Reading only for the one turned on makes a single choice cause a single reading.
    for (QButtonGroup *group : m_radios)
        connect(group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
            if (checked)
                readFilter();
        });
    connect(&m_presenter, &CustomerListPresenter::filterChanged, this, &CustomerListWindow::showFilter);
    // New city choices need the lists refilled, not just ticked again; showLists() ends by showing
    // the filter too.
    connect(&m_presenter, &CustomerListPresenter::citiesChanged, this, &CustomerListWindow::showLists);

    // Shared by the "Pesquisar" button and F5, so both search by the filter panel. Enter in the
    // text field runs the other search, by the typed text.
    auto search = [this] { applyFocus(m_presenter.searchFilter()); };
    connect(m_searchButton, &QPushButton::clicked, this, search);
    auto *f4 = new QShortcut(QKeySequence(Qt::Key_F4), this);
    // Limits the key to when the focus is in this screen or one of its children; other screens of
    // the same window keep their own F4. F5 below is limited in the same way.
    f4->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f4, &QShortcut::activated, this, [this] { applyFocus(CustomerListPresenter::Focus::ContextEdit); });
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, search);

    // A row of the grid is a row of the presenter's model, so its number is enough. Rows of the
    // grouped tree are numbered within their group, so openGrouped() goes by the customer code
    // instead.
    connect(m_grid, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { m_presenter.openCustomer(index.row()); });
    connect(m_groupedGrid, &QTreeView::doubleClicked, this, &CustomerListWindow::openGrouped);
    connect(&m_presenter, &CustomerListPresenter::resultChanged, this, &CustomerListWindow::showResult);
    // Fills the footer that showResult() has emptied, once the model has news of the count.
    connect(m_presenter.model(), &presentation::QueryModel::counted, this,
            [this] { m_footer->setText(m_presenter.footerText()); });
}

bool CustomerListWindow::isFilterPanelOpen() const
{
    // Asks whether the panel would show if this screen were shown. The answer is therefore right
    // even while the screen itself is still hidden, when isVisible() would be false.
    return m_filterPanel->isVisibleTo(const_cast<CustomerListWindow *>(this));
}

void CustomerListWindow::setFilterPanelOpen(bool open)
{
    m_filterPanel->setVisible(open);
    m_filterToggle->setArrowType(open ? Qt::RightArrow : Qt::LeftArrow);
    // This method is called by the button's own signal and also by applyFocus(). In the second
    // case checking the button would emit `toggled` and call the method again; the blocker
    // prevents that and lasts to the end of the function.
    const QSignalBlocker blocker(m_filterToggle);
    m_filterToggle->setChecked(open);
}

// Copies the presenter's options to the menu items and then applies them to the hint and to the
// visible parts of the screen.
void CustomerListWindow::showOptions()
{
    const CustomerListOptions &options = m_presenter.options();
    // Each setChecked() that changes an item emits `toggled`, which leads to readOptions().
    // Without the flag, the first change would send back a mix of new and old items before the
    // rest had been set.
    m_showing = true;
    m_ativos->setChecked(options.ativos);
    // Must list the fields in the order in which buildToolbar() added their actions.
    const bool fields[] = {options.fields.cnpj, options.fields.cgf, options.fields.nome, options.fields.apelido,
                           options.fields.cidade};
    for (int i = 0; i < m_fieldActions.size(); ++i)
        m_fieldActions[i]->setChecked(fields[i]);
    m_grouping->setChecked(options.exibirAgrupar);
    m_footerOption->setChecked(options.exibirRodape);
    m_gridTitleOption->setChecked(options.exibirTituloGrid);
    m_filterTitleOption->setChecked(options.exibirTituloPesquisa);
    m_showing = false;

    m_contextEdit->setPlaceholderText(m_presenter.contextHint());
    m_contextEdit->setToolTip(m_presenter.contextHint());
    m_groupingBar->setVisible(options.exibirAgrupar);
    m_footer->setVisible(options.exibirRodape);
    m_gridTitle->setVisible(options.exibirTituloGrid);
    m_filterTitle->setVisible(options.exibirTituloPesquisa);
}

void CustomerListWindow::readOptions()
{
    if (m_showing)
        return;
    // Starts from a copy of the current options, so anything in them that has no item on this
    // screen is kept.
    CustomerListOptions options = m_presenter.options();
    options.ativos = m_ativos->isChecked();
    options.fields.cnpj = m_fieldActions[0]->isChecked();
    options.fields.cgf = m_fieldActions[1]->isChecked();
    options.fields.nome = m_fieldActions[2]->isChecked();
    options.fields.apelido = m_fieldActions[3]->isChecked();
    options.fields.cidade = m_fieldActions[4]->isChecked();
    options.exibirAgrupar = m_grouping->isChecked();
    options.exibirRodape = m_footerOption->isChecked();
    options.exibirTituloGrid = m_gridTitleOption->isChecked();
    options.exibirTituloPesquisa = m_filterTitleOption->isChecked();
    m_presenter.setOptions(options);
    // Shown again from the presenter, so the screen follows the options it now holds and the
    // visible parts change at once.
    showOptions();
}

// Replaces the choices of the five lists with the presenter's. The flag keeps signals from the
// refilling away from readFilter(), which could otherwise take half-filled lists for the user's
// selection.
void CustomerListWindow::showLists()
{
    m_showing = true;
    const std::pair<FilterList, const QList<ChoiceItem> *> sources[] = {
        {FilterList::Grupo, &m_presenter.grupoItems()},
        {FilterList::Uf, &m_presenter.ufItems()},
        {FilterList::Cidade, &m_presenter.cidadeItems()},
        {FilterList::Rota, &m_presenter.rotaItems()},
        {FilterList::Vendedor, &m_presenter.vendedorItems()}};
    for (const auto &[list, items] : sources) {
        QList<widgets::CheckCombo::Item> entries;
        for (const ChoiceItem &item : *items)
            entries.append({item.code, item.text});
        m_lists.value(list)->setItems(entries);
    }
    m_showing = false;
    // Ticks the filter's codes in the new entries. It comes after the flag is cleared because
    // showFilter() sets and clears the flag itself: it is a plain bool, not a counter, so a call
    // made earlier would end the protection too soon.
    showFilter();
}

// Copies the whole filter to the panel, including which controls can be used. It runs at creation,
// after each reading and whenever the presenter reports a change.
void CustomerListWindow::showFilter()
{
    const CustomerFilter &filter = m_presenter.filter();
    m_showing = true;
    const std::tuple<FilterList, bool, const QStringList *> lists[] = {
        {FilterList::Grupo, filter.grupoOn, &filter.grupos},
        {FilterList::Uf, filter.ufOn, &filter.ufs},
        {FilterList::Cidade, filter.cidadeOn, &filter.cidades},
        {FilterList::Rota, filter.rotaOn, &filter.rotas},
        {FilterList::Vendedor, filter.vendedorOn, &filter.vendedores}};
    for (const auto &[list, on, codes] : lists) {
        m_listChecks.value(list)->setChecked(on);
        m_lists.value(list)->setCheckedCodes(*codes);
        // A list can be used only while its tick is on, though its codes stay ticked when it is
        // off.
        m_lists.value(list)->setEnabled(on);
    }
    // Overrides what the loop has just set for the city, so it must stay after it. With the city
    // filter on but the city not available, the loop enables the list and these lines disable it
    // again.
    const bool cidade = m_presenter.cidadeEnabled();
    m_listChecks.value(FilterList::Cidade)->setEnabled(cidade);
    m_lists.value(FilterList::Cidade)->setEnabled(cidade && filter.cidadeOn);

    m_dataInicialCheck->setChecked(filter.dataInicialOn);
    m_dataFinalCheck->setChecked(filter.dataFinalOn);
    // An invalid date leaves the editor as it is, because a QDateEdit has no way to show an empty
    // date.
    if (filter.dataInicial.isValid())
        m_dataInicial->setDate(filter.dataInicial);
    if (filter.dataFinal.isValid())
        m_dataFinal->setDate(filter.dataFinal);
    m_dataInicial->setEnabled(filter.dataInicialOn);
    m_dataFinal->setEnabled(filter.dataFinalOn);

    // An id without a button leaves the group's present choice alone instead of dereferencing
    // null.
    auto check = [this](RadioGroup group, int id) {
        if (QAbstractButton *button = m_radios.value(group)->button(id))
            button->setChecked(true);
    };
    check(RadioGroup::TipoCadastro, int(filter.tipoCadastro));
    check(RadioGroup::SituacaoFinanceira, int(filter.situacaoFinanceira));
    check(RadioGroup::TipoPessoa, int(filter.tipoPessoa));
    check(RadioGroup::SituacaoTributaria, int(filter.situacaoTributaria));
    check(RadioGroup::TipoCliente, int(filter.tipoCliente));
    check(RadioGroup::Situacao, int(filter.situacao));
    // Whole boxes are disabled, which disables their buttons but keeps the choice made in them.
    const FilterGroupsEnabled enabled = m_presenter.groupsEnabled();
    m_radioBoxes.value(RadioGroup::SituacaoFinanceira)->setEnabled(enabled.situacaoFinanceira);
    m_radioBoxes.value(RadioGroup::TipoPessoa)->setEnabled(enabled.tipoPessoa);
    m_radioBoxes.value(RadioGroup::SituacaoTributaria)->setEnabled(enabled.situacaoTributaria);
    m_radioBoxes.value(RadioGroup::TipoCliente)->setEnabled(enabled.tipoCliente);
    m_radioBoxes.value(RadioGroup::Situacao)->setEnabled(enabled.situacao);
    m_showing = false;
}

// Gathers the whole panel at once, whichever widget changed, and hands it to the presenter.
// Beginning with a copy of the present filter keeps any part of it that the panel does not show.
void CustomerListWindow::readFilter()
{
    if (m_showing)
        return;
    CustomerFilter filter = m_presenter.filter();
    filter.grupoOn = m_listChecks.value(FilterList::Grupo)->isChecked();
    filter.ufOn = m_listChecks.value(FilterList::Uf)->isChecked();
    filter.cidadeOn = m_listChecks.value(FilterList::Cidade)->isChecked();
    filter.rotaOn = m_listChecks.value(FilterList::Rota)->isChecked();
    filter.vendedorOn = m_listChecks.value(FilterList::Vendedor)->isChecked();
    filter.grupos = m_lists.value(FilterList::Grupo)->checkedCodes();
    filter.ufs = m_lists.value(FilterList::Uf)->checkedCodes();
    filter.cidades = m_lists.value(FilterList::Cidade)->checkedCodes();
    filter.rotas = m_lists.value(FilterList::Rota)->checkedCodes();
    filter.vendedores = m_lists.value(FilterList::Vendedor)->checkedCodes();
    filter.dataInicialOn = m_dataInicialCheck->isChecked();
    filter.dataFinalOn = m_dataFinalCheck->isChecked();
    // The dates are read even when their ticks are off, so the filter keeps them for when they are
    // turned on. The flags above tell whether they count.
    filter.dataInicial = m_dataInicial->date();
    filter.dataFinal = m_dataFinal->date();
    // Needs a checked button in each group, since checkedId() gives -1 when there is none. The
    // filter shown at creation checks one for each value that has a button.
    filter.tipoCadastro = TipoCadastro(m_radios.value(RadioGroup::TipoCadastro)->checkedId());
    filter.situacaoFinanceira = SituacaoFinanceira(m_radios.value(RadioGroup::SituacaoFinanceira)->checkedId());
    filter.tipoPessoa = TipoPessoa(m_radios.value(RadioGroup::TipoPessoa)->checkedId());
    filter.situacaoTributaria = SituacaoTributaria(m_radios.value(RadioGroup::SituacaoTributaria)->checkedId());
    filter.tipoCliente = TipoCliente(m_radios.value(RadioGroup::TipoCliente)->checkedId());
    filter.situacao = Situacao(m_radios.value(RadioGroup::Situacao)->checkedId());
    m_presenter.setFilter(filter);
    // The presenter may hold something other than what was read, so the panel is filled from its
    // filter again. The flag keeps this from starting another reading.
    showFilter();
}

// Carries out the answer of a search. The filter values name the control that should receive the
// focus, and `Unchanged` leaves it where it is.
void CustomerListWindow::applyFocus(CustomerListPresenter::Focus focus)
{
    using Focus = CustomerListPresenter::Focus;
    QWidget *target = nullptr;
    switch (focus) {
    case Focus::Unchanged:
        return;
    case Focus::Grid:
        if (m_groupedGrid->isVisibleTo(this)) { // grouped: the tree stands in for the grid
            target = m_groupedGrid;
            break;
        }
        // With rows but no current cell, the first cell is made current so that the arrow keys and
        // Enter work at once. Columns can be moved, so logicalIndex(0) finds the one standing
        // first: if column 3 was dragged to the front, it gives 3. An empty result gets the focus
        // without a current cell.
        if (!m_grid->currentIndex().isValid() && m_presenter.model()->rowCount() > 0)
            m_grid->setCurrentIndex(m_presenter.model()->index(0, m_grid->horizontalHeader()->logicalIndex(0)));
        target = m_grid;
        break;
    case Focus::ContextEdit:
        target = m_contextEdit;
        // The old text is selected, so the next typing replaces it.
        m_contextEdit->selectAll();
        break;
    case Focus::DataInicial:
        target = m_dataInicial;
        break;
    case Focus::Uf:
        target = m_lists.value(FilterList::Uf);
        break;
    case Focus::Grupo:
        target = m_lists.value(FilterList::Grupo);
        break;
    case Focus::Vendedor:
        target = m_lists.value(FilterList::Vendedor);
        break;
    case Focus::Rota:
        target = m_lists.value(FilterList::Rota);
        break;
    }
    if (target != m_grid && target != m_contextEdit)
        setFilterPanelOpen(true);
    target->setFocus(Qt::OtherFocusReason);
}

// Empties the footer first, so the count of the previous result does not stand beside the new
// rows. The new text comes with the model's `counted` signal.
void CustomerListWindow::showResult()
{
    // Counting a broad result reads all of it: the first screen of rows is
    // painted first, and the count goes on between events.
    m_footer->clear();
    m_presenter.model()->countInSlices();
}

void CustomerListWindow::openCurrent()
{
    // Without a current cell the presenter is told -1 instead of a row.
    m_presenter.openCustomer(m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1);
}

// A customer's row under its group; a group's own row opens nothing.
void CustomerListWindow::openGrouped(const QModelIndex &index)
{
    // Groups are the top level of the tree, so a row without a parent is a group.
    if (!index.isValid() || !index.parent().isValid())
        return;
    // The column number comes from the query model and is used in the tree, so both must keep
    // their columns in the same order. The edit role asks for the value itself, not for the text
    // shown in the cell.
    const int codigo = m_presenter.model()->columnIndex(u"codigo");
    m_presenter.openCustomerCode(index.siblingAtColumn(codigo).data(Qt::EditRole).toString());
}

// Sends Enter, from the main keys or the keypad, to the opening method that fits the view which
// received it. The event is consumed, so the view does not act on it as well; other keys go on to
// the view.
bool CustomerListWindow::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_grid || watched == m_groupedGrid) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_grid)
                openCurrent();
            else
                openGrouped(m_groupedGrid->currentIndex());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CustomerListWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show event comes each time the screen reappears, for example after being minimized. Later
    // ones must not undo a new window size or take the focus from where the user left it.
    if (m_layoutRestored)
        return;
    m_layoutRestored = true;
    // Done here and not in the constructor, because the window that holds the screen is known once
    // the screen has been put in its place.
    widgets::restoreWindowLayout(widgets::screenWindow(*this), m_form);
    m_contextEdit->setFocus(Qt::OtherFocusReason); // the search is typed first
}

void CustomerListWindow::closeScreen()
{
    widgets::closeScreen(*this);
}

// Writes to the same settings form that the constructor and showEvent() read: the window layout,
// the presenter's state and the grid's columns. All of it is saved before the base class handles
// the event, while the widgets still exist.
void CustomerListWindow::closeEvent(QCloseEvent *event)
{
    widgets::saveScreenLayout(*this, m_form);
    m_presenter.save(m_form);
    m_gridLayout->save(m_form);
    QWidget::closeEvent(event);
}

} // namespace fv::customers::ui
