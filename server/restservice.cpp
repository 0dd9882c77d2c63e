#include "restservice.h"

#include "wire/jsonwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <thread>

namespace fv::appserver {

namespace {

// The closing slash belongs to the prefix, so the text after it begins directly with the class
// name.
const QByteArray kPrefix = "/datasnap/rest/";

// Name and text both go through the JSON writer's quoting, because error texts may repeat parts of
// the request.
QByteArray jsonBody(const QByteArray &member, const QString &text)
{
    return "{" + wire::JsonWriter::quoted(QString::fromLatin1(member), wire::JsonWriter::Style::DataSnap) + ":"
           + wire::JsonWriter::quoted(text, wire::JsonWriter::Style::DataSnap) + "}";
}

HttpReply sessionExpired()
{
    return {403, {}, jsonBody("SessionExpired", QStringLiteral("The specified session has expired due to inactivity or was an invalid Session ID"))};
}

QString sessionIdOf(const HttpExchange &request)
{
    for (const char *name : {"sid", "SESSIONID"})
        if (const QString id = request.query.value(QString::fromLatin1(name)); !id.isEmpty())
            return id;
    if (const auto session = wire::parseSessionPragma(request.header("Pragma")))
        return session->id;
    return {};
}

// Null becomes an invalid QVariant, the same value handle uses for a null path segment and for
// missing inputs. Numbers become doubles, so whole numbers above 2^53 may lose digits.
QVariant jsonInput(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble();
    default:
        return QVariant::fromValue(value); // objects and arrays as they came
    }
}

} // namespace

// The first match in the order received wins. An empty result means either an absent header or one
// with no value.
QByteArray HttpExchange::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

HttpReply errorReply(int status, const QString &message)
{
    return {status, {}, jsonBody("error", message)};
}

// The registry, the session store and the fault plan are held by reference or pointer, so they
// must outlive the service. A null fault plan means no faults.
RestService::RestService(const MethodRegistry &methods, SessionStore &sessions, wire::Credentials credentials,
                         qint64 maximumBodyBytes, const FaultPlan *faults)
    : m_methods(methods), m_sessions(sessions), m_credentials(std::move(credentials)),
      m_maximumBodyBytes(maximumBodyBytes), m_faults(faults)
{
}

