/*
 * Builds a result panel around a table whose leading columns stay put while the rest scroll
 * sideways. The fixed columns are a second table view laid over the grid, sharing its model and
 * selection; header and scroll bar signals keep the two aligned. The panel stacks this flat grid
 * with a grouped tree, and the ResultGrouping's change signal decides which of them is seen. The
 * grid needs its model and delegate before the band is bound or the panel built, since both take
 * them over at that moment. Width changes of the band travel outward through the
 * frozenWidthChanged callback.
 */
#include "widgets/resultgrid.h"

#include "presentation/groupedresult.h"
#include "presentation/querymodel.h"
#include "presentation/resultgrouping.h"
#include "widgets/groupingbar.h"
#include "widgets/screenlayout.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace fv::widgets {

FrozenGrid::FrozenGrid(QWidget *parent) : QTableView(parent), m_frozen(new QTableView(this))
{}

// Copies the grid's model, delegate and selection settings as they are now, so call it once the
// grid has them; a model set on the grid later does not reach the band by itself.
void FrozenGrid::bindFrozen()
{
    m_frozen->setModel(model());
    // Must follow setModel, which gives a view a selection model of its own. Sharing the grid's
    // makes a row selected in one view selected in both.
    m_frozen->setSelectionModel(selectionModel());
    m_frozen->setItemDelegate(itemDelegate());
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->verticalHeader()->hide();
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setSelectionBehavior(selectionBehavior());
    m_frozen->setSelectionMode(selectionMode());
    m_frozen->setEditTriggers(NoEditTriggers);
    m_frozen->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    // The band is a sibling of the viewport and must lie above it, or the scrolling cells would
    // cover it.
    viewport()->stackUnder(m_frozen);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (m_frozenColumns.contains(logical)) {
            m_frozen->setColumnWidth(logical, size);
            updateFrozenGeometry();
        }
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { m_frozen->setRowHeight(row, size); });
    // The scroll bars drive each other. This ends by itself, because setting a value the bar
    // already has emits nothing.
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // A column dragged in front of the fixed ones is put behind them again.
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { keepFrozenFirst(); });
    // The band is part of the grid: a double-click on it is one on the grid.
    connect(m_frozen, &QAbstractItemView::doubleClicked, this, &QAbstractItemView::doubleClicked);
}

// Takes logical column numbers, in the order they are to stand at the left. It needs a model on
// the grid, and has to run again when the model's columns change, because the hidden state is set
// column by column.
void FrozenGrid::setFrozenColumns(const QList<int> &logical)
{
    m_frozenColumns = logical;
    keepFrozenFirst();
    m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    for (int column = 0; column < model()->columnCount(); ++column) {
        const bool frozen = m_frozenColumns.contains(column);
        m_frozen->setColumnHidden(column, !frozen);
        if (frozen)
            m_frozen->setColumnWidth(column, columnWidth(column));
    }
    updateFrozenGeometry();
}

// Adds up the grid's own widths, not the band's: fixed columns of 60 and 200 pixels give 260. A
// hidden column counts as 0.
int FrozenGrid::frozenWidth() const
{
    int width = 0;
    for (int column : m_frozenColumns)
        width += columnWidth(column);
    return width;
}

void FrozenGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
}

QModelIndex FrozenGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(action, modifiers);
    // The base class knows nothing of the band, so a cell it considers visible may lie beneath it.
    // With a band of 100 pixels and a cell starting at 40, the scroll value drops by 60 and the
    // cell then starts at 100, beside the band. This counts on horizontal scrolling by pixel, as
    // setUpResultGrid sets it.
    const int left = visualRect(current).left();
    if (action == MoveLeft && !m_frozenColumns.contains(current.column()) && left < frozenWidth())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - frozenWidth());
    return current;
}

void FrozenGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!m_frozenColumns.contains(index.column())) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // A fixed cell needs only the vertical scroll: use the first column visible beside the band.
    const QModelIndex beside = index.sibling(index.row(), columnAt(frozenWidth() + 1));
    if (beside.isValid())
        QTableView::scrollTo(beside, hint);
}

// Qt calls this when headers or scroll ranges change, so the band follows a row header that grows
// wider.
void FrozenGrid::updateGeometries()
{
    QTableView::updateGeometries();
    updateFrozenGeometry();
}

void FrozenGrid::keepFrozenFirst()
{
    // Arranging moves sections, and each move emits sectionMoved, which leads back here; the flag
    // stops that recursion.
    if (m_arranging)
        return;
    m_arranging = true;
    arrangeSections(*horizontalHeader(), m_frozenColumns);
    m_arranging = false;
}

