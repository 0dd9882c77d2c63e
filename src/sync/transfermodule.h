#pragma once

#include <functional>

namespace fv::store {
class MainDataModule;
}

namespace fv::sync {

// Defines the salesperson allowed on this device and checks that the
// cache-control table has been seeded.
class TransferModule {
public:
    // Fills an empty cache-control table from the server; false when it could not.
    using CacheSeeder = std::function<bool()>;

    explicit TransferModule(store::MainDataModule &data, CacheSeeder seeder = {});

    bool defineParameters(); // DefineParametros
    bool checkCacheControl(); // ChecaControleCache

private:
    store::MainDataModule &m_data;
    CacheSeeder m_seeder;
};

} // namespace fv::sync
