/*
 * Keeps a drop-down and a ResultGrouping in step in both directions: a pick goes to the grouping,
 * and the grouping's change signal refills the drop-down. The m_showing flag separates the two
 * paths.
 */
#include "widgets/groupingbar.h"

#include "presentation/resultgrouping.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace fv::widgets {

GroupingBar::GroupingBar(presentation::ResultGrouping &grouping, QWidget *parent)
    : QFrame(parent), m_grouping(grouping), m_columns(new QComboBox)
{
    setFrameShape(QFrame::StyledPanel);
    setMinimumHeight(26);
    m_columns->setObjectName(QStringLiteral("agruparPor"));
    m_columns->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 1, 6, 1);
    layout->addWidget(new QLabel(QStringLiteral("Agrupar por:")));
    layout->addWidget(m_columns);
    layout->addStretch();
    connect(m_columns, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_showing)
            m_grouping.choose(m_columns->itemData(index).toString());
    });
    connect(&m_grouping, &presentation::ResultGrouping::changed, this, &GroupingBar::showChoices);
    showChoices();
}

void GroupingBar::setVisible(bool visible)
{
    // The choice is dropped before the bar disappears, so no grouping stays on without its
    // control.
    if (!visible)
        m_grouping.choose({});
    QFrame::setVisible(visible);
}

void GroupingBar::showChoices()
{
    // Clearing and filling the box emit currentIndexChanged; without the flag the refill would
    // itself choose a grouping.
    m_showing = true;
    m_columns->clear();
    m_columns->addItem(QStringLiteral("(nenhum)"), QString());
    for (const presentation::ResultGrouping::Choice &choice : m_grouping.choices())
        m_columns->addItem(choice.caption, choice.column);
    // findData gives -1 for a column no longer offered, and max turns that into row 0, "(nenhum)".
    m_columns->setCurrentIndex(std::max(0, m_columns->findData(m_grouping.chosen())));
    m_showing = false;
}

} // namespace fv::widgets
