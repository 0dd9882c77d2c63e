#pragma once

#include "common/result.h"
#include "store/pendingreads.h"
#include "store/row.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

struct sqlite3;

namespace fv::store {

enum class JournalMode { Delete, Wal };

struct ConnectionOptions {
    QString path;
    QByteArray key; // page-encryption key; never logged
    JournalMode journalMode = JournalMode::Delete;
    bool createIfMissing = false;
    bool exclusive = true; // the program holds its file alone; a server shares it with its back office
    bool readOnly = false; // reads only: opened so, nothing created, probed or changed
};

// The one connection wrapper over the encrypted SQLite file. Statement
// failures throw SqlError; opening reports its failure as a user message.
class Database {
public:
    static Result<std::unique_ptr<Database>> open(const ConnectionOptions &options);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &path() const { return m_path; }
    sqlite3 *handle() const { return m_db; }

    RowSet query(QStringView sql, const QVariantList &params = {});
    std::optional<Row> firstRow(QStringView sql, const QVariantList &params = {}); // none when no row
    QVariant scalar(QStringView sql, const QVariantList &params = {}); // first column of the first row
    int execute(QStringView sql, const QVariantList &params = {});     // rows changed
    void executeScript(QStringView sql);                                // several statements, no values
    bool tableExists(QStringView name);
    bool hasColumn(QStringView table, QStringView column); // names compared ignoring case
    bool inTransaction() const;

    // Exclusive locking keeps the file to this connection alone; normal locking
    // lets a second connection (a worker's) write while this one waits its turn.
    void setExclusiveLocking(bool exclusive);

    // The statements that step between events on this connection (the grids').
    PendingReads &pendingReads() { return m_pendingReads; }

private:
    Database(sqlite3 *db, QString path);
    static Result<std::unique_ptr<Database>> openReadOnly(const ConnectionOptions &options, bool existed);

    sqlite3 *m_db;
    QString m_path;
    PendingReads m_pendingReads;
};

} // namespace fv::store
