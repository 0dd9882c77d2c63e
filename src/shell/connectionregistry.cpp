/*
 * Stores the login's hand-over values as text settings under a common prefix, copies them into the
 * session, and sets the Windows short-date format. Writers use setValue during the login and
 * loadInto reads the values back, so it has to run after they are written.
 */
#include "shell/connectionregistry.h"

#include "common/sessionsettings.h"
#include "store/settings.h"

#include <QSettings>

namespace fv::shell {

ConnectionRegistry::ConnectionRegistry(store::Settings &settings) : m_settings(settings) {}

QString ConnectionRegistry::value(const QString &name) const
{
    // The name is appended as it is, so any separator must already be part of connectionGroup.
    return m_settings.text(store::keys::connectionGroup + name);
}

void ConnectionRegistry::setValue(const QString &name, const QString &value)
{
    m_settings.setText(store::keys::connectionGroup + name, value);
}

void ConnectionRegistry::loadInto(SessionSettings &session) const
{
    // User and server are upper-cased in the session only; the settings keep the spelling that was
    // stored.
    session.usuarioAtual = value(QStringLiteral("usuario")).toUpper();
    session.servidorAtual = value(QStringLiteral("servidor")).toUpper();
    session.empresaAtual = value(QStringLiteral("codigo"));
    session.filialAtual = value(QStringLiteral("filial"));
    session.nomeEmpresaAtual = value(QStringLiteral("empresa"));
    session.idUsuarioAtual = value(QStringLiteral("id_user"));
    session.vendedorAtual = value(QStringLiteral("User_Vendedor"));
}

void applySystemShortDateFormat()
{
#ifdef Q_OS_WIN
    QSettings international(QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\International"),
                            QSettings::NativeFormat);
    international.setValue(QStringLiteral("sShortDate"), QStringLiteral("dd/MM/yyyy"));
#endif
}

} // namespace fv::shell
