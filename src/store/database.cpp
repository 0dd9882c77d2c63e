#include "store/database.h"

#include "store/sqlerror.h"
#include "store/sqlfunctions.h"
#include "store/statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fv::store {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool isPlainSqliteFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3\0", 16);
}

Failure failureFor(const QString &path, int code, bool existed)
{
    const QString file = shown(path);
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        if (isPlainSqliteFile(path))
            return {QStringLiteral("O arquivo \"%1\" é um banco de dados sem criptografia e não pode "
                                   "ser usado pelo sistema.").arg(file)};
        return {QStringLiteral("Não foi possível abrir o banco de dados \"%1\": a chave de acesso está "
                               "incorreta ou o arquivo não é um banco de dados do sistema.").arg(file)};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {QStringLiteral("O banco de dados \"%1\" está em uso por outro programa. Feche-o e "
                               "tente novamente.").arg(file)};
    case SQLITE_READONLY:
        return {QStringLiteral("O banco de dados \"%1\" está num arquivo ou pasta somente leitura; "
                               "o sistema precisa gravar nele.").arg(file)};
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PERM:
        if (!existed)
            return {QStringLiteral("Não foi possível criar o banco de dados \"%1\": a pasta não existe "
                                   "ou não permite gravação.").arg(file)};
        return {QStringLiteral("Não foi possível gravar no banco de dados \"%1\": verifique se o "
                               "arquivo e a sua pasta permitem gravação.").arg(file)};
    case SQLITE_CORRUPT:
        return {QStringLiteral("O banco de dados \"%1\" está danificado.").arg(file)};
    default:
        return {QStringLiteral("Não foi possível abrir o banco de dados \"%1\" (código %2).")
                    .arg(file)
                    .arg(code)};
    }
}

// The smallest page SQLite writes; a database file always holds at least one.
constexpr qint64 smallestPage = 512;

// A file that cannot be a database at all: empty, shorter than one page, or a
// first page of nothing but zero bytes (what a write cut short can leave). Such
// a file must be reported, never taken for a new empty database.
bool holdsNoDatabase(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false; // the checks that follow report what is wrong with it
    if (file.size() < smallestPage)
        return true;
    const QByteArray first = file.read(smallestPage);
    return first.count('\0') == first.size();
}

// Creates the new file before SQLite does so that it, and the journal SQLite
// later gives the same mode, can be read by the user alone.
bool createPrivateFile(const QString &path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
#else
    QFile file(path);
    return file.open(QIODevice::NewOnly);
#endif
}

