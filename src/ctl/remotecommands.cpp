/*
 * Talks to the remote server from the command line: a ping, a login, a table download and a call
 * of a catalogued method. Each command first runs its arguments through parse, which lays the
 * options over the configured defaults and leaves the rest as positionals. The method connection
 * and the session login have separate settings, but a user or password given as an option goes to
 * both. Results go to the output stream and complaints to the error stream; status 2 means the
 * request was refused before anything was sent, 1 a failure later on.
 */
#include "ctl/remotecommands.h"

#include "common/standardinput.h"
#include "ctl/consolemessages.h"
#include "remote/clientmodule.h"
#include "remote/login.h"
#include "remote/methodcatalogue.h"
#include "remote/remotesettings.h"
#include "remote/tabledownload.h"
#include "wire/fddump.h"
#include "wire/jsonwriter.h"

#include <QTextStream>

namespace fv::ctl {

namespace {

struct Options {
    remote::ConnectionSettings methods;
    remote::Login::Settings session;
    QStringList positional;
    bool json = false;
    QString segments;
    QString login;
};

// Options are applied from left to right over the settings, so the last one given wins. An empty
// result means the reason is already printed, and the caller just returns 2.
std::optional<Options> parse(const CommandContext &context, const QStringList &args)
{
    Options options;
    options.methods = remote::methodConnectionSettings(context.settings);
    options.session = remote::sessionSettings(context.settings); // FV_SERVER_PASSWORD included
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        const bool valued = arg == u"--server" || arg == u"--session-server" || arg == u"--user" || arg == u"--password"
                            || arg == u"--segmentos" || arg == u"--login";
        // Checked once for all the valued options, so that each args.at(++i) below has an element
        // to take.
        if (valued && i + 1 >= args.size()) {
            context.err << "Falta o valor de " << arg << Qt::endl;
            return std::nullopt;
        }
        if (arg == u"--server") {
            const QString value = args.at(++i);
            options.methods.host = value.section(u':', 0, 0);
            // The port is 8081 when none is given: "host:9000" gives 9000, while "host" has an
            // empty second section, which converts to 0 and selects the default.
            options.methods.port = value.section(u':', 1, 1).toInt() ? value.section(u':', 1, 1).toInt() : 8081;
        } else if (arg == u"--session-server") {
            // Kept whole, port included; unlike --server, it is not split here.
            options.session.server = args.at(++i);
        } else if (arg == u"--user") {
            // One user serves both the method connection and the session login; the two password
            // options do the same with the password.
            options.methods.credentials.user = options.session.loginWS = args.at(++i);
        } else if (arg == u"--password") {
            options.methods.credentials.password = options.session.senhaWS = args.at(++i);
        } else if (arg == u"--segmentos") {
            options.segments = args.at(++i);
        } else if (arg == u"--login") {
            options.login = args.at(++i);
        } else if (arg == u"--password-stdin") {
            const std::optional<QString> password = readLineOfInput();
            if (!password) {
                context.err << "Nenhuma senha recebida pela entrada padrão (--password-stdin)." << Qt::endl;
                return std::nullopt;
            }
            options.methods.credentials.password = options.session.senhaWS = *password;
        } else if (arg == u"--json") {
            options.json = true;
        } else {
            // An argument that matches no option is kept, not refused, which lets a value such as
            // -5 reach remoteCall as an input.
            options.positional.append(arg);
        }
    }
    return options;
}

// Runs a command body and turns a thrown failure into a message and exit code 1.
template <typename Body>
int guarded(const CommandContext &context, Body body)
{
    try {
        return body();
    } catch (const std::exception &error) {
        context.err << QString::fromUtf8(error.what()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << Qt::endl;
        return 1;
    }
}

} // namespace

// Asks the server for its platform name over the method connection; the session settings play no
// part.
int remotePing(const CommandContext &context, const QStringList &args)
{
    const auto options = parse(context, args);
    if (!options)
        return 2;
    ConsoleMessages messages(context.err);
    remote::DataSnapConnection connection(options->methods);
    const Result<wire::RestAnswer> answer = connection.call({QStringLiteral("DSAdmin"), QStringLiteral("GetPlatformName"), wire::Verb::Get, {}});
    // Two failures are told apart: here the call gave no answer at all, below the server answered
    // with something other than Ok and its own message is shown.
    if (!answer) {
        context.err << answer.error() << Qt::endl;
        return 1;
    }
    if (answer->kind != wire::RestAnswer::Kind::Ok) {
        context.err << answer->message << Qt::endl;
        return 1;
    }
    context.out << "online: " << answer->result.at(0).toString() << " (" << options->methods.host << ':'
                << options->methods.port << ")" << Qt::endl;
    return 0;
}

// Uses the session settings only. When doLogin returns false nothing is printed here, as the Login
// was handed the messages to report through.
int remoteLogin(const CommandContext &context, const QStringList &args)
{
    const auto options = parse(context, args);
    if (!options)
        return 2;
    ConsoleMessages messages(context.err);
    remote::Login login(options->session, messages);
    if (!login.doLogin())
        return 1;
    context.out << "sessão " << login.sessionId() << ", duração " << login.sessionDuracao() << " ms" << Qt::endl;
    return 0;
}

int remoteGetTabela(const CommandContext &context, const QStringList &args)
{
    const auto options = parse(context, args);
    if (!options)
        return 2;
    if (options->positional.isEmpty() || options->positional.size() > 2) {
        context.err << "Uso: fvctl remote get-tabela IDENTIFICADOR [ARGUMENTO] [--json] [--segmentos TEXTO] [--login LOGIN]"
                    << Qt::endl;
        return 2;
    }
    const std::optional<Tabela> tabela = tabelaNamed(options->positional.at(0));
    if (!tabela) {
        context.err << "Identificador desconhecido: " << options->positional.at(0) << Qt::endl;
        return 2;
    }
    // The body's return value is the exit status; a std::exception thrown while the statement is
    // built or the rows are read ends in guarded as status 1.
    return guarded(context, [&] {
        ConsoleMessages messages(context.err);
        remote::ClientModule module(options->methods, messages);
        // An omitted second argument reaches tableStatement as an empty string, since value(1)
        // does not fail past the end.
        const remote::TableStatement statement =
            remote::tableStatement(*tabela, options->positional.value(1), {options->segments, options->login});
        // Rows are decoded and written one at a time: the output never holds them all.
        wire::FdTableRows rows = module.getTabelaRows(statement.sql, statement.generalDatabase);
        const QList<wire::FdColumn> &columns = rows.columns();
        if (options->json) {
            wire::JsonWriter head(wire::JsonWriter::Style::Utf8);
            head.beginObject().key("statement").value(statement.sql).key("columns").beginArray();
            for (const wire::FdColumn &column : columns)
                head.beginObject()
                    .key("name")
                    .value(column.name)
                    .key("type")
                    .value(wire::typeName(column.type))
                    .endObject();
            // Only the columns array is closed. The object stays open so that the rows can be
            // appended by hand, and the "]}" after the loop closes both.
            head.endArray();
            context.out << QString::fromUtf8(head.text()) << ",\"rows\":[";
            // If reading fails partway, the JSON stays cut after the last row written and the
            // status is 1, so a consumer must check the status before using the text.
            for (bool first = true; rows.next(); first = false) {
                const QVariantList row = rows.values();
                wire::JsonWriter json(wire::JsonWriter::Style::Utf8);
                json.beginObject();
                for (int c = 0; c < columns.size(); ++c) {
                    json.key(columns.at(c).name);
                    wire::writeDumpValue(json, row.value(c), columns.at(c).type);
                }
                json.endObject();
                context.out << (first ? "" : ",") << QString::fromUtf8(json.text());
            }
            context.out << "]}" << Qt::endl;
            return 0;
        }
        context.out << statement.sql << Qt::endl;
        QStringList names;
        for (const wire::FdColumn &column : columns)
            names.append(column.name);
        context.out << names.join(u'\t') << Qt::endl;
        while (rows.next()) {
            // A null is spelled out as NULL, which keeps it distinct from an empty text.
            QStringList cells;
            for (const QVariant &value : rows.values())
                cells.append(value.isNull() ? QStringLiteral("NULL") : value.toString());
            context.out << cells.join(u'\t') << u'\n';
        }
        context.out << rows.size() << " linha(s)" << Qt::endl;
        return 0;
    });
}

// Takes Class.Method and then its inputs as texts, each converted to the type the catalogue
// declares for that position.
int remoteCall(const CommandContext &context, const QStringList &args)
{
    const auto options = parse(context, args);
    if (!options)
        return 2;
    const QString name = options->positional.value(0);
    // Split at the first dot, with double quotes dropped from the method part: Class."Method"
    // looks up Method in Class.
    const remote::CatalogueMethod *method = remote::findMethod(name.section(u'.', 0, 0), name.section(u'.', 1).remove(u'"'));
    if (!method) {
        context.err << "Método fora do catálogo: " << name << Qt::endl;
        return 2;
    }
    QList<wire::RestValue> inputs;
    using T = remote::CatalogueMethod::Type;
    for (int i = 1; i < options->positional.size(); ++i) {
        const QString &text = options->positional.at(i);
        // Positional 0 is the method's name, so argument i feeds input i - 1. For a surplus
        // argument value() gives a default entry instead of reading past the end, and the argument
        // still goes to callOf with the others.
        const T type = method->inputs.value(i - 1).type;
        // The word null is tested before the type, so it sends a null for any input, a text one
        // included. A type outside the four named below takes its argument as JSON already
        // written.
        if (text == u"null")
            inputs.append(std::monostate{});
        else if (type == T::Integer)
            inputs.append(text.toLongLong());
        else if (type == T::Double)
            inputs.append(text.toDouble());
        else if (type == T::Boolean)
            inputs.append(text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == u"1");
        else if (type == T::Text)
            inputs.append(text);
        else
            inputs.append(wire::JsonText{text.toUtf8()});
    }
    // A failure here comes before the connection is made, hence status 2 and not 1.
    const Result<wire::RestCall> call = remote::callOf(*method, inputs);
    if (!call) {
        context.err << call.error() << Qt::endl;
        return 2;
    }
    remote::DataSnapConnection connection(options->methods);
    const Result<wire::RestAnswer> answer = connection.call(call.value());
    if (!answer) {
        context.err << answer.error() << Qt::endl;
        return 1;
    }
    // The body is printed even when the server answered with an error; only the status tells the
    // two apart.
    context.out << QString::fromUtf8(answer->body) << Qt::endl;
    return answer->kind == wire::RestAnswer::Kind::Ok ? 0 : 1;
}

} // namespace fv::ctl
