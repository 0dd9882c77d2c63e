#pragma once

#include "store/row.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace fv::store {
class Database;
class MainDataModule;
} // namespace fv::store
namespace fv::remote {
class ClientModule;
}

namespace fv::sync {

// What one structure update did to each table of the dictionary.
struct StructureChanges {
    QStringList created, rebuilt, kept;
};

// The structure update failed and everything it did was rolled back; what()
// is the user's text, cause() what the engine said.
class StructureError : public std::runtime_error {
public:
    explicit StructureError(QString cause);
    const QString &cause() const { return m_cause; }

private:
    QString m_cause;
};

// Brings the local tables up to the server's data dictionary (rows of Nome,
// TabelaNome, Tipo "table"/"index", SQL, aTabela): a missing table is created
// with its indexes, a table whose stored statement differs in any character
// is rebuilt, tables the dictionary does not name are left alone. All of it
// runs in one transaction.
class StructureUpdate {
public:
    explicit StructureUpdate(store::Database &db);

    StructureChanges apply(const store::RowSet &dictionary);

    // Rows that exist nowhere else (untransmitted orders, the device's own
    // user, rights, e-mails and audit trail, customers registered here): a
    // rebuild of these tables keeps them (the columns both versions have)
    // instead of emptying them.
    static const QStringList &tablesKeptOnRebuild();

private:
    QHash<QString, QString> readCatalogue(); // folded table name -> complete statement
    void runDictionaryStatement(const QString &table, const QString &sql);
    void rebuild(const QString &table, const QString &sql, const QString &cacheKey);
    void rebuildKeepingRows(const QString &table, const QString &sql);
    void rebuildVersion(const QString &sql);

    store::Database &m_db;
};

inline constexpr auto kDictionaryStatement = "SELECT * FROM dicionario ORDER BY TabelaNome ASC, Tipo DESC";

// The structure update as the update wizard starts it: fetches the dictionary
// and applies it. nullopt when the dictionary could not be obtained (the client
// module has said why); StructureError when it could not be applied.
std::optional<StructureChanges> atualizaEstruturaBD(remote::ClientModule &client, store::MainDataModule &data);
// The same on a connection of the caller's (a worker's); the main data
// module's version row is then the caller's to read again.
std::optional<StructureChanges> atualizaEstruturaBD(remote::ClientModule &client, store::Database &db);

} // namespace fv::sync
