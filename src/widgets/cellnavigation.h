#pragma once

#include <QObject>

#include <functional>

class QAbstractItemModel;
class QModelIndex;
class QTableView;

namespace fv::widgets {

// The editable grids' settings: one cell at a time, fixed row height, edits
// started by typing, columns the user may move.
void setUpEditableGrid(QTableView *grid, QAbstractItemModel *model);

// Enter in an editable grid takes the edit and moves to the next visible
// column the user types in; from the last one to the first column of the
// next row, and past the last row to `addLine` (a new line; without one
// the cell stays). An edit the presenter refused (`refused`) is typed again
// in the same cell.
class CellNavigation : public QObject {
    Q_OBJECT
public:
    CellNavigation(QTableView *grid, int firstColumn, std::function<void()> addLine, QObject *parent);

    // A cell Enter does not leave while the check says no (a line's empty code).
    void setLeaveCheck(std::function<bool(const QModelIndex &)> mayLeave) { m_mayLeave = std::move(mayLeave); }
    // The editable columns Enter moves into (all when unset); the others are
    // corrections reached with the arrows, Tab or the mouse.
    void setEnterStops(std::function<bool(int column)> stops) { m_stops = std::move(stops); }
    void refused() { m_refused = true; }
    // Refused for a reason of another column of the same row: Enter opens that one.
    void refusedFor(int column)
    {
        m_refused = true;
        m_refusedColumn = column;
    }
    void forgetRefusal() { m_refused = false; } // a refusal that was no cell's
    void editCell(int row, int column);
    QTableView *grid() const { return m_grid; }

    // The open editor's value taken as Enter takes it, without moving; false
    // when it was refused, the editor left open (see commitOpenEditor).
    bool commitEdit();

    static bool isEnter(const QEvent *event); // Return or Enter without modifiers but the keypad

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void nextCell();

    QTableView *m_grid;
    int m_firstColumn;
    std::function<void()> m_addLine;
    std::function<bool(const QModelIndex &)> m_mayLeave;
    std::function<bool(int column)> m_stops;
    bool m_refused = false; // the edit just committed was refused: Enter stays on it
    int m_refusedColumn = -1; // or goes to the column the refusal named
};

} // namespace fv::widgets
