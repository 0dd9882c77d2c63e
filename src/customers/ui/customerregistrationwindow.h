#pragma once

#include "customers/customerregistrationpresenter.h"

#include <QHash>
#include <QWidget>

class QAction;
class QLabel;
class QStatusBar;
class QTabWidget;
class QToolBar;

namespace fv::store {
class FormSettings;
}
namespace fv::widgets {
class RowFields;
}
namespace fv::lookups {
class LookupModule;
}
namespace fv::customers {
class CreditPosition;
}

namespace fv::customers::ui {

class CustomerDataPage;
class CustomerContactsPage;
class CustomerCreditPage;

// What the form binds to, owned by whoever made it.
struct CustomerRegistrationParts {
    CustomerRegistrationPresenter &form;
    lookups::LookupModule &lookups;
    store::FormSettings &settings; // the window's size and place
    CreditPosition &credit;
    std::function<void(int row)> chooseDependant; // the customer search for a relationship row
    std::function<void()> print;                  // the customer sheet of the open customer
};

// "Cadastro de Clientes": toolbar, the five pages and the status bar over
// the registration presenter. Enter moves to the next field but in the
// dependants' grid.
class CustomerRegistrationWindow : public QWidget {
    Q_OBJECT
public:
    explicit CustomerRegistrationWindow(CustomerRegistrationParts parts, QWidget *parent = nullptr);
    ~CustomerRegistrationWindow() override;

    CustomerRegistrationPresenter &presenter() const { return m_parts.form; }
    QTabWidget *pages() const { return m_pages; }
    QAction *command(const QString &text) const { return m_actions.value(text); }
    QWidget *field(const QString &column) const; // the field bound to a column

    void startNew(); // "Novo", also from the customer list
    // The focus in the first field of the shown page that takes typing.
    void focusFirstField();
    void closeScreen();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void addCommands();
    void showState();
    void follow(const CustomerFocus &focus);

    CustomerRegistrationParts m_parts;
    widgets::RowFields *m_fields;
    QToolBar *m_toolbar;
    QTabWidget *m_pages;
    QStatusBar *m_status;
    QLabel *m_stateText;
    CustomerDataPage *m_data;
    CustomerContactsPage *m_contacts;
    CustomerCreditPage *m_credit;
    QHash<QString, QAction *> m_actions;
    bool m_layoutRestored = false;
};

} // namespace fv::customers::ui
