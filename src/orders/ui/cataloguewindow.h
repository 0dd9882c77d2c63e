#pragma once

#include "orders/orderentrypresenter.h"
#include "store/formsettings.h"

#include <QDialog>

class QDockWidget;
class QLabel;
class QLineEdit;
class QMainWindow;
class QTableView;
class QToolBar;

namespace fv {
class MessageService;
}
namespace fv::lookups {
class LookupModel;
class LookupModule;
} // namespace fv::lookups
namespace fv::store {
class Database;
class RowSet;
class Settings;
} // namespace fv::store
namespace fv::products::ui {
class ProductFilterPanel;
class ProductGridPanel;
class ProductOptionsMenu;
} // namespace fv::products::ui
namespace fv::orders {
class CataloguePresenter;
class OrderItemsPresenter;
class StockDialog;
} // namespace fv::orders

namespace fv::orders::ui {

class CartPanel;

// "Consulta Materiais": the modal product catalogue of the order entry. Its
// panels are dock widgets the user may move, float or close; where they are
// is remembered. F3 to F10 act as their captions say.
class CatalogueWindow : public QDialog {
    Q_OBJECT
public:
    enum Panel { SearchPanel, ProductsPanel, FilterPanel, CartPanelDock, PurchasesPanel, PanelCount };

    // Creates the presenter's lists, loads the cart and restores what the screen remembers.
    CatalogueWindow(CataloguePresenter &presenter, lookups::LookupModel *tables, store::Settings &settings,
                    QWidget *parent = nullptr);
    ~CatalogueWindow() override;

    QDockWidget *dock(Panel panel) const { return m_docks[panel]; }
    QLineEdit *searchEdit() const { return m_searchEdit; }
    QTableView *productGrid() const;
    products::ui::ProductGridPanel *productPanel() const { return m_products; }
    products::ui::ProductFilterPanel *filterPanel() const { return m_filters; }
    products::ui::ProductOptionsMenu *optionsMenu() const { return m_options; }
    CartPanel *cartPanel() const { return m_cart; }
    QLineEdit *purchasesDate() const { return m_purchasesDate; }
    QTableView *purchasesGrid() const { return m_purchasesGrid; }
    QLabel *purchasesFooter() const { return m_purchasesFooter; }

    void showPanel(Panel panel);
    void reject() override; // Escape, "F&echar" and the title bar's close: unsent changes asked about

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolBar *buildToolbar();
    QWidget *buildSearchPanel();
    QWidget *buildPurchasesPanel();
    QDockWidget *addDock(Panel panel, const QString &name, QWidget *content, Qt::DockWidgetArea area);
    void addKeys();
    void togglePanel(Panel panel);
    bool shown(Panel panel) const;
    void showCart();
    void focusAfterFilters();
    void searchContext();
    void searchFilter();
    void addFocusedProduct();
    void addGroupedProduct(const QModelIndex &index);
    void afterAdding(bool taken, QWidget *view);
    void showPurchases();
    void showCartCaption();
    void showOptions();
    void send();
    void saveLayout();

    CataloguePresenter &m_presenter;
    store::FormSettings m_form;
    QMainWindow *m_main;
    QDockWidget *m_docks[PanelCount] = {};
    QLineEdit *m_searchEdit = nullptr;
    QLabel *m_searchTitle = nullptr;
    products::ui::ProductGridPanel *m_products = nullptr;
    products::ui::ProductFilterPanel *m_filters = nullptr;
    products::ui::ProductOptionsMenu *m_options = nullptr;
    CartPanel *m_cart = nullptr;
    QLineEdit *m_purchasesDate = nullptr;
    QTableView *m_purchasesGrid = nullptr;
    QLabel *m_purchasesFooter = nullptr;
    bool m_layoutRestored = false;
    int m_cartHeight = 0; // as the user left it, for showing it again
};

// What the catalogue needs from the program beside the order.
struct CatalogueServices {
    store::Database &db;
    MessageService &messages;
    lookups::LookupModule &lookups;
    store::Settings &settings;
    StockDialog &stockDialog;
};

// "Adicionar [F8]": the catalogue over the order, shown modally over `owner`
// and freed when it closes; refused before it opens while the order has no
// customer. `tables`: the price tables of the order's seller and segment.
// Where the order entry's focus goes next.
OrderEntryPresenter::Focus openCatalogue(OrderEntryPresenter &entry, OrderItemsPresenter &items,
                                         const store::RowSet &tables, const CatalogueServices &services,
                                         QWidget *owner);

} // namespace fv::orders::ui
