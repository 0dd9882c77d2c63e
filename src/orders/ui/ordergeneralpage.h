#pragma once

#include "store/row.h"

#include <QVariant>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fv::customers {
class CreditPosition;
}

namespace fv::orders::ui {

class HeaderFields;
struct OrderEntryParts;

// "[F2] Dados Gerais": the customer (found through the search), the order's
// branch, entry type, segment and salesperson, and its totals, of which the
// order-level freight, insurance, expenses and discount are typed here.
class GeneralPage : public QWidget {
    Q_OBJECT
public:
    GeneralPage(const OrderEntryParts &parts, HeaderFields &fields, QWidget *parent = nullptr);

    QLineEdit *customerSearch() const { return m_customerSearch; }
    void focusOperationType();
    // Branch and entry type are chosen only for a new order; the salesperson as the operation allows.
    void showState();
    // The customer's credit position shown in the four credit figures and
    // asked again by "Atualiza o Limite de Crédito do Cliente".
    void setCreditPosition(customers::CreditPosition *credit);
    QPushButton *creditButton() const { return m_creditButton; }

private:
    QWidget *customerBox();
    QWidget *creditBox();
    QWidget *orderBox();
    QWidget *totalsBox();
    void searchCustomer();
    QVariant customerValue(const QString &column);
    bool setAmount(const QString &column, double value);
    QVariant creditFigure(int figure) const;
    void showCredit();
    QString customerCode() const;

    const OrderEntryParts &m_parts;
    HeaderFields &m_fields;
    QLineEdit *m_customerSearch = nullptr;
    QVariant m_customerCode;
    std::optional<store::Row> m_customer; // the customer of m_customerCode
    customers::CreditPosition *m_credit = nullptr;
    QList<QLabel *> m_creditFigures; // "Limite de Crédito", "Em aberto", "Em atraso", "Disponível"
    QPushButton *m_creditButton = nullptr;
};

} // namespace fv::orders::ui
