/*
 * Builds, checks and drops the trigram index a SubstringIndex describes, and turns search text
 * into a query for it. When a table or trigger is gone, preparation drops the rest and builds
 * everything anew in one transaction, so a failed build leaves the stored data as it was.
 */
#include "store/substringindex.h"

#include "common/logcategories.h"
#include "store/database.h"
#include "store/sqlerror.h"
#include "store/transaction.h"

#include <QDebug>

namespace fv::store {

namespace {

bool present(Database &db, const SubstringIndex &index)
{
    for (const QString &table : index.tables)
        if (!db.tableExists(table))
            return false;
    for (const QString &trigger : index.triggers)
        if (db.scalar(u"SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name = ?", {trigger}).toInt() ==
            0)
            return false;
    return true;
}

void dropAll(Database &db, const SubstringIndex &index)
{
    // Names cannot be bound in DDL, so they go into the text unquoted and must be plain
    // identifiers.
    for (const QString &trigger : index.triggers)
        db.execute(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(trigger));
    for (const QString &table : index.tables)
        db.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
}

} // namespace

bool prepareSubstringIndex(Database &db, const SubstringIndex &index, const std::function<void()> &build)
{
    // A negative cache_size counts KiB: 64 MiB is -65536, so -2000 is raised while -131072 stays.
    if (db.scalar(u"PRAGMA cache_size").toLongLong() > -index.cacheMiB * 1024)
        db.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(index.cacheMiB * 1024));
    if (!db.tableExists(index.table))
        return false;
    if (present(db, index))
        return true;
    try {
        Transaction tx(db);
        dropAll(db, index);
        build();
        tx.commit();
        return true;
    } catch (const SqlError &error) {
        // Unwinding has already rolled tx back here; exceptions other than SqlError reach the
        // caller.
        qCWarning(lcStore).noquote() << index.tables.value(0) << "not built:" << error.what();
        return false;
    }
}

void dropSubstringIndex(Database &db, const SubstringIndex &index)
{
    Transaction tx(db);
    dropAll(db, index);
    tx.commit();
}

QString substringMatch(const QString &text)
{
    // The trigram tokenizer counts characters, not UTF-16 units: a text of
    // two characters, one outside the BMP, has no trigram to look up.
    qsizetype characters = 0;
    // Low surrogates are skipped, so "a" plus one emoji counts 2, not 3.
    for (auto it = text.cbegin(); it != text.cend() && characters < 3; ++it)
        if (!it->isLowSurrogate())
            ++characters;
    if (characters < 3)
        return {};
    QString quoted = text;
    // Doubled quotes keep the text one phrase: ab"c becomes "ab""c".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace fv::store
