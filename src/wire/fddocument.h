#pragma once

#include "wire/fdtypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

namespace fv::wire {

struct FdProperty {
    QString name;
    FdPropertyKind kind = FdPropertyKind::Boolean;
    QVariant value; // bool, qint32, quint32, QString (an enum's full name, or a text)
};

// Where a row's values lie in a document's bytes; size -1: a row without values.
struct FdRowSpan {
    qsizetype offset = 0;
    qsizetype size = -1;
};

// A node of FireDAC's object tree. Properties and child objects keep their
// order: child i was written after the first childPositions[i] properties.
struct FdObject {
    QString name;
    QList<FdProperty> properties;
    std::vector<FdObject> children;
    QList<int> childPositions;
    // Row versions (Original, Current, Proposed) only. The values of a version
    // stay encoded in the document's `source` bytes (column index and value,
    // repeated), where the reader found them or documentOf() wrote them, and
    // are decoded when the rows are asked for.
    qsizetype encodedOffset = 0;
    qsizetype encodedSize = 0;
    // A row list read as spans only: its rows are FdDocument::rowSpans[rowSpans].
    int rowSpans = -1;

    explicit FdObject(QString objectName = {}) : name(std::move(objectName)) {}

    FdObject &addChild(FdObject child);
    void addProperty(const QString &propertyName, FdPropertyKind kind, const QVariant &value);
    const FdProperty *property(QStringView propertyName) const;
    QVariant propertyValue(QStringView propertyName, const QVariant &fallback = {}) const;
    const FdObject *child(QStringView childName) const;
};

// A whole binary-storage document ("ADBS").
struct FdDocument {
    quint16 version = 15;
    QByteArray padding = QByteArray(2, '\0'); // bytes 6 and 7, content undefined
    FdObject root{QStringLiteral("Manager")};
    QByteArray source; // the bytes read (shared, not copied), or the values documentOf() encoded
    std::vector<std::vector<FdRowSpan>> rowSpans; // the row lists read as spans, in document order

    QByteArrayView encodedValues(const FdObject &version) const
    {
        return QByteArrayView(source).sliced(version.encodedOffset, version.encodedSize);
    }
};

// The version whose values a row shows: Current when it has one, else Original.
const FdObject *rowValuesVersion(const FdObject &row);

} // namespace fv::wire