void FrozenGrid::updateFrozenGeometry()
{
    // Without fixed columns, or with all of them hidden, the width is 0 and the band is not shown.
    const int width = m_frozenColumns.isEmpty() ? 0 : frozenWidth();
    m_frozen->setVisible(width > 0);
    // The band starts right of the row header, inside the frame, and is tall enough for its own
    // column header as well as the rows.
    m_frozen->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), width,
                          viewport()->height() + horizontalHeader()->height());
    // The reported width runs from the grid's left edge: a row header of 16, a frame of 1 and
    // columns of 260 give 277.
    if (frozenWidthChanged)
        frozenWidthChanged(verticalHeader()->width() + frameWidth() + width);
}

LookupCellDelegate::LookupCellDelegate(Describe describe, QObject *parent)
    : QStyledItemDelegate(parent), m_describe(std::move(describe))
{}

// Translates column names into positions in the current result, so it has to be called again when
// a result brings other columns. Names the model lacks are skipped.
void LookupCellDelegate::bindColumns(const presentation::QueryModel &model,
                                     std::span<const char16_t *const> lookupColumns, const QString &checkColumn)
{
    m_lookups.clear();
    for (const char16_t *name : lookupColumns)
        if (const int column = model.columnIndex(QStringView(name)); column >= 0)
            m_lookups.insert(column, QString::fromUtf16(name));
    // -1 equals no real cell's column, so then no cell is drawn as a check box.
    m_check = checkColumn.isEmpty() ? -1 : model.columnIndex(checkColumn);
}

// Changes just what is painted; the model keeps the code or the text "Sim".
void LookupCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() == m_check) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = index.data(Qt::EditRole).toString() == u"Sim" ? Qt::Checked : Qt::Unchecked;
        option->text.clear();
        return;
    }
    const auto lookup = m_lookups.constFind(index.column());
    if (lookup == m_lookups.constEnd())
        return;
    // A code without a description stays visible as itself.
    const QString description = m_describe(*lookup, index.data(Qt::EditRole));
    if (!description.isEmpty())
        option->text = description;
}

void setUpResultGrid(QTableView &grid, int fixedColumns, std::function<void()> changed)
{
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.setAlternatingRowColors(true);
    grid.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid.verticalHeader()->setDefaultSectionSize(22);
    grid.verticalHeader()->setMinimumWidth(16);
    QHeaderView *header = grid.horizontalHeader();
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    installColumnMenu(*header, fixedColumns, std::move(changed));
}

// `fixedColumns` counts positions on screen, not logical columns: with 2, the menu starts at the
// third column from the left. An empty `offered` lets every remaining column in, and `changed`
// runs after each switch.
void installColumnMenu(QHeaderView &headerView, int fixedColumns, std::function<void()> changed,
                       std::function<bool(int logical)> offered)
{
    QHeaderView *header = &headerView;
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        header, &QHeaderView::customContextMenuRequested, header,
        [header, fixedColumns, changed = std::move(changed), offered = std::move(offered)](const QPoint &pos) {
            // Built anew for each request, so it follows the header's present order and hidden
            // state.
            QMenu menu;
            for (int visual = fixedColumns; visual < header->count(); ++visual) {
                const int logical = header->logicalIndex(visual);
                if (offered && !offered(logical))
                    continue;
                QAction *action = menu.addAction(header->model()->headerData(logical, Qt::Horizontal).toString());
                action->setCheckable(true);
                // Set before the connection below, so that filling the menu does not count as a
                // change by the user.
                action->setChecked(!header->isSectionHidden(logical));
                QObject::connect(action, &QAction::toggled, header, [header, logical, changed](bool shown) {
                    header->setSectionHidden(logical, !shown);
                    if (changed)
                        changed();
                });
            }
            menu.exec(header->mapToGlobal(pos));
        });
}

namespace {

QLabel *bandLabel(const QString &text)
{
    auto *band = new QLabel(text);
    band->setAlignment(Qt::AlignCenter);
    band->setFrameShape(QFrame::StyledPanel);
    band->setMinimumHeight(20);
    return band;
}

// The grouped tree over the grid's place: the grid's delegate, and its
// columns as the grid has them whenever a new grouping is shown.
QTreeView *groupedViewOf(FrozenGrid *grid, presentation::ResultGrouping &grouping)
{
    auto *tree = new QTreeView;
    tree->setObjectName(QStringLiteral("gridAgrupado"));
    tree->setModel(grouping.model());
    tree->setItemDelegate(grid->itemDelegate());
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setAlternatingRowColors(true);
    tree->setUniformRowHeights(true);
    QObject::connect(&grouping, &presentation::ResultGrouping::changed, tree, [tree, grid, &grouping] {
        // The tree is out of sight while the grid is flat; its columns are copied at the next
        // grouping.
        if (!grouping.isGrouped())
            return;
        const presentation::GroupedResult &groups = *grouping.model();
        // Group rows are the tree's top level, and each heading runs across all columns.
        for (int group = 0; group < groups.groupCount(); ++group)
            tree->setFirstColumnSpanned(group, {}, true);
        QHeaderView *columns = tree->header();
        const QHeaderView *gridColumns = grid->horizontalHeader();
        // Going from left to right, each move takes a column from further right, so the positions
        // already filled stay as they are.
        for (int visual = 0; visual < gridColumns->count(); ++visual) {
            const int column = gridColumns->logicalIndex(visual);
            columns->moveSection(columns->visualIndex(column), visual);
            // The first column also holds the rows' indentation under their group.
            const int indentation = visual == 0 ? 2 * tree->indentation() : 0;
            columns->resizeSection(column, grid->columnWidth(column) + indentation);
            columns->setSectionHidden(column, grid->isColumnHidden(column));
        }
    });
    return tree;
}

} // namespace

