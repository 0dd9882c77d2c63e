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
        const QVariant dh = server.value(i, u"DH");
        const QString stamp = dh.typeId() == QMetaType::QDateTime ? toDatabaseDateTime(dh.toDateTime()) : dh.toString();
        db.execute(u"INSERT INTO ControleCache VALUES (?, ?, ?, ?)",
                   {server.value(i, u"Tabela"), stamp.isEmpty() ? QVariant() : QVariant(stamp),
                    server.value(i, u"Nometabela"), server.value(i, u"ID").toLongLong() - 1});
    }
    tx.commit();
}

} // namespace fv::sync
