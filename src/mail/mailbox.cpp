/*
 * Builds a user's mail account from two places, the user's row in `usuarios` and one settings
 * entry for the connection security, and writes it back to both. The presenter works on its own
 * copy: load() fills it, setMailbox() replaces it, and ok() and testar() use whatever it holds, so
 * a test needs no prior save. Both first pass addressAccepted(), which also sets the flag behind
 * addressRefused().
 */
#include "mail/mailbox.h"

#include "common/messageservice.h"
#include "mail/mailaddress.h"
#include "mail/mimemessage.h"
#include "store/database.h"
#include "store/settings.h"
#include "store/shownfailure.h"
#include "store/sqlerror.h"
#include "store/transaction.h"

namespace fv::mail {

namespace {

// Read in both directions, so a name written by securityName() is found again by securityOfName().
// A security value without an entry here would be saved as an empty name and read back as
// ImplicitTls.
constexpr std::pair<SmtpSecurity, const char16_t *> kSecurityNames[] = {
    {SmtpSecurity::ImplicitTls, u"tls"}, {SmtpSecurity::StartTls, u"starttls"}, {SmtpSecurity::Plain, u"plain"}};

} // namespace

SmtpServer Mailbox::smtpServer() const
{
    // Cut at the first colon: "host:587" gives "host" and "587", a bare "host" an empty port. The
    // password is passed untrimmed, since blanks may belong to it.
    const auto [host, port] = splitServer(server);
    return {host, port, security, email.trimmed(), password, {}};
}

QString securityKey(const QString &login)
{
    // Lower-cased so that "Ana" and "ANA" share one entry, as they share one row in the queries.
    return QStringLiteral("Email/Seguranca/") + login.toLower();
}

QString securityName(SmtpSecurity security)
{
    for (const auto &[value, name] : kSecurityNames)
        if (value == security)
            return QString::fromUtf16(name);
    return {};
}

std::optional<SmtpSecurity> securityOfName(const QString &name)
{
    for (const auto &[value, text] : kSecurityNames)
        if (name == QString::fromUtf16(text))
            return value;
    return std::nullopt;
}

Mailbox readMailbox(store::Database &db, const store::Settings &settings, const QString &login)
{
    Mailbox mailbox;
    if (const std::optional<store::Row> row = db.firstRow(
            u"SELECT User_Email, User_Email_Senha, User_Email_Servidor FROM usuarios WHERE upper(login) = upper(?)",
            {login})) {
        mailbox.email = row->text(u"User_Email");
        mailbox.password = row->text(u"User_Email_Senha");
        mailbox.server = row->text(u"User_Email_Servidor");
    }
    mailbox.security = securityOfName(settings.text(securityKey(login))).value_or(SmtpSecurity::ImplicitTls);
    return mailbox;
}

MailboxPresenter::MailboxPresenter(store::Database &db, MessageService &messages, store::Settings &settings,
                                   QString login, QObject *parent)
    : QObject(parent), m_db(db), m_messages(messages), m_settings(settings), m_login(std::move(login))
{}

void MailboxPresenter::load()
{
    m_mailbox = readMailbox(m_db, m_settings, m_login);
}

bool MailboxPresenter::addressAccepted(bool blankAllowed)
{
    const QString email = m_mailbox.email.trimmed();
    const QString problem = blankAllowed && email.isEmpty() ? QString() : addressProblem(email);
    // Set anew on every call, so after a database or SMTP failure the flag is false and the
    // address is not blamed.
    m_addressRefused = !problem.isEmpty();
    if (m_addressRefused)
        m_messages.error(problem);
    return !m_addressRefused;
}

bool MailboxPresenter::ok()
{
    if (!addressAccepted(true)) // a blank one leaves the user without a mailbox
        return false;
    try {
        store::Transaction transaction(m_db);
        m_db.execute(u"UPDATE usuarios SET User_Email = ?, User_Email_Senha = ?, User_Email_Servidor = ? "
                     u"WHERE upper(login) = upper(?)",
                     {m_mailbox.email.trimmed(), m_mailbox.password, m_mailbox.server.trimmed(), m_login});
        transaction.commit();
    } catch (const store::SqlError &error) {
        m_messages.error(
            store::loggedFailure(error, QStringLiteral("O Cadastro do Vendedor não pôde ser atualizado!")));
        return false;
    }
    // Reached only after the commit: a failed update leaves the old security beside the old row.
    m_settings.setText(securityKey(m_login), securityName(m_mailbox.security));
    m_messages.information(QStringLiteral("OK. Cadastro do Vendedor Atualizado!"));
    return true;
}

bool MailboxPresenter::testar(const Send &send)
{
    if (!addressAccepted(false))
        return false;
    MailMessage message;
    message.fromName = QStringLiteral("Nome Remetente");
    message.fromAddress = m_mailbox.email.trimmed();
    message.to = m_mailbox.email.trimmed();
    message.subject = QStringLiteral("Teste e-mail");
    message.html = QStringLiteral("Teste email");
    // Only the data is looked at: the address has just passed the check encodeMessage() repeats,
    // and there is no attachment to fail.
    const QString error = send(m_mailbox.smtpServer(), message.fromAddress, {message.to}, encodeMessage(message).data);
    if (!error.isEmpty()) {
        m_messages.error(error);
        return false;
    }
    m_messages.information(QStringLiteral("Mensagem Enviada."));
    return true;
}

} // namespace fv::mail
