#pragma once

#include "store/database.h"
#include "store/programpaths.h"
#include "store/settings.h"
#include "support/qtprinters.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace fv::test {

// A private program folder and settings file per test, so nothing touches the
// user's own settings or data.
class TestHome {
public:
    TestHome();
    ~TestHome();

    store::Settings &settings() { return *m_settings; }
    store::ProgramPaths paths() const;
    QString databaseFile() const { return paths().databaseFile(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // Creates the database as a new installation does and returns a connection to it.
    std::unique_ptr<store::Database> createDatabase();
    // The same, with the local tables a new installation leaves to the first
    // update: the named ones (and their indexes), or all of them.
    std::unique_ptr<store::Database> createDatabaseWithTables(const QStringList &tables = {});
    std::unique_ptr<store::Database> openDatabase();

    // A company "010"/"00" plus a user whose password is stored as given.
    void seedCompanyAndUser(const QString &login, const QString &storedPassword, const QString &seller = {});

    QString connectionValue(const QString &name) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<store::Settings> m_settings;
    QByteArray m_previousHome;
};

} // namespace fv::test
