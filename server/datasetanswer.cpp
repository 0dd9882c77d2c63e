#include "datasetanswer.h"

#include "store/sqlerror.h"
#include "wire/fdreader.h"
#include "wire/payload.h"
#include "wire/rowsetconversion.h"

namespace fv::appserver {

Result<QByteArray> datasetListAnswer(const wire::FdTableSource &table, wire::ListLayout layout)
{
    const Result<wire::FdDocument> document = wire::documentOf({table});
    if (!document)
        return Failure{document.error()};
    const Result<QByteArray> bytes = wire::writeDocument(document.value());
    if (!bytes)
        return Failure{bytes.error()};
    // Any zlib level reads back the same; the fastest keeps large answers quick.
    return wire::writeDataSetList({{table.name, wire::encodePayload(bytes.value(), wire::Compression::Fastest)}}, layout);
}

Result<MethodResult> queryResult(store::Database &db, const QString &statement, const QVariantList &values,
                                 const QString &name, wire::ListLayout layout)
{
    try {
        store::Statement query(db.handle(), statement);
        query.bindAll(values);
        const Result<QByteArray> answer =
            datasetListAnswer(wire::tableSourceOf(query, name, wire::FdDataType::AnsiString), layout);
        if (!answer)
            return Failure{answer.error()};
        return singleValue(answer.value());
    } catch (const store::SqlError &error) {
        return Failure{QString::fromUtf8(error.what())};
    }
}

} // namespace fv::appserver
