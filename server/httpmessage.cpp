/*
 * Translates between raw HTTP/1.1 bytes and the structures the server works with, without touching
 * a socket or keeping state. parseHead() is called on a growing buffer until it stops answering
 * Incomplete; the body is then the contentLength bytes that follow the first head.length ones.
 * exchangeOf() joins head and body into what the service handles, and responseBytes() writes its
 * reply.
 */
#include "httpmessage.h"

#include <QUrl>

namespace fv::appserver {

namespace {

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Unknown";
    }
}

// A query value: percent-decoded, "+" a space, as forms send them.
QString decodedQueryPart(QByteArray part)
{
    // Before the percent-decoding, so an encoded plus survives: "a%2Bb+c" becomes "a+b c".
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}

bool isToken(const QByteArray &text)
{
    // Bytes above 127 fail whether char is signed or not: they are negative in one case and too
    // large in the other.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 127; });
}

} // namespace

HeadStatus parseHead(const QByteArray &buffer, RequestHead &head)
{
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return buffer.size() > kMaximumHeadBytes ? HeadStatus::TooLarge : HeadStatus::Incomplete;
    if (end > kMaximumHeadBytes)
        return HeadStatus::TooLarge;
    // The caller reuses one head for all requests of a connection, so the previous one's headers
    // and length must go.
    head = {};
    // The 4 bytes are the blank line's: "GET / HTTP/1.1" ends at 14, so the body starts at 18.
    head.length = end + 4;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> parts = lines.first().trimmed().split(' ');
    // Two spaces in a row give an empty fourth part and are refused, as is a target that is a full
    // URL.
    if (parts.size() != 3 || !isToken(parts.at(0)) || !parts.at(1).startsWith('/') || !parts.at(2).startsWith("HTTP/1."))
        return HeadStatus::Malformed;
    head.method = parts.at(0);
    head.target = parts.at(1);
    head.version = parts.at(2);
    // HTTP/1.0 closes by default and later versions stay open; a Connection header can change
    // either.
    head.keepAlive = head.version != "HTTP/1.0";
    bool lengthSeen = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).endsWith('\r') ? lines.at(i).chopped(1) : lines.at(i);
        const qsizetype colon = line.indexOf(':');
        // Refuses a missing colon, an empty name, a space before the colon and a continuation
        // line, which starts with a blank.
        if (colon <= 0 || !isToken(line.left(colon)))
            return HeadStatus::Malformed;
        const QByteArray name = line.left(colon);
        const QByteArray value = line.mid(colon + 1).trimmed();
        head.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            // Stays false for text, an empty value or a number too large for 64 bits.
            bool number = false;
            const qint64 length = value.toLongLong(&number);
            // Two lengths that disagree would let two readers see two requests.
            if (!number || length < 0 || (lengthSeen && length != head.contentLength))
                return HeadStatus::Malformed;
            head.contentLength = length;
            lengthSeen = true;
        } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            return HeadStatus::Unsupported;
        } else if (name.compare("Connection", Qt::CaseInsensitive) == 0) {
            const QByteArray token = value.toLower();
            if (token.contains("close"))
                head.keepAlive = false;
            else if (token.contains("keep-alive"))
                head.keepAlive = true;
        }
    }
    return HeadStatus::Complete;
}

HttpExchange exchangeOf(const RequestHead &head, QByteArray body)
{
    HttpExchange exchange;
    exchange.method = head.method;
    const qsizetype question = head.target.indexOf('?');
    // The raw path keeps "%2F" inside a value apart from the separators.
    exchange.path = question < 0 ? head.target : head.target.left(question);
    if (question >= 0)
        for (const QByteArray &pair : head.target.mid(question + 1).split('&')) {
            if (pair.isEmpty())
                continue;
            // Only the first "=" divides: "a=b=c" gives "a" the value "b=c", and a name without
            // "=" gets a null string.
            const qsizetype equals = pair.indexOf('=');
            exchange.query.insert(decodedQueryPart(equals < 0 ? pair : pair.left(equals)),
                                  equals < 0 ? QString() : decodedQueryPart(pair.mid(equals + 1)));
        }
    exchange.headers = head.headers;
    exchange.body = std::move(body);
    return exchange;
}

QByteArray responseBytes(const HttpReply &reply, bool keepAlive)
{
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        bytes += name + ": " + value + "\r\n";
    // The length counts bytes, not characters, and tells the client of a kept connection where
    // this answer ends.
    bytes += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    bytes += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    return bytes + reply.body;
}

} // namespace fv::appserver
