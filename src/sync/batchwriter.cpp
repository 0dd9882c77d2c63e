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

// One row's prepared insert, taking a downloaded row's values by column.
class RowInsert final : public wire::StoredValueSink {
public:
    RowInsert(sqlite3 *db, const QString &sql) : m_db(db)
    {
        const QByteArray utf8 = sql.toUtf8();
        check(sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr));
    }
    ~RowInsert() override { sqlite3_finalize(m_stmt); }
    RowInsert(const RowInsert &) = delete;
    RowInsert &operator=(const RowInsert &) = delete;

    void integer(int column, qint64 value) override { check(sqlite3_bind_int64(m_stmt, column + 1, value)); }
    void real(int column, double value) override { check(sqlite3_bind_double(m_stmt, column + 1, value)); }
    void text(int column, QByteArrayView utf8) override
    {
        // A null pointer would bind NULL; an empty text stays an empty text.
        check(sqlite3_bind_text(m_stmt, column + 1, utf8.isEmpty() ? "" : utf8.data(), int(utf8.size()),
                                SQLITE_TRANSIENT));
    }
    void blob(int column, QByteArrayView bytes) override
    {
        check(sqlite3_bind_blob(m_stmt, column + 1, bytes.isEmpty() ? "" : bytes.data(), int(bytes.size()),
                                SQLITE_TRANSIENT));
    }
    void execute()
    {
        int rc;
        while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
        }
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt); // a column the next row lacks is NULL again
        if (rc != SQLITE_DONE)
            check(rc);
    }

private:
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            throw store::SqlError(rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

} // namespace

BatchWriter::BatchWriter(store::Database &db, const QString &table, WriteMode mode)
    : m_db(db), m_table(table), m_mode(mode)
{}

QString BatchWriter::statementText(const QStringList &columns) const
{
    QStringList names;
    for (const QString &column : columns)
        names.append(store::sqlIdentifier(column));
    return (m_mode == WriteMode::Insert ? QStringLiteral("INSERT INTO ") : QStringLiteral("INSERT OR REPLACE INTO ")) +
           store::sqlIdentifier(m_table) + QStringLiteral(" (") + names.join(u',') + QStringLiteral(") VALUES (") +
           QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')';
}

// A batch is one execution over the parameter rows of up to kBatchRows rows:
// SQLite runs the one-row statement once per row, which costs less than a
// statement of many rows' values (that is compiled to a program as long as
// its rows, and wide tables reach thousands of parameters).
template <typename WriteRow> void BatchWriter::inBatches(int rowCount, const Progress &progress, WriteRow writeRow)
{
    int written = 0;
    while (written < rowCount) {
        const int count = std::min(kBatchRows, rowCount - written);
        for (int r = 0; r < count; ++r)
            writeRow(written + r);
        written += count;
        m_executions.append(count);
        if (progress)
            progress(written);
    }
}

void BatchWriter::write(wire::FdTableRows &rows, const Progress &progress)
{
    if (rows.size() == 0 || rows.columns().isEmpty())
        return;
    QStringList columns;
    for (const wire::FdColumn &column : rows.columns())
        columns.append(column.name);
    RowInsert insert(m_db.handle(), statementText(columns));
    rows.rewind();
    inBatches(rows.size(), progress, [&](int) {
        if (!rows.next())
            return;
        wire::readStoredRow(rows, insert);
        insert.execute();
    });
}

void BatchWriter::write(const store::RowSet &rows, const Progress &progress)
{
    const int columnCount = rows.columns().size();
    if (rows.isEmpty() || columnCount == 0)
        return;
    store::Statement insert(m_db.handle(), statementText(rows.columns().names()));
    inBatches(rows.size(), progress, [&](int r) {
        for (int c = 0; c < columnCount; ++c)
            insert.bind(c + 1, rows.value(r, c));
        while (insert.step()) {
        }
        insert.reset();
    });
}

} // namespace fv::sync
