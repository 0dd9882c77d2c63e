#pragma once

#include "products/pricelookuppresenter.h"
#include "store/formsettings.h"

#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

namespace fv::store {
class Settings;
}

namespace fv::products::ui {

class ProductGridPanel;
class ProductOptionsMenu;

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
    ProductGridPanel *gridPanel() const { return m_gridPanel; }
    QTableView *grid() const;
    QLabel *footerCodes() const; // under "Código"
    QLabel *footerSaldo() const; // under "Saldo"
    QWidget *footer() const;
    QToolButton *optionsButton() const { return m_optionsButton; }
    ProductOptionsMenu *optionsMenu() const { return m_options; }
    QAction *refreshAction() const { return m_refresh; }
    QAction *closeAction() const { return m_close; }
    QLabel *gridTitle() const;
    QLabel *searchTitle() const { return m_searchTitle; }
    QWidget *groupingBar() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildToolbar();
    QWidget *buildSearchBox();
    void bind();
    void showOptions();
    void applyFocus(PriceLookupPresenter::Focus focus);

    PriceLookupPresenter &m_presenter;
    store::FormSettings m_form;
    bool m_layoutRestored = false;

    QAction *m_refresh = nullptr, *m_close = nullptr;
    QToolButton *m_optionsButton = nullptr;
    ProductOptionsMenu *m_options = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QWidget *m_searchPanel = nullptr; // "Opções e Filtros da Pesquisa", kept hidden here
    QLabel *m_searchTitle = nullptr;
    ProductGridPanel *m_gridPanel = nullptr;
};

} // namespace fv::products::ui
