/*
 * Translates between the bytes of a binary-storage document and its object tree. The reader checks
 * the header, loads the dictionary of names from the end of the data, then descends through the
 * objects from byte 12, because every name in them is an index into that dictionary. Row values
 * are checked against the columns gathered on the way but stay encoded, remembered by offset and
 * size. The writer goes the other way: it builds the body first, collecting names as it meets
 * them, and puts the dictionary behind it.
 */
#include "wire/fdreader.h"

#include "wire/fdvalues.h"
#include "wire/littleendian.h"

#include <QHash>
#include <QtEndian>

#include <cstring>

namespace fv::wire {

namespace {

constexpr quint8 kBeginObject = 0xFF;
constexpr quint8 kEndObject = 0xFE;
// The root has depth 0, so depth 64 is still read and 65 refused; this bounds the recursion of
// readObject on nested input.
constexpr int kMaximumDepth = 64;
// Both ends of the version range are accepted.
constexpr quint16 kOldestVersion = 11;
constexpr quint16 kNewestVersion = 16;

// Column formats of the table being read or written, gathered as its Column
// objects close, so that row values can be decoded.
class ColumnTracker {
public:
    // Tables form a stack, so that a table inside another gathers its own columns and the outer
    // one's are back in force when it closes.
    void enter(const QString &objectName)
    {
        if (objectName == u"Table")
            m_tables.append(QList<FdValueFormat>());
    }
    void leave(const FdObject &object)
    {
        // A column is recorded only on closing, when its properties are known. Its place in the
        // list is the index that row values use, so a table's columns must precede its rows. A
        // missing precision or scale becomes 0.
        if (object.name == u"Column" && !m_tables.isEmpty()) {
            const auto type = typeFromName(object.propertyValue(u"DataType").toString());
            m_tables.last().append({type.value_or(FdDataType::Unknown), object.propertyValue(u"Precision").toInt(),
                                    object.propertyValue(u"Scale").toInt()});
        } else if (object.name == u"Table" && !m_tables.isEmpty()) {
            m_tables.removeLast();
        }
    }
    // The pointer is good only until the next enter or leave, which may change the lists.
    const FdValueFormat *column(int index) const
    {
        if (m_tables.isEmpty() || index < 0 || index >= m_tables.last().size())
            return nullptr;
        return &m_tables.last().at(index);
    }

private:
    QList<QList<FdValueFormat>> m_tables;
};

class Reader {
public:
    Reader(const QByteArray &data, const AnsiCodec &ansi, bool rowsAsSpans = false,
           qsizetype maximumRows = kUnlimitedRows)
        : m_data(data), m_values(ansi), m_rowsAsSpans(rowsAsSpans), m_maximumRows(maximumRows)
    {}

