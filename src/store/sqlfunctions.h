#pragma once

struct sqlite3;

namespace fv::store {

// MySQL-style functions the program's statements use: now() and DATEDIFF(a, b).
void registerSqlFunctions(sqlite3 *db);

} // namespace fv::store
