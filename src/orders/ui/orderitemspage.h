#pragma once

#include <QWidget>

class QTabWidget;
class QTableView;

namespace fv::lookups {
class LookupModel;
}
namespace fv::widgets {
class CellNavigation;
class GridLayoutKeeper;
class LookupCombo;
} // namespace fv::widgets
namespace fv::orders {
struct ItemRefusal;
class OrderItemsModel;
class OrderServicesModel;
} // namespace fv::orders

namespace fv::orders::ui {

class HeaderFields;
struct OrderEntryParts;

// "[F3] Materias": the items grid with its buttons and the order's discount
// table, the services grid and the unprinted notes on inner tabs (F10, F11,
// F12). In either grid Enter takes an edit and moves to the next column to
// type in; from the last one it goes to the next line, a new one at the end.
// The buttons (F8, F9) act on the grid of the inner tab shown: on the
// materials "Adicionar [F8]" opens the product catalogue, and Insert in
// either grid starts a line whose code is typed.
class ItemsPage : public QWidget {
    Q_OBJECT
public:
    enum InnerTab { MaterialsTab, ServicesTab, NotesTab };

    ItemsPage(const OrderEntryParts &parts, HeaderFields &fields, QWidget *parent = nullptr);
    ~ItemsPage() override;

    QTableView *grid() const { return m_grid; }
    QTableView *servicesGrid() const { return m_servicesGrid; }
    widgets::LookupCombo *tableCombo() const { return m_table; }
    QTabWidget *innerTabs() const { return m_inner; }

    void addItem();    // "Adicionar [F8]"
    void removeItem(); // "Remover [F9]"
    void entered();    // the page was chosen: to the grid, or to the table first when the order has none
    void showInner(int tab);

    void restoreLayout();
    void saveLayout() const;

Q_SIGNALS:
    void focusRequested(int focus); // an OrderEntryPresenter::Focus, after the catalogue

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *materialsTab();
    QWidget *servicesTab();
    void addMaterial();
    void addService();
    void focusGrid(QTableView *grid, int firstColumn);
    void reloadTables();
    bool hiddenByBranch(int column) const;
    void applyGridAccess();
    // Where a refused edit sends the user: the first tab, the discount
    // table, or the grid's column the refusal names.
    void followRefusal(const ItemRefusal &refusal);
    void showMinimumValue();

    const OrderEntryParts &m_parts;
    HeaderFields &m_fields;
    OrderItemsModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    widgets::CellNavigation *m_navigation = nullptr;
    widgets::GridLayoutKeeper *m_gridLayout = nullptr;
    OrderServicesModel *m_servicesModel = nullptr;
    QTableView *m_servicesGrid = nullptr;
    widgets::CellNavigation *m_servicesNavigation = nullptr;
    widgets::GridLayoutKeeper *m_servicesLayout = nullptr;
    lookups::LookupModel *m_tables = nullptr;
    widgets::LookupCombo *m_table = nullptr;
    QTabWidget *m_inner = nullptr;
};

} // namespace fv::orders::ui
