#include "store/statement.h"

#include "common/dateformats.h"
#include "store/sqlerror.h"

#include <sqlite3.h>

namespace fv::store {

Statement::Statement(sqlite3 *db, QStringView sql) : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    // Throwing here skips the destructor, but a failed prepare leaves m_stmt null, so nothing is
    // left to release.
    if (rc != SQLITE_OK)
        fail(rc);
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::fail(int code) const
{
    // SQLite keeps the message of the latest call on the connection, so it is read before any
    // other call can replace it.
    throw SqlError(code, QString::fromUtf8(sqlite3_errmsg(m_db)));
}

void Statement::bind(int position, const QVariant &value)
{
    int rc = SQLITE_OK;
    auto bindText = [&](const QString &text) {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which die with this local array.
        return sqlite3_bind_text(m_stmt, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    };
    // Nulls are handled before the switch, whose default branch would store them as empty text.
    if (value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, position);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            // Booleans have no storage class in SQLite and are stored as 0 or 1.
            rc = sqlite3_bind_int64(m_stmt, position, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, position, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, position, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate:
            rc = bindText(toDatabaseDate(value.toDate()));
            break;
        case QMetaType::QDateTime:
            rc = bindText(toDatabaseDateTime(value.toDateTime()));
            break;
        default:
            rc = bindText(value.toString());
        }
    }
    if (rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindAll(const QVariantList &values)
{
    // List positions count from 0 and SQLite parameters from 1, so values.at(0) goes to parameter
    // 1.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Anything else is an error, including a busy database or a violated constraint.
    fail(rc);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    // sqlite3_reset() keeps the old bindings; without this, a parameter left unbound in the next
    // run would reuse its previous value.
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QVariant Statement::column(int index) const
{
    // The type belongs to the value in the current row, not to the declared column, so one column
    // can yield an integer in one row and text in the next.
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(m_stmt, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, index);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index)),
                                 sqlite3_column_bytes(m_stmt, index));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, index)),
                          sqlite3_column_bytes(m_stmt, index));
    default:
        return QVariant();
    }
}

QVariantList Statement::values() const
{
    QVariantList values;
    const int count = columnCount();
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append(column(i));
    return values;
}

Statement::Storage Statement::storage(int index) const
{
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return Storage::Integer;
    case SQLITE_FLOAT:
        return Storage::Real;
    case SQLITE_TEXT:
        return Storage::Text;
    case SQLITE_BLOB:
        return Storage::Blob;
    default:
        return Storage::Null;
    }
}

qint64 Statement::integer(int index) const
{
    return sqlite3_column_int64(m_stmt, index);
}

double Statement::real(int index) const
{
    return sqlite3_column_double(m_stmt, index);
}

QByteArrayView Statement::textBytes(int index) const
{
    // The text is fetched before its length because this call may convert the value: the integer
    // 42 becomes "42", two bytes. NULL gives an empty view.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
    return QByteArrayView(text, sqlite3_column_bytes(m_stmt, index));
}

ColumnSetPtr Statement::columns() const
{
    QList<Column> columns;
    const int count = columnCount();
    columns.reserve(count);
    for (int i = 0; i < count; ++i) {
        const char *declared = sqlite3_column_decltype(m_stmt, i);
        columns.append(
            {QString::fromUtf8(sqlite3_column_name(m_stmt, i)), declared ? QString::fromUtf8(declared) : QString()});
    }
    return std::make_shared<const ColumnSet>(std::move(columns));
}

RowSet Statement::fetchAll()
{
    RowSet rows(columns());
    while (step())
        rows.append(values());
    return rows;
}

} // namespace fv::store
