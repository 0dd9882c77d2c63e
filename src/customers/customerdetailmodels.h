#pragma once

#include <QAbstractTableModel>
#include <QSize>

namespace fv::customers {

class CustomerRegistrationPresenter;

// A grid over a part of the open customer. The document changes as a whole:
// a grid of the same shape is only repainted (its current cell and open
// editor stay), another shape is read again.
class CustomerGridModel : public QAbstractTableModel {
    Q_OBJECT
protected:
    CustomerGridModel(CustomerRegistrationPresenter &form, QObject *parent);

    CustomerRegistrationPresenter &m_form;

private:
    void followDocument();

    QSize m_shown;
};

// The customer's contacts as cards side by side: one column per contact,
// one row per field ("Nome", "Cargo", ...). Edits go to the presenter.
class ContactCardsModel : public CustomerGridModel {
    Q_OBJECT
public:
    explicit ContactCardsModel(CustomerRegistrationPresenter &form, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

// The main customer's dependants: "Código" (typed or chosen) and "Nome".
class RelationshipsModel : public CustomerGridModel {
    Q_OBJECT
public:
    enum Column { Codigo, Nome };

    explicit RelationshipsModel(CustomerRegistrationPresenter &form, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

} // namespace fv::customers
