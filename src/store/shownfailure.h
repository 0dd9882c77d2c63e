#pragma once

#include <QString>

#include <exception>

namespace fv::store {

// What a message box says about a caught failure. The database engine's own
// text (a SqlError) is for the log, never for the user: it is logged and
// `shown` takes its place. The program's own failures already carry a text
// written for the user and keep it.
QString shownFailure(const std::exception &error, const QString &shown);

// The same for a failure whose text is never the user's, whatever its kind:
// the cause is logged and `shown` answered.
QString loggedFailure(const std::exception &error, const QString &shown);

// A search or read the database refused: the one text every screen shows for it.
QString failedQuery(const std::exception &error);

// An error no screen handled, as the program-wide handler shows it.
QString unexpectedFailure(const std::exception &error);

} // namespace fv::store
