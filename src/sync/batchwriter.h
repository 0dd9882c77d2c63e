#pragma once

#include "store/row.h"
#include "wire/fdtables.h"

#include <QList>
#include <QString>

#include <functional>

namespace fv::store {
class Database;
}

namespace fv::sync {

// How downloaded rows meet the rows already there: a full load writes into an
// emptied table, an incremental download replaces rows of the same key.
enum class WriteMode { Insert, InsertOrReplace };

// Writes downloaded rows into a local table in executions of up to 200 rows
// of one prepared statement, every value bound. Table and column names
// come from the download and are quoted as identifiers.
class BatchWriter {
public:
    static constexpr int kBatchRows = 200;
    using Progress = std::function<void(int rowsWritten)>;

    BatchWriter(store::Database &db, const QString &table, WriteMode mode);

    void write(const store::RowSet &rows, const Progress &progress = {});
    // The same from a downloaded table still encoded: each row is decoded
    // straight into the statement's values as its batch is bound, so the
    // rows are never held as values. What is written is what write() would
    // write of wire::toRowSet(rows).
    void write(wire::FdTableRows &rows, const Progress &progress = {});
    const QList<int> &executions() const { return m_executions; } // rows per execution

private:
    QString statementText(const QStringList &columns) const;
    template <typename WriteRow> void inBatches(int rowCount, const Progress &progress, WriteRow writeRow);

    store::Database &m_db;
    QString m_table;
    WriteMode m_mode;
    QList<int> m_executions;
};

} // namespace fv::sync
