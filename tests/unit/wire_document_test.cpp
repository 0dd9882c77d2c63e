/*
 * Exercises reading and writing of the ADBS binary storage format, from raw bytes to table rows
 * and back. Bytes assembles documents by hand, so the reader meets input that did not come from
 * the writer, and countries() is the sample shared by the round-trip and malformed-input tests.
 * Reading goes from readDocument to an FdDocument and on to rows through tablesOf; writing goes
 * from documentOf to writeDocument. Some tests look inside the written bytes to pin column order
 * and dictionary slots. The last two use readDocumentRows, which keeps rows as spans and can cap
 * their number.
 */
#include "support/qtprinters.h"
#include "wire/fdreader.h"
#include "wire/fdtables.h"
#include "wire/fdvalues.h"

#include <QDateTime>
#include <QUuid>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace fv::wire;

namespace {

// Writes binary-storage bytes by hand, following the published byte facts
// rather than the writer under test.
class Bytes {
public:
    // An object opens with the byte FF and a one-byte dictionary index, so its name must sit among
    // the first 256 entries, while properties use two-byte indexes. "Manager" opened first in a
    // fresh Bytes gives FF 00.
    Bytes &begin(const char *object) { return raw("\xFF").u8(index(object)); }
    // Closes the innermost open object. Nothing here counts openings against closings, so a
    // missing end() yields an unterminated document, which some tests rely on.
    Bytes &end() { return raw("\xFE"); }
    Bytes &boolean(const char *name, bool value) { return u16(index(name)).u8(value ? 1 : 0); }
    Bytes &int32(const char *name, qint32 value) { return u16(index(name)).u32(quint32(value)); }
    Bytes &uint32(const char *name, quint32 value) { return u16(index(name)).u32(value); }
    // Row values are keyed by column position, not by a dictionary index, and the hex must already
    // hold any length prefix the type needs. value(2, "02000000") appends 02 00 02 00 00 00.
    Bytes &value(int column, const char *hexBytes) { return u16(column).raw(QByteArray::fromHex(hexBytes)); }
    Bytes &enumeration(const char *name, const char *value)
    {
        // Looked up before the property name so that a new value takes the earlier dictionary
        // slot, although the body holds the name's index first. In countries(), "dtAnsiString"
        // gets slot 8 and "DataType" slot 9.
        const int valueIndex = index(value);
        return u16(index(name)).u16(valueIndex);
    }
    Bytes &string(const char *name, const QString &value)
    {
        // The length prefix counts bytes, not characters: "FDMemTable1" has 11 UTF-16 units and is
        // announced as 22.
        u16(index(name)).u32(quint32(value.size() * 2));
        m_body.append(reinterpret_cast<const char *>(value.utf16()), value.size() * 2);
        return *this;
    }
    Bytes &u8(int value) { return m_body.append(char(value)), *this; }
    Bytes &u16(int value)
    {
        // Converted explicitly so the bytes come out the same whatever the byte order of the
        // machine running the tests.
        const quint16 le = qToLittleEndian(quint16(value));
        return m_body.append(reinterpret_cast<const char *>(&le), 2), *this;
    }
    Bytes &u32(quint32 value)
    {
        const quint32 le = qToLittleEndian(value);
        return m_body.append(reinterpret_cast<const char *>(&le), 4), *this;
    }
    Bytes &raw(const QByteArray &bytes) { return m_body.append(bytes), *this; }

    // Puts the header before the body and the dictionary after it. It changes no state, but the
    // dictionary is complete only once the last name has been used, so call it when the body is
    // finished.
    QByteArray document(quint16 version = 11) const
    {
        // The header takes 12 bytes: the signature, the version at byte 4, two zero bytes, and the
        // dictionary offset at byte 8. Tests that patch bytes depend on these positions.
        QByteArray out("ADBS");
        const quint16 v = qToLittleEndian(version);
        out.append(reinterpret_cast<const char *>(&v), 2).append(2, '\0');
        // Counted from the start of the document, hence the 12 for the header. A 10-byte body puts
        // the dictionary at 22.
        const quint32 offset = qToLittleEndian(quint32(12 + m_body.size()));
        out.append(reinterpret_cast<const char *>(&offset), 4).append(m_body);
        for (const QString &entry : m_dictionary) {
            // Dictionary entries carry a 16-bit byte length, unlike the 32-bit one of string
            // values in the body.
            const quint16 length = qToLittleEndian(quint16(entry.size() * 2));
            out.append(reinterpret_cast<const char *>(&length), 2);
            out.append(reinterpret_cast<const char *>(entry.utf16()), entry.size() * 2);
        }
        return out;
    }

private:
    // Returns the slot of a name, adding it at the end on first use. Slots therefore follow the
    // order of first use, and a repeated name shares its first slot.
    int index(const char *name)
    {
        const qsizetype found = m_dictionary.indexOf(QString::fromLatin1(name));
        if (found >= 0)
            return int(found);
        m_dictionary.append(QString::fromLatin1(name));
        return int(m_dictionary.size() - 1);
    }

