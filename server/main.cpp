// fv-appserver: the reference application server, answering as the company's
// DataSnap server does so that the client can be run and tested end to end.
#include "appserver.h"
#include "backoffice.h"
#include "common/standardinput.h"
#include "demodata.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <csignal>
#include <optional>

using namespace fv;
using namespace fv::appserver;

namespace {

// Prints the whole command-line help to `err` and returns 2, so a caller can end with `return
// usage(err)` and make that the exit status. Across the commands, 2 means the command line or the
// password input was unusable, 1 means the work itself failed, and 0 means success.
int usage(QTextStream &err)
{
    err << "Uso:\n"
           "  fv-appserver seed --db ARQUIVO [--scale demo|large]\n"
           "  fv-appserver serve --db ARQUIVO [--port 8081] [--session-port 8082] [--host 127.0.0.1]\n"
           "                     [--layout new|old|plain] [--user U] [--password P | --password-stdin]\n"
           "                     [--session-user U] [--session-password P | --session-password-stdin]\n"
           "                     [--fault Classe.Metodo=delay:MS|error|drop|lose-answer|expire[@P][*N] ...]\n"
           "                     [--max-body BYTES] [--max-answer BYTES] [--statement-timeout MS]\n"
           "                     [--header-timeout MS] [--workers N] [--per-address N] [--first-key N]\n"
           "  fv-appserver admin --db ARQUIVO COMANDO ...\n"
        << "  --fault: @P deixa passar as P primeiras chamadas; *N limita a falha às N chamadas seguintes.\n"
           "  drop fecha a conexão sem executar o método; lose-answer executa o método e fecha sem resposta.\n"
        << "  --first-key: as chaves dos pedidos recebidos começam em N (8 dígitos, como as provisórias).\n"
        << "  As senhas podem vir também de FV_SERVER_PASSWORD e FV_SESSION_PASSWORD, ou da entrada\n"
           "  padrão (--password-stdin, --session-password-stdin: uma linha cada, na ordem das opções).\n"
        << backOfficeUsage();
    err.flush();
    return 2;
}

// Matches the name exactly, case included. An unknown name gives nullopt, which the option loop in
// `serve` uses both to reject a bad `--layout` value and to convert a good one.
std::optional<wire::ListLayout> layoutNamed(const QString &name)
{
    if (name == u"new")
        return wire::ListLayout::Newer;
    if (name == u"old")
        return wire::ListLayout::Older;
    if (name == u"plain")
        return wire::ListLayout::Plain;
    return std::nullopt;
}

// Builds the configuration from environment and options, opens the database, then runs the server
// until a stop signal arrives. The environment is read first, so a password given by option or
// standard input replaces it; when an option is repeated, the later value holds, except `--fault`,
// which collects.
int serve(const QStringList &args, QTextStream &out, QTextStream &err)
{
    ServerConfig config;
    QString databaseFile;
    // Passwords from the environment or standard input stay out of the process
    // list, where a command-line option is visible to every user of the machine.
    if (const QString password = qEnvironmentVariable("FV_SERVER_PASSWORD"); !password.isEmpty())
        config.methodCredentials.password = password;
    if (const QString password = qEnvironmentVariable("FV_SESSION_PASSWORD"); !password.isEmpty())
        config.sessionCredentials.password = password;
    for (int i = 0; i < args.size(); ++i) {
        const QString &option = args.at(i);
        // These two options take no value, so they are handled before the check that a value
        // follows. Each reads one line at the moment it is met: with `--session-password-stdin
        // --password-stdin` the first line is the session password and the second the method
        // password.
        if (option == u"--password-stdin" || option == u"--session-password-stdin") {
            const std::optional<QString> password = readLineOfInput();
            if (!password) {
                err << "Nenhuma senha recebida pela entrada padrão (" << option << ")." << Qt::endl;
                return 2;
            }
            (option == u"--password-stdin" ? config.methodCredentials : config.sessionCredentials).password = *password;
            continue;
        }
        // The remaining options are pairs, so an option standing last without its value ends in
        // the help text.
        if (i + 1 >= args.size())
            return usage(err);
        // Advances `i` past the value, so the next turn starts at the next option. A condition
        // placed beside an option name is its range check: `--workers 0` matches no branch and
        // falls to the final `usage`. A `--fault` text is first tried on a throwaway FaultPlan, so
        // a malformed one is refused here and not after the server has started.
        const QString &value = args.at(++i);
        if (option == u"--db")
            databaseFile = value;
        else if (option == u"--port")
            config.port = value.toInt();
        else if (option == u"--session-port")
            config.sessionPort = value.toInt();
        else if (option == u"--host")
            config.host = value;
        else if (option == u"--user")
            config.methodCredentials.user = value;
        else if (option == u"--password")
            config.methodCredentials.password = value;
        else if (option == u"--session-user")
            config.sessionCredentials.user = value;
        else if (option == u"--session-password")
            config.sessionCredentials.password = value;
        else if (option == u"--max-body" && value.toLongLong() > 0)
            config.maximumBodyBytes = value.toLongLong();
        else if (option == u"--max-answer" && value.toLongLong() > 0)
            config.database.answerBytes = value.toLongLong();
        else if (option == u"--statement-timeout" && value.toLongLong() > 0)
            config.database.statementTimeoutMs = value.toLongLong();
        else if (option == u"--header-timeout" && value.toInt() > 0)
            config.http.headerDeadlineMs = value.toInt();
        else if (option == u"--workers" && value.toInt() > 0)
            config.http.workers = value.toInt();
        else if (option == u"--per-address" && value.toInt() > 0)
            config.http.connectionsPerAddress = value.toInt();
        else if (option == u"--first-key" && value.toLongLong() > 0 && value.toLongLong() < 100'000'000)
            config.firstOrderKey = value.toLongLong();
        else if (option == u"--fault" && FaultPlan().add(value))
            config.faults.append(value);
        else if (option == u"--layout" && layoutNamed(value))
            config.layout = *layoutNamed(value);
        else
            return usage(err);
    }
    // Without `--db` there is nothing to serve; this is the one option with no usable default.
    if (databaseFile.isEmpty())
        return usage(err);

    auto database = ServerDatabase::open(databaseFile);
    if (!database) {
        err << database.error() << Qt::endl;
        return 1;
    }
    // Block the stop signals before any thread starts, then wait for one.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads started later inherit this mask. A SIGINT or SIGTERM therefore stays pending until
    // `sigwait` below takes it, where the default action would end the process before
    // `server.stop()` could run.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The opened database is moved into the server, so `database` must not be used after this
    // line.
    AppServer server(config, std::move(database).value());
    if (!server.start()) {
        err << "Não foi possível escutar em " << config.host << " nas portas " << config.port << " e "
            << config.sessionPort << Qt::endl;
        return 1;
    }
    // The ports come from the running server, not from `config`. `Qt::endl` flushes, so a program
    // reading this output through a pipe sees the line as soon as the server listens.
    out << "listening " << server.port() << ' ' << server.sessionPort() << Qt::endl;
    int received = 0;
    // Holds the main thread here while the server works. Either signal leads to the same orderly
    // stop, so `received` is not looked at.
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}

// Creates a new database and fills it with demonstration data; it refuses to touch files that
// already exist.
int seed(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const qsizetype db = args.indexOf(QStringLiteral("--db"));
    const qsizetype scaleAt = args.indexOf(QStringLiteral("--scale"));
    // `value()` gives an empty string past the end of the list. A trailing `--scale` thus yields a
    // scale that is neither demo nor large, and a trailing `--db` an empty file name; both end in
    // `usage` below.
    const QString scale = scaleAt >= 0 ? args.value(scaleAt + 1) : QStringLiteral("demo");
    if (db < 0 || args.value(db + 1).isEmpty() || (scale != u"demo" && scale != u"large"))
        return usage(err);
    const QString file = args.value(db + 1);
    // The database has a second file beside the one named, so both are checked before anything is
    // opened or created.
    for (const QString &path : {file, ServerDatabase::generalFileFor(file)})
        if (QFile::exists(path)) {
            err << "O arquivo já existe: " << path << Qt::endl;
            return 1;
        }
    auto database = ServerDatabase::open(file, true);
    if (!database) {
        err << database.error() << Qt::endl;
        return 1;
    }
    if (const Result<void> seeded = seedDatabase(*database.value(), scale == u"large" ? Scale::Large : Scale::Demo); !seeded) {
        err << seeded.error() << Qt::endl;
        return 1;
    }
    out << "Banco do servidor criado: " << file << Qt::endl;
    return 0;
}

int admin(const QStringList &args, QTextStream &out, QTextStream &err)
{
    // The positions are fixed here: `--db`, the file, then at least one word of the back office
    // command. `value(0)` also copes with an empty list, and the size check is what makes
    // `args.at(1)` valid below.
    if (args.value(0) != u"--db" || args.size() < 3)
        return usage(err);
    auto database = ServerDatabase::open(args.at(1));
    if (!database) {
        err << database.error() << Qt::endl;
        return 1;
    }
    // Everything after the file name goes on unchanged; the back office code parses it and returns
    // the text to print.
    const Result<QString> done = runBackOffice(*database.value(), args.mid(2));
    if (!done) {
        err << done.error() << Qt::endl;
        return 1;
    }
    out << done.value() << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Drops the program name, so the command is at index 0. With no arguments `value(0)` is empty,
    // matches no command and ends in `usage`.
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == u"serve")
        return serve(args.mid(1), out, err);
    if (args.value(0) == u"seed")
        return seed(args.mid(1), out, err);
    if (args.value(0) == u"admin")
        return admin(args.mid(1), out, err);
    return usage(err);
}
