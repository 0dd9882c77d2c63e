#pragma once

#include "store/row.h"

#include <QAbstractTableModel>

namespace fv::presentation {

// Read-only table model over a generic row set, for grids of any shape.
class RowSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(store::RowSet rows);
    const store::RowSet &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    store::RowSet m_rows;
};

} // namespace fv::presentation
