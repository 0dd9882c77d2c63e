#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace fv::wire {

// One named dataset of a marshalled dataset list; the payload is its base64 text.
struct NamedPayload {
    QString name;
    QByteArray payload;
};

// How the server marshals a dataset list: the layout of newer Delphi versions,
// the older one (strings in FStrBuffer), or a plain {"name":"payload"} object.
enum class ListLayout { Newer, Older, Plain };

inline const QString kDataSetsClass = QStringLiteral("Data.FireDACJSONReflect.TFDJSONDataSets");
inline const QString kDeltasClass = QStringLiteral("Data.FireDACJSONReflect.TFDJSONDeltas");

// The JSON value written as one element of a "result" array.
QByteArray writeDataSetList(const QList<NamedPayload> &datasets, ListLayout layout,
                            const QString &className = kDataSetsClass);

// Reads any of the three layouts; names keep their order and may be empty.
Result<QList<NamedPayload>> readDataSetList(const QJsonValue &value);

} // namespace fv::wire
