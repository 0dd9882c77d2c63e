/*
 * Turns annotated schema text into table and index objects and keeps the program's own set in
 * memory. The parser works line by line: note comments set marks on a pending object, other lines
 * gather into a statement, and a line ending in a semicolon closes it. Marks therefore belong to
 * the next statement that closes.
 */
#include "store/localschema.h"

#include <QFile>
#include <QRegularExpression>

namespace fv::store {

QList<SchemaObject> parseSchema(const QString &text)
{
    static const QRegularExpression table(QStringLiteral(R"(^CREATE\s+TABLE\s+(\w+))"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression index(QStringLiteral(R"(^CREATE\s+(?:UNIQUE\s+)?INDEX\s+(\w+)\s+ON\s+(\w+))"),
                                          QRegularExpression::CaseInsensitiveOption);
    QList<SchemaObject> objects;
    SchemaObject pending;
    QStringList statement;
    for (const QString &line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("--"))) {
            const QString note = trimmed.mid(2).trimmed();
            if (note == u"base")
                pending.base = true;
            else if (note == u"server")
                pending.server = true;
            else if (note == u"device")
                pending.device = true;
            else if (note.startsWith(QLatin1String("aTabela:")))
                pending.cacheKey = note.mid(8).trimmed();
            // Comment lines of any kind stay out of the stored SQL, even between the lines of a
            // statement.
            continue;
        }
        if (trimmed.isEmpty() && statement.isEmpty())
            continue;
        statement.append(line);
        if (!trimmed.endsWith(u';'))
            continue;
        pending.sql = statement.join(u'\n').trimmed();
        // The text was just trimmed, so the last character is the closing semicolon.
        pending.sql.chop(1);
        statement.clear();
        if (const auto m = table.match(pending.sql); m.hasMatch()) {
            pending.kind = QStringLiteral("table");
            pending.name = pending.table = m.captured(1);
        } else if (const auto i = index.match(pending.sql); i.hasMatch()) {
            // "CREATE UNIQUE INDEX a ON b (c)" gives name "a" and table "b".
            pending.kind = QStringLiteral("index");
            pending.name = i.captured(1);
            pending.table = i.captured(2);
        }
        if (!pending.kind.isEmpty())
            objects.append(pending);
        // Runs for unmatched statements too, so their marks do not pass to the next object.
        pending = SchemaObject();
    }
    return objects;
}

const QList<SchemaObject> &localSchema()
{
    // Parsed on the first call only; the group order here sets the order of the objects.
    static const QList<SchemaObject> objects = [] {
        QList<SchemaObject> all;
        for (const char *group : {"synchronisation", "company", "salesperson", "customers", "products", "orders", "lookups"}) {
            QFile file(QStringLiteral(":/fv/schema/local/%1.sql").arg(QLatin1String(group)));
            if (file.open(QIODevice::ReadOnly))
                all.append(parseSchema(QString::fromUtf8(file.readAll())));
        }
        return all;
    }();
    return objects;
}

} // namespace fv::store
