/*
 * Shows the orders in a grid with a toolbar, a strip of quick filters and a side search panel, and
 * leaves searching, filtering and opening orders to the presenter. The read methods gather the
 * widgets' state into one struct and hand it over; the show methods paint the presenter's state
 * back. While widgets are being painted m_showing is set, so the signals this causes are not taken
 * for user input. The widgets are built first, then bind() connects them, and only then is the
 * presenter created and its remembered state restored.
 */
#include "orders/ui/orderslistwindow.h"

#include "lookups/lookupmodule.h"
#include "orders/ui/situationicons.h"
#include "store/settings.h"
#include "widgets/checkcombo.h"
#include "widgets/columnfooter.h"
#include "widgets/enternavigation.h"
#include "widgets/screenlayout.h"
#include "widgets/toolbarkeys.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStylePainter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <utility>

namespace fv::orders::ui {

namespace {

using Kind = OrderColumn::Kind;
using PanelList = OrdersListWindow::PanelList;

// The key of the side panel's width in m_form. The constructor reads it and closeEvent writes it,
// so both have to use the same text.
const QString kPanelWidth = QStringLiteral("PainelPesquisa/Largura");
// In pixels, for when no width is remembered yet. setPanelOpen may still widen it to the panel's
// minimum.
constexpr int kDefaultPanelWidth = 250;

// The panel's check-combos show the short codes of the ticked items; the
// whole texts stay in the list and in the tooltip.
class ShortCodeCombo : public widgets::CheckCombo {
public:
    using CheckCombo::CheckCombo;

protected:
    // Replaces the base class's painting altogether. The style option is filled as for any combo
    // and then its text is swapped for the codes: with 1 and 3 ticked the box reads "1, 3", with
    // nothing ticked it is blank. Only the drawing differs; the combo's own text and items are not
    // touched.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.currentText = checkedCodes().join(QStringLiteral(", "));
        option.currentIcon = {};
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

// A lookup's rows as the items of a panel list: "code-description", or
// "description-code" for the sellers, whose name is what the user knows.
QList<widgets::CheckCombo::Item> lookupItems(lookups::LookupModule &lookups, Tabela member, bool descriptionFirst)
{
    QList<widgets::CheckCombo::Item> items;
    // A lookup without a model yields an empty list, so the panel gets a combo with nothing to
    // tick.
    const lookups::LookupModel *model = lookups.model(member);
    if (!model)
        return items;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString code = model->codeAt(row).toString();
        const QString description = model->descriptionAt(row);
        // The bare code always comes first in the item, whichever way the text reads: code 7 with
        // the description Maria gives {7, "7-Maria"}, or {7, "Maria-7"} when descriptionFirst is
        // set.
        items.append({code, descriptionFirst ? description + u'-' + code : code + u'-' + description});
    }
    return items;
}

// A grid's first layout: each column as wide as its caption and the values it
// usually holds, the hidden ones hidden.
void arrangeColumns(QHeaderView &header, const QList<OrderColumn> &columns)
{
    const QFontMetrics metrics(header.font());
    for (int i = 0; i < columns.size(); ++i) {
        const OrderColumn &column = columns.at(i);
        // The starting width in pixels, which the kinds with a sample text can only raise. A
        // caption of 40 pixels gives 64; if the date sample measures 70, the column takes max(64,
        // 86) = 86.
        int width = metrics.horizontalAdvance(column.caption) + 24;
        switch (column.kind) {
        case Kind::Tick:
        case Kind::Printed:
        case Kind::Emailed:
            // Fixed, however long the caption is. It must not drop below the header's minimum
            // section size, which buildGrid lowers to 20, or the header would enlarge it.
            width = 26;
            break;
        case Kind::Situacao:
            // Leaves room for the caption of a pending transmission, even under a shorter column
            // caption.
            width = std::max(width, metrics.horizontalAdvance(pendingTransmissionCaption()) + 34);
            break;
        case Kind::Date:
            width = std::max(width, metrics.horizontalAdvance(QStringLiteral("00/00/0000")) + 16);
            break;
        case Kind::DateTime:
            width = std::max(width, metrics.horizontalAdvance(QStringLiteral("00/00/0000 00:00")) + 16);
            break;
        case Kind::Money:
        case Kind::Weight:
            width = std::max(width, metrics.horizontalAdvance(QStringLiteral("000.000,00")) + 16);
            break;
        case Kind::Lookup:
            width = std::max(width, 120);
            break;
        case Kind::Text:
            // "Nome" is set to 230 outright, while the other two named fields get at least 130.
            // Other text columns keep the width taken from their caption.
            if (column.field == u"Nome")
                width = 230;
            else if (column.field == u"Apelido" || column.field == u"Cidade")
                width = std::max(width, 130);
            break;
        }
        // Hidden columns are given a width as well, so they have a sensible one should they be
        // shown.
        header.resizeSection(i, width);
        header.setSectionHidden(i, column.hidden);
    }
}

} // namespace

// The presenter is used by reference up to closeEvent, so it has to outlive the window.
OrdersListWindow::OrdersListWindow(OrdersListPresenter &presenter, store::Settings &settings,
                                   CustomerSearch customerSearch, QWidget *parent)
    : QWidget(parent), m_presenter(presenter), m_form(settings, OrdersListPresenter::kFormKey),
      m_customerSearch(std::move(customerSearch))
{
    setWindowTitle(QStringLiteral("Pedidos"));
    setObjectName(QStringLiteral("frmPedidos"));
    // Created before the grid, because buildGrid takes its columns from the model.
    m_model = new OrdersModel(m_presenter, ordersListColumns(), &m_presenter.lookups(), this);

    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(2);
    pageLayout->addWidget(buildTopStrip());
    // buildGrid also creates m_footer, so it has to run before the footer is added to the layout.
    pageLayout->addWidget(buildGrid(), 1);
    pageLayout->addWidget(m_footer);

    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->addWidget(page);
    m_splitter->addWidget(buildPanel());
    // Neither side can be dragged shut. The panel is put away by hiding it, which is what
    // isPanelOpen tests; one squeezed to no width would still count as open.
    m_splitter->setCollapsible(0, false);
    m_splitter->setCollapsible(1, false);
    // Extra width goes to the grid's side when the window grows; the panel keeps its own.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(buildToolbar());
    layout->addWidget(m_splitter, 1);
    resize(1100, 620);

    // Connected ahead of create() and restore(), so that whatever the presenter signals during
    // them already reaches the model and the widgets.
    bind();
    m_presenter.create();
    // The lists need their items before showPanel ticks the remembered codes in them.
    fillPanelLists();
    // The end of creation: what the screen remembers.
    m_presenter.restore(m_form);
    m_gridLayout->restore(m_form);
    m_panelWidth = m_form.number(kPanelWidth, kDefaultPanelWidth);
    // The combo's index is the enum's value, so the order of periodTexts() has to match
    // OrdersPeriod. Setting it here starts no search: bind() listens to activated, which Qt emits
    // only when the user chooses.
    m_period->setCurrentIndex(int(m_presenter.period()));
    showPanel();
    showFilter();
    showRows();
}

OrdersListWindow::~OrdersListWindow() = default;

// Null for a command the toolbar lacks. The callers in this class use the result unchecked, so a
// command they name must be in buildToolbar's table.
QAction *OrdersListWindow::action(Command command) const
{
    return m_actions.value(command);
}

// Finds the action by its exact visible text, accents included, as buildTopStrip stored it. If an
// item is renamed there, the texts in showFilter and readFilter must change with it, or they would
// dereference a null pointer.
QAction *OrdersListWindow::filterAction(const QString &text) const
{
    return m_filterActions.value(text);
}

QLabel *OrdersListWindow::footer() const
{
    return m_footer->label();
}

// Gives -1 when the grid has no current cell. toggleTicks and the context menu stop on that value;
// other callers pass it on to the presenter as it is.
int OrdersListWindow::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

QCheckBox *OrdersListWindow::panelCheck(PanelList list) const
{
    return m_panelChecks.value(list);
}

widgets::CheckCombo *OrdersListWindow::panelList(PanelList list) const
{
    return m_panelLists.value(list);
}

QWidget *OrdersListWindow::buildToolbar()
{
    auto *toolbar = new QToolBar;
    toolbar->setWindowTitle(QStringLiteral("Manutenção"));
    toolbar->setObjectName(QStringLiteral("Manutencao"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const std::pair<Command, const char *> commands[] = {
        {Command::Novo, "&Novo"},
        {Command::Abrir, "&Abrir"},
        {Command::Pesquisar, "&Pesquisar"},
        {Command::Atualizar, "At&ualizar"},
        {Command::Cancelar, "&Cancelar"},
        {Command::Imprimir, "&Imprimir"},
        {Command::AprovarCotacao, "Aprovar C&otação"},
        {Command::Transmitir, "&Transmitir"},
        {Command::Fechar, "&Fechar"},
    };
    for (const auto &[command, text] : commands) {
        if (command == Command::Fechar)
            toolbar->addSeparator();
        // The captions are UTF-8 in plain char literals, so fromUtf8 is what keeps the accents
        // right. Each & marks the letter that serves as the button's mnemonic.
        m_actions.insert(command, toolbar->addAction(QString::fromUtf8(text)));
    }
    // The button stays down while the side panel is open. Its toggled signal drives setPanelOpen,
    // which also sets the check itself when the panel is opened from elsewhere, as localizar does.
    m_actions.value(Command::Pesquisar)->setCheckable(true);
    widgets::bindToolbarKeys(*toolbar, *this);
    return toolbar;
}

QWidget *OrdersListWindow::buildTopStrip()
{
    auto *strip = new QWidget;
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(4, 2, 4, 2);
    // Captions above their fields keep the strip narrow enough for the side panel beside it.
    const auto captioned = [layout](const QString &caption, QWidget *field, int stretch) {
        auto *column = new QVBoxLayout;
        column->setSpacing(1);
        auto *label = new QLabel(caption);
        label->setBuddy(field);
        column->addWidget(label);
        column->addWidget(field);
        layout->addLayout(column, stretch);
    };

    m_period = new QComboBox;
    m_period->setObjectName(QStringLiteral("CmbPeriodo"));
    m_period->addItems(periodTexts());
    m_period->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    captioned(QStringLiteral("Selecione o Período"), m_period, 0);
    layout->addSpacing(8);

    m_searchEdit = new QLineEdit;
    m_searchEdit->setObjectName(QStringLiteral("EdtDocMov"));
    m_searchEdit->setPlaceholderText(QStringLiteral("Nome, Apelido, Nro Pedido, Nro Movimento"));
    m_searchEdit->setToolTip(QStringLiteral("Digite o Número ou Movimento e tecle ENTER para pesquisar"));
    m_searchEdit->setClearButtonEnabled(true);
    m_searchEdit->setMinimumWidth(140); // it takes the strip's spare room
    captioned(QStringLiteral("Pesquisar [F4]"), m_searchEdit, 1);
    layout->addSpacing(8);

    // Makes a checkable button with one checkable action per item in its menu. The actions of both
    // menus go into the single map m_filterActions under their text, so no two items may share a
    // text. The menu gets the button as its parent because setMenu takes no ownership.
    auto menuButton = [this](const QString &caption, const QString &title, const QStringList &items) {
        auto *button = new QToolButton;
        button->setText(caption);
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        auto *menu = new QMenu(title, button);
        menu->addSection(title);
        for (const QString &item : items) {
            QAction *action = menu->addAction(item);
            action->setCheckable(true);
            m_filterActions.insert(item, action);
        }
        button->setMenu(menu);
        return button;
    };
    m_tipoButton = menuButton(QStringLiteral("Tipo"), QStringLiteral("Apenas do Tipo"),
                              {QStringLiteral("Cotações"), QStringLiteral("Pedidos")});
    m_tipoButton->setPopupMode(QToolButton::InstantPopup);
    m_situacaoButton =
        menuButton(QStringLiteral("Situação"), QStringLiteral("Apenas Pedidos..."),
                   {QStringLiteral("Cancelados"), QStringLiteral("Transmitidos"), QStringLiteral("Não transmitidos")});
    // Its body clears the filters, its arrow opens the menu.
    m_situacaoButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_clearButton = new QToolButton;
    m_clearButton->setObjectName(QStringLiteral("btnClear"));
    m_clearButton->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    m_clearButton->setToolTip(QStringLiteral("Limpar opções de Pesquisa..."));
    for (QWidget *button : {static_cast<QWidget *>(m_tipoButton), static_cast<QWidget *>(m_situacaoButton),
                            static_cast<QWidget *>(m_clearButton)})
        layout->addWidget(button, 0, Qt::AlignBottom);
    return strip;
}

QWidget *OrdersListWindow::buildGrid()
{
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("cxGridPedidos"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new OrderCellDelegate(*m_model, m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers); // the tick toggles through its check box
    m_grid->setAlternatingRowColors(true);
    m_grid->setWordWrap(false);
    // Makes the grid emit customContextMenuRequested, on which bind() opens the row menu.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have one fixed height, the font's plus 8 pixels: a font 16 high gives rows of 24.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->horizontalHeader()->setSectionsMovable(true);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setMinimumSectionSize(20);
    // Lets eventFilter see key presses before the view does, so that Enter and Space can be kept
    // from it.
    m_grid->installEventFilter(this);

    // A copy, which the lambda below captures by value: the layout keeper holds on to that
    // function after buildGrid has returned.
    const QList<OrderColumn> columns = m_model->columns();
    m_gridLayout = new widgets::GridLayoutKeeper(m_grid, QStringLiteral("Grid"),
                                                 [columns](QHeaderView &header) { arrangeColumns(header, columns); });
    // A remembered layout never shows the columns the screen keeps hidden.
    connect(m_gridLayout, &widgets::GridLayoutKeeper::applied, this, [this] {
        for (int i = 0; i < m_model->columns().size(); ++i)
            if (m_model->columns().at(i).hidden)
                m_grid->setColumnHidden(i, true);
        // The footer is placed by one of the columns, so it has to be placed again once a layout
        // has changed them.
        m_footer->place();
    });
    // The grid starts with the plain arrangement; the constructor restores the remembered layout
    // over it later.
    arrangeColumns(*m_grid->horizontalHeader(), columns);
    m_footer = new widgets::ColumnFooter(m_grid, m_model->columnOf(QStringLiteral("NFiscal")));
    return m_grid;
}

QWidget *OrdersListWindow::buildPanel()
{
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("PainelPesquisa"));
    auto *title = new QLabel(QStringLiteral("Pesquisar Pedidos"));
    title->setObjectName(QStringLiteral("panelTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; padding: 4px; background: palette(highlight); "
                                        "color: palette(highlighted-text); }"));

    auto *content = new QWidget;
    auto *form = new QVBoxLayout(content);
    form->setContentsMargins(6, 6, 6, 6);
    form->setSpacing(3);
    // Adds a check box with its list and files both under the same PanelList key. fillPanelLists,
    // showPanel and readPanel find them by that key, so a list added here needs a line in each of
    // those three too.
    auto addList = [&](PanelList list, const QString &caption, const QString &name) {
        auto *check = new QCheckBox(caption);
        auto *combo = new ShortCodeCombo;
        combo->setObjectName(name);
        m_panelChecks.insert(list, check);
        m_panelLists.insert(list, combo);
        form->addWidget(check);
        form->addWidget(combo);
        form->addSpacing(4);
    };
    addList(PanelList::Tipo, QStringLiteral("Natureza da Operação"), QStringLiteral("cmbTipoPedido"));
    addList(PanelList::Situacao, QStringLiteral("Situacao"), QStringLiteral("CmbSituacao"));
    addList(PanelList::Segmento, QStringLiteral("Segmento"), QStringLiteral("CmbSegmento"));
    addList(PanelList::Vendedor, QStringLiteral("Vendedor"), QStringLiteral("CmbVendedor"));

    m_clienteCheck = new QCheckBox(QStringLiteral("Cliente"));
    m_clienteLabel = new QLabel;
    m_clienteLabel->setObjectName(QStringLiteral("lblCliente"));
    m_clienteLabel->setFrameShape(QFrame::StyledPanel);
    m_clienteLabel->setWordWrap(true);
    // Keeps the box one line high while no customer has been chosen and the label is empty.
    m_clienteLabel->setMinimumHeight(m_clienteLabel->fontMetrics().height() + 6);
    m_clienteEdit = new QLineEdit;
    m_clienteEdit->setObjectName(QStringLiteral("EdtPesquisarCliente"));
    m_clienteEdit->setToolTip(
        QStringLiteral("Digite qq parte do nome ou [Cidade, CNPJ, IE] e tecle ENTER para pesquisar..."));
    form->addWidget(m_clienteCheck);
    form->addWidget(m_clienteLabel);
    form->addWidget(m_clienteEdit);
    form->addSpacing(4);

    auto *dates = new QGridLayout;
    m_dataIniCheck = new QCheckBox(QStringLiteral("A partir de "));
    m_dataFimCheck = new QCheckBox(QStringLiteral("Até"));
    m_dataIni = new QDateEdit;
    m_dataIni->setObjectName(QStringLiteral("DateIni"));
    m_dataFim = new QDateEdit;
    m_dataFim->setObjectName(QStringLiteral("DateFim"));
    for (QDateEdit *date : {m_dataIni, m_dataFim}) {
        date->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setCalendarPopup(true);
        // Today is what the field shows until a valid date arrives, since showPanel leaves the
        // field alone when the panel's date is invalid.
        date->setDate(QDate::currentDate());
    }
    dates->addWidget(m_dataIniCheck, 0, 0);
    dates->addWidget(m_dataIni, 0, 1);
    dates->addWidget(m_dataFimCheck, 1, 0);
    dates->addWidget(m_dataFim, 1, 1);
    dates->setColumnStretch(1, 1);
    form->addLayout(dates);
    form->addSpacing(6);

    m_localizar = new QPushButton(QStringLiteral("Localizar"));
    form->addWidget(m_localizar);
    form->addStretch();
    // Enter walks the panel's fields; in the customer box it searches.
    widgets::EnterNavigation::install(content, {m_clienteEdit});

    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    // With no sideways scrolling, content wider than the panel could not be reached. That is why
    // the panel's minimum width below is the content's own plus that of the vertical scroll bar,
    // which takes its space from the content when it appears.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addWidget(scroll, 1);
    m_panel->setMinimumWidth(content->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    // Starts closed. setPanelOpen shows it and only then gives it a width.
    m_panel->hide();
    return m_panel;
}

void OrdersListWindow::bind()
{
    // Must run once and after all the build methods: it dereferences the widgets and actions they
    // create, and a second run would make every handler fire twice.
    OrdersListPresenter &p = m_presenter;
    connect(action(Command::Novo), &QAction::triggered, &p, &OrdersListPresenter::novo);
    for (Command command : {Command::Abrir, Command::Cancelar})
        connect(action(command), &QAction::triggered, this, [this] { m_presenter.abrePedido(currentRow()); });
    connect(action(Command::Pesquisar), &QAction::toggled, this, &OrdersListWindow::setPanelOpen);
    connect(action(Command::Atualizar), &QAction::triggered, &p, &OrdersListPresenter::atualizar);
    connect(action(Command::Imprimir), &QAction::triggered, this, [this] { m_presenter.imprimir(currentRow()); });
    connect(action(Command::AprovarCotacao), &QAction::triggered, &p, &OrdersListPresenter::aprovarCotacao);
    connect(action(Command::Transmitir), &QAction::triggered, &p, &OrdersListPresenter::transmitir);
    connect(action(Command::Fechar), &QAction::triggered, this, [this] { widgets::closeScreen(*this); });

    connect(m_period, &QComboBox::activated, this, [this](int index) {
        // The period is stored before the search is asked for, so that the search runs with the
        // new choice.
        m_presenter.setPeriod(OrdersPeriod(index));
        m_presenter.searchPeriod();
    });
    connect(m_searchEdit, &QLineEdit::returnPressed, this, [this] { m_presenter.searchText(m_searchEdit->text()); });
    for (QAction *item : std::as_const(m_filterActions))
        connect(item, &QAction::toggled, this, &OrdersListWindow::readFilter);
    // The buttons show the menus' state, never a state of their own.
    connect(m_tipoButton, &QToolButton::toggled, this, &OrdersListWindow::showFilter);
    connect(m_situacaoButton, &QToolButton::clicked, &p, &OrdersListPresenter::clearFilter);
    connect(m_clearButton, &QToolButton::clicked, &p, &OrdersListPresenter::clearFilter);

    // Slots run in the order they were connected. The model has to reset first, because showRows
    // asks it for its row count and makes a row current; keep this connection ahead of the other
    // two.
    connect(&p, &OrdersListPresenter::rowsReset, m_model, &OrdersModel::reset);
    connect(&p, &OrdersListPresenter::rowsReset, this, &OrdersListWindow::showRows);
    connect(&p, &OrdersListPresenter::rowsReset, this, &OrdersListWindow::showFilter);
    connect(&p, &OrdersListPresenter::tickChanged, m_model, &OrdersModel::rowChanged);
    connect(&p, &OrdersListPresenter::searched, this, &OrdersListWindow::searched);
    // This selection model came with setModel in buildGrid. Setting another model on the grid
    // later would bring a new one, and this connection would not follow.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &OrdersListWindow::showCurrent);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // A double click on the check box is two ticks, not an opening.
        if (m_model->columns().at(index.column()).kind != Kind::Tick)
            m_presenter.abrePedido(index.row());
    });
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The row under the mouse becomes the current one, with NoUpdate so that a selection of
        // several rows survives the right click. Over the empty area the current row stays as it
        // was, and the menu opens for that row if there is one.
        if (const QModelIndex index = m_grid->indexAt(pos); index.isValid())
            m_grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        if (currentRow() < 0)
            return;
        // Built anew for each click and deleted after exec() returns. Without that, each menu
        // would stay alive as a child of the window until it closes.
        QMenu *menu = buildRowMenu(this);
        menu->exec(m_grid->viewport()->mapToGlobal(pos));
        menu->deleteLater();
    });

