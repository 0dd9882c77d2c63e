/*
 * Collects the web login and the new local password, and leaves the decisions to the presenter.
 * Text flows one way, from the four fields into the presenter's members as it changes, while the
 * presenter answers with a focus request or an outcome. A successful definition accepts the dialog
 * and the quit button rejects it. Both end in done(), where the presenter is told of the closing
 * and says whether the program must end.
 */
#include "sync/ui/credentialsdialog.h"

#include "sync/credentialspresenter.h"
#include "widgets/enternavigation.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fv::sync::ui {

namespace {

// Builds one line edit without a parent; the form layout it is added to later gives it one. The
// object name lets the widget be found by name, and masked switches the echo to password dots.
QLineEdit *field(const char *name, const QString &placeholder, bool masked)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(placeholder);
    edit->setMinimumWidth(280);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

// CustomizeWindowHint turns off the default title bar hints, so just the title itself is asked for
// and the window gets no close button from them.
CredentialsDialog::CredentialsDialog(CredentialsPresenter &presenter, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_presenter(presenter),
      m_email(field("EdtEmail", QStringLiteral("Insira seu e-mail"), false)),
      m_currentPassword(field("EdtSenhaAntiga", QStringLiteral("Insira sua senha"), true)),
      m_newPassword(field("EdtSenha", {}, true)),
      m_confirmation(field("EdtSenha2", QStringLiteral("Insira novamente a senha para confirmação"), true)),
      m_define(new QPushButton(QStringLiteral("Definir Acesso"))), m_quit(new QPushButton(QStringLiteral("Sair")))
{
    setWindowTitle(QStringLiteral("Definição de Credenciais"));
    setModal(true);

    auto *web = new QGroupBox(QStringLiteral("Credenciais para acessar serviços WEB "));
    auto *webForm = new QFormLayout(web);
    webForm->addRow(QStringLiteral("Usuário"), m_email);
    webForm->addRow(QStringLiteral("Senha"), m_currentPassword);
    auto *local = new QGroupBox(QStringLiteral("Senha para acesso KTR-FV"));
    auto *localForm = new QFormLayout(local);
    localForm->addRow(QStringLiteral("Nova Senha"), m_newPassword);
    localForm->addRow(QStringLiteral("confirmação da Nova Senha"), m_confirmation);

    m_define->setObjectName(QStringLiteral("cxButton1"));
    m_quit->setObjectName(QStringLiteral("cxButton2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_define);
    buttons->addWidget(m_quit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(web);
    layout->addWidget(local);
    layout->addLayout(buttons);
    widgets::EnterNavigation::install(this);
    // The size hint comes from the finished layout, so this has to follow the adding of all
    // widgets.
    setFixedSize(sizeHint());

    // The presenter's copies follow the fields at each change, so definirAcesso() can read them
    // without a collecting step here.
    connect(m_email, &QLineEdit::textChanged, this, [this](const QString &text) { m_presenter.email = text; });
    connect(m_currentPassword, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_presenter.senhaAntiga = text; });
    connect(m_newPassword, &QLineEdit::textChanged, this, [this](const QString &text) { m_presenter.senha = text; });
    connect(m_confirmation, &QLineEdit::textChanged, this, [this](const QString &text) { m_presenter.senha2 = text; });
    connect(&m_presenter, &CredentialsPresenter::focusRequested, this, [this](CredentialsPresenter::Field which) {
        // The enumerator's number is the index, so this order must match
        // CredentialsPresenter::Field: value 2 selects the new password. A new enumerator needs an
        // entry here too, or the index runs past the array.
        QLineEdit *fields[] = {m_email, m_currentPassword, m_newPassword, m_confirmation};
        fields[int(which)]->setFocus();
        fields[int(which)]->selectAll();
    });
    connect(m_define, &QPushButton::clicked, this, [this] {
        // With another outcome the dialog stays open and the typed text is kept for correction.
        if (m_presenter.definirAcesso() == CredentialsPresenter::Outcome::Done)
            accept();
    });
    connect(m_quit, &QPushButton::clicked, this, &QDialog::reject);
    m_email->setFocus();
}

void CredentialsDialog::done(int result)
{
    // Every way out (Sair, Esc, a successful definition) passes here.
    m_programMustEnd = m_presenter.close();
    QDialog::done(result);
}

} // namespace fv::sync::ui
