#pragma once

#include "orders/linesmodel.h"

namespace fv::orders {

class OrderItemsPresenter;

// The items grid of the order entry over the presenter's material lines:
// its columns and captions, numbers shown the Brazilian way, and edits of the
// editable columns routed through the presenter (refused edits answer false).
// A change repaints the lines it moved; only a reload resets the model.
class OrderItemsModel : public LinesModel {
    Q_OBJECT
public:
    enum Column {
        Item,
        Codigo,
        Descricao,
        Unidade,
        Qtde,
        Pecas,
        Unitario,
        Desc1,
        Desc2,
        Desc3,
        UnitarioLiquido,
        Total,
        Local,
        Cfop,
        Origem,
        CodTrib,
        Comissao,
        Icms,
        CstIcms,
        Ipi,
        CstIpi,
        IcmsSt,
        Mva,
        ValorIcmsSt,
        CstPis,
        Pis,
        CstCofins,
        Cofins,
        PesoBruto,
        PesoBrutoTotal,
        PrecoTabela,
        TotalImpostos,
        ColumnCount
    };
    Q_ENUM(Column)

    explicit OrderItemsModel(OrderItemsPresenter &presenter, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The grid's footer: the order's sums under the columns that have one.
    QString footer(int column) const;


private:
    OrderItemsPresenter &m_presenter;
};

} // namespace fv::orders