    for (QCheckBox *check : std::as_const(m_panelChecks))
        connect(check, &QCheckBox::toggled, this, &OrdersListWindow::readPanel);
    for (widgets::CheckCombo *list : std::as_const(m_panelLists))
        connect(list, &widgets::CheckCombo::checkedCodesChanged, this, &OrdersListWindow::readPanel);
    for (QCheckBox *check : {m_clienteCheck, m_dataIniCheck, m_dataFimCheck})
        connect(check, &QCheckBox::toggled, this, &OrdersListWindow::readPanel);
    for (QDateEdit *date : {m_dataIni, m_dataFim})
        connect(date, &QDateEdit::dateChanged, this, &OrdersListWindow::readPanel);
    connect(m_clienteEdit, &QLineEdit::returnPressed, this, &OrdersListWindow::searchCustomer);
    connect(m_localizar, &QPushButton::clicked, this, &OrdersListWindow::localizar);

    auto *f4 = new QShortcut(QKeySequence(Qt::Key_F4), this);
    // F4 works only while the focus is inside this window, so it does not clash with the same key
    // in another MDI child.
    f4->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f4, &QShortcut::activated, this, [this] {
        m_searchEdit->setFocus(Qt::ShortcutFocusReason);
        m_searchEdit->selectAll();
    });
}

