#include "wire/payload.h"

#include <zlib.h>

namespace fv::wire {

QByteArray deflate(const QByteArray &plain)
{
    z_stream stream{};
    deflateInit(&stream, Z_DEFAULT_COMPRESSION);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(plain.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    stream.avail_in = uInt(plain.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

Result<QByteArray> inflate(const QByteArray &compressed, qint64 maximumBytes)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return Failure{QStringLiteral("zlib não pôde ser iniciada")};
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    QByteArray out;
    char chunk[64 * 1024];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        rc = ::inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            const qint64 at = qint64(stream.total_in);
            inflateEnd(&stream);
            return Failure{rc == Z_BUF_ERROR ? QStringLiteral("fluxo zlib truncado (byte %1)").arg(at)
                                             : QStringLiteral("fluxo zlib inválido (byte %1)").arg(at)};
        }
        const qsizetype produced = qsizetype(sizeof chunk - stream.avail_out);
        if (out.size() + produced > maximumBytes) {
            inflateEnd(&stream);
            return Failure{QStringLiteral("o conteúdo descompactado passa do limite de %1 bytes").arg(maximumBytes)};
        }
        out.append(chunk, produced);
    }
    inflateEnd(&stream);
    return out;
}

QByteArray encodePayload(const QByteArray &document)
{
    const QByteArray base64 = deflate(document).toBase64();
    QByteArray out;
    out.reserve(base64.size() + base64.size() / 38 + 2);
    for (qsizetype at = 0; at < base64.size(); at += 76) {
        if (at > 0)
            out.append("\r\n");
        out.append(base64.mid(at, 76));
    }
    return out;
}

Result<QByteArray> decodePayload(const QByteArray &text, const PayloadLimits &limits)
{
    if (text.startsWith("ADBS"))
        return text; // not base64 at all: the document itself
    QByteArray compact;
    compact.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t')
            continue;
        if (c == '\\' && i + 1 < text.size() && text.at(i + 1) == '/')
            continue; // "\/" from JSON text that was not unescaped
        compact.append(c);
    }
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return Failure{QStringLiteral("base64 inválido no conteúdo do dataset")};
    if (decoded.decoded.startsWith("ADBS"))
        return decoded.decoded;
    Result<QByteArray> inflated = inflate(decoded.decoded, limits.maximumInflatedBytes);
    if (!inflated)
        return Failure{QStringLiteral("conteúdo do dataset ilegível: ") + inflated.error()};
    return inflated;
}

} // namespace fv::wire
