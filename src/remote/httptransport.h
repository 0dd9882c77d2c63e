#pragma once

#include "common/result.h"
#include "wire/restframing.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace fv::remote {

struct HttpResponse {
    int status = 0;
    QByteArray reason; // "OK", "Unauthorized", ...
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const; // case-insensitive; the first of that name
};

// Plain HTTP over libcurl, one handle per call so that calls from different
// threads share nothing. A transport failure (refused, unreachable, timed out)
// is a Failure; any HTTP status, 500 included, is a response.
class HttpTransport {
public:
    Result<HttpResponse> send(const QString &baseUrl, const wire::HttpRequest &request, int timeoutMs) const;
};

} // namespace fv::remote
