/*
 * Answers column count and header texts from the caption table, held as a span that must outlive
 * the model.
 */
#include "orders/linesmodel.h"

namespace fv::orders {

LinesModel::LinesModel(std::span<const char *const> captions, QObject *parent)
    : QAbstractTableModel(parent), m_captions(captions)
{
}

int LinesModel::columnCount(const QModelIndex &parent) const
{
    // Cells have no child columns in this flat table.
    return parent.isValid() ? 0 : int(m_captions.size());
}

QVariant LinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    return QString::fromUtf8(m_captions[size_t(section)]);
}

} // namespace fv::orders
