#pragma once

#include "common/result.h"
#include "wire/ansicodec.h"
#include "wire/fddocument.h"

#include <QList>
#include <QVariantList>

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

// A document holding the tables as plain data, as the server's dataset
// answers do: every row an unchanged Original.
Result<FdDocument> documentOf(const QList<FdTable> &tables, quint16 version = 15);

} // namespace fv::wire
