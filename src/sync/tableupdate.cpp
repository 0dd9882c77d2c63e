/*
 * Keeps the local tables in step with the server and turns the way a run ends into an outcome. run
 * dispatches on the mode and maps the two stop signals and std::exception to Cancelled or Failed.
 * Register modes compare the counters of controlecache with the server's _CACHE rows, let
 * DownloadAhead fetch the stale keys and write them in the order of the local rows, one
 * transaction a key; the system update then asks for customers, products and balances changed
 * since the newest local DHUA. Order modes first move untransmitted local orders off keys the
 * server uses, then replace the order tables or update their situations.
 */
#include "sync/tableupdate.h"

#include "common/dateformats.h"
#include "common/messageservice.h"
#include "orders/orderkeys.h"
#include "remote/clientmodule.h"
#include "store/database.h"
#include "store/shownfailure.h"
#include "store/statementshape.h"
#include "store/transaction.h"
#include "sync/cacheseed.h"
#include "sync/devicecustomers.h"
#include "sync/downloadahead.h"
#include "sync/updateobserver.h"
#include "wire/rowsetconversion.h"

#include <QSet>

#include <stdexcept>

namespace fv::sync {

namespace {

// The run stops here; whoever stopped it has said why.
struct RunAborted {};
// The user asked to stop: the key in progress rolls back.
struct RunCancelled {};

// One local table of a grouped key. sellerParameter decides whether the request carries the
// seller's code or an empty parameter.
struct GroupMember {
    Tabela member;
    const char *table;
    bool sellerParameter;
};

// Keys that stand for several local tables, loaded in this order. Customers
// and products are grouped only by the initial master-data load.
const QList<GroupMember> *groupOf(const QString &key, bool initialLoad)
{
    using T = Tabela;
    // The order inside each list is the order of download and of writing, because loadKey takes
    // the answers by a running index.
    static const QHash<QString, QList<GroupMember>> groups = {
        {"_PARAMETROS", {{T::_PARAMETROS, "parametros", false}, {T::_PARAMETROSEMAIL, "parametros_email", false}}},
        {"_DEF_BC",
         {{T::_DEF_BC_ITENS, "basereduzitem", true},
          {T::_DEF_BC_ITENS_TIPO, "basereduztipo", false},
          {T::_DEF_BC, "basereduz", false}}},
        {"_DEF_PISCOFINS",
         {{T::_DEF_PISCOFINS_ITENS, "basepiscofins_itens", false},
          {T::_DEF_PISCOFINS_TIPO, "basepiscofinstipo", false},
          {T::_DEF_PISCOFINS, "basepiscofins", false}}},
        {"_ROTAS", {{T::_ROTAS, "rota", false}, {T::_ROTASITENS, "rota_itens", false}}},
        {"_VENDEDOR",
         {{T::_VENDEDOR, "vendedor", true},
          {T::_VENDEDORUFS, "vendedoruf", true},
          {T::_VENDEDORCODIGOS, "vendedorcodigos", true},
          {T::_VENDEDORSEGMENTO, "vendedorsegmento", true},
          {T::_VENDEDORCLIENTES, "vendedorclientes", true}}},
        {"_CPAGTO", {{T::_CPAGTO, "condicaopagto", false}, {T::_CPAGTOITENS, "condicaopagtoitens", false}}},
        {"_MUNICIPIOS", {{T::_MUNICIPIOS, "municipios", true}}},
        {"_TABELA",
         {{T::_TABELA, "tabelaPrecos", true},
          {T::_TABELAVENDEDOR, "tabelaprecosvendedor", true},
          {T::_TABELAITENS, "tabelaprecositens", true}}},
    };
    // Outside an initial load these two keys find no group, so downloadsOf treats them as single
    // tables and writes to the NomeTabela of their own controlecache row.
    static const QHash<QString, QList<GroupMember>> initialGroups = {
        {"_CLIENTES",
         {{T::_CLIENTES, "cp", true},
          {T::_CLIENTESCONTATO, "contatos", true},
          {T::_CLIENTESRELACIONAMENTO, "relacionamentocp", true}}},
        {"_PRODUTOS", {{T::_PRODUTOS, "produto", false}, {T::_SALDOS, "saldos", false}}},
    };
    // The pointer goes into a static table that is never changed, so it stays valid after the
    // return.
    if (const auto found = groups.constFind(key); found != groups.cend())
        return &*found;
    if (const auto found = initialGroups.constFind(key); initialLoad && found != initialGroups.cend())
        return &*found;
    // Null means only that the key is not a group here; downloadsOf then looks it up as a single
    // table.
    return nullptr;
}

// A download that the user's cancel stops in flight, not only after it ends.
class AbortableDownload {
public:
    // Hands the client a pointer to the flag, not its value, so the flag has to outlive this
    // object.
    AbortableDownload(remote::ClientModule &client, const std::atomic<bool> &cancel) : m_client(client)
    {
        m_client.setAbortFlag(&cancel);
    }
    // Takes the flag away even when the download throws, so that later calls on the same client,
    // such as markDevice, do not run under it.
    ~AbortableDownload() { m_client.setAbortFlag(nullptr); }
    AbortableDownload(const AbortableDownload &) = delete;
    AbortableDownload &operator=(const AbortableDownload &) = delete;

private:
    remote::ClientModule &m_client;
};

// The connection's page cache, enlarged for a run and given back after it.
class RunPageCache {
public:
    // The old size is read in the initializer list, before the body changes it; read afterwards,
    // it would be the enlarged one.
    RunPageCache(store::Database &db, int kibibytes) : m_db(db), m_previous(db.scalar(u"PRAGMA cache_size"))
    {
        // SQLite takes a negative cache_size as KiB and a positive one as pages: 8192 here gives
        // -8192, which is 8 MiB. The saved value keeps its sign and so goes back in its own unit.
        m_db.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(kibibytes));
    }
    ~RunPageCache()
    {
        // A destructor that lets an exception out ends the program, so a failure to restore the
        // size is swallowed.
        try {
            m_db.execute(QStringLiteral("PRAGMA cache_size = %1").arg(m_previous.toLongLong()));
        } catch (...) {
        }
    }
    RunPageCache(const RunPageCache &) = delete;
    RunPageCache &operator=(const RunPageCache &) = delete;

private:
    store::Database &m_db;
    QVariant m_previous;
};

QString progressText(int position, int count)
{
    return QStringLiteral("%1/%2").arg(position).arg(count);
}

} // namespace

