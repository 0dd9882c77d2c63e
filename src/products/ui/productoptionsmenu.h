#pragma once

#include <QList>
#include <QMenu>

namespace fv::products {
class ProductSearchPresenter;
}

namespace fv::products::ui {

// The product screens' "Opções": the search-field items ("Código" .. "ID
// Fabricante", then "Outros Códigos equivalentes", which cannot be switched
// on) and the grid's display items, kept ticked as the presenter's options
// say and handed back to it when the user ticks one.
class ProductOptionsMenu : public QMenu {
    Q_OBJECT
public:
    explicit ProductOptionsMenu(ProductSearchPresenter &presenter, QWidget *parent = nullptr);

    QAction *fieldAction(int index) const { return m_fields.at(index); }
    QAction *groupingAction() const { return m_grouping; }
    QAction *footerAction() const { return m_footer; }
    QAction *gridTitleAction() const { return m_gridTitle; }
    QAction *searchTitleAction() const { return m_searchTitle; }

private:
    void showOptions();
    void readOptions();

    ProductSearchPresenter &m_presenter;
    QList<QAction *> m_fields;
    QAction *m_grouping = nullptr, *m_footer = nullptr, *m_gridTitle = nullptr, *m_searchTitle = nullptr;
    bool m_showing = false; // ticking the items from the presenter
};

} // namespace fv::products::ui
