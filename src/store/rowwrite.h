#pragma once

#include "store/row.h"

#include <QString>
#include <QVariantList>

namespace fv::store {

class Database;

// A row with a table's columns, all null: a new record before its values.
Row emptyRowOf(Database &db, const QString &table);

// Inserts a row's values; a column left null takes the table's default, and
// a null autoincrement key gets a new number, written back into the row.
void insertRow(Database &db, const QString &table, Row &row, const QString &autoKey = {});

// Writes every column of the row but `keep` into the rows `where` (its `?`
// bound to `whereValues`) selects; the rows changed.
int updateRow(Database &db, const QString &table, const Row &row, const QString &where,
              const QVariantList &whereValues, const QStringList &keep = {});

} // namespace fv::store
