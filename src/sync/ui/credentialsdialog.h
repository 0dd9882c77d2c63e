#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace fv::sync {
class CredentialsPresenter;
}

namespace fv::sync::ui {

// "Definição de Credenciais": fixed size, no system buttons, Enter moves to
// the next field. Closing it without an active salesperson ends the program.
class CredentialsDialog : public QDialog {
    Q_OBJECT
public:
    explicit CredentialsDialog(CredentialsPresenter &presenter, QWidget *parent = nullptr);

    // True once the dialog closed in a way that ends the program.
    bool programMustEnd() const { return m_programMustEnd; }

    QLineEdit *emailField() const { return m_email; }
    QLineEdit *currentPasswordField() const { return m_currentPassword; }
    QLineEdit *newPasswordField() const { return m_newPassword; }
    QLineEdit *confirmationField() const { return m_confirmation; }
    QPushButton *defineButton() const { return m_define; }
    QPushButton *quitButton() const { return m_quit; }

    void done(int result) override;

private:
    CredentialsPresenter &m_presenter;
    QLineEdit *m_email;
    QLineEdit *m_currentPassword;
    QLineEdit *m_newPassword;
    QLineEdit *m_confirmation;
    QPushButton *m_define;
    QPushButton *m_quit;
    bool m_programMustEnd = false;
};

} // namespace fv::sync::ui
