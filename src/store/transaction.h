#pragma once

namespace fv::store {

class Database;

// Rolls back unless commit() was reached: `Transaction tx(db); ...; tx.commit();`
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Database &m_db;
    bool m_open = true;
};

} // namespace fv::store
