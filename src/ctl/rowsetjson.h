#pragma once

#include "store/row.h"

#include <QByteArray>
#include <QJsonObject>

namespace fv::ctl {

// {"columns":[...],"rows":[[...],...]}: numbers stay numbers, texts texts,
// NULL null, blobs base64.
QByteArray rowSetJson(const store::RowSet &rows);

// One row as an object of its columns, values as above.
QJsonObject rowObject(const store::Row &row);

} // namespace fv::ctl
