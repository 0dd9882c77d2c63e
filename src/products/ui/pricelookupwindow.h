#pragma once

#include "products/pricelookuppresenter.h"
#include "store/formsettings.h"

#include <QList>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

namespace fv::store {
class Settings;
}
namespace fv::widgets {
class ColumnFooter;
class FrozenGrid;
class GridLayoutKeeper;
} // namespace fv::widgets

namespace fv::products::ui {

// "Consulta Saldos e Preços de Venda": the MDI child that looks up materials
// with their prices and balances. Every rule is the presenter's.
class PriceLookupWindow : public QWidget {
    Q_OBJECT
public:
    // Creates the presenter's lists and restores what the screen remembers.
    PriceLookupWindow(PriceLookupPresenter &presenter, store::Settings &settings, QWidget *parent = nullptr);
    ~PriceLookupWindow() override;

    PriceLookupPresenter &presenter() { return m_presenter; }
    QLineEdit *searchEdit() const { return m_searchEdit; }
    QTableView *grid() const;
    QLabel *footerCodes() const; // under "Código"
    QLabel *footerSaldo() const; // under "Saldo"
    QWidget *footer() const;
    QToolButton *optionsButton() const { return m_optionsButton; }
    QAction *refreshAction() const { return m_refresh; }
    QAction *closeAction() const { return m_close; }
    // "Código" .. "ID Fabricante", then "Outros Códigos equivalentes".
    QAction *fieldAction(int index) const { return m_fieldActions.at(index); }
    QAction *groupingAction() const { return m_grouping; }
    QAction *footerAction() const { return m_footerOption; }
    QAction *gridTitleAction() const { return m_gridTitleOption; }
    QAction *searchTitleAction() const { return m_searchTitleOption; }
    QLabel *gridTitle() const { return m_gridTitle; }
    QLabel *searchTitle() const { return m_searchTitle; }
    QWidget *groupingBar() const { return m_groupingBar; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildToolbar();
    QWidget *buildSearchBox();
    QWidget *buildGridPanel();
    void bind();
    void showOptions();
    void readOptions();
    void applyFocus(PriceLookupPresenter::Focus focus);
    void showResult();
    void placeFooter();

    PriceLookupPresenter &m_presenter;
    store::FormSettings m_form;
    bool m_showing = false; // filling the controls from the presenter
    bool m_layoutRestored = false;

    QAction *m_refresh = nullptr, *m_close = nullptr;
    QToolButton *m_optionsButton = nullptr;
    QList<QAction *> m_fieldActions;
    QAction *m_grouping = nullptr, *m_footerOption = nullptr, *m_gridTitleOption = nullptr,
            *m_searchTitleOption = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QWidget *m_searchPanel = nullptr; // "Opções e Filtros da Pesquisa", kept hidden here
    QLabel *m_searchTitle = nullptr;

    QLabel *m_gridTitle = nullptr;
    QWidget *m_groupingBar = nullptr;
    widgets::FrozenGrid *m_grid = nullptr;
    widgets::GridLayoutKeeper *m_gridLayout = nullptr;
    widgets::ColumnFooter *m_footerSaldo = nullptr; // the footer's row
    widgets::ColumnFooter *m_footerCodes = nullptr; // in it, over the fixed band
    int m_resultsShown = 0;                         // a later result outdates a footer still waiting
};

} // namespace fv::products::ui
