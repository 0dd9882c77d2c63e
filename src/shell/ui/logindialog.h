/*
 * Declares the login dialog, which works on a presenter owned elsewhere and keeps pointers to the
 * widgets it refreshes.
 */
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QTableView;
class QToolButton;

namespace fv::shell {
class LoginPresenter;
}

namespace fv::shell::ui {

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(LoginPresenter &presenter, QWidget *parent = nullptr);

    QComboBox *companyCombo() const { return m_company; }
    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    QPushButton *connectButton() const { return m_connect; }
    QPushButton *quitButton() const { return m_quit; }
    QWidget *serverPanel() const { return m_serverPanel; }
    void showServerPanel(); // the panel lies beneath the login panel; nothing in the dialog raises it

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    // Both builders return a page without a parent, so the caller has to put it into a layout that
    // gives it an owner. They also set the widget pointers below.
    QWidget *buildLoginPanel();
    QWidget *buildServerPanel();
    void refreshFields();
    void refreshServerButtons();
    void showCurrentServer();
    void focusField(int field);

    // Must outlive the dialog: the widget handlers, reject() and closeEvent() all use it.
    LoginPresenter &m_presenter;
    // The pointers from here on are null until the constructor has run the builders. Qt's parent
    // tree owns the widgets, so the dialog deletes none of them itself.
    QStackedLayout *m_pages = nullptr;
    QComboBox *m_company = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_server = nullptr;
    QPushButton *m_connect = nullptr;
    QPushButton *m_quit = nullptr;
    QWidget *m_serverPanel = nullptr;
    QTableView *m_serverGrid = nullptr;
    QLineEdit *m_serverAddress = nullptr;
    QLineEdit *m_serverPort = nullptr;
    QLineEdit *m_serverDescription = nullptr;
    QToolButton *m_addServer = nullptr;
    QToolButton *m_removeServer = nullptr;
    QPushButton *m_saveServers = nullptr;
};

} // namespace fv::shell::ui
