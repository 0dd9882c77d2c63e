/*
 * Turns a method call into the HTTP request for the server's REST interface and sorts the reply
 * into one kind of answer. buildRequest puts plain inputs into the path and switches to body
 * values at the first input without a path text; pathText and bodyJson supply the two spellings.
 * parseAnswer looks at the JSON members before the HTTP status. parseSessionPragma yields the
 * session id that buildRequest can send back. The functions share no state, so keeping that id is
 * up to the caller.
 */
#include "wire/restframing.h"

#include "wire/jsonwriter.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace fv::wire {

namespace {

bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
           || c == '_' || c == '~';
}

// The path text of a plain value; nullopt for a value that must go into the body.
std::optional<QString> pathText(const RestValue &value)
{
    // These spellings differ from those of bodyJson: true is True here, and a date-time loses its
    // milliseconds.
    struct Visitor {
        std::optional<QString> operator()(std::monostate) const { return QStringLiteral("null"); }
        std::optional<QString> operator()(const QString &text) const { return text; }
        std::optional<QString> operator()(qint64 number) const { return QString::number(number); }
        std::optional<QString> operator()(double number) const { return QString::number(number, 'g', 15); }
        std::optional<QString> operator()(bool flag) const { return flag ? QStringLiteral("True") : QStringLiteral("False"); }
        std::optional<QString> operator()(const QDateTime &moment) const { return pathDateTime(moment); }
        std::optional<QString> operator()(const JsonText &) const { return std::nullopt; }
    };
    return std::visit(Visitor{}, value);
}

// Strings and date-times are quoted and escaped here; JsonText goes in unchanged, so it must
// already be valid JSON.
QByteArray bodyJson(const RestValue &value)
{
    struct Visitor {
        QByteArray operator()(std::monostate) const { return "null"; }
        QByteArray operator()(const QString &text) const { return JsonWriter::quoted(text, JsonWriter::Style::DataSnap); }
        QByteArray operator()(qint64 number) const { return QByteArray::number(number); }
        QByteArray operator()(double number) const { return QByteArray::number(number, 'g', 15); }
        QByteArray operator()(bool flag) const { return flag ? "true" : "false"; }
        QByteArray operator()(const QDateTime &moment) const
        {
            return JsonWriter::quoted(dataSnapDateTime(moment), JsonWriter::Style::DataSnap);
        }
        QByteArray operator()(const JsonText &json) const { return json.json; }
    };
    return std::visit(Visitor{}, value);
}

QByteArray verbName(Verb verb)
{
    switch (verb) {
    case Verb::Get:
        return "GET";
    case Verb::Post:
        return "POST";
    case Verb::Put:
        return "PUT";
    case Verb::Delete:
        return "DELETE";
    }
    return "GET";
}

} // namespace

// Works on the UTF-8 bytes, so é becomes %C3%A9; a slash becomes %2F and cannot split the segment
// in two.
QByteArray encodePathSegment(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (isUnreserved(c)) {
            out.append(c);
        } else {
            // A plain char may be negative, which would make the table index negative.
            const auto b = static_cast<unsigned char>(c);
            out.append('%').append(hex[b >> 4]).append(hex[b & 0xF]);
        }
    }
    return out;
}

QString decodePathSegment(const QByteArray &segment)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(segment)); // "+" stays a plus
}

// The receiver splits at the first colon, so the password may hold one but the user name must not.
QByteArray basicAuthorization(const Credentials &credentials)
{
    return "Basic " + (credentials.user + u':' + credentials.password).toUtf8().toBase64();
}

HttpRequest buildRequest(const RestCall &call, const Credentials &credentials, const QString &sessionId)
{
    HttpRequest request;
    request.method = verbName(call.verb);
    // POST sends the method name in double quotes, which are percent-encoded with it: Load gives
    // %22Load%22.
    const bool quoted = call.verb == Verb::Post;
    request.path = "/datasnap/rest/" + encodePathSegment(call.className) + '/'
                   + (quoted ? encodePathSegment(u'"' + call.methodName + u'"') : encodePathSegment(call.methodName))
                   + '/';

    const bool mayHaveBody = call.verb == Verb::Post || call.verb == Verb::Put;
    QList<QByteArray> bodyValues;
    for (const RestValue &input : call.inputs) {
        const std::optional<QString> text = pathText(input);
        // The isEmpty test keeps the inputs in order: once one is a body value, later ones follow
        // it even if they have a path text. Under POST the inputs 5, [1] as JsonText and true give
        // a path ending in 5/ and the body {"_parameters":[[1],true]}.
        if (bodyValues.isEmpty() && text) {
            request.path += encodePathSegment(*text) + '/';
            continue;
        }
        bodyValues.append(bodyJson(input)); // the first non-path value and every later one
    }
    if (mayHaveBody && !bodyValues.isEmpty()) {
        if (bodyValues.size() == 1)
            request.body = bodyValues.first();
        else
            request.body = "{\"_parameters\":[" + bodyValues.join(',') + "]}";
    }

    // The old If-Modified-Since date makes the content count as changed since then, so a
    // conditional GET is answered in full rather than with 304.
    request.headers = {
        {"Accept", "application/JSON"},
        {"Content-Type", "text/plain;charset=UTF-8"},
        {"If-Modified-Since", "Mon, 1 Oct 1990 05:00:00 GMT"},
        {"Authorization", basicAuthorization(credentials)},
    };
    if (!sessionId.isEmpty())
        request.headers.append({"Pragma", "dssession=" + sessionId.toUtf8()});
    return request;
}

