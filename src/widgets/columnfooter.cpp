/*
 * Lays labels out under a table's columns by reading positions and widths from its horizontal
 * header. Header changes, sideways scrolling and a resize of the footer all end in place(), which
 * works out each label anew and keeps no earlier position. The constructor creates the first
 * figure, and setText() and setColumn() rely on it being at the front.
 */
#include "widgets/columnfooter.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>

namespace fv::widgets {

ColumnFooter::ColumnFooter(QTableView *grid, int column, QWidget *parent)
    : QFrame(parent), m_grid(grid)
{
    setFrameShape(QFrame::StyledPanel);
    setFixedHeight(fontMetrics().height() + 8);
    m_figures.push_back({column, newLabel()});
    m_figures.front().label->setObjectName(QStringLiteral("footerCount"));
    QHeaderView *header = grid->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, [this] { place(); });
    connect(header, &QHeaderView::sectionMoved, this, [this] { place(); });
    connect(header, &QHeaderView::geometriesChanged, this, [this] { place(); });
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
}

QLabel *ColumnFooter::newLabel()
{
    auto *label = new QLabel(this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QLabel *ColumnFooter::addColumn(int column)
{
    m_figures.push_back({column, newLabel()});
    place(m_figures.back());
    return m_figures.back().label;
}

void ColumnFooter::setText(const QString &text)
{
    label()->setText(text);
    place();
}

void ColumnFooter::setColumn(int column)
{
    m_figures.front().column = column;
    place();
}

void ColumnFooter::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    place();
}

void ColumnFooter::place()
{
    for (const Figure &figure : m_figures)
        place(figure);
}

void ColumnFooter::place(const Figure &figure)
{
    const QHeaderView *header = m_grid->horizontalHeader();
    // The negative test comes first, so the header is not asked about a column that does not
    // exist.
    if (figure.column < 0 || header->isSectionHidden(figure.column)) {
        figure.label->hide();
        return;
    }
    // The grid and the footer share their left edge.
    const int left = m_grid->frameWidth() + (m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0)
                     + header->sectionViewportPosition(figure.column);
    // The section's position already allows for scrolling, so a label slides left with its column.
    // With a frame of 1, a row header of 30 and a section at 200 that is 80 wide, the label starts
    // at 231 and is 76 wide, its text ending 4 pixels short of the column's edge.
    figure.label->setGeometry(left, 0, header->sectionSize(figure.column) - 4, height());
    figure.label->show();
}

} // namespace fv::widgets
