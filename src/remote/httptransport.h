#pragma once

#include "common/result.h"
#include "wire/restframing.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>

namespace fv::remote {

struct HttpResponse {
    int status = 0;
    QByteArray reason; // "OK", "Unauthorized", ...
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const; // case-insensitive; the first of that name
};

// Plain HTTP over libcurl, one handle per call so that calls from different
// threads share nothing. A transport failure (refused, unreachable, timed out,
// an answer beyond the size limit) is a Failure in Portuguese; any HTTP
// status, 500 included, is a response. A transfer stops soon after `abort`
// turns true, as a failure.
class HttpTransport {
public:
    // Far above the largest real answer (a large company's customers are tens
    // of MB): the limit only stops a broken or hostile server from filling memory.
    static constexpr qint64 defaultMaxBodyBytes = qint64(512) * 1024 * 1024;

    explicit HttpTransport(qint64 maxBodyBytes = defaultMaxBodyBytes) : m_maxBodyBytes(maxBodyBytes) {}

    Result<HttpResponse> send(const QString &baseUrl, const wire::HttpRequest &request, int timeoutMs,
                              const std::atomic<bool> *abort = nullptr) const;
    qint64 maxBodyBytes() const { return m_maxBodyBytes; }

private:
    qint64 m_maxBodyBytes;
};

} // namespace fv::remote
