/*
 * Chains the decoding steps of a dataset's payload text; the first step that fails ends the chain
 * and its error text is passed on unchanged.
 */
#include "wire/decoding.h"

#include "wire/fdreader.h"

namespace fv::wire {

Result<QList<FdTable>> tablesOfPayload(const QByteArray &text, const AnsiCodec &ansi, const PayloadLimits &limits)
{
    Result<QByteArray> bytes = decodePayload(text, limits);
    if (!bytes)
        return Failure{bytes.error()};
    Result<FdDocument> document = readDocument(bytes.value(), ansi);
    if (!document)
        return Failure{document.error()};
    return tablesOf(document.value(), ansi);
}

} // namespace fv::wire
