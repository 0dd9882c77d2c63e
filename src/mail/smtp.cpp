#include "mail/smtp.h"

#include "mail/mailaddress.h"

#include <curl/curl.h>

#include <QRegularExpression>

#include <memory>

namespace fv::mail {

namespace {

// What the conversation reached: the last command sent and the server's
// last reply, so a failure names its step as the user knows them.
struct Conversation {
    QByteArray lastCommand;
    QByteArray lastReply;
    bool replyEnded = true;
    // The first refusal (a 4xx or 5xx reply) and the command it answered:
    // libcurl still says QUIT after it.
    QByteArray refusedCommand;
    QByteArray refusal;
    const QByteArray *message = nullptr;
    qsizetype sent = 0;
    // What the last EHLO answer offered: an address outside ASCII goes only with SMTPUTF8.
    bool offersUtf8 = false;
};

bool isCapability(const QByteArray &line, const QByteArray &name)
{
    return line.size() > 4 && line.startsWith("250") && line.mid(4).trimmed().toUpper() == name;
}

int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto &talk = *static_cast<Conversation *>(user);
    const QByteArray text(data, qsizetype(size));
    if (type == CURLINFO_HEADER_OUT) {
        talk.lastCommand = text.trimmed();
        talk.replyEnded = true;
        if (talk.lastCommand.toUpper().startsWith("EHLO"))
            talk.offersUtf8 = false; // asked again after STARTTLS: only the new answer counts
    } else if (type == CURLINFO_HEADER_IN) {
        if (talk.lastCommand.toUpper().startsWith("EHLO") && isCapability(text, "SMTPUTF8"))
            talk.offersUtf8 = true;
        // A reply of several lines ("250-...", "250 ...") is kept whole.
        if (talk.replyEnded)
            talk.lastReply.clear();
        talk.lastReply += text;
        talk.replyEnded = text.size() < 4 || text.at(3) != '-';
        if (talk.replyEnded && talk.refusal.isEmpty() && (talk.lastReply.startsWith('4') || talk.lastReply.startsWith('5'))) {
            talk.refusedCommand = talk.lastCommand.isEmpty() ? QByteArray("EHLO") : talk.lastCommand;
            talk.refusal = talk.lastReply;
        }
    }
    return 0;
}

// Called once the server has greeted, answered EHLO and taken the login, before MAIL FROM.
int onConnected(void *user, char *, char *, int, int)
{
    return static_cast<const Conversation *>(user)->offersUtf8 ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
}

// Copies the next piece, at most what the buffer holds. With 100000 bytes and room for 65536, the
// calls give 65536, then 34464; a further call gives 0, which tells libcurl the body has ended.
size_t onRead(char *buffer, size_t size, size_t count, void *user)
{
    auto &talk = *static_cast<Conversation *>(user);
    const qsizetype room = qsizetype(size * count);
    const qsizetype left = talk.message->size() - talk.sent;
    const qsizetype chunk = std::min(room, left);
    memcpy(buffer, talk.message->constData() + talk.sent, size_t(chunk));
    talk.sent += chunk;
    return size_t(chunk);
}

QString stepOf(const Conversation &talk)
{
    // A refusal's own command goes first, since the last command may already be the QUIT that
    // follows it.
    const QByteArray command = (talk.refusal.isEmpty() ? talk.lastCommand : talk.refusedCommand).toUpper();
    if (command.startsWith("MAIL"))
        return QStringLiteral("MailFrom");
    if (command.startsWith("RCPT"))
        return QStringLiteral("MailTo");
    // Without a refusal, body bytes already handed over also mean MailData, whatever the last
    // command was. This test must stay ahead of the QUIT one.
    if (command.startsWith("DATA") || (talk.refusal.isEmpty() && talk.message && talk.sent > 0))
        return QStringLiteral("MailData");
    if (command.startsWith("QUIT"))
        return QStringLiteral("Logout");
    return QStringLiteral("Login"); // connecting, greeting, TLS and authentication
}

QString enhancedCode(const QString &reply)
{
    // Anchored at the start, so it reads the first line of a reply: "550 5.1.1 unknown" gives
    // "5.1.1". A libcurl text that has no such code gives an empty string.
    static const QRegularExpression code(QStringLiteral("^\\d{3}[ -](\\d\\.\\d{1,3}\\.\\d{1,3})"));
    const QRegularExpressionMatch match = code.match(reply);
    return match.hasMatch() ? match.captured(1) : QString();
}

QByteArray bracketed(const QString &address)
{
    return '<' + address.trimmed().toUtf8() + '>';
}

QString failure(const QString &step, const QString &detail)
{
    return QStringLiteral("SMTP ERROR: %1: %2\n%3").arg(step, enhancedCode(detail), detail);
}

// The first address of the envelope that cannot go, as the step that would
// have carried it reports it; empty when all can.
QString envelopeRefusal(const QString &from, const QStringList &recipients, NonAscii nonAscii)
{
    if (const QString problem = addressProblem(from.trimmed(), nonAscii); !problem.isEmpty())
        return failure(QStringLiteral("MailFrom"), problem);
    for (const QString &recipient : recipients)
        if (const QString problem = addressProblem(recipient.trimmed(), nonAscii); !problem.isEmpty())
            return failure(QStringLiteral("MailTo"), problem);
    return {};
}

} // namespace

