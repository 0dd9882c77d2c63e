/*
 * Examines SQL text by letting SQLite compile it without stepping it, and quotes names for use in
 * statements. The first statement decides validity and the read-only flag, and the text after it
 * decides whether it stands alone. The keyword comes from a pattern match, so it can be present
 * even when SQLite rejects the text.
 */
#include "store/statementshape.h"

#include "store/database.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace fv::store {

namespace {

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

StatementShape inspectStatement(Database &db, const QString &sql)
{
    StatementShape shape;
    static const QRegularExpression firstWord(QStringLiteral(R"(^\s*(?:--[^\n]*\n\s*|/\*.*?\*/\s*)*([A-Za-z]+))"),
                                              QRegularExpression::DotMatchesEverythingOption);
    shape.keyword = firstWord.match(sql).captured(1).toUpper();

    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *prepared = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &prepared, &tail) != SQLITE_OK) {
        shape.error = QString::fromUtf8(sqlite3_errmsg(db.handle()));
        sqlite3_finalize(prepared);
        return shape;
    }
    // Blank text compiles without error to no statement, which leaves valid false and error empty.
    shape.valid = prepared != nullptr;
    shape.readOnly = prepared && sqlite3_stmt_readonly(prepared);
    sqlite3_finalize(prepared);
    // The tail points into utf8, which must therefore stay alive until this check ends.
    shape.single = shape.valid && onlyFiller(tail, db.handle());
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
