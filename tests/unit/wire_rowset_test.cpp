/*
 * Checks the conversions between wire tables and the row sets of the local store. toRowSet turns
 * typed cells into the values that local tables hold, and tableSourceOf goes the other way,
 * choosing wire types from the declared column types or, without one, from the value. The last two
 * tests encode the same query twice, once from rows read beforehand and once from a running
 * statement, and require equal bytes or equal errors.
 */
#include "support/testhome.h"
#include "wire/fdreader.h"
#include "wire/rowsetconversion.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUuid>

#include <cmath>

#include <gtest/gtest.h>

using namespace fv::wire;

TEST(RowSetConversion, ValuesTakeTheFormsTheLocalTablesStore)
{
    FdTable table{"QClientes",
                  {{"Codigo", FdDataType::AnsiString, 6},
                   {"Limite", FdDataType::FmtBCD, 0, 18, 2},
                   {"Saldo", FdDataType::Currency},
                   {"DHUA", FdDataType::DateTime},
                   {"Nascimento", FdDataType::Date},
                   {"Hora", FdDataType::Time},
                   {"Ativo", FdDataType::Boolean},
                   {"Id", FdDataType::GUID}},
                  {},
                  {}};
    // Decimals come in as text and are expected as doubles, while dates and times are expected as
    // text. The second row is null in each column to show that no type replaces null with a
    // default.
    table.rows = {{"000001", "1500.50", "12.3456", QDateTime({2026, 12, 14}, {8, 30, 15, 250}, Qt::UTC), QDate(1980, 2, 29),
                   QTime(23, 5, 9, 999), true, QUuid("{00112233-4455-6677-8899-aabbccddeeff}")},
                  {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}};
    const fv::store::RowSet rows = toRowSet(table);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.columns().names(), (QStringList{"Codigo", "Limite", "Saldo", "DHUA", "Nascimento", "Hora", "Ativo", "Id"}));
    EXPECT_EQ(rows.columns().at(1).declaredType, "FmtBCD");
    // The lookup by "codigo" finds the column "Codigo", so names are matched without regard to
    // case.
    EXPECT_EQ(rows.value(0, u"codigo"), QVariant("000001"));
    EXPECT_EQ(rows.value(0, u"Limite"), QVariant(1500.5));
    EXPECT_EQ(rows.value(0, u"Saldo"), QVariant(12.3456));
    // The 250 milliseconds are dropped.
    EXPECT_EQ(rows.value(0, u"DHUA"), QVariant("2026-12-14 08:30:15"));
    EXPECT_EQ(rows.value(0, u"Nascimento"), QVariant("1980-02-29"));
    // Milliseconds are cut, not rounded: 09.999 stays 09 and does not become 10.
    EXPECT_EQ(rows.value(0, u"Hora"), QVariant("23:05:09"));
    EXPECT_EQ(rows.value(0, u"Ativo"), QVariant(true));
    EXPECT_EQ(rows.value(0, u"Id"), QVariant("{00112233-4455-6677-8899-aabbccddeeff}"));
    for (int c = 0; c < rows.columns().size(); ++c)
        EXPECT_TRUE(rows.value(1, c).isNull()) << c;
}

TEST(RowSetConversion, RowsWeProduceGetTypesFromTheirDeclaredTypes)
{
    fv::store::RowSet rows(std::make_shared<const fv::store::ColumnSet>(QList<fv::store::Column>{
        {"Codigo", "TEXT"}, {"Qtde", "INTEGER"}, {"Preco", "REAL"}, {"Emissao", "DATE"}, {"Foto", "BLOB"}, {"Expr", ""}}));
    rows.append({"A", 3, 2.5, "2026-12-14", QByteArray("x"), 7});
    // Without a third argument a TEXT column becomes WideString; the tests below pass AnsiString
    // to change that.
    const FdTableSource table = tableSourceOf(rows, "movim");
    ASSERT_EQ(table.columns.size(), 6);
    EXPECT_EQ(table.columns[0].type, FdDataType::WideString);
    EXPECT_EQ(table.columns[1].type, FdDataType::Int64);
    EXPECT_EQ(table.columns[2].type, FdDataType::Double);
    EXPECT_EQ(table.columns[3].type, FdDataType::Date);
    EXPECT_EQ(table.columns[4].type, FdDataType::Blob);
    EXPECT_EQ(table.columns[5].type, FdDataType::Int64); // no declared type: from the value
    // The source has to be moved to its first row before a value can be read.
    ASSERT_TRUE(table.next());
    EXPECT_EQ(table.value(3), QVariant(QDate(2026, 12, 14)));
}

