#pragma once

#include "common/result.h"

#include <QByteArray>

namespace fv::wire {

// zlib's own levels; any of them reads back the same.
enum class Compression { Default = -1, Fastest = 1 };

// The text form of a dataset: base64 (76-character lines joined by CR LF) of a
// zlib stream of the binary-storage document.
QByteArray encodePayload(const QByteArray &document, Compression compression = Compression::Default);
// The same text of a zlib stream compressed elsewhere.
QByteArray base64Lines(const QByteArray &compressed);

struct PayloadLimits {
    qint64 maximumInflatedBytes = qint64(1) << 30; // 1 GiB
};

// Accepts lines or no lines, and a document without the zlib layer.
Result<QByteArray> decodePayload(const QByteArray &text, const PayloadLimits &limits = {});

Result<QByteArray> inflate(const QByteArray &compressed, qint64 maximumBytes);
QByteArray deflate(const QByteArray &plain, Compression compression = Compression::Default);

} // namespace fv::wire
