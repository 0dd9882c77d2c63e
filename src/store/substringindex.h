#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace fv::store {

class Database;

// What the screens' substring indexes share: an FTS5 trigram table (and
// whatever it needs beside it) kept current by triggers on the searched
// table. An index only narrows the rows a search looks at; the search's own
// LIKE still decides.
struct SubstringIndex {
    QString table;        // the searched table
    QStringList tables;   // the index's own tables, the FTS5 one first
    QStringList triggers; // on `table`, keeping the index current
    int cacheMiB = 64;    // the page cache the searches want
};

// Makes the index ready: gives the connection at least its page cache, and
// runs `build` (in a transaction, after dropping what is left of the index)
// when a table or a trigger is missing; a full reload of the searched table
// drops its triggers. False when there is no searched table yet or the engine
// refused to build it, and the searches go without.
bool prepareSubstringIndex(Database &db, const SubstringIndex &index, const std::function<void()> &build);

// Drops the index's triggers and tables.
void dropSubstringIndex(Database &db, const SubstringIndex &index);

// The FTS5 query that finds rows containing the text, or empty when a
// trigram index cannot narrow it (fewer than three characters, as code points).
QString substringMatch(const QString &text);

} // namespace fv::store
