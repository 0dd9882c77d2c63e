/*
 * Turns the stored settings into the parameters for the two server connections, the method service
 * and the session service. Both use the same resolved host and share the timeout and the answer
 * limit, but have their own port and credentials. A password read from standard input is kept for
 * the whole process and overrides both services' passwords, so it must be read before the
 * connection settings are built.
 */
#include "remote/remotesettings.h"

#include "common/standardinput.h"
#include "store/serverendpoint.h"
#include "store/settings.h"
#include "wire/builtincredentials.h"

namespace fv::remote {

namespace keys {
const QString user = QStringLiteral("Geral/Servidor/Usuario");
const QString password = QStringLiteral("Geral/Servidor/Senha");
const QString sessionUser = QStringLiteral("Geral/Servidor/SessaoUsuario");
const QString sessionPassword = QStringLiteral("Geral/Servidor/SessaoSenha");
const QString sessionLogin = QStringLiteral("Geral/Servidor/SessaoLogin");
const QString timeout = QStringLiteral("Geral/Servidor/TempoLimite"); // milliseconds
const QString rawAnswers = QStringLiteral("Geral/Servidor/PastaRespostas"); // debugging
const QString answerLimit = QStringLiteral("Geral/Servidor/LimiteResposta"); // bytes
const QString rowLimit = QStringLiteral("Geral/Servidor/LimiteLinhas");      // rows of one table of an answer
} // namespace keys

namespace {

// A limit that is not a positive number of bytes falls back to the default.
qint64 answerLimit(const store::Settings &settings)
{
    bool ok = false;
    // Text that is not purely a number, such as "512 MB", fails to convert and takes the default,
    // as do "0" and "-1".
    const qint64 bytes = settings.text(keys::answerLimit).toLongLong(&ok);
    return ok && bytes > 0 ? bytes : HttpTransport::defaultMaxBodyBytes;
}

// Likewise a row cap that is not a positive count.
qsizetype rowLimit(const store::Settings &settings)
{
    bool ok = false;
    const qint64 rows = settings.text(keys::rowLimit).toLongLong(&ok);
    return ok && rows > 0 ? qsizetype(rows) : ConnectionSettings::defaultMaxAnswerRows;
}

// Read once, before anything connects.
std::optional<QString> &passwordFromInput()
{
    // No value means that no line was read. An empty line is a value and still wins over the
    // environment and the settings. There is no lock, so it must be set before other threads read
    // it.
    static std::optional<QString> password;
    return password;
}

// The password given to this run, else the setting, else the built-in one.
QString password(const store::Settings &settings, const QString &key, const QString &builtin)
{
    if (const std::optional<QString> &given = passwordFromInput())
        return *given;
    // An empty variable counts as not set, unlike an empty line of input.
    if (const QString given = qEnvironmentVariable("FV_SERVER_PASSWORD"); !given.isEmpty())
        return given;
    return settings.text(key, builtin);
}

} // namespace

// On false, nothing is stored and the environment or the settings decide.
bool takeServerPasswordFromInput()
{
    std::optional<QString> line = readLineOfInput();
    if (!line)
        return false;
    passwordFromInput() = std::move(line);
    return true;
}

ConnectionSettings methodConnectionSettings(const store::Settings &settings)
{
    const store::ServerEndpoint endpoint = store::ServerEndpoint::resolve(settings);
    return {endpoint.host,
            endpoint.port,
            {settings.text(keys::user, wire::builtin::dataSnapUser),
             password(settings, keys::password, wire::builtin::dataSnapPassword)},
            settings.text(keys::timeout, QStringLiteral("60000")).toInt(),
            settings.text(keys::rawAnswers),
            answerLimit(settings),
            rowLimit(settings)};
}

Login::Settings sessionSettings(const store::Settings &settings)
{
    const store::ServerEndpoint endpoint = store::ServerEndpoint::resolve(settings);
    // The values are positional and must follow the member order of Login::Settings; two swapped
    // strings would still compile. The login name and the basic-authentication user are separate
    // settings.
    return {QStringLiteral("%1:%2").arg(endpoint.host).arg(endpoint.sessionPort),
            settings.text(keys::sessionLogin, wire::builtin::sessionLogin),
            settings.text(keys::sessionUser, wire::builtin::sessionServiceUser),
            password(settings, keys::sessionPassword, wire::builtin::sessionServicePassword),
            settings.text(keys::timeout, QStringLiteral("60000")).toInt(),
            answerLimit(settings)};
}

QStringList secretsOf(const store::Settings &settings)
{
    // The passwords are taken from the finished connection settings, so the list holds those
    // really in use, including one from standard input or the environment. It must therefore be
    // built after the input has been read.
    return {settings.text(store::keys::databaseKey, store::defaults::databaseKey),
            methodConnectionSettings(settings).credentials.password, sessionSettings(settings).senhaWS};
}

} // namespace fv::remote
