#include "printing/pdffolder.h"

#include <QDir>
#include <QRegularExpression>

#include <optional>

namespace fv::printing {

namespace {

#ifndef Q_OS_WIN
// Where the program lives on the Windows notebooks, in the form settings name it.
const QString windowsProgramFolder = QStringLiteral("C:/Vornel Dizezura/KTR");

// "X:/..." or "//server/share/...": the part below the program folder, or
// below the drive or share when the name lies elsewhere; nullopt when the
// name is not of the Windows form.
std::optional<QString> windowsTail(const QString &slashed)
{
    if (slashed.compare(windowsProgramFolder, Qt::CaseInsensitive) == 0)
        return QString();
    if (slashed.startsWith(windowsProgramFolder + u'/', Qt::CaseInsensitive))
        return slashed.mid(windowsProgramFolder.size() + 1);
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:(/|$)"));
    if (drive.match(slashed).hasMatch())
        return slashed.mid(2);
    static const QRegularExpression share(QStringLiteral("^//[^/]+/[^/]+"));
    if (const QRegularExpressionMatch match = share.match(slashed); match.hasMatch())
        return slashed.mid(match.capturedLength());
    return std::nullopt;
}
#endif

Result<QString> below(const QString &programFolder, QString relative)
{
    while (relative.startsWith(u'/'))
        relative.remove(0, 1);
    const QString cleaned = QDir::cleanPath(relative);
    if (cleaned == QStringLiteral("..") || cleaned.startsWith(QStringLiteral("../")))
        return Failure{QStringLiteral("the PDF folder \"%1\" leaves the program folder").arg(relative)};
    return cleaned == u"." ? QDir::cleanPath(programFolder) : QDir::cleanPath(programFolder + u'/' + cleaned);
}

} // namespace

Result<QString> resolvePdfFolder(const QString &configured, const QString &programFolder)
{
    const QString name = configured.trimmed();
    if (name.isEmpty())
        return QDir::cleanPath(programFolder);
#ifdef Q_OS_WIN
    const QString slashed = QDir::fromNativeSeparators(name);
#else
    // Backslashes only ever come from the Windows form here.
    const QString slashed = QString(name).replace(u'\\', u'/');
    if (const std::optional<QString> tail = windowsTail(slashed))
        return below(programFolder, *tail);
#endif
    if (QDir::isAbsolutePath(slashed))
        return QDir::cleanPath(slashed);
    return below(programFolder, slashed);
}

bool isWithinFolder(const QString &path, const QString &folder)
{
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity letterCase = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity letterCase = Qt::CaseSensitive;
#endif
    const QString inner = QDir::cleanPath(QDir().absoluteFilePath(path));
    const QString outer = QDir::cleanPath(QDir().absoluteFilePath(folder));
    return inner.compare(outer, letterCase) == 0 || inner.startsWith(outer + u'/', letterCase);
}

} // namespace fv::printing
