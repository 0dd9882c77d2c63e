/*
 * Finds the grids below a widget and makes each hand over its open editor, stopping at the first
 * that refuses. A grid with a CellNavigation is committed through it, the others directly through
 * their delegate. Commands and tab clicks are both built on that one check, so they share the same
 * rule for going ahead.
 */
#include "widgets/openedits.h"

#include "widgets/cellnavigation.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>

namespace fv::widgets {

namespace {

// Eats a press on a tab while a grid's edit is refused.
class TabClickCommit : public QObject {
public:
    TabClickCommit(QTabBar *bar, const QWidget &root) : QObject(bar), m_root(root) { bar->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && !commitOpenEdits(m_root))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    const QWidget &m_root;
};

} // namespace

bool commitOpenEditor(QAbstractItemView &grid, const std::function<bool()> &refused)
{
    // The grids edit their current cell only, and keep no widgets in cells but editors.
    const QModelIndex cell = grid.currentIndex();
    QWidget *editor = cell.isValid() ? grid.indexWidget(cell) : nullptr;
    QAbstractItemDelegate *delegate = grid.itemDelegateForIndex(cell);
    // With no editor open there is nothing to refuse, so the answer is true.
    if (!editor || !delegate)
        return true;
    // The view writes the value to the model during this signal, so `refused` can be asked right
    // after it.
    Q_EMIT delegate->commitData(editor);
    if (refused && refused()) {
        editor->setFocus();
        return false;
    }
    // NoHint closes the editor without moving on to edit another cell.
    Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool commitOpenEdits(const QWidget &root)
{
    const QList<CellNavigation *> navigations = root.findChildren<CellNavigation *>();
    const QList<QAbstractItemView *> grids = root.findChildren<QAbstractItemView *>();
    return std::all_of(grids.begin(), grids.end(), [&navigations](QAbstractItemView *grid) {
        const auto navigation = std::find_if(navigations.begin(), navigations.end(),
                                             [grid](const CellNavigation *n) { return n->grid() == grid; });
        return navigation != navigations.end() ? (*navigation)->commitEdit() : commitOpenEditor(*grid);
    });
}

std::function<void()> afterOpenEdits(const QWidget &root, std::function<void()> command)
{
    // `root` is captured by reference, so it must outlive the returned function.
    return [&root, command = std::move(command)] {
        if (commitOpenEdits(root))
            command();
    };
}

void commitEditsOnTabClick(QTabWidget &tabs, const QWidget &root)
{
    // The tab bar owns the filter, which therefore needs no delete.
    new TabClickCommit(tabs.tabBar(), root);
}

} // namespace fv::widgets
