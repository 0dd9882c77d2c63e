/*
 * Opens a writing and a reading connection on each of two SQLite files and decides what statements
 * may do on them. openFile gives each connection the MySQL-style functions and the interrupt
 * handler; the reading ones also get an authorizer that SQLite consults while it compiles a
 * statement. checkSelect builds on that: it compiles the text without running it and turns a
 * refusal into a failure. Value limits are set once the four connections exist, because setLimits
 * reaches into both readers.
 */
#include "serverdatabase.h"

#include "store/sqlerror.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <sqlite3.h>

namespace fv::appserver {

namespace {

// No length is passed on, so the text ends at its first NUL.
QString textArgument(sqlite3_value *value)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)));
}

void resultText(sqlite3_context *context, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because utf8 is
    // destroyed on return.
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Lengths count QString units, not UTF-8 bytes: left('São', 2) is 'Sã' although that takes three
// bytes. A NULL argument gives NULL. A negative length is raised to 0 and gives an empty text;
// QString would otherwise return the whole string. Registration with exactly two arguments makes
// args[1] valid.
template <bool FromLeft>
void side(sqlite3_context *context, int, sqlite3_value **args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QString text = textArgument(args[0]);
    const int length = std::max(0, sqlite3_value_int(args[1]));
    resultText(context, FromLeft ? text.left(length) : text.right(length));
}

void uuid(sqlite3_context *context, int, sqlite3_value **)
{
    resultText(context, QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// The functions a client's statement may call: SQLite's own that only compute
// and the MySQL ones registered here. Nothing that reads files, changes a
// setting of the process or builds a blob of any size.
const QSet<QByteArray> &harmlessFunctions()
{
    // Names are in lower case because the authorizer lowers a name before looking it up. A
    // function added in registerMySqlFunctions must be listed here too, or the reading connections
    // refuse it.
    static const QSet<QByteArray> names = {
        "abs", "avg", "ceil", "ceiling", "char", "coalesce", "concat", "concat_ws", "count", "date", "datetime",
        "dense_rank", "first_value", "floor", "format", "glob", "group_concat", "hex", "ifnull", "iif", "instr",
        "julianday", "lag", "last_value", "lead", "left", "length", "like", "likelihood", "likely", "lower", "ltrim",
        "max", "min", "nth_value", "ntile", "nullif", "octet_length", "percent_rank", "printf", "quote", "random",
        "rank", "replace", "right", "round", "row_number", "rtrim", "sign", "strftime", "string_agg", "substr",
        "substring", "sum", "time", "timediff", "total", "trim", "trunc", "typeof", "unicode", "unixepoch",
        "unlikely", "upper", "uuid", "cume_dist", "mod", "pow", "power", "sqrt",
    };
    return names;
}

// Reads and harmless functions only; a pragma's table or the engine's own
// virtual tables would show the server's files and settings.
int readOnlyAuthorizer(void *, int action, const char *first, const char *second, const char *, const char *)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_READ: {
        const QByteArray table = QByteArray(first ? first : "").toLower();
        return table.startsWith("pragma_") || table.startsWith("sqlite_dbpage") || table.startsWith("sqlite_stmt")
                       || table == "dbstat"
                   ? SQLITE_DENY
                   : SQLITE_OK;
    }
    case SQLITE_FUNCTION:
        return harmlessFunctions().contains(QByteArray(second ? second : "").toLower()) ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

Result<std::unique_ptr<store::Database>> openFile(const QString &path, bool create, bool readOnly)
{
    auto opened = store::Database::open({path, {}, store::JournalMode::Wal, create, false, readOnly});
    if (!opened)
        return opened;
    sqlite3 *handle = opened.value()->handle();
    // Functions belong to a connection, not to the file, so each one opened needs its own
    // registration.
    registerMySqlFunctions(*opened.value());
    // Every statement answers to its request's time limit and to its client leaving.
    sqlite3_progress_handler(handle, 1000, interruptWhenSpent, nullptr);
    if (readOnly)
        sqlite3_set_authorizer(handle, readOnlyAuthorizer, nullptr);
    return opened;
}

} // namespace

void registerMySqlFunctions(store::Database &db)
{
    sqlite3_create_function_v2(db.handle(), "left", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, side<true>,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db.handle(), "right", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, side<false>,
                               nullptr, nullptr, nullptr);
    // uuid is not marked deterministic: SQLite could then compute it once and reuse the value for
    // several rows.
    sqlite3_create_function_v2(db.handle(), "uuid", 0, SQLITE_UTF8, nullptr, uuid, nullptr, nullptr, nullptr);
}

// The pointer cast gives null for other exception types, so retryWhenBusy throws those on without
// another attempt.
bool isBusy(const std::exception &error)
{
    const auto *sql = dynamic_cast<const store::SqlError *>(&error);
    return sql && (sql->code() == SQLITE_BUSY || sql->code() == SQLITE_LOCKED);
}

// Only the last suffix is split off: "/data/a.2024.db" becomes "/data/a.2024-geral.db". A name
// without a suffix gets no dot.
QString ServerDatabase::generalFileFor(const QString &companyFile)
{
    const QFileInfo info(companyFile);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    return info.path() + u'/' + info.completeBaseName() + QStringLiteral("-geral") + suffix;
}

// The writers come first in the list, so with create the files exist before the readers open them.
// If one connection fails, the ones already opened are released with the unfinished object.
Result<std::unique_ptr<ServerDatabase>> ServerDatabase::open(const QString &companyFile, bool create)
{
    std::unique_ptr<ServerDatabase> database(new ServerDatabase);
    const QString generalFile = generalFileFor(companyFile);
    const std::pair<std::unique_ptr<store::Database> *, std::pair<QString, bool>> connections[] = {
        {&database->m_company, {companyFile, false}},
        {&database->m_general, {generalFile, false}},
        {&database->m_companyReader, {companyFile, true}},
        {&database->m_generalReader, {generalFile, true}},
    };
    for (const auto &[target, file] : connections) {
        auto opened = openFile(file.first, create, file.second);
        if (!opened)
            return Failure{opened.error()};
        *target = std::move(opened).value();
    }
    // Gives the readers a value limit even when the caller sets none.
    database->setLimits({});
    return database;
}

// The length limit goes to the readers; the writers keep SQLite's own.
void ServerDatabase::setLimits(const DatabaseLimits &limits)
{
    m_limits = limits;
    for (store::Database *reader : {m_companyReader.get(), m_generalReader.get()})
        sqlite3_limit(reader->handle(), SQLITE_LIMIT_LENGTH, limits.valueBytes);
}

// Compiles the statement without stepping it, so nothing runs here. The authorizer's part applies
// when db is one of the reading connections.
Result<void> ServerDatabase::checkSelect(store::Database &db, const QString &statement)
{
    // The engine stops reading at a NUL: whatever follows it was never checked.
    if (statement.contains(QChar(0)))
        return Failure{QStringLiteral("Only a single SELECT statement is accepted")};
    const QByteArray utf8 = statement.toUtf8();
    sqlite3_stmt *prepared = nullptr;
    const char *tail = nullptr;
    if (const int rc = sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &prepared, &tail); rc != SQLITE_OK) {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(db.handle()));
        // The authorizer refused a write, a pragma or a function: the same refusal, with its reason.
        if (rc == SQLITE_AUTH)
            return Failure{QStringLiteral("Only a single SELECT statement is accepted (%1)").arg(reason)};
        return Failure{reason};
    }
    // Empty text or a lone comment compiles without error but leaves prepared null. The read-only
    // flag has to be read before the statement is finalized.
    const bool readOnly = prepared && sqlite3_stmt_readonly(prepared);
    sqlite3_finalize(prepared);
    // The tail is what follows the first statement. "SELECT 1; ;" passes, while "SELECT 1; SELECT
    // 2" is refused.
    const QByteArray rest = QByteArray(tail ? tail : "").trimmed();
    // Cutting at a space or parenthesis makes "select(1)" yield SELECT. The keyword is tested as
    // well because SQLite also reports statements such as BEGIN as read-only.
    const QString keyword = statement.trimmed().section(QRegularExpression(QStringLiteral("\\s|\\(")), 0, 0).toUpper();
    if (!prepared || !readOnly || (keyword != u"SELECT" && keyword != u"WITH")
        || !std::all_of(rest.begin(), rest.end(), [](char c) { return c == ';' || QChar(c).isSpace(); }))
        return Failure{QStringLiteral("Only a single SELECT statement is accepted")};
    return {};
}

} // namespace fv::appserver
