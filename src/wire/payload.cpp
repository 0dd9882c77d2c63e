#include "wire/payload.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <zlib.h>

namespace fv::wire {

QByteArray deflate(const QByteArray &plain, Compression compression)
{
    z_stream stream{};
    deflateInit(&stream, int(compression));
    // deflateBound gives the worst-case size for this stream, so one deflate call with Z_FINISH
    // has room for the whole output; it must follow deflateInit, whose settings it reads.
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
    // Inflate straight into the result, doubling it as needed up to the limit.
    QByteArray out(qsizetype(std::min<qint64>(std::max<qint64>(qint64(compressed.size()) * 4, 1 << 16), maximumBytes)),
                   Qt::Uninitialized);
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (qint64(stream.total_out) == out.size()) {
            if (out.size() >= maximumBytes) {
                inflateEnd(&stream);
                return Failure{
                    QStringLiteral("o conteúdo descompactado passa do limite de %1 bytes").arg(maximumBytes)};
            }
            out.resize(qsizetype(std::min<qint64>(qint64(out.size()) * 2, maximumBytes)));
        }
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + stream.total_out);
        stream.avail_out = uInt(std::min<qint64>(out.size() - qint64(stream.total_out), 1 << 30));
        rc = ::inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            const qint64 at = qint64(stream.total_in);
            inflateEnd(&stream);
            return Failure{rc == Z_BUF_ERROR ? QStringLiteral("fluxo zlib truncado (byte %1)").arg(at)
                                             : QStringLiteral("fluxo zlib inválido (byte %1)").arg(at)};
        }
    }
    out.resize(qsizetype(stream.total_out));
    inflateEnd(&stream);
    return out;
}

QByteArray encodePayload(const QByteArray &document, Compression compression)
{
    return base64Lines(deflate(document, compression));
}

QByteArray base64Lines(const QByteArray &compressed)
{
    const QByteArray base64 = compressed.toBase64();
    const qsizetype lines = (base64.size() + 75) / 76;
    QByteArray out(base64.size() + std::max<qsizetype>(0, lines - 1) * 2, Qt::Uninitialized);
    char *o = out.data();
    for (qsizetype at = 0; at < base64.size(); at += 76) {
        if (at > 0) {
            *o++ = '\r';
            *o++ = '\n';
        }
        const qsizetype length = std::min<qsizetype>(76, base64.size() - at);
        std::memcpy(o, base64.constData() + at, size_t(length));
        o += length;
    }
    return out;
}

namespace {

// Base64 decoding that skips line breaks and blanks (and the backslash of a
// JSON "\/") in the same pass.
Result<QByteArray> decodeBase64(const QByteArray &text)
{
    enum : qint8 { Invalid = -1, Skip = -2, Pad = -3 };
    static const auto table = [] {
        std::array<qint8, 256> t{};
        t.fill(Invalid);
        const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(alphabet[i])] = qint8(i);
        for (char c : {'\r', '\n', ' ', '\t', '\\'})
            t[static_cast<unsigned char>(c)] = Skip;
        t['='] = Pad;
        return t;
    }();
    QByteArray out(text.size() / 4 * 3 + 3, Qt::Uninitialized);
    char *o = out.data();
    quint32 accumulator = 0;
    int bits = 0;
    bool padding = false;
    for (const char c : text) {
        const qint8 v = table[static_cast<unsigned char>(c)];
        if (v >= 0 && !padding) {
            // Six bits go in per character and a byte comes out once eight are waiting: QUI= gives
            // 65, then 66, with two bits left over and dropped. Bits shifted off the top of the
            // accumulator were already written.
            accumulator = (accumulator << 6) | quint32(v);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                *o++ = char(accumulator >> bits);
            }
        } else if (v == Pad) {
            padding = true;
        } else if (v != Skip) {
            // A letter after the first = also lands here, since only skipped characters and more =
            // may follow it; missing padding is accepted.
            return Failure{QStringLiteral("base64 inválido no conteúdo do dataset")};
        }
    }
    out.truncate(o - out.constData());
    return out;
}

} // namespace

Result<QByteArray> decodePayload(const QByteArray &text, const PayloadLimits &limits)
{
    // Read as base64, ADBS would start with a zero byte, which no zlib stream does, so the two
    // forms cannot be confused.
    if (text.startsWith("ADBS"))
        return text; // not base64 at all: the document itself
    Result<QByteArray> decoded = decodeBase64(text);
    if (!decoded)
        return decoded;
    if (decoded.value().startsWith("ADBS"))
        return decoded;
    Result<QByteArray> inflated = inflate(decoded.value(), limits.maximumInflatedBytes);
    if (!inflated)
        return Failure{QStringLiteral("conteúdo do dataset ilegível: ") + inflated.error()};
    return inflated;
}

} // namespace fv::wire