// Without a version row nothing counts as pending, and only syncObrigatoriaAtiva can force a full
// load. Each kind reads its own flag: ImportaPedidos = S makes the orders load in full and leaves
// the registers on their ordinary update.
UpdateMode chooseUpdateMode(bool orders, bool syncObrigatoriaAtiva, const std::optional<store::Row> &versao)
{
    const QString pendingFlag = orders ? QStringLiteral("ImportaPedidos") : QStringLiteral("ImportaCadastros");
    const bool fullLoad = syncObrigatoriaAtiva || (versao && versao->text(pendingFlag) == QLatin1String("S"));
    if (orders)
        return fullLoad ? UpdateMode::CargaInicialPedidos : UpdateMode::AtualizaPedidos;
    return fullLoad ? UpdateMode::CargaInicialCadastros : UpdateMode::AtualizaSistema;
}

// The values are matched to UpdateSession by position. The last two are both bool, so swapping
// them would still compile and force the wrong tables.
UpdateSession updateSessionOf(const SessionSettings &session)
{
    return {session.vendedorAtual,
            {session.segmentosVendedor, session.loginCredencial},
            session.forcaClientes,
            session.forcaProdutos};
}

// Everything but the session is held by reference and must outlive this object; the cancel flag
// may be set from another thread while run works.
TableUpdate::TableUpdate(store::Database &db, remote::ClientModule &client, MessageService &messages,
                         UpdateObserver &observer, UpdateSession session, const std::atomic<bool> &cancel)
    : m_db(db), m_client(client), m_messages(messages), m_observer(observer), m_session(std::move(session)),
      m_cancel(cancel)
{}

UpdateOutcome TableUpdate::run(UpdateMode mode)
{
    UpdateOutcome outcome = UpdateOutcome::Completed;
    // Declared outside the try, so a transaction that unwinds is finished before the cache size is
    // given back.
    const RunPageCache cache(m_db, kPageCacheKiB);
    try {
        switch (mode) {
        case UpdateMode::CargaInicialCadastros:
            fazCargaInicialCadastros();
            break;
        case UpdateMode::CargaInicialPedidos:
            fazCargaInicialPedidos();
            break;
        case UpdateMode::AtualizaSistema:
            atualizaSistema();
            break;
        case UpdateMode::AtualizaPedidos:
            atualizaPedidos();
            break;
        case UpdateMode::ProdutosESaldos:
            atualizaProdutosESaldos();
            break;
        }
    } catch (const RunCancelled &) {
        m_messages.information(QStringLiteral("Atualização cancelada pelo usuário."));
        outcome = UpdateOutcome::Cancelled;
    } catch (const RunAborted &) {
        // No box here: RunAborted is thrown after the reason was shown. Neither signal derives
        // from std::exception, so the std::exception handlers further down let both through.
        outcome = UpdateOutcome::Failed;
    } catch (const std::exception &error) {
        m_messages.error(store::shownFailure(
            error, QStringLiteral("Falha no Banco de Dados local. A Atualização não foi concluída.")));
        outcome = UpdateOutcome::Failed;
    }
    // Reached after success, cancel and failure alike, so the progress display is cleared
    // whichever way the run ended.
    m_observer.overallProgress(0, 0, {});
    m_observer.tableProgress(0, 0);
    return outcome;
}

void TableUpdate::serverOnlineOrAbort()
{
    if (!m_client.servidorOnline())
        throw RunAborted{};
}

// Inside a transaction the throw leaves it uncommitted and the key's work is undone; between keys
// it leaves the finished ones in place. Call it where one of these two is wanted.
void TableUpdate::throwIfCancelled()
{
    if (m_cancel)
        throw RunCancelled{};
}

