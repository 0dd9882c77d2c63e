#include "remote/login.h"

#include "common/logcategories.h"
#include "common/messageservice.h"
#include "remote/clientmodule.h"
#include "wire/restframing.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrlQuery>

namespace fv::remote {

namespace {

// 1-based position of `ch`, as the platform's 8-bit position helpers give it:
// 0 when absent or beyond the 255th character.
int position8(const QString &text, QChar ch)
{
    const qsizetype at = text.indexOf(ch);
    // Index 0 gives 1 and index 254 gives 255; index 255 already counts as absent. Callers use the
    // result directly as the offset just after the character, and 0 then means "from the start".
    return (at < 0 || at >= 255) ? 0 : int(at) + 1;
}

// The server's JSON text exactly as it came (member order, number texts), with
// each non-ASCII character as a \u escape (UTF-16 units, so a surrogate pair
// above U+FFFF) so that the text is 7-bit. A text that is not JSON is a failure:
// the callers would otherwise go on with an empty answer.
Result<QString> asciiJson(const QByteArray &json)
{
    QJsonParseError error{};
    // Parsed just to validate. The document is thrown away, because writing it out again could
    // reorder members and change how numbers are written.
    QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        const QString excerpt = QString::fromUtf8(json.left(200)).trimmed();
        // An empty body is a parse error too, but gets its own wording, since an error position
        // and an empty excerpt would tell the user nothing.
        return Failure{json.trimmed().isEmpty()
                           ? QStringLiteral("O servidor respondeu sem conteúdo onde se esperava um JSON.")
                           : QStringLiteral("A resposta do servidor não é um JSON válido (erro na posição %1): %2")
                                 .arg(error.offset)
                                 .arg(excerpt)};
    }
    const QString text = QString::fromUtf8(json);
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            out.append(ch);
        else
            out.append(QStringLiteral("\\u") + QString::number(ch.unicode(), 16).toUpper().rightJustified(4, u'0'));
    }
    return out;
}

// The verb by its name; anything else is a GET.
QByteArray verbOf(const QString &metodo)
{
    // The comparison is case-sensitive, so "post" also ends up as a GET.
    return metodo == u"POST" || metodo == u"PUT" || metodo == u"DELETE" ? metodo.toLatin1() : QByteArray("GET");
}

} // namespace

// For "s=12.34,e=1200000" the "=" is at 2, which leaves "12.34,e=1200000". The comma at 6 gives
// the id "12.34" and the rest "e=1200000", whose "=" at 2 gives the duration "1200000". Without a
// comma the duration stays empty.
LoginPragma parseLoginPragma(const QString &pragma)
{
    const QString kept = pragma.mid(position8(pragma, u'='), 255);
    const int comma = position8(kept, u',');
    LoginPragma result;
    result.sessionId = comma > 0 ? kept.left(comma - 1) : kept;
    const QString rest = comma > 0 ? kept.mid(comma) : QString();
    result.duration = rest.isEmpty() ? QString() : rest.mid(position8(rest, u'='), 255);
    return result;
}

// The URL and the transport are built from m_settings, not from the parameter, which has been
// moved from by then. This relies on m_settings being declared before them in the class.
Login::Login(Settings settings, MessageService &messages)
    : m_settings(std::move(settings)), m_messages(messages),
      m_urlBase(QStringLiteral("http://") + m_settings.server + QStringLiteral("/datasnap/rest/")),
      m_transport(m_settings.maxAnswerBytes)
{
}

// Like the other locked getters, returns a copy made under the lock. Two getters called in a row
// may still see values from two different logins.
QString Login::sessionId() const
{
    std::lock_guard lock(m_mutex);
    return m_sessionId;
}

QString Login::sessionDuracao() const
{
    std::lock_guard lock(m_mutex);
    return m_sessionDuracao;
}

QDateTime Login::sessaoInicioLocal() const
{
    std::lock_guard lock(m_mutex);
    return m_sessaoInicioLocal;
}

QString Login::sessaoTermino() const
{
    std::lock_guard lock(m_mutex);
    return m_sessaoTermino;
}

QString Login::lastHeader() const
{
    std::lock_guard lock(m_mutex);
    return m_lastHeader;
}

QString Login::statusText(const Reply &reply)
{
    if (!reply.reached)
        return reply.failure;
    // For example "401-Unauthorized".
    return QString::number(reply.response.status) + u'-' + QString::fromUtf8(reply.response.reason);
}

// A stopped session's failures are its own doing: nothing to tell.
void Login::showInformation(const QString &text)
{
    if (!m_stopped)
        m_messages.information(text);
}

void Login::showError(const QString &text)
{
    if (!m_stopped)
        m_messages.error(text);
}

