#pragma once

#include "common/result.h"
#include "store/database.h"

#include <memory>

namespace fv::store {

class Settings;

QByteArray databaseKey(const Settings &settings);

// Opens the program's database file; a new installation gets the file created,
// encrypted, holding the empty base tables that start-up and login read. A
// file made by an older version gets the tables the device keeps to itself.
Result<std::unique_ptr<Database>> openLocalDatabase(const QString &path, const QByteArray &key,
                                                    JournalMode journalMode = JournalMode::Delete);

// The statements that create the base tables of a new installation.
QStringList baseSchemaStatements();

} // namespace fv::store
