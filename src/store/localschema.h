#pragma once

#include <QList>
#include <QString>

namespace fv::store {

// One object of the product's local schema (schema/local/*.sql).
struct SchemaObject {
    QString name;     // the table's or the index's name
    QString table;    // the table it belongs to
    QString kind;     // "table" or "index"
    QString sql;      // the statement, exactly as SQLite keeps it
    QString cacheKey; // controlecache key of a table, when it has one
    bool base = false;   // created by a new installation
    bool server = false; // the reference server holds the same table
    bool device = false; // the device's own: not in the server's dictionary
};

// Every table and index, in the order of the files and of their statements.
const QList<SchemaObject> &localSchema();

// Parses schema text: statements end with ";", comments give the annotations.
QList<SchemaObject> parseSchema(const QString &text);

} // namespace fv::store
