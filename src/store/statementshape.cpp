#include "store/statementshape.h"

#include "store/database.h"

#include <QStringList>

#include <algorithm>
#include <sqlite3.h>

namespace fv::store {

namespace {

constexpr int kProgressSteps = 1000;              // virtual machine steps between looks at the clock
constexpr int kReadValueLimit = 64 * 1024 * 1024; // the largest text or blob a read may build

QString text(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Functions that reach past the rows: the cipher's settings, native code.
const QStringList &refusedFunctions()
{
    static const QStringList names = {QStringLiteral("load_extension"), QStringLiteral("fts3_tokenizer")};
    return names;
}

bool harmlessFunction(const QString &name)
{
    return !name.startsWith(u"sqlite3mc", Qt::CaseInsensitive) &&
           !refusedFunctions().contains(name, Qt::CaseInsensitive);
}

// A created table's defaults, checks and generated columns call their functions
// only when rows are written, long after the authorizer saw the statement: the
// text must not name such a function at all.
bool namesRefusedFunction(const QString &sql)
{
    if (sql.contains(u"sqlite3mc", Qt::CaseInsensitive))
        return true;
    return std::any_of(refusedFunctions().cbegin(), refusedFunctions().cend(),
                       [&sql](const QString &name) { return sql.contains(name, Qt::CaseInsensitive); });
}

QString actionName(int action)
{
    switch (action) {
    case SQLITE_PRAGMA:
        return QStringLiteral("PRAGMA");
    case SQLITE_ATTACH:
        return QStringLiteral("ATTACH");
    case SQLITE_DETACH:
        return QStringLiteral("DETACH");
    case SQLITE_FUNCTION:
        return QStringLiteral("function");
    case SQLITE_INSERT:
        return QStringLiteral("INSERT");
    case SQLITE_UPDATE:
        return QStringLiteral("UPDATE");
    case SQLITE_DELETE:
        return QStringLiteral("DELETE");
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
        return QStringLiteral("CREATE TRIGGER");
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
        return QStringLiteral("CREATE VIEW");
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
        return QStringLiteral("CREATE TABLE");
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TEMP_INDEX:
        return QStringLiteral("CREATE INDEX");
    case SQLITE_READ:
        return QStringLiteral("read");
    default:
        return QStringLiteral("action %1").arg(action);
    }
}

// The first words of a text, upper case, past blanks and comments; the
// statement's kind is known from them before SQLite sees the text.
QStringList leadingWords(const QString &sql, int count)
{
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n && words.size() < count) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == u"--") {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? n : end + 1;
        } else if (sql.mid(i, 2) == u"/*") {
            const qsizetype end = sql.indexOf(u"*/", i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = i;
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == u'_'))
                ++i;
            words.append(sql.mid(start, i - start).toUpper());
        } else {
            break; // a quote, a bracket, a sign: no kind of statement we accept starts so
        }
    }
    return words;
}

bool leadsAs(const StatementAccess &access, const QString &sql)
{
    const QStringList words = leadingWords(sql, 3);
    if (access.kind == StatementAccess::Kind::Read) {
        static const QStringList reading = {QStringLiteral("SELECT"), QStringLiteral("WITH"), QStringLiteral("VALUES")};
        return !words.isEmpty() && reading.contains(words.first());
    }
    if (words.value(0) != u"CREATE")
        return false;
    return words.value(1) == u"TABLE" || words.value(1) == u"INDEX" ||
           (words.value(1) == u"UNIQUE" && words.value(2) == u"INDEX");
}

// Whether the rest of a text is only blanks, ";" and comments.
bool onlyFiller(const char *tail, sqlite3 *db)
{
    // Each pass compiles the next piece of the tail. After "SELECT 1;", the tail " -- note"
    // compiles to nothing and passes, while " DELETE FROM t" fails, whether it compiles or is
    // rejected.
    while (tail && *tail) {
        sqlite3_stmt *next = nullptr;
        const char *after = nullptr;
        if (sqlite3_prepare_v2(db, tail, -1, &next, &after) != SQLITE_OK) {
            sqlite3_finalize(next);
            return false;
        }
        const bool empty = next == nullptr; // SQLite prepares nothing for filler
        sqlite3_finalize(next);
        if (!empty)
            return false;
        // Without progress the same text would be compiled forever.
        if (after == tail)
            break;
        tail = after;
    }
    return true;
}

} // namespace