QMenu *OrdersListWindow::buildRowMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const QString emAberto = QStringLiteral("Todos os Pedidos em aberto");
    const QString faturados = QStringLiteral("Últimos Pedidos Faturados");
    // Adds one submenu with its two searches. The search kinds are captured by value because the
    // parameters are gone by the time an entry is chosen, while currentRow() is asked only at that
    // moment. Without an invoiced search the second entry stays in place, disabled.
    const auto add = [&](const QString &caption, OrdersSearch open, std::optional<OrdersSearch> invoiced) {
        QMenu *sub = menu->addMenu(caption);
        connect(sub->addAction(emAberto), &QAction::triggered, this,
                [this, open] { m_presenter.searchFromRow(open, currentRow()); });
        QAction *last = sub->addAction(faturados);
        if (invoiced)
            connect(last, &QAction::triggered, this,
                    [this, kind = *invoiced] { m_presenter.searchFromRow(kind, currentRow()); });
        else
            last->setEnabled(false); // the broker's invoiced orders are not searched
    };
    add(QStringLiteral("Cliente"), OrdersSearch::ClienteEmAberto, OrdersSearch::ClienteFaturados);
    add(QStringLiteral("Vendedor"), OrdersSearch::VendedorEmAberto, OrdersSearch::VendedorFaturados);
    add(QStringLiteral("Corretor"), OrdersSearch::CorretorEmAberto, std::nullopt);
    return menu;
}

