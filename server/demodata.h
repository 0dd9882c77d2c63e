#pragma once

#include "common/result.h"

#include <QString>

namespace fv::store {
class Database;
}

namespace fv::appserver {

class ServerDatabase;

enum class Scale { Demo, Large };

// Creates the server's tables and fills them with a plausible Brazilian
// company, always the same for the same scale.
Result<void> seedDatabase(ServerDatabase &database, Scale scale);

// Brazilian document numbers with valid check digits, formatted.
QString cnpjFor(quint32 base);
QString cpfFor(quint32 base);

} // namespace fv::appserver
