// Downloads "_CLIENTES" of the large demo company from the reference server on
// loopback into a row set, end to end, next to decoding the same answer alone.
// The server runs in its own process, as it would in use.
#include "common/scriptedmessageservice.h"
#include "remote/clientmodule.h"
#include "remote/tabledownload.h"
#include "serverprocess.h"
#include "wire/builtincredentials.h"
#include "wire/datasetlist.h"
#include "wire/decoding.h"
#include "wire/rowsetconversion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

using namespace fv;

namespace {

constexpr int kRuns = 5;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString file = dir.filePath("empresa.db");
    const QString program = QCoreApplication::applicationDirPath() + "/fv-appserver";
    if (QProcess::execute(program, {"seed", "--db", file, "--scale", "large"}) != 0)
        qFatal("seeding the large demo company failed");
    QProcess server;
    const int port = bench::startServer(server, program, file);

    ScriptedMessageService messages;
    const remote::ConnectionSettings settings{"127.0.0.1", port,
                                              {wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword}, 600000, {}};
    remote::ClientModule module(settings, messages);
    const remote::DownloadContext context{"\"1\", \"2\"", {}};

    // End to end: statement, HTTP, the server building its answer, decoding, rows.
    qint64 endToEnd = std::numeric_limits<qint64>::max();
    qsizetype rows = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        const store::RowSet downloaded = remote::getTabela(module, Tabela::_CLIENTES, "002", context);
        endToEnd = std::min(endToEnd, clock.nsecsElapsed()); // before the rows are freed, as below
        rows = downloaded.size();
    }

    // The same answer decoded alone.
    const remote::TableStatement statement = remote::tableStatement(Tabela::_CLIENTES, "002", context);
    remote::DataSnapConnection connection(settings);
    const QByteArray body =
        connection.call({"TdmLookUps", "GetTabela", wire::Verb::Get, {statement.sql, false}}).value().body;
    // The server building and sending its answer, with no decoding after it.
    qint64 serverAndTransfer = std::numeric_limits<qint64>::max();
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        connection.call({"TdmLookUps", "GetTabela", wire::Verb::Get, {statement.sql, false}}).value();
        serverAndTransfer = std::min(serverAndTransfer, clock.nsecsElapsed());
    }
    qint64 decodeOnly = std::numeric_limits<qint64>::max();
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        const QJsonArray result = QJsonDocument::fromJson(body).object().value("result").toArray();
        const auto datasets = wire::readDataSetList(result.at(0));
        const store::RowSet decoded = wire::toRowSet(wire::tablesOfPayload(datasets.value().at(0).payload).value().at(0));
        decodeOnly = std::min(decodeOnly, clock.nsecsElapsed());
        rows = decoded.size();
    }
    server.terminate();
    server.waitForFinished();

    const double endToEndRate = rows / (endToEnd / 1e9);
    const double decodeRate = rows / (decodeOnly / 1e9);
    out << QString("_CLIENTES (large, seller 002): %1 rows, answer %2 MB").arg(rows).arg(body.size() / 1e6, 0, 'f', 1)
        << Qt::endl;
    out << QString("end to end: %1 ms, %2 rows/s").arg(endToEnd / 1e6, 0, 'f', 0).arg(endToEndRate, 0, 'f', 0) << Qt::endl;
    out << QString("of which the server's answer and HTTP: %1 ms").arg(serverAndTransfer / 1e6, 0, 'f', 0) << Qt::endl;
    out << QString("decode only: %1 ms, %2 rows/s").arg(decodeOnly / 1e6, 0, 'f', 0).arg(decodeRate, 0, 'f', 0) << Qt::endl;
    out << QString("end-to-end rate / decode-only rate: %1 (target >= 0.5)").arg(endToEndRate / decodeRate, 0, 'f', 2)
        << Qt::endl;
    return 0;
}
