#pragma once

#include <QAbstractTableModel>
#include <QSize>

namespace fv::customers {

class CustomerRegistrationPresenter;

// The customer's contacts as cards side by side: one column per contact,
// one row per field ("Nome", "Cargo", ...). Edits go to the presenter.
class ContactCardsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ContactCardsModel(CustomerRegistrationPresenter &form, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void reset() // the document took another shape
    {
        beginResetModel();
        endResetModel();
    }

private:
    CustomerRegistrationPresenter &m_form;
    QSize m_shown;
};

// The main customer's dependants: "Código" (typed or chosen) and "Nome".
class RelationshipsModel : public QAbstractTableModel {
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

    void reset() // the document took another shape
    {
        beginResetModel();
        endResetModel();
    }

private:
    CustomerRegistrationPresenter &m_form;
    QSize m_shown;
};

} // namespace fv::customers