RestAnswer parseAnswer(int status, const QByteArray &body)
{
    RestAnswer answer;
    answer.status = status;
    answer.body = body;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // Text that does not parse, or is not an object, gives an empty object here, so the member
    // checks below fall through to the status.
    const QJsonObject object = document.object();

    // Tested ahead of the status, so an expired session is recognised under whatever code it
    // arrives.
    if (object.contains(QLatin1String("SessionExpired"))) {
        answer.kind = RestAnswer::Kind::SessionExpired;
        answer.message = object.value(QLatin1String("SessionExpired")).toString();
        return answer;
    }
    if (object.contains(QLatin1String("error"))) {
        // A 403 with an "error" member shows the server's own message; the fixed text further down
        // is for a 403 without one.
        answer.kind = status == 403 ? RestAnswer::Kind::Forbidden : RestAnswer::Kind::MethodError;
        answer.message = object.value(QLatin1String("error")).toString();
        return answer;
    }
    if (status == 401) {
        answer.kind = RestAnswer::Kind::Unauthorized;
        answer.message = QStringLiteral("Usuário ou senha do servidor recusados (HTTP 401)");
        return answer;
    }
    if (status == 403) {
        answer.kind = RestAnswer::Kind::Forbidden;
        answer.message = QStringLiteral("Acesso recusado pelo servidor (HTTP 403)");
        return answer;
    }
    if (status != 200 && status != 201) {
        answer.kind = RestAnswer::Kind::HttpError;
        answer.message = QStringLiteral("O servidor respondeu HTTP %1").arg(status);
        // Only a body that is not JSON is quoted, cut to 200 bytes and with its line breaks and
        // runs of blanks collapsed.
        if (!body.isEmpty() && parseError.error != QJsonParseError::NoError)
            answer.message += QStringLiteral(": ") + QString::fromUtf8(body.left(200)).simplified();
        return answer;
    }
    // An empty body with status 200 ends here too, as an empty text is a parse error.
    if (parseError.error != QJsonParseError::NoError || !object.value(QLatin1String("result")).isArray()) {
        answer.kind = RestAnswer::Kind::Malformed;
        answer.message = parseError.error != QJsonParseError::NoError
                             ? QStringLiteral("Resposta do servidor não é JSON: %1 (posição %2)")
                                   .arg(parseError.errorString())
                                   .arg(parseError.offset)
                             : QStringLiteral("Resposta do servidor sem \"result\"");
        return answer;
    }
    answer.kind = RestAnswer::Kind::Ok;
    answer.result = object.value(QLatin1String("result")).toArray();
    return answer;
}

std::optional<SessionHeader> parseSessionPragma(const QByteArray &pragma)
{
    // The equals sign in the search text keeps it from matching dssessionexpires=. From
    // dssession=12,dssessionexpires=500 come the id 12 and 500 ms.
    const qsizetype at = pragma.indexOf("dssession=");
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + qsizetype(qstrlen("dssession="));
    const qsizetype comma = pragma.indexOf(',', start);
    SessionHeader session;
    session.id = QString::fromLatin1(pragma.mid(start, comma < 0 ? -1 : comma - start)).trimmed();
    if (session.id.isEmpty())
        return std::nullopt;
    if (const qsizetype expires = pragma.indexOf("dssessionexpires="); expires >= 0) {
        const qsizetype valueStart = expires + qsizetype(qstrlen("dssessionexpires="));
        const qsizetype valueEnd = pragma.indexOf(',', valueStart);
        bool ok = false;
        const qint64 ms = pragma.mid(valueStart, valueEnd < 0 ? -1 : valueEnd - valueStart).trimmed().toLongLong(&ok);
        // An expiry that is not a number leaves the field as it was, and the id still counts.
        if (ok)
            session.expiresInMs = ms;
    }
    return session;
}

// Writes the form parseSessionPragma reads back, with the expiry left out when it is unset.
QByteArray sessionPragma(const SessionHeader &session)
{
    QByteArray text = "dssession=" + session.id.toLatin1();
    if (session.expiresInMs)
        text += ",dssessionexpires=" + QByteArray::number(*session.expiresInMs);
    return text;
}

} // namespace fv::wire
