#pragma once

#include <QString>

#include <mutex>

namespace fv {

// A text file that lines are appended to, readable by the user alone. Once a
// line would take it past its limit it becomes NAME.1, the older ones move up
// (NAME.1 to NAME.2, ...) and the oldest past `keptFiles` is dropped. Every
// line opens the file anew, so two processes writing to the same log (the
// program and fvctl) each rotate the file that is really there. Safe from any
// thread.
class RotatingLogFile {
public:
    static constexpr qint64 defaultLimitBytes = 4 * 1024 * 1024;
    static constexpr int defaultKeptFiles = 3;

    explicit RotatingLogFile(QString path, qint64 limitBytes = defaultLimitBytes, int keptFiles = defaultKeptFiles);

    const QString &path() const { return m_path; }
    // The line with its line break; false when the file could not be written.
    bool append(const QString &line);

private:
    void rotate() const;
    QString olderFile(int generation) const;

    QString m_path;
    qint64 m_limitBytes;
    int m_keptFiles;
    std::mutex m_mutex;
};

} // namespace fv
