/*
 * Writes rows into a table through multi-row INSERT statements of at most kBatchRows rows. Both
 * write() overloads loop alike: size the batch, pick the reusable full statement or a shorter one,
 * bind, run, then record and report. One passes wire values to SQLite through a sink without
 * building QVariants, and the other binds the QVariants of a RowSet. No transaction is opened
 * here, so a failure leaves earlier batches in place unless the caller holds one.
 */
#include "sync/batchwriter.h"

#include "store/database.h"
#include "store/sqlerror.h"
#include "store/statement.h"
#include "store/statementshape.h"
#include "wire/rowsetconversion.h"

#include <optional>
#include <sqlite3.h>

namespace fv::sync {

namespace {

// A prepared statement that takes a downloaded row's values by column, the
// row's place in the batch chosen before each row.
class BatchStatement final : public wire::StoredValueSink {
public:
    BatchStatement(sqlite3 *db, const QString &sql, int columnCount) : m_db(db), m_columnCount(columnCount)
    {
        const QByteArray utf8 = sql.toUtf8();
        // The persistent flag tells SQLite that the statement will be kept and reused. If
        // preparation fails, m_stmt stays null, so throwing from the constructor leaks nothing.
        check(sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr));
    }
    ~BatchStatement() override { sqlite3_finalize(m_stmt); }
    BatchStatement(const BatchStatement &) = delete;
    BatchStatement &operator=(const BatchStatement &) = delete;

    // Parameters are numbered from 1 across the whole batch. With 4 columns, row 2 starts at 2 * 4
    // + 1 = 9, and its column 3 binds parameter 12.
    void startRow(int rowInBatch) { m_first = rowInBatch * m_columnCount + 1; }
    void integer(int column, qint64 value) override { check(sqlite3_bind_int64(m_stmt, m_first + column, value)); }
    void real(int column, double value) override { check(sqlite3_bind_double(m_stmt, m_first + column, value)); }
    void text(int column, QByteArrayView utf8) override
    {
        // A null pointer would bind NULL; an empty text stays an empty text.
        check(sqlite3_bind_text(m_stmt, m_first + column, utf8.isEmpty() ? "" : utf8.data(), int(utf8.size()),
                                SQLITE_TRANSIENT));
    }
    void blob(int column, QByteArrayView bytes) override
    {
        // An empty blob also needs a non-null pointer to avoid becoming NULL. The bytes are copied
        // because more rows are read before the statement runs.
        check(sqlite3_bind_blob(m_stmt, m_first + column, bytes.isEmpty() ? "" : bytes.data(), int(bytes.size()),
                                SQLITE_TRANSIENT));
    }
    void execute()
    {
        int rc;
        while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
        }
        // SQLITE_DONE is not SQLITE_OK, so check() would throw on success without this test.
        if (rc != SQLITE_DONE)
            check(rc);
        // SQLite refuses new bindings on a stepped statement until it is reset.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt); // a column the next row lacks is NULL again
    }

private:
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            throw store::SqlError(rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    int m_columnCount;
    // Parameter number of the current row's first column.
    int m_first = 1;
};

} // namespace

BatchWriter::BatchWriter(store::Database &db, const QString &table, WriteMode mode)
    : m_db(db), m_table(table), m_mode(mode)
{}

// Two columns and two rows in insert mode give INSERT INTO "t" ("a","b") VALUES (?,?),(?,?). Rows
// times columns must stay within SQLite's limit on parameters.
QString BatchWriter::statementText(const QStringList &columns, int rowCount) const
{
    QStringList names;
    for (const QString &column : columns)
        names.append(store::sqlIdentifier(column));
    // A plain insert fails on a duplicate key, while OR REPLACE deletes the conflicting row and
    // stores the new one.
    const QString head =
        (m_mode == WriteMode::Insert ? QStringLiteral("INSERT INTO ") : QStringLiteral("INSERT OR REPLACE INTO ")) +
        store::sqlIdentifier(m_table) + QStringLiteral(" (") + names.join(u',') + QStringLiteral(") VALUES ");
    const QString oneRow = u'(' + QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')';
    return head + QStringList(rowCount, oneRow).join(u',');
}

void BatchWriter::write(wire::FdTableRows &rows, const Progress &progress)
{
    const int columnCount = rows.columns().size();
    // With nothing to write, no execution is recorded and progress is not called.
    if (rows.size() == 0 || columnCount == 0)
        return;
    QStringList columns;
    for (const wire::FdColumn &column : rows.columns())
        columns.append(column.name);

    // The full batch is prepared once; the last, shorter one gets its own.
    std::optional<BatchStatement> full;
    // The loop counts from the first row, so the reader has to start there too, wherever earlier
    // reading left it.
    rows.rewind();
    int written = 0;
    while (written < rows.size()) {
        // If kBatchRows were 100, 250 rows would go as 100, 100 and 50: the full statement runs
        // twice and a tail once. An exact multiple needs no tail.
        const int count = std::min(kBatchRows, rows.size() - written);
        // The tail lives for one pass, and the pointer below refers to it or to the full
        // statement, so neither is copied.
        std::optional<BatchStatement> tail;
        BatchStatement *statement = nullptr;
        if (count == kBatchRows) {
            if (!full)
                full.emplace(m_db.handle(), statementText(columns, kBatchRows), columnCount);
            statement = &*full;
        } else {
            tail.emplace(m_db.handle(), statementText(columns, count), columnCount);
            statement = &*tail;
        }
        // The count is tested before next(), so a finished batch does not consume the row that
        // opens the following one.
        for (int r = 0; r < count && rows.next(); ++r) {
            // Sink calls carry just a column number, so the row's place must be set before its
            // values arrive.
            statement->startRow(r);
            wire::readStoredRow(rows, *statement);
        }
        statement->execute();
        written += count;
        // Recorded after the statement succeeds, so a batch that throws is not listed. Progress
        // receives the running total, not the batch size.
        m_executions.append(count);
        if (progress)
            progress(written);
    }
}

void BatchWriter::write(const store::RowSet &rows, const Progress &progress)
{
    const int columnCount = rows.columns().size();
    if (rows.isEmpty() || columnCount == 0)
        return;
    const QStringList columns = rows.columns().names();
    auto statementFor = [&](int rowCount) { return statementText(columns, rowCount); };

    // The full batch is prepared once; the last, shorter one gets its own.
    std::optional<store::Statement> full;
    int written = 0;
    while (written < rows.size()) {
        const int count = std::min(kBatchRows, rows.size() - written);
        std::optional<store::Statement> tail;
        store::Statement *statement = nullptr;
        if (count == kBatchRows) {
            if (!full)
                full.emplace(m_db.handle(), statementFor(kBatchRows));
            statement = &*full;
        } else {
            tail.emplace(m_db.handle(), statementFor(count));
            statement = &*tail;
        }
        // Restarts for each batch and then runs on across its rows, matching the row-by-row order
        // of the "?" marks.
        int position = 1;
        // Here r is the index in the whole set, so a second batch begins at the number of rows
        // already written.
        for (int r = written; r < written + count; ++r)
            for (int c = 0; c < columnCount; ++c)
                statement->bind(position++, rows.value(r, c));
        // step() throws on failure, so leaving this loop means the insert finished.
        while (statement->step()) {
        }
        // Makes the full statement ready to take the next batch's values.
        statement->reset();
        written += count;
        m_executions.append(count);
        if (progress)
            progress(written);
    }
}

} // namespace fv::sync
