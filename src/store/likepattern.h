#pragma once

#include <QString>

namespace fv::store {

// A typed text as a LIKE pattern that matches it literally: `\`, `%` and `_`
// are escaped for `ESCAPE '\'`.
QString likeContaining(const QString &text);
QString likeStartingWith(const QString &text);
QString likeEndingWith(const QString &text);

} // namespace fv::store
