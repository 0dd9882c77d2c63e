#pragma once

#include "orders/ordersmodel.h"

#include <QIcon>
#include <QStyledItemDelegate>

namespace fv::orders::ui {

// Small icons drawn in code for the order grids: one per situation (0..7)
// and one for a transmission not confirmed (OrdersModel::kPending), which
// stands out as a warning; printed and e-mailed marks.
QIcon situationIcon(int situacao);
QIcon printedIcon();
QIcon emailedIcon();

// Paints the icons of an order grid's columns: the situation beside its
// caption, the printed and e-mailed marks alone. The other cells are painted
// as the model gives them.
class OrderCellDelegate : public QStyledItemDelegate {
public:
    OrderCellDelegate(const OrdersModel &model, QObject *parent = nullptr);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    const OrdersModel &m_model;
};

} // namespace fv::orders::ui
