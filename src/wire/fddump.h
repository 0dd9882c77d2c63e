#pragma once

#include "common/result.h"
#include "wire/fdtables.h"

#include <QByteArray>

namespace fv::wire {

// The JSON form support staff read and fixtures are written in:
// {"tables":[{"name":…,"columns":[{"name":…,"type":"AnsiString","size":…,
// "precision":…,"scale":…,"nullable":…}],"rows":[{"<column>":<value>,…}]}]}
// NULL is null; Currency and BCD are decimal texts; DateTime
// "YYYY-MM-DDTHH:MM:SS.mmm", Date "YYYY-MM-DD", Time "HH:MM:SS.mmm"; blobs base64.
QByteArray dumpTables(const QList<FdTable> &tables);
void writeDumpValue(class JsonWriter &json, const QVariant &value, FdDataType type);
Result<QList<FdTable>> tablesFromDump(const QByteArray &json);

} // namespace fv::wire
