#pragma once

#include "store/row.h"
#include "store/statement.h"
#include "wire/fdtables.h"

namespace fv::wire {

// A downloaded table as a generic row set: column names kept, the FireDAC
// type name as declared type, NULLs kept, values in the forms the local table
// writer stores (time "HH:MM:SS", date-time "YYYY-MM-DD HH:MM:SS", date
// "YYYY-MM-DD", money and BCD as double).
store::RowSet toRowSet(const FdTable &table);

// Takes one row's values in those same forms as SQLite values, by column
// index; a column it is not given is NULL. Text and blob bytes are valid only
// during the call.
class StoredValueSink {
public:
    virtual ~StoredValueSink() = default;
    virtual void integer(int column, qint64 value) = 0;
    virtual void real(int column, double value) = 0;
    virtual void text(int column, QByteArrayView utf8) = 0;
    virtual void blob(int column, QByteArrayView bytes) = 0;
};

// The current row of `rows` handed to `sink` with the values toRowSet() would
// hold, bound as the store binds them. Plain numbers, ASCII texts, dates,
// times and money go from the encoded bytes to the sink without a QVariant.
void readStoredRow(const FdTableRows &rows, StoredValueSink &sink);

// A row set's columns for a decoded table's: the FireDAC type name as declared type.
store::ColumnSetPtr columnSetOf(const QList<FdColumn> &columns);
// One value of the current row as toRowSet() gives it.
QVariant storedValue(const FdTableRows &rows, int column);

// The table's rows as toRowSet() gives them, from the first row on.
store::RowSet toRowSet(FdTableRows &rows);

// The other way, as a source of documentOf(): types come from the declared
// types of the columns, as a MySQL server's would (VARCHAR(n) with its size,
// DECIMAL(p,s) as FmtBCD, DATE, DATETIME, TIME, BLOB); texts become
// `textType` — WideString for data we produce ourselves, AnsiString where we
// stand for the company's server.
FdTableSource tableSourceOf(const store::RowSet &rows, const QString &tableName,
                            FdDataType textType = FdDataType::WideString);
// A query's rows as a source of documentOf(), stepped as the document is
// encoded, so a large answer never holds its rows as values. A column with no
// declared type takes its type from the first row. The statement must outlive
// the source; a failing step throws store::SqlError.
FdTableSource tableSourceOf(store::Statement &statement, const QString &tableName,
                            FdDataType textType = FdDataType::WideString);

} // namespace fv::wire
