/*
 * Edits one user's mail account through a MailboxPresenter, which checks, stores and tests it. The
 * constructor shows the presenter's mailbox, and readFields hands the edited values back before
 * "OK" or "Testar" acts on them. Both then look at the same refusal flag to decide whether the
 * address field gets the focus. A test runs through sendAside, so the window repaints during the
 * conversation.
 */
#include "mail/ui/mailboxdialog.h"

#include "mail/mailbox.h"
#include "mail/ui/sendaside.h"
#include "widgets/enternavigation.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fv::mail::ui {

// The presenter is held by reference and must outlive the dialog.
MailboxDialog::MailboxDialog(MailboxPresenter &presenter, QWidget *parent) : QDialog(parent), m_presenter(presenter)
{
    setWindowTitle(QStringLiteral("Configurar e-mail"));
    setObjectName(QStringLiteral("FRMConfiguraEmail"));

    m_server = new QLineEdit(this);
    m_server->setObjectName(QStringLiteral("EdtServidor"));
    m_server->setPlaceholderText(QStringLiteral("Insira o servidor de e-mail:porta"));
    m_server->setToolTip(m_server->placeholderText());
    m_email = new QLineEdit(this);
    m_email->setObjectName(QStringLiteral("Edtemail"));
    m_email->setPlaceholderText(QStringLiteral("Insira o login do e-mail"));
    m_email->setToolTip(m_email->placeholderText());
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("EdtSenha"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(QStringLiteral("Insira sua senha do e-mail"));
    m_password->setToolTip(m_password->placeholderText());
    m_security = new QComboBox(this);
    // The enum value is stored as item data, so the texts and their order can change without
    // altering what is read back.
    m_security->addItem(QStringLiteral("SSL/TLS desde a conexão (porta 465)"), int(SmtpSecurity::ImplicitTls));
    m_security->addItem(QStringLiteral("STARTTLS (porta 587)"), int(SmtpSecurity::StartTls));
    m_security->addItem(QStringLiteral("Sem criptografia (apenas servidor local de teste)"), int(SmtpSecurity::Plain));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Servidor de e-mail:porta"), m_server);
    form->addRow(QStringLiteral("e-mail"), m_email);
    form->addRow(QStringLiteral("Senha do e-mail"), m_password);
    form->addRow(QStringLiteral("Segurança"), m_security);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_test = new QPushButton(QStringLiteral("Testar"), this);
    auto *leave = new QPushButton(QStringLiteral("Sair"), this);
    // Without this, Enter in a field could click a button, while here it is meant for moving
    // between the fields.
    for (QPushButton *button : {m_ok, m_test, leave})
        button->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_test);
    buttons->addWidget(leave);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    const Mailbox &mailbox = m_presenter.mailbox();
    m_server->setText(mailbox.server);
    m_email->setText(mailbox.email);
    m_password->setText(mailbox.password);
    // Looks the entry up by its stored value, the inverse of the cast in readFields.
    m_security->setCurrentIndex(m_security->findData(int(mailbox.security)));

    // accept() does not leave the lambda, so the focus check runs after success too; it acts only
    // when the presenter reports a refused address.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        readFields();
        if (m_presenter.ok())
            accept();
        focusRefusedAddress();
    });
    // The test uses the values on screen, which reach the presenter even if the user later leaves
    // with "Sair".
    connect(m_test, &QPushButton::clicked, this, [this] {
        readFields();
        m_test->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The presenter composes the message and this sender delivers it. Capturing by reference
        // works because sendAside returns only after the worker has ended.
        m_presenter.testar([](const SmtpServer &server, const QString &from, const QStringList &recipients,
                              const QByteArray &message) {
            return sendAside([&] { return sendMail(server, from, recipients, message); });
        });
        // Override cursors form a stack, so each set needs its own restore or the wait cursor
        // would stay.
        QApplication::restoreOverrideCursor();
        m_test->setEnabled(true);
        focusRefusedAddress();
    });
    // Leaving does not call readFields, so edits made since the last "OK" or "Testar" are dropped.
    connect(leave, &QPushButton::clicked, this, &QDialog::reject);
    widgets::EnterNavigation::install(this);
}

void MailboxDialog::focusRefusedAddress()
{
    if (m_presenter.addressRefused())
        m_email->setFocus();
}

// The braced values are matched by position: server, address, password, security. A change of
// order would swap texts without a compile error.
void MailboxDialog::readFields()
{
    m_presenter.setMailbox(
        {m_server->text(), m_email->text(), m_password->text(), SmtpSecurity(m_security->currentData().toInt())});
}

} // namespace fv::mail::ui
