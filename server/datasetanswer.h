#pragma once

#include "common/result.h"
#include "methodregistry.h"
#include "store/database.h"
#include "wire/fdtables.h"
#include "wire/datasetlist.h"

#include <QByteArray>

namespace fv::appserver {

// A query result as the company's server returns it: one FireDAC dataset, its
// 8-bit texts as AnsiString, marshalled as a dataset list in the given layout.
// Fails when a value does not fit its column's type.
Result<QByteArray> datasetListAnswer(const wire::FdTableSource &table, wire::ListLayout layout);

// A method's answer of one dataset: the rows of a query, encoded as they are
// read, or the query's failure. Values beyond `maximumBytes` (0: no bound)
// stop the answer with an error rather than hold the server's memory; so do
// the request's time limit and its client leaving.
Result<MethodResult> queryResult(store::Database &db, const QString &statement, const QVariantList &values,
                                 const QString &name, wire::ListLayout layout, qint64 maximumBytes = 0);

} // namespace fv::appserver
