#pragma once

#include "common/result.h"
#include "wire/ansicodec.h"
#include "wire/fdtables.h"
#include "wire/payload.h"

namespace fv::wire {

// A dataset's payload text all the way to its tables: base64, zlib, the
// binary-storage document, the rows.
Result<QList<FdTable>> tablesOfPayload(const QByteArray &text, const AnsiCodec &ansi = AnsiCodec(),
                                       const PayloadLimits &limits = {});

} // namespace fv::wire
