// Decodes a 200 000-row, 40-column dataset payload (base64 -> zlib -> rows)
// and compares it with zlib inflating the same bytes alone.
#include "wire/decoding.h"
#include "wire/fdreader.h"
#include "wire/fdtables.h"
#include "wire/payload.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>

using namespace fv::wire;

namespace {

// An unset, non-numeric, zero or negative FV_BENCH_ROWS falls back to 200 000 rows. A smaller
// number gives a quick trial run.
const int kRows = qEnvironmentVariableIntValue("FV_BENCH_ROWS") > 0 ? qEnvironmentVariableIntValue("FV_BENCH_ROWS") : 200'000;

// A customer-like table: mostly 8-bit texts, then numbers, money and dates.
FdTable customers()
{
    // The column groups add up to 20 + 6 + 6 + 3 + 2 + 2 + 1 = 40. Each row below appends its
    // values in the same order, so a change to one group must be made in both places.
    FdTable table;
    table.name = "QClientes";
    for (int i = 0; i < 20; ++i)
        table.columns.append({QString("Texto%1").arg(i), FdDataType::AnsiString, 60});
    for (int i = 0; i < 6; ++i)
        table.columns.append({QString("Inteiro%1").arg(i), FdDataType::Int32});
    for (int i = 0; i < 6; ++i)
        table.columns.append({QString("Valor%1").arg(i), FdDataType::Double});
    for (int i = 0; i < 3; ++i)
        table.columns.append({QString("Saldo%1").arg(i), FdDataType::Currency});
    for (int i = 0; i < 2; ++i)
        table.columns.append({QString("Momento%1").arg(i), FdDataType::DateTime});
    for (int i = 0; i < 2; ++i)
        table.columns.append({QString("Data%1").arg(i), FdDataType::Date});
    table.columns.append({"Ativo", FdDataType::Boolean});

    const QStringList words = {"Comércio", "Padaria", "Mercado", "São", "João", "Distribuidora", "Ltda", "Rua",
                               "Avenida", "Centro", "Belo Horizonte", "MG", "Atacado", "Varejo"};
    // The fixed seed makes the sequence repeatable, so runs can be compared. The unsigned 32-bit
    // arithmetic wraps round by definition, which the generator relies on.
    quint32 seed = 7;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int r = 0; r < kRows; ++r) {
        QVariantList row;
        for (int i = 0; i < 20; ++i) {
            QString text = QString::number(r);
            // Adds one to four words after the row number. The shift drops the lowest eight bits,
            // which repeat in the shortest cycles in this kind of generator, before a word is
            // picked.
            for (int w = 0, n = 1 + int(next() % 4); w < n; ++w)
                text += u' ' + words.at(int(next() >> 8) % words.size());
            // Text columns 6 and 13 are null in every row, so the decoder meets missing values as
            // well.
            row.append(i % 7 == 6 ? QVariant() : QVariant(text));
        }
        for (int i = 0; i < 6; ++i)
            row.append(int(next() % 100000));
        for (int i = 0; i < 6; ++i)
            row.append(double(next() % 10000000) / 100.0);
        // Currency values are handed over as text with two decimals: a draw of 123456 becomes
        // "1234.56".
        for (int i = 0; i < 3; ++i)
            row.append(QString::number(double(next() % 1000000) / 100.0, 'f', 2));
        for (int i = 0; i < 2; ++i)
            row.append(QDateTime(QDate(2026, 1, 1).addDays(int(next() % 365)), QTime(int(next() % 24), 0), Qt::UTC));
        for (int i = 0; i < 2; ++i)
            row.append(QDate(1990, 1, 1).addDays(int(next() % 12000)));
        row.append(bool(next() & 1));
        table.rows.append(row);
    }
    return table;
}