// A query streamed into a document takes shortcuts for plain values; the bytes
// must be those of the same rows read first and encoded from their values.
TEST(RowSetConversion, AStreamedQueryEncodesAsItsRows)
{
    fv::test::TestHome home;
    auto db = home.createDatabase();
    db->execute(u"CREATE TABLE t (nome VARCHAR(30), qtde INT, codigo BIGINT, preco DOUBLE, limite DECIMAL(15,2), "
                u"emissao DATE, dhua DATETIME, obs TEXT)");
    // The rows mix forms within a column: DOUBLE gets the integer 3, DECIMAL gets a number and the
    // text "12.30", and DATETIME gets a date without a time. 9000000000 does not fit 32 bits. One
    // row is null throughout, and the last has empty strings, which must stay distinct from null.
    const QVariantList rows[] = {
        {"Ana", 3, 9000000000LL, 2.5, 1500.5, "2026-12-14", "2026-12-14 08:30:15", "linha"},
        {"João Ação €", -7, 0, 3, "12.30", "1980-02-29", "2000-01-01 00:00:00", "ç"},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {"", 0, -1, -0.125, 0, "2026-01-31", "2026-01-31", ""},
    };
    for (const QVariantList &row : rows)
        db->execute(u"INSERT INTO t VALUES (?, ?, ?, ?, ?, ?, ?, ?)", row);
    // The two expressions have no declared type, so both paths must settle on a type from the
    // values, and on the same one.
    const QString select = "SELECT t.*, qtde * 2 AS dobro, upper(nome) AS grande FROM t";

    const fv::store::RowSet read = db->query(select);
    const auto fromRows = documentOf({tableSourceOf(read, "QTabela", FdDataType::AnsiString)});
    ASSERT_TRUE(fromRows) << fromRows.error();
    // The select runs a second time here, so the rows reach the encoder from the statement and not
    // from the set read above.
    fv::store::Statement query(db->handle(), select);
    const auto streamed = documentOf({tableSourceOf(query, "QTabela", FdDataType::AnsiString)});
    ASSERT_TRUE(streamed) << streamed.error();
    EXPECT_EQ(writeDocument(streamed.value()).value(), writeDocument(fromRows.value()).value());

    // The eight table columns take positions 0 to 7, which puts "dobro" at 8.
    const FdTable back = tablesOf(readDocument(writeDocument(streamed.value()).value()).value()).value(0);
    ASSERT_EQ(back.rows.size(), 4);
    EXPECT_EQ(back.columns[8].type, FdDataType::Int64); // "dobro" has no declared type
    EXPECT_EQ(back.rows[1][0], QVariant("João Ação €"));
    EXPECT_EQ(back.rows[0][2], QVariant(9000000000LL));
    EXPECT_EQ(back.rows[1][3], QVariant(3.0)); // an integer in a DOUBLE column
    // The value comes back as text with the two decimals of DECIMAL(15,2), the final zero
    // included.
    EXPECT_EQ(back.rows[1][4], QVariant("12.30"));
    EXPECT_EQ(back.rows[0][6], QVariant(QDateTime({2026, 12, 14}, {8, 30, 15}, Qt::UTC)));
    for (int c = 0; c < back.columns.size(); ++c)
        EXPECT_TRUE(back.rows[2][c].isNull()) << c;
    EXPECT_EQ(back.rows[3][0], QVariant(""));
}

