/*
 * Reads dataset payloads from files and turns them into a readable dump or a newly written binary
 * document, or builds such a document from a dump. Each command checks its argument count, reads
 * the input whole and passes it through a chain of Result values that stops at the first failure.
 * Wrong usage gives exit code 2, a failed step 1 and success 0. The code page and the inflation
 * limit come from the settings through wireSettings.
 */
#include "ctl/payloadcommands.h"

#include "store/settings.h"
#include "wire/datasetlist.h"
#include "wire/decoding.h"
#include "wire/fddump.h"
#include "wire/fdreader.h"
#include "wire/payload.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTextStream>

namespace fv::ctl {

namespace {

struct WireSettings {
    wire::AnsiCodec ansi;
    wire::PayloadLimits limits;
};

// Starts from the default limits and replaces the inflated size when the setting parses as a whole
// number above zero: 5000 becomes the maximum in bytes, while 0, -1 or abc leave the default.
WireSettings wireSettings(const store::Settings &settings)
{
    WireSettings result{wire::AnsiCodec(settings.text(store::keys::serverCodePage, QStringLiteral("windows-1252"))), {}};
    bool ok = false;
    const qint64 limit = settings.text(store::keys::payloadLimit).toLongLong(&ok);
    if (ok && limit > 0)
        result.limits.maximumInflatedBytes = limit;
    return result;
}

Result<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{QStringLiteral("Não foi possível ler \"%1\": %2").arg(path, file.errorString())};
    return file.readAll();
}

Result<void> writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed or short
    // write leaves an existing target as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return Failure{QStringLiteral("Não foi possível gravar \"%1\": %2").arg(path, file.errorString())};
    return {};
}

Result<QList<wire::FdTable>> tablesOfPayload(const QByteArray &text, const WireSettings &settings)
{
    return wire::tablesOfPayload(text, settings.ansi, settings.limits);
}

// A binary document, a payload text, or a saved DataSnap answer in any layout.
Result<QList<wire::FdTable>> loadTables(const QByteArray &bytes, const WireSettings &settings)
{
    if (bytes.startsWith("ADBS"))
        return tablesOfPayload(bytes, settings);
    // Trimming serves this test alone, so a saved answer may begin with blank lines. What does not
    // start with a brace goes on with its bytes unchanged.
    if (!bytes.trimmed().startsWith('{'))
        return tablesOfPayload(bytes, settings);

    QJsonParseError parseError{};
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Failure{QStringLiteral("JSON inválido: %1 (posição %2)").arg(parseError.errorString()).arg(parseError.offset)};
    const QJsonObject answer = json.object();
    // Tested before the lists are taken, so a saved server error is reported as one and does not
    // pass for an answer without tables.
    if (answer.contains(QLatin1String("error")))
        return Failure{QStringLiteral("A resposta guardada é um erro do servidor: ") + answer.value(QLatin1String("error")).toString()};
    // An object without "result" is treated as a list holding just itself, so one loop serves both
    // layouts. A "result" that is not an array becomes an empty list and gives no tables.
    const QJsonArray lists = answer.contains(QLatin1String("result")) ? answer.value(QLatin1String("result")).toArray()
                                                                      : QJsonArray{answer};
    QList<wire::FdTable> tables;
    for (const QJsonValue &list : lists) {
        if (!list.isObject())
            continue; // out parameters and plain results carry no dataset
        Result<QList<wire::NamedPayload>> datasets = wire::readDataSetList(list);
        if (!datasets)
            return Failure{datasets.error()};
        for (const wire::NamedPayload &dataset : datasets.value()) {
            // One unreadable dataset fails the whole load, even after others were read; its name
            // goes into the message to show which one it was.
            Result<QList<wire::FdTable>> read = tablesOfPayload(dataset.payload, settings);
            if (!read)
                return Failure{QStringLiteral("Dataset \"%1\": %2").arg(dataset.name, read.error())};
            tables.append(read.value());
        }
    }
    return tables;
}

// Returns the exit code 1 so that a caller can print the error and leave in one statement.
int report(const CommandContext &context, const QString &error)
{
    context.err << error << Qt::endl;
    return 1;
}

// The count must match exactly, so a surplus word is refused too. After a true result the callers
// can use args.at without checking.
bool usage(const CommandContext &context, const QStringList &args, int count, const char *form)
{
    if (args.size() == count)
        return true;
    context.err << "Uso: fvctl payload " << form << Qt::endl;
    return false;
}

int saveDocument(const CommandContext &context, const wire::FdDocument &document, const QString &path)
{
    // The document is built in memory before the target is opened, so a conversion error does not
    // touch the file.
    const Result<QByteArray> written = wire::writeDocument(document);
    if (!written)
        return report(context, written.error());
    if (const Result<void> saved = writeFile(path, written.value()); !saved)
        return report(context, saved.error());
    return 0;
}

} // namespace

int dumpPayload(const CommandContext &context, const QStringList &args)
{
    if (!usage(context, args, 1, "dump ARQUIVO"))
        return 2;
    const Result<QByteArray> bytes = readFile(args.at(0));
    if (!bytes)
        return report(context, bytes.error());
    const Result<QList<wire::FdTable>> tables = loadTables(bytes.value(), wireSettings(context.settings));
    if (!tables)
        return report(context, tables.error());
    context.out << QString::fromUtf8(wire::dumpTables(tables.value()));
    context.out.flush();
    return 0;
}

int recodePayload(const CommandContext &context, const QStringList &args)
{
    if (!usage(context, args, 2, "recode ENTRADA SAIDA"))
        return 2;
    const WireSettings settings = wireSettings(context.settings);
    const Result<QByteArray> bytes = readFile(args.at(0));
    if (!bytes)
        return report(context, bytes.error());
    // The payload is unpacked, parsed into a document and serialized again. The limit on inflated
    // bytes applies in this first step, the code page in the next.
    const Result<QByteArray> document = wire::decodePayload(bytes.value(), settings.limits);
    if (!document)
        return report(context, document.error());
    const Result<wire::FdDocument> read = wire::readDocument(document.value(), settings.ansi);
    if (!read)
        return report(context, read.error());
    return saveDocument(context, read.value(), args.at(1));
}

int encodePayload(const CommandContext &context, const QStringList &args)
{
    if (!usage(context, args, 2, "encode JSON SAIDA"))
        return 2;
    const Result<QByteArray> json = readFile(args.at(0));
    if (!json)
        return report(context, json.error());
    const Result<QList<wire::FdTable>> tables = wire::tablesFromDump(json.value());
    if (!tables)
        return report(context, tables.error());
    const Result<wire::FdDocument> document = wire::documentOf(tables.value(), 15, wireSettings(context.settings).ansi);
    if (!document)
        return report(context, document.error());
    // The serialized document goes to the file as it is, with no text encoding around it, just as
    // recodePayload does.
    return saveDocument(context, document.value(), args.at(1));
}

} // namespace fv::ctl
