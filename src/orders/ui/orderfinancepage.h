#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

namespace fv::orders {
class OrderInstallmentsModel;
class OrderInstallmentsPresenter;
struct InstallmentRefusal;
} // namespace fv::orders
namespace fv::store {
class FormSettings;
}
namespace fv::widgets {
class CellNavigation;
class GridLayoutKeeper;
}

namespace fv::orders::ui {

class HeaderFields;
struct OrderEntryParts;

// "[F6] Financeiro": the order's payment condition, method and bearer, its
// total, "Criar Parcelas", the unlabelled button that appends an installment,
// and the installments grid with the sum of the values under it. In the grid
// Enter takes an edit and moves to the next column to type in, then to the
// next row; a refused edit keeps the cell. Ctrl+Del removes the current row
// (after asking). A refusal that names a header field focuses it.
class FinancePage : public QWidget {
    Q_OBJECT
public:
    FinancePage(const OrderEntryParts &parts, HeaderFields &fields, OrderInstallmentsPresenter &installments,
                QWidget *parent = nullptr);
    ~FinancePage() override;

    QTableView *grid() const { return m_grid; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *appendButton() const { return m_append; }
    QLabel *footer() const { return m_footer; } // the sum of the values, under "Valor"

    void criarParcelas();     // "Criar Parcelas"
    void addInstallment();    // the unlabelled "+"
    void removeInstallment(); // the current row, after asking
    void entered();           // the page was chosen: to the payment condition

    void restoreLayout();
    void saveLayout() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showRefusal(const InstallmentRefusal &refusal);
    void showTotal();
    void placeFooter();

    HeaderFields &m_fields;
    OrderInstallmentsPresenter &m_installments;
    store::FormSettings &m_form;
    OrderInstallmentsModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    widgets::GridLayoutKeeper *m_gridLayout = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_append = nullptr;
    QWidget *m_footerBar = nullptr;
    QLabel *m_footer = nullptr;
    widgets::CellNavigation *m_navigation = nullptr;
};

} // namespace fv::orders::ui
