/*
 * Wraps the server's methods as calls with plain results. The order, device and dictionary
 * wrappers go through callWrapped, which shows a server error as a message, while openLookup and
 * the table downloads use callOrThrow directly and throw it. Either way the method is looked up in
 * the catalogue, sent over the module's connection, and an expired session is forgotten. Dataset
 * answers are then decoded under a row cap, with one dataset holding one table expected. Siblings
 * have their own connections but share the mutex that lets one document be opened at a time.
 */
#include "remote/clientmodule.h"

#include "common/messageservice.h"
#include "remote/methodcatalogue.h"
#include "wire/datasetlist.h"
#include "wire/decoding.h"
#include "wire/fdreader.h"
#include "wire/jsonfirstmember.h"
#include "wire/rowsetconversion.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace fv::remote {

namespace {

// Malformed counts as a failure here too, but callOrThrow throws for that kind before it asks.
bool isFailure(const wire::RestAnswer &answer)
{
    return answer.kind != wire::RestAnswer::Kind::Ok;
}

} // namespace

// The connection is built from m_settings because the parameter has been moved from by then; this
// needs m_settings to stay declared before m_connection.
ClientModule::ClientModule(ConnectionSettings settings, MessageService &messages)
    : m_settings(std::move(settings)), m_messages(messages),
      m_connection(std::make_unique<DataSnapConnection>(m_settings))
{}

ClientModule::~ClientModule() = default;

// The abort flag is not handed on: a sibling starts without one and needs its own setAbortFlag
// call. Its connection also starts with no session id.
std::unique_ptr<ClientModule> ClientModule::sibling() const
{
    auto module = std::make_unique<ClientModule>(m_settings, m_messages);
    module->setDownloadTimings(m_timings);
    // Sharing this mutex, instead of keeping the new module's own, is what makes parallel
    // downloads take turns in getTabelaRows.
    module->m_openingDocuments = m_openingDocuments;
    return module;
}

void ClientModule::setAbortFlag(const std::atomic<bool> *abort)
{
    // Kept here as well so that servidorOnline can pass the flag to the connection it creates.
    // Just the pointer is stored, so the flag must outlive the calls that use it.
    m_abort = abort;
    m_connection->setAbortFlag(abort);
}

void ClientModule::handleRestError(const wire::RestAnswer &answer, const QString &prefix)
{
    QString message;
    // The error is the member written first, whatever its name sorts as.
    if (const std::optional<wire::JsonMember> first = wire::firstJsonMember(answer.body)) {
        // A JSON null as the first member leaves the message empty, so the user sees the prefix
        // and the colon alone.
        message = first->kind == wire::JsonMember::Kind::Null ? QString() : first->value;
    } else {
        // With no first member to read, the whole body is shown as text, and the answer's own
        // message when the body is empty.
        message = answer.body.isEmpty() ? answer.message : QString::fromUtf8(answer.body);
    }
    // Both texts go into one arg call, so a "%1" or "%2" inside the prefix or the server's message
    // is not replaced in turn.
    m_messages.information(QStringLiteral("%1: %2").arg(prefix, message));
}

// Throws for a method absent from the catalogue, inputs that callOf rejects, a transport failure
// and a malformed answer. A server error is returned instead, so that callWrapped can show it and
// openLookup or getTabelaRows can throw it.
wire::RestAnswer ClientModule::callOrThrow(const char *className, const char *method,
                                           const QList<wire::RestValue> &inputs)
{
    const CatalogueMethod *declared = findMethod(QString::fromLatin1(className), QString::fromLatin1(method));
    if (!declared)
        throw RemoteError(
            QStringLiteral("%1.%2 não está no catálogo").arg(QLatin1String(className), QLatin1String(method)));
    Result<wire::RestCall> call = callOf(*declared, inputs);
    if (!call)
        throw RemoteError(call.error());
    Result<wire::RestAnswer> answer = m_connection->call(call.value());
    if (!answer)
        throw RemoteError(answer.error());
    if (answer->kind == wire::RestAnswer::Kind::Malformed)
        throw RemoteError(answer->message);
    // Whoever deals with the failure, the next call must open a new session,
    // or it would be refused as well. The error is the member written first.
    if (isFailure(answer.value())) {
        const std::optional<wire::JsonMember> first = wire::firstJsonMember(answer->body);
        if (first && first->name == u"SessionExpired")
            m_connection->clearSession();
    }
    return answer.value();
}

