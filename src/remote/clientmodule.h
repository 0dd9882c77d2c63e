#pragma once

#include "remote/datasnapconnection.h"
#include "store/row.h"
#include "wire/fdreader.h"
#include "wire/fdtables.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace fv {
class MessageService;
}

namespace fv::remote {

// A failure the wrappers do not handle themselves (transport errors, answers
// that are not the platform's): it reaches the caller, or the program-wide
// handler.
class RemoteError : public std::runtime_error {
public:
    explicit RemoteError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Where the time of table downloads went, for benchmarks; a module records
// it only when given one. Parallel downloads add to it together, so the
// times are summed over them.
struct DownloadTimings {
    std::atomic<qint64> answerNanoseconds = 0; // request to whole answer: the server's work and the transfer
    std::atomic<qint64> readNanoseconds = 0;   // JSON, base64, zlib and the document's structure, not the rows
    std::atomic<qint64> answerBytes = 0;
    std::atomic<qint64> largestDocumentBytes = 0; // the largest inflated FireDAC document
    std::atomic<int> downloads = 0;
};

// The client module: one wrapper per server method the program calls. A
// server-side error is shown as "<prefix>: <server's message>" and turns into
// the wrapper's failure result; anything else is thrown as RemoteError.
class ClientModule {
public:
    ClientModule(ConnectionSettings settings, MessageService &messages);
    ~ClientModule();

    DataSnapConnection &connection() { return *m_connection; }
    // Another module to the same server on a connection of its own, with the
    // same messages and timings: for downloads that run side by side.
    std::unique_ptr<ClientModule> sibling() const;

    struct NewOrder {
        QString xref, number, stamp;
        bool answered = false; // the server answered (true or false), not an error
    };
    bool incluiPedidoNovo(const QByteArray &movim, const QByteArray &cliente, const QByteArray &mater,
                          const QByteArray &finan, const QString &dispositivo, const QString &deviceNome,
                          NewOrder &answer);
    bool insereNovoDispositivo(const QString &device, const QString &computer, const QString &seller);
    bool getSituacaoPedido(const QString &xref, int &situacao);
    bool cancelaPedido(const QString &xref, const QString &user, int &situacao, int ocorrencia);
    bool getPedidosVendedor(const QString &seller, const QString &stamp, store::RowSet &target);
    bool getPedidosItensVendedor(const QString &seller, const QString &stamp, store::RowSet &target);
    bool getPedidosFinanVendedor(const QString &seller, const QString &stamp, store::RowSet &target);
    bool atualizaDHUA_Cadastros(const QString &device);
    bool atualizaDHUA_Pedidos(const QString &device);
    // True even when the server refused (the rows then stay as they were);
    // `obtained` tells whether the rows came.
    bool getDicionario(const QString &statement, store::RowSet &target, bool *obtained = nullptr);
    // Not caught: a server error is thrown.
    store::RowSet openLookup(const QString &table, const QString &parameter, const QString &order);
    // A table of more rows than `maximumRows`, or than the settings' cap
    // (ConnectionSettings::maxAnswerRows) when that is lower, is refused as
    // it is read, before any row is built.
    store::RowSet getTabela(const QString &statement, bool generalDatabase,
                            std::optional<qsizetype> maximumRows = std::nullopt);
    // The same table left encoded, its rows decoded one at a time as they are read.
    wire::FdTableRows getTabelaRows(const QString &statement, bool generalDatabase,
                                    std::optional<qsizetype> maximumRows = std::nullopt);
    void setDownloadTimings(DownloadTimings *timings) { m_timings = timings; }
    // Calls in flight stop as transport failures when the flag turns true.
    void setAbortFlag(const std::atomic<bool> *abort);

    bool verificaServidor();
    bool servidorOnline();

    // Shows "<prefix>: <message>"; an expired session is forgotten.
    void handleRestError(const wire::RestAnswer &answer, const QString &prefix);

private:
    std::optional<wire::RestAnswer> callWrapped(const char *className, const char *method,
                                                const QList<wire::RestValue> &inputs, const QString &prefix);
    wire::RestAnswer callOrThrow(const char *className, const char *method, const QList<wire::RestValue> &inputs);
    qsizetype rowCap(std::optional<qsizetype> asked = std::nullopt) const;
    bool datasetWrapper(const char *method, const QList<wire::RestValue> &inputs, const QString &prefix,
                        store::RowSet &target);

    ConnectionSettings m_settings;
    MessageService &m_messages;
    std::unique_ptr<DataSnapConnection> m_connection;
    DownloadTimings *m_timings = nullptr;
    const std::atomic<bool> *m_abort = nullptr;
    std::shared_ptr<std::mutex> m_openingDocuments = std::make_shared<std::mutex>(); // shared with its siblings
};

// The single dataset of a dataset-list result, as rows. Other than one dataset
// is an error, and so is a table of more than `maximumRows` rows.
store::RowSet singleDataset(const QJsonValue &list, qsizetype maximumRows = wire::kUnlimitedRows);
wire::FdTableRows singleTableRows(const QJsonValue &list, qsizetype maximumRows = wire::kUnlimitedRows);

} // namespace fv::remote
