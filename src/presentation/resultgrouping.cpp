/*
 * Keeps a GroupedResult in step with its source: each new result or changed choice goes through
 * regroup(), which rebuilds or empties the tree and then emits changed().
 */
#include "presentation/resultgrouping.h"

#include "presentation/groupedresult.h"
#include "presentation/querymodel.h"

namespace fv::presentation {

ResultGrouping::ResultGrouping(QueryModel &source, QObject *parent)
    : QObject(parent), m_source(source), m_grouped(new GroupedResult(this))
{
    connect(&m_source, &QueryModel::resultChanged, this, &ResultGrouping::regroup);
    // Captions are part of choices(), so a changed header is passed on without grouping again.
    connect(&m_source, &QueryModel::headerDataChanged, this, &ResultGrouping::changed);
}

QList<ResultGrouping::Choice> ResultGrouping::choices() const
{
    QList<Choice> choices;
    for (int column = 0; column < m_source.columnCount(); ++column)
        choices.append({m_source.columnName(column), m_source.headerData(column, Qt::Horizontal).toString()});
    return choices;
}

void ResultGrouping::choose(const QString &column)
{
    if (column == m_chosen)
        return;
    m_chosen = column;
    regroup();
}

void ResultGrouping::regroup()
{
    const int column = m_chosen.isEmpty() ? -1 : m_source.columnIndex(m_chosen);
    if (column < 0) {
        m_chosen.clear();
        m_grouped->clear();
    } else {
        try {
            m_grouped->group(m_source, column);
        } catch (...) {
            // group() has left the tree empty; clearing the choice makes isGrouped() false before
            // listeners are told, and the error still reaches the caller.
            m_chosen.clear();
            Q_EMIT changed();
            throw;
        }
    }
    Q_EMIT changed();
}

} // namespace fv::presentation
