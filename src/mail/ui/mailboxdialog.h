#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace fv::mail {
class MailboxPresenter;
}

namespace fv::mail::ui {

// "Configurar e-mail": the user's mail server with its port, address,
// password and connection security; "OK" stores them, "Testar" sends a
// message to the address itself on a worker thread while the window paints,
// "Sair" leaves. Enter moves to the next field.
class MailboxDialog : public QDialog {
    Q_OBJECT
public:
    explicit MailboxDialog(MailboxPresenter &presenter, QWidget *parent = nullptr);

    QLineEdit *serverEdit() const { return m_server; }
    QLineEdit *emailEdit() const { return m_email; }
    QLineEdit *passwordEdit() const { return m_password; }
    QComboBox *securityCombo() const { return m_security; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *testButton() const { return m_test; }

private:
    void readFields();
    void focusRefusedAddress();

    MailboxPresenter &m_presenter;
    QLineEdit *m_server, *m_email, *m_password;
    QComboBox *m_security;
    QPushButton *m_ok, *m_test;
};

} // namespace fv::mail::ui
