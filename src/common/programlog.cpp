/*
 * Routes Qt's messages into a rotating file. The constructor registers the object in `active` and
 * installs handle() as Qt's message handler; handle() finds the object under activeLock and calls
 * write(), which masks secrets, appends the formatted line and may pass the masked text on. The
 * destructor undoes both steps under the same lock, so it waits for a write in progress and later
 * messages find no object.
 */
#include "common/programlog.h"

#include "common/logredaction.h"

#include <cstdio>
#include <mutex>

namespace fv {

namespace {

std::mutex activeLock;
ProgramLog *active = nullptr;
thread_local bool writing = false; // a message raised while one is written

QLatin1String levelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QLatin1String("debug");
    case QtInfoMsg:
        return QLatin1String("info");
    case QtWarningMsg:
        return QLatin1String("warning");
    case QtCriticalMsg:
        return QLatin1String("critical");
    case QtFatalMsg:
        return QLatin1String("fatal");
    }
    return QLatin1String("warning");
}

// The module of a categorised message, else the subsystem folder of its source
// file (src/store/x.cpp is "store"), else the program's own name.
QString moduleOf(const QMessageLogContext &context)
{
    const QLatin1String category(context.category ? context.category : "default");
    // A category outside the program's own keeps its full name: "qt.network" stays "qt.network".
    if (category != QLatin1String("default"))
        return category.startsWith(QLatin1String("fv.")) ? QString(category.sliced(3)) : QString(category);
    if (context.file) {
        const QString file = QString::fromUtf8(context.file).replace(u'\\', u'/');
        // The last "src/" counts, so a checkout that itself lies under a src folder still gives
        // the right module. A file directly in src has no folder after it and falls through to
        // "fv".
        const qsizetype src = file.lastIndexOf(QLatin1String("src/"));
        if (src >= 0) {
            const qsizetype start = src + 4;
            const qsizetype end = file.indexOf(u'/', start);
            if (end > start)
                return file.mid(start, end - start);
        }
    }
    return QStringLiteral("fv");
}

} // namespace

ProgramLog::ProgramLog(Options options)
    : m_options(std::move(options)), m_file(m_options.file, m_options.limitBytes, m_options.keptFiles)
{
    std::lock_guard lock(activeLock);
    Q_ASSERT(!active);
    active = this;
    m_previous = qInstallMessageHandler(&ProgramLog::handle);
}

ProgramLog::~ProgramLog()
{
    std::lock_guard lock(activeLock);
    qInstallMessageHandler(m_previous);
    active = nullptr;
}

QString ProgramLog::formatLine(const QDateTime &time, QtMsgType type, const QMessageLogContext &context,
                               const QString &text)
{
    // "\r\n" is replaced before the single characters, so that a pair gives one separator and not
    // two.
    QString oneLine = text.trimmed();
    oneLine.replace(QLatin1String("\r\n"), QLatin1String(" | "))
        .replace(u'\n', QLatin1String(" | "))
        .replace(u'\r', QLatin1String(" | "));
    // A local time prints without its offset in ISO form, hence the conversion to a fixed one. The
    // single arg() call fills all places in one pass, so a "%1" inside the message stays as it is.
    return QStringLiteral("%1 %2 [%3] %4")
        .arg(time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs), levelOf(type), moduleOf(context),
             oneLine);
}

void ProgramLog::handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (writing) { // the log itself complained: standard error is all there is
        std::fprintf(stderr, "%s\n", qPrintable(redactSecrets(text)));
        return;
    }
    // Set before locking: activeLock is not recursive, so a message raised inside write() on this
    // thread has to turn back above instead of locking again.
    writing = true;
    {
        std::lock_guard lock(activeLock);
        if (active)
            active->write(type, context, text);
    }
    writing = false;
}

void ProgramLog::write(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const QString shown = redactSecrets(text, m_options.knownSecrets);
    m_file.append(formatLine(QDateTime::currentDateTime(), type, context, shown));
    if (!m_options.passOn)
        return;
    if (m_previous)
        m_previous(type, context, shown);
    else
        std::fprintf(stderr, "%s\n", shown.toLocal8Bit().constData());
}

} // namespace fv