void OrdersListWindow::fillPanelLists()
{
    // The codes come from the lookup tables, so this runs after the presenter's create(). The last
    // value of each source says whether the description goes first, which only the sellers use.
    lookups::LookupModule &lookups = m_presenter.lookups();
    const std::tuple<PanelList, Tabela, bool> sources[] = {
        {PanelList::Tipo, Tabela::_TIPOLCTO, false},
        {PanelList::Situacao, Tabela::_SITUACAOLCTOPED, false},
        {PanelList::Segmento, Tabela::_SEGMENTO, false},
        {PanelList::Vendedor, Tabela::_VENDEDOR, true},
    };
    // Keeps readPanel from answering signals of half-filled lists and overwriting the presenter's
    // panel with them.
    m_showing = true;
    for (const auto &[list, member, descriptionFirst] : sources)
        m_panelLists.value(list)->setItems(lookupItems(lookups, member, descriptionFirst));
    m_showing = false;
}

void OrdersListWindow::showPanel()
{
    // Paints the presenter's panel into the widgets. Each check box also enables its companion, so
    // a list that is off keeps its ticks on show but cannot be changed.
    const OrdersSearchPanel &panel = m_presenter.panel();
    m_showing = true;
    const std::tuple<PanelList, bool, const QStringList *> lists[] = {
        {PanelList::Tipo, panel.tipoOn, &panel.tipos},
        {PanelList::Situacao, panel.situacaoOn, &panel.situacoes},
        {PanelList::Segmento, panel.segmentoOn, &panel.segmentos},
        {PanelList::Vendedor, panel.vendedorOn, &panel.vendedores},
    };
    for (const auto &[list, on, codes] : lists) {
        m_panelChecks.value(list)->setChecked(on);
        m_panelLists.value(list)->setCheckedCodes(*codes);
        m_panelLists.value(list)->setEnabled(on);
    }
    m_clienteCheck->setChecked(panel.clienteOn);
    m_clienteLabel->setText(panel.clienteLabel);
    m_clienteLabel->setEnabled(panel.clienteOn);
    m_clienteEdit->setEnabled(panel.clienteOn);
    m_dataIniCheck->setChecked(panel.dataIniOn);
    m_dataFimCheck->setChecked(panel.dataFimOn);
    // An invalid date means none is set; the field then keeps the date it shows.
    if (panel.dataIni.isValid())
        m_dataIni->setDate(panel.dataIni);
    if (panel.dataFim.isValid())
        m_dataFim->setDate(panel.dataFim);
    m_dataIni->setEnabled(panel.dataIniOn);
    m_dataFim->setEnabled(panel.dataFimOn);
    m_showing = false;
}

