#pragma once

#include "common/result.h"
#include "wire/ansicodec.h"
#include "wire/fddocument.h"

#include <limits>

namespace fv::wire {

// Reads a FireDAC binary-storage document. Every failure names what is wrong
// and the byte offset where it was found; nothing is allocated beyond what the
// input can hold.
Result<FdDocument> readDocument(const QByteArray &data, const AnsiCodec &ansi = AnsiCodec());

// The same, keeping of each row only where its values lie (FdDocument::rowSpans),
// for readers that take rows through tableRowsOf(): a large table's rows then
// cost a few bytes each instead of their objects. Such a document is not for
// writing back or for tablesOf(). A table with more than `maximumRows` rows
// fails as soon as the row past the cap is read.
inline constexpr qsizetype kUnlimitedRows = std::numeric_limits<qsizetype>::max();
Result<FdDocument> readDocumentRows(const QByteArray &data, const AnsiCodec &ansi = AnsiCodec(),
                                    qsizetype maximumRows = kUnlimitedRows);

// Writes a document back. Row values are written as the document holds them,
// encoded (as read, or by documentOf). Dictionary indexes are given in order
// of first use, so a document read and written again comes out byte for byte
// the same (bytes 6 and 7 are kept as read).
Result<QByteArray> writeDocument(const FdDocument &document);

} // namespace fv::wire
