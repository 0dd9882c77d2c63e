#pragma once

#include "store/row.h"

#include <QByteArrayView>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace fv::store {

// One prepared statement; values are always bound, never spliced into the text.
class Statement {
public:
    Statement(sqlite3 *db, QStringView sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bind(int position, const QVariant &value); // position counts from 1
    void bindAll(const QVariantList &values);

    bool step(); // true while a row is available
    void reset();

    int columnCount() const;
    QVariant column(int index) const;
    QVariantList values() const; // the current row's
    // The current row's values as SQLite holds them, for readers that copy
    // them elsewhere without building a QVariant. A TEXT value's bytes (UTF-8)
    // are valid until the next step.
    enum class Storage { Null, Integer, Real, Text, Blob };
    Storage storage(int index) const;
    qint64 integer(int index) const;
    double real(int index) const;
    QByteArrayView textBytes(int index) const;
    ColumnSetPtr columns() const;

    RowSet fetchAll();

private:
    [[noreturn]] void fail(int code) const;

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

} // namespace fv::store
