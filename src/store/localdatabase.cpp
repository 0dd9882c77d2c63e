#include "store/localdatabase.h"

#include "common/privatefolder.h"
#include "store/localschema.h"
#include "store/settings.h"
#include "store/shownfailure.h"
#include "store/sqlerror.h"
#include "store/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fv::store {

namespace {

const QString buildingSuffix = QStringLiteral(".novo-");

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Where a new database is built before it takes its final name.
QString buildingName(const QString &path)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString tag;
    for (int i = 0; i < 8; ++i)
        tag.append(QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]));
    return path + buildingSuffix + tag;
}

void removeWithJournal(const QString &file)
{
    for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(file + suffix);
}

// A creation that was killed leaves its half-built file under the building
// name; it never held anything of the user's, so the next creation drops it.
void removeStaleBuilds(const QString &path)
{
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QStringList stale =
        folder.entryList({info.fileName() + buildingSuffix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : stale)
        QFile::remove(folder.filePath(name));
}

// Makes the rename itself survive a power cut, not only the file's contents.
void syncFolder(const QString &path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}

// The database only ever appears complete: it is built, encrypted and with its
// base tables, under a temporary name in the same folder and then renamed.
Result<void> createDatabase(const QString &path, const QByteArray &key)
{
    if (!makePrivateFolder(QFileInfo(path).absolutePath()))
        return Failure{QStringLiteral("Não foi possível criar o banco de dados \"%1\": a pasta não existe "
                                      "ou não permite gravação.")
                           .arg(shown(path))};
    removeStaleBuilds(path);
    const QString building = buildingName(path);
    {
        auto opened = Database::open({building, key, JournalMode::Delete, true});
        if (!opened) {
            removeWithJournal(building);
            return Failure{QString(opened.error()).replace(shown(building), shown(path))};
        }
        try {
            Database &db = *opened.value();
            Transaction tx(db);
            for (const QString &statement : baseSchemaStatements())
                db.execute(statement);
            tx.commit();
        } catch (const SqlError &error) {
            opened.value().reset();
            removeWithJournal(building);
            return Failure{loggedFailure(
                error, QStringLiteral("Não foi possível criar o banco de dados \"%1\".").arg(shown(path)))};
        }
    }
    // Another program that created the file meanwhile wins; ours is dropped.
    if (QFileInfo::exists(path)) {
        removeWithJournal(building);
        return {};
    }
    if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(path).constData()) != 0) {
        removeWithJournal(building);
        return Failure{QStringLiteral("Não foi possível criar o banco de dados \"%1\": a pasta não permite "
                                      "gravação.")
                           .arg(shown(path))};
    }
    QFile::remove(building + QStringLiteral("-journal"));
    syncFolder(path);
    return {};
}

// Files of older versions were made readable by everyone; the user's data is
// the user's alone. A file this user cannot change is left as it is.
void keepPrivate(const QString &path)
{
#ifdef Q_OS_UNIX
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (QFile::permissions(path) & others)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#else
    // There the folder's access list, handed down to the files, is what keeps them private.
    makePrivateFolder(QFileInfo(path).absolutePath());
#endif
}

// The device's own tables never come with the server's dictionary, so a file
// older than one of them is given it here.
Result<void> addDeviceTables(Database &db)
{
    try {
        for (const SchemaObject &object : localSchema())
            if (object.device && object.kind == u"table"
                && !db.firstRow(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                                {object.name}))
                db.execute(object.sql);
    } catch (const SqlError &error) {
        return Failure{loggedFailure(error, QStringLiteral("Não foi possível preparar o Banco de Dados local."))};
    }
    return {};
}

} // namespace

QByteArray databaseKey(const Settings &settings)
{
    return settings.text(keys::databaseKey, defaults::databaseKey).toUtf8();
}

QStringList baseSchemaStatements()
{
    QStringList statements;
    for (const SchemaObject &object : localSchema())
        if (object.base)
            statements.append(object.sql);
    statements.append(QStringLiteral("INSERT INTO versao (ImportaCadastros, ImportaPedidos) VALUES ('S', 'S')"));
    return statements;
}

Result<std::unique_ptr<Database>> openLocalDatabase(const QString &path, const QByteArray &key,
                                                    JournalMode journalMode)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        if (Result<void> created = createDatabase(path, key); !created)
            return Failure{created.error()};
    } else if (info.isFile()) {
        keepPrivate(path);
        removeStaleBuilds(path); // a creation killed after its rename leaves its journal
    }
    auto opened = Database::open({path, key, journalMode, false});
    if (opened)
        if (Result<void> added = addDeviceTables(*opened.value()); !added)
            return Failure{added.error()};
    return opened;
}

} // namespace fv::store
