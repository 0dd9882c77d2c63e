#pragma once

#include <QString>

namespace fv::store {

class Database;

// What a statement text holds, as SQLite's parser sees it, without running it.
struct StatementShape {
    bool valid = false;     // SQLite accepts the first statement
    QString error;          // SQLite's message when it does not
    bool single = false;    // nothing but blanks, comments and ";" after the first statement
    bool readOnly = false;  // the first statement changes nothing
    QString keyword;        // its first word, upper case ("SELECT", "CREATE", ...)
};

StatementShape inspectStatement(Database &db, const QString &sql);

// A name from outside (a server's table or column) as an SQL identifier, so it
// can only ever name something.
QString sqlIdentifier(const QString &name);

} // namespace fv::store