    Result<FdDocument> read()
    {
        // The fixed header takes 12 bytes: signature at 0, version at 4, padding at 6, dictionary
        // offset at 8. Its fields are read without further size checks.
        if (m_data.size() < 12)
            return fail(0, QStringLiteral("documento truncado: %1 bytes").arg(m_data.size()));
        if (!m_data.startsWith("ADBS"))
            return fail(0, QStringLiteral("assinatura 'ADBS' ausente"));
        FdDocument document;
        document.version = readLE<quint16>(m_data.constData() + 4);
        if (document.version < kOldestVersion || document.version > kNewestVersion)
            return fail(4, QStringLiteral("versão de fluxo %1 não suportada").arg(document.version));
        document.padding = m_data.mid(6, 2);
        const quint32 dictionaryOffset = readLE<quint32>(m_data.constData() + 8);
        // An offset equal to the size means an empty dictionary and passes here; the root's name
        // lookup then fails.
        if (dictionaryOffset < 12 || dictionaryOffset > quint32(m_data.size()))
            return fail(8, QStringLiteral("início do dicionário (%1) fora do documento de %2 bytes")
                               .arg(dictionaryOffset)
                               .arg(m_data.size()));
        if (Result<void> dictionary = readDictionary(dictionaryOffset); !dictionary)
            return Failure{dictionary.error()};

        // From here on has() measures against the start of the dictionary, so no object can run
        // into it.
        m_end = dictionaryOffset;
        m_offset = 12;
        if (m_offset >= m_end || quint8(m_data[m_offset]) != kBeginObject)
            return fail(m_offset, QStringLiteral("o documento não começa por um objeto"));
        Result<FdObject> root = readObject(0);
        if (!root)
            return Failure{root.error()};
        // The document holds exactly one root object, and it must end where the dictionary starts.
        if (m_offset != m_end)
            return fail(m_offset, QStringLiteral("dados depois do objeto raiz"));
        document.root = std::move(root).value();
        // Offsets kept in row versions and spans count from the first byte of the data, so source
        // must be these same bytes, header included.
        document.source = m_data;
        document.rowSpans = std::move(m_rowSpans);
        return document;
    }

private:
    Failure fail(qsizetype offset, const QString &what) const
    {
        return {QStringLiteral("Documento FireDAC inválido: %1 (deslocamento %2)").arg(what).arg(offset)};
    }

    // Compares with what is left instead of adding to m_offset, so a huge length cannot overflow.
    bool has(qsizetype bytes) const { return bytes >= 0 && bytes <= m_end - m_offset; }

    // Runs before m_end is set and therefore checks against the size of the data itself, up to
    // which the dictionary must reach without a remainder.
    Result<void> readDictionary(quint32 offset)
    {
        qsizetype at = offset;
        while (at < m_data.size()) {
            if (m_data.size() - at < 2)
                return fail(at, QStringLiteral("entrada do dicionário truncada"));
            const quint16 length = readLE<quint16>(m_data.constData() + at);
            // The length counts bytes, two for each UTF-16 unit: a four-letter name has length 8
            // and takes 10 bytes with its prefix.
            if (length % 2 != 0 || length > m_data.size() - at - 2)
                return fail(at, QStringLiteral("entrada do dicionário com comprimento %1 inválido").arg(length));
            m_dictionary.append(
                QString::fromUtf16(reinterpret_cast<const char16_t *>(m_data.constData() + at + 2), length / 2));
            at += 2 + length;
        }
        return {};
    }

    Result<QString> name(qsizetype at, int index) const
    {
        if (index < 0 || index >= m_dictionary.size())
            return fail(at, QStringLiteral("índice %1 fora do dicionário de %2 entradas").arg(index).arg(m_dictionary.size()));
        return m_dictionary.at(index);
    }

    // Called with m_offset on the begin byte, and leaves it just behind the matching end byte.
    // parentName lets a row list know whether it belongs directly to a table.
    Result<FdObject> readObject(int depth, QStringView parentName = {})
    {
        if (depth > kMaximumDepth)
            return fail(m_offset, QStringLiteral("objetos aninhados demais"));
        const qsizetype start = m_offset;
        if (!has(2))
            return fail(start, QStringLiteral("início de objeto truncado"));
        // An object's name index has one byte, while those of properties and enum values have two.
        Result<QString> objectName = name(start + 1, quint8(m_data[m_offset + 1]));
        if (!objectName)
            return Failure{objectName.error()};
        m_offset += 2;
        FdObject object(objectName.value());
        m_columns.enter(object.name);
        // A row version holds column values in place of properties and children, so it has its own
        // loop, which also consumes the end byte.
        if (isRowVersion(object.name)) {
            if (Result<void> values = readRowValues(object, start); !values)
                return Failure{values.error()};
            return object;
        }

        for (;;) {
            if (!has(1))
                return fail(start, QStringLiteral("objeto '%1' sem fim").arg(object.name));
            // Neither token here means that the byte is the first, low one of a property's name
            // index, so it is not consumed.
            const quint8 token = quint8(m_data[m_offset]);
            if (token == kEndObject) {
                ++m_offset;
                break;
            }
            if (token == kBeginObject) {
                Result<FdObject> child = readObject(depth + 1, object.name);
                if (!child)
                    return child;
                // Every child of a table's row list is one of its rows.
                if (m_rowsAsSpans && object.name == u"RowList" && parentName == u"Table") {
                    if (Result<void> kept = keepSpan(object, child.value()); !kept)
                        return Failure{kept.error()};
                    continue;
                }
                object.addChild(std::move(child).value());
                continue;
            }
            if (Result<void> property = readProperty(object); !property)
                return Failure{property.error()};
        }
        m_columns.leave(object);
        return object;
    }

