#include "store/transaction.h"

#include "store/database.h"

#include <sqlite3.h>

namespace fv::store {

Transaction::Transaction(Database &db) : m_db(db)
{
    // The write lock is taken now, waiting on the busy timeout: a transaction
    // that read first and wrote later could only fail once another
    // connection had written in between.
    m_db.executeScript(u"BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (m_open && m_db.inTransaction())
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr); // never throws from here
}

void Transaction::commit()
{
    m_db.executeScript(u"COMMIT");
    m_open = false;
}

} // namespace fv::store
