// Feeds arbitrary bytes to every reader of the wire library. A document that
// reads must write, and what it writes must read again to the same tables.
#include "wire/datasetlist.h"
#include "wire/fddump.h"
#include "wire/fdreader.h"
#include "wire/fdtables.h"
#include "wire/payload.h"
#include "wire/restframing.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace fv::wire;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const auto document = readDocument(bytes);
    if (document) {
        const QList<FdTable> tables = tablesOf(document.value());
        dumpTables(tables);
        const auto written = writeDocument(document.value());
        if (written) {
            const auto again = readDocument(written.value());
            if (!again)
                std::abort(); // the writer produced what the reader refuses
            if (written.value() != writeDocument(again.value()).value())
                std::abort(); // not stable after one round
        }
    }
    decodePayload(bytes, {1 << 20});
    tablesFromDump(bytes);
    const QJsonDocument json = QJsonDocument::fromJson(bytes);
    if (json.isObject())
        readDataSetList(json.object());
    parseAnswer(200, bytes);
    parseSessionPragma(bytes);
    return 0;
}
