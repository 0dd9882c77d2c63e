/*
 * Appends lines to a log file and moves it to a numbered older file when the next line would take
 * it past the limit. append() holds the mutex through the size check, the rotation and the write,
 * and opens the file afresh for each line, so rotate() never renames a file this object has open.
 */
#include "common/rotatinglogfile.h"

#include "common/privatefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fv {

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

RotatingLogFile::RotatingLogFile(QString path, qint64 limitBytes, int keptFiles)
    : m_path(std::move(path)), m_limitBytes(limitBytes), m_keptFiles(keptFiles)
{}

bool RotatingLogFile::append(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::lock_guard lock(m_mutex);
    const QFileInfo current(m_path);
    if (current.exists()) {
        // A file left by an older version, or copied in, may be wider open.
        if ((current.permissions() & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
            QFile::setPermissions(m_path, ownerOnly);
        // An empty file is not rotated, so a single line longer than the limit is still written
        // whole.
        if (current.size() > 0 && current.size() + bytes.size() > m_limitBytes)
            rotate();
    } else if (!makePrivateFolder(current.absolutePath())) {
        return false;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, ownerOnly))
        return false;
    return file.write(bytes) == bytes.size();
}

QString RotatingLogFile::olderFile(int generation) const
{
    return m_path + u'.' + QString::number(generation);
}

void RotatingLogFile::rotate() const
{
    // Oldest first, since QFile::rename does not overwrite: with three kept, .3 is removed, .2
    // becomes .3, .1 becomes .2 and the current file becomes .1.
    QFile::remove(olderFile(m_keptFiles));
    for (int generation = m_keptFiles - 1; generation >= 1; --generation)
        QFile::rename(olderFile(generation), olderFile(generation + 1));
    if (m_keptFiles > 0)
        QFile::rename(m_path, olderFile(1));
    else
        QFile::remove(m_path);
}

} // namespace fv
