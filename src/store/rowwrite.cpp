/*
 * Builds INSERT and UPDATE statements from a row's own column names and runs them on the database.
 * Names go into the text as quoted identifiers, while values travel separately in the order of
 * their "?" marks.
 */
#include "store/rowwrite.h"

#include "store/database.h"
#include "store/statementshape.h"

namespace fv::store {

namespace {

QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(u", ");
}

} // namespace

Row emptyRowOf(Database &db, const QString &table)
{
    // The condition matches no row, but the result still carries the table's columns.
    const RowSet shape = db.query(QStringLiteral("SELECT * FROM %1 WHERE 0").arg(sqlIdentifier(table)));
    QVariantList nulls;
    for (int c = 0; c < shape.columns().size(); ++c)
        nulls.append(QVariant());
    return Row(shape.columnSet(), nulls);
}

void insertRow(Database &db, const QString &table, Row &row, const QString &autoKey)
{
    QStringList names;
    QVariantList values;
    for (int c = 0; c < row.size(); ++c) {
        // Naming a null column would store NULL over the table's default. A row with only "name"
        // filled gives INSERT INTO "t" ("name") VALUES (?).
        if (row.value(c).isNull())
            continue;
        names << sqlIdentifier(row.columns().at(c).name);
        values << row.value(c);
    }
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(sqlIdentifier(table), names.join(u", "), placeholders(int(values.size()))),
               values);
    // SQLite keeps this number per connection, so it has to be read before another insert runs
    // there.
    if (!autoKey.isEmpty() && row.value(autoKey).isNull())
        row.setValue(autoKey, db.scalar(u"SELECT last_insert_rowid()"));
}

int updateRow(Database &db, const QString &table, const Row &row, const QString &where,
              const QVariantList &whereValues, const QStringList &keep)
{
    QStringList assignments;
    QVariantList values;
    for (int c = 0; c < row.size(); ++c) {
        const QString &name = row.columns().at(c).name;
        if (keep.contains(name, Qt::CaseInsensitive))
            continue;
        assignments << sqlIdentifier(name) + QStringLiteral(" = ?");
        values << row.value(c);
    }
    // The assigned values come before whereValues because SET precedes WHERE in the text. This
    // form of arg() substitutes in one pass, so a "%1" inside a name or condition is left alone.
    return db.execute(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(sqlIdentifier(table), assignments.join(u", "), where),
        values + whereValues);
}

} // namespace fv::store
