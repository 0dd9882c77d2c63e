/*
 * Declares the window that lists customers and holds their filter controls, while the rules stay
 * with a CustomerListPresenter held by reference. The inline accessors hand out the window's own
 * control pointers, not copies of their values. Filter controls sit in hashes keyed by the two
 * enums, so a caller names a filter by its enum value. Data goes both ways between controls and
 * presenter, and m_showing marks the time when the controls are being filled. The presenter is not
 * owned here and has to outlive the window.
 */
#pragma once

#include "customers/customerlistpresenter.h"
#include "store/formsettings.h"

#include <QHash>
#include <QWidget>

class QAction;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;
class QTreeView;

namespace fv::store {
class Settings;
}
namespace fv::widgets {
class CheckCombo;
class GridLayoutKeeper;
class GroupingBar;
} // namespace fv::widgets

namespace fv::customers::ui {

class CustomerGrid;

// "Cadastro de Clientes": the MDI child that searches customers by text or by
// the filter panel and opens the chosen one. Every rule is the presenter's.
class CustomerListWindow : public QWidget {
    Q_OBJECT
public:
    // Each value is a key into both m_listChecks and m_lists, so a filter's check box and its list
    // of choices are found under the same key.
    enum class FilterList { Grupo, Uf, Cidade, Rota, Vendedor };
    // Keys both m_radios and m_radioBoxes. A QButtonGroup is not a widget, so the visible
    // QGroupBox is kept apart under the same key.
    enum class RadioGroup { TipoCadastro, SituacaoFinanceira, TipoPessoa, SituacaoTributaria, TipoCliente, Situacao };

    // Creates the presenter's lists and restores what the screen remembers.
    CustomerListWindow(CustomerListPresenter &presenter, store::Settings &settings, QWidget *parent = nullptr);
    ~CustomerListWindow() override;

    CustomerListPresenter &presenter() { return m_presenter; }
    QLineEdit *contextEdit() const { return m_contextEdit; }
    // Not inline because CustomerGrid is only forward declared here, and turning its pointer into
    // a QTableView pointer needs the full class.
    QTableView *grid() const;
    QLabel *footer() const { return m_footer; }
    QToolButton *optionsButton() const { return m_optionsButton; }
    QAction *newAction() const { return m_new; }
    QAction *refreshAction() const { return m_refresh; }
    QAction *closeAction() const { return m_close; }
    QAction *ativosAction() const { return m_ativos; }
    // The index must be from 0 to one less than the size of m_fieldActions; at() has no fallback
    // for an index outside the list.
    QAction *fieldAction(int index) const { return m_fieldActions.at(index); } // "CPF/CNPJ" .. "Cidade"
    QAction *groupingAction() const { return m_grouping; }
    QAction *footerAction() const { return m_footerOption; }
    QAction *gridTitleAction() const { return m_gridTitleOption; }
    QAction *filterTitleAction() const { return m_filterTitleOption; }
    QWidget *filterPanel() const { return m_filterPanel; }
    QLabel *filterTitle() const { return m_filterTitle; }
    QLabel *gridTitle() const { return m_gridTitle; }
    widgets::GroupingBar *groupingBar() const { return m_groupingBar; }
    QTreeView *groupedGrid() const { return m_groupedGrid; }
    bool isFilterPanelOpen() const;
    void setFilterPanelOpen(bool open);
    // value() gives null for a key with no entry, and does not add one as operator[] would on a
    // non-const hash.
    QCheckBox *filterCheck(FilterList list) const { return m_listChecks.value(list); }
    widgets::CheckCombo *filterList(FilterList list) const { return m_lists.value(list); }
    QCheckBox *dataInicialCheck() const { return m_dataInicialCheck; }
    QCheckBox *dataFinalCheck() const { return m_dataFinalCheck; }
    QDateEdit *dataInicialEdit() const { return m_dataInicial; }
    QDateEdit *dataFinalEdit() const { return m_dataFinal; }
    QButtonGroup *radioGroup(RadioGroup group) const { return m_radios.value(group); }
    QGroupBox *radioBox(RadioGroup group) const { return m_radioBoxes.value(group); }
    QPushButton *searchButton() const { return m_searchButton; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Receives events only from objects this window was installed on as a filter; returning true
    // stops the event before it reaches the watched object.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildToolbar();
    QWidget *buildGridPanel();
    QWidget *buildFilterPanel();
    void bind();
    void showOptions();
    void showFilter();
    void showLists();
    void readFilter();
    void readOptions();
    void applyFocus(CustomerListPresenter::Focus focus);
    void showResult();
    void openCurrent();
    void openGrouped(const QModelIndex &index);
    void closeScreen();

    CustomerListPresenter &m_presenter;
    // Held by value, so its header must be included above; a forward declaration would not do.
    store::FormSettings m_form;
    // Qt controls can send change signals for values set by code too, and this flag lets a handler
    // tell those from the user's edits.
    bool m_showing = false; // filling the controls from the presenter
    bool m_layoutRestored = false;

    // The control pointers start null, so an accessor has nothing to give until its control is
    // built.
    QAction *m_new = nullptr, *m_refresh = nullptr, *m_close = nullptr;
    QToolButton *m_optionsButton = nullptr;
    QAction *m_ativos = nullptr;
    QList<QAction *> m_fieldActions;
    QAction *m_grouping = nullptr, *m_footerOption = nullptr, *m_gridTitleOption = nullptr,
            *m_filterTitleOption = nullptr;
    QLineEdit *m_contextEdit = nullptr;

    QLabel *m_gridTitle = nullptr;
    widgets::GroupingBar *m_groupingBar = nullptr;
    QTreeView *m_groupedGrid = nullptr;
    CustomerGrid *m_grid = nullptr;
    widgets::GridLayoutKeeper *m_gridLayout = nullptr;
    QLabel *m_footer = nullptr;

    QToolButton *m_filterToggle = nullptr;
    QWidget *m_filterPanel = nullptr;
    QLabel *m_filterTitle = nullptr;
    QHash<FilterList, QCheckBox *> m_listChecks;
    QHash<FilterList, widgets::CheckCombo *> m_lists;
    QCheckBox *m_dataInicialCheck = nullptr, *m_dataFinalCheck = nullptr;
    QDateEdit *m_dataInicial = nullptr, *m_dataFinal = nullptr;
    QHash<RadioGroup, QButtonGroup *> m_radios;
    QHash<RadioGroup, QGroupBox *> m_radioBoxes;
    QPushButton *m_searchButton = nullptr;
};

} // namespace fv::customers::ui
