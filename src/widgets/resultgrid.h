#pragma once

#include "widgets/gridcolumns.h"

#include <QHash>
#include <QList>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <span>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeView;

namespace fv::presentation {
class QueryModel;
class ResultGrouping;
} // namespace fv::presentation

namespace fv::widgets {

class GroupingBar;

// What the screens' read-only result grids share: a band of columns fixed at
// the left, cells that show a lookup's description for their code, the
// header's menu of columns, the panel of title, bands, grid and footer, and
// the grid items of the options drop-down.

// A grid whose first band of columns stays at the left: a second view over
// the same model and selection covers those columns and scrolls only
// vertically (Qt's frozen-column technique). The band's columns are kept
// first whatever the user moves. A double-click on the band is the grid's
// `doubleClicked`.
class FrozenGrid : public QTableView {
public:
    explicit FrozenGrid(QWidget *parent = nullptr);

    QTableView *frozenView() const { return m_frozen; }
    // The band's width from the grid's left edge (row header included), after every change of it.
    std::function<void(int)> frozenWidthChanged;

    // Once the model and the delegate are set.
    void bindFrozen();
    // After every new result: which columns are fixed, their widths and place.
    void setFrozenColumns(const QList<int> &logical);
    int frozenWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint) override;
    void updateGeometries() override;

private:
    void keepFrozenFirst();
    void updateFrozenGeometry();

    QTableView *m_frozen;
    QList<int> m_frozenColumns;
    bool m_arranging = false;
};

// Lookup columns show the description of their code; a check column shows
// "Sim" as a ticked box and anything else as an empty one.
class LookupCellDelegate : public QStyledItemDelegate {
public:
    // The description of a code in a lookup column, named as the screen names it; empty when none.
    using Describe = std::function<QString(const QString &column, const QVariant &code)>;

    LookupCellDelegate(Describe describe, QObject *parent);

    // After every new result: where the named columns are now.
    void bindColumns(const presentation::QueryModel &model, std::span<const char16_t *const> lookupColumns,
                     const QString &checkColumn = {});

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    Describe m_describe;
    QHash<int, QString> m_lookups;
    int m_check = -1;
};

// A result grid read a row at a time: no editing, whole rows chosen one at a
// time, alternating rows of the screens' height, movable columns, and the
// header's menu of the columns from `fixedColumns` on (shown or hidden;
// `changed` after each).
void setUpResultGrid(QTableView &grid, int fixedColumns, std::function<void()> changed = {});

// The header's menu of columns to show or hide, from the visual position
// `fixedColumns` on; `offered` (when given) leaves out the columns it says
// no to. `changed` runs after each toggle.
void installColumnMenu(QHeaderView &header, int fixedColumns, std::function<void()> changed = {},
                       std::function<bool(int logical)> offered = {});

// A result grid's panel, top to bottom: its title, the group-by bar, the
// bands (the fixed one as wide as the grid's fixed columns, "Dados" over the
// rest), the grid and its footer. `bandResized` runs after the fixed band
// followed the grid, with the band's width from the grid's left edge. While
// the bar groups the result, a tree of the groups stands in for the bands and
// the grid, its columns as wide as the grid's and hidden where they are.
struct ResultPanel {
    QWidget *panel;
    QLabel *title;
    GroupingBar *groupingBar;
    QTreeView *groupedView;
    presentation::ResultGrouping *grouping;
};
ResultPanel buildResultPanel(const QString &title, const QString &fixedBand, FrozenGrid *grid, QWidget *footer,
                             std::function<void(int)> bandResized = {});

// Which model columns of the result the table's columns are, in the table's
// order (a band's columns); the ones the result lacks are left out.
QList<int> columnsOf(const presentation::QueryModel &model, std::span<const GridColumn> columns);

// Makes the first row current when none is, and puts the focus on the grid.
void focusGrid(QTableView &grid);

// The grid items of a screen's options drop-down, checkable, in their order.
struct GridDisplayItems {
    QAction *grouping;    // "Exibir Agrupar no Grid"
    QAction *footer;      // "Exibir Rodapé no Grid"
    QAction *gridTitle;   // "Exibir Título do Grid"
    QAction *searchTitle; // "Exibir Título da Pesquisa"
};
GridDisplayItems addGridDisplayItems(QMenu &menu);

// The toolbar's "Opções" button, which drops its menu down.
QToolButton *addOptionsButton(QToolBar &toolbar, QMenu *menu);

} // namespace fv::widgets