    QByteArray m_body;
    QStringList m_dictionary;
};

// A countries table like the worked example: an AnsiString, a WideString, an
// Int32 and a Double column; the second row leaves two columns NULL.
QByteArray countries()
{
    // The order of calls fixes the dictionary slots, so moving a call changes the bytes. The
    // malformed-input test also relies on this body starting with FF 00, at bytes 12 and 13 of the
    // document.
    Bytes b;
    b.begin("Manager").boolean("UpdatesRegistry", true);
    b.begin("TableList").begin("Table").string("Name", "FDMemTable1").int32("TabID", 0);
    b.begin("ColumnList");
    const std::pair<const char *, const char *> columns[] = {
        {"Name", "dtAnsiString"}, {"Capital", "dtWideString"}, {"Continent", "dtInt32"}, {"Area", "dtDouble"}};
    for (const auto &[name, type] : columns) {
        b.begin("Column").string("Name", name).enumeration("DataType", type).int32("Size", 24);
        b.boolean("Searchable", true).boolean("AllowNull", true).boolean("Base", true).end();
    }
    b.end().begin("ConstraintList").end().begin("ViewList").end().begin("RowList");
    // Rows nest their values in a version object, here "Original", so each row needs two end()
    // calls: one for the version and one for the row.
    b.begin("Row").uint32("RowID", 0).enumeration("RowState", "rsUnchanged").begin("Original");
    // The AnsiString has length 9 and one byte per character; the WideString has length 0x18, that
    // is 24 bytes for the 12 units of "Buenos Aires". The Int32 has no length prefix.
    b.value(0, "09000000417267656e74696e61").value(1, "180000004200750065006e006f007300200041006900720065007300").value(2, "02000000");
    b.value(3, "000000806b314541").end().end();
    // Columns 1 and 2 are NULL by being left out, not by a marker. This row also omits RowState,
    // to exercise the reader's default. The byte fa is the "ú" of "Perú" in a single-byte
    // encoding.
    b.begin("Row").uint32("RowID", 1).begin("Original").value(0, "04000000506572fa").value(3, "0000000000002440");
    b.end().end();
    b.end().end().end(); // RowList, Table, TableList
    b.begin("RelationList").end().begin("UpdatesJournal").uint32("SavePoint", 0).begin("Changes").end().end();
    b.end(); // Manager
    return b.document();
}

} // namespace

TEST(FdDocument, HandBuiltDocumentReadsAndWritesBackByteForByte)
{
    const QByteArray bytes = countries();
    const auto document = readDocument(bytes);
    ASSERT_TRUE(document) << document.error();
    EXPECT_EQ(document.value().version, 11);

    const QList<FdTable> tables = tablesOf(document.value());
    ASSERT_EQ(tables.size(), 1);
    const FdTable &table = tables.first();
    EXPECT_EQ(table.name, "FDMemTable1");
    ASSERT_EQ(table.columns.size(), 4);
    EXPECT_EQ(table.columns[1].type, FdDataType::WideString);
    EXPECT_EQ(table.columns[0].size, 24);
    EXPECT_TRUE(table.columns[0].nullable);
    ASSERT_EQ(table.rows.size(), 2);
    // The Double was stored as 000000806b314541, which read as little-endian is 2777815.0.
    EXPECT_EQ(table.rows[0], (QVariantList{"Argentina", "Buenos Aires", 2, 2777815.0}));
    EXPECT_EQ(table.rows[1][0], QVariant("Perú"));
    EXPECT_TRUE(table.rows[1][1].isNull());
    EXPECT_TRUE(table.rows[1][2].isNull());
    EXPECT_EQ(table.rows[1][3], QVariant(10.0));
    // Only the first row stores a state; a row without one reads as "rsUnchanged".
    EXPECT_EQ(table.rowStates, (QStringList{"rsUnchanged", "rsUnchanged"}));

    // Writing back must also keep what the table view does not show, such as dictionary order and
    // the absent RowState of the second row. Comparing as hex makes a mismatch readable.
    const auto written = writeDocument(document.value());
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(written.value().toHex(' '), bytes.toHex(' '));
}