ResultPanel buildResultPanel(const QString &title, const QString &fixedBand, FrozenGrid *grid, QWidget *footer,
                             std::function<void(int)> bandResized)
{
    // The grid's model must already be set and be a QueryModel, as the grouping is built on it.
    auto *source = qobject_cast<presentation::QueryModel *>(grid->model());
    Q_ASSERT(source);
    auto *panel = new QWidget;
    // Owned by the panel, so it lives as long as the views that listen to it.
    auto *grouping = new presentation::ResultGrouping(*source, panel);
    ResultPanel result{panel, new QLabel(title), new GroupingBar(*grouping), groupedViewOf(grid, *grouping), grouping};
    result.title->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; padding: 3px; background: palette(mid);"
                                               " color: palette(window-text); }"));

    auto *bands = new QWidget;
    QLabel *fixed = bandLabel(fixedBand);
    auto *bandLayout = new QHBoxLayout(bands);
    bandLayout->setContentsMargins(0, 0, 0, 0);
    bandLayout->setSpacing(0);
    bandLayout->addWidget(fixed);
    bandLayout->addWidget(bandLabel(QStringLiteral("Dados")), 1);
    // Replaces any earlier callback and takes effect at the band's next geometry update. The label
    // never gets narrower than 40 pixels, while `bandResized` receives the real width: for 17 the
    // label is 40 wide and the callback gets 17.
    grid->frozenWidthChanged = [fixed, bandResized = std::move(bandResized)](int width) {
        fixed->setFixedWidth(std::max(width, 40));
        if (bandResized)
            bandResized(width);
    };

    auto *flat = new QWidget;
    auto *flatLayout = new QVBoxLayout(flat);
    flatLayout->setContentsMargins(0, 0, 0, 0);
    flatLayout->setSpacing(0);
    flatLayout->addWidget(bands);
    flatLayout->addWidget(grid, 1);
    auto *views = new QStackedWidget;
    views->addWidget(flat);
    views->addWidget(result.groupedView);
    // Connected after the tree's own handler, and Qt runs handlers in the order of connection, so
    // the tree has its columns arranged before it is shown.
    QObject::connect(grouping, &presentation::ResultGrouping::changed, views, [views, flat, result] {
        views->setCurrentWidget(result.grouping->isGrouped() ? static_cast<QWidget *>(result.groupedView) : flat);
    });

    auto *layout = new QVBoxLayout(result.panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(result.title);
    layout->addWidget(result.groupingBar);
    layout->addWidget(views, 1);
    layout->addWidget(footer);
    return result;
}

// The result follows the order of `columns`, not the model's, and leaves out names the model
// lacks, so it can be shorter than the table.
QList<int> columnsOf(const presentation::QueryModel &model, std::span<const GridColumn> columns)
{
    QList<int> found;
    for (const GridColumn &column : columns)
        if (const int at = model.columnIndex(QStringView(column.name)); at >= 0)
            found.append(at);
    return found;
}

void focusGrid(QTableView &grid)
{
    // A current cell is kept. Otherwise the first row is taken, in the column that stands leftmost
    // after any moves; a grid without rows just receives the focus.
    if (!grid.currentIndex().isValid() && grid.model()->rowCount() > 0)
        grid.setCurrentIndex(grid.model()->index(0, grid.horizontalHeader()->logicalIndex(0)));
    grid.setFocus(Qt::OtherFocusReason);
}

GridDisplayItems addGridDisplayItems(QMenu &menu)
{
    const GridDisplayItems items{menu.addAction(QStringLiteral("Exibir Agrupar no Grid")),
                                 menu.addAction(QStringLiteral("Exibir Rodapé no Grid")),
                                 menu.addAction(QStringLiteral("Exibir Título do Grid")),
                                 menu.addAction(QStringLiteral("Exibir Título da Pesquisa"))};
    // The items start unchecked and unconnected; the caller sets their state and reacts to them.
    for (QAction *action : {items.grouping, items.footer, items.gridTitle, items.searchTitle})
        action->setCheckable(true);
    return items;
}

QToolButton *addOptionsButton(QToolBar &toolbar, QMenu *menu)
{
    auto *button = new QToolButton;
    button->setText(QStringLiteral("&Opções"));
    // The button does not take ownership of the menu, which must live as long as the button uses
    // it.
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    toolbar.addWidget(button);
    return button;
}

} // namespace fv::widgets