// An empty optional means that the error has already been shown, so the wrappers return their
// failure result without a second message.
std::optional<wire::RestAnswer> ClientModule::callWrapped(const char *className, const char *method,
                                                          const QList<wire::RestValue> &inputs, const QString &prefix)
{
    wire::RestAnswer answer = callOrThrow(className, method, inputs);
    if (isFailure(answer)) {
        handleRestError(answer, prefix);
        return std::nullopt;
    }
    return answer;
}

namespace {

QByteArray singlePayload(const QJsonValue &list)
{
    Result<QList<wire::NamedPayload>> datasets = wire::readDataSetList(list);
    if (!datasets)
        throw RemoteError(datasets.error());
    if (datasets->size() != 1)
        throw RemoteError(QStringLiteral("A resposta do servidor traz %1 datasets; esperava 1.").arg(datasets->size()));
    return datasets->first().payload;
}

// A separate check from the one in singlePayload: the list may hold a single dataset whose
// document still has no table, or several.
wire::FdTableRows onlyTable(QList<wire::FdTableRows> tables)
{
    if (tables.size() != 1)
        throw RemoteError(QStringLiteral("O dataset do servidor traz %1 tabelas; esperava 1.").arg(tables.size()));
    return tables.first();
}

// Only where each row lies is kept, and a table past the row cap stops the
// reading at the first row too many.
std::shared_ptr<const wire::FdDocument> documentOfPayload(const QByteArray &payload, qsizetype maximumRows)
{
    // A payload that cannot be decoded or read is thrown, not shown. callWrapped has returned by
    // then, so this reaches the caller of the dataset wrappers too.
    Result<QByteArray> bytes = wire::decodePayload(payload);
    if (!bytes)
        throw RemoteError(bytes.error());
    Result<wire::FdDocument> document = wire::readDocumentRows(bytes.value(), wire::AnsiCodec(), maximumRows);
    if (!document)
        throw RemoteError(document.error());
    return std::make_shared<const wire::FdDocument>(std::move(document).value());
}

} // namespace

wire::FdTableRows singleTableRows(const QJsonValue &list, qsizetype maximumRows)
{
    return onlyTable(wire::tableRowsOf(documentOfPayload(singlePayload(list), maximumRows)));
}

store::RowSet singleDataset(const QJsonValue &list, qsizetype maximumRows)
{
    wire::FdTableRows rows = singleTableRows(list, maximumRows);
    return wire::toRowSet(rows);
}

// A caller can lower the settings' cap but not raise it. With a cap of 5,000,000, asking for 100
// gives 100, while asking for 9,000,000 or for nothing gives 5,000,000.
qsizetype ClientModule::rowCap(std::optional<qsizetype> asked) const
{
    return std::min(asked.value_or(m_settings.maxAnswerRows), m_settings.maxAnswerRows);
}

// The target is assigned after the whole answer has been decoded, so a server error or a
// RemoteError leaves its former rows in place.
bool ClientModule::datasetWrapper(const char *method, const QList<wire::RestValue> &inputs, const QString &prefix,
                                  store::RowSet &target)
{
    const std::optional<wire::RestAnswer> answer = callWrapped("TdmPedidos", method, inputs, prefix);
    if (!answer)
        return false;
    target = singleDataset(answer->result.at(0), rowCap());
    return true;
}

