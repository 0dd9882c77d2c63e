/*
 * Works out which seller this device serves and makes sure the cache-control table has rows.
 * defineParameters() fills the shared session from the local database, and downloadContext() reads
 * the segments and login back from that session. checkCacheControl() passes that context to the
 * seeding call, so the session has to be filled before an empty table is seeded.
 */
#include "sync/transfermodule.h"

#include "common/messageservice.h"
#include "remote/clientmodule.h"
#include "store/maindatamodule.h"
#include "sync/cacheseed.h"

namespace fv::sync {

TransferModule::TransferModule(store::MainDataModule &data, remote::ClientModule *client)
    : m_data(data), m_client(client)
{}

remote::DownloadContext TransferModule::downloadContext() const
{
    const SessionSettings &session = m_data.session();
    return {session.segmentosVendedor, session.loginCredencial};
}

bool TransferModule::defineParameters()
{
    SessionSettings &session = m_data.session();
    // A session that already holds an active seller, its code and its segments is kept, and the
    // database is not read again.
    if (session.vendedorAtivo && !session.vendedorAtual.isEmpty() && !session.segmentosVendedor.isEmpty())
        return true;

    const store::RowSet sellers = m_data.db().query(u"select * from vendedor where PermiteAcessoKTR_FV = 'Sim'");
    if (sellers.isEmpty()) {
        session.vendedorAtivo = false;
        session.vendedorAtual.clear();
        return false;
    }
    const store::Row seller = sellers.row(0);
    session.vendedorAtual = seller.text(u"Codigo");
    session.vendedorAtivo = true;
    session.syncObrigatoriaAtiva = seller.text(u"SyncObrigatoria") == QLatin1String("Sim");

    QStringList segments;
    const store::RowSet rows = m_data.db().query(u"select * from vendedorsegmento");
    for (int i = 0; i < rows.size(); ++i) {
        const QString segment = rows.value(i, u"ID_Segmento").toString().trimmed();
        if (segment.isEmpty()) {
            session.segmentosVendedor = segments.join(QStringLiteral(", "));
            m_data.messages().warning(QStringLiteral("A Credencial [") + seller.text(u"LoginKTR_FV") +
                                      QStringLiteral("] está sem Segmento!\r\nEntre em contato com seu "
                                                     "Supervidor de Vendas"));
            return false;
        }
        // Each ID is quoted for the joined list: segments 3 and 7 end up as "3", "7".
        segments.append(u'"' + segment + u'"');
    }
    session.segmentosVendedor = segments.join(QStringLiteral(", "));
    return true;
}

bool TransferModule::checkCacheControl()
{
    try {
        if (m_data.db().scalar(u"select count(*) from controlecache").toInt() > 0)
            return true;
        // The server is asked only when the table is empty, so a seeded device passes this check
        // offline.
        if (!m_client || !m_client->servidorOnline())
            return false;
        seedCacheControl(m_data.db(), *m_client, downloadContext());
        // Set after seeding, so a seeding call that throws leaves the flag as it was.
        m_data.session().syncObrigatoriaAtiva = true;
        return true;
    } catch (...) {
        m_data.messages().error(QStringLiteral("Não foi possível checar o Controle de Cache."));
        throw;
    }
}

} // namespace fv::sync