std::pair<QString, QString> splitServer(const QString &text)
{
    // "mail:587" gives "mail" and "587"; "a:b:c" gives "a" and "b:c", as the first colon decides.
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return {text.trimmed(), QString()};
    return {text.left(colon).trimmed(), text.mid(colon + 1).trimmed()};
}

QString sendMail(const SmtpServer &server, const QString &from, const QStringList &recipients,
                 const QByteArray &message)
{
    // Checked here too, whoever the caller: the addresses become SMTP commands as they are.
    if (const QString refusal = envelopeRefusal(from, recipients, NonAscii::Allowed); !refusal.isEmpty())
        return refusal;
    const bool needsUtf8 =
        !isAsciiAddress(from) || !std::all_of(recipients.cbegin(), recipients.cend(), isAsciiAddress);

    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return QStringLiteral("SMTP ERROR: Login: \nlibcurl indisponível");
    CURL *handle = curl.get();
    const bool implicitTls = server.security == SmtpSecurity::ImplicitTls;
    const QByteArray url = QStringLiteral("%1://%2%3")
                               .arg(implicitTls ? u"smtps" : u"smtp", server.host,
                                    server.port.isEmpty() ? QString() : u':' + server.port)
                               .toUtf8();
    const QByteArray user = server.user.toUtf8(), password = server.password.toUtf8();
    const QByteArray sender = bracketed(from), caFile = server.caFile.toUtf8();
    std::vector<QByteArray> rcpt;
    curl_slist *list = nullptr;
    for (const QString &recipient : recipients) {
        rcpt.push_back(bracketed(recipient));
        list = curl_slist_append(list, rcpt.back().constData());
    }
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcptList(list, curl_slist_free_all);

    Conversation talk;
    talk.message = &message;
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_USE_SSL,
                     server.security == SmtpSecurity::Plain ? long(CURLUSESSL_NONE) : long(CURLUSESSL_ALL));
    if (!caFile.isEmpty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.constData());
    if (!user.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, sender.constData());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, rcptList.get());
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, onRead);
    curl_easy_setopt(handle, CURLOPT_READDATA, &talk);
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &talk);
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L); // feeds the debug function; nothing is printed
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 300L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    if (needsUtf8) {
        curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, onConnected);
        curl_easy_setopt(handle, CURLOPT_PREREQDATA, &talk);
    }

    const CURLcode result = curl_easy_perform(handle);
    if (result == CURLE_OK)
        return {};
    if (result == CURLE_ABORTED_BY_CALLBACK && needsUtf8 && !talk.offersUtf8)
        return envelopeRefusal(from, recipients, NonAscii::Refused);
    // Without a refusal of the server's (no connection, a certificate refused) libcurl says why.
    const QString detail = !talk.refusal.isEmpty() ? QString::fromUtf8(talk.refusal).trimmed()
                                                   : QString::fromUtf8(error[0] ? error : curl_easy_strerror(result));
    return failure(stepOf(talk), detail);
}

} // namespace fv::mail
