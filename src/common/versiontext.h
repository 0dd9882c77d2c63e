#pragma once

#include <QString>

namespace fv {

// The program's title: the caption of its message boxes, which Qt leaves as
// they are (a display name would be appended to every window's title).
inline const QString kApplicationTitle = QStringLiteral("KTR-FV Vesmarino - Força de Vendas - Vornel Dizezura");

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
