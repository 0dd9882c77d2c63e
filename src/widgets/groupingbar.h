#pragma once

#include <QFrame>

class QComboBox;

namespace fv::presentation {
class ResultGrouping;
}

namespace fv::widgets {

// The group-by bar over a result grid: "Agrupar por" and a drop-down of the
// result's columns, "(nenhum)" for the flat grid. Hiding the bar ("Exibir
// Agrupar no Grid" switched off) goes back to the flat grid.
class GroupingBar : public QFrame {
    Q_OBJECT
public:
    explicit GroupingBar(presentation::ResultGrouping &grouping, QWidget *parent = nullptr);

    QComboBox *columnBox() const { return m_columns; }
    void setVisible(bool visible) override;

private:
    void showChoices();

    presentation::ResultGrouping &m_grouping;
    QComboBox *m_columns;
    bool m_showing = false;
};

} // namespace fv::widgets
