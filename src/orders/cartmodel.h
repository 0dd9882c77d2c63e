#pragma once

#include "orders/linesmodel.h"

namespace fv::orders {

class CartPresenter;

// The catalogue's cart grid over the presenter's rows: the visible columns,
// numbers shown the Brazilian way, and the pieces, quantity and discount
// cells edited through the presenter (refused edits answer false; the
// discounts only where the order lets them be typed). A row above its
// maximum discount ("C") answers true to AboveMaximumDiscountRole.
class CartModel : public LinesModel {
    Q_OBJECT
public:
    enum Column {
        Codigo,
        Descricao,
        Pecas,
        Qtde,
        Desc1,
        Desc2,
        Desc3,
        Unitario,
        Total,
        TotalImpostos,
        Icms,
        Ipi,
        ValorIpi,
        IcmsSt,
        ValorIcmsSt,
        Status2,
        ColumnCount
    };
    Q_ENUM(Column)
    explicit CartModel(CartPresenter &presenter, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The grid's footer: the count of codes and the sums of total, IPI and ICMS-ST.
    QString footer(int column) const;

private:
    CartPresenter &m_presenter;
};

} // namespace fv::orders
