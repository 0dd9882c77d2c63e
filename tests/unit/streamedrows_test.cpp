/*
 * Checks that a table written to SQLite straight from its encoded rows gives the same result as
 * one decoded into a row set first. typedTable() makes the sample, streamOf() encodes it and hands
 * back an FdTableRows, and a BatchWriter takes each form into a table of its own. contents() then
 * renders both tables with the storage class of every value, so the comparison covers types as
 * well as values. The second test leaves SQLite out and compares the stream with tablesOf(), over
 * two passes.
 */
#include "support/testhome.h"
#include "sync/batchwriter.h"
#include "wire/fdtables.h"
#include "wire/rowsetconversion.h"

#include <QDateTime>
#include <QUuid>

#include <gtest/gtest.h>

using namespace fv;
using sync::BatchWriter;
using wire::FdDataType;

namespace {

// One column per type, each with values that take the direct path and
// values only the general path can write (non-ASCII text, odd dates).
wire::FdTable typedTable(int rowCount)
{
    using T = FdDataType;
    wire::FdTable table;
    table.name = "t";
    // Values are matched to columns by position, so a column added here needs a value at the same
    // place in each sample below.
    table.columns = {{"i32", T::Int32},
                     {"i64", T::Int64},
                     {"dbl", T::Double},
                     {"cur", T::Currency},
                     {"bcd", T::FmtBCD, 0, 18, 4},
                     {"dt", T::DateTime},
                     {"d", T::Date},
                     {"tm", T::Time},
                     {"ansi", T::AnsiString, 60},
                     {"memo", T::Memo},
                     {"wide", T::WideString, 60},
                     {"blob", T::Blob},
                     {"flag", T::Boolean},
                     {"sng", T::Single},
                     {"guid", T::GUID},
                     {"i16", T::Int16}};
    // The first row's time ends in 59.999 seconds and is expected as 08:00:59, cut and not rounded
    // up. The blob holding a zero byte passes its length, since a plain C string would end there
    // and give an empty blob.
    const QList<QVariantList> samples = {
        {1, qlonglong(1) << 40, 0.1, "12.3456", "-0.0100", QDateTime(QDate(2026, 12, 1), QTime(8, 0, 59, 999), Qt::UTC),
         QDate(2026, 2, 28), QTime(23, 59, 59), "Rua A, 10", "texto", "água", QByteArray("\x01\x02", 2), true, 1.5f,
         QUuid::fromString(u"{12345678-1234-1234-1234-123456789abc}"), 7},
        {-2147483647, -1, -1e300, "-922337203685477.5807", "99999999999999.9999",
         QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC), QDate(5, 3, 9), QTime(0, 0), "Av. São João", "", "",
         QByteArray(), false, -0.25f, QVariant(), -3},
        {QVariant(), QVariant(), QVariant(), "0", "0.5000", QDateTime(QDate(1899, 12, 30), QTime(12, 30, 1), Qt::UTC),
         QDate(9999, 12, 31), QTime(12, 0, 0, 500), "", "linha 1\r\nlinha 2", "ok", QByteArray("\0", 1), QVariant(),
         QVariant(), QVariant(), QVariant()},
        // Null dates stay null, not a formatted date nor an empty text.
        {3, 4, 0.5, "1", "1.0000", QVariant(), QVariant(), QVariant(), "x", "y", "z", QByteArray("\x03", 1), true, 2.0f,
         QVariant(), 1},
    };
    // Row r takes sample r % 4, so three rows do not reach the sample with null dates, and row 401
    // is the first sample again.
    for (int r = 0; r < rowCount; ++r)
        table.rows.append(samples.at(r % samples.size()));
    return table;
}

wire::FdTableRows streamOf(const wire::FdTable &table)
{
    Result<wire::FdDocument> document = wire::documentOf(QList<wire::FdTable>{table});
    EXPECT_TRUE(document) << document.error().toStdString();
    // The document goes over as a shared_ptr because the returned stream is read after this
    // function's locals are gone.
    return wire::tableRowsOf(std::make_shared<const wire::FdDocument>(std::move(document).value())).value(0);
}

} // namespace

struct StreamedRowsTest : testing::Test {
    test::TestHome home;
    std::unique_ptr<store::Database> db = home.createDatabase();

    // Every stored value with its SQLite type, row by row.
    QStringList contents(const QString &table)
    {
        // typeof() with quote() keeps look-alikes apart: a null reads null:NULL, an empty text
        // reads text:''.
        QStringList columns;
        for (const wire::FdColumn &column : typedTable(0).columns)
            columns.append(QStringLiteral("typeof(%1) || ':' || quote(%1)").arg(column.name));
        QStringList lines;
        const store::RowSet rows =
            db->query(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns.join(u','), table));
        for (int r = 0; r < rows.size(); ++r) {
            QStringList values;
            for (int c = 0; c < rows.columns().size(); ++c)
                values.append(rows.value(r, c).toString());
            lines.append(values.join(u" | "));
        }
        return lines;
    }
};

