#include "shell/databasemaintenance.h"

#include "customers/customersearchindex.h"
#include "store/database.h"
#include "store/transaction.h"

namespace fv::shell {

void optimizeDatabase(store::Database &db)
{
    // VACUUM and dropping a table need the connection without readers: the
    // open screens' results let go of their statements and take them up after.
    // VACUUM renumbers the customers' rows, which their substring index is keyed by.
    db.pendingReads().whileReleased([&db] {
        customers::keepCustomerSearchIndexAcross(db, [&db] { db.executeScript(u"VACUUM"); });
        db.executeScript(u"ANALYZE");
    });
}

void restoreInitialDefaults(store::Database &db)
{
    store::Transaction tx(db);
    db.executeScript(u"DELETE FROM controlecache;\n"
                     u"DELETE FROM vendedor;\n"
                     u"DELETE FROM vendedoracesso;\n"
                     u"DELETE FROM vendedorclientes;\n"
                     u"DELETE FROM vendedorcodigos;\n"
                     u"DELETE FROM vendedorsegmento;\n"
                     u"DELETE FROM vendedoruf;\n"
                     u"DELETE FROM empresas;\n"
                     u"DELETE FROM usuarios;\n"
                     u"UPDATE versao set importacadastros = \"S\", ImportaPedidos = \"S\";");
    tx.commit();
}

} // namespace fv::shell