// Scans for the first row whose Tabela equals the key exactly, case included. No value means the
// server does not list the key, and loadKeys then leaves it alone.
std::optional<store::Row> TableUpdate::CacheRows::serverRow(const QString &key) const
{
    for (int i = 0; i < server.size(); ++i)
        if (server.value(i, u"Tabela").toString() == key)
            return server.row(i);
    return std::nullopt;
}

TableUpdate::CacheRows TableUpdate::prepareCacheControl()
{
    CacheRows cache;
    try {
        cache.local = m_db.query(u"select * from controlecache");
        // An empty control table means a device that was never loaded. It is seeded and read
        // again, and the flag lets the caller learn that a full load is now required.
        if (cache.local.isEmpty()) {
            serverOnlineOrAbort();
            seedCacheControl(m_db, m_client, m_session.download);
            m_cacheControlSeeded = true;
            cache.local = m_db.query(u"select * from controlecache");
        }
        serverOnlineOrAbort();
        cache.server = m_client.openLookup(QStringLiteral("_CACHE"), {}, {});
    } catch (const RunAborted &) {
        // Passed on before the general handler, which would add a connection message to a stop
        // already explained.
        throw;
    } catch (const std::exception &) {
        m_messages.error(QStringLiteral("Não foi possível conectar ao servidor."));
        throw;
    }
    return cache;
}

wire::FdTableRows TableUpdate::fetchRows(const PlannedDownload &planned, remote::ClientModule &client)
{
    {
        // Downloads side by side ask one at a time, so a server that is gone
        // is reported once.
        std::lock_guard lock(m_availability);
        // Once set, m_serverLost short-circuits the test, so lanes waiting on the lock stop
        // without another request. The lock ends with this block, before the download, or the
        // lanes would download one after the other.
        if (m_serverLost || !client.servidorOnline()) {
            m_serverLost = true;
            throw RunAborted{};
        }
    }
    // Set on the lane's own client and cleared on return; a flag set only on the run's client
    // would not reach the siblings.
    const AbortableDownload abortable(client, m_cancel);
    // The answer stays encoded: its rows are decoded as their batches are written.
    return remote::getTabelaRows(client, planned.member, planned.parameter, m_session.download);
}

// Common end of a download, whether made here or taken from DownloadAhead. The flag is tested
// after a failure and after a success: a cancel takes precedence over the error it may have
// caused, and an answer that arrives after the cancel is dropped before a row is written.
wire::FdTableRows TableUpdate::receivedRows(const std::function<wire::FdTableRows()> &receive)
{
    wire::FdTableRows rows;
    try {
        rows = receive();
    } catch (...) {
        throwIfCancelled(); // a download the user stopped is a cancel, not a failure
        throw;
    }
    throwIfCancelled();
    return rows;
}

wire::FdTableRows TableUpdate::download(Tabela member, const QString &parameter)
{
    // Runs at once on the run's own connection. The local table is left empty because fetchRows
    // reads only the member and the parameter.
    return receivedRows([&] { return fetchRows({member, {}, parameter}, m_client); });
}

// Expects the caller to have a transaction open: the callback can throw RunCancelled after some
// batches are written, and only the rollback removes them.
void TableUpdate::writeRows(const store::RowSet &rows, const QString &localTable, WriteMode mode)
{
    BatchWriter writer(m_db, localTable, mode);
    writer.write(rows, [&](int written) {
        m_observer.tableProgress(written, rows.size());
        throwIfCancelled();
    });
}

// Same contract for an answer still encoded. Writing moves its cursor, hence the non-const
// reference; whoever reads the rows again must rewind first.
void TableUpdate::writeRows(wire::FdTableRows &rows, const QString &localTable, WriteMode mode)
{
    BatchWriter writer(m_db, localTable, mode);
    writer.write(rows, [&](int written) {
        m_observer.tableProgress(written, rows.size());
        throwIfCancelled();
    });
}

// Works inside the key's transaction, so an emptied table is not left behind when the load stops
// halfway. The rows come by value and are released before the next table's answer is taken.
void TableUpdate::replaceTable(wire::FdTableRows rows, const QString &localTable, const QString &key,
                               DeviceCustomers &deviceCustomers)
{
    m_observer.addObs(QStringLiteral("Atualizando Tabela %1 [%2]").arg(key).arg(rows.size()));
    m_observer.tableProgress(0, rows.size());
    dropTriggersOn(localTable);
    // Has to come before the DELETE, which spares no row; restore follows the insert, when the
    // server's rows are already in place.
    const store::RowSet kept = deviceCustomers.setAside(localTable);
    m_db.execute(QStringLiteral("DELETE FROM %1 ").arg(store::sqlIdentifier(localTable)));
    writeRows(rows, localTable, WriteMode::Insert);
    deviceCustomers.restore(localTable, kept);
    forgetSecrets(localTable);
    m_observer.addObs(QStringLiteral("OK"));
}

