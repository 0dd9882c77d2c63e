#include "store/programpaths.h"

#include "store/settings.h"

#include <QDir>
#include <QStandardPaths>

namespace fv::store {

// Cleaning once here drops a trailing slash, so "/data/fv/" yields "/data/fv/DB/fvdb.3db" without
// a doubled separator.
ProgramPaths::ProgramPaths(QString folder) : m_folder(QDir::cleanPath(std::move(folder))) {}

QString ProgramPaths::defaultFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:/Vornel Dizezura/KTR");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Quorindal/KTR_FV");
#endif
}

ProgramPaths ProgramPaths::resolve(const Settings &settings)
{
    const QString fromEnvironment = qEnvironmentVariable("FV_HOME");
    // A variable set to an empty text counts as unset and falls through to the settings.
    if (!fromEnvironment.isEmpty())
        return ProgramPaths(fromEnvironment);
    return ProgramPaths(settings.text(keys::programFolder, defaultFolder()));
}

QString ProgramPaths::databaseFile() const
{
    return m_folder + QStringLiteral("/DB/fvdb.3db");
}

QString ProgramPaths::serverListFile() const
{
    return m_folder + QStringLiteral("/Config/CNN.KTR");
}

QString ProgramPaths::logFile() const
{
    return m_folder + QStringLiteral("/Log/fv.log");
}

} // namespace fv::store
