/*
 * Runs one SQL query and turns its rows into a method's answer. queryResult wraps the statement in
 * a table source, withinBudget adds byte counting to that source, and datasetListAnswer encodes
 * it, deflates the document and places it as base64 text in a dataset list. Rows are read while
 * the answer is being encoded, so the statement has to outlive that call. Conversion failures come
 * back as Result values; database and budget errors travel as store::SqlError, which queryResult
 * catches.
 */
#include "datasetanswer.h"

#include "paralleldeflate.h"
#include "requestscope.h"

#include "store/sqlerror.h"
#include "wire/fdreader.h"
#include "wire/payload.h"
#include "wire/rowsetconversion.h"

namespace fv::appserver {

namespace {

constexpr int kInterrupted = 9; // SQLITE_INTERRUPT
constexpr int kTooBig = 18;     // SQLITE_TOOBIG

// A text costs two bytes per UTF-16 unit, so "Arroz" costs 10; whatever is neither text nor byte
// array costs a flat 8.
qint64 bytesOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().size() * 2;
    case QMetaType::QByteArray:
        return value.toByteArray().size();
    default:
        return 8;
    }
}

// The source with every value charged to the answer's budget.
wire::FdTableSource withinBudget(wire::FdTableSource source, qint64 maximumBytes)
{
    if (maximumBytes <= 0)
        return source;
    // The total sits behind a shared pointer because charge is copied into both wrappers, which
    // must draw on one budget. Reaching the limit exactly still passes: with a limit of 100,
    // values of 60 and 40 go through and the next byte throws.
    auto charge = [spent = std::make_shared<qint64>(0), maximumBytes](qint64 bytes) {
        if ((*spent += bytes) > maximumBytes)
            throw store::SqlError(kTooBig, QStringLiteral("A resposta excede o limite de %1 bytes.").arg(maximumBytes));
    };
    source.value = [inner = source.value, charge](int column) {
        QVariant value = inner(column);
        charge(bytesOf(value));
        return value;
    };
    if (source.appendEncoded)
        source.appendEncoded = [inner = source.appendEncoded, charge](int column, QByteArray &out) {
            // Measuring the growth keeps bytes already in the buffer from being charged again.
            const qsizetype before = out.size();
            const wire::FdTableSource::Shortcut shortcut = inner(column, out);
            charge(out.size() - before);
            return shortcut;
        };
    return source;
}

QString failureText(const store::SqlError &error)
{
    if (error.code() != kInterrupted)
        return QString::fromUtf8(error.what());
    // A client leaving and the time limit both end in the same SQLite code, so the request scope
    // has to tell them apart.
    return RequestScope::cancelled() ? QStringLiteral("A requisição foi cancelada.")
                                     : QStringLiteral("A consulta excedeu o tempo limite e foi interrompida.");
}

} // namespace

Result<QByteArray> datasetListAnswer(const wire::FdTableSource &table, wire::ListLayout layout)
{
    const Result<wire::FdDocument> document = wire::documentOf({table});
    if (!document)
        return Failure{document.error()};
    const Result<QByteArray> bytes = wire::writeDocument(document.value());
    if (!bytes)
        return Failure{bytes.error()};
    // Any zlib stream reads back the same; the fastest level, in parts side by
    // side, keeps large answers quick.
    return wire::writeDataSetList({{table.name, wire::base64Lines(parallelDeflate(bytes.value()))}}, layout);
}

Result<MethodResult> queryResult(store::Database &db, const QString &statement, const QVariantList &values,
                                 const QString &name, wire::ListLayout layout, qint64 maximumBytes)
{
    try {
        store::Statement query(db.handle(), statement);
        query.bindAll(values);
        const Result<QByteArray> answer = datasetListAnswer(
            withinBudget(wire::tableSourceOf(query, name, wire::FdDataType::AnsiString), maximumBytes), layout);
        if (!answer)
            return Failure{answer.error()};
        return singleValue(answer.value());
    } catch (const store::SqlError &error) {
        return Failure{failureText(error)};
    }
}

} // namespace fv::appserver