// A group gives one download per member, so _CPAGTO gives two, both with an empty parameter. A
// single table is sent the seller's code. A key that is neither gives an empty list, which loadKey
// reports and skips.
QList<TableUpdate::PlannedDownload> TableUpdate::downloadsOf(const QString &key, const QString &localTable,
                                                             bool initialLoad) const
{
    QList<PlannedDownload> downloads;
    if (const QList<GroupMember> *group = groupOf(key, initialLoad)) {
        for (const GroupMember &part : *group)
            downloads.append(
                {part.member, QString::fromLatin1(part.table), part.sellerParameter ? m_session.vendedor : QString()});
    } else if (const std::optional<Tabela> member = tabelaNamed(key)) {
        downloads.append({*member, localTable, m_session.vendedor});
    }
    return downloads;
}

void TableUpdate::loadKey(const QString &key, const QList<PlannedDownload> &tables, const store::Row &serverRow,
                          DownloadAhead &ahead, int &nextDownload)
{
    // Returns before the counter is updated, so the key still counts as stale at the next run.
    if (tables.isEmpty()) {
        m_observer.addObs(QStringLiteral("Tabela %1 desconhecida: ignorada.").arg(key));
        return;
    }
    DeviceCustomers deviceCustomers(m_db);
    for (const PlannedDownload &table : tables) {
        // The index runs on across keys and must follow the order in which loadKeys joined the
        // lists; a table skipped here would hand its answer to the next one.
        const int index = nextDownload++;
        replaceTable(receivedRows([&] { return ahead.take(index); }), table.localTable, key, deviceCustomers);
    }
    // The key's row ends with the server's stamp and counter, in the same transaction.
    m_db.execute(u"UPDATE ControleCache SET DH = ?, ID = ? WHERE Tabela = ?",
                 {toDatabaseText(serverRow.value(u"DH")), serverRow.value(u"ID"), key});
}

// Works in two passes: the first plans the downloads of the keys to load, the second walks the
// keys in the same order and writes them. Both ask loads, which reads only the cache snapshot and
// values fixed at the start, so they agree even though the second pass changes controlecache.
void TableUpdate::loadKeys(const CacheRows &cache, KeyRule rule, int extraSteps,
                           const std::function<void()> &completion)
{
    const int count = cache.local.size();
    const bool importPending = m_db.scalar(u"select ImportaCadastros from versao").toString() == QLatin1String("S");
    // A local counter of 5 against 7 on the server is stale; 7 against 7 is not, nor is a key the
    // server does not list.
    auto isStale = [&](int i) {
        const std::optional<store::Row> server = cache.serverRow(cache.local.value(i, u"Tabela").toString());
        return server && server->value(u"ID").toLongLong() > cache.local.value(i, u"ID").toLongLong();
    };
    // While the initial import is pending, a key already at the server's counter
    // was loaded by a run that was interrupted: the load goes on from there. Only
    // when no key is stale does the whole import run again.
    bool anyStale = false;
    for (int i = 0; i < count && !anyStale; ++i)
        anyStale = isStale(i);

    auto loads = [&](int i) {
        const std::optional<store::Row> server = cache.serverRow(cache.local.value(i, u"Tabela").toString());
        if (!server)
            return false; // a key the server does not know has nothing to load
        // With the import pending, keys at 7/7 and 3/9 load only the second, since the first is
        // already in. If they stand at 7/7 and 9/9, nothing is stale and both load again. With no
        // import pending, only stale keys load.
        if (rule == KeyRule::InitialLoad)
            return isStale(i) || (importPending && !anyStale);
        // An ordinary update needs both a newer counter and the server's mark that the key is
        // processed in updates.
        return isStale(i) && server->text(u"ProcessaNaAtualizacao") == u"Sim";
    };

    // Every download is known before the first one, so the next key's answer
    // can be on its way while a key is written.
    QList<QList<PlannedDownload>> tablesOfKey(count);
    // The per-key lists laid end to end. Keys with 2, 0 and 3 tables take indexes 0 to 1, none,
    // and 2 to 4, which is how nextDownload counts them later.
    QList<PlannedDownload> downloads;
    for (int i = 0; i < count; ++i) {
        if (loads(i))
            tablesOfKey[i] = downloadsOf(cache.local.value(i, u"Tabela").toString(),
                                         cache.local.value(i, u"NomeTabela").toString(), rule == KeyRule::InitialLoad);
        downloads += tablesOfKey[i];
    }
    // Each lane downloads on a connection of its own; the first is the run's.
    const int lanes = std::min<int>(kDownloadLanes, int(downloads.size()));
    std::vector<std::unique_ptr<remote::ClientModule>> siblings;
    for (int lane = 1; lane < lanes; ++lane)
        siblings.push_back(m_client.sibling());
    const auto clientOf = [&](int lane) -> remote::ClientModule & {
        return lane == 0 ? m_client : *siblings.at(size_t(lane - 1));
    };
    // The callback refers to downloads, siblings and clientOf. Declared after them, this object is
    // destroyed first, also when an exception unwinds; keep that order, and do not change the list
    // from here on.
    DownloadAhead ahead(int(downloads.size()), lanes,
                        [&](int index, int lane) { return fetchRows(downloads.at(index), clientOf(lane)); });
    int nextDownload = 0;

    bool completed = false;
    for (int i = 0; i < count; ++i) {
        const QString key = cache.local.value(i, u"Tabela").toString();
        m_observer.overallProgress(i + 1, count + extraSteps, progressText(i + 1, count + extraSteps));
        m_observer.showTable(key);
        if (loads(i)) {
            // Covers every table of the key, its counter and, on the last key, the completion. A
            // throw before commit leaves the key as it was, still stale for the next run.
            store::Transaction tx(m_db);
            // The server row has a value here, because loads returns false for a key without one.
            loadKey(key, tablesOfKey[i], *cache.serverRow(key), ahead, nextDownload);
            if (i == count - 1 && completion) {
                completion();
                completed = true;
            }
            tx.commit();
        }
        // Outside the transaction, so a cancel at this point keeps the key just committed.
        throwIfCancelled();
    }
    // Reached when the last key had nothing to load, or when there are no keys at all; without it
    // the import would stay pending although the loop went through.
    if (completion && !completed) {
        store::Transaction tx(m_db);
        completion();
        tx.commit();
    }
}

