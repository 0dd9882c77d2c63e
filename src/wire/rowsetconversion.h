#pragma once

#include "store/row.h"
#include "wire/fdtables.h"

namespace fv::wire {

// A downloaded table as a generic row set: column names kept, the FireDAC
// type name as declared type, NULLs kept, values in the forms the local table
// writer stores (time "HH:MM:SS", date-time "YYYY-MM-DD HH:MM:SS", date
// "YYYY-MM-DD", money and BCD as double).
store::RowSet toRowSet(const FdTable &table);

// The other way, for data we produce ourselves: types come from the declared
// types of the columns (texts as WideString).
FdTable fromRowSet(const store::RowSet &rows, const QString &tableName);

} // namespace fv::wire
