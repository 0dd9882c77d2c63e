// Downloads "_CLIENTES" of the large demo company from the reference server on
// loopback into a row set, end to end, next to decoding the same answer alone.
#include "appserver.h"
#include "common/scriptedmessageservice.h"
#include "demodata.h"
#include "remote/clientmodule.h"
#include "remote/tabledownload.h"
#include "wire/datasetlist.h"
#include "wire/decoding.h"
#include "wire/rowsetconversion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>

using namespace fv;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString file = dir.filePath("empresa.db");
    {
        auto database = appserver::ServerDatabase::open(file, true).value();
        appserver::seedDatabase(*database, appserver::Scale::Large);
    }
    appserver::ServerConfig config;
    config.port = 0;
    config.sessionPort = 0;
    appserver::AppServer server(config, appserver::ServerDatabase::open(file).value());
    server.start();

    ScriptedMessageService messages;
    const remote::ConnectionSettings settings{"127.0.0.1", server.port(),
                                              {wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword}, 600000, {}};
    remote::ClientModule module(settings, messages);
    const remote::DownloadContext context{"\"1\", \"2\"", {}};

    // End to end: statement, HTTP, the server building its answer, decoding, rows.
    qint64 endToEnd = std::numeric_limits<qint64>::max();
    qsizetype rows = 0;
    for (int run = 0; run < 2; ++run) {
        QElapsedTimer clock;
        clock.start();
        rows = remote::getTabela(module, Tabela::_CLIENTES, "002", context).size();
        endToEnd = std::min(endToEnd, clock.nsecsElapsed());
    }

    // The same answer decoded alone.
    const remote::TableStatement statement = remote::tableStatement(Tabela::_CLIENTES, "002", context);
    remote::DataSnapConnection connection(settings);
    const QByteArray body =
        connection.call({"TdmLookUps", "GetTabela", wire::Verb::Get, {statement.sql, false}}).value().body;
    qint64 decodeOnly = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        const QJsonArray result = QJsonDocument::fromJson(body).object().value("result").toArray();
        const auto datasets = wire::readDataSetList(result.at(0));
        const store::RowSet decoded = wire::toRowSet(wire::tablesOfPayload(datasets.value().at(0).payload).value().at(0));
        decodeOnly = std::min(decodeOnly, clock.nsecsElapsed());
        rows = decoded.size();
    }
    server.stop();

    const double endToEndRate = rows / (endToEnd / 1e9);
    const double decodeRate = rows / (decodeOnly / 1e9);
    out << QString("_CLIENTES (large, seller 002): %1 rows, answer %2 MB").arg(rows).arg(body.size() / 1e6, 0, 'f', 1)
        << Qt::endl;
    out << QString("end to end: %1 ms, %2 rows/s").arg(endToEnd / 1e6, 0, 'f', 0).arg(endToEndRate, 0, 'f', 0) << Qt::endl;
    out << QString("decode only: %1 ms, %2 rows/s").arg(decodeOnly / 1e6, 0, 'f', 0).arg(decodeRate, 0, 'f', 0) << Qt::endl;
    out << QString("end-to-end rate / decode-only rate: %1 (target >= 0.5)").arg(endToEndRate / decodeRate, 0, 'f', 2)
        << Qt::endl;
    return 0;
}
