#pragma once

#include "common/result.h"
#include "config.h"
#include "requestscope.h"
#include "store/database.h"

#include <memory>
#include <mutex>

namespace fv::appserver {

// Runs work that writes again when another connection held the file past the
// busy timeout; other failures, and the last attempt's, are thrown on.
bool isBusy(const std::exception &error);
template <typename Work>
auto retryWhenBusy(Work work, int attempts = 3) -> decltype(work())
{
    for (int attempt = 1;; ++attempt) {
        try {
            return work();
        } catch (const std::exception &error) {
            if (attempt >= attempts || !isBusy(error))
                throw;
        }
    }
}

// The company's database and the general one that holds the companies: two
// plain SQLite files standing for the company's MySQL server. The MySQL
// functions the client's statements use are registered on every connection.
// Requests come from many HTTP threads, so every use holds its connection's
// lock. The statements clients send run on connections of their own, opened
// read-only, where an authorizer lets through reads and a list of harmless
// functions only; they read beside the writers (WAL) rather than after them.
class ServerDatabase {
public:
    static Result<std::unique_ptr<ServerDatabase>> open(const QString &companyFile, bool create = false);
    void setLimits(const DatabaseLimits &limits); // before the first use
    static QString generalFileFor(const QString &companyFile); // "x.db" -> "x-geral.db"

    // A connection held for one use, within the statement time limit.
    struct Locked {
        std::unique_lock<std::mutex> lock;
        TimeLimit limit;
        store::Database &db;
        qint64 answerBytes;
    };
    Locked company() { return {std::unique_lock(m_mutex), TimeLimit{m_limits.statementTimeoutMs}, *m_company, m_limits.answerBytes}; }
    Locked general() { return {std::unique_lock(m_mutex), TimeLimit{m_limits.statementTimeoutMs}, *m_general, m_limits.answerBytes}; }
    // The read-only connections for the statements clients send.
    Locked companyReader() { return {std::unique_lock(m_readMutex), TimeLimit{m_limits.statementTimeoutMs}, *m_companyReader, m_limits.answerBytes}; }
    Locked generalReader() { return {std::unique_lock(m_readMutex), TimeLimit{m_limits.statementTimeoutMs}, *m_generalReader, m_limits.answerBytes}; }

    // Accepts one read-only SELECT and refuses anything else before it runs.
    static Result<void> checkSelect(store::Database &db, const QString &statement);

private:
    ServerDatabase() = default;

    DatabaseLimits m_limits;
    std::mutex m_mutex;
    std::mutex m_readMutex;
    std::unique_ptr<store::Database> m_company, m_general;
    std::unique_ptr<store::Database> m_companyReader, m_generalReader;
};

void registerMySqlFunctions(store::Database &db);

} // namespace fv::appserver
