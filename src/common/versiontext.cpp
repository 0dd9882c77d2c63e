/*
 * Reads dotted version numbers and writes them in the program's short form.
 */
#include "common/versiontext.h"

#include <QStringList>

namespace fv {

FileVersion FileVersion::parse(const QString &dotted)
{
    const QStringList parts = dotted.split(u'.');
    // A part that is absent or not a number becomes 0: "2.5" reads as 2, 5, 0, 0.
    auto part = [&](int i) { return i < parts.size() ? parts.at(i).toInt() : 0; };
    return {part(0), part(1), part(2), part(3)};
}

QString versionText(const FileVersion &version)
{
    auto piece = [](int n) { return QString::number(n + 100).mid(2, 2); };
    return piece(version.major) + u'.' + piece(version.minor) + u'.' + piece(version.release) + u'.'
           + piece(version.build);
}

} // namespace fv