void OrdersListWindow::readPanel()
{
    // Signals raised by showPanel or fillPanelLists end here. Without this test, painting the
    // first check box would read back the others before they were painted.
    if (m_showing)
        return;
    // Built from scratch on each change, so a field added to OrdersSearchPanel must be filled here
    // or it falls back to its default. Codes and dates are read even when their check box is off,
    // and so they are still there when it is ticked again.
    OrdersSearchPanel panel;
    panel.tipoOn = m_panelChecks.value(PanelList::Tipo)->isChecked();
    panel.tipos = m_panelLists.value(PanelList::Tipo)->checkedCodes();
    panel.situacaoOn = m_panelChecks.value(PanelList::Situacao)->isChecked();
    panel.situacoes = m_panelLists.value(PanelList::Situacao)->checkedCodes();
    panel.segmentoOn = m_panelChecks.value(PanelList::Segmento)->isChecked();
    panel.segmentos = m_panelLists.value(PanelList::Segmento)->checkedCodes();
    panel.vendedorOn = m_panelChecks.value(PanelList::Vendedor)->isChecked();
    panel.vendedores = m_panelLists.value(PanelList::Vendedor)->checkedCodes();
    panel.clienteOn = m_clienteCheck->isChecked();
    panel.clienteLabel = m_clienteLabel->text();
    panel.dataIniOn = m_dataIniCheck->isChecked();
    panel.dataIni = m_dataIni->date();
    panel.dataFimOn = m_dataFimCheck->isChecked();
    panel.dataFim = m_dataFim->date();
    m_presenter.setPanel(panel);
    showPanel(); // each check box enables its companion
}

