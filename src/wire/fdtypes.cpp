/*
 * Holds the vocabulary of the binary storage: the names of the column types, the way a property's
 * value is written, and the groups of types that are handled alike. The type names are a list
 * indexed by the enum's number, and the property kinds a hash by name; both are built on first use
 * and shared from then on. The rest are plain lookups and tests without state.
 */
#include "wire/fdtypes.h"

#include <QHash>
#include <QStringList>

namespace fv::wire {

namespace {

// The position of a name is the number of its FdDataType, so this list and the enum must keep the
// same order and length. A name inserted in one of them alone would shift the types after it.
const QStringList &typeNames()
{
    static const QStringList names = {
        "Unknown", "Boolean", "SByte", "Int16", "Int32", "Int64", "Byte", "UInt16", "UInt32", "UInt64", "Single",
        "Double", "Extended", "Currency", "BCD", "FmtBCD", "DateTime", "Time", "Date", "DateTimeStamp",
        "TimeIntervalFull", "TimeIntervalYM", "TimeIntervalDS", "AnsiString", "WideString", "ByteString", "Blob",
        "Memo", "WideMemo", "XML", "HBlob", "HMemo", "WideHMemo", "HBFile", "RowSetRef", "CursorRef", "RowRef",
        "ArrayRef", "ParentRowRef", "GUID", "Object"};
    return names;
}

const QHash<QString, FdPropertyKind> &propertyKinds()
{
    static const QHash<QString, FdPropertyKind> kinds = [] {
        // A name belongs in one list: QHash::insert() replaces, so a name repeated further down
        // would take the later kind.
        QHash<QString, FdPropertyKind> map;
        for (const char *name :
             {"UpdatesRegistry", "CaseSensitive", "EnforceConstraints", "Round2Scale", "CheckPrecision",
              "StrsTrim2Len", "CheckNotNull", "CheckReadOnly", "Nested", "AutoIncrement", "Enforce", "Active", "Rely",
              "Searchable", "AllowNull", "FixedLen", "BlobData", "ReadOnly", "AutoInc", "ROWID", "Default",
              "RowVersion", "Internal", "Calculated", "Volatile", "Unnamed", "Virtual", "Base", "Expr", "OAllowNull",
              "OUnique", "OReadOnly", "OInUpdate", "OInWhere", "OInKey", "OAfterInsChanged", "OAfterUpdChanged"})
            map.insert(QString::fromLatin1(name), FdPropertyKind::Boolean);
        for (const char *name : {"SourceID", "TabID", "MinimumCapacity", "InlineDataSize", "Precision", "Scale", "Size",
                                 "AutoIncrementSeed", "AutoIncrementStep", "SourcePrecision", "SourceScale",
                                 "SourceSize"})
            map.insert(QString::fromLatin1(name), FdPropertyKind::Int32);
        for (const char *name : {"Locale", "RowID", "SavePoint", "ChangeNumber"})
            map.insert(QString::fromLatin1(name), FdPropertyKind::UInt32);
        for (const char *name : {"DataType", "SourceDataType", "RowState", "RowPriorState", "DeleteRule", "UpdateRule",
                                 "InsertRule", "AcceptRejectRule", "CheckTime"})
            map.insert(QString::fromLatin1(name), FdPropertyKind::Enum);
        for (const char *name : {"Name", "SourceName", "Caption", "Expression", "OriginTabName", "OriginColName",
                                 "SourceDataTypeName", "SourceDirectory", "SourceGenerator"})
            map.insert(QString::fromLatin1(name), FdPropertyKind::String);
        return map;
    }();
    return kinds;
}

} // namespace

QString typeName(FdDataType type)
{
    return typeNames().at(int(type));
}

QString enumName(FdDataType type)
{
    return QStringLiteral("dt") + typeName(type);
}

// The prefix is dropped when a capital letter follows it: "dtDate" becomes "Date", found at
// position 18, which is FdDataType::Date. A bare "dt" is looked up as it stands and gives nothing.
// The comparison is case-sensitive.
std::optional<FdDataType> typeFromName(QStringView name)
{
    const QStringView bare = name.startsWith(u"dt") && name.size() > 2 && name.at(2).isUpper() ? name.mid(2) : name;
    const qsizetype index = typeNames().indexOf(bare.toString());
    if (index < 0)
        return std::nullopt;
    return FdDataType(index);
}

// These are the types stored with a four-byte length, except AnsiString and WideString, which keep
// their place among the ordinary columns. documentOf() orders a row's values by this test.
bool isLateColumn(FdDataType type)
{
    switch (type) {
    case FdDataType::Blob:
    case FdDataType::Memo:
    case FdDataType::WideMemo:
    case FdDataType::XML:
    case FdDataType::HBlob:
    case FdDataType::HMemo:
    case FdDataType::WideHMemo:
    case FdDataType::HBFile:
    case FdDataType::ByteString:
        return true;
    default:
        return false;
    }
}

// This test, isWideText() and isBinary() do not overlap, and together they cover the
// length-prefixed types. FdValueCodec::read() relies on that: what is neither kind of text is
// returned as bytes.
bool isEightBitText(FdDataType type)
{
    return type == FdDataType::AnsiString || type == FdDataType::Memo || type == FdDataType::HMemo;
}

bool isWideText(FdDataType type)
{
    return type == FdDataType::WideString || type == FdDataType::WideMemo || type == FdDataType::XML
           || type == FdDataType::WideHMemo;
}

bool isBinary(FdDataType type)
{
    return type == FdDataType::ByteString || type == FdDataType::Blob || type == FdDataType::HBlob
           || type == FdDataType::HBFile;
}

bool isDecimal(FdDataType type)
{
    return type == FdDataType::Currency || type == FdDataType::BCD || type == FdDataType::FmtBCD;
}

// Names are matched exactly. An empty result means the value's width is unknown, so a reader
// cannot find where the next property starts.
std::optional<FdPropertyKind> propertyKind(QStringView name)
{
    const auto found = propertyKinds().constFind(name.toString());
    if (found == propertyKinds().cend())
        return std::nullopt;
    return *found;
}

bool isRowVersion(QStringView objectName)
{
    return objectName == u"Original" || objectName == u"Current" || objectName == u"Proposed";
}

} // namespace fv::wire