TEST(FdDocument, EveryTypeSurvivesTablesToBytesAndBack)
{
    FdTable table;
    table.name = "QTodos";
    // Several integers exceed the signed range of the same width, such as 250 for a byte and 60000
    // for 16 bits, so a mix-up of signed and unsigned shows. 0.25 is exact in single precision, so
    // it can be compared for equality.
    const std::pair<FdDataType, QVariant> cells[] = {
        {FdDataType::Boolean, true},
        {FdDataType::SByte, -5},
        {FdDataType::Int16, -300},
        {FdDataType::Int32, 70000},
        {FdDataType::Int64, qlonglong(1) << 40},
        {FdDataType::Byte, 250},
        {FdDataType::UInt16, 60000},
        {FdDataType::UInt32, qlonglong(4000000000LL)},
        {FdDataType::UInt64, qulonglong(1) << 63},
        {FdDataType::Single, 0.25},
        {FdDataType::Double, 1234.5678},
        {FdDataType::Extended, 3.5},
        {FdDataType::Currency, QString("99.99")},
        {FdDataType::BCD, QString("-12.345")},
        {FdDataType::FmtBCD, QString("0.10")},
        {FdDataType::DateTime, QDateTime({2026, 12, 14}, {13, 45, 10, 250}, Qt::UTC)},
        {FdDataType::Date, QDate(2026, 12, 14)},
        {FdDataType::Time, QTime(23, 59, 59, 999)},
        {FdDataType::DateTimeStamp, QDateTime({2000, 2, 29}, {1, 2, 3}, Qt::UTC)},
        {FdDataType::GUID, QUuid::createUuid()},
        {FdDataType::AnsiString, QString("Ação ç ñ €")},
        {FdDataType::WideString, QString("日本 😀")},
        {FdDataType::ByteString, QByteArray("\xff\x00", 2)},
        {FdDataType::Blob, QByteArray(3000, '\x7f')},
        {FdDataType::Memo, QString("linha 1\r\nlinha 2")},
        {FdDataType::WideMemo, QString("memo ü")},
        {FdDataType::XML, QString("<a/>")},
        {FdDataType::HBlob, QByteArray("h")},
        {FdDataType::HMemo, QString("hm")},
        {FdDataType::WideHMemo, QString("whm")},
        {FdDataType::HBFile, QByteArray("file")},
    };
    QVariantList full, empty;
    for (const auto &[type, value] : cells) {
        // The scale must match the decimals of the sample text: 3 for "-12.345" and 2 for "0.10",
        // whose final zero has to survive. Other types get 0.
        const int scale = type == FdDataType::BCD ? 3 : type == FdDataType::FmtBCD ? 2 : 0;
        table.columns.append({typeName(type) + "Col", type, 0, scale ? 18 : 0, scale, true});
        full.append(value);
        empty.append(QVariant());
    }
    // The row of NULLs sits between two full ones, so leaving out every value must not disturb the
    // rows around it.
    table.rows = {full, empty, full};
    table.rowStates = {"rsUnchanged", "rsUnchanged", "rsUnchanged"};

    const auto document = documentOf({table});
    ASSERT_TRUE(document) << document.error();
    const auto bytes = writeDocument(document.value());
    ASSERT_TRUE(bytes) << bytes.error();
    const auto read = readDocument(bytes.value());
    ASSERT_TRUE(read) << read.error();
    // If no table came back, value(0) yields an empty FdTable, and the row count below fails
    // instead of the test reading past a list.
    const FdTable back = tablesOf(read.value()).value(0);
    ASSERT_EQ(back.rows.size(), 3);
    for (int c = 0; c < table.columns.size(); ++c) {
        EXPECT_EQ(back.columns[c].type, table.columns[c].type);
        EXPECT_EQ(back.rows[0][c], full[c]) << typeName(table.columns[c].type) << ": " << back.rows[0][c].toString();
        EXPECT_TRUE(back.rows[1][c].isNull()) << typeName(table.columns[c].type);
    }
    // Writing what was read must give the same bytes, which also covers details the cell
    // comparisons do not look at.
    const auto again = writeDocument(read.value());
    ASSERT_TRUE(again);
    EXPECT_EQ(again.value(), bytes.value());
}

