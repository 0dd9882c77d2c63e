#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

namespace fv::lookups {
class LookupModel;
}
namespace fv::store {
class FormSettings;
}
namespace fv::widgets {
class CellNavigation;
class ColumnFooter;
class GridLayoutKeeper;
class LookupCombo;
} // namespace fv::widgets

namespace fv::orders {
class CartModel;
class CartPresenter;
} // namespace fv::orders

namespace fv::orders::ui {

// "[F6] - Carrinho de Compras": the cart grid (pieces, quantity and the
// discounts the order lets be typed; Enter to the next of them), its footer,
// "[F3]", "[F9]", the "Tabela de Descontos" drop-down and "[F10] - Enviar
// itens". The rules are the presenter's.
class CartPanel : public QWidget {
    Q_OBJECT
public:
    // `tables`: the price tables of the order's seller and segment.
    CartPanel(CartPresenter &presenter, lookups::LookupModel *tables, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    widgets::LookupCombo *tableCombo() const { return m_table; }
    QPushButton *restoreButton() const { return m_restore; }
    QPushButton *removeButton() const { return m_remove; }
    QPushButton *sendButton() const { return m_send; }
    QLabel *footerLabel(int column) const; // by CartModel column; null where the footer shows nothing

    void focusGrid();
    void restoreRow(); // "[F3]"
    void removeRow();  // "[F9]": the current row

    void restoreLayout(const store::FormSettings &settings);
    void saveLayout(store::FormSettings &settings) const;

Q_SIGNALS:
    void sendRequested(); // "[F10] - Enviar itens"

private:
    void showTotals();
    void showTable();

    CartPresenter &m_presenter;
    CartModel *m_model;
    QTableView *m_grid;
    widgets::CellNavigation *m_navigation;
    widgets::GridLayoutKeeper *m_layout;
    widgets::ColumnFooter *m_footer;
    QList<std::pair<int, QLabel *>> m_footerLabels;
    widgets::LookupCombo *m_table;
    QPushButton *m_restore, *m_remove, *m_send;
};

} // namespace fv::orders::ui
