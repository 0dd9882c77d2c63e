#pragma once

#include <QProcess>
#include <QString>

namespace fv::bench {

// Starts "fv-appserver serve" over `file` on free ports, in its own process,
// and returns its remote-method port.
inline int startServer(QProcess &server, const QString &program, const QString &file)
{
    server.start(program, {"serve", "--db", file, "--port", "0", "--session-port", "0"});
    while (server.waitForReadyRead(30000)) {
        const QByteArray line = server.readLine().trimmed();
        if (line.startsWith("listening "))
            return line.split(' ').value(1).toInt();
    }
    qFatal("fv-appserver did not start: %s", server.readAllStandardError().constData());
}

} // namespace fv::bench
