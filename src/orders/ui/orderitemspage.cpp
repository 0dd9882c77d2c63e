/*
 * Builds the page of the order's lines: a grid of materials, a grid of services and a memo in
 * inner tabs, with the discount table above and the totals below. A new line is made by the items
 * or services presenter, which returns its row, and the grid's CellNavigation then opens the code
 * cell there. Refusals come back as signals to that navigation, and for materials also to
 * followRefusal, which may move the focus elsewhere. The constructor builds the tabs before it
 * connects these signals, because the navigations are created with the tabs. The list of discount
 * tables is read again when the document, the salesperson or the segment changes.
 */
#include "orders/ui/orderitemspage.h"

#include "lookups/lookupmodel.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderheaderrules.h"
#include "orders/orderitemsmodel.h"
#include "orders/orderitemspresenter.h"
#include "orders/orderservicesmodel.h"
#include "orders/orderservicespresenter.h"
#include "orders/ui/itemsgriddelegate.h"
#include "orders/ui/headerfields.h"
#include "orders/ui/orderentryparts.h"
#include "store/formsettings.h"
#include "widgets/cellnavigation.h"
#include "widgets/lookupcombo.h"
#include "widgets/resultgrid.h"
#include "widgets/screenlayout.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QFormLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace fv::orders::ui {

namespace {

// A line's other cells mean nothing before its code: Enter stays in an empty "Código".
bool codeTyped(const QModelIndex &cell)
{
    // One check serves both grids, so the code column must have the same number in both models. If
    // they drifted apart, the services grid would be tested on the wrong column; this stops the
    // build instead.
    static_assert(int(OrderItemsModel::Codigo) == int(OrderServicesModel::Codigo));
    return cell.column() != OrderItemsModel::Codigo || !cell.data().toString().trimmed().isEmpty();
}

} // namespace


// Enter in an editable grid takes the edit and opens the next column to type
// in (shown and editable, in the order the user arranged them); from the last
// one the first column of the next line, or of a new line at the end. After a
// refused edit (its message already shown) Enter opens the same cell again.

ItemsPage::ItemsPage(const OrderEntryParts &parts, HeaderFields &fields, QWidget *parent)
    : QWidget(parent), m_parts(parts), m_fields(fields)
{
    m_inner = new QTabWidget(this);
    // The order of these calls sets the tab indexes that MaterialsTab and ServicesTab stand for in
    // the methods below.
    m_inner->addTab(materialsTab(), QStringLiteral("[F10] Materiais"));
    m_inner->addTab(servicesTab(), QStringLiteral("[F11] Serviços"));
    m_inner->addTab(m_fields.memo(QStringLiteral("Obs_Nao_Impressas")), QStringLiteral("[F12] Obs não Impressas"));
    // A line left without a code does not outlive its grid.
    connect(m_inner, &QTabWidget::currentChanged, this, [this] { m_parts.items.discardEmptyLines(); });

    auto *add = new QPushButton(QStringLiteral("Adicionar [F8]"), this);
    auto *remove = new QPushButton(QStringLiteral("Remover [F9]"), this);
    connect(add, &QPushButton::clicked, this, &ItemsPage::addItem);
    connect(remove, &QPushButton::clicked, this, &ItemsPage::removeItem);

    // Filled by reloadTables from the header rules and not opened through the lookup module,
    // because the list changes with the order.
    m_tables = new lookups::LookupModel(QStringLiteral("Codigo"), QStringLiteral("Descricao"), this);
    OrderHeaderRules &rules = m_parts.rules;
    m_table = m_fields.lookup(QStringLiteral("Tabela"), m_tables,
                              [&rules](const QVariant &code) { return rules.setTabela(code.toString()); });
    m_table->setMinimumWidth(220);
    // Lets eventFilter turn Enter on the closed list into a new material line.
    m_table->installEventFilter(this);
    // Has to come after m_tables and m_table exist: it fills the one and restyles the other.
    reloadTables();

    auto *top = new QHBoxLayout;
    top->addWidget(add);
    top->addWidget(remove);
    top->addSpacing(24);
    top->addWidget(new QLabel(QStringLiteral("Tabela de Descontos"), this));
    top->addWidget(m_table);
    top->addStretch(1);

    auto *totals = new QHBoxLayout;
    totals->addStretch(1);
    // The general page shows the same three columns under their plain names. The "itens." prefix
    // gives these labels names of their own, while the lambda still reads the plain header column.
    for (const auto &[caption, column] :
         {std::pair{"Materiais", "SubTotal"}, {"Serviços", "TotalServico"}, {"Total com Impostos", "Total"}}) {
        totals->addWidget(new QLabel(QString::fromUtf8(caption), this));
        totals->addWidget(m_fields.label(QStringLiteral("itens.") + QString::fromLatin1(column),
                                         [this, column = QString::fromLatin1(column)] {
                                             return m_fields.headerValue(column);
                                         },
                                         Shown::Money));
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_inner, 1);
    layout->addLayout(totals);

    connect(&m_parts.entry, &OrderEntryPresenter::documentReplaced, this, &ItemsPage::reloadTables);
    connect(&m_parts.entry, &OrderEntryPresenter::headerValueChanged, this, [this](const QString &column) {
        if (column.compare(u"Vendedor", Qt::CaseInsensitive) == 0
            || column.compare(u"ID_Segmento", Qt::CaseInsensitive) == 0)
            reloadTables();
    });
    connect(&m_parts.items, &OrderItemsPresenter::totalsChanged, this, &ItemsPage::showMinimumValue);
    // Connected before followRefusal on purpose: Qt calls slots in the order of connection, so the
    // navigation has heard of the refusal by the time followRefusal names another column for it.
    connect(&m_parts.items, &OrderItemsPresenter::refused, m_navigation, &widgets::CellNavigation::refused);
    connect(&m_parts.items, &OrderItemsPresenter::refused, this, &ItemsPage::followRefusal);
    // Refused service edits go to the navigation only; followRefusal handles materials.
    connect(&m_parts.items.services(), &OrderServicesPresenter::refused, m_servicesNavigation,
            &widgets::CellNavigation::refused);
}

