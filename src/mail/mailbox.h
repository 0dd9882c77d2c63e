#pragma once

#include "mail/smtp.h"

#include <QObject>

#include <functional>

namespace fv {
class MessageService;
}
namespace fv::store {
class Database;
class Settings;
} // namespace fv::store

namespace fv::mail {

// A user's mailbox: "server:port", the address (also the SMTP login), the
// password (kept only in the encrypted local database) and how the
// connection is protected.
struct Mailbox {
    QString server;
    QString email;
    QString password;
    SmtpSecurity security = SmtpSecurity::ImplicitTls;

    bool complete() const { return !server.trimmed().isEmpty() && !email.trimmed().isEmpty() && !password.isEmpty(); }
    SmtpServer smtpServer() const;
};

// The settings key of a user's connection security (not a secret; the rest
// lives in the user's row).
QString securityKey(const QString &login);
QString securityName(SmtpSecurity security); // "tls", "starttls", "plain"
std::optional<SmtpSecurity> securityOfName(const QString &name);

// The mailbox of the user with this login (letter case aside); empty when none.
Mailbox readMailbox(store::Database &db, const store::Settings &settings, const QString &login);

// Behaviour of "Configurar e-mail": the logged-in user's mailbox read,
// stored ("OK") and tried ("Testar": a message to the address itself).
class MailboxPresenter : public QObject {
    Q_OBJECT
public:
    MailboxPresenter(store::Database &db, MessageService &messages, store::Settings &settings, QString login,
                     QObject *parent = nullptr);

    void load();
    const Mailbox &mailbox() const { return m_mailbox; }
    void setMailbox(const Mailbox &mailbox) { m_mailbox = mailbox; }

    // "OK": stored in one transaction; false (said) when the address is not
    // one mailbox or the file refuses it.
    bool ok();
    // Sends one message as `sendMail` does (on a worker in the window).
    using Send = std::function<QString(const SmtpServer &server, const QString &from, const QStringList &recipients,
                                       const QByteArray &message)>;

    // "Testar": "Teste e-mail" from and to the address; the SMTP error shown
    // when it fails, "Mensagem Enviada." when the server took it. True when taken.
    bool testar(const Send &send = sendMail);
    // True when the last "OK" or "Testar" stopped at the address (the field to correct).
    bool addressRefused() const { return m_addressRefused; }

private:
    bool addressAccepted(bool blankAllowed); // false (said, naming it) when the address cannot go

    store::Database &m_db;
    MessageService &m_messages;
    store::Settings &m_settings;
    QString m_login;
    Mailbox m_mailbox;
    bool m_addressRefused = false;
};

} // namespace fv::mail
