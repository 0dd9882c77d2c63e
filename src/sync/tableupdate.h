#pragma once

#include "common/sessionsettings.h"
#include "remote/tabledownload.h"
#include "store/row.h"
#include "sync/batchwriter.h"

#include <QSet>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace fv {
class MessageService;
}
namespace fv::store {
class Database;
}
namespace fv::orders {
struct KeyMove;
}

namespace fv::sync {

class DeviceCustomers;
class DownloadAhead;
class UpdateObserver;

// The update modes the main window hands over; ProdutosESaldos is the stock command's.
enum class UpdateMode {
    CargaInicialCadastros = 1,
    CargaInicialPedidos = 2,
    AtualizaSistema = 3,
    AtualizaPedidos = 4,
    ProdutosESaldos = 5
};

// The mode "Atualizar Cadastros" (or, with `orders`, "Atualizar Pedidos")
// chooses: a full load while one is required or the initial import is pending.
UpdateMode chooseUpdateMode(bool orders, bool syncObrigatoriaAtiva, const std::optional<store::Row> &versao);

// What the routines read of the session, copied when a run starts.
struct UpdateSession {
    QString vendedor;
    remote::DownloadContext download;
    bool forcaClientes = false;
    bool forcaProdutos = false;
};

UpdateSession updateSessionOf(const SessionSettings &session);

enum class UpdateOutcome { Completed, Cancelled, Failed };

// The table update's routines: downloads from the server written into the
// local tables, each key, each incremental download and the whole initial
// orders load in one transaction. The database and the client module are the
// caller's own (a worker thread has its own of each); the messages may be shown
// on another thread. Cancelling is honoured between keys, between the batches
// of a key and during a download, and the key's transaction then rolls back.
// The keys' downloads run ahead of the writing, on threads and connections of
// their own (kDownloadLanes of them), and the run writes through a page cache
// of kPageCacheKiB.
class TableUpdate {
public:
    // Two answers on their way while one is written keep the writer busy;
    // more would hold more answers than they save time (measured).
    static constexpr int kDownloadLanes = 3;
    // Large enough for the indexes of the widest downloads to stay in memory
    // while their rows go in, instead of being encrypted and written again.
    static constexpr int kPageCacheKiB = 8 * 1024;

    TableUpdate(store::Database &db, remote::ClientModule &client, MessageService &messages, UpdateObserver &observer,
                UpdateSession session, const std::atomic<bool> &cancel);

    UpdateOutcome run(UpdateMode mode);

    // What the run changed in the session, for the caller to apply on its thread.
    bool cacheControlSeeded() const { return m_cacheControlSeeded; }         // a full load is required
    bool initialRegistersLoaded() const { return m_initialRegistersLoaded; } // no longer required

private:
    void fazCargaInicialCadastros();
    void fazCargaInicialPedidos();
    void atualizaSistema();
    void atualizaPedidos();
    void atualizaProdutosESaldos();

    struct CacheRows {
        store::RowSet local, server;
        std::optional<store::Row> serverRow(const QString &key) const;
    };
    CacheRows prepareCacheControl();
    enum class KeyRule { InitialLoad, SystemUpdate };
    // `completion` runs in the transaction of the last key (in one of its own
    // when that key is not loaded).
    void loadKeys(const CacheRows &cache, KeyRule rule, int extraSteps, const std::function<void()> &completion = {});
    struct PlannedDownload {
        Tabela member;
        QString localTable;
        QString parameter;
    };
    QList<PlannedDownload> downloadsOf(const QString &key, const QString &localTable, bool initialLoad) const;
    void loadKey(const QString &key, const QList<PlannedDownload> &tables, const store::Row &serverRow,
                 DownloadAhead &ahead, int &nextDownload);
    // A full reload of one table; the customers registered on this device stay.
    void replaceTable(wire::FdTableRows rows, const QString &localTable, const QString &key,
                      DeviceCustomers &deviceCustomers);
    // May run on a thread of its own, with a client module of its own.
    wire::FdTableRows fetchRows(const PlannedDownload &planned, remote::ClientModule &client);
    wire::FdTableRows receivedRows(const std::function<wire::FdTableRows()> &receive);
    wire::FdTableRows download(Tabela member, const QString &parameter);
    void writeRows(const store::RowSet &rows, const QString &localTable, WriteMode mode);
    void writeRows(wire::FdTableRows &rows, const QString &localTable, WriteMode mode);
    // `counterKey`: the controlecache key whose counter steps with the rows.
    int updateFrom(Tabela member, const QString &parameter, const QString &localTable, QStringList *codes = nullptr,
                   const QString &counterKey = {});
    store::RowSet fetchOrders(bool (remote::ClientModule::*fetch)(const QString &, const QString &, store::RowSet &),
                              const QString &failure, int step, const QString &label);
    void replaceOrders(const store::RowSet &rows, const QString &table, const QSet<QString> &keptOrders);
    // Local orders never transmitted holding keys of `serverOrders` move to
    // fresh keys; `untransmitted` follows them.
    QList<orders::KeyMove> yieldKeysTo(const store::RowSet &serverOrders, QSet<QString> &untransmitted);
    void reportMoves(const QList<orders::KeyMove> &moves); // to the run's log
    QString maxStamp(const QString &table);
    void refreshStep(const QString &failure, const std::function<void()> &work);
    void markDevice(bool orders);
    void dropTriggersOn(const QString &table);
    void forgetSecrets(const QString &table);
    void serverOnlineOrAbort();
    void throwIfCancelled();

    store::Database &m_db;
    remote::ClientModule &m_client;
    MessageService &m_messages;
    UpdateObserver &m_observer;
    UpdateSession m_session;
    const std::atomic<bool> &m_cancel;
    std::mutex m_availability;
    bool m_serverLost = false; // a download found the server gone: the others stop without asking again
    bool m_cacheControlSeeded = false;
    bool m_initialRegistersLoaded = false;
};

} // namespace fv::sync
