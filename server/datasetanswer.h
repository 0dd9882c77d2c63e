#pragma once

#include "store/row.h"
#include "wire/datasetlist.h"

#include <QByteArray>

namespace fv::appserver {

// A query result as the company's server returns it: one FireDAC dataset, its
// 8-bit texts as AnsiString, marshalled as a dataset list in the given layout.
QByteArray datasetListAnswer(const store::RowSet &rows, const QString &name, wire::ListLayout layout);

} // namespace fv::appserver
