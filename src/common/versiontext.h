#pragma once

#include <QString>

namespace fv {

struct FileVersion {
    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;

    static FileVersion parse(const QString &dotted);
};

// Each part is written as characters 3 and 4 of (part + 100): 7 -> "7",
// 12 -> "2", 123 -> "23"; the parts are joined with dots.
QString versionText(const FileVersion &version);

} // namespace fv
