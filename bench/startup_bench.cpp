// Cold start to the main window with 100 000 customers in the database, and
// the time of the database optimisation on that file.
//
//   fv-bench-startup                 the Linux build's harness beside this program
//   fv-bench-startup --wine FOLDER   the Windows harness in FOLDER (the installed
//                                    program's folder) under Wine, in WINEPREFIX
#include "shell/databasemaintenance.h"
#include "store/localdatabase.h"
#include "store/passwords.h"
#include "store/settings.h"
#include "store/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace fv;

namespace {

constexpr int kCustomers = 100'000;
// An odd count, so the median is a time that was really measured.
constexpr int kRuns = 5;

// Expects a newly created database: the small tables filled first must already exist, while cp
// must not, because it is created here without IF NOT EXISTS.
void fillDatabase(store::Database &db)
{
    db.execute(u"INSERT INTO empresas (Codigo, Empresa, filial) VALUES ('010', 'Vesmarino Ltda', '00')");
    db.execute(u"INSERT INTO parametros (filial) VALUES ('00')");
    // Login and password have to match FV_BENCH_USER and FV_BENCH_PASSWORD set in main, which hold
    // the password in plain text while the table gets its hash.
    db.execute(u"INSERT INTO usuarios (login, senha) VALUES ('ana', ?)", {store::hashPassword("segredo")});
    db.execute(u"INSERT INTO vendedor (Codigo, PermiteAcessoKTR_FV, SyncObrigatoria) VALUES ('007', 'Sim', 'Não')");
    db.execute(u"INSERT INTO vendedorsegmento (Vendedor, ID_Segmento) VALUES ('007', '01')");
    // The 'cp' in this row is the name of the table created next; rename both together.
    db.execute(u"INSERT INTO controlecache VALUES ('_CLIENTES', '2026-12-01 00:00:00', 'cp', 5)");
    // The insert below names no columns, so its 23 values follow this column order. Adding or
    // moving a column here means changing the placeholders and the value list too.
    db.executeScript(u"CREATE TABLE cp (Codigo TEXT PRIMARY KEY, Nome TEXT, Fantasia TEXT, CNPJ TEXT, IE TEXT, "
                     u"Endereco TEXT, Numero TEXT, Complemento TEXT, Bairro TEXT, Cidade TEXT, UF TEXT, CEP TEXT, "
                     u"Tel TEXT, Email TEXT, Segmento TEXT, Vendedor TEXT, TabelaPreco TEXT, LimiteCredito REAL, "
                     u"Desconto REAL, Situacao TEXT, Cliente TEXT, DHUA TEXT, Obs TEXT);"
                     u"CREATE INDEX cp_nome ON cp (Nome); CREATE INDEX cp_cnpj ON cp (CNPJ);");
    // One transaction spans all the inserts; otherwise each of the 100 000 rows would be committed
    // on its own.
    store::Transaction tx(db);
    // The global generator is not seeded here, so numbers and credit limits differ from one
    // benchmark run to the next. Repeated CNPJ values do no harm, as cp_cnpj is not a unique
    // index.
    auto *random = QRandomGenerator::global();
    for (int i = 0; i < kCustomers; ++i) {
        // Runs from "000001" to "100000". The fixed width keeps text order equal to numeric order
        // up to 999 999 customers.
        const QString code = QString::number(i + 1).rightJustified(6, u'0');
        db.execute(u"INSERT INTO cp VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {code, QStringLiteral("Cliente %1 Comércio de Alimentos Ltda").arg(code),
                    QStringLiteral("Mercado %1").arg(code), QString(QString::number(random->bounded(1000000000)) + "000190"),
                    QString::number(random->bounded(100000000)), QStringLiteral("Rua das Palmeiras"),
                    QString::number(random->bounded(2000)), QString(), QStringLiteral("Centro"),
                    QStringLiteral("Belo Horizonte"), QStringLiteral("MG"), QStringLiteral("30110-000"),
                    QStringLiteral("(31) 3333-0000"), QStringLiteral("compras%1@exemplo.com.br").arg(code),
                    QString::number(1 + i % 4), QStringLiteral("007"), QStringLiteral("1"),
                    random->bounded(50000.0), 0.0, QStringLiteral("Ativo"), QStringLiteral("True"),
                    QStringLiteral("2026-12-01 10:00:00"), QString()});
    }
    tx.commit();
}

// Milliseconds of wall-clock time.
struct Figures {
    qint64 min, median, max;
};