HttpReply RestService::handle(const HttpExchange &request) const
{
    if (!request.path.startsWith(kPrefix))
        return errorReply(404, QStringLiteral("Not found: ") + QString::fromUtf8(request.path));
    // Splitting comes before decoding, so a %2F inside a parameter does not start a new segment.
    // "TSM/GetVar/x/" gives TSM, GetVar and x; empty segments in the middle stay and become empty
    // inputs.
    QList<QByteArray> segments = request.path.mid(kPrefix.size()).split('/');
    if (!segments.isEmpty() && segments.last().isEmpty())
        segments.removeLast(); // the closing "/"

    // A known session is not authenticated again; without one, the credentials open a new one.
    QString sessionId = sessionIdOf(request);
    if (!sessionId.isEmpty()) {
        // touch checks and renews under one lock, so the session cannot lapse between the two.
        if (!m_sessions.touch(sessionId))
            return sessionExpired();
    } else {
        const QByteArray authorization = request.header("Authorization");
        // A missing header gets a 401 with a challenge; a wrong one gets a bare 403.
        if (authorization.isEmpty())
            return {401, {{"WWW-Authenticate", "Basic realm=\"REST\", charset=\"UTF-8\""}}, {}};
        if (authorization != wire::basicAuthorization(m_credentials))
            return {403, {}, {}};
        sessionId = m_sessions.open();
    }
    // The session was just opened or renewed, so it has its whole lifetime ahead.
    auto withSession = [&](HttpReply reply) {
        reply.headers.append({"Pragma", wire::sessionPragma({sessionId, m_sessions.lifetimeMs()})});
        return reply;
    };

    // This must come before the check for two segments, since the path has just one. The reply
    // skips withSession because the session is gone.
    if (segments.size() == 1 && segments.first() == "CloseSession") {
        m_sessions.close(sessionId);
        return {200, {}, "{\"result\":[true]}"};
    }
    if (segments.size() < 2)
        return withSession(errorReply(500, QStringLiteral("Invalid request path")));

    const QString className = wire::decodePathSegment(segments.at(0));
    QString methodName = wire::decodePathSegment(segments.at(1));
    // The length test keeps a lone quotation mark, which both starts and ends with one, from being
    // cut. POST to TSM/SetVar looks up updateSetVar, while POST to TSM/"SetVar" looks up SetVar.
    if (methodName.size() >= 2 && methodName.startsWith(u'"') && methodName.endsWith(u'"')) {
        methodName = methodName.mid(1, methodName.size() - 2); // a quoted name is called as it is
    } else if (className != u"DSAdmin") {
        if (request.method == "POST")
            methodName.prepend(QStringLiteral("update"));
        else if (request.method == "PUT")
            methodName.prepend(QStringLiteral("accept"));
        else if (request.method == "DELETE")
            methodName.prepend(QStringLiteral("cancel"));
    }
    const MethodRegistry::Method *method = m_methods.find(className, methodName);
    if (!method)
        return withSession(errorReply(500, className + u'.' + methodName + QStringLiteral(" method not found in the server method list")));

    bool loseAnswer = false;
    // Faults apply to methods already found in the registry, under the name that includes the verb
    // prefix.
    if (const auto fault = m_faults ? m_faults->faultFor(className, methodName) : std::nullopt) {
        switch (fault->kind) {
        case FaultPlan::Fault::Kind::Delay:
            std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
            break;
        case FaultPlan::Fault::Kind::Error:
            return withSession(errorReply(500, QStringLiteral("Falha simulada em %1.%2").arg(className, methodName)));
        case FaultPlan::Fault::Kind::Drop:
            // Drop closes the connection before the method runs; LoseAnswer lets it run first.
            return {500, {}, {}, true};
        case FaultPlan::Fault::Kind::LoseAnswer:
            loseAnswer = true;
            break;
        case FaultPlan::Fault::Kind::ExpireSession:
            m_sessions.close(sessionId);
            return sessionExpired();
        }
    }
    // Whatever the call comes to, success or failure, its answer is lost when asked to be:
    // the caller cannot tell whether the method ran.
    auto answer = [&](HttpReply reply) { return loseAnswer ? HttpReply{500, {}, {}, true} : withSession(std::move(reply)); };

    QList<QVariant> inputs;
    // Segments 0 and 1 were the class and the method. A path segment reading null means NULL, not
    // the text.
    for (qsizetype i = 2; i < segments.size(); ++i) {
        const QString value = wire::decodePathSegment(segments.at(i));
        inputs.append(value == u"null" ? QVariant() : QVariant(value));
    }
    if (request.body.size() > m_maximumBodyBytes)
        return answer(errorReply(500, QStringLiteral("Request body exceeds %1 bytes").arg(m_maximumBodyBytes)));
    if ((request.method == "POST" || request.method == "PUT") && !request.body.trimmed().isEmpty()) {
        QJsonParseError parseError{};
        // QJsonDocument takes an object or an array at the top, so the brackets let a bare value
        // through: the body 5 parses as [5].
        const QJsonDocument body = QJsonDocument::fromJson("[" + request.body + "]", &parseError);
        if (parseError.error != QJsonParseError::NoError)
            return answer(errorReply(500, QStringLiteral("Invalid JSON request body: ") + parseError.errorString()));
        const QJsonValue value = body.array().at(0);
        const QJsonObject object = value.toObject();
        // An object whose sole member is the _parameters array is spread out:
        // {"_parameters":["a",2]} adds two inputs. Other bodies add one input, even an object with
        // further members.
        if (object.size() == 1 && object.value(QLatin1String("_parameters")).isArray()) {
            for (const QJsonValue &parameter : object.value(QLatin1String("_parameters")).toArray())
                inputs.append(jsonInput(parameter));
        } else {
            inputs.append(jsonInput(value));
        }
    }
    // Path and body inputs are counted together here.
    if (inputs.size() > method->inputCount)
        return answer(errorReply(500, QStringLiteral("Too many parameters for %1.%2: %3 given, %4 expected")
                                          .arg(className, methodName)
                                          .arg(inputs.size())
                                          .arg(method->inputCount)));
    while (inputs.size() < method->inputCount)
        inputs.append(QVariant()); // missing inputs are NULL

    Result<MethodResult> result = Failure{};
    try {
        result = method->run({inputs, request.query, sessionId, m_sessions});
    } catch (const std::exception &error) {
        result = Failure{QString::fromUtf8(error.what())}; // the method failed: the server goes on
    }
    if (!result)
        return answer(errorReply(500, result.error()));
    // A raw body goes out as it is, without the result envelope.
    if (result->rawBody)
        return answer({200, {}, *result->rawBody});
    // The values are already JSON text, so joining them is enough: true and 1 give
    // {"result":[true,1]}.
    return answer({request.method == "PUT" ? 201 : 200, {}, "{\"result\":[" + result->values.join(',') + "]}"});
}

} // namespace fv::appserver