void TableUpdate::forgetSecrets(const QString &table)
{
    // The sellers' passwords come with the seller table; nothing here reads
    // them (first access asks the server), so they are not kept, in the
    // key's own transaction.
    if (table.compare(u"vendedor", Qt::CaseInsensitive) != 0)
        return;
    // The column may be absent from the local table, and an UPDATE naming it would then fail and
    // roll back the seller key.
    if (m_db.hasColumn(u"vendedor", u"SenhaKTR_FV"))
        m_db.execute(u"UPDATE vendedor SET SenhaKTR_FV = NULL WHERE SenhaKTR_FV IS NOT NULL");
}

// SQLite ignores case in table names but not when comparing text, hence NOCASE on tbl_name. The
// drops belong to the key's transaction, so a rollback brings the triggers back.
void TableUpdate::dropTriggersOn(const QString &table)
{
    // Indexes kept by triggers (the customers' substring index) would cost a
    // statement per row of a full reload; their owners rebuild them when the
    // triggers are gone.
    const store::RowSet triggers =
        m_db.query(u"SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? COLLATE NOCASE", {table});
    for (int i = 0; i < triggers.size(); ++i)
        m_db.execute(QStringLiteral("DROP TRIGGER %1").arg(store::sqlIdentifier(triggers.value(i, 0).toString())));
}

// Called after the local work is committed. If the server does not accept the mark, the run ends
// as Failed but the loaded data stays.
void TableUpdate::markDevice(bool orders)
{
    const QString device = m_db.scalar(u"select ID_Device from versao").toString();
    const bool marked = orders ? m_client.atualizaDHUA_Pedidos(device) : m_client.atualizaDHUA_Cadastros(device);
    if (!marked) {
        m_messages.error(QStringLiteral("Não foi possível gravar as informações do Dispositivo atual."));
        throw RunAborted{};
    }
}

void TableUpdate::fazCargaInicialCadastros()
{
    const CacheRows cache = prepareCacheControl();
    // The import is over in the transaction of its last key, before the box
    // is shown: a program stopped after that key, or while the box waits,
    // does not load everything again at the next run.
    loadKeys(cache, KeyRule::InitialLoad, 0, [this] { m_db.execute(u"UPDATE versao SET ImportaCadastros = 'N'"); });
    // Set before markDevice, which can throw: the registers are loaded by now, and the caller must
    // learn it even when the mark fails.
    m_initialRegistersLoaded = true;
    m_messages.information(QStringLiteral("Arquivos Atualizados."));
    markDevice(false);
}

// The maximum of an empty table is NULL and becomes an empty text. The name goes into the
// statement as it stands, so pass fixed table names only.
QString TableUpdate::maxStamp(const QString &table)
{
    return m_db.scalar(QStringLiteral("Select max(DHUA) from %1 ").arg(table)).toString();
}