TEST(FdDocument, LateColumnsAreWrittenAfterTheOthers)
{
    FdTable table{"T", {{"Foto", FdDataType::Blob}, {"Codigo", FdDataType::Int32}, {"Obs", FdDataType::Memo}}, {}, {}};
    table.rows = {{QByteArray("x"), 7, QString("o")}};
    const FdDocument document = documentOf({table}).value();
    // Goes down from the first table to its first row, and then to the version object that holds
    // that row's values.
    const FdObject &original = document.root.child(u"TableList")->children[0].child(u"RowList")->children[0].children[0];
    const QByteArrayView encoded = document.encodedValues(original);
    QList<int> written;
    // Each encoded value is a two-byte column index followed by data whose size depends on the
    // column type. The codec has to move the position past that data, or the next index would be
    // read from inside a value.
    for (qsizetype at = 0; at < encoded.size();) {
        const int column = qFromLittleEndian<quint16>(encoded.data() + at);
        at += 2;
        written.append(column);
        ASSERT_TRUE(FdValueCodec().skip(encoded, at, {table.columns[column].type}));
    }
    // The Int32 column goes first although it is second in the table; the Blob and the Memo
    // follow, keeping their order between themselves.
    EXPECT_EQ(written, (QList<int>{1, 0, 2}));
}

TEST(FdDocument, EnumValueTakesItsSlotBeforeThePropertyName)
{
    FdTable table{"T", {{"A", FdDataType::AnsiString, 10}}, {}, {}};
    const QByteArray bytes = writeDocument(documentOf({table}).value()).value();
    // The explicit lengths are needed because the UTF-16 text contains zero bytes, at which a
    // plain C string would end.
    const int valueAt = bytes.indexOf(QByteArray("d\0t\0A\0n\0s\0i\0", 12));
    const int nameAt = bytes.indexOf(QByteArray("D\0a\0t\0a\0T\0y\0p\0e\0", 16));
    // indexOf returns -1 when nothing is found, so these two checks stop a missing name from
    // passing the order comparison.
    ASSERT_GT(valueAt, 0);
    ASSERT_GT(nameAt, 0);
    EXPECT_LT(valueAt, nameAt);
}

// Indexes 254 and 255 are stored as FE 00 and FF 00, and those first bytes are the ones that close
// and open an object. Fillers in these two slots keep a property name from being mistaken for a
// token.
TEST(FdDocument, DictionaryFillersKeepTokenBytesFreeOfNames)
{
    FdDocument document;
    // The values all differ, so each takes a slot of its own, while "DeleteRule" is shared. 300 of
    // them push the dictionary past slot 255.
    for (int i = 0; i < 300; ++i)
        document.root.addProperty("DeleteRule", FdPropertyKind::Enum, QString("regra%1").arg(i));
    const auto bytes = writeDocument(document);
    ASSERT_TRUE(bytes) << bytes.error();
    const auto read = readDocument(bytes.value());
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read.value().root.properties.size(), 300);
    EXPECT_EQ(read.value().root.properties[299].value, QVariant("regra299"));

    // Walk the dictionary: entries 254 and 255 are the fillers.
    const quint32 offset = qFromLittleEndian<quint32>(bytes.value().constData() + 8);
    QStringList entries;
    // The dictionary has no entry count; it runs from its offset to the end of the document. Each
    // step skips the two length bytes and the text.
    for (qsizetype at = offset; at < bytes.value().size();) {
        const quint16 length = qFromLittleEndian<quint16>(bytes.value().constData() + at);
        entries.append(QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.value().constData() + at + 2), length / 2));
        at += 2 + length;
    }
    // Also guards the indexing below, which needs at least 256 entries.
    ASSERT_GT(entries.size(), 256);
    EXPECT_EQ(entries[254], "<end>");
    EXPECT_EQ(entries[255], "<begin>");
    // Its number lies close to the reserved slots, so this shows that a name around them is
    // neither lost nor written twice.
    EXPECT_EQ(entries.count("regra253"), 1);
}