    // A row of a row list kept as where its values lie; its objects go.
    // A table beyond the reader's row cap stops the reading there.
    Result<void> keepSpan(FdObject &rowList, const FdObject &row)
    {
        // The entry is made with the first row, so a row list without rows keeps -1 in this mode
        // too.
        if (rowList.rowSpans < 0) {
            rowList.rowSpans = int(m_rowSpans.size());
            m_rowSpans.emplace_back();
        }
        std::vector<FdRowSpan> &spans = m_rowSpans[size_t(rowList.rowSpans)];
        // The cap counts each row list by itself: with 1000 allowed, the 1001st row makes the
        // whole reading fail.
        if (qsizetype(spans.size()) >= m_maximumRows)
            return Failure{QStringLiteral("A resposta do servidor traz mais de %1 linhas numa tabela, além do limite "
                                          "desta leitura.")
                               .arg(m_maximumRows)};
        const FdObject *version = rowValuesVersion(row);
        // A row with neither Current nor Original gets size -1, which differs from 0, a version
        // present but holding no values.
        spans.push_back(version ? FdRowSpan{version->encodedOffset, version->encodedSize} : FdRowSpan{});
        return {};
    }

    Result<void> readProperty(FdObject &object)
    {
        const qsizetype start = m_offset;
        if (!has(2))
            return fail(start, QStringLiteral("propriedade truncada"));
        Result<QString> propertyName = name(start, readLE<quint16>(m_data.constData() + m_offset));
        if (!propertyName)
            return Failure{propertyName.error()};
        m_offset += 2;
        // The stream gives neither type nor length with a property; both follow from the name. An
        // unknown one therefore cannot be stepped over and ends the reading.
        const std::optional<FdPropertyKind> kind = propertyKind(propertyName.value());
        if (!kind)
            return fail(start, QStringLiteral("propriedade desconhecida '%1'").arg(propertyName.value()));
        QVariant value;
        switch (*kind) {
        case FdPropertyKind::Boolean:
            if (!has(1))
                return fail(m_offset, QStringLiteral("valor de '%1' truncado").arg(propertyName.value()));
            value = m_data[m_offset] != 0;
            m_offset += 1;
            break;
        case FdPropertyKind::Int32:
        case FdPropertyKind::UInt32:
            if (!has(4))
                return fail(m_offset, QStringLiteral("valor de '%1' truncado").arg(propertyName.value()));
            value = *kind == FdPropertyKind::Int32 ? QVariant(readLE<qint32>(m_data.constData() + m_offset))
                                                   : QVariant(readLE<quint32>(m_data.constData() + m_offset));
            m_offset += 4;
            break;
        case FdPropertyKind::Enum: {
            if (!has(2))
                return fail(m_offset, QStringLiteral("valor de '%1' truncado").arg(propertyName.value()));
            Result<QString> enumValue = name(m_offset, readLE<quint16>(m_data.constData() + m_offset));
            if (!enumValue)
                return Failure{enumValue.error()};
            value = enumValue.value();
            m_offset += 2;
            break;
        }
        case FdPropertyKind::String: {
            if (!has(4))
                return fail(m_offset, QStringLiteral("valor de '%1' truncado").arg(propertyName.value()));
            const quint32 length = readLE<quint32>(m_data.constData() + m_offset);
            // The sum is made in 64 bits: in 32 bits a length of 4294967294 plus 4 would wrap to 2
            // and pass. The 4 is the length field, on which m_offset still stands.
            if (length % 2 != 0 || !has(4 + qint64(length)))
                return fail(m_offset, QStringLiteral("texto de '%1' com comprimento %2 inválido")
                                          .arg(propertyName.value())
                                          .arg(length));
            value = QString::fromUtf16(reinterpret_cast<const char16_t *>(m_data.constData() + m_offset + 4), length / 2);
            m_offset += 4 + length;
            break;
        }
        }
        object.addProperty(propertyName.value(), *kind, value);
        return {};
    }

