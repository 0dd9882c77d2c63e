/*
 * Copies the server's cache-control rows into ControleCache, finishing the download before the
 * local transaction opens.
 */
#include "sync/cacheseed.h"

#include "common/dateformats.h"
#include "store/database.h"
#include "store/transaction.h"

namespace fv::sync {

void seedCacheControl(store::Database &db, remote::ClientModule &client, const remote::DownloadContext &context)
{
    const store::RowSet server = remote::getTabela(client, Tabela::_CACHE, {}, context);
    store::Transaction tx(db);
    for (int i = 0; i < server.size(); ++i) {
        const QString stamp = toDatabaseText(server.value(i, u"DH"));
        // Values go in by position, so their order must match the table's columns. A server ID of
        // 7 is stored as 6.
        db.execute(u"INSERT INTO ControleCache VALUES (?, ?, ?, ?)",
                   {server.value(i, u"Tabela"), stamp.isEmpty() ? QVariant() : QVariant(stamp),
                    server.value(i, u"Nometabela"), server.value(i, u"ID").toLongLong() - 1});
    }
    tx.commit();
}

} // namespace fv::sync
