#pragma once

#include <QWidget>

#include <functional>

class QPushButton;
class QTableView;

namespace fv::widgets {
class RowFields;
}
namespace fv::lookups {
class LookupModule;
}
namespace fv::customers {
class CreditPosition;
class CustomerRegistrationPresenter;
} // namespace fv::customers

namespace fv::customers::ui {

// "Contatos": the contacts as cards side by side, "Novo" and "Remover".
// Enter takes the field and moves to the next one of the same contact.
class CustomerContactsPage : public QWidget {
    Q_OBJECT
public:
    CustomerContactsPage(CustomerRegistrationPresenter &form, QWidget *parent = nullptr);

    QTableView *cards() const { return m_cards; }
    void addContact();    // "Novo": a new card, its name being typed
    void removeContact(); // "Remover": the current card

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CustomerRegistrationPresenter &m_form;
    QTableView *m_cards;
};

// "Limite de Crédito": the credit position, the commercial terms, the seller
// and its price tables, the category and the dependants' grid.
class CustomerCreditPage : public QWidget {
    Q_OBJECT
public:
    CustomerCreditPage(CustomerRegistrationPresenter &form, widgets::RowFields &fields, lookups::LookupModule &lookups,
                       CreditPosition &credit, std::function<void(int row)> chooseDependant, QWidget *parent = nullptr);

    QTableView *dependants() const { return m_dependants; }
    void addDependant(); // "Inserir Agregado...": a new row, then the customer search
    void showState();

private:
    CustomerRegistrationPresenter &m_form;
    widgets::RowFields &m_fields;
    std::function<void(int row)> m_chooseDependant;
    QTableView *m_dependants;
    QList<QWidget *> m_dependantControls;
};

} // namespace fv::customers::ui