    // Checks the values of a row version and keeps them encoded; they are
    // decoded only when the table's rows are asked for.
    Result<void> readRowValues(FdObject &version, qsizetype objectStart)
    {
        const qsizetype first = m_offset;
        // The view starts at the document's first byte so that m_offset serves as a position in
        // it, and stops before the dictionary.
        const QByteArrayView body(m_data.constData(), m_end);
        for (;;) {
            if (!has(1))
                return fail(objectStart, QStringLiteral("objeto '%1' sem fim").arg(version.name));
            if (quint8(m_data[m_offset]) == kEndObject)
                break;
            const qsizetype start = m_offset;
            if (!has(2))
                return fail(start, QStringLiteral("valor de linha truncado"));
            const int column = readLE<quint16>(m_data.constData() + m_offset);
            // The format decides how many bytes the value takes, so without a known column the
            // next pair could not be found.
            const FdValueFormat *format = m_columns.column(column);
            if (!format)
                return fail(start, QStringLiteral("coluna %1 inexistente na tabela").arg(column));
            m_offset += 2;
            if (Result<void> value = m_values.skip(body, m_offset, *format); !value)
                return fail(start, value.error());
        }
        // The span covers the pairs of column index and value without the end byte: from 100 with
        // the end byte at 130 the size is 30, and reading goes on at 131.
        version.encodedOffset = first;
        version.encodedSize = m_offset - first;
        ++m_offset;
        m_columns.leave(version);
        return {};
    }

    const QByteArray &m_data;
    FdValueCodec m_values;
    bool m_rowsAsSpans = false;
    qsizetype m_maximumRows = kUnlimitedRows;
    std::vector<std::vector<FdRowSpan>> m_rowSpans;
    QStringList m_dictionary;
    ColumnTracker m_columns;
    qsizetype m_offset = 0;
    qsizetype m_end = 0;
};

// One instance writes one document, since the dictionary keeps growing from call to call.
class Writer {
public:

    Result<QByteArray> write(const FdDocument &document)
    {
        m_source = &document;
        QByteArray body;
        // The body comes first because writing it fills the dictionary and its size fixes the
        // offset in the header: 100 bytes of body put the dictionary at 112.
        if (Result<void> root = writeObject(document.root, body); !root)
            return Failure{root.error()};
        QByteArray out("ADBS");
        appendLE(out, document.version);
        // Pads or cuts the padding to exactly two bytes, or the offset behind it would move.
        out.append(document.padding.leftJustified(2, '\0', true));
        appendLE(out, quint32(12 + body.size()));
        out.append(body);
        for (const QString &entry : m_dictionary) {
            appendLE(out, quint16(entry.size() * 2));
            out.append(reinterpret_cast<const char *>(entry.utf16()), entry.size() * 2);
        }
        return out;
    }

private:
    // Names get slots in order of first use and keep them, so the order of the calls shapes the
    // bytes written.
    int index(const QString &name)
    {
        if (const auto found = m_indexes.constFind(name); found != m_indexes.cend())
            return *found;
        // With slots 0 to 253 taken, the fillers get 254 and 255 and the new name 256. They stay
        // out of m_indexes, so no lookup leads to them.
        if (m_dictionary.size() == kEndObject) {
            // 254 and 255 are the token bytes: they never name a real object.
            m_dictionary << QStringLiteral("<end>") << QStringLiteral("<begin>");
        }
        const int assigned = int(m_dictionary.size());
        m_dictionary.append(name);
        m_indexes.insert(name, assigned);
        return assigned;
    }

