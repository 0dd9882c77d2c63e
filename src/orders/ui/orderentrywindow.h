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
class QTableView;
class QToolBar;

namespace fv::orders {
class OrderEntryPresenter;
class OrderHeaderRules;
class OrderItemsModel;
class OrderItemsPresenter;
} // namespace fv::orders

namespace fv::orders::ui {

// "Pedido": the order entry's frame — toolbar, the five tabs with their
// F-keys, the header fields, the items grid, the totals — bound to the
// lifecycle presenter, the header rules and the items presenter. The
// services and installments grids take their tabs as their presenters land.
class OrderEntryWindow : public QWidget {
    Q_OBJECT
public:
    // Opens the customer search with a text and a target; true when one was chosen.
    using CustomerSearch = std::function<bool(const QString &text, customers::SelectionTarget target)>;

    OrderEntryWindow(OrderEntryPresenter &entry, OrderHeaderRules &rules, OrderItemsPresenter &items,
                     CustomerSearch customerSearch, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    QLineEdit *customerSearchEdit() const { return m_customerSearch; }
    QTableView *itemsGrid() const { return m_itemsGrid; }
    QAction *action(const QString &text) const { return m_actions.value(text); }
    QLabel *field(const QString &column) const { return m_fields.value(column.toLower()); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildGeneralTab();
    QWidget *buildCarrierTab();
    QWidget *buildItemsTab();
    void addItem();
    void removeItem();
    QWidget *placeholderTab(const QString &text);
    QLabel *addField(QFormLayout *form, const QString &caption, const QString &column);
    void searchCustomer();
    void showState();
    void showDocument();
    void followFocus(int focus);

    OrderEntryPresenter &m_entry;
    OrderHeaderRules &m_rules;
    OrderItemsPresenter &m_items;
    OrderItemsModel *m_itemsModel = nullptr;
    QTableView *m_itemsGrid = nullptr;
    CustomerSearch m_openCustomerSearch;
    QToolBar *m_toolbar = nullptr;
    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_customerSearch = nullptr;
    QLineEdit *m_carrier = nullptr;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QLabel *> m_fields; // lower-case column -> its read-only field
};

} // namespace fv::orders::ui
