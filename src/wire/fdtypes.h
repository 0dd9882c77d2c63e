#pragma once

#include <QString>

#include <optional>

namespace fv::wire {

// FireDAC's column data types, in the order of their names in the binary storage.
enum class FdDataType {
    Unknown, Boolean, SByte, Int16, Int32, Int64, Byte, UInt16, UInt32, UInt64, Single, Double, Extended,
    Currency, BCD, FmtBCD, DateTime, Time, Date, DateTimeStamp, TimeIntervalFull, TimeIntervalYM,
    TimeIntervalDS, AnsiString, WideString, ByteString, Blob, Memo, WideMemo, XML, HBlob, HMemo, WideHMemo,
    HBFile, RowSetRef, CursorRef, RowRef, ArrayRef, ParentRowRef, GUID, Object
};

QString typeName(FdDataType type);                          // "AnsiString"
std::optional<FdDataType> typeFromName(QStringView name);   // "AnsiString" or "dtAnsiString"
QString enumName(FdDataType type);                          // "dtAnsiString"

// Blob-like columns whose values a row writes after all the others.
bool isLateColumn(FdDataType type);
bool isEightBitText(FdDataType type);
bool isWideText(FdDataType type);
bool isBinary(FdDataType type);
bool isDecimal(FdDataType type); // Currency, BCD, FmtBCD: exact decimal texts

// How a property's value is written; unknown properties cannot be skipped.
enum class FdPropertyKind { Boolean, Int32, UInt32, Enum, String };
std::optional<FdPropertyKind> propertyKind(QStringView name);

// Objects whose content is column values instead of properties.
bool isRowVersion(QStringView objectName);

} // namespace fv::wire
