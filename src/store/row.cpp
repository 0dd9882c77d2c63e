/*
 * Holds query results as lists of values beside a shared, immutable column set, so many rows need
 * one copy of the names. A lookup by name goes through a case-folded hash to a position, then into
 * the value list. Rows taken from a RowSet share its columns but own their values, so changing one
 * does not alter the set.
 */
#include "store/row.h"

#include <stdexcept>

namespace fv::store {

namespace {
QString folded(QStringView name)
{
    return name.toString().toCaseFolded();
}

[[noreturn]] void unknownColumn(QStringView column)
{
    throw std::out_of_range("Campo não encontrado: " + column.toString().toStdString());
}

// Default-built rows and sets point here instead of at null, because columns() dereferences the
// pointer unchecked.
const ColumnSetPtr &emptyColumns()
{
    static const ColumnSetPtr empty = std::make_shared<const ColumnSet>();
    return empty;
}
} // namespace

ColumnSet::ColumnSet(QList<Column> columns) : m_columns(std::move(columns))
{
    for (int i = 0; i < m_columns.size(); ++i)
        m_byFoldedName.insert(folded(m_columns.at(i).name), i); // the first of equal names wins
}

int ColumnSet::indexOf(QStringView name) const
{
    return m_byFoldedName.value(folded(name), -1);
}

QStringList ColumnSet::names() const
{
    QStringList result;
    result.reserve(m_columns.size());
    for (const Column &column : m_columns)
        result.append(column.name);
    return result;
}

Row::Row() : m_columns(emptyColumns()) {}

Row::Row(ColumnSetPtr columns, QVariantList values)
    : m_columns(std::move(columns)), m_values(std::move(values))
{
}

int Row::requireIndex(QStringView column) const
{
    const int index = m_columns->indexOf(column);
    if (index < 0)
        unknownColumn(column);
    return index;
}

const QVariant &Row::value(QStringView column) const
{
    // The index comes from the columns, so the value list must be at least as long as they are.
    return m_values.at(requireIndex(column));
}

void Row::setValue(QStringView column, const QVariant &value)
{
    m_values[requireIndex(column)] = value;
}

RowSet::RowSet() : m_columns(emptyColumns()) {}

RowSet::RowSet(ColumnSetPtr columns) : m_columns(std::move(columns)) {}

const QVariant &RowSet::value(int row, QStringView column) const
{
    const int index = m_columns->indexOf(column);
    if (index < 0)
        unknownColumn(column);
    return m_rows.at(row).at(index);
}

void RowSet::append(QVariantList values)
{
    // Short lists are padded with null values and long ones cut: with three columns, {7} is stored
    // as {7, null, null}.
    values.resize(m_columns->size());
    m_rows.append(std::move(values));
}

QList<Row> RowSet::toRows() const
{
    QList<Row> rows;
    rows.reserve(m_rows.size());
    for (const QVariantList &values : m_rows)
        rows.append(Row(m_columns, values));
    return rows;
}

} // namespace fv::store