ItemsPage::~ItemsPage() = default;

QWidget *ItemsPage::materialsTab()
{
    auto *page = new QWidget(this);
    m_model = new OrderItemsModel(m_parts.items, page);
    m_grid = new QTableView(page);
    m_grid->setObjectName(QStringLiteral("cxGridMateriais"));
    widgets::setUpEditableGrid(m_grid, m_model);
    m_grid->setItemDelegate(new ItemsGridDelegate(m_grid)); // before the navigation binds to it
    // The callback is how the navigation gets a new line when Enter passes the end of the last
    // one.
    m_navigation = new widgets::CellNavigation(m_grid, OrderItemsModel::Codigo, [this] { addMaterial(); }, this);
    m_navigation->setLeaveCheck(codeTyped);
    // Enter walks what every line is typed with; the fiscal codes are corrections.
    m_navigation->setEnterStops([](int column) { return !OrderItemsModel::isFiscalCode(column); });
    m_grid->installEventFilter(this);

    // Read once, when the page is built; the default layout below keeps a copy of the answer.
    const bool pieces = m_parts.entry.operation(QStringLiteral("CalculaQtdeporPeso")) == u"Sim";
    m_gridLayout = new widgets::GridLayoutKeeper(m_grid, QStringLiteral("GridMateriais"), [pieces](QHeaderView &header) {
        for (const auto &[column, width] : {std::pair{OrderItemsModel::Item, 36}, {OrderItemsModel::Codigo, 90},
                                            {OrderItemsModel::Descricao, 240}, {OrderItemsModel::Unidade, 40}})
            header.resizeSection(column, width);
        // Runs through all columns first, so the pieces column has to be set after the loop or its
        // default would win over the operation's setting.
        for (int column = 0; column < OrderItemsModel::ColumnCount; ++column)
            header.setSectionHidden(column, OrderItemsModel::hiddenByDefault(column));
        header.setSectionHidden(OrderItemsModel::Pecas, !pieces);
    });
    // What the branch hides stays hidden, whatever layout was remembered,
    // and is not offered in the column menu.
    connect(m_gridLayout, &widgets::GridLayoutKeeper::applied, this, &ItemsPage::applyGridAccess);
    // Columns the branch hides are left out of the menu; otherwise the user could switch them back
    // on until the layout is next applied.
    widgets::installColumnMenu(*m_grid->horizontalHeader(), 1, {},
                               [this](int column) { return !hiddenByBranch(column); });

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    return page;
}

