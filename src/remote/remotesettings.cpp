#include "remote/remotesettings.h"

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
} // namespace keys

ConnectionSettings methodConnectionSettings(const store::Settings &settings)
{
    const store::ServerEndpoint endpoint = store::ServerEndpoint::resolve(settings);
    return {endpoint.host,
            endpoint.port,
            {settings.text(keys::user, wire::builtin::dataSnapUser), settings.text(keys::password, wire::builtin::dataSnapPassword)},
            settings.text(keys::timeout, QStringLiteral("60000")).toInt(),
            settings.text(keys::rawAnswers)};
}

Login::Settings sessionSettings(const store::Settings &settings)
{
    const store::ServerEndpoint endpoint = store::ServerEndpoint::resolve(settings);
    return {QStringLiteral("%1:%2").arg(endpoint.host).arg(endpoint.sessionPort),
            settings.text(keys::sessionLogin, wire::builtin::sessionLogin),
            settings.text(keys::sessionUser, wire::builtin::sessionServiceUser),
            settings.text(keys::sessionPassword, wire::builtin::sessionServicePassword),
            settings.text(keys::timeout, QStringLiteral("60000")).toInt()};
}

} // namespace fv::remote
