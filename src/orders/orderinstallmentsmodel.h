#pragma once

#include <QAbstractTableModel>

namespace fv::lookups {
class LookupModel;
}

namespace fv::orders {

class OrderInstallmentsPresenter;

// The installments grid of "[F6] Financeiro" over the presenter's rows:
// numbers the Brazilian way, due dates as dd/MM/yyyy, payment method and
// bearer as "code - description" when their lookups are given, and edits
// routed through the presenter (a refused edit answers false).
class OrderInstallmentsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Parcela, Valor, Dias, Vencimento, FormaPagto, Portador, ColumnCount };
    Q_ENUM(Column)

    explicit OrderInstallmentsModel(OrderInstallmentsPresenter &presenter, lookups::LookupModel *formas = nullptr,
                                    lookups::LookupModel *portadores = nullptr, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The grid's footer: the sum of the values under "Valor", empty elsewhere.
    QString footer(int column) const;

Q_SIGNALS:
    void totalChanged();

private:
    QString codeShown(const QString &code, const lookups::LookupModel *lookup) const;

    OrderInstallmentsPresenter &m_presenter;
    lookups::LookupModel *m_formas;
    lookups::LookupModel *m_portadores;
};

} // namespace fv::orders
