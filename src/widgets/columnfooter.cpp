#include "widgets/columnfooter.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>

namespace fv::widgets {

ColumnFooter::ColumnFooter(QTableView *grid, int column, QWidget *parent)
    : QFrame(parent), m_grid(grid), m_column(column), m_label(new QLabel(this))
{
    setFrameShape(QFrame::StyledPanel);
    setFixedHeight(fontMetrics().height() + 8);
    m_label->setObjectName(QStringLiteral("footerCount"));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = m_label->font();
    bold.setBold(true);
    m_label->setFont(bold);
    QHeaderView *header = grid->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, [this] { place(); });
    connect(header, &QHeaderView::sectionMoved, this, [this] { place(); });
    connect(header, &QHeaderView::geometriesChanged, this, [this] { place(); });
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
}

void ColumnFooter::setText(const QString &text)
{
    m_label->setText(text);
    place();
}

void ColumnFooter::setColumn(int column)
{
    m_column = column;
    place();
}

void ColumnFooter::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    place();
}

void ColumnFooter::place()
{
    const QHeaderView *header = m_grid->horizontalHeader();
    if (m_column < 0 || header->isSectionHidden(m_column)) {
        m_label->hide();
        return;
    }
    // The grid and the footer share their left edge.
    const int left = m_grid->frameWidth() + (m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0)
                     + header->sectionViewportPosition(m_column);
    m_label->setGeometry(left, 0, header->sectionSize(m_column) - 4, height());
    m_label->show();
}

} // namespace fv::widgets
