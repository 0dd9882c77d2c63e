#include "store/sqlfunctions.h"

#include "common/dateformats.h"

#include <QDate>
#include <QDateTime>

#include <sqlite3.h>

namespace fv::store {

namespace {

void now(sqlite3_context *context, int, sqlite3_value **)
{
    const QByteArray text = toDatabaseDateTime(QDateTime::currentDateTime()).toUtf8();
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

QDate dateOf(sqlite3_value *value)
{
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return {};
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return fromDatabaseDate(QString::fromUtf8(text));
}

// Days from b to a, the time of day ignored; NULL when either is not a date.
void dateDiff(sqlite3_context *context, int, sqlite3_value **args)
{
    const QDate a = dateOf(args[0]);
    const QDate b = dateOf(args[1]);
    if (!a.isValid() || !b.isValid()) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_int64(context, b.daysTo(a));
}

} // namespace

// concat() and concat_ws(), which the lookup statements use, come with the engine (SQLite 3.44 on).
void registerSqlFunctions(sqlite3 *db)
{
    sqlite3_create_function_v2(db, "now", 0, SQLITE_UTF8, nullptr, now, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "DATEDIFF", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, dateDiff,
                               nullptr, nullptr, nullptr);
}

} // namespace fv::store
