#include "datasetanswer.h"

#include "wire/fdreader.h"
#include "wire/payload.h"
#include "wire/rowsetconversion.h"

namespace fv::appserver {

QByteArray datasetListAnswer(const store::RowSet &rows, const QString &name, wire::ListLayout layout)
{
    const wire::FdTable table = wire::fromRowSet(rows, name, wire::FdDataType::AnsiString);
    const QByteArray document = wire::writeDocument(wire::documentOf({table}).value()).value();
    return wire::writeDataSetList({{name, wire::encodePayload(document)}}, layout);
}

} // namespace fv::appserver
