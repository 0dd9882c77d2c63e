/*
 * Sorts unexpected errors by their text into lost server connections, which the user may choose to
 * ride out, and all others, which end the program. guard() and the exception overload of handle()
 * lead into the string overload, which shows the boxes and ends through forceExit().
 */
#include "shell/errorhandler.h"

#include "common/logcategories.h"
#include "common/messageservice.h"
#include "common/sessionsettings.h"
#include "store/shownfailure.h"

namespace fv::shell {

ErrorHandler::ErrorHandler(MessageService &messages, SessionSettings &session, QString supportPhone,
                           CloseMainWindow closeMainWindow)
    : m_messages(messages), m_session(session), m_supportPhone(std::move(supportPhone)),
      m_closeMainWindow(std::move(closeMainWindow))
{
}

bool ErrorHandler::isLostConnection(const QString &message)
{
    const QString upper = message.toUpper();
    // The first text must match whole, the second only by its 26 leading characters, so "SQL
    // Error: Lost connection to MySQL server" matches whatever follows.
    return upper == QStringLiteral("SQL ERROR: MYSQL SERVER HAS GONE AWAY")
           || upper.left(26) == QStringLiteral("SQL ERROR: LOST CONNECTION");
}

void ErrorHandler::handle(const QString &message)
{
    if (isLostConnection(message)) {
        if (!m_messages.confirm(QStringLiteral("Banco de Dados temporariamente indisponível. \r\nTentar "
                                               "reconectar?"),
                                DefaultButton::Yes))
            forceExit();
        return;
    }
    // What ended the program is the first thing support looks for.
    qCWarning(lcShell).noquote() << "the program ends after an unexpected error:" << message;
    m_messages.error(message + QStringLiteral("\r\n\n") + QStringLiteral("Entre em contato com o Suporte Técnico ")
                     + m_supportPhone + QStringLiteral(" ") + QStringLiteral("\r\n")
                     + QStringLiteral("O Sistema será finalizado! "));
    forceExit();
}

void ErrorHandler::handle(const std::exception &error)
{
    const QString text = QString::fromUtf8(error.what());
    // A lost connection keeps its raw text because the string overload tests the message again.
    handle(isLostConnection(text) ? text : store::unexpectedFailure(error));
}

bool ErrorHandler::guard(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const std::exception &error) {
        handle(error);
        return false;
    }
}

void ErrorHandler::forceExit()
{
    // Set before the callback so that whatever runs during closing already sees the forced exit.
    m_session.saidaForcada = kForcedExit;
    if (m_closeMainWindow)
        m_closeMainWindow();
}

} // namespace fv::shell
