#pragma once

#include <QFrame>

class QLabel;
class QTableView;

namespace fv::widgets {

// A figure under one column of a grid (a count, a sum), kept under that
// column as the grid scrolls and its columns move or change width.
class ColumnFooter : public QFrame {
    Q_OBJECT
public:
    ColumnFooter(QTableView *grid, int column, QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }
    void setText(const QString &text);
    void place(); // after the grid's columns changed without telling the header
    void setColumn(int column); // for a grid whose columns come with each result

protected:
    void resizeEvent(QResizeEvent *event) override;

private:

    QTableView *m_grid;
    int m_column;
    QLabel *m_label;
};

} // namespace fv::widgets