// Sends any verb, GET being the default. It shows nothing to the user: callers inspect `reached`
// first and then the status, since an unreached reply has no meaningful response.
Login::Reply Login::get(const QString &endpoint, const QList<QPair<QString, QString>> &query, int timeoutMs,
                        const QByteArray &method, const QByteArray &body)
{
    QString path = QStringLiteral("/datasnap/rest/") + endpoint;
    // withSession() may already have added a query, so "X?sid=7" continues with "&oBody=..." while
    // a bare "X" starts with "?".
    if (!query.isEmpty()) {
        QUrlQuery encoded;
        // Values are percent-encoded beforehand so that "&", "+" or "%" inside one arrives as data
        // and not as query syntax.
        for (const auto &[name, value] : query)
            encoded.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        path += (path.contains(u'?') ? u'&' : u'?') + encoded.toString(QUrl::FullyEncoded);
    }
    wire::HttpRequest request{method, path.toUtf8(), {}, body};
    request.headers.append(
        qMakePair(QByteArray("Authorization"), wire::basicAuthorization({m_settings.loginWS, m_settings.senhaWS})));
    if (!body.isEmpty())
        request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    Reply reply;
    // Catches calls made after stop(). One already under way ends through the same flag, passed to
    // send() as its abort pointer.
    if (m_stopped) {
        reply.failure = QStringLiteral("A sessão com o servidor foi encerrada.");
        return reply;
    }
    Result<HttpResponse> response =
        m_transport.send(QStringLiteral("http://") + m_settings.server, request, timeoutMs, &m_stopped);
    // The endpoint without its query, which may carry the session id.
    const QString called = endpoint.section(u'?', 0, 0);
    if (!response) {
        qCWarning(lcRemote).noquote() << "session service" << m_settings.server << called
                                      << "not answered:" << response.error();
        reply.failure = response.error();
        return reply;
    }
    reply.reached = true;
    reply.response = std::move(response).value();
    // Logged but not turned into a failure; which status counts as success is up to the caller.
    if (reply.response.status >= 300)
        qCWarning(lcRemote).noquote() << "session service" << m_settings.server << called << "answered HTTP"
                                      << reply.response.status;
    return reply;
}

bool Login::doLogin()
{
    const Reply reply = get(QStringLiteral("TSM2/login"),
                            {{QStringLiteral("ID_User"), m_settings.login}, {QStringLiteral("Login"), m_settings.login},
                             {QStringLiteral("Empresa"), m_empresa}, {QStringLiteral("Filial"), m_filial}},
                            30000);
    if (!reply.reached || reply.response.status != 200) {
        showInformation(statusText(reply));
        return false;
    }
    QStringList lines;
    // Locked after the answer has arrived, so the getters do not wait up to 30 seconds for the
    // server.
    std::lock_guard lock(m_mutex);
    for (const auto &[name, value] : reply.response.headers) {
        lines.append(QString::fromLatin1(name) + u'=' + QString::fromLatin1(value));
        if (name.compare("Pragma", Qt::CaseInsensitive) != 0)
            continue;
        const LoginPragma pragma = parseLoginPragma(QString::fromLatin1(value));
        m_sessionId = pragma.sessionId;
        // The lifetime is counted on this machine's clock from the moment the answer is read, so
        // the two clocks need not agree.
        m_sessaoInicioLocal = QDateTime::currentDateTime();
        m_sessionDuracao = pragma.duration;
    }
    m_lastHeader = lines.join(u',');
    return true;
}

bool Login::sessaoValida()
{
    // Company and branch are non-empty constants, so in effect an empty login is what stops here,
    // without a network call.
    if (m_settings.login.isEmpty() || m_empresa.isEmpty() || m_filial.isEmpty())
        return false;
    // Copied out so that the lock is released before the probe and the login below. Both lock the
    // same non-recursive mutex and would otherwise deadlock.
    QString id;
    QDateTime end;
    {
        std::lock_guard lock(m_mutex);
        id = m_sessionId;
        if (!id.isEmpty()) {
            bool numeric = false;
            // In milliseconds: 1234567 less the margin is 1229567, cut to 1229000, so a session
            // begun at 10:00:00 ends at 10:20:29. An empty text does not convert and throws as
            // well.
            const qint64 duration = m_sessionDuracao.toLongLong(&numeric);
            if (!numeric)
                throw RemoteError(QStringLiteral("'%1' is not a valid integer value").arg(m_sessionDuracao));
            // The server's lifetime, 5 seconds shorter, cut to whole seconds.
            end = m_sessaoInicioLocal.addMSecs((duration - 5000) / 1000 * 1000);
            m_sessaoTermino = end.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        }
    }
    // A session still within its time is checked with the server too, which may have dropped it
    // earlier, for example after a restart.
    if (!id.isEmpty() && QDateTime::currentDateTime() < end) {
        bool alive = false;
        try {
            alive = validarSessao(QStringLiteral("TServerMethods1/ReverseString/123"));
        } catch (const std::exception &) {
        }
        if (!alive)
            doLogin();
        return true;
    }
    return doLogin();
}

// Any 200 counts as alive, whatever the body says. No message is shown, because a dead session is
// an expected outcome here.
bool Login::validarSessao(const QString &endpoint)
{
    const Reply reply = get(endpoint, {{QStringLiteral("sid"), sessionId()}}, 30000);
    return reply.reached && reply.response.status == 200;
}

