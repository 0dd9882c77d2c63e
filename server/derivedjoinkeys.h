#pragma once

#include <QString>

namespace fv::appserver {

// MySQL joins a derived table on a computed key with a hash join; SQLite has
// none, so `left(a.codigo,5)` compared against a derived table `a` is worked out
// again for every outer row, and a large join turns quadratic. This gives each
// such derived table the key as one more column and compares against that
// column, which SQLite indexes automatically. The answer's columns and rows do
// not change: only keys over a column the derived table already selects are
// moved, and statements that select `*` from the derived table are left alone.
QString keyDerivedTableJoins(const QString &statement);

} // namespace fv::appserver
