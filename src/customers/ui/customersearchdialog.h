#pragma once

#include "customers/customersearchpresenter.h"
#include "store/formsettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace fv {
class MessageService;
}
namespace fv::store {
class Database;
class Settings;
} // namespace fv::store

namespace fv::customers::ui {

// "Clientes e Fornecedores": picks one customer for the screen that opened it.
class CustomerSearchDialog : public QDialog {
    Q_OBJECT
public:
    // Restores what the dialog remembers.
    CustomerSearchDialog(CustomerSearchPresenter &presenter, store::Settings &settings, QWidget *parent = nullptr);
    ~CustomerSearchDialog() override;

    QTabWidget *pages() const { return m_pages; }
    QLineEdit *contextEdit() const { return m_contextEdit; }
    QComboBox *searchTypeCombo() const { return m_searchType; }
    QLabel *fieldCaption() const { return m_fieldCaption; }
    QLineEdit *fieldEdit() const { return m_fieldEdit; }
    QComboBox *searchInCombo() const { return m_searchIn; }
    QCheckBox *onlyActiveCheck() const { return m_onlyActive; }
    QTableView *grid() const { return m_grid; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *selectButton() const { return m_select; }

    void done(int result) override; // remembers, then clears the selection target

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showState();
    void applyFocus(CustomerSearchPresenter::Focus focus);
    void selectCurrent();

    CustomerSearchPresenter &m_presenter;
    store::FormSettings m_form;
    bool m_shownOnce = false;
    QTabWidget *m_pages;
    QLineEdit *m_contextEdit;
    QComboBox *m_searchType;
    QLabel *m_fieldCaption;
    QLineEdit *m_fieldEdit;
    QComboBox *m_searchIn;
    QCheckBox *m_onlyActive;
    QTableView *m_grid;
    QPushButton *m_cancel;
    QPushButton *m_select;
};

// Where the dialog may stand: its left and top at least 0, its left at most
// the desktop's width − 165 and its top at most the desktop's height − 160.
QPoint keptOnDesktop(QPoint position, QSize desktop);

// The callers' way in: builds the presenter and the dialog, runs the context
// search for `text` with `target` set, and shows the dialog modally. true when
// a customer was chosen.
bool openCustomerSearch(QWidget *parent, store::Database &db, MessageService &messages, store::Settings &settings,
                        const QString &text, SelectionTarget target);

} // namespace fv::customers::ui
