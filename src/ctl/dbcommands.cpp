/*
 * Creates and checks the local database for two subcommands. Both work out the same file path and
 * key from the settings, so a check opens the very file that a creation would write. Failures go
 * to the error stream and results to the normal one, and the exit code is 0 on success and 1
 * otherwise.
 */
#include "ctl/dbcommands.h"

#include "store/localdatabase.h"
#include "store/programpaths.h"
#include "store/settings.h"
#include "store/sqlerror.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace fv::ctl {

int initDatabase(const CommandContext &context, const QStringList &)
{
    const QString file = store::ProgramPaths::resolve(context.settings).databaseFile();
    if (QFileInfo::exists(file)) {
        // Say why the file cannot be used when that is so: "already exists" alone
        // would hide an empty or damaged file that blocks every start.
        auto existing = store::Database::open({file, store::databaseKey(context.settings)});
        if (!existing)
            context.err << existing.error() << Qt::endl;
        else
            context.err << "O banco de dados já existe: " << QDir::toNativeSeparators(file) << Qt::endl;
        return 1;
    }
    // Reached only when no file exists at that path, so an existing database is not replaced.
    auto opened = store::openLocalDatabase(file, store::databaseKey(context.settings));
    if (!opened) {
        context.err << opened.error() << Qt::endl;
        return 1;
    }
    context.out << "Banco de dados criado: " << QDir::toNativeSeparators(file) << Qt::endl;
    return 0;
}

int checkDatabase(const CommandContext &context, const QStringList &)
{
    const QString file = store::ProgramPaths::resolve(context.settings).databaseFile();
    auto opened = store::Database::open({file, store::databaseKey(context.settings)});
    if (!opened) {
        context.err << opened.error() << Qt::endl;
        return 1;
    }
    try {
        const store::RowSet result = opened.value()->query(u"PRAGMA integrity_check");
        bool ok = true;
        // SQLite answers a single row "ok" for a sound database and otherwise rows that describe
        // problems. One row with other text turns the result to 1, but the loop goes on so that
        // the whole report is printed.
        for (int i = 0; i < result.size(); ++i) {
            const QString line = result.value(i, 0).toString();
            ok = ok && line == QLatin1String("ok");
            context.out << line << Qt::endl;
        }
        return ok ? 0 : 1;
    } catch (const store::SqlError &error) {
        context.err << error.what() << Qt::endl;
        return 1;
    }
}

} // namespace fv::ctl