bool ClientModule::incluiPedidoNovo(const QByteArray &movim, const QByteArray &cliente, const QByteArray &mater,
                                    const QByteArray &finan, const QString &dispositivo, const QString &deviceNome,
                                    NewOrder &order)
{
    // An empty document is sent as the JSON literal null, since empty text is not valid JSON.
    const auto json = [](const QByteArray &value) {
        return wire::JsonText{value.isEmpty() ? QByteArray("null") : value};
    };
    const std::optional<wire::RestAnswer> answer =
        callWrapped("TServerMethods1", "IncluiPedido",
                    {json(movim), json(cliente), json(mater), json(finan), dispositivo, deviceNome},
                    QStringLiteral("IncluiPedidoNovo"));
    if (!answer)
        return false;
    // The order is filled in even when the server's verdict, the fourth result, is false. Its
    // answered flag thus separates that false from a server error, which leaves the order as the
    // caller passed it; pass a fresh one.
    order = {answer->result.at(0).toString(), answer->result.at(1).toString(), answer->result.at(2).toString(), true};
    return answer->result.at(3).toBool();
}

// True means that the server answered without an error; the content of the answer is not looked
// at.
bool ClientModule::insereNovoDispositivo(const QString &device, const QString &computer, const QString &seller)
{
    return callWrapped("TdmPedidos", "InsereNovoDispositivo", {device, computer, seller},
                       QStringLiteral("InsereNovoDispositivo"))
        .has_value();
}

bool ClientModule::getSituacaoPedido(const QString &xref, int &situacao)
{
    // Set before the call, so that -1 is what the caller finds after a server error or a thrown
    // failure.
    situacao = -1;
    const auto answer = callWrapped("TdmPedidos", "GetSituacaoPedido", {xref}, QStringLiteral("GetSituacaoPedido "));
    if (!answer)
        return false;
    situacao = answer->result.at(0).toInt();
    return answer->result.at(1).toBool();
}

bool ClientModule::cancelaPedido(const QString &xref, const QString &user, int &situacao, int ocorrencia)
{
    const auto answer =
        callWrapped("TdmPedidos", "CancelaPedido", {xref, user, qint64(ocorrencia)}, QStringLiteral("CancelaPedidos"));
    if (!answer)
        return false;
    // Not reached after a server error: unlike in getSituacaoPedido, situacao then keeps the value
    // the caller gave it.
    situacao = answer->result.at(0).toInt();
    return answer->result.at(1).toBool();
}

bool ClientModule::getPedidosVendedor(const QString &seller, const QString &stamp, store::RowSet &target)
{
    return datasetWrapper("GetPedidosVendedor", {seller, stamp}, QStringLiteral("GetPedidosVendedor "), target);
}

bool ClientModule::getPedidosItensVendedor(const QString &seller, const QString &stamp, store::RowSet &target)
{
    return datasetWrapper("GetPedidosItensVendedor", {seller, stamp}, QStringLiteral("GetPedidosItensVendedor "),
                          target);
}

bool ClientModule::getPedidosFinanVendedor(const QString &seller, const QString &stamp, store::RowSet &target)
{
    return datasetWrapper("GetPedidosFinanVendedor", {seller, stamp}, QStringLiteral("GetPedidosFinanVendedor "),
                          target);
}

bool ClientModule::atualizaDHUA_Cadastros(const QString &device)
{
    return callWrapped("TdmPedidos", "AtualizaDHUA_Cadastros", {device},
                       QStringLiteral("AtualizaUltimoAcessoCadastros"))
        .has_value();
}

bool ClientModule::atualizaDHUA_Pedidos(const QString &device)
{
    return callWrapped("TdmPedidos", "AtualizaDHUA_Pedidos", {device}, QStringLiteral("AtualizaUltimoAcessoPedidos"))
        .has_value();
}

bool ClientModule::getDicionario(const QString &statement, store::RowSet &target, bool *obtained)
{
    // A RemoteError passes through here before *obtained is written, so a caller that catches one
    // should set the flag beforehand.
    const bool received = datasetWrapper("GetDicionario", {statement}, QStringLiteral("GetDicionario "), target);
    if (obtained)
        *obtained = received;
    return true; // after a server error too: the rows stay as they were
}

