#pragma once

#include "remote/tabledownload.h"

namespace fv::store {
class Database;
}

namespace fv::sync {

// Fills an empty cache-control table from the server's copy, every counter one
// below the server's so that every table starts stale; one transaction.
void seedCacheControl(store::Database &db, remote::ClientModule &client, const remote::DownloadContext &context);

} // namespace fv::sync
