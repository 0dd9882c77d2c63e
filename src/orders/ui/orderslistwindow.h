#pragma once

#include "orders/orderslistpresenter.h"
#include "orders/ui/orderentryparts.h"
#include "store/formsettings.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMdiSubWindow;
class QMenu;
class QPushButton;
class QSplitter;
class QTableView;
class QToolButton;

namespace fv::store {
class Settings;
}
namespace fv::widgets {
class CheckCombo;
class ColumnFooter;
class GridLayoutKeeper;
} // namespace fv::widgets

namespace fv::orders::ui {


// "Pedidos": the MDI child from which orders and quotations are found and
// acted on — new, open, approve, transmit, print. It binds the presenter's
// searches, filters and commands to the toolbar, the top strip, the grid and
// the side panel "Pesquisar Pedidos"; every rule is the presenter's.
class OrdersListWindow : public QWidget {
    Q_OBJECT
public:
    enum class Command { Novo, Abrir, Pesquisar, Atualizar, Cancelar, Imprimir, AprovarCotacao, Transmitir, Fechar };
    enum class PanelList { Tipo, Situacao, Segmento, Vendedor };

    // Runs the presenter's creation, then what the screen remembers.
    OrdersListWindow(OrdersListPresenter &presenter, store::Settings &settings, CustomerSearch customerSearch,
                     QWidget *parent = nullptr);
    ~OrdersListWindow() override;

    OrdersListPresenter &presenter() { return m_presenter; }
    OrdersModel *model() const { return m_model; }
    QAction *action(Command command) const;
    QComboBox *periodCombo() const { return m_period; }
    QLineEdit *searchEdit() const { return m_searchEdit; }
    QToolButton *tipoButton() const { return m_tipoButton; }
    QToolButton *situacaoButton() const { return m_situacaoButton; }
    QToolButton *clearButton() const { return m_clearButton; }
    // "Cotações", "Pedidos"; "Cancelados", "Transmitidos", "Não transmitidos".
    QAction *filterAction(const QString &text) const;
    QTableView *grid() const { return m_grid; }
    QLabel *footer() const;
    int currentRow() const; // -1 without one

    bool isPanelOpen() const;
    void setPanelOpen(bool open);
    QWidget *panel() const { return m_panel; }
    QCheckBox *panelCheck(PanelList list) const;
    widgets::CheckCombo *panelList(PanelList list) const;
    QCheckBox *clienteCheck() const { return m_clienteCheck; }
    QLabel *clienteLabel() const { return m_clienteLabel; }
    QLineEdit *clienteEdit() const { return m_clienteEdit; }
    QCheckBox *dataIniCheck() const { return m_dataIniCheck; }
    QCheckBox *dataFimCheck() const { return m_dataFimCheck; }
    QDateEdit *dataIniEdit() const { return m_dataIni; }
    QDateEdit *dataFimEdit() const { return m_dataFim; }
    QPushButton *localizarButton() const { return m_localizar; }
    // The grid's pop-up menu as it opens for the current row.
    QMenu *buildRowMenu(QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildToolbar();
    QWidget *buildTopStrip();
    QWidget *buildGrid();
    QWidget *buildPanel();
    void bind();
    void fillPanelLists();
    void showPanel();
    void readPanel();
    void showFilter();
    void readFilter();
    void showRows();
    void showCurrent();
    void searched(bool found);
    void localizar();
    void searchCustomer();
    void toggleTicks();
    void followActivation(QMdiSubWindow *activated);

    OrdersListPresenter &m_presenter;
    store::FormSettings m_form;
    CustomerSearch m_customerSearch;
    OrdersModel *m_model = nullptr;
    bool m_showing = false; // filling controls from the presenter
    bool m_layoutRestored = false;
    bool m_awayInAnotherChild = false; // another MDI child was active since this one last was

    QHash<Command, QAction *> m_actions;
    QComboBox *m_period = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QToolButton *m_tipoButton = nullptr, *m_situacaoButton = nullptr, *m_clearButton = nullptr;
    QHash<QString, QAction *> m_filterActions;

    QSplitter *m_splitter = nullptr;
    int m_panelWidth = 0; // the side panel's width when it opens
    QTableView *m_grid = nullptr;
    widgets::GridLayoutKeeper *m_gridLayout = nullptr;
    widgets::ColumnFooter *m_footer = nullptr;

    QWidget *m_panel = nullptr;
    QHash<PanelList, QCheckBox *> m_panelChecks;
    QHash<PanelList, widgets::CheckCombo *> m_panelLists;
    QCheckBox *m_clienteCheck = nullptr;
    QLabel *m_clienteLabel = nullptr;
    QLineEdit *m_clienteEdit = nullptr;
    QCheckBox *m_dataIniCheck = nullptr, *m_dataFimCheck = nullptr;
    QDateEdit *m_dataIni = nullptr, *m_dataFim = nullptr;
    QPushButton *m_localizar = nullptr;
};

} // namespace fv::orders::ui
