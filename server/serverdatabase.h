#pragma once

#include "common/result.h"
#include "store/database.h"

#include <memory>
#include <mutex>

namespace fv::appserver {

// The company's database and the general one that holds the companies: two
// plain SQLite files standing for the company's MySQL server. The MySQL
// functions the client's statements use are registered on both. Requests come
// from many HTTP threads, so every use holds the lock.
class ServerDatabase {
public:
    static Result<std::unique_ptr<ServerDatabase>> open(const QString &companyFile, bool create = false);
    static QString generalFileFor(const QString &companyFile); // "x.db" -> "x-geral.db"

    struct Locked {
        std::unique_lock<std::mutex> lock;
        store::Database &db;
    };
    Locked company() { return {std::unique_lock(m_mutex), *m_company}; }
    Locked general() { return {std::unique_lock(m_mutex), *m_general}; }

    // Accepts one read-only SELECT and refuses anything else before it runs.
    static Result<void> checkSelect(store::Database &db, const QString &statement);

private:
    ServerDatabase(std::unique_ptr<store::Database> company, std::unique_ptr<store::Database> general);

    std::mutex m_mutex;
    std::unique_ptr<store::Database> m_company;
    std::unique_ptr<store::Database> m_general;
};

void registerMySqlFunctions(store::Database &db);

} // namespace fv::appserver