bool OrdersListWindow::isPanelOpen() const
{
    // isVisible() would be false for an open panel as long as the window itself is not on screen.
    // isVisibleTo asks only whether the panel would show along with the window, which also holds
    // during construction and closing.
    return m_panel->isVisibleTo(const_cast<OrdersListWindow *>(this));
}

void OrdersListWindow::setPanelOpen(bool open)
{
    if (open && !isPanelOpen()) {
        m_panel->show();
        // The remembered width may be smaller than the content now needs.
        const int width = std::max(m_panelWidth, m_panel->minimumWidth());
        // Before the first layout the splitter may have no width yet; the window's own is then the
        // nearest figure.
        const int total = m_splitter->width() > 0 ? m_splitter->width() : this->width();
        // With a total of 1000, a handle of 5 and a panel of 250 the grid gets 745. In a narrow
        // window, say 400, the grid's share is held at 200; the two then exceed the room, and
        // QSplitter scales them down in proportion.
        m_splitter->setSizes({std::max(200, total - width - m_splitter->handleWidth()), width});
    } else if (!open && isPanelOpen()) {
        // Read before hiding, because a hidden widget has size 0 in the splitter. The next opening
        // starts from this width.
        m_panelWidth = m_splitter->sizes().value(1, m_panelWidth);
        m_panel->hide();
    }
    // The action's toggled signal leads to this method, so it is silenced while the check is
    // brought into line with the panel.
    const QSignalBlocker blocker(action(Command::Pesquisar));
    action(Command::Pesquisar)->setChecked(open);
}