StatementGuard::StatementGuard(Database &db, StatementAccess access, std::chrono::milliseconds timeLimit)
    : m_db(db), m_access(std::move(access)),
      m_deadline(timeLimit.count() > 0 ? QDeadlineTimer(timeLimit) : QDeadlineTimer(QDeadlineTimer::Forever))
{
    sqlite3 *handle = m_db.handle();
    sqlite3_set_authorizer(handle, &StatementGuard::authorize, this);
    if (timeLimit.count() > 0)
        sqlite3_progress_handler(handle, kProgressSteps, &StatementGuard::progress, this);
    if (m_access.kind == StatementAccess::Kind::Read)
        m_previousLengthLimit = sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, kReadValueLimit);
}

StatementGuard::~StatementGuard()
{
    sqlite3 *handle = m_db.handle();
    sqlite3_set_authorizer(handle, nullptr, nullptr);
    sqlite3_progress_handler(handle, 0, nullptr, nullptr);
    if (m_previousLengthLimit > 0)
        sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, m_previousLengthLimit);
}

int StatementGuard::authorize(void *guard, int action, const char *a, const char *b, const char *schema, const char *)
{
    auto *self = static_cast<StatementGuard *>(guard);
    if (self->allows(action, text(a), text(b), text(schema)))
        return SQLITE_OK;
    // A pragma's argument may be the cipher's key: the refusal, which is logged, names the pragma alone.
    if (self->m_refusal.isEmpty())
        self->m_refusal = QStringList{actionName(action), text(a), action == SQLITE_PRAGMA ? QString() : text(b)}
                              .join(u' ')
                              .trimmed();
    return SQLITE_DENY;
}

int StatementGuard::progress(void *guard)
{
    auto *self = static_cast<StatementGuard *>(guard);
    if (self->m_deadline.hasExpired())
        self->m_timedOut = true;
    return self->m_timedOut ? 1 : 0; // non-zero interrupts the statement
}

bool StatementGuard::allows(int action, const QString &a, const QString &b, const QString &schema) const
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        return m_access.kind == StatementAccess::Kind::Read;
    case SQLITE_READ: // a creation reads its own table and, completing its catalogue row, the catalogue
        return m_access.kind == StatementAccess::Kind::Read || sameName(a, m_access.table) || a == u"sqlite_master";
    case SQLITE_FUNCTION:
        return harmlessFunction(b);
    default:
        break;
    }
    if (m_access.kind != StatementAccess::Kind::CreateTable || schema != u"main")
        return false;
    switch (action) {
    case SQLITE_INSERT: // the new table's or index's row of the catalogue, completed once it is built
    case SQLITE_UPDATE:
        return a == u"sqlite_master";
    case SQLITE_CREATE_TABLE:
        return sameName(a, m_access.table);
    case SQLITE_CREATE_INDEX:
        return sameName(b, m_access.table);
    case SQLITE_REINDEX: // a new index is filled so
        return true;
    default:
        return false;
    }
}

StatementShape inspectStatement(StatementGuard &guard, const QString &sql)
{
    StatementShape shape;
    guard.takeRefusal();
    const bool leads = leadsAs(guard.access(), sql);
    if (!leads || namesRefusedFunction(sql)) {
        shape.verdict = StatementShape::Verdict::Refused;
        shape.error = leads ? QStringLiteral("a refused function")
                            // two words name the kind; a third may already be a key
                            : QStringLiteral("leading words %1").arg(leadingWords(sql, 2).join(u' '));
        return shape;
    }
    sqlite3 *handle = guard.db().handle();
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *prepared = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &prepared, &tail);
    const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
    const bool compiled = prepared != nullptr; // SQLite compiles nothing for blanks and comments alone
    const bool readOnly = compiled && sqlite3_stmt_readonly(prepared);
    sqlite3_finalize(prepared);
    if (QString refusal = guard.takeRefusal(); !refusal.isEmpty()) {
        shape.verdict = StatementShape::Verdict::Refused;
        shape.error = refusal;
        return shape;
    }
    if (rc != SQLITE_OK || !compiled) {
        shape.error = rc != SQLITE_OK ? message : QString();
        return shape; // Invalid
    }
    const bool single = onlyFiller(tail, handle);
    const QString refusal = guard.takeRefusal();
    const bool readsOnly = guard.access().kind != StatementAccess::Kind::Read || readOnly;
    shape.verdict =
        single && readsOnly && refusal.isEmpty() ? StatementShape::Verdict::Accepted : StatementShape::Verdict::Refused;
    if (!shape.accepted())
        shape.error = !refusal.isEmpty() ? refusal
                      : !single          ? QStringLiteral("more than one statement")
                                         : QStringLiteral("not read-only");
    return shape;
}

QString sqlIdentifier(const QString &name)
{
    QString escaped = name;
    // Doubling keeps a quote inside the identifier: a"b becomes "a""b".
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

} // namespace fv::store