TEST(FdDocument, MalformedInputIsRefusedWithItsOffset)
{
    const QByteArray good = countries();
    // Overwrites as many bytes as it is given in a copy of the good document, so nothing after
    // them shifts and each case has a single defect.
    auto patched = [&](qsizetype at, const QByteArray &bytes) { return QByteArray(good).replace(at, bytes.size(), bytes); };
    const quint32 dictionary = qFromLittleEndian<quint32>(good.constData() + 8);
    QByteArray unknownProperty = good;
    // The replacement has the same length, so the entry's length prefix and the dictionary offset
    // stay right and only the name is wrong. The type below is swapped the same way.
    unknownProperty.replace(QByteArray("U\0p\0d\0a\0t\0e\0s\0R\0e\0g\0", 20), QByteArray("X\0p\0d\0a\0t\0e\0s\0R\0e\0g\0", 20));
    QByteArray unknownType = good;
    unknownType.replace(QByteArray("d\0t\0D\0o\0u\0b\0l\0e\0", 16), QByteArray("d\0t\0R\0o\0w\0R\0e\0f\0", 16));

    struct Bad {
        const char *what;
        QByteArray bytes;
        const char *says;
    };
    // The offsets follow the header layout: 0 is the signature, 4 the version, 8 the dictionary
    // offset, 12 the first token and 13 its object index. 7f asks for entry 127 where the sample
    // has 29, and the offset 4 points back into the header. Dropping the last byte leaves the
    // final entry one short of its declared length.
    const Bad cases[] = {
        {"empty", QByteArray(), "truncado"},
        {"short header", good.left(10), "truncado"},
        {"wrong magic", patched(0, "ADBX"), "assinatura"},
        {"version 9", patched(4, QByteArray("\x09\x00", 2)), "versão"},
        {"dictionary beyond the end", patched(8, QByteArray("\xff\xff\x00\x00", 4)), "dicionário"},
        {"dictionary before the body", patched(8, QByteArray("\x04\x00\x00\x00", 4)), "dicionário"},
        {"cut inside the body", good.left(200) + good.mid(dictionary), ""},
        {"cut dictionary entry", good.left(good.size() - 1), "dicionário"},
        {"object index outside the dictionary", patched(13, "\x7f"), "fora do dicionário"},
        {"unknown property", unknownProperty, "propriedade desconhecida"},
        {"unsupported column type", unknownType, "não suportado"},
        {"no object at the start", patched(12, "\x01"), "não começa"},
    };
    for (const Bad &c : cases) {
        const auto read = readDocument(c.bytes);
        ASSERT_FALSE(read) << c.what;
        EXPECT_TRUE(read.error().contains("deslocamento")) << c.what << ": " << read.error();
        EXPECT_TRUE(read.error().contains(QString::fromUtf8(c.says))) << c.what << ": " << read.error();
    }
}

TEST(FdDocument, AbsurdLengthsAndDeepNestingFailWithoutAllocating)
{
    Bytes named;
    named.begin("Manager").string("Name", "x");
    QByteArray huge = named.document();
    // The first match is the length of "x", one unit of two bytes, at byte 16. It becomes
    // 7ffffff0, almost 2 GiB, in a document of a few dozen bytes. The object is never closed, but
    // the length is read first and must be what gets reported.
    huge.replace(huge.indexOf(QByteArray::fromHex("02000000")), 4, QByteArray::fromHex("f0ffff7f"));
    const auto read = readDocument(huge);
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().contains("comprimento")) << read.error();

    // Every object is closed, so the depth of 100 is the only thing left to refuse.
    Bytes deep;
    for (int i = 0; i < 100; ++i)
        deep.begin("Manager");
    for (int i = 0; i < 100; ++i)
        deep.end();
    const auto nested = readDocument(deep.document());
    ASSERT_FALSE(nested);
    EXPECT_TRUE(nested.error().contains("aninhados")) << nested.error();
}

