#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// The local SMTP server of smtpserver.py (Python's aiosmtpd) in its own
// process, for the tests that deliver real messages. FV_TEST_SUPPORT_DIR names
// this folder.
namespace fv::test {

// A self-signed certificate for 127.0.0.1, made once for all the tests.
struct Certificate {
    QTemporaryDir dir;
    QString cert = dir.filePath(QStringLiteral("cert.pem"));
    QString key = dir.filePath(QStringLiteral("key.pem"));
    bool made = false;

    Certificate()
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2",
                       "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
        made = openssl.waitForFinished(60000) && openssl.exitCode() == 0;
    }
};

inline const Certificate &certificate()
{
    static const Certificate made;
    return made;
}

// The local SMTP server of tests/support/smtpserver.py in one mode.
class SmtpServerProcess {
public:
    SmtpServerProcess(const QString &mode, const QString &refuse = QStringLiteral("none"), const QStringList &more = {})
    {
        QDir().mkpath(m_out.path());
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        QStringList{QStringLiteral(FV_TEST_SUPPORT_DIR "/smtpserver.py"), "--mode", mode, "--cert",
                                    certificate().cert, "--key", certificate().key, "--refuse", refuse, "--out",
                                    m_out.path()} +
                            more);
        while (m_process.waitForReadyRead(15000)) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("listening ")) {
                m_port = QString::fromLatin1(line.mid(10));
                return;
            }
        }
    }
    ~SmtpServerProcess()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    const QString &port() const { return m_port; }
    QStringList received() const
    {
        QStringList messages;
        const QDir out(m_out.path());
        for (const QString &name : out.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
            QFile file(out.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                messages.append(QString::fromUtf8(file.readAll()));
        }
        return messages;
    }
    // The MAIL and RCPT commands the server heard, one a line: "RCPT address options".
    QStringList commands() const
    {
        QFile file(QDir(m_out.path()).filePath(QStringLiteral("commands.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_out;
    QProcess m_process;
    QString m_port;
};

} // namespace fv::test