QWidget *ItemsPage::servicesTab()
{
    auto *page = new QWidget(this);
    m_servicesModel = new OrderServicesModel(m_parts.items.services(), page);
    m_servicesGrid = new QTableView(page);
    m_servicesGrid->setObjectName(QStringLiteral("cxGridServicos"));
    widgets::setUpEditableGrid(m_servicesGrid, m_servicesModel);
    m_servicesNavigation =
        new widgets::CellNavigation(m_servicesGrid, OrderServicesModel::Codigo, [this] { addService(); }, this);
    // The same rule as for materials, but without Enter stops: this grid has no fiscal code
    // columns set apart.
    m_servicesNavigation->setLeaveCheck(codeTyped);
    m_servicesGrid->installEventFilter(this);
    m_servicesLayout =
        new widgets::GridLayoutKeeper(m_servicesGrid, QStringLiteral("GridServicos"), [](QHeaderView &header) {
            for (const auto &[column, width] : {std::pair{OrderServicesModel::Item, 36},
                                                {OrderServicesModel::Codigo, 90}, {OrderServicesModel::Descricao, 240}})
                header.resizeSection(column, width);
            // The two discount columns start hidden, but this is only the default layout and a
            // remembered one can show them.
            for (const int hidden : {OrderServicesModel::DescCli, OrderServicesModel::DescVend})
                header.setSectionHidden(hidden, true);
        });

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_servicesGrid);
    return page;
}

// How many columns the remembered layout of the items grid knew: one saved
// before the hidden columns came would otherwise show them all.
const QString kKnownColumns = QStringLiteral("GridMateriais/Columns");

// The hiding has to follow restore, which would otherwise overrule it. Columns from the remembered
// count on are new to that layout, and those hidden by default are hidden again. With 20
// remembered and 23 now, columns 20, 21 and 22 are looked at. Without a stored count, everything
// from DescTotal on is taken as new. This works only while new columns are added at the end of the
// enumeration.
void ItemsPage::restoreLayout()
{
    m_gridLayout->restore(m_parts.form);
    m_servicesLayout->restore(m_parts.form);
    const int known = m_parts.form.number(kKnownColumns, OrderItemsModel::DescTotal);
    for (int column = known; column < OrderItemsModel::ColumnCount; ++column)
        if (OrderItemsModel::hiddenByDefault(column))
            m_grid->horizontalHeader()->setSectionHidden(column, true);
}

// The column count is written together with the layouts, so that the next restoreLayout treats the
// present columns as known and leaves the user's choice alone.
void ItemsPage::saveLayout() const
{
    m_gridLayout->save(m_parts.form);
    m_servicesLayout->save(m_parts.form);
    m_parts.form.setNumber(kKnownColumns, OrderItemsModel::ColumnCount);
}

// On the services tab this adds a service. Elsewhere the catalogue is opened when there is one,
// and what it returns is passed on as the place to focus; without a catalogue an empty material
// line is added.
void ItemsPage::addItem()
{
    if (m_inner->currentIndex() == ServicesTab) {
        addService();
    } else if (m_parts.catalogue) {
        showInner(MaterialsTab);
        Q_EMIT focusRequested(int(m_parts.catalogue()));
    } else {
        addMaterial();
    }
}

// The tab is switched before the line is added because a change of tab discards lines without a
// code, and the new line has none yet. A negative row means no line was added, and then no cell is
// opened.
void ItemsPage::addMaterial()
{
    showInner(MaterialsTab);
    const int line = m_parts.items.addLine();
    if (line >= 0)
        m_navigation->editCell(line, OrderItemsModel::Codigo);
}

// Keeps the same order as addMaterial, switching the tab before adding the line, and also opens
// nothing on a negative row.
void ItemsPage::addService()
{
    showInner(ServicesTab);
    const int line = m_parts.items.services().addLine();
    if (line >= 0)
        m_servicesNavigation->editCell(line, OrderServicesModel::Codigo);
}

// The grid's row is used as the presenter's line number, so the views must show the lines in the
// presenter's order. Without a current row nothing is removed.
void ItemsPage::removeItem()
{
    if (m_inner->currentIndex() == ServicesTab) {
        if (m_servicesGrid->currentIndex().isValid())
            m_parts.items.services().removeLine(m_servicesGrid->currentIndex().row());
    } else if (m_grid->currentIndex().isValid()) {
        m_parts.items.removeLine(m_grid->currentIndex().row());
    }
}

