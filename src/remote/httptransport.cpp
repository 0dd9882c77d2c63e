/*
 * Carries out one HTTP exchange with libcurl and returns either the server's response or a failure
 * worded in Portuguese. send() sets up a fresh handle, points it at its own locals and blocks in
 * curl_easy_perform, during which libcurl calls back to deliver headers and body and to ask
 * whether to stop. The callbacks enforce the size limit and the abort flag through their return
 * values. From the result code and the sink's flag, send() then picks the message to give.
 */
#include "remote/httptransport.h"

#include "common/money.h"

#include <curl/curl.h>
#include <mutex>

namespace fv::remote {

namespace {

// Must run before the first curl_easy_init, which would otherwise do the global setup itself, and
// that is not thread-safe in every libcurl build. Threads arriving during the first call wait in
// call_once until it is done.
void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl reports a refused chunk as a general write error, so `exceeded` is what lets send()
// recognise its own limit. The body belongs to the response in send().
struct BodySink {
    QByteArray *body;
    qint64 limit;
    bool exceeded = false;
};

size_t appendBody(char *data, size_t size, size_t count, void *target)
{
    auto *sink = static_cast<BodySink *>(target);
    const qint64 bytes = qint64(size * count);
    // Tested before appending, so the body never grows past the limit. With a limit of 10 and 8
    // bytes held, 2 more are kept and 3 are refused.
    if (sink->body->size() + bytes > sink->limit) {
        sink->exceeded = true;
        return 0; // libcurl ends the transfer
    }
    sink->body->append(data, qsizetype(bytes));
    return size * count;
}

// libcurl asks a few times a second, also while nothing arrives.
int stopWhenAborted(void *abort, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool> *>(abort)->load() ? 1 : 0;
}

QString limitText(qint64 bytes)
{
    constexpr qint64 mib = 1024 * 1024;
    // 536870912 reads "512 MB", while 1500000 is no whole multiple and reads "1500000 bytes".
    return bytes % mib == 0 ? QStringLiteral("%1 MB").arg(bytes / mib) : QStringLiteral("%1 bytes").arg(bytes);
}

// What went wrong, in the user's words; libcurl's own English text only for
// the rare failures without a wording of ours.
QString describe(CURLcode rc, int timeoutMs, const char *detail)
{
    switch (rc) {
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("não foi possível conectar ao servidor. Verifique o endereço e a porta, e se o "
                              "servidor está no ar.");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("o endereço do servidor não foi encontrado. Verifique o nome do servidor e a "
                              "conexão com a internet.");
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("o endereço do proxy não foi encontrado.");
    case CURLE_OPERATION_TIMEDOUT:
        // To four significant digits: 12345 ms reads "12,35".
        return QStringLiteral("o servidor não respondeu dentro do tempo limite de %1 segundos.")
            .arg(brazilianNumber(QString::number(timeoutMs / 1000.0, 'g', 4).toDouble(), Decimals::asNeeded(),
                                 Grouping::None));
    case CURLE_GOT_NOTHING:
        return QStringLiteral("o servidor encerrou a conexão sem responder.");
    case CURLE_RECV_ERROR:
        return QStringLiteral("o servidor encerrou a conexão ao enviar a resposta.");
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("o servidor encerrou a conexão antes do fim da resposta.");
    case CURLE_SEND_ERROR:
        return QStringLiteral("a conexão foi interrompida ao enviar os dados ao servidor.");
    case CURLE_WEIRD_SERVER_REPLY:
        return QStringLiteral("o servidor deu uma resposta que não segue o protocolo HTTP.");
    case CURLE_OUT_OF_MEMORY:
        return QStringLiteral("não há memória suficiente para receber a resposta do servidor.");
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("o endereço do servidor não é válido.");
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QStringLiteral("o endereço do servidor usa um protocolo que o sistema não conhece.");
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("não foi possível estabelecer a conexão segura (SSL/TLS) com o servidor.");
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("o certificado do servidor não foi reconhecido como válido.");
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return QStringLiteral("a conexão segura (SSL/TLS) com o servidor foi recusada por um problema de "
                              "certificado ou de configuração.");
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("a transferência foi interrompida a pedido do usuário.");
    case CURLE_TOO_MANY_REDIRECTS:
        return QStringLiteral("o servidor redirecionou a chamada vezes demais.");
    default: {
        // The error buffer stays empty when libcurl has nothing specific to say; the general text
        // for the code then takes its place.
        const QString english = QString::fromUtf8(detail && *detail ? detail : curl_easy_strerror(rc));
        return QStringLiteral("falha de comunicação (libcurl %1: %2).").arg(int(rc)).arg(english);
    }
    }
}

// libcurl hands over one complete header line per call, the status line and the closing blank line
// included. Returning anything but the full length would end the transfer.
size_t appendHeader(char *data, size_t size, size_t count, void *target)
{
    auto *response = static_cast<HttpResponse *>(target);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        response->headers.clear(); // a new response (after a redirect or "100 Continue")
        const QList<QByteArray> parts = line.split(' ');
        // "HTTP/1.1 404 Not Found" splits into four parts, and those from the third on rejoin as
        // "Not Found". A status line without a reason leaves it empty.
        response->reason = parts.mid(2).join(' ');
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        // Split at the first colon, so a value such as "host:8080" keeps its own. Repeated names
        // stay separate entries in order of arrival.
        response->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return size * count;
}

} // namespace

// A header that is absent and one with an empty value both come back empty.
QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

Result<HttpResponse> HttpTransport::send(const QString &baseUrl, const wire::HttpRequest &request, int timeoutMs,
                                         const std::atomic<bool> *abort) const
{
    initialiseOnce();
    CURL *curl = curl_easy_init();
    if (!curl)
        return Failure{QStringLiteral("Não foi possível iniciar a conexão HTTP.")};
    HttpResponse response;
    curl_slist *headers = nullptr;
    // curl_slist_append copies the text, so the temporary may go at the end of the statement.
    for (const auto &[name, value] : request.headers)
        headers = curl_slist_append(headers, QByteArray(name + ": " + value).constData());
    headers = curl_slist_append(headers, "Expect:"); // no "100 Continue" round trip

    const QByteArray url = baseUrl.toUtf8() + request.path;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.method == "POST" || request.method == "PUT") {
        // libcurl keeps this pointer without copying, so the request must stay unchanged until the
        // transfer ends. The option also selects POST handling, while the verb sent is still the
        // one set above.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
        // With an explicit size the body may contain zero bytes; libcurl would otherwise measure
        // it with strlen.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeoutMs));
    // Connecting may use at most 15 seconds of the total: 60000 gives 15000 here, 3000 stays 3000.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(std::min(timeoutMs, 15000)));
    // Keeps libcurl from using signals for its timeouts, which does not go together with calls
    // from several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The sink catches a body that outgrows the limit while arriving, which the announced-size
    // check below cannot see when the server sends no length.
    BodySink sink{&response.body, m_maxBodyBytes};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_maxBodyBytes)); // refused early when announced
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, appendHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response);

    // The progress callback is off by default and is switched on just for calls that can be
    // aborted. The const_cast serves libcurl's void pointer; the callback only reads the flag.
    if (abort) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, stopWhenAborted);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool> *>(abort));
    }

    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    // Has to be read before the cleanup, which destroys the handle and its results.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
        const QString host = QString::fromUtf8(url.left(url.indexOf("/datasnap")));
        // Comes before describe(), which has no wording for either case and would not name the
        // setting that raises the limit.
        if (sink.exceeded || rc == CURLE_FILESIZE_EXCEEDED)
            return Failure{QStringLiteral("A resposta do servidor passou do limite de %1 e a transferência foi "
                                          "interrompida (%2; configuração Geral/Servidor/LimiteResposta).")
                               .arg(limitText(m_maxBodyBytes), host)};
        return Failure{QStringLiteral("Falha na comunicação com %1: %2").arg(host, describe(rc, timeoutMs, detail))};
    }
    response.status = int(status);
    return response;
}

} // namespace fv::remote
