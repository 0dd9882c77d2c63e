/*
 * Shows a row set held wholly in memory as a table. setRows takes the set over and resets the
 * model, and the other methods answer from it, with no further reading.
 */
#include "presentation/rowsetmodel.h"

namespace fv::presentation {

void RowSetModel::setRows(store::RowSet rows)
{
    // The swap sits between the reset calls because rows and columns may both change, which makes
    // existing indexes invalid.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int RowSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int RowSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.columns().size();
}

QVariant RowSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant &value = m_rows.value(index.row(), index.column());
    // Only the display text is replaced by a size; the edit role still returns the bytes.
    if (role == Qt::DisplayRole && value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("(BLOB %1 bytes)").arg(value.toByteArray().size());
    return value;
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // The section must be an existing column, as it is passed on without a range check.
    if (orientation == Qt::Horizontal)
        return m_rows.columns().at(section).name;
    return section + 1;
}

} // namespace fv::presentation
