#pragma once

#include "store/row.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <stdexcept>

namespace fv::lookups {

// The text with every character outside 7-bit ASCII replaced by "?", as the
// server's JSON tables are read.
QString toSevenBit(const QString &text);

// The text made 7-bit and parsed. Undefined when it is not JSON; then
// *errorMessage (when given) tells why.
QJsonValue textToJson(const QString &text, QString *errorMessage = nullptr);

// True when value is an object whose member `name` is an array, which goes to out.
bool findJsonArray(const QJsonValue &value, const QString &name, QJsonArray &out);

// Drops every row and keeps the columns, so bound views keep their shape.
void emptyRows(store::RowSet &rows);

// Fills a row set in one go: begin() empties the target, append() adds rows,
// finish() hands them over. The target changes only at finish(), so a load
// that fails half-way leaves it empty rather than half filled.
class RowSetBatch {
public:
    explicit RowSetBatch(store::RowSet &target) : m_target(target) {}

    void begin(); // keeps the target's columns
    void begin(store::ColumnSetPtr columns);
    void append(QVariantList values);
    void finish();
    int size() const { return m_rows.size(); }
    const store::ColumnSet &columns() const { return m_rows.columns(); }

private:
    store::RowSet &m_target;
    store::RowSet m_rows;
    bool m_begun = false;
};

class JsonTableError : public std::runtime_error {
public:
    JsonTableError(const QString &tableName, const QString &reason);
    const QString &reason() const { return m_reason; } // the text after the table's name
private:
    QString m_reason;
};

// Why loadJsonTable found no rows to load, for callers that tell these apart.
enum class JsonTableMiss { None, NoText, NotAnObject, NoMember, NotAnArray };

// Loads the array `tableName` of the JSON text into target, one row per
// object, fields matched to columns by name (case-insensitive). The member is
// the one of that name, else one whose name differs only in letter case. A
// target without columns takes them from the objects' members in the order
// they first appear. Empty text, a text that is not an object, no such member
// or a member that is not an array: target emptied (columns kept), false, and
// *miss (when given) says which. Text that does not parse or load throws
// JsonTableError "Ocorreu um erro ao buscar os dados da Tabela: <name>\r\n<why>".
bool loadJsonTable(const QString &tableName, const QString &text, store::RowSet &target, JsonTableMiss *miss = nullptr);

} // namespace fv::lookups