bool ItemsPage::eventFilter(QObject *watched, QEvent *event)
{
    // With the popup open Enter is left to the list, which needs it to take the highlighted table.
    // With the popup closed it starts a material line, and returning true keeps the combo from
    // handling the key as well.
    if (watched == m_table && widgets::CellNavigation::isEnter(event) && !m_table->view()->isVisible()) {
        addMaterial();
        return true;
    }
    // The type is tested first because the cast to QKeyEvent is valid only for key events.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Insert) {
        if (watched == m_grid) {
            addMaterial();
            return true;
        }
        if (watched == m_servicesGrid) {
            addService();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Keeps the user's place: the first row becomes current only when the grid has no current cell and
// has at least one row.
void ItemsPage::focusGrid(QTableView *grid, int firstColumn)
{
    grid->setFocus();
    if (!grid->currentIndex().isValid() && grid->model()->rowCount() > 0)
        grid->setCurrentIndex(grid->model()->index(0, firstColumn));
}

// Without a discount table chosen, the page starts at the combo with its list open instead of at a
// grid. When there are no tables to choose from this is skipped, as the popup would have nothing
// to offer.
void ItemsPage::entered()
{
    const QString tabela = m_fields.headerValue(QStringLiteral("Tabela")).toString();
    if (tabela.trimmed().isEmpty() && m_tables->rowCount() > 0) {
        m_table->setFocus();
        m_table->showPopup();
        return;
    }
    if (m_inner->currentIndex() == ServicesTab)
        focusGrid(m_servicesGrid, OrderServicesModel::Codigo);
    else
        focusGrid(m_grid, OrderItemsModel::Codigo);
}

// Switching tabs discards lines without a code, so callers that add a line do it after this. The
// memo gets the focus only while it is enabled.
void ItemsPage::showInner(int tab)
{
    m_inner->setCurrentIndex(tab);
    if (tab == MaterialsTab)
        m_grid->setFocus();
    else if (tab == ServicesTab)
        focusGrid(m_servicesGrid, OrderServicesModel::Codigo);
    else if (QWidget *page = m_inner->currentWidget(); page && page->isEnabled())
        page->setFocus();
}

bool ItemsPage::hiddenByBranch(int column) const
{
    return m_model->rule(column).access == ColumnAccess::Hidden;
}

// Only hides. Columns the branch allows stay as the layout left them, so a choice made by the user
// is not undone.
void ItemsPage::applyGridAccess()
{
    QHeaderView *header = m_grid->horizontalHeader();
    for (int column = 0; column < OrderItemsModel::ColumnCount; ++column)
        if (hiddenByBranch(column))
            header->setSectionHidden(column, true);
}

void ItemsPage::followRefusal(const ItemRefusal &refusal)
{
    using Then = MaterialRefusal::Then;
    if (refusal.then == Then::MaterialsGrid) {
        // Enter, once the refused editor has closed, opens the column the rule named.
        const int named = OrderItemsModel::columnCaptioned(refusal.column);
        // A caption that matches no column gives a negative number, and a hidden column has no
        // cell to open; in both cases the navigation goes on with the refused cell itself.
        if (named >= 0 && !m_grid->isColumnHidden(named))
            m_navigation->refusedFor(named);
        return;
    }
    // After the editor that made the edit has closed.
    QTimer::singleShot(0, this, [this, then = refusal.then] {
        // The outcome was copied into the lambda because the refusal is only a reference and may
        // be gone when the timer fires. Passing the page as context drops the call if the page is
        // destroyed first.
        if (then == Then::FirstTab) {
            Q_EMIT focusRequested(int(OrderEntryPresenter::Focus::FirstTab));
        } else if (then == Then::PriceTableCombo) {
            // Comes before setFocus because showInner gives the focus to the grid, and the combo
            // has to be the last to take it.
            showInner(MaterialsTab);
            m_table->setFocus();
        }
    });
}

// The new rows go in before the refresh, so that the combo shows the order's table against the new
// list. The colour is checked last, as the minimum may differ too.
void ItemsPage::reloadTables()
{
    m_tables->setRows(m_parts.rules.tabelas());
    m_fields.refresh();
    showMinimumValue();
}

// Worked out anew after each change of the totals or the list; the empty style sheet brings back
// the normal look once the order reaches the minimum.
void ItemsPage::showMinimumValue()
{
    // Under the table's minimum order value the table shows red with yellow text.
    m_table->setStyleSheet(m_parts.rules.abaixoDoValorMinimo()
                               ? QStringLiteral("QComboBox { background-color: red; color: yellow; }")
                               : QString());
}

} // namespace fv::orders::ui
