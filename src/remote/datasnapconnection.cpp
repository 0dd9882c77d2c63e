/*
 * Sends a remote call over HTTP and turns the response into an answer. The request carries the
 * credentials and the current session id; the response may bring a new id, may be saved raw, and
 * is then parsed. The mutex guards the session id alone and is not held while the request is under
 * way.
 */
#include "remote/datasnapconnection.h"

#include "common/logcategories.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace fv::remote {

namespace {

// The seller table holds every seller's password (SenhaKTR_FV): an answer to a
// statement that reads the table or names the column is never kept on disk.
bool carriesCredential(const wire::RestCall &call)
{
    // Matches whole words in any case: "FROM Vendedor" matches, "from vendedores" does not. Being
    // static, the pattern is built once.
    static const QRegularExpression credential(QStringLiteral(R"(\bSenhaKTR_FV\b|\b(from|join)\s+[`"]?vendedor\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    for (const wire::RestValue &input : call.inputs)
        if (const QString *text = std::get_if<QString>(&input); text && credential.match(*text).hasMatch())
            return true;
    return false;
}

} // namespace

DataSnapConnection::DataSnapConnection(ConnectionSettings settings)
    : m_settings(std::move(settings)), m_transport(m_settings.maxAnswerBytes)
{
}

QString DataSnapConnection::sessionId() const
{
    std::lock_guard lock(m_mutex);
    return m_sessionId;
}

void DataSnapConnection::clearSession()
{
    std::lock_guard lock(m_mutex);
    m_sessionId.clear();
}

Result<wire::RestAnswer> DataSnapConnection::call(const wire::RestCall &call)
{
    const wire::HttpRequest request = wire::buildRequest(call, m_settings.credentials, sessionId());
    const QString base = QStringLiteral("http://%1:%2").arg(m_settings.host).arg(m_settings.port);
    Result<HttpResponse> response = m_transport.send(base, request, m_settings.timeoutMs, m_abort);
    if (!response) {
        qCWarning(lcRemote).noquote() << call.className + u'.' + call.methodName << "not answered:" << response.error();
        // Returns before the session is touched, so the id survives a transport failure unless the
        // caller clears it.
        return Failure{response.error()};
    }
    // Read before the status is looked at, so an error answer can also renew the id. Without a
    // session in the header the former id stays.
    if (const auto session = wire::parseSessionPragma(response->header("Pragma"))) {
        std::lock_guard lock(m_mutex);
        m_sessionId = session->id;
    }
    if (!m_settings.rawAnswerFolder.isEmpty() && !carriesCredential(call))
        saveRawAnswer(call, response.value());
    wire::RestAnswer answer = wire::parseAnswer(response->status, response->body);
    if (answer.kind != wire::RestAnswer::Kind::Ok)
        qCWarning(lcRemote).noquote() << call.className + u'.' + call.methodName << "refused by" << base << "with HTTP"
                                      << answer.status << u'-' << answer.message.left(300);
    return answer;
}

void DataSnapConnection::saveRawAnswer(const wire::RestCall &call, const HttpResponse &response) const
{
    QDir().mkpath(m_settings.rawAnswerFolder);
    // The time comes first, down to milliseconds, so names sort in call order. A GetTabela call
    // answered with 200 ends in "TdmLookUps.GetTabela-200.json".
    const QString name = QStringLiteral("%1-%2.%3-%4.json")
                             .arg(QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss-zzz"), call.className,
                                  call.methodName)
                             .arg(response.status);
    QFile file(QDir(m_settings.rawAnswerFolder).filePath(name));
    // Answers carry customers' data and prices: readable by the user alone.
    if (file.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        file.write(response.body);
}

} // namespace fv::remote