// Rows read as spans show the values reading them as objects shows: the Current
// version of a changed row, the Original of the others, nothing for a row without
// either; and the rows' objects are gone.
TEST(FdDocument, RowsReadAsSpansShowWhatTheirObjectsShow)
{
    Bytes b;
    b.begin("Manager").begin("TableList").begin("Table").string("Name", "t").int32("TabID", 0);
    b.begin("ColumnList");
    b.begin("Column").string("Name", "n").enumeration("DataType", "dtInt32").boolean("AllowNull", true).end();
    b.end().begin("ConstraintList").end().begin("ViewList").end().begin("RowList");
    // The three rows cover each choice of version: Original alone gives 1, Original 2 with Current
    // 3 in a modified row gives 3, and a row with neither gives NULL.
    b.begin("Row").uint32("RowID", 0).begin("Original").value(0, "01000000").end().end();
    b.begin("Row").uint32("RowID", 1).enumeration("RowState", "rsModified");
    b.begin("Original").value(0, "02000000").end().begin("Current").value(0, "03000000").end().end();
    b.begin("Row").uint32("RowID", 2).end();
    b.end().end().end(); // RowList, Table, TableList
    b.begin("RelationList").end().begin("UpdatesJournal").begin("Changes").end().end();
    b.end();
    const QByteArray bytes = b.document();

    const auto objects = readDocument(bytes);
    const auto spans = readDocumentRows(bytes);
    ASSERT_TRUE(objects) << objects.error();
    ASSERT_TRUE(spans) << spans.error();
    // The outer list has one entry per table and the inner one an entry per row, including the row
    // without values.
    ASSERT_EQ(spans.value().rowSpans.size(), size_t(1));
    EXPECT_EQ(spans.value().rowSpans[0].size(), size_t(3));
    const FdObject *rowList = spans.value().root.child(u"TableList")->children.at(0).child(u"RowList");
    ASSERT_NE(rowList, nullptr);
    EXPECT_TRUE(rowList->children.empty());

    // Reads both documents through the same cursor, so a difference can only come from how the
    // rows were kept. next() has to succeed before values() is asked for a row.
    auto valuesOf = [](const FdDocument &document) {
        QList<QVariantList> rows;
        FdTableRows table = tableRowsOf(std::make_shared<const FdDocument>(document)).value(0);
        while (table.next())
            rows.append(table.values());
        return rows;
    };
    const QList<QVariantList> expected = {{1}, {3}, {QVariant()}};
    EXPECT_EQ(valuesOf(objects.value()), expected);
    EXPECT_EQ(valuesOf(spans.value()), expected);
}

// A row cap stops the reading at the first row past it, whatever follows: a
// table of millions never has its rows kept only to be refused afterwards.
TEST(FdDocument, RowsReadAsSpansStopAtTheFirstRowPastTheCap)
{
    const auto table = [](int rows, bool brokenAfter) {
        Bytes b;
        b.begin("Manager").begin("TableList").begin("Table").string("Name", "t").int32("TabID", 0);
        b.begin("ColumnList");
        b.begin("Column").string("Name", "n").enumeration("DataType", "dtInt32").boolean("AllowNull", true).end();
        b.end().begin("ConstraintList").end().begin("ViewList").end().begin("RowList");
        for (int i = 0; i < rows; ++i)
            b.begin("Row").uint32("RowID", i).begin("Original").value(0, "01000000").end().end();
        // The cut variant ends its body inside an open row. document() still adds a correct offset
        // and dictionary, so the flaw can be met only by reading on to that row.
        if (brokenAfter)
            b.begin("Row").uint32("RowID", rows); // never closed: the document is cut here
        else
            b.end().end().end().begin("RelationList").end().begin("UpdatesJournal").begin("Changes").end().end().end();
        return b.document();
    };
    struct Case {
        int rows;
        bool brokenAfter;
        qsizetype cap;
        bool read;
    };
    // The cap is inclusive: 3 rows pass a cap of 3 and fail a cap of 2. A cap of 0 refuses even
    // one row; it does not mean unlimited, for which kUnlimitedRows exists.
    const Case cases[] = {
        {3, false, 3, true}, {3, false, kUnlimitedRows, true}, {3, false, 2, false}, {1, false, 0, false},
        {4, true, 3, false}, // refused at the fourth row, before the cut fifth one
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, cap " << c.cap);
        const auto read = readDocumentRows(table(c.rows, c.brokenAfter), AnsiCodec(), c.cap);
        ASSERT_EQ(bool(read), c.read) << (read ? QString() : read.error());
        if (read) {
            EXPECT_EQ(read.value().rowSpans.at(0).size(), size_t(c.rows));
        } else {
            // Matching the whole text proves that the cap stopped the reading. In the cut case, an
            // error about the broken fifth row would mean the reader had gone on past the fourth.
            EXPECT_EQ(read.error(), QStringLiteral("A resposta do servidor traz mais de %1 linhas numa tabela, além do "
                                                   "limite desta leitura.")
                                        .arg(c.cap));
        }
    }
}