// Asks for the changed rows, merges them in one transaction and returns how many came. Unlike
// replaceTable it deletes nothing beforehand, so local rows the server did not send stay.
int TableUpdate::updateFrom(Tabela member, const QString &parameter, const QString &localTable, QStringList *codes,
                            const QString &counterKey)
{
    wire::FdTableRows rows = download(member, parameter);
    m_observer.addObs(QStringLiteral("Atualizando Tabela %1 [%2]").arg(tabelaName(member)).arg(rows.size()));
    m_observer.tableProgress(0, rows.size());
    // With a counter key the transaction runs even for an empty answer, because the counter has to
    // step all the same. With neither rows nor key there is nothing to write.
    if (rows.size() > 0 || !counterKey.isEmpty()) {
        // The rows and the key's counter step go in together, so the counter
        // never tells of rows that are not there.
        store::Transaction tx(m_db);
        if (rows.size() > 0) {
            // A company row replaces the local row of its key, but a contact or relationship
            // registered here whose number it takes gets a number of its own.
            DeviceCustomers deviceCustomers(m_db);
            const store::RowSet kept = deviceCustomers.setAside(localTable);
            writeRows(rows, localTable, WriteMode::InsertOrReplace);
            deviceCustomers.restore(localTable, kept);
        }
        // Steps by one however many rows came: 41 becomes 42 after one row or a thousand. loadKey,
        // by contrast, copies the server's counter.
        if (!counterKey.isEmpty())
            m_db.execute(u"UPDATE ControleCache SET ID = ID + 1 WHERE Tabela = ? ", {counterKey});
        tx.commit();
    }
    if (codes && rows.size() > 0) {
        const int codigo = wire::columnSetOf(rows.columns())->indexOf(u"Codigo"); // as a row set looks it up
        if (codigo < 0)
            throw std::out_of_range("Campo não encontrado: Codigo");
        // Writing has left the cursor at the end; without the rewind the loop would find no row
        // and the codes would stay empty.
        rows.rewind();
        while (rows.next())
            codes->append(u'"' + wire::storedValue(rows, codigo).toString() + u'"');
    }
    m_observer.addObs(QStringLiteral("OK"));
    m_observer.tableProgress(0, 0);
    return rows.size();
}

// Other exceptions become RunAborted after the box is shown, so that run does not add its general
// message. The two signals pass unchanged; a cancel must not look like a failed step.
void TableUpdate::refreshStep(const QString &failure, const std::function<void()> &work)
{
    // The box names the step that failed; what went wrong goes to the log.
    try {
        work();
    } catch (const RunCancelled &) {
        throw;
    } catch (const RunAborted &) {
        throw;
    } catch (const std::exception &error) {
        m_observer.addObs(QString::fromUtf8(error.what()));
        m_messages.error(failure);
        throw RunAborted{};
    }
}

void TableUpdate::atualizaSistema()
{
    m_observer.addObs(QStringLiteral("Abre Controle de Tabelas;"));
    const CacheRows cache = prepareCacheControl();
    m_observer.addObs(QStringLiteral("OK"));
    const int count = cache.local.size();
    loadKeys(cache, KeyRule::SystemUpdate, 3);

    const int total = count + 3;
    m_observer.overallProgress(count + 1, total, progressText(count + 1, total));
    m_observer.showTable(QStringLiteral("CLIENTES"));
    // Read after the keys are loaded, so a customer table reloaded there already counts, and
    // before the customers are refreshed.
    const QString customersSince = m_session.forcaClientes ? QString() : maxStamp(QStringLiteral("cp"));
    // Joined once and used for the contacts and relationships too. Taken again after the customers
    // were written, the stamp would be the newest one just received, and changes between the old
    // stamp and that one would not be asked for.
    const QString sellerSince = m_session.vendedor + u'|' + customersSince;
    QStringList codes;
    refreshStep(QStringLiteral("Falha ao tentar atualizar os Clientes."), [&] {
        updateFrom(Tabela::_CLIENTES_UPDATE, sellerSince, QStringLiteral("CP"), &codes, QStringLiteral("_CLIENTES"));
    });
    // Contacts and relationships are asked for only when at least one customer row came; the codes
    // serve just for this test.
    if (!codes.isEmpty()) {
        m_observer.showTable(QStringLiteral("CONTATOS"));
        refreshStep(QStringLiteral("Falha ao tentar atualizar os Contatos dos Clientes."),
                    [&] { updateFrom(Tabela::_CLIENTESCONTATO_UPDATE, sellerSince, QStringLiteral("CONTATOS")); });
        m_observer.showTable(QStringLiteral("CLIENTES_RELACIONAMENTO"));
        // Sent shortened by its last two characters, as the server has always received it.
        refreshStep(QStringLiteral("Falha ao tentar atualizar o Relacionamento dos Clientes."), [&] {
            updateFrom(Tabela::_CLIENTESRELACIONAMENTO_UPDATE,
                       sellerSince.chopped(std::min<qsizetype>(2, sellerSince.size())),
                       QStringLiteral("relacionamentocp"));
        });
    }

    m_observer.overallProgress(count + 2, total, progressText(count + 2, total));
    m_observer.showTable(QStringLiteral("PRODUTOS"));
    const QString productsSince = m_session.forcaProdutos ? QString() : maxStamp(QStringLiteral("produto"));
    refreshStep(QStringLiteral("Falha ao tentar atualizar os Produtos"), [&] {
        updateFrom(Tabela::_PRODUTOS_UPDATE, productsSince, QStringLiteral("produto"), nullptr,
                   QStringLiteral("_PRODUTOS"));
    });

    m_observer.overallProgress(count + 3, total, progressText(count + 3, total));
    m_observer.showTable(QStringLiteral("SALDOS"));
    const QString balancesSince = m_session.forcaProdutos ? QString() : maxStamp(QStringLiteral("saldos"));
    refreshStep(QStringLiteral("Falha ao tentar atualizar os Saldos dos Produtos"),
                [&] { updateFrom(Tabela::_SALDOS_UPDATE, balancesSince, QStringLiteral("Saldos")); });

    // Comes before the closing messages, so a run whose mark failed does not announce that it
    // finished.
    markDevice(false);
    m_observer.addObs(QStringLiteral("Atualização Finalizada"));
    m_messages.information(QStringLiteral("Arquivos Atualizados."));
}

