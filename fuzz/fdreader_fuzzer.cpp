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
#include <memory>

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
    // Reading the rows as spans accepts what the full reader accepts, and its
    // rows show the same values.
    const auto spans = readDocumentRows(bytes);
    if (bool(spans) != bool(document))
        std::abort();
    if (spans) {
        const QList<FdTableRows> full = tableRowsOf(std::make_shared<const FdDocument>(document.value()));
        const QList<FdTableRows> kept = tableRowsOf(std::make_shared<const FdDocument>(spans.value()));
        if (full.size() != kept.size())
            std::abort();
        for (qsizetype t = 0; t < full.size(); ++t) {
            FdTableRows a = full[t], b = kept[t];
            if (a.size() != b.size())
                std::abort();
            while (a.next() && b.next())
                if (a.encodedValues() != b.encodedValues())
                    std::abort();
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
