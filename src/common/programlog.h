#pragma once

#include "common/rotatinglogfile.h"

#include <QDateTime>
#include <QStringList>
#include <QtGlobal>

namespace fv {

// The program's log: while it lives, every Qt message (qWarning, qCWarning,
// qCritical, ...) from any thread is appended to a rotating file with its
// time, level and module, secrets masked. With `passOn` the masked message
// also goes to the handler installed before, which for fvctl is Qt's own,
// printing it on standard error. That handler comes back when the log ends.
// One at a time.
class ProgramLog {
public:
    struct Options {
        QString file;
        bool passOn = false;
        QStringList knownSecrets; // masked wherever they appear
        qint64 limitBytes = RotatingLogFile::defaultLimitBytes;
        int keptFiles = RotatingLogFile::defaultKeptFiles;
    };

    explicit ProgramLog(Options options);
    ~ProgramLog();
    ProgramLog(const ProgramLog &) = delete;
    ProgramLog &operator=(const ProgramLog &) = delete;

    // "2027-01-03T04:44:18.123-03:00 warning [store] text": the local time
    // with its offset, the level, the module, and the text on one line.
    static QString formatLine(const QDateTime &time, QtMsgType type, const QMessageLogContext &context,
                              const QString &text);

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);
    void write(QtMsgType type, const QMessageLogContext &context, const QString &text);

    Options m_options;
    RotatingLogFile m_file;
    QtMessageHandler m_previous = nullptr;
};

} // namespace fv