    Result<void> writeObject(const FdObject &object, QByteArray &out)
    {
        const int objectIndex = index(object.name);
        // The index must fit one byte below the token values. Property names and enum values use
        // up slots too, so an object name first met late can fail here.
        if (objectIndex >= kEndObject)
            return Failure{QStringLiteral("o objeto '%1' não cabe no dicionário").arg(object.name)};
        out.append(char(kBeginObject));
        out.append(char(objectIndex));

        int child = 0;
        // Puts the children back between the properties: with positions 0, 2, 2 and three
        // properties the order is child, two properties, two children, last property. A child
        // without a recorded position counts as 0.
        auto writeChildrenAt = [&](int position) -> Result<void> {
            for (; child < int(object.children.size()) && object.childPositions.value(child) <= position; ++child)
                if (Result<void> written = writeObject(object.children[child], out); !written)
                    return written;
            return {};
        };
        for (int i = 0; i < object.properties.size(); ++i) {
            if (Result<void> children = writeChildrenAt(i); !children)
                return children;
            writeProperty(object.properties.at(i), out);
        }
        // Encoded values are copied as they stand, out of the source of the document being
        // written. Their column numbers refer to the table, not to the dictionary, so new name
        // slots do not affect them.
        if (object.encodedSize > 0)
            out.append(m_source->encodedValues(object));
        // Writes the children that follow the last property, whatever their position.
        if (Result<void> children = writeChildrenAt(std::numeric_limits<int>::max()); !children)
            return children;

        out.append(char(kEndObject));
        return {};
    }

    void writeProperty(const FdProperty &property, QByteArray &out)
    {
        if (property.kind == FdPropertyKind::Enum) {
            // For two new names with 10 slots taken, the value gets 10 and the property 11,
            // although the property's index is written first.
            const int valueIndex = index(property.value.toString()); // the value's slot comes first
            appendLE(out, quint16(index(property.name)));
            appendLE(out, quint16(valueIndex));
            return;
        }
        appendLE(out, quint16(index(property.name)));
        switch (property.kind) {
        case FdPropertyKind::Boolean:
            out.append(char(property.value.toBool() ? 1 : 0));
            break;
        case FdPropertyKind::Int32:
            appendLE(out, qint32(property.value.toInt()));
            break;
        case FdPropertyKind::UInt32:
            appendLE(out, quint32(property.value.toUInt()));
            break;
        case FdPropertyKind::String: {
            const QString text = property.value.toString();
            // The length is in bytes, as readProperty expects: two letters give 4.
            appendLE(out, quint32(text.size() * 2));
            out.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
            break;
        }
        case FdPropertyKind::Enum:
            break;
        }
    }

    const FdDocument *m_source = nullptr;
    QStringList m_dictionary;
    QHash<QString, int> m_indexes;
};

} // namespace

Result<FdDocument> readDocument(const QByteArray &data, const AnsiCodec &ansi)
{
    return Reader(data, ansi).read();
}

Result<FdDocument> readDocumentRows(const QByteArray &data, const AnsiCodec &ansi, qsizetype maximumRows)
{
    // The table rows come back only as spans, without row objects. writeDocument writes objects
    // and not spans, so it needs a document from readDocument or one built with its rows.
    return Reader(data, ansi, true, maximumRows).read();
}

Result<QByteArray> writeDocument(const FdDocument &document)
{
    return Writer().write(document);
}

} // namespace fv::wire