void TableUpdate::atualizaProdutosESaldos()
{
    // Reads the stamp just before the download, whatever the session's force flags say, and passes
    // no counter key, so controlecache stays as it is. Each step commits by itself: products stay
    // even if the balances then fail.
    const auto step = [this](const QString &failure, Tabela member, const QString &table, const QString &stampTable) {
        refreshStep(failure, [&] { updateFrom(member, maxStamp(stampTable), table); });
    };
    m_observer.overallProgress(0, 2, progressText(1, 2));
    m_observer.showTable(QStringLiteral("PRODUTOS"));
    m_observer.overallProgress(1, 2, progressText(1, 2));
    step(QStringLiteral("Falha ao tentar atualizar os Produtos"), Tabela::_PRODUTOS_UPDATE, QStringLiteral("produto"),
         QStringLiteral("produto"));
    m_observer.showTable(QStringLiteral("SALDOS"));
    m_observer.overallProgress(2, 2, progressText(2, 2));
    step(QStringLiteral("Falha ao tentar atualizar os Saldos dos Produtos"), Tabela::_SALDOS_UPDATE,
         QStringLiteral("Saldos"), QStringLiteral("saldos"));
    m_messages.information(QStringLiteral("Arquivos Atualizados."));
}

// The three order downloads share a signature, so the one to call comes as a member pointer. The
// second argument, which atualizaPedidos fills with a stamp, is left empty. The step is shown once
// its answer has arrived.
store::RowSet TableUpdate::fetchOrders(bool (remote::ClientModule::*fetch)(const QString &, const QString &,
                                                                           store::RowSet &),
                                       const QString &failure, int step, const QString &label)
{
    store::RowSet rows;
    bool fetched = false;
    {
        // The inner block clears the flag before the cancel test and the failure box.
        const AbortableDownload abortable(m_client, m_cancel);
        fetched = (m_client.*fetch)(m_session.vendedor, QString(), rows);
    }
    throwIfCancelled(); // a download the user stopped is a cancel, not a failure
    if (!fetched) {
        m_messages.error(failure);
        throw RunAborted{};
    }
    m_observer.overallProgress(step, 3, progressText(step, 3));
    m_observer.showTable(label);
    m_observer.tableProgress(0, rows.size());
    return rows;
}

void TableUpdate::replaceOrders(const store::RowSet &rows, const QString &table, const QSet<QString> &keptOrders)
{
    // One placeholder per kept order. With none the condition reads NOT IN (), which SQLite
    // accepts as true for every row, so the whole table is emptied.
    const QString keptList = QStringList(keptOrders.size(), QStringLiteral("?")).join(u',');
    QVariantList keptValues;
    for (const QString &xref : keptOrders)
        keptValues.append(xref);
    m_db.execute(QStringLiteral("DELETE FROM %1 WHERE xref NOT IN (%2)").arg(table, keptList), keptValues);

    // A server line whose number a kept line holds gets a number of its own,
    // after every line that keeps its number, so that no new number can be
    // one a later server line brings.
    store::RowSet keeping(rows.columnSet()), renumbered(rows.columnSet());
    const int xref = rows.columns().indexOf(u"xref");
    // Only movimmater has its line numbers checked. An index of -1 switches the matching test off,
    // also when the answer lacks the column.
    const int item = table == u"movimmater" ? rows.columns().indexOf(u"item") : -1;
    QSet<qint64> keptItems;
    if (item >= 0) {
        // Read after the DELETE, so the numbers found belong to kept lines only; read earlier, the
        // server's own old lines would be taken for clashes.
        const store::RowSet items = m_db.query(u"SELECT item FROM movimmater");
        for (int i = 0; i < items.size(); ++i)
            keptItems.insert(items.value(i, 0).toLongLong());
    }
    for (int i = 0; i < rows.size(); ++i) {
        store::Row row = rows.row(i);
        if (xref >= 0 && keptOrders.contains(row.value(xref).toString()))
            continue; // a local order keeps its own rows
        if (item >= 0 && keptItems.contains(row.value(item).toLongLong())) {
            row.setValue(u"item", QVariant());
            renumbered.append(row.values());
        } else {
            keeping.append(row.values());
        }
    }
    writeRows(keeping, table, WriteMode::Insert);
    writeRows(renumbered, table, WriteMode::Insert);
}

