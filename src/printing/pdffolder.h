#pragma once

#include "common/result.h"

#include <QString>

namespace fv::printing {

// The folder a branch's PDF setting names, as a folder of this machine. The
// setting is written for the Windows notebooks, so elsewhere its Windows form
// ("C:\Vornel Dizezura\KTR\NFe") is taken as its tail below the program folder.
// A relative name is read against the program folder and may not leave it; an
// absolute name of this platform is taken as it is; an empty one is the
// program folder itself. The failure says why, for the log.
Result<QString> resolvePdfFolder(const QString &configured, const QString &programFolder);

// True when `path` is `folder` itself or lies below it (letter case aside on Windows).
bool isWithinFolder(const QString &path, const QString &folder);

} // namespace fv::printing
