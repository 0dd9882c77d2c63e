#pragma once

#include "restservice.h"

#include <QByteArray>
#include <QList>
#include <QPair>

namespace fv::appserver {

// A request's line and headers as read off the connection.
struct RequestHead {
    QByteArray method, target, version;
    QList<QPair<QByteArray, QByteArray>> headers;
    qint64 contentLength = 0;
    bool keepAlive = true; // HTTP/1.1 unless "Connection: close"; HTTP/1.0 only when asked
    qsizetype length = 0;  // bytes of the head, the blank line included
};

enum class HeadStatus {
    Incomplete,  // more bytes needed
    Complete,
    Malformed,   // 400
    TooLarge,    // 431: more head than any client of ours sends
    Unsupported, // 501: a body framing other than Content-Length
};

constexpr qsizetype kMaximumHeadBytes = 64 << 10;

// Reads the head at the start of `buffer`, once its blank line has arrived.
HeadStatus parseHead(const QByteArray &buffer, RequestHead &head);

// The request as the REST service takes it: the raw path, the decoded query.
HttpExchange exchangeOf(const RequestHead &head, QByteArray body);

// The reply as written on the connection.
QByteArray responseBytes(const HttpReply &reply, bool keepAlive);

} // namespace fv::appserver
