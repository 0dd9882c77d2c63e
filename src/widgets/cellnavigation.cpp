/*
 * Moves the current cell of an editable grid when Enter is pressed, opening the next cell for
 * typing. Enter arrives by two paths: from an open editor through the delegate's closeEditor
 * signal, and from the grid itself through the event filter. Both end in nextCell, which first
 * looks at the refusal flags and the leave check, then searches the row and finally goes to the
 * next row or asks for a new line.
 */
#include "widgets/cellnavigation.h"

#include "widgets/openedits.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>
#include <QTimer>

#include <utility>

namespace fv::widgets {

// Has to run before a CellNavigation is built on the grid: the view has no selection model to
// connect to until it has a model.
void setUpEditableGrid(QTableView *grid, QAbstractItemModel *model)
{
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->verticalHeader()->hide();
    // A single click or an arrow key only moves the current cell; it opens no editor.
    grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::DoubleClicked);
    grid->horizontalHeader()->setDefaultSectionSize(80);
    grid->horizontalHeader()->setSectionsMovable(true);
}

// Connects to the delegate and selection model the grid has now. Replacing either one later, for
// example by setting another model, would leave these connections behind.
CellNavigation::CellNavigation(QTableView *grid, int firstColumn, std::function<void()> addLine, QObject *parent)
    : QObject(parent), m_grid(grid), m_firstColumn(firstColumn), m_addLine(std::move(addLine))
{
    m_grid->installEventFilter(this);
    // Enter in an editor commits it; the move waits until the view has closed the editor.
    connect(m_grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                // Qt's delegates send this hint for Enter; Tab, Esc and loss of focus end the edit
                // with other hints and cause no move here.
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    QTimer::singleShot(0, this, [this] { nextCell(); });
            });
    // A refusal counts for the cell it was made in only.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        m_refused = false;
        m_refusedColumn = -1;
    });
}

bool CellNavigation::isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    // The keypad's Enter carries KeypadModifier, so that one is masked out; Shift+Enter or
    // Ctrl+Enter does not count.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & ~Qt::KeypadModifier);
}

void CellNavigation::editCell(int row, int column)
{
    const QModelIndex cell = m_grid->model()->index(row, column);
    m_grid->setCurrentIndex(cell);
    m_grid->setFocus();
    m_grid->edit(cell);
}

bool CellNavigation::commitEdit()
{
    m_refused = false;
    // Reading the refusal also clears it, so it cannot hold back a later Enter.
    return commitOpenEditor(*m_grid, [this] { return std::exchange(m_refused, false); });
}

bool CellNavigation::eventFilter(QObject *watched, QEvent *event)
{
    // An editor passes Enter on to the grid after queueing its commit; the
    // move waits for that (see closeEditor). Only the grid's own Enter moves here.
    if (watched == m_grid && isEnter(event) && QApplication::focusWidget() == m_grid) {
        m_refused = false;
        nextCell();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void CellNavigation::nextCell()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    if (m_refused || (m_mayLeave && !m_mayLeave(current))) { // the cell is typed again
        // A refusal made in column 5 through refusedFor(3) reopens column 3 of the same row; a
        // plain refusal or a failed leave check reopens the current column.
        const int column = m_refused && m_refusedColumn >= 0 ? m_refusedColumn : current.column();
        m_refused = false;
        m_refusedColumn = -1;
        editCell(current.row(), column);
        return;
    }
    const QAbstractItemModel *model = m_grid->model();
    const QHeaderView *header = m_grid->horizontalHeader();
    // Walks the columns as the user sees them. If they were moved to the order 0, 2, 1, Enter in
    // column 2 goes on to column 1.
    for (int visual = header->visualIndex(current.column()) + 1; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column) && (!m_stops || m_stops(column)) &&
            (model->flags(model->index(current.row(), column)) & Qt::ItemIsEditable)) {
            editCell(current.row(), column);
            return;
        }
    }
    // With 5 rows, row 3 moves on to row 4, while row 4 calls m_addLine if one was given. The
    // first column is opened without asking the stops or the item flags.
    if (current.row() + 1 < model->rowCount())
        editCell(current.row() + 1, m_firstColumn);
    else if (m_addLine)
        m_addLine();
}

} // namespace fv::widgets
