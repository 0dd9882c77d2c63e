#pragma once

#include <QByteArray>

namespace fv::appserver {

// One zlib stream of `plain` at the fastest level, its parts compressed side
// by side: each part a run of raw deflate blocks ending on a byte boundary,
// the last one finishing the stream, the checksum of the whole after them.
// Any zlib reader reads it back; large answers leave the server sooner.
QByteArray parallelDeflate(const QByteArray &plain);

} // namespace fv::appserver