// Needs the caller's transaction, since the moves change the local orders. The set is updated in
// place: the caller must use it afterwards, because it then names the orders by their new keys.
QList<orders::KeyMove> TableUpdate::yieldKeysTo(const store::RowSet &serverOrders, QSet<QString> &untransmitted)
{
    QStringList keys;
    for (int i = 0; i < serverOrders.size(); ++i)
        keys.append(serverOrders.value(i, u"xref").toString());
    const QSet<QString> serverKeys(keys.cbegin(), keys.cend());
    QList<orders::KeyMove> moves;
    for (const QString &key : keys) {
        // A moved key has left the set, so a key the server lists twice is not moved again.
        if (!untransmitted.contains(key))
            continue;
        const std::optional<orders::KeyMove> move = orders::yieldKeyToServer(m_db, key, serverKeys);
        // A key that did not move stays in the set, and replaceOrders then keeps the local rows
        // and skips the server's.
        if (!move)
            continue;
        untransmitted.remove(move->from);
        untransmitted.insert(move->to);
        moves.append(*move);
    }
    return moves;
}

// Called after the commit, so the log names only moves that were not rolled back.
void TableUpdate::reportMoves(const QList<orders::KeyMove> &moves)
{
    for (const orders::KeyMove &move : moves)
        m_observer.addObs(orders::keyMoveText(move));
}

void TableUpdate::fazCargaInicialPedidos()
{
    m_observer.overallProgress(0, 3, {});
    // Held open over all three downloads: a failure or cancel in the last one also undoes the
    // moves and the tables already replaced.
    store::Transaction tx(m_db);
    serverOnlineOrAbort();
    // Orders never transmitted (situation below 2) exist nowhere else: they
    // stay, with their lines and installments, and the server's copies of the
    // others replace the rest. One that holds a key of the server's orders
    // moves to a fresh key first.
    QSet<QString> keptOrders = orders::untransmittedOrderKeys(m_db);
    const store::RowSet serverOrders =
        fetchOrders(&remote::ClientModule::getPedidosVendedor, QStringLiteral("Falha ao tentar importar os Pedidos"), 1,
                    QStringLiteral("_PEDIDOS"));
    // Must precede the first replaceOrders. With the old key still in keptOrders, the server's
    // order of that key would be taken for a local one and skipped.
    const QList<orders::KeyMove> moves = yieldKeysTo(serverOrders, keptOrders);
    replaceOrders(serverOrders, QStringLiteral("movim"), keptOrders);
    replaceOrders(fetchOrders(&remote::ClientModule::getPedidosItensVendedor,
                              QStringLiteral("Falha ao tentar importar os Itens dos Pedidos"), 2,
                              QStringLiteral("_PEDIDOS_ITENS")),
                  QStringLiteral("movimmater"), keptOrders);
    replaceOrders(fetchOrders(&remote::ClientModule::getPedidosFinanVendedor,
                              QStringLiteral("Falha ao tentar importar o Financeiro dos Pedidos"), 3,
                              QStringLiteral("_PEDIDOS_FINAN")),
                  QStringLiteral("movimdupls"), keptOrders);
    // Part of the same transaction, so the import stays pending until orders, lines and
    // installments are all in.
    m_db.execute(u"UPDATE versao SET ImportaPedidos = 'N'");
    tx.commit();
    reportMoves(moves);
    m_messages.information(QStringLiteral("Pedidos Importados."));
    markDevice(true);
}

void TableUpdate::atualizaPedidos()
{
    m_observer.overallProgress(1, 1, progressText(1, 1));
    m_observer.showTable(QStringLiteral("_PEDIDOS - Atualização"));
    store::RowSet orders;
    bool fetched = false;
    {
        const AbortableDownload abortable(m_client, m_cancel);
        // The newest local DHUA limits the answer to later changes; the updates below store the
        // server's DHUA, which moves that limit on for the next run.
        fetched = m_client.getPedidosVendedor(m_session.vendedor, maxStamp(QStringLiteral("movim")), orders);
    }
    throwIfCancelled();
    if (!fetched) {
        m_messages.error(QStringLiteral("Falha ao tentar importar os Pedidos"));
        throw RunAborted{};
    }
    // Declared outside the try because the moves are reported only after the commit.
    QList<orders::KeyMove> moves;
    try {
        store::Transaction tx(m_db);
        // A situation is the server's word on its own order: a local order
        // never transmitted under the same key moves out of its way first.
        QSet<QString> untransmitted = orders::untransmittedOrderKeys(m_db);
        moves = yieldKeysTo(orders, untransmitted);
        for (int i = 0; i < orders.size(); ++i) {
            // Updates without inserting: an order the device does not hold matches no row and is
            // passed over.
            m_db.execute(
                u"UPDATE MOVIM set ID_Situacao = ?, DHUA = ? where xref = ? ",
                {orders.value(i, u"ID_Situacao"), toDatabaseText(orders.value(i, u"DHUA")), orders.value(i, u"xref")});
            m_observer.tableProgress(i + 1, orders.size());
        }
        tx.commit();
    } catch (const std::exception &) {
        m_messages.error(QStringLiteral("Não foi possível atualizar a situação dos Pedidos!"));
        throw;
    }
    reportMoves(moves);
    markDevice(true);
    m_messages.information(QStringLiteral("Pedidos Atualizados."));
}

} // namespace fv::sync