void OrdersListWindow::showFilter()
{
    // Brings both menus and their buttons into line with the presenter's filter. The texts below
    // are the keys of m_filterActions and have to match the items made in buildTopStrip.
    const OrdersListFilter &filter = m_presenter.filter();
    m_showing = true;
    const std::pair<const char *, bool> items[] = {
        {"Cotações", filter.cotacoes},
        {"Pedidos", filter.pedidos},
        {"Cancelados", filter.cancelados},
        {"Transmitidos", filter.transmitidos},
        {"Não transmitidos", filter.naoTransmitidos},
    };
    for (const auto &[text, down] : items)
        m_filterActions.value(QString::fromUtf8(text))->setChecked(down);
    // A menu with an item down shows its button pressed and bold.
    for (const auto &[button, down] :
         {std::pair{m_tipoButton, filter.tipoDown()}, std::pair{m_situacaoButton, filter.situacaoDown()}}) {
        // The toggled signal of the Tipo button calls showFilter, which would otherwise run again
        // from inside itself. m_showing does not stop that, as only the read methods test it.
        const QSignalBlocker blocker(button);
        button->setChecked(down);
        QFont font = button->font();
        font.setBold(down);
        button->setFont(font);
    }
    m_showing = false;
}

void OrdersListWindow::readFilter()
{
    if (m_showing)
        return;
    // One toggled item sends the state of all five, so the presenter always gets a complete filter
    // and not a single change.
    OrdersListFilter filter;
    filter.cotacoes = filterAction(QStringLiteral("Cotações"))->isChecked();
    filter.pedidos = filterAction(QStringLiteral("Pedidos"))->isChecked();
    filter.cancelados = filterAction(QStringLiteral("Cancelados"))->isChecked();
    filter.transmitidos = filterAction(QStringLiteral("Transmitidos"))->isChecked();
    filter.naoTransmitidos = filterAction(QStringLiteral("Não transmitidos"))->isChecked();
    m_presenter.setFilter(filter);
}