// The best of several runs; a step that times itself returns its nanoseconds.
template <typename F>
qint64 bestOf(int runs, F work)
{
    // Starting from the largest value lets the first run set the minimum.
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        // The choice is made at compile time from the return type. A qint64 is taken as the step's
        // own time, so a step that returns one for another purpose would be misread; other steps
        // are timed from outside by this clock.
        if constexpr (std::is_same_v<decltype(work()), qint64>)
            best = std::min(best, work());
        else
            work(), best = std::min(best, clock.nsecsElapsed());
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // The table is built and encoded once, outside all timing. The payload and the compressed
    // baseline both come from this one document.
    const QByteArray document = writeDocument(documentOf({customers()}).value()).value();
    const QByteArray payload = encodePayload(document);
    const QByteArray compressed = deflate(document);
    out << QString("payload: %1 rows x 40 columns, document %2 MB, base64 text %3 MB")
               .arg(kRows)
               .arg(document.size() / 1e6, 0, 'f', 1)
               .arg(payload.size() / 1e6, 0, 'f', 1)
        << Qt::endl;

    // The cast comes before the shift because 2 to the 32nd does not fit in an int. This is the
    // baseline for the ratio printed last.
    const qint64 inflateOnly = bestOf(3, [&] { inflate(compressed, qint64(1) << 32); });
    qsizetype decodedRows = 0;
    QList<FdTable> result;
    qint64 freeing = 0;
    // Decoding ends when the rows are ready; freeing them is the caller's, timed apart.
    const qint64 full = bestOf(3, [&] {
        QElapsedTimer clock;
        clock.start();
        // The list outlives the lambda, so each run first frees the rows of the run before, and
        // the clock is restarted after that. The first run clears an empty list; the value kept in
        // freeing is the last run's.
        result.clear();
        freeing = clock.nsecsElapsed();
        clock.restart();
        result = tablesOfPayload(payload).value();
        decodedRows = result.first().rows.size();
        return clock.nsecsElapsed();
    });
    QByteArray bytes;
    FdDocument parsed;
    // These steps run once each and in this order, because each one reads what the previous one
    // left. Repeating the release would also mislead: a second clear would find an empty list and
    // take almost no time.
    const qint64 textToDocument = bestOf(1, [&] { bytes = decodePayload(payload).value(); });
    const qint64 documentToTree = bestOf(1, [&] { parsed = readDocument(bytes).value(); });
    QList<FdTable> decoded;
    const qint64 treeToRows = bestOf(1, [&] { decoded = tablesOf(parsed); });
    const qint64 release = bestOf(1, [&] { decoded.clear(); });
    out << QString("  of which base64 + inflate %1 ms, reading the document %2 ms, rows %3 ms, freeing them %4 ms")
               .arg(textToDocument / 1e6, 0, 'f', 0)
               .arg(documentToTree / 1e6, 0, 'f', 0)
               .arg(treeToRows / 1e6, 0, 'f', 0)
               .arg(release / 1e6, 0, 'f', 0)
        << Qt::endl;
    // A wrong row count ends the program before the rates are printed, since they are worked out
    // from kRows and not from the rows decoded.
    if (decodedRows != kRows)
        qFatal("decoded %lld rows", qlonglong(decodedRows));
    // Nanoseconds to seconds: 200 000 rows in 500 000 000 ns is 0.5 s, or 400 000 rows/s.
    const double seconds = full / 1e9;
    out << QString("full decode: %1 ms, %2 rows/s, %3 MB/s of payload text (freeing the rows afterwards: %4 ms)")
               .arg(full / 1e6, 0, 'f', 0)
               .arg(kRows / seconds, 0, 'f', 0)
               .arg(payload.size() / 1e6 / seconds, 0, 'f', 1)
               .arg(freeing / 1e6, 0, 'f', 0)
        << Qt::endl;
    // Both figures are the best of three runs. The full decode also includes base64 and building
    // the rows, so the ratio shows what they add to plain inflating: 300 ms against 120 ms would
    // print 2.50.
    out << QString("zlib inflate alone: %1 ms; ratio %2 (target < 3)")
               .arg(inflateOnly / 1e6, 0, 'f', 0)
               .arg(double(full) / double(inflateOnly), 0, 'f', 2)
        << Qt::endl;
    return 0;
}
