/*
 * Asks the operating system for the computer's name.
 */
#include "remote/computername.h"

#include "common/messageservice.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QHostInfo>
#endif

namespace fv::remote {

QString nomeComputador(MessageService &messages)
{
#ifdef Q_OS_WIN
    wchar_t buffer[21] = {};
    // Counts characters: the terminator is included going in, but excluded after success, so size
    // is then the name's exact length.
    DWORD size = 21;
    if (!GetComputerNameW(buffer, &size)) {
        messages.error(QStringLiteral("Ocorreu o erro %1 ao procurar o nome do computador.").arg(GetLastError()));
        return {};
    }
    return QString::fromWCharArray(buffer, int(size));
#else
    Q_UNUSED(messages);
    return QHostInfo::localHostName();
#endif
}

} // namespace fv::remote