// Starts the query itself, so the endpoint must come without one. When no session can be had, the
// endpoint goes out without an id.
QString Login::withSession(const QString &endpoint)
{
    return sessaoValida() ? endpoint + QStringLiteral("?sid=") + sessionId() : endpoint;
}

bool Login::addVarSession(const QString &key, const QString &value)
{
    if (!sessaoValida())
        return false;
    // Key and value are encoded so that neither can change the path.
    const QString endpoint = QStringLiteral("TSM/SetVar/") + QString::fromLatin1(wire::encodePathSegment(key)) + u'/'
                             + QString::fromLatin1(wire::encodePathSegment(value));
    const Reply reply = get(endpoint, {{QStringLiteral("sid"), sessionId()}}, 30000);
    if (reply.reached && reply.response.status == 200)
        return true;
    showInformation(statusText(reply));
    return false;
}

// `value` is left untouched on failure.
bool Login::getVarSession(const QString &key, QString &value)
{
    if (!sessaoValida())
        return false;
    const Reply reply = get(QStringLiteral("TSM/GetVar/") + QString::fromLatin1(wire::encodePathSegment(key)),
                            {{QStringLiteral("sid"), sessionId()}}, 3000);
    if (!reply.reached || reply.response.status != 200) {
        showInformation(statusText(reply));
        return false;
    }
    // The answer is an object keyed by the variable's name. A missing key or a value that is not a
    // string gives an empty text, still with true.
    value = QJsonDocument::fromJson(reply.response.body).object().value(key).toString();
    return true;
}

// An empty result stands for a failure as well as for an empty body.
QString Login::getAllVarSession()
{
    if (!sessaoValida())
        return {};
    const Reply reply = get(QStringLiteral("TSM/GetVars"), {{QStringLiteral("sid"), sessionId()}}, 3000);
    if (reply.reached && reply.response.status == 200)
        return QString::fromUtf8(reply.response.body);
    showInformation(statusText(reply));
    return {};
}

bool Login::doRestExec(const QString &metodo, const QString &endpoint, const QString &body)
{
    const QByteArray verb = verbOf(metodo);
    const Reply reply = get(withSession(endpoint), {}, m_settings.timeoutMs, verb, body.toUtf8());
    // A PUT succeeds with 201 alone and the other verbs with 200 alone, so a PUT answered 200
    // takes the error path.
    if (reply.reached && reply.response.status == (verb == "PUT" ? 201 : 200))
        return true;
    // An unreached reply has an empty body and so yields an empty object, which leads to the
    // transport failure's text below.
    const QJsonObject answer = QJsonDocument::fromJson(reply.response.body).object();
    if (answer.contains(QLatin1String("error")))
        showError(answer.value(QLatin1String("error")).toString());
    else
        showError(statusText(reply) + QStringLiteral("\r\n") + QString::fromUtf8(reply.response.body));
    return false;
}

// Applies the same success rule as doRestExec(), but the body must also be valid JSON. `json` is
// assigned only on success.
bool Login::doRestExecComRetorno(const QString &metodo, const QString &endpoint, const QString &body, QString &json)
{
    const QByteArray verb = verbOf(metodo);
    const Reply reply = get(withSession(endpoint), {}, m_settings.timeoutMs, verb, body.toUtf8());
    if (reply.reached && reply.response.status == (verb == "PUT" ? 201 : 200)) {
        Result<QString> text = asciiJson(reply.response.body);
        if (text) {
            json = std::move(text).value();
            return true;
        }
        showInformation(statusText(reply) + QStringLiteral("\r\n") + text.error());
        return false;
    }
    showInformation(statusText(reply) + QStringLiteral("\r\n") + QString::fromUtf8(reply.response.body));
    return false;
}

// The request is a GET even with a body, which travels as the "oBody" query parameter; a blank
// body is left out.
QString Login::doRESTRequest(const QString &endpoint, const QString &body)
{
    try {
        const QString target = withSession(endpoint);
        QList<QPair<QString, QString>> query;
        if (!body.trimmed().isEmpty())
            query.append({QStringLiteral("oBody"), body});
        const Reply reply = get(target, query, m_settings.timeoutMs);
        if (!reply.reached)
            throw RemoteError(reply.failure);
        if (reply.response.status != 200)
            throw RemoteError(QStringLiteral("Erro comunicando com o Servidor.\r\n") + statusText(reply)
                              + QStringLiteral("\r\n") + QString::fromUtf8(reply.response.body));
        Result<QString> text = asciiJson(reply.response.body);
        if (!text)
            throw RemoteError(text.error());
        return std::move(text).value();
    } catch (const std::exception &error) {
        // Also catches the errors thrown just above and the one from sessaoValida(), so callers
        // meet a single type and a fixed first line, with the specific cause after it.
        throw RemoteError(QStringLiteral("Falha ao comunicar com o Servidor.\r\n") + QString::fromUtf8(error.what()));
    }
}

} // namespace fv::remote
