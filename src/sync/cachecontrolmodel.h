#pragma once

#include <QAbstractTableModel>

namespace fv::sync {

class CacheControlPresenter;

// The force-update grid: Tabela (read only), DH and ID (edited in place and
// stored at once through the presenter). NomeTabela stays hidden.
class CacheControlModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Tabela, Dh, Id, ColumnCount };

    explicit CacheControlModel(CacheControlPresenter &presenter, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    CacheControlPresenter &m_presenter;
};

} // namespace fv::sync
