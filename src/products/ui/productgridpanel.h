#pragma once

#include "widgets/gridcolumns.h"

#include <QWidget>

#include <span>

class QLabel;
class QTableView;
class QTreeView;

namespace fv::store {
class FormSettings;
}
namespace fv::widgets {
class ColumnFooter;
class FrozenGrid;
class GridLayoutKeeper;
} // namespace fv::widgets

namespace fv::products {
class ProductSearchPresenter;
struct ProductSearchOptions;
} // namespace fv::products

namespace fv::products::ui {

// The columns of a product screen's grid: the table in its first order (the
// fixed "Material" band first), the ones hidden at first and the ones that
// show a lookup's description for their code.
struct ProductGridColumns {
    std::span<const widgets::GridColumn> table;
    int frozen = 3;
    std::span<const char16_t *const> hidden;
    std::span<const char16_t *const> lookups;
};

// The product screens' result panel "Materiais": its title, the group-by bar,
// the bands over the read-only grid of the presenter's result, and the
// footer with the number of codes under the fixed band and the sum of
// "Saldo" under its column. The grid's arrangement is remembered as "Grid".
class ProductGridPanel : public QWidget {
    Q_OBJECT
public:
    ProductGridPanel(ProductSearchPresenter &presenter, ProductGridColumns columns, QWidget *parent = nullptr);
    ~ProductGridPanel() override;

    QTableView *grid() const;
    QLabel *footerCodes() const;
    QLabel *footerSaldo() const;
    QWidget *footer() const;
    QLabel *gridTitle() const { return m_gridTitle; }
    QWidget *groupingBar() const { return m_groupingBar; }
    QTreeView *groupedGrid() const { return m_groupedGrid; } // stands in for the grid while grouped

    // The display items of "Opções".
    void showOptions(const ProductSearchOptions &options);
    void focusGrid();

    void restore(const store::FormSettings &settings);
    void save(store::FormSettings &settings) const;

private:
    void showResult();
    void placeFooter();

    ProductSearchPresenter &m_presenter;
    widgets::FrozenGrid *m_grid = nullptr;
    widgets::GridLayoutKeeper *m_gridLayout = nullptr;
    widgets::ColumnFooter *m_footerSaldo = nullptr; // the footer's row
    widgets::ColumnFooter *m_footerCodes = nullptr; // in it, over the fixed band
    QLabel *m_gridTitle = nullptr;
    QWidget *m_groupingBar = nullptr;
    QTreeView *m_groupedGrid = nullptr;
    int m_resultsShown = 0; // a later result outdates a footer still waiting
};

} // namespace fv::products::ui
