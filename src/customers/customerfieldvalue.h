#pragma once

#include "common/result.h"

#include <QString>
#include <QVariant>

namespace fv::customers {

// A value typed for one of the customer's number or date columns, as the
// record keeps it: a finite number (a discount never negative), a date of the
// calendar as "yyyy-MM-dd"; an empty value stays empty. The refusal names the
// field. Values of other columns pass as they came.
Result<QVariant> customerFieldValue(const QString &column, const QVariant &typed);

} // namespace fv::customers
