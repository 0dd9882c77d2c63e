#include "printing/privatefile.h"

#include <QFileInfo>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <cstdio>
#endif

namespace fv::printing {

bool writePrivateFile(const QString &fileName, const std::function<bool(QIODevice &)> &write)
{
    const QFileInfo target(fileName);
    // A temporary file is made new, with the user's permissions alone.
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!file.open() || !write(file) || !file.flush())
        return false;
    file.close();
#ifdef Q_OS_UNIX
    // rename(2) replaces the name itself, never what a link there points to.
    if (std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return false;
#else
    QFile::remove(target.absoluteFilePath());
    if (!file.rename(target.absoluteFilePath()))
        return false;
#endif
    file.setAutoRemove(false);
    return true;
}

} // namespace fv::printing