store::RowSet ClientModule::openLookup(const QString &table, const QString &parameter, const QString &order)
{
    const wire::RestAnswer answer = callOrThrow("TdmLookUps", "Openlookups", {table, parameter, order});
    if (isFailure(answer))
        throw RemoteError(answer.message);
    return singleDataset(answer.result.at(0), rowCap());
}

wire::FdTableRows ClientModule::getTabelaRows(const QString &statement, bool generalDatabase,
                                              std::optional<qsizetype> maximumRows)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray payload;
    {
        const wire::RestAnswer answer = callOrThrow("TdmLookUps", "GetTabela", {statement, generalDatabase});
        if (isFailure(answer))
            throw RemoteError(answer.message);
        // The clock restarts here so that the request and the reading are timed apart. The read
        // time also includes any wait for the mutex below.
        if (m_timings) {
            m_timings->answerNanoseconds += clock.nsecsElapsed();
            m_timings->answerBytes += answer.body.size();
            clock.restart();
        }
        payload = singlePayload(answer.result.at(0));
    } // the answer's text and JSON go before the document is inflated
    // The document's objects cost more than its bytes while they exist: the
    // modules downloading side by side read their documents one at a time,
    // and only the bytes and where each row lies are kept.
    std::lock_guard opening(*m_openingDocuments);
    std::shared_ptr<const wire::FdDocument> document = documentOfPayload(payload, rowCap(maximumRows));
    // Drops the encoded payload now that the document has been read, so the two are not both held
    // while the rows are located.
    payload = QByteArray();
    if (m_timings) {
        m_timings->readNanoseconds += clock.nsecsElapsed();
        const qint64 size = document->source.size();
        qint64 largest = m_timings->largestDocumentBytes;
        // Raises the shared maximum without a lock. A failed exchange reloads the stored value
        // into largest: if this document has 8 MB and another module stores 9 MB first, the loop
        // sees 9 and ends without overwriting it.
        while (largest < size && !m_timings->largestDocumentBytes.compare_exchange_weak(largest, size)) {
        }
        ++m_timings->downloads;
    }
    return onlyTable(wire::tableRowsOf(std::move(document)));
}

// The rows are built after getTabelaRows has released the mutex, so siblings can do this part at
// the same time.
store::RowSet ClientModule::getTabela(const QString &statement, bool generalDatabase,
                                      std::optional<qsizetype> maximumRows)
{
    wire::FdTableRows rows = getTabelaRows(statement, generalDatabase, maximumRows);
    return wire::toRowSet(rows);
}

// Calls the connection directly, so a transport failure becomes false instead of a RemoteError and
// no message is shown. A failed check also drops the session, and the next call starts a new one.
bool ClientModule::verificaServidor()
{
    const wire::RestCall call{QStringLiteral("DSAdmin"), QStringLiteral("GetPlatformName"), wire::Verb::Get, {}};
    const Result<wire::RestAnswer> answer = m_connection->call(call);
    const bool up = answer && answer->kind == wire::RestAnswer::Kind::Ok && !answer->result.at(0).toString().isEmpty();
    if (!up)
        m_connection->clearSession();
    return up;
}

// Tries twice, with a warning between the attempts and an error after the second. The replaced
// connection is destroyed, so a reference obtained earlier from connection() must not be used
// after this call.
bool ClientModule::servidorOnline()
{
    if (verificaServidor())
        return true;
    m_messages.warning(QStringLiteral("Servidor Off-Line ou sem conexão com a internet!\n\rTentando novamente..."));
    m_connection = std::make_unique<DataSnapConnection>(m_settings); // a fresh connection, as a new module has
    // A new connection has no abort flag, so without this line its calls could not be stopped.
    m_connection->setAbortFlag(m_abort);
    if (verificaServidor())
        return true;
    m_messages.error(QStringLiteral("Servidor Off-Line ou sem conexão com a internet!"));
    return false;
}

} // namespace fv::remote
