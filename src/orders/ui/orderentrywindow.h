#pragma once

#include "orders/ui/orderentryparts.h"

#include <QHash>
#include <QWidget>

class QAction;
class QLineEdit;
class QTabWidget;
class QTableView;
class QToolBar;

namespace fv::orders::ui {

class FinancePage;
class GeneralPage;
class HeaderFields;
class ItemsPage;

// "Pedido": the order entry's frame — toolbar, the five tabs with their
// F-keys, Enter to the next field — over its pages, bound to the lifecycle
// presenter, the header rules and the items presenter. Its size and the
// items grid's columns are remembered between runs.
class OrderEntryWindow : public QWidget {
    Q_OBJECT
public:
    explicit OrderEntryWindow(OrderEntryParts parts, QWidget *parent = nullptr);
    ~OrderEntryWindow() override;

    QTabWidget *tabs() const { return m_tabs; }
    QLineEdit *customerSearchEdit() const;
    QTableView *itemsGrid() const;
    ItemsPage *itemsPage() const { return m_itemsPage; }
    QAction *action(const QString &text) const;  // "&Gravar" or "Gravar"
    QWidget *field(const QString &column) const; // the header field bound to a column
    OrderEntryPresenter &presenter() const { return m_parts.entry; } // the order's lifecycle, for the orders list

    // "Novo" as the orders list asks for it: a new order, the focus on its entry type.
    void startNewOrder();

protected:
    void showEvent(QShowEvent *event) override; // the remembered size, on the MDI frame when there is one
    void closeEvent(QCloseEvent *event) override;

private:
    void addCommands();
    void addKeys();
    void tabChanged(int tab);
    void showState();
    void followFocus(int focus);
    void closeScreen();

    OrderEntryParts m_parts;
    HeaderFields *m_fields = nullptr;
    QToolBar *m_toolbar = nullptr;
    QTabWidget *m_tabs = nullptr;
    GeneralPage *m_generalPage = nullptr;
    ItemsPage *m_itemsPage = nullptr;
    FinancePage *m_financePage = nullptr;
    QHash<QString, QAction *> m_actions;
    int m_currentTab = 0;
    bool m_layoutRestored = false;
};

} // namespace fv::orders::ui
