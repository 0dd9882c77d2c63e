#pragma once

#include "orders/itemsgridaccess.h"
#include "orders/linesmodel.h"

namespace fv::orders {

class OrderItemsPresenter;

// The items grid of the order entry over the presenter's material lines:
// its columns and captions, numbers shown the Brazilian way, and edits of the
// editable columns routed through the presenter (refused edits answer false).
// The branch's grid access may make a column read-only or highlight it; the
// discounts stay editable whatever it says. A change repaints the lines it
// moved; only a reload resets the model.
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
        // Hidden until the user shows them from the column menu.
        DescTotal,
        RedBase,
        BaseIcms,
        ValorIcms,
        BaseIpi,
        ValorIpi,
        BaseIcmsSt,
        ValorIcmsStTotal,
        BasePis,
        ValorPis,
        BaseCofins,
        ValorCofins,
        PesoLiq,
        PesoLiqTotal,
        DescontoItem,
        FreteItem,
        SeguroItem,
        OutrosItem,
        PercentTotal,
        Lucratividade,
        ValorTributosItem,
        DescricaoComplementar,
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

    // The line field a column shows: what a branch's grid access names it by.
    static QString fieldName(int column);
    static bool hiddenByDefault(int column);
    static bool isFiscalCode(int column); // Local, CFOP, Origem, Cód Trib and the CSTs typed in

    // The column a rule names by its caption ("CFOP", "Cód Trib"); -1 for none.
    static int columnCaptioned(const QString &caption);
    // The branch's access for a column (editable, read-only, hidden; highlighted).
    ColumnRule rule(int column) const;

private:
    OrderItemsPresenter &m_presenter;
};

} // namespace fv::orders