// The shortcuts for decimals and dates must give the bytes of the general path
// for any value, including ties, negatives and zeros; texts that are not dates
// fail alike.
TEST(RowSetConversion, StreamedDecimalsAndDatesMatchTheGeneralPath)
{
    fv::test::TestHome home;
    auto db = home.createDatabase();
    // Encodes one select both ways and returns the result from stored rows first, the streamed one
    // second. The row set and the statement end with the call, so the documents must not depend on
    // them afterwards.
    auto encodeBothWays = [&](const QString &select) {
        const fv::store::RowSet read = db->query(select);
        fv::store::Statement query(db->handle(), select);
        return std::pair{documentOf({tableSourceOf(read, "QTabela", FdDataType::AnsiString)}),
                         documentOf({tableSourceOf(query, "QTabela", FdDataType::AnsiString)})};
    };

    db->execute(u"CREATE TABLE t (v2 DECIMAL(15,2), v4 DECIMAL(18,4), v0 DECIMAL(12,0), d DATE, dt DATETIME)");
    // 0.125 at two decimals and 0.5 at none lie exactly halfway between two results. 1.005 only
    // looks like a tie, because its nearest double is slightly below it. The dates cover leap days
    // and the years 1 and 9999; the date-times cover a T separator, a missing time and a fraction
    // of a second.
    const QVariantList fixed[] = {
        {0.125, 0.00005, 0.5, "2026-02-28", "2026-12-14T08:30:15"},
        {-0.005, -1.23455, -0.5, "2024-02-29", "2026-12-14"},
        {0, 0, 0, "0001-01-01", "1899-12-30 00:00:00"},
        {1.005, 2.675, 1234.5, "2000-02-29", "2000-02-29 23:59:59"},
        {-1500.5, 9999999999.9999, 999999, "9999-12-31", "2026-12-14 08:30:15.250"},
        {qlonglong(7), qlonglong(-3), qlonglong(12), QVariant(), QVariant()},
    };
    for (const QVariantList &row : fixed)
        db->execute(u"INSERT INTO t VALUES (?, ?, ?, ?, ?)", row);
    // The fixed seed repeats the same values on each run, so a mismatch can be reproduced.
    QRandomGenerator random(1214);
    for (int i = 0; i < 2000; ++i) {
        // The factor ranges from 1 to 10000000, which keeps values within 5000000 of zero and
        // inside the declared precisions.
        const double value = (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(8));
        db->execute(u"INSERT INTO t VALUES (?, ?, ?, NULL, NULL)", {value, value / 7, std::round(value)});
    }
    const auto [fromRows, streamed] = encodeBothWays("SELECT * FROM t");
    ASSERT_TRUE(fromRows) << fromRows.error();
    ASSERT_TRUE(streamed) << streamed.error();
    EXPECT_EQ(writeDocument(streamed.value()).value(), writeDocument(fromRows.value()).value());

    for (const char *notADate : {"2026-02-30", "2026-1-5", "não é data"}) {
        // Emptying the table leaves the bad text as its single row, so the error can come from
        // nothing else. The three texts are a day that does not exist, a date without zero padding
        // and plain words.
        db->execute(u"DELETE FROM t");
        db->execute(u"INSERT INTO t (d) VALUES (?)", {QString::fromUtf8(notADate)});
        const auto [rows, stream] = encodeBothWays("SELECT d FROM t");
        ASSERT_FALSE(rows) << notADate;
        ASSERT_FALSE(stream) << notADate;
        EXPECT_EQ(stream.error(), rows.error());
    }
    db->execute(u"CREATE TABLE small (v DECIMAL(4,2))");
    // 123.45 needs five digits, while DECIMAL(4,2) reaches no further than 99.99.
    db->execute(u"INSERT INTO small VALUES (123.45)"); // too large for 4 digits
    const auto [rows, stream] = encodeBothWays("SELECT v FROM small");
    ASSERT_FALSE(stream);
    EXPECT_EQ(stream.error(), rows.error());
}
