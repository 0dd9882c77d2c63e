#pragma once

#include "store/row.h"

#include <QByteArray>

namespace fv::ctl {

// {"columns":[...],"rows":[[...],...]}: numbers stay numbers, texts texts,
// NULL null, blobs base64.
QByteArray rowSetJson(const store::RowSet &rows);

} // namespace fv::ctl