// A table written from its encoded rows holds exactly what the row set of the
// same table writes, in the same executions.
TEST_F(StreamedRowsTest, WritesWhatTheRowSetWrites)
{
    // The columns have no declared type, hence no affinity: SQLite keeps each value in the class
    // it was bound with. A declared type could convert both sides to the same value and hide a
    // difference.
    for (const char *table : {"from_rows", "from_stream"})
        db->execute(QStringLiteral("CREATE TABLE %1 (i32, i64, dbl, cur, bcd, dt, d, tm, ansi, memo, wide, blob, flag, "
                                   "sng, guid, i16)")
                        .arg(QLatin1String(table)));
    for (const int count : {0, 3, 200, 401}) {
        db->execute(u"DELETE FROM from_rows");
        // With the table empty, rowids start again at 1, which the spot checks by rowid rely on.
        db->execute(u"DELETE FROM from_stream");
        const wire::FdTable table = typedTable(count);
        BatchWriter fromRows(*db, "from_rows", sync::WriteMode::Insert);
        fromRows.write(wire::toRowSet(table));
        wire::FdTableRows stream = streamOf(table);
        ASSERT_EQ(stream.size(), count);
        BatchWriter fromStream(*db, "from_stream", sync::WriteMode::Insert);
        QList<int> progress;
        fromStream.write(stream, [&](int written) { progress.append(written); });
        EXPECT_EQ(fromStream.executions(), fromRows.executions()) << count;
        // With no rows there may be no progress call, and last() must not be called on an empty
        // list.
        EXPECT_EQ(progress.isEmpty() ? 0 : progress.last(), count);
        const QStringList expected = contents("from_rows");
        EXPECT_EQ(expected.size(), count);
        EXPECT_EQ(contents("from_stream"), expected) << count;
    }
    // Spot checks of the forms themselves, not only their agreement.
    EXPECT_EQ(db->scalar(u"SELECT dt FROM from_stream WHERE rowid = 1"), "2026-12-01 08:00:59");
    // The table still holds the 401 rows of the last turn. Year 5 must be padded to four digits.
    EXPECT_EQ(db->scalar(u"SELECT d FROM from_stream WHERE rowid = 2"), "0005-03-09");
    EXPECT_EQ(db->scalar(u"SELECT typeof(cur) FROM from_stream WHERE rowid = 1"), "real");
    EXPECT_EQ(db->scalar(u"SELECT wide FROM from_stream WHERE rowid = 1"), "água");
    // The second sample's empty memo must stay an empty text and not become null.
    EXPECT_EQ(db->scalar(u"SELECT typeof(memo) || quote(memo) FROM from_stream WHERE rowid = 2"), "text''");
    EXPECT_EQ(db->scalar(u"SELECT typeof(dt) || typeof(d) || typeof(tm) FROM from_stream WHERE rowid = 4"),
              "nullnullnull");
}

// The rows read one at a time are the rows tablesOf() gives, and can be read again.
TEST_F(StreamedRowsTest, RowsReadOneAtATimeMatchTheDecodedTable)
{
    const wire::FdTable table = typedTable(5);
    Result<wire::FdDocument> document = wire::documentOf(QList<wire::FdTable>{table});
    ASSERT_TRUE(document);
    const wire::FdTable decoded = wire::tablesOf(document.value()).value(0);
    wire::FdTableRows stream = wire::tableRowsOf(std::make_shared<const wire::FdDocument>(document.value())).value(0);
    EXPECT_EQ(stream.name(), decoded.name);
    ASSERT_EQ(stream.columns().size(), decoded.columns.size());
    for (int pass = 0; pass < 2; ++pass) {
        // Rewinding after the first pass has reached the end is what lets the second one see the
        // rows again.
        stream.rewind();
        int r = 0;
        for (; stream.next(); ++r)
            EXPECT_EQ(stream.values(), decoded.rows.at(r)) << pass << ' ' << r;
        // Comparing the count catches a stream that stops early, which the loop alone would let
        // through.
        EXPECT_EQ(r, decoded.rows.size());
    }
    // There is no rewind() here although the last pass left the stream at its end: the size check
    // below holds only if toRowSet() starts from the first row.
    const store::RowSet viaStream = wire::toRowSet(stream);
    const store::RowSet viaTable = wire::toRowSet(decoded);
    ASSERT_EQ(viaStream.size(), viaTable.size());
    EXPECT_EQ(viaStream.columns().names(), viaTable.columns().names());
    for (int r = 0; r < viaTable.size(); ++r)
        for (int c = 0; c < viaTable.columns().size(); ++c)
            EXPECT_EQ(viaStream.value(r, c), viaTable.value(r, c)) << r << ' ' << c;
}
