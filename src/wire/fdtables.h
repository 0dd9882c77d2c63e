#pragma once

#include "common/result.h"
#include "wire/ansicodec.h"
#include "wire/fddocument.h"
#include "wire/fdvalues.h"

#include <QList>
#include <QVariantList>

#include <functional>
#include <memory>

namespace fv::wire {

struct FdColumn {
    QString name;
    FdDataType type = FdDataType::Unknown;
    int size = 0;
    int precision = 0;
    int scale = 0;
    bool nullable = true;
};

// A table's data as rows of decoded values by column index; a null QVariant is NULL.
struct FdTable {
    QString name;
    QList<FdColumn> columns;
    QList<QVariantList> rows;
    QStringList rowStates; // "rsUnchanged" unless the row says otherwise
};

// The tables of a document. A row's values come from its Current version when
// it has one (inserted or modified rows of a change log), else from Original.
QList<FdTable> tablesOf(const FdDocument &document, const AnsiCodec &ansi = AnsiCodec());

// One table of a decoded document handed out row by row, for readers that
// take each row as it comes instead of holding every value at once. The rows
// stay encoded in the document's bytes (shared, not copied) until they are
// asked for; of the document's objects it keeps only where each row's values
// lie, so a table waiting to be written costs little more than its bytes.
class FdTableRows {
public:
    FdTableRows() = default;

    const QString &name() const { return m_name; }
    const QList<FdColumn> &columns() const { return m_columns; }
    const FdValueCodec &codec() const { return m_codec; }
    int size() const { return int(m_spans ? m_spans->size() : 0); }

    bool next(); // moves to the following row; false after the last
    void rewind() { m_at = -1; }
    // The current row's column values as encoded (column index and value, repeated).
    QByteArrayView encodedValues() const;
    // The current row as FdTable holds it.
    QVariantList values() const;

private:
    friend QList<FdTableRows> tableRowsOf(std::shared_ptr<const FdDocument>, const AnsiCodec &);
    QByteArray m_source;
    std::shared_ptr<const std::vector<FdRowSpan>> m_spans;
    QString m_name;
    QList<FdColumn> m_columns;
    FdValueCodec m_codec;
    qsizetype m_at = -1;
};

// The tables of a document as tablesOf() reads them, without decoding a row.
QList<FdTableRows> tableRowsOf(std::shared_ptr<const FdDocument> document, const AnsiCodec &ansi = AnsiCodec());

// What a plain-data document needs of a table: its columns and its rows, one
// at a time. next() moves to the following row (false after the last);
// value() reads a column of the current row (a null QVariant is NULL). Rows
// are encoded as they come, so a source may stream them from a live query.
struct FdTableSource {
    QString name;
    QList<FdColumn> columns;
    std::function<bool()> next;
    std::function<QVariant(int column)> value;
    // Optional shortcut for sources that hold values cheaper to copy than to
    // build: appends the current row's value of a column already encoded, or
    // tells that it is NULL, or leaves `out` alone and has value() asked.
    enum class Shortcut { Appended, Null, AskValue };
    std::function<Shortcut(int column, QByteArray &out)> appendEncoded = {};
};

// A document holding the tables as plain data, as the server's dataset
// answers do: every row an unchanged Original. Values are encoded as the
// document is built, so a value a column cannot hold fails here.
Result<FdDocument> documentOf(const QList<FdTableSource> &tables, quint16 version = 15,
                              const AnsiCodec &ansi = AnsiCodec());
Result<FdDocument> documentOf(const QList<FdTable> &tables, quint16 version = 15, const AnsiCodec &ansi = AnsiCodec());

} // namespace fv::wire
