#pragma once

#include "remote/tabledownload.h"

namespace fv::store {
class MainDataModule;
}
namespace fv::remote {
class ClientModule;
}

namespace fv::sync {

// Defines the salesperson allowed on this device and seeds the cache-control
// table from the server when it is empty.
class TransferModule {
public:
    // Without a client module the cache-control table can only be found seeded.
    explicit TransferModule(store::MainDataModule &data, remote::ClientModule *client = nullptr);

    bool defineParameters(); // DefineParametros
    // ChecaControleCache: true once the table has rows; false when the server
    // could not be reached (its messages were shown). Any other failure shows
    // "Não foi possível checar o Controle de Cache." and is thrown again, with
    // nothing inserted.
    bool checkCacheControl();

    remote::ClientModule *client() const { return m_client; }
    // What the session says a download may see: the seller's segments and login.
    remote::DownloadContext downloadContext() const;

private:
    store::MainDataModule &m_data;
    remote::ClientModule *m_client;
};

} // namespace fv::sync
