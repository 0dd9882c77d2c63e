#pragma once

#include "common/tabela.h"

#include <QAbstractTableModel>
#include <QList>

namespace fv::lookups {
class LookupModule;
}

namespace fv::orders {

// Order header rows as a grid shows them: the orders list and the
// transmission dialog.
class OrderRows {
public:
    virtual ~OrderRows() = default;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, QStringView column) const = 0;
    virtual bool ticked(int) const { return false; }
    virtual void setTicked(int, bool) {}
    virtual bool transmissionPending(int) const { return false; }
    virtual int situacao(int row) const { return value(row, u"ID_Situacao").toInt(); }
};

// One column of such a grid.
struct OrderColumn {
    enum class Kind { Tick, Printed, Emailed, Situacao, Text, Money, Weight, Date, DateTime, Lookup };
    QString caption;
    QString field;
    Kind kind = Kind::Text;
    Tabela lookup = Tabela::_QGERAL; // for Lookup: the description shown for the code
    bool hidden = false;
};
QList<OrderColumn> ordersListColumns();
QList<OrderColumn> transmissionColumns();

// The rows under a table of columns. The tick column is the only editable
// one; icons are the views' business, through the roles below.
class OrdersModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        SituacaoRole = Qt::UserRole + 1, // the situation, or -1 for a transmission not confirmed
        FlagRole,                        // printed, e-mailed: true or false
    };
    static constexpr int kPending = -1;

    OrdersModel(OrderRows &rows, QList<OrderColumn> columns, lookups::LookupModule *lookups,
                QObject *parent = nullptr);

    const QList<OrderColumn> &columns() const { return m_columns; }
    int columnOf(const QString &field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public Q_SLOTS:
    void reset();          // the rows changed as a whole
    void rowChanged(int row);

private:
    QVariant display(int row, const OrderColumn &column) const;

    OrderRows &m_rows;
    QList<OrderColumn> m_columns;
    lookups::LookupModule *m_lookups;
};

} // namespace fv::orders
