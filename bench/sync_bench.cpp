// The initial master-data load of the large demo company on loopback (the
// server in its own process) into a new encrypted local database, next to a
// bare SQLite insert of the same rows into the same kind of file, and the
// load's peak memory next to the size of its largest decoded answer.
#include "common/scriptedmessageservice.h"
#include "remote/clientmodule.h"
#include "remote/tabledownload.h"
#include "serverprocess.h"
#include "store/database.h"
#include "store/localdatabase.h"
#include "store/maindatamodule.h"
#include "store/programpaths.h"
#include "store/settings.h"
#include "store/statement.h"
#include "store/transaction.h"
#include "sync/structureupdate.h"
#include "sync/tableupdate.h"
#include "sync/updateobserver.h"
#include "wire/builtincredentials.h"
#include "wire/restframing.h"
#include "wire/rowsetconversion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <curl/curl.h>
#include <sqlite3.h>
#include <variant>
#include <vector>

using namespace fv;

namespace {

// Finds the line of /proc/self/status that begins with field and returns its first number. "VmRSS:
// 20480 kB" gives 20480, because the label is cut, the padding trimmed and the unit split off.
// Pass the colon as part of field, or it ends up in the number. Without a matching line the result
// is -1.
qint64 statusKiB(const char *field)
{
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Times each table's writing: from its "Atualizando Tabela" line to its "OK".
struct TimingObserver : sync::UpdateObserver {
    // main starts it just before the load and also reads the load's total from it, so the writing
    // time and the total share one origin.
    QElapsedTimer clock;
    // writeStart is -1 while no table is being written. rows adds up the counts announced in the
    // observer's lines; it is not counted in the database.
    qint64 writeStart = -1, writeNanoseconds = 0, rows = 0;
    void addObs(const QString &line) override
    {
        // The bracketed number is the table's row count: "Atualizando Tabela _CLIENTES [1500]"
        // adds 1500 to rows. The anchors keep longer messages that merely contain these words from
        // matching.
        static const QRegularExpression loading(QStringLiteral(R"(^Atualizando Tabela \S+ \[(\d+)\]$)"));
        if (const QRegularExpressionMatch match = loading.match(line); match.hasMatch()) {
            rows += match.captured(1).toLongLong();
            // A second loading line before any "OK" restarts the interval, so the time since the
            // first one is not counted as writing.
            writeStart = clock.nsecsElapsed();
        } else if (line == u"OK" && writeStart >= 0) {
            writeNanoseconds += clock.nsecsElapsed() - writeStart;
            // Closing the interval makes a later "OK" from some other step count for nothing,
            // until the next loading line opens a new one.
            writeStart = -1;
        }
    }
    void showTable(const QString &) override {}
    void overallProgress(int, int, const QString &) override {}
    void tableProgress(int, int) override {}
};

// A value as SQLite holds it, read back before the bare insert so that it
// binds with no conversion.
using RawValue = std::variant<std::monostate, qint64, double, QByteArray, std::pair<QByteArray, int>>;

// One table as plain data, enough to create it again in another file and fill it. Only tables with
// at least one row are kept in this form.
struct RawTable {
    QString create;
    QStringList indexes;
    // Also the row stride of values, so it must match the number of placeholders in insert.
    int columns = 0;
    QString insert;
    // All rows one after the other in a flat list: with 3 columns, row 2 (from 0) column 1 is at
    // index 2 * 3 + 1 = 7.
    std::vector<RawValue> values;
};

// Copies all non-empty tables into memory, so that the later insert reads no database while it is
// timed. rowCount is added to, not reset, so the caller starts it at zero. It covers whatever
// tables the database holds, and the bare rate is computed from this count.
std::vector<RawTable> readBack(store::Database &db, qint64 &rowCount)
{
    std::vector<RawTable> tables;
    // SQLite reserves names beginning with sqlite_ for itself and refuses to create such tables,
    // so they must not reach bareInsert.
    const store::RowSet names =
        db.query(u"SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    for (int t = 0; t < names.size(); ++t) {
        const QString name = names.value(t, 0).toString();
        RawTable table;
        table.create = names.value(t, 1).toString();
        // Indexes that SQLite makes for PRIMARY KEY and UNIQUE have a NULL sql. The table's own
        // CREATE statement brings them back, so only explicit indexes are collected.
        const store::RowSet indexes = db.query(
            u"SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL", {name});
        for (int i = 0; i < indexes.size(); ++i)
            table.indexes.append(indexes.value(i, 0).toString());
        store::Statement select(db.handle(), QStringLiteral("SELECT * FROM \"%1\"").arg(name));
        table.columns = select.columnCount();
        while (select.step()) {
            ++rowCount;
            for (int c = 0; c < table.columns; ++c) {
                // The storage class is asked for every value, not once per column, since SQLite
                // lets rows of one column hold different types.
                switch (select.storage(c)) {
                case store::Statement::Storage::Null:
                    table.values.emplace_back(std::monostate{});
                    break;
                case store::Statement::Storage::Integer:
                    table.values.emplace_back(select.integer(c));
                    break;
                case store::Statement::Storage::Real:
                    table.values.emplace_back(select.real(c));
                    break;
                case store::Statement::Storage::Text:
                    // The bytes must outlive the statement: SQLite keeps a column's text only
                    // until the next step.
                    table.values.emplace_back(select.textBytes(c).toByteArray());
                    break;
                case store::Statement::Storage::Blob:
                    // The pair only gives blobs a type of their own in the variant, apart from
                    // text, which is also a QByteArray. The 0 is never read; bareInsert looks at
                    // the first member alone.
                    table.values.emplace_back(std::pair{select.column(c).toByteArray(), 0});
                    break;
                }
            }
        }
        // A table without rows is left out altogether, so the bare file does not even create it.
        // The row count is the same either way.
        if (table.values.empty())
            continue;
        // Three columns give INSERT INTO "name" VALUES (?,?,?). No column names are needed because
        // the values are in SELECT * order and the table is created from the same SQL.
        table.insert = QStringLiteral("INSERT INTO \"%1\" VALUES (%2)")
                           .arg(name, QStringList(table.columns, QStringLiteral("?")).join(u','));
        tables.push_back(std::move(table));
    }
    return tables;
}

// Every row into its table with one prepared statement per table, all in one transaction.
qint64 bareInsert(store::Database &db, const std::vector<RawTable> &tables)
{
    // Tables and indexes are created before the clock starts, so the schema costs nothing in the
    // result. The indexes already exist while rows go in, so their upkeep is timed.
    for (const RawTable &table : tables) {
        db.execute(table.create);
        for (const QString &index : table.indexes)
            db.execute(index);
    }
    // Started before the transaction opens and read after the commit, so the cost of making the
    // rows durable is included.
    QElapsedTimer clock;
    clock.start();
    store::Transaction tx(db);
    for (const RawTable &table : tables) {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = table.insert.toUtf8();
        if (sqlite3_prepare_v2(db.handle(), sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
            qFatal("prepare: %s", sqlite3_errmsg(db.handle()));
        // Moves one whole row at a time: with 3 columns and 6 values, at is 0 and then 3.
        for (size_t at = 0; at < table.values.size(); at += size_t(table.columns)) {
            for (int c = 0; c < table.columns; ++c) {
                const RawValue &value = table.values[at + size_t(c)];
                // Parameters count from 1, hence c + 1. SQLITE_STATIC makes SQLite use the bytes
                // in place without copying; that holds because tables stays unchanged until the
                // statement is done.
                if (const auto *integer = std::get_if<qint64>(&value))
                    sqlite3_bind_int64(stmt, c + 1, *integer);
                else if (const auto *real = std::get_if<double>(&value))
                    sqlite3_bind_double(stmt, c + 1, *real);
                else if (const auto *text = std::get_if<QByteArray>(&value))
                    sqlite3_bind_text(stmt, c + 1, text->constData(), int(text->size()), SQLITE_STATIC);
                else if (const auto *blob = std::get_if<std::pair<QByteArray, int>>(&value))
                    sqlite3_bind_blob(stmt, c + 1, blob->first.constData(), int(blob->first.size()), SQLITE_STATIC);
                else
                    sqlite3_bind_null(stmt, c + 1);
            }
            if (sqlite3_step(stmt) != SQLITE_DONE)
                qFatal("insert: %s", sqlite3_errmsg(db.handle()));
            // A stepped statement must be reset before it can be bound again. Old bindings survive
            // the reset, but each column is bound anew for the next row.
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
    }
    tx.commit();
    return clock.nsecsElapsed();
}

// Drops the body. libcurl takes any return value other than the offered size as a write error and
// breaks off the transfer, so the full size must be returned.
size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// The server's time to its first byte and the whole answer, for one call.
std::pair<double, double> firstByteAndTotal(int port, const wire::RestCall &call, const QString &sessionId)
{
    const wire::HttpRequest request =
        wire::buildRequest(call, {wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword}, sessionId);
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(port) + request.path;
    CURL *curl = curl_easy_init();
    curl_slist *headers = nullptr;
    for (const auto &header : request.headers)
        headers = curl_slist_append(headers, QByteArray(header.first + ": " + header.second).constData());
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // curl does not copy the header list, so it is freed only after the transfer and the timing
    // queries.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_perform(curl);
    curl_off_t first = 0, total = 0;
    // Both times are in microseconds from the start of the request, so the total contains the
    // first byte's time; 45000 becomes 45.0 ms.
    curl_easy_getinfo(curl, CURLINFO_STARTTRANSFER_TIME_T, &first);
    curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME_T, &total);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return {first / 1e3, total / 1e3}; // ms
}

// Takes decoded values and merely counts them, so that the time around it is that of decoding and
// not of storing.
struct CountingSink : wire::StoredValueSink {
    qint64 values = 0;
    void integer(int, qint64) override { ++values; }
    void real(int, double) override { ++values; }
    void text(int, QByteArrayView) override { ++values; }
    void blob(int, QByteArrayView) override { ++values; }
};

} // namespace

// Seeds and starts a server, prepares a local database, times the load, then the bare insert, then
// the largest answer, and prints the figures. The order matters: memory must be read before the
// rows are copied back, and the server must live until the last request.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString serverFile = dir.filePath("empresa.db");
    const QString program = QCoreApplication::applicationDirPath() + "/fv-appserver";
    // Waits for the seeding to end, and also returns a nonzero value when the program cannot be
    // started.
    if (QProcess::execute(program, {"seed", "--db", serverFile, "--scale", "large"}) != 0)
        qFatal("seeding the large demo company failed");
    QProcess server;
    const int port = bench::startServer(server, program, serverFile);

    // A device of seller 002 (segments 1 and 2) whose tables follow the server's dictionary.
    qputenv("FV_HOME", dir.filePath("home").toLocal8Bit());
    const std::unique_ptr<store::Settings> settings = store::Settings::openFile(dir.filePath("settings.ini"));
    const QString localFile = store::ProgramPaths::resolve(*settings).databaseFile();
    // The bare file is later opened with the key from these same settings, so both files carry the
    // cost of encryption.
    if (!store::openLocalDatabase(localFile, store::databaseKey(*settings)))
        qFatal("creating the local database failed");
    ScriptedMessageService messages;
    store::MainDataModule data(*settings, messages);
    if (!data.openConnection())
        qFatal("opening the local database failed");
    data.db().execute(u"UPDATE versao SET ID_Device = 'dispositivo-bench'");
    const remote::ConnectionSettings connection{
        "127.0.0.1", port, {wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword}, 600000, {}};
    remote::ClientModule client(connection, messages);
    // Runs before the clock starts, so building the tables is no part of the load's time.
    if (!sync::atualizaEstruturaBD(client, data))
        qFatal("the structure update failed");
    sync::UpdateSession session;
    session.vendedor = "002";
    // The customer statement further down is built from the same seller and session.download, so
    // it asks with the load's own filters.
    session.download.segmentosVendedor = "\"1\", \"2\"";

    // The load, its peak resident size measured from the size before it.
    QFile clearRefs("/proc/self/clear_refs");
    // Without this reset VmHWM would still hold the highest size since the process began, the
    // preparation included.
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5"); // peak = current
    // QFile buffers the write; closing it sends the request to the kernel, which must happen
    // before the starting size is read.
    clearRefs.close();
    const qint64 rssBefore = statusKiB("VmRSS:");
    remote::DownloadTimings timings;
    client.setDownloadTimings(&timings);
    TimingObserver observer;
    // Stays false, so nothing here interrupts the load.
    std::atomic<bool> cancel = false;
    sync::TableUpdate update(data.db(), client, messages, observer, session, cancel);
    observer.clock.start();
    const sync::UpdateOutcome outcome = update.run(sync::UpdateMode::CargaInicialCadastros);
    const qint64 loadNanoseconds = observer.clock.nsecsElapsed();
    // Read before readBack, whose copy of all rows would otherwise raise the peak.
    const qint64 peak = statusKiB("VmHWM:");
    const qint64 peakGrowth = peak - rssBefore;
    // The customer download below goes through the same client. Detaching the timings keeps it out
    // of the load's figures.
    client.setDownloadTimings(nullptr);
    if (outcome != sync::UpdateOutcome::Completed)
        qFatal("the load failed: %s", qPrintable(messages.texts().join(" | ")));

    // The same rows, read back, into a new file of the same format in one transaction.
    qint64 rawRows = 0;
    const std::vector<RawTable> tables = readBack(data.db(), rawRows);
    store::ConnectionOptions options{dir.filePath("bare.3db"), store::databaseKey(*settings)};
    options.createIfMissing = true;
    auto bare = store::Database::open(options);
    if (!bare)
        qFatal("%s", qPrintable(bare.error()));
    // Covers the inserts and the commit only; opening the file and reading the rows back are
    // already done.
    const qint64 bareNanoseconds = bareInsert(*bare.value(), tables);

    // The largest answer again, split into the server's first byte and the
    // transfer, and its rows decoded alone.
    const remote::TableStatement customers = remote::tableStatement(Tabela::_CLIENTES, "002", session.download);
    const wire::RestCall call{"TdmLookUps", "GetTabela", wire::Verb::Get, {customers.sql, false}};
    // An untimed call comes first, so that the measured request can send the id of a session that
    // already exists.
    remote::DataSnapConnection warm(connection);
    warm.call(call).value();
    const auto [firstByte, whole] = firstByteAndTotal(port, call, warm.sessionId());
    // The rows are fetched before decodeClock starts, so the download is no part of the decoding
    // time.
    wire::FdTableRows customerRows = remote::getTabelaRows(client, Tabela::_CLIENTES, "002", session.download);
    QElapsedTimer decodeClock;
    decodeClock.start();
    CountingSink sink;
    while (customerRows.next())
        wire::readStoredRow(customerRows, sink);
    const double customerDecode = decodeClock.nsecsElapsed() / 1e6;
    server.terminate();
    // Lets the process end before the temporary directory holding its database is deleted, when
    // main returns.
    server.waitForFinished();

    // Divides by the load's whole time, waiting included. With 100000 rows, 4 s in total and 2 s
    // of writing, this is 25000 rows/s, while the writing line below shows 50000.
    const double loadRate = observer.rows / (loadNanoseconds / 1e9);
    const double bareRate = rawRows / (bareNanoseconds / 1e9);
    // The nanosecond counters become milliseconds here, the unit of the lines below.
    const double answer = timings.answerNanoseconds.load() / 1e6, read = timings.readNanoseconds.load() / 1e6,
                 write = observer.writeNanoseconds / 1e6, total = loadNanoseconds / 1e6;
    out << QString("initial master-data load (large, seller 002): %1 rows in %2 downloads, %3 ms, %4 rows/s")
               .arg(observer.rows)
               .arg(timings.downloads.load())
               .arg(total, 0, 'f', 0)
               .arg(loadRate, 0, 'f', 0)
        << Qt::endl;
    // The downloads run ahead of the writing, side by side, so the first two
    // figures are summed over them and overlap the third; the writer's idle
    // time is what they cost.
    out << QString("  answers (server and transfer, summed over the parallel downloads): %1 ms, %2 MB")
               .arg(answer, 0, 'f', 0)
               .arg(timings.answerBytes.load() / 1e6, 0, 'f', 1)
        << Qt::endl;
    out << QString("  reading answers (JSON, base64, zlib, document; beside the writing): %1 ms").arg(read, 0, 'f', 0)
        << Qt::endl;
    out << QString("  writing (rows decoded into the batches, inserted, committed): %1 ms, %2 rows/s")
               .arg(write, 0, 'f', 0)
               .arg(observer.rows / (write / 1e3), 0, 'f', 0)
        << Qt::endl;
    // What is left of the load outside the intervals seen by the observer: 5000 ms in total with
    // 3200 ms of writing leaves 1800 ms.
    out << QString("  writer idle (waiting for answers, availability checks, cache control, device): %1 ms")
               .arg(total - write, 0, 'f', 0)
        << Qt::endl;
    out << QString("  largest answer (_CLIENTES) again: server to first byte %1 ms, transfer %2 ms, rows decoded alone "
                   "%3 ms")
               .arg(firstByte, 0, 'f', 0)
               .arg(whole - firstByte, 0, 'f', 0)
               .arg(customerDecode, 0, 'f', 0)
        << Qt::endl;
    out << QString("bare insert of the same %1 rows (prepared, one transaction): %2 ms, %3 rows/s")
               .arg(rawRows)
               .arg(bareNanoseconds / 1e6, 0, 'f', 0)
               .arg(bareRate, 0, 'f', 0)
        << Qt::endl;
    // The sizes from /proc are in KiB and the document's is in bytes, hence the two different
    // divisors for MiB.
    out << QString("peak RSS during the load: %1 MiB, %2 MiB above the start; largest decoded answer (its inflated "
                   "FireDAC document): %3 MiB")
               .arg(peak / 1024.0, 0, 'f', 1)
               .arg(peakGrowth / 1024.0, 0, 'f', 1)
               .arg(timings.largestDocumentBytes.load() / 1048576.0, 0, 'f', 1)
        << Qt::endl;
    // The growth is turned from KiB into bytes first: 20480 KiB over a document of 10485760 bytes
    // gives 2.00.
    out << QString("memory ratio %1 (target < 4)")
               .arg(peakGrowth * 1024.0 / timings.largestDocumentBytes.load(), 0, 'f', 2)
        << Qt::endl;
    // Leaves out the writer's idle time, unlike the final ratio, so the two together show whether
    // writing or waiting holds the load back.
    out << QString("writing alone against the bare insert: %1").arg(observer.rows / (write / 1e3) / bareRate, 0, 'f', 2)
        << Qt::endl;
    out << QString("target: the load's rate >= 0.5 x the bare insert's") << Qt::endl;
    // A load of 150000 rows/s against a bare 200000 gives 0.75, which meets the target.
    out << QString("ratio %1").arg(loadRate / bareRate, 0, 'f', 2) << Qt::endl;
    // The targets are only printed. A missed one still exits with 0, while a failed step has
    // already ended the program through qFatal.
    return 0;
}
