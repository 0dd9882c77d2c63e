#pragma once

namespace fv::store {
class Database;
}

namespace fv::shell {

// Compacts the file and gathers statistics for every table. The open screens'
// results stay as they were and read on; a database failure throws SqlError.
void optimizeDatabase(store::Database &db);

// Forgets the company, users, seller and cache control so that the next start
// is a first run and the next updates are full loads. One transaction.
void restoreInitialDefaults(store::Database &db);

} // namespace fv::shell
