/*
 * Turns a list of named base64 payloads into the JSON object tree of a marshalled Delphi list, and
 * back. Writing is one pass that numbers the objects as it opens them, or a bare object for the
 * plain layout. Reading first indexes the whole tree by id, so that references can be replaced by
 * the objects they name, then goes from the list to its pairs and takes a name and a payload from
 * each. The layouts are told apart by the members found, so a reader needs no hint from its
 * caller.
 */
#include "wire/datasetlist.h"

#include "wire/jsonwriter.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

namespace fv::wire {

namespace {

// One instance writes one list: the JSON text and the last id carry on from call to call, and an
// id must stay unique within a list because a ref names its object by it.
class ListWriter {
public:
    explicit ListWriter(ListLayout layout) : m_layout(layout) {}

    QByteArray write(const QList<NamedPayload> &datasets, const QString &className)
    {
        // Only the JSON classes change their unit with the layout; className comes complete from
        // the caller.
        const QString json = m_layout == ListLayout::Newer ? QStringLiteral("System.JSON.") : QStringLiteral("Data.DBXJSON.");
        m_json.beginObject().key("type").value(className).key("id").value(nextId()).key("fields").beginObject();
        m_json.key("FDataSets").beginObject().key("type").value(json + "TJSONObject").key("id").value(nextId());
        m_json.key("fields").beginObject().key("FMembers").beginArray();
        // With one dataset the newer layout uses ids 1 to 5: list, JSON object, pair, name,
        // payload. In the older one each string takes a second id for its builder, so the name has
        // 4 and 5, the payload 6 and 7.
        for (const NamedPayload &dataset : datasets) {
            m_json.beginObject().key("type").value(json + "TJSONPair").key("id").value(nextId());
            m_json.key("fields").beginObject();
            m_json.key("FJsonString");
            string(json, dataset.name);
            m_json.key("FJsonValue");
            string(json, QString::fromLatin1(dataset.payload));
            m_json.key("FOwned").value(true).endObject().endObject();
        }
        // Closes FMembers and the JSON object; the next line closes the fields and the list
        // itself.
        m_json.endArray().key("FOwned").value(true).endObject().endObject();
        m_json.endObject().endObject();
        return m_json.text();
    }

private:
    int nextId() { return ++m_lastId; }

    void string(const QString &json, const QString &text)
    {
        m_json.beginObject().key("type").value(json + "TJSONString").key("id").value(nextId()).key("fields").beginObject();
        if (m_layout == ListLayout::Newer) {
            m_json.key("FValue").value(text).key("FIsNull").value(false);
        } else {
            m_json.key("FStrBuffer").beginObject().key("type").value("System.SysUtils.TStringBuilder");
            m_json.key("id").value(nextId()).key("fields").beginObject();
            m_json.key("FData").value(text).key("FLength").value(qint64(text.size()));
            m_json.key("FMaxCapacity").value(qint64(2147483647)).endObject().endObject();
        }
        m_json.key("FOwned").value(true).endObject().endObject();
    }

    ListLayout m_layout;
    JsonWriter m_json;
    int m_lastId = 0;
};

// Marshalled objects may stand for an earlier one by {"ref":id}.
class ListReader {
public:
    // The whole tree is indexed before the first resolve, so a ref may even stand before its
    // target.
    explicit ListReader(const QJsonValue &root) { collect(root); }

    QJsonObject resolve(const QJsonValue &value) const
    {
        const QJsonObject object = value.toObject();
        // One step is enough, since m_byId holds only objects with fields. An unknown id gives an
        // empty object, whose missing members then make readDataSetList fail.
        if (object.contains(QLatin1String("ref")) && !object.contains(QLatin1String("fields")))
            return m_byId.value(object.value(QLatin1String("ref")).toInteger());
        return object;
    }

    // Empty text counts as present; nullopt means that neither form holds a string.
    std::optional<QString> text(const QJsonValue &value) const
    {
        const QJsonObject fields = resolve(value).value(QLatin1String("fields")).toObject();
        if (fields.value(QLatin1String("FValue")).isString())
            return fields.value(QLatin1String("FValue")).toString();
        const QJsonObject buffer = resolve(fields.value(QLatin1String("FStrBuffer"))).value(QLatin1String("fields")).toObject();
        if (buffer.value(QLatin1String("FData")).isString())
            return buffer.value(QLatin1String("FData")).toString();
        return std::nullopt;
    }

private:
    void collect(const QJsonValue &value)
    {
        if (value.isArray()) {
            for (const QJsonValue &item : value.toArray())
                collect(item);
        } else if (value.isObject()) {
            const QJsonObject object = value.toObject();
            if (object.contains(QLatin1String("id")) && object.contains(QLatin1String("fields")))
                m_byId.insert(object.value(QLatin1String("id")).toInteger(), object);
            for (const QJsonValue &member : object)
                collect(member);
        }
    }

    QHash<qint64, QJsonObject> m_byId;
};

Failure malformed(const QString &what)
{
    return {QStringLiteral("Lista de datasets mal formada: ") + what};
}

} // namespace

QByteArray writeDataSetList(const QList<NamedPayload> &datasets, ListLayout layout, const QString &className)
{
    // This layout has no ids and no class names, so className plays no part in it.
    if (layout == ListLayout::Plain) {
        JsonWriter json;
        json.beginObject();
        for (const NamedPayload &dataset : datasets)
            json.key(dataset.name).asciiValue(dataset.payload);
        json.endObject();
        return json.text();
    }
    return ListWriter(layout).write(datasets, className);
}

Result<QList<NamedPayload>> readDataSetList(const QJsonValue &value)
{
    if (!value.isObject())
        return malformed(QStringLiteral("esperava um objeto JSON"));
    const QJsonObject list = value.toObject();
    QList<NamedPayload> datasets;
    // An empty object also goes this way and gives an empty list.
    if (!list.contains(QLatin1String("fields"))) {
        // The plain variant {"name":"payload",...}: QJsonObject keeps its keys sorted, so the
        // datasets come in name order here.
        for (auto member = list.begin(); member != list.end(); ++member) {
            if (!member.value().isString())
                return malformed(QStringLiteral("o dataset \"%1\" não é um texto").arg(member.key()));
            datasets.append({member.key(), member.value().toString().toLatin1()});
        }
        return datasets;
    }
    const ListReader reader(value);
    const QJsonObject dataSets = reader.resolve(list.value(QLatin1String("fields")).toObject().value(QLatin1String("FDataSets")));
    const QJsonValue members = dataSets.value(QLatin1String("fields")).toObject().value(QLatin1String("FMembers"));
    if (!members.isArray())
        return malformed(QStringLiteral("FDataSets.FMembers ausente"));
    for (const QJsonValue &pairValue : members.toArray()) {
        const QJsonObject pair = reader.resolve(pairValue).value(QLatin1String("fields")).toObject();
        const std::optional<QString> name = reader.text(pair.value(QLatin1String("FJsonString")));
        const std::optional<QString> payload = reader.text(pair.value(QLatin1String("FJsonValue")));
        // Each earlier pair added one dataset, so the size is the failing pair's position, counted
        // from zero.
        if (!name || !payload)
            return malformed(QStringLiteral("par %1 sem nome ou sem conteúdo").arg(datasets.size()));
        datasets.append({*name, payload->toLatin1()});
    }
    return datasets;
}

} // namespace fv::wire
