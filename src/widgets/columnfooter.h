#pragma once

#include <QFrame>

#include <vector>

class QLabel;
class QTableView;

namespace fv::widgets {

// Figures under columns of a grid (a count, sums), kept under their columns
// as the grid scrolls and its columns move or change width.
class ColumnFooter : public QFrame {
    Q_OBJECT
public:
    ColumnFooter(QTableView *grid, int column, QWidget *parent = nullptr);

    QLabel *label() const { return m_figures.front().label; } // under the first column
    void setText(const QString &text);
    void place(); // after the grid's columns changed without telling the header
    void setColumn(int column); // for a grid whose columns come with each result
    // Another figure, under another column.
    QLabel *addColumn(int column);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Figure {
        int column;
        QLabel *label;
    };
    QLabel *newLabel();
    void place(const Figure &figure);

    QTableView *m_grid;
    std::vector<Figure> m_figures;
};

} // namespace fv::widgets
