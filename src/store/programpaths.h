#pragma once

#include <QString>

namespace fv::store {

class Settings;

// Where the program keeps its files: the FV_HOME environment variable, else
// the program-folder setting, else the platform default.
class ProgramPaths {
public:
    explicit ProgramPaths(QString folder);
    static ProgramPaths resolve(const Settings &settings);
    static QString defaultFolder();

    const QString &folder() const { return m_folder; }
    QString databaseFile() const;   // DB/fvdb.3db
    QString serverListFile() const; // Config/CNN.KTR
    QString logFile() const;        // Log/fv.log

private:
    QString m_folder;
};

} // namespace fv::store