void OrdersListWindow::showRows()
{
    m_footer->setText(m_presenter.footerText());
    // After a reset the view has no current cell, so the first row is made current and selected. A
    // row that is still current is left alone, and an empty list keeps none.
    if (m_model->rowCount() > 0 && !m_grid->currentIndex().isValid()) {
        // The user can move columns, so the leftmost one need not be column 0 of the model:
        // logicalIndex(0) gives the model column now in the first place.
        const int first = m_grid->horizontalHeader()->logicalIndex(0);
        m_grid->selectionModel()->setCurrentIndex(m_model->index(0, first),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    showCurrent();
}

void OrdersListWindow::showCurrent()
{
    // Called for a new current row and after each reset, as the answer can change with the rows
    // even if the row number does not. With no current row the presenter is asked about -1.
    action(Command::AprovarCotacao)->setEnabled(m_presenter.aprovarCotacaoEnabled(currentRow()));
}

void OrdersListWindow::searched(bool found)
{
    // Moves the focus to the rows found, so the arrow keys and Enter work on them at once. When
    // nothing was found the focus stays where the user was typing.
    if (found && isVisible())
        m_grid->setFocus(Qt::OtherFocusReason);
}

void OrdersListWindow::localizar()
{
    // Takes the panel as it stands on screen, so the search cannot run on an older state.
    readPanel();
    // An empty result leaves nothing to do here. Otherwise the presenter names the field that
    // needs the user's attention, which is mapped to its widget below; None names no widget and
    // ends the method too.
    const std::optional<PanelField> field = m_presenter.localizar();
    if (!field)
        return;
    QWidget *target = nullptr;
    switch (*field) {
    case PanelField::Situacao:
        target = m_panelLists.value(PanelList::Situacao);
        break;
    case PanelField::Vendedor:
        target = m_panelLists.value(PanelList::Vendedor);
        break;
    case PanelField::Tipo:
        target = m_panelLists.value(PanelList::Tipo);
        break;
    case PanelField::Segmento:
        target = m_panelLists.value(PanelList::Segmento);
        break;
    case PanelField::DataIni:
        target = m_dataIni;
        break;
    case PanelField::DataFim:
        target = m_dataFim;
        break;
    case PanelField::None:
        return;
    }
    // Opened first, since a field in a hidden panel cannot take the focus.
    setPanelOpen(true);
    target->setFocus(Qt::OtherFocusReason);
}

void OrdersListWindow::searchCustomer()
{
    const QString text = m_clienteEdit->text();
    // Trimming serves only this test: text of nothing but spaces starts no search, while other
    // text is passed on just as typed. Nor does anything happen if the window was given no search
    // function.
    if (text.trimmed().isEmpty() || !m_customerSearch)
        return;
    customers::OrdersListFilterTarget target;
    // The search answers through this callback. A label sends no signal when its text changes, so
    // readPanel is called by hand to carry the new customer to the presenter. The callback holds
    // this window and must not be called after it is gone.
    target.setCustomerLabel = [this](const QString &label) {
        m_clienteLabel->setText(label);
        readPanel();
    };
    m_customerSearch(text, std::move(target));
}

void OrdersListWindow::toggleTicks()
{
    const int current = currentRow();
    if (current < 0)
        return;
    const int tickColumn = m_model->columnOf(QStringLiteral("Marcacao"));
    QList<int> rows;
    for (const QModelIndex &index : m_grid->selectionModel()->selectedRows())
        rows.append(index.row());
    // The current row can lie outside the selection, for instance after Ctrl and a click took it
    // out. Then only the current row is toggled and the selection is ignored.
    if (!rows.contains(current))
        rows = {current};
    // Every selected row takes the opposite of the current row's tick.
    const Qt::CheckState state = m_presenter.ticked(current) ? Qt::Unchecked : Qt::Checked;
    // The new state was worked out before the loop, because the loop changes the current row's own
    // tick. With rows 2, 3 and 5 selected and the current row 3 ticked, all three end up unticked,
    // whatever 2 and 5 were before.
    for (int row : std::as_const(rows))
        m_model->setData(m_model->index(row, tickColumn), int(state), Qt::CheckStateRole);
}

bool OrdersListWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Key_Return is the main key and Key_Enter the one on the number pad. Returning true ends
        // the event here, so the view does not act on it as well.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_presenter.abrePedido(currentRow());
            return true;
        }
        // Only the bare space bar toggles ticks; with Ctrl or Shift it goes on to the view, which
        // uses those combinations for selecting.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            toggleTicks();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OrdersListWindow::followActivation(QMdiSubWindow *activated)
{
    // Coming back from another child (the order just saved, say) shows the
    // list as it is now; the application regaining focus is no such return.
    if (!activated)
        return;
    // The window sits inside its MDI frame, so the frame is what gets compared. Going to another
    // child sets the flag, and the next activation of this frame refreshes the list once and
    // clears it; activating this frame twice in a row refreshes nothing.
    const bool mine = activated == parentWidget();
    if (mine && m_awayInAnotherChild)
        m_presenter.activated();
    m_awayInAnotherChild = !mine;
}

void OrdersListWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first showing gets past this line. It also keeps the activation signal below from
    // being connected again each time the window is shown.
    if (std::exchange(m_layoutRestored, true))
        return;
    // An MDI child's frame exists only once it is shown.
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    // Inside an MDI area the frame is what has a position and size to restore; a window standing
    // alone restores its own.
    const bool restored = widgets::restoreWindowLayout(frame ? static_cast<QWidget &>(*frame) : *this, m_form);
    if (!restored && frame && frame->mdiArea()) {
        // The first time: the screen's own size, as far as the main window has room.
        const QSize wanted = frame->size() - size() + QSize(1100, 620);
        frame->resize(wanted.boundedTo(frame->mdiArea()->viewport()->size()));
        frame->move(0, 0);
    }
    if (frame && frame->mdiArea()) {
        const QMdiSubWindow *active = frame->mdiArea()->activeSubWindow();
        // The flag starts from the child that is active now, as the signal connected below reports
        // only later changes. If this window is shown behind another one, its first activation
        // already counts as a return.
        m_awayInAnotherChild = active && active != frame;
        connect(frame->mdiArea(), &QMdiArea::subWindowActivated, this, &OrdersListWindow::followActivation);
    }
}

void OrdersListWindow::closeEvent(QCloseEvent *event)
{
    // The presenter may refuse the closing. That is settled before anything is saved, so a refused
    // close writes nothing.
    if (!m_presenter.queryClose()) {
        event->ignore();
        return;
    }
    // The presenter saves its own copy of the panel, so the fields are handed over one last time
    // before save().
    readPanel();
    m_presenter.save(m_form);
    widgets::saveScreenLayout(*this, m_form);
    m_gridLayout->save(m_form);
    // setPanelOpen records the width only when the panel is closed, so that of a panel still open
    // has to be taken here. For a closed one m_panelWidth already holds the last width used.
    if (isPanelOpen())
        m_panelWidth = m_splitter->sizes().value(1, m_panelWidth);
    m_form.setNumber(kPanelWidth, m_panelWidth);
    event->accept();
}

} // namespace fv::orders::ui
