#pragma once

#include "customers/customersearchpresenter.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QAction;
class QFormLayout;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolBar;

namespace fv::orders {
class OrderEntryPresenter;
class OrderHeaderRules;
} // namespace fv::orders

namespace fv::orders::ui {

// "Pedido": the order entry's frame — toolbar, the five tabs with their
// F-keys, the header fields, the totals — bound to the lifecycle presenter
// and the header rules. The items, services and installments grids take
// their tabs as their presenters land.
class OrderEntryWindow : public QWidget {
    Q_OBJECT
public:
    // Opens the customer search with a text and a target; true when one was chosen.
    using CustomerSearch = std::function<bool(const QString &text, customers::SelectionTarget target)>;

    OrderEntryWindow(OrderEntryPresenter &entry, OrderHeaderRules &rules, CustomerSearch customerSearch,
                     QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    QLineEdit *customerSearchEdit() const { return m_customerSearch; }
    QAction *action(const QString &text) const { return m_actions.value(text); }
    QLabel *field(const QString &column) const { return m_fields.value(column.toLower()); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildGeneralTab();
    QWidget *buildCarrierTab();
    QWidget *placeholderTab(const QString &text);
    QLabel *addField(QFormLayout *form, const QString &caption, const QString &column);
    void searchCustomer();
    void showState();
    void showDocument();
    void followFocus(int focus);

    OrderEntryPresenter &m_entry;
    OrderHeaderRules &m_rules;
    CustomerSearch m_openCustomerSearch;
    QToolBar *m_toolbar = nullptr;
    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_customerSearch = nullptr;
    QLineEdit *m_carrier = nullptr;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QLabel *> m_fields; // lower-case column -> its read-only field
};

} // namespace fv::orders::ui