// Times the whole life of the process, from before its creation until it exits, so the program
// must quit by itself once it has reached the point being measured. The runs follow one another,
// and a non-zero exit code ends the benchmark instead of giving a figure.
Figures timeProcess(const QString &program, const QStringList &args, const QProcessEnvironment &environment)
{
    QList<qint64> times;
    for (int run = 0; run < kRuns; ++run) {
        QProcess process;
        process.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        process.start(program, args);
        process.waitForFinished(60'000);
        times.append(clock.elapsed());
        if (process.exitCode() != 0)
            qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    }
    std::sort(times.begin(), times.end());
    // With five sorted times such as 400, 410, 430, 450 and 900, index 5 / 2 = 2 gives the median
    // 430, which the slow run does not shift.
    return {times.first(), times[times.size() / 2], times.last()};
}

// How the harness is started: natively, or the Windows one through Wine, which
// takes the data folder as a Windows path on its Z: drive (the Unix root).
struct Harness {
    QString program;
    // Go before any other argument: under Wine this is the .exe that wine has to run, natively it
    // is empty.
    QStringList firstArguments;
    bool wine = false;

    QString path(const QString &unixPath) const
    {
        // Under Wine "/tmp/x/home" becomes "Z:\tmp\x\home". The copy is needed because replace()
        // changes the string in place.
        return wine ? QStringLiteral("Z:") + QString(unixPath).replace(u'/', u'\\') : unixPath;
    }
};

// "--wine" as the last argument, with no folder after it, falls back to the native harness.
Harness harnessFrom(const QStringList &arguments)
{
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--wine")); at >= 0 && at + 1 < arguments.size())
        return {QStringLiteral("wine"), {QDir(arguments.at(at + 1)).filePath("fv-startup-harness.exe")}, true};
    return {QCoreApplication::applicationDirPath() + "/fv-startup-harness", {}, false};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const Harness harness = harnessFrom(QCoreApplication::arguments());
    // The wine test must come first: natively firstArguments is empty and first() may not be
    // called on it.
    if (harness.wine && !QFileInfo::exists(harness.firstArguments.first()))
        qFatal("no %s", qPrintable(harness.firstArguments.first()));
    // Holds both databases and the configuration folder, and is deleted with its contents when
    // main returns.
    QTemporaryDir dir;
    const QString home = dir.filePath("home");
    const QString database = home + "/DB/fvdb.3db";
    auto settings = store::Settings::openFile(dir.filePath("unused.ini"));
    {
        // The inner scope drops this handle before the file size is read and the harness starts on
        // the same file.
        auto db = store::openLocalDatabase(database, store::databaseKey(*settings));
        fillDatabase(*db.value());
    }
    out << "database: " << kCustomers << " customers, " << QFileInfo(database).size() / (1024 * 1024) << " MiB"
        << Qt::endl;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only this path is translated for Wine; the configuration folder below stays a Unix path.
    environment.insert("FV_HOME", harness.path(home));
    environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    // A platform chosen by the caller wins; without one the harness needs no display.
    environment.insert("QT_QPA_PLATFORM", environment.value("QT_QPA_PLATFORM", "offscreen"));
    environment.insert("FV_BENCH_USER", "ana");
    environment.insert("FV_BENCH_PASSWORD", "segredo");

    // The main window logs in to the session service in the background: give it
    // the reference server on loopback, as the run command does.
    const QString serverBinary = QCoreApplication::applicationDirPath() + "/fv-appserver";
    // Blocks until seeding has ended, so the server below opens a finished database.
    QProcess::execute(serverBinary, {"seed", "--db", dir.filePath("servidor.db")});
    QProcess server;
    server.start(serverBinary, {"serve", "--db", dir.filePath("servidor.db"), "--port", "0", "--session-port", "0"});
    server.waitForReadyRead(10'000);
    const QStringList ports = QString::fromLatin1(server.readLine()).split(u' ');
    environment.insert("FV_SERVER", QString("127.0.0.1:%1:%2").arg(ports.value(1), ports.value(2).trimmed()));

    // Same program, environment and number of runs as the real start, so the ratio shows what the
    // application adds to a bare Qt window.
    const Figures baseline = timeProcess(harness.program, harness.firstArguments + QStringList{"--baseline"}, environment);
    const Figures start = timeProcess(harness.program, harness.firstArguments, environment);
    if (harness.wine)
        out << "under Wine: " << harness.firstArguments.first() << Qt::endl;
    out << QString("cold start to main window: min %1 ms, median %2 ms, max %3 ms (target < 1000 ms)")
               .arg(start.min).arg(start.median).arg(start.max) << Qt::endl;
    out << QString("empty Qt window start (baseline): median %1 ms; ratio %2")
               .arg(baseline.median).arg(double(start.median) / double(baseline.median), 0, 'f', 2) << Qt::endl;

    // Stopped before the database timings so that it does not compete with them, and waited for so
    // that its files are no longer in use when the folder is removed.
    server.terminate();
    server.waitForFinished();

    auto db = store::openLocalDatabase(database, store::databaseKey(*settings));
    QElapsedTimer clock;
    clock.start();
    const qint64 readStart = clock.elapsed();
    // Runs before the optimisation, so it reads the file as the load and the harness runs left it.
    const qint64 rows = db.value()->scalar(u"SELECT count(*) FROM (SELECT * FROM cp)").toLongLong();
    const qint64 scan = clock.elapsed() - readStart;
    const qint64 optimiseStart = clock.elapsed();
    shell::optimizeDatabase(*db.value());
    const qint64 optimise = clock.elapsed() - optimiseStart;
    // The scan time is raised to at least 1 ms to avoid dividing by zero: 800 ms against a scan of
    // 0 ms prints a ratio of 800.0.
    out << QString("\"Otimar Banco de Dados\" (VACUUM + ANALYZE): %1 ms; full scan of %2 customers (baseline): %3 ms; "
                   "ratio %4")
               .arg(optimise).arg(rows).arg(scan).arg(double(optimise) / double(std::max<qint64>(scan, 1)), 0, 'f', 1)
        << Qt::endl;
    return 0;
}