// Runs one statement during opening and reports the engine's code instead of throwing.
int tryExecute(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

struct Handle {
    sqlite3 *db = nullptr;
    ~Handle() { sqlite3_close_v2(db); }
    sqlite3 *release() { return std::exchange(db, nullptr); }
};

constexpr int kBusyTimeoutMs = 10000;

// Opens the file and gives it its key; the engine's code.
int openKeyed(Handle &handle, const ConnectionOptions &options, int flags)
{
    int rc = sqlite3_open_v2(QFile::encodeName(options.path).constData(), &handle.db, flags, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_extended_result_codes(handle.db, 0);
    // Another connection to the file (a worker's, a server's back office) may
    // hold it for a moment, even while this one probes it: wait rather than fail.
    sqlite3_busy_timeout(handle.db, kBusyTimeoutMs);
    // SQLCipher 4 page format, so that common SQLCipher tools can read the file too.
    // Without a key the file is plain SQLite.
    if (options.key.isEmpty())
        return SQLITE_OK;
    sqlite3mc_config(handle.db, "cipher", sqlite3mc_cipher_index("sqlcipher"));
    sqlite3mc_config_cipher(handle.db, "sqlcipher", "legacy", 4);
    return sqlite3_key_v2(handle.db, "main", options.key.constData(), int(options.key.size()));
}

} // namespace

Result<std::unique_ptr<Database>> Database::openReadOnly(const ConnectionOptions &options, bool existed)
{
    if (!existed)
        return Failure{QStringLiteral("O banco de dados \"%1\" não foi encontrado.").arg(shown(options.path))};
    Handle handle;
    int rc = openKeyed(handle, options, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    if (rc != SQLITE_OK)
        return failureFor(options.path, rc, existed);
    if ((rc = tryExecute(handle.db, "SELECT count(*) FROM sqlite_master")) != SQLITE_OK)
        return failureFor(options.path, rc, existed);
    registerSqlFunctions(handle.db);
    return std::unique_ptr<Database>(new Database(handle.release(), options.path));
}

Result<std::unique_ptr<Database>> Database::open(const ConnectionOptions &options)
{
    const QFileInfo info(options.path);
    const bool existed = info.exists();
    const QString file = shown(options.path);

    if (info.isDir())
        return Failure{QStringLiteral("\"%1\" é uma pasta, não um banco de dados.").arg(file)};
    if (options.readOnly)
        return openReadOnly(options, existed);
    if (!existed && !options.createIfMissing)
        return Failure{QStringLiteral("O banco de dados \"%1\" não foi encontrado.").arg(file)};
    if (!existed && !QDir().mkpath(info.absolutePath()))
        return failureFor(options.path, SQLITE_CANTOPEN, existed);
    if (existed && holdsNoDatabase(options.path))
        return Failure{QStringLiteral("O banco de dados \"%1\" está vazio ou danificado e não pode ser usado. "
                                      "Renomeie ou remova esse arquivo para que o sistema crie um banco de dados "
                                      "novo, ou coloque no lugar dele uma cópia de segurança.")
                           .arg(file)};
    if (existed && (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable()))
        return failureFor(options.path, SQLITE_READONLY, existed);
    const bool madeHere = !existed && createPrivateFile(options.path);
    if (!existed && !madeHere && !QFileInfo::exists(options.path))
        return failureFor(options.path, SQLITE_CANTOPEN, existed);
    // A file made here and then refused must not stay behind as an empty "database".
    struct RemoveUnlessKept {
        QString path;
        bool keep = false;
        ~RemoveUnlessKept()
        {
            if (!keep && !path.isEmpty())
                QFile::remove(path);
        }
    } created{madeHere ? options.path : QString()};

    Handle handle;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (options.createIfMissing)
        flags |= SQLITE_OPEN_CREATE;
    int rc = openKeyed(handle, options, flags);
    if (rc != SQLITE_OK)
        return failureFor(options.path, rc, existed);
    if (sqlite3_db_readonly(handle.db, "main") == 1)
        return failureFor(options.path, SQLITE_READONLY, existed);

    const char *locking = options.exclusive ? "PRAGMA locking_mode = EXCLUSIVE" : "PRAGMA locking_mode = NORMAL";
    for (const char *pragma : {locking, "PRAGMA foreign_keys = OFF",
                               "PRAGMA synchronous = FULL", "PRAGMA page_size = 4096",
                               "SELECT count(*) FROM sqlite_master"}) {
        rc = tryExecute(handle.db, pragma);
        if (rc != SQLITE_OK)
            return failureFor(options.path, rc, existed);
    }

    // A write that is rolled back proves the file and its folder take the journal,
    // before anything is changed.
    rc = tryExecute(handle.db, "BEGIN IMMEDIATE; PRAGMA user_version = user_version;");
    if (rc == SQLITE_OK) {
        const int version = [&] {
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(handle.db, "PRAGMA user_version", -1, &stmt, nullptr);
            const int value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
            sqlite3_finalize(stmt);
            return value;
        }();
        const QByteArray touch = "PRAGMA user_version = " + QByteArray::number(version);
        rc = tryExecute(handle.db, touch.constData());
    }
    const bool wrote = rc == SQLITE_OK;
    tryExecute(handle.db, "ROLLBACK");
    if (!wrote)
        return failureFor(options.path, rc, existed);

    const char *journal = options.journalMode == JournalMode::Wal ? "PRAGMA journal_mode = WAL"
                                                                    : "PRAGMA journal_mode = DELETE";
    rc = tryExecute(handle.db, journal);
    if (rc != SQLITE_OK)
        return failureFor(options.path, rc, existed);

    registerSqlFunctions(handle.db);
    created.keep = true;
    return std::unique_ptr<Database>(new Database(handle.release(), options.path));
}

Database::Database(sqlite3 *db, QString path) : m_db(db), m_path(std::move(path)) {}

Database::~Database()
{
    sqlite3_close_v2(m_db);
}

RowSet Database::query(QStringView sql, const QVariantList &params)
{
    Statement statement(m_db, sql);
    statement.bindAll(params);
    return statement.fetchAll();
}

std::optional<Row> Database::firstRow(QStringView sql, const QVariantList &params)
{
    const RowSet rows = query(sql, params);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.row(0);
}

QVariant Database::scalar(QStringView sql, const QVariantList &params)
{
    Statement statement(m_db, sql);
    statement.bindAll(params);
    return statement.step() ? statement.column(0) : QVariant();
}

int Database::execute(QStringView sql, const QVariantList &params)
{
    Statement statement(m_db, sql);
    statement.bindAll(params);
    while (statement.step()) {
    }
    return sqlite3_changes(m_db);
}

void Database::executeScript(QStringView sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        throw SqlError(rc, text);
    }
}

bool Database::hasColumn(QStringView table, QStringView column)
{
    return scalar(u"SELECT count(*) FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE",
                  {table.toString(), column.toString()})
               .toInt() > 0;
}

bool Database::tableExists(QStringView name)
{
    return scalar(u"SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                  {name.toString()})
               .toInt()
           > 0;
}

void Database::setExclusiveLocking(bool exclusive)
{
    executeScript(exclusive ? u"PRAGMA locking_mode = EXCLUSIVE" : u"PRAGMA locking_mode = NORMAL");
    // The new mode takes hold at the next access: a read gives up (or takes) the lock now.
    scalar(u"SELECT count(*) FROM sqlite_master");
}

bool Database::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

} // namespace fv::store
