// Peak memory of reading one large dataset answer (10 million rows of two
// columns, from the reference server on loopback), against the size of its
// inflated document: read row by row as `fvctl remote get-tabela` does, built
// into a row set as the small look-ups are, and refused by a row cap. Peak
// resident size only grows, so each reader runs in a process of its own.
#include "common/scriptedmessageservice.h"
#include "remote/clientmodule.h"
#include "serverprocess.h"
#include "wire/builtincredentials.h"
#include "wire/rowsetconversion.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

using namespace fv;

namespace {

constexpr qsizetype kRows = 10'000'000;

qint64 peakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

const QString kStatement = QStringLiteral("SELECT x, 'Cliente ' || x AS nome FROM (WITH RECURSIVE c(x) AS (SELECT 1 "
                                          "UNION ALL SELECT x + 1 FROM c LIMIT %1) SELECT x FROM c)")
                               .arg(kRows);

// One reader against the server at `port`; prints its figures.
int measure(const QString &reader, int port, QTextStream &out)
{
    ScriptedMessageService messages;
    remote::ConnectionSettings settings{
        "127.0.0.1", port, {wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword}, 600000, {}};
    settings.maxAnswerRows = 2 * kRows;
    remote::ClientModule module(settings, messages);
    remote::DownloadTimings timings;
    module.setDownloadTimings(&timings);
    const qint64 before = peakResidentBytes();
    qsizetype rows = 0;
    QString outcome;
    if (reader == u"rows") {
        wire::FdTableRows table = module.getTabelaRows(kStatement, false);
        while (table.next())
            rows += table.values().isEmpty() ? 0 : 1;
    } else if (reader == u"rowset") {
        rows = module.getTabela(kStatement, false).size();
    } else {
        try {
            module.getTabelaRows(kStatement, false, 1000);
        } catch (const remote::RemoteError &error) {
            outcome = QString::fromUtf8(error.what());
        }
    }
    const qint64 growth = peakResidentBytes() - before;
    const qint64 document = timings.largestDocumentBytes;
    const QString size = document ? QStringLiteral("inflated document %1 MB, peak growth %2 MB (%3 x the document)")
                                        .arg(document / 1e6, 0, 'f', 0)
                                        .arg(growth / 1e6, 0, 'f', 0)
                                        .arg(double(growth) / document, 0, 'f', 1)
                                  : QStringLiteral("peak growth %1 MB").arg(growth / 1e6, 0, 'f', 0);
    out << QString("%1: %2 rows, answer %3 MB, %4%5")
               .arg(reader)
               .arg(rows)
               .arg(timings.answerBytes / 1e6, 0, 'f', 0)
               .arg(size, outcome.isEmpty() ? QString() : QStringLiteral(": ") + outcome)
        << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() == 3)
        return measure(args.at(1), args.at(2).toInt(), out);

    QTemporaryDir dir;
    const QString file = dir.filePath("empresa.db");
    const QString program = QCoreApplication::applicationDirPath() + "/fv-appserver";
    if (QProcess::execute(program, {"seed", "--db", file}) != 0)
        qFatal("seeding the demo company failed");
    QProcess server;
    const int port = bench::startServer(server, program, file);
    for (const char *reader : {"rows", "rowset", "refused"}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), {QString::fromLatin1(reader), QString::number(port)});
        child.waitForFinished(-1);
    }
    server.terminate();
    server.waitForFinished();
    return 0;
}
