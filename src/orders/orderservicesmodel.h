#pragma once

#include "orders/linesmodel.h"

namespace fv::orders {

class OrderServicesPresenter;

// The services grid of the order entry ("[F11] Serviços") over the
// presenter's service lines: its columns and captions, numbers shown the
// Brazilian way, and edits of the editable columns routed through the
// presenter (refused edits answer false). A change repaints the services it
// moved; only a reload resets the model.
class OrderServicesModel : public LinesModel {
    Q_OBJECT
public:
    enum Column {
        Item,
        Codigo,
        Descricao,
        Qtde,
        Unitario,
        Desconto,
        DescCli,  // hidden until the user shows it
        DescVend, // likewise
        Total,
        Iss,
        CstIss,
        BaseIss,
        ValorIss,
        DescricaoComplementar,
        CCusto,
        Comissao,
        UnitarioLiquido,
        PrVendaDefault,
        DescontoItem,
        ColumnCount
    };
    Q_ENUM(Column)

    explicit OrderServicesModel(OrderServicesPresenter &presenter, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The grid's footer: the services' sums under Total, Base ISS and Valor ISS.
    QString footer(int column) const;


private:
    OrderServicesPresenter &m_presenter;
};

} // namespace fv::orders
