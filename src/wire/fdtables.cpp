#include "wire/fdtables.h"

#include "wire/fdvalues.h"
#include "wire/littleendian.h"

#include <QtEndian>

namespace fv::wire {

namespace {

// A type name that typeFromName() does not know becomes Unknown instead of an error, so the table
// can still be listed; documentOf() refuses such a column. AllowNull is written just for nullable
// columns, so its absence means not nullable here, although a fresh FdColumn starts out nullable.
FdColumn columnOf(const FdObject &column)
{
    FdColumn result;
    result.name = column.propertyValue(u"Name").toString();
    result.type = typeFromName(column.propertyValue(u"DataType").toString()).value_or(FdDataType::Unknown);
    result.size = column.propertyValue(u"Size").toInt();
    result.precision = column.propertyValue(u"Precision").toInt();
    result.scale = column.propertyValue(u"Scale").toInt();
    result.nullable = column.propertyValue(u"AllowNull", false).toBool();
    return result;
}

QVariantList valuesOf(QByteArrayView encoded, const QList<FdColumn> &columns, const FdValueCodec &codec)
{
    QVariantList values(columns.size());
    // Encoded values were checked when the document was read or built.
    for (qsizetype at = 0; at + 2 <= encoded.size();) {
        const int column = qFromLittleEndian<quint16>(encoded.data() + at);
        at += 2;
        if (column >= columns.size())
            break;
        const FdColumn &format = columns.at(column);
        Result<QVariant> value = codec.read(encoded, at, {format.type, format.precision, format.scale});
        if (!value)
            break;
        values[column] = std::move(value).value();
    }
    return values;
}

// `index` counts from 0 but SourceID from 1, so the first column gets 1. Zero precision, scale and
// size are left out, as is AllowNull for a column that is not nullable.
FdObject columnObject(const FdColumn &column, int index)
{
    using K = FdPropertyKind;
    FdObject object(QStringLiteral("Column"));
    object.addProperty(QStringLiteral("Name"), K::String, column.name);
    object.addProperty(QStringLiteral("SourceName"), K::String, column.name);
    object.addProperty(QStringLiteral("SourceID"), K::Int32, index + 1);
    object.addProperty(QStringLiteral("DataType"), K::Enum, enumName(column.type));
    if (column.precision > 0)
        object.addProperty(QStringLiteral("Precision"), K::Int32, column.precision);
    if (column.scale > 0)
        object.addProperty(QStringLiteral("Scale"), K::Int32, column.scale);
    if (column.size > 0)
        object.addProperty(QStringLiteral("Size"), K::Int32, column.size);
    object.addProperty(QStringLiteral("Searchable"), K::Boolean, true);
    if (column.nullable)
        object.addProperty(QStringLiteral("AllowNull"), K::Boolean, true);
    if (isLateColumn(column.type))
        object.addProperty(QStringLiteral("BlobData"), K::Boolean, true);
    object.addProperty(QStringLiteral("Base"), K::Boolean, true);
    if (column.nullable)
        object.addProperty(QStringLiteral("OAllowNull"), K::Boolean, true);
    object.addProperty(QStringLiteral("OInUpdate"), K::Boolean, true);
    object.addProperty(QStringLiteral("OInWhere"), K::Boolean, true);
    object.addProperty(QStringLiteral("OriginColName"), K::String, column.name);
    return object;
}

} // namespace

// m_at starts at -1, so the first call lands on row 0. At the end it stays on the last row, and
// further calls keep returning false until rewind().
bool FdTableRows::next()
{
    if (m_at + 1 >= size())
        return false;
    ++m_at;
    return true;
}

QByteArrayView FdTableRows::encodedValues() const
{
    const FdRowSpan &span = (*m_spans)[size_t(m_at)];
    return span.size < 0 ? QByteArrayView() : QByteArrayView(m_source).sliced(span.offset, span.size);
}

QVariantList FdTableRows::values() const
{
    return valuesOf(encodedValues(), m_columns, m_codec);
}

QList<FdTableRows> tableRowsOf(std::shared_ptr<const FdDocument> document, const AnsiCodec &ansi)
{
    QList<FdTableRows> tables;
    const FdObject *tableList = document->root.child(u"TableList");
    if (!tableList)
        return tables;
    for (const FdObject &table : tableList->children) {
        if (table.name != u"Table")
            continue;
        FdTableRows result;
        result.m_source = document->source;
        result.m_codec = FdValueCodec(ansi);
        result.m_name = table.propertyValue(u"Name").toString();
        if (const FdObject *columns = table.child(u"ColumnList"))
            for (const FdObject &column : columns->children)
                if (column.name == u"Column")
                    result.m_columns.append(columnOf(column));
        auto spans = std::make_shared<std::vector<FdRowSpan>>();
        if (const FdObject *rows = table.child(u"RowList")) {
            if (rows->rowSpans >= 0) {
                *spans = document->rowSpans.at(size_t(rows->rowSpans));
            } else {
                spans->reserve(rows->children.size());
                for (const FdObject &row : rows->children) {
                    const FdObject *version = rowValuesVersion(row);
                    spans->push_back(version ? FdRowSpan{version->encodedOffset, version->encodedSize} : FdRowSpan{});
                }
            }
        }
        result.m_spans = std::move(spans);
        tables.append(std::move(result));
    }
    return tables;
}

QList<FdTable> tablesOf(const FdDocument &document, const AnsiCodec &ansi)
{
    const FdValueCodec codec(ansi);
    QList<FdTable> tables;
    const FdObject *tableList = document.root.child(u"TableList");
    if (!tableList)
        return tables;
    for (const FdObject &table : tableList->children) {
        if (table.name != u"Table")
            continue;
        FdTable result;
        result.name = table.propertyValue(u"Name").toString();
        if (const FdObject *columns = table.child(u"ColumnList"))
            for (const FdObject &column : columns->children)
                if (column.name == u"Column")
                    result.columns.append(columnOf(column));
        if (const FdObject *rows = table.child(u"RowList")) {
            // Measured: decoding on a second thread was slower, both threads waiting on the allocator.
            result.rows.reserve(qsizetype(rows->children.size()));
            result.rowStates.reserve(qsizetype(rows->children.size()));
            for (const FdObject &row : rows->children) {
                const FdObject *version = rowValuesVersion(row);
                result.rows.append(version ? valuesOf(document.encodedValues(*version), result.columns, codec)
                                           : QVariantList(result.columns.size()));
                result.rowStates.append(row.propertyValue(u"RowState", QStringLiteral("rsUnchanged")).toString());
            }
        }
        tables.append(std::move(result));
    }
    return tables;
}

Result<FdDocument> documentOf(const QList<FdTableSource> &tables, quint16 version, const AnsiCodec &ansi)
{
    using K = FdPropertyKind;
    const FdValueCodec codec(ansi);
    FdDocument document;
    document.version = version;
    document.root.addProperty(QStringLiteral("UpdatesRegistry"), K::Boolean, true);
    FdObject &tableList = document.root.addChild(FdObject(QStringLiteral("TableList")));
    for (int t = 0; t < tables.size(); ++t) {
        const FdTableSource &source = tables.at(t);
        FdObject &table = tableList.addChild(FdObject(QStringLiteral("Table")));
        table.addProperty(QStringLiteral("Name"), K::String, source.name);
        table.addProperty(QStringLiteral("SourceName"), K::String, source.name);
        table.addProperty(QStringLiteral("TabID"), K::Int32, t);
        table.addProperty(QStringLiteral("EnforceConstraints"), K::Boolean, false);
        table.addProperty(QStringLiteral("MinimumCapacity"), K::Int32, 50);
        table.addProperty(QStringLiteral("CheckNotNull"), K::Boolean, false);

        FdObject &columns = table.addChild(FdObject(QStringLiteral("ColumnList")));
        for (int c = 0; c < source.columns.size(); ++c) {
            const FdColumn &column = source.columns.at(c);
            if (column.type == FdDataType::Unknown)
                return Failure{QStringLiteral("a coluna \"%1\" não tem tipo").arg(column.name)};
            columns.addChild(columnObject(column, c));
        }
        table.addChild(FdObject(QStringLiteral("ConstraintList")));
        table.addChild(FdObject(QStringLiteral("ViewList")));

        // Late (blob-like) columns are written after all the others.
        QList<int> order;
        for (int pass = 0; pass < 2; ++pass)
            for (int c = 0; c < source.columns.size(); ++c)
                if (isLateColumn(source.columns.at(c).type) == (pass == 1))
                    order.append(c);

        FdObject &rows = table.addChild(FdObject(QStringLiteral("RowList")));
        for (quint32 r = 0; source.next(); ++r) {
            FdObject &row = rows.addChild(FdObject(QStringLiteral("Row")));
            row.addProperty(QStringLiteral("RowID"), K::UInt32, r);
            FdObject &original = row.addChild(FdObject(QStringLiteral("Original")));
            original.encodedOffset = document.source.size();
            for (int c : order) {
                const qsizetype start = document.source.size();
                appendLE(document.source, quint16(c));
                const auto shortcut =
                    source.appendEncoded ? source.appendEncoded(c, document.source) : FdTableSource::Shortcut::AskValue;
                if (shortcut == FdTableSource::Shortcut::Appended)
                    continue;
                const QVariant value = shortcut == FdTableSource::Shortcut::Null ? QVariant() : source.value(c);
                if (value.isNull()) {
                    document.source.truncate(start);
                    continue;
                }
                const FdColumn &column = source.columns.at(c);
                if (Result<void> written =
                        codec.append(document.source, value, {column.type, column.precision, column.scale});
                    !written)
                    return Failure{
                        QStringLiteral("linha %1, coluna \"%2\": %3").arg(r + 1).arg(column.name, written.error())};
            }
            original.encodedSize = document.source.size() - original.encodedOffset;
        }
    }
    document.root.addChild(FdObject(QStringLiteral("RelationList")));
    FdObject &journal = document.root.addChild(FdObject(QStringLiteral("UpdatesJournal")));
    journal.addChild(FdObject(QStringLiteral("Changes")));
    return document;
}

// The lambdas borrow the tables by reference, which holds because the sources are used up before
// this returns. The tables' rowStates are not carried over.
Result<FdDocument> documentOf(const QList<FdTable> &tables, quint16 version, const AnsiCodec &ansi)
{
    QList<FdTableSource> sources;
    for (const FdTable &table : tables) {
        // Shared by both lambdas, so that next() moves the same position value() reads, even after
        // the functions are copied into the list. It starts at -1 so that the first next() gives
        // row 0. A row shorter than the column list reads as null beyond its end, as
        // QList::value() returns a default there.
        auto row = std::make_shared<qsizetype>(-1);
        sources.append({table.name, table.columns, [&table, row] { return ++*row < table.rows.size(); },
                        [&table, row](int column) { return table.rows.at(*row).value(column); }});
    }
    return documentOf(sources, version, ansi);
}

} // namespace fv::wire
