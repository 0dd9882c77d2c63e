#pragma once

#include "store/row.h"

#include <QVariant>

namespace fv::presentation {

// A value typed for a column of a record: text without the characters that
// would steer a terminal or the text's direction, keeping line breaks where
// the column is a memo (declared TEXT); other values as they came.
QVariant typedValue(const store::Row &row, QStringView column, const QVariant &value);

} // namespace fv::presentation
