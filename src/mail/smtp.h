#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fv::mail {

// How the conversation with the mail server is protected: TLS from the first
// byte (the usual port 465), STARTTLS required on a plain connection (587),
// or none at all (only for a local test server).
enum class SmtpSecurity { ImplicitTls, StartTls, Plain };

struct SmtpServer {
    QString host;
    QString port;
    SmtpSecurity security = SmtpSecurity::ImplicitTls;
    QString user;
    QString password;
    QString caFile; // the certificate authorities to trust instead of the system's (a test server's); empty: the system's
};

// "host:port": the host up to the first ":", the port after it (empty
// without one).
std::pair<QString, QString> splitServer(const QString &text);

// One message delivered: the login, MAIL FROM, RCPT TO for each recipient,
// DATA with the encoded message, QUIT. Certificates are checked. Empty when
// the server accepted the message, else the step that failed, the server's
// enhanced status code and its reply: "SMTP ERROR: MailTo: 5.1.1\n550 5.1.1 ...".
QString sendMail(const SmtpServer &server, const QString &from, const QStringList &recipients,
                 const QByteArray &message);

} // namespace fv::mail
