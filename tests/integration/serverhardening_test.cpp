/*
 * Starts the application server on the loopback interface and checks that it withstands clients
 * that dribble, pile up connections, ask for endless queries, hang up early or send statements
 * that do more than read. RawSocket speaks bare TCP where a test has to misbehave, while
 * HardenedServer starts a server with limits the test lowers and hands out authenticated HTTP
 * clients. Its tableError folds a table request into one string, so a test compares error texts
 * and takes an empty one as rows. The last test puts back-office writers and order loaders on the
 * same database at once.
 */
#include "appserver.h"
#include "backoffice.h"
#include "common/scriptedmessageservice.h"
#include "remote/clientmodule.h"
#include "support/loopbackserver.h"
#include "wire/builtincredentials.h"
#include "wire/restframing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace fv;
using namespace fv::appserver;
using namespace std::chrono_literals;

namespace {

// Shared by the HTTP clients, the hand-written request and the client module, so that what a test
// sees comes from the limit it sets and not from a refused login.
const wire::Credentials kMethods{wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword};

// A raw TCP connection to the server, for clients no library would be.
class RawSocket {
public:
    // A connection that fails is not reported here: the test has to ask connected() when it
    // matters.
    explicit RawSocket(int port) : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        // Without a receive timeout a server that keeps the connection open would hang the test in
        // readAll. With it recv gives up after 5 s and returns -1.
        const timeval wait{5, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    // The object owns the descriptor, and the tests hang up by destroying it, either at the end of
    // a scope or by clearing the vector that holds it.
    ~RawSocket() { ::close(m_fd); }
    bool connected() const { return m_connected; }
    // MSG_NOSIGNAL turns a write to a connection the server has closed into a plain false.
    // Otherwise SIGPIPE would end the whole test process.
    bool send(const QByteArray &bytes) { return ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size(); }
    // What the server sent until it closed (or 5 s passed).
    QByteArray readAll()
    {
        QByteArray all;
        char chunk[4096];
        ssize_t got = 0;
        while ((got = ::recv(m_fd, chunk, sizeof chunk, 0)) > 0)
            all.append(chunk, got);
        // recv returns 0 only for an orderly close. A timeout or a reset gives -1, so
        // closedByServer() stays false for both, and it means nothing before readAll has run.
        m_closedByServer = got == 0;
        return all;
    }
    bool closedByServer() const { return m_closedByServer; }

private:
    int m_fd;
    bool m_connected = false;
    bool m_closedByServer = false;
};

// The whole statement has to travel as one path segment, so spaces, quotes and slashes are
// percent-encoded: "SELECT 1" becomes "SELECT%201".
std::string tablePath(const QString &statement)
{
    return "/datasnap/rest/TdmLookUps/GetTabela/" + QUrl::toPercentEncoding(statement).toStdString() + "/false";
}

// The configure callback receives the ServerConfig, which is how each test lowers just the limits
// it is about.
struct HardenedServer {
    explicit HardenedServer(const test::LoopbackServer::Configure &configure = {})
        : loopback(test::LoopbackServer::demoCompany(), configure)
    {
    }

    // Each call builds a new client, so no request depends on a connection left by an earlier one.
    // The timeout applies to connecting and to reading separately.
    httplib::Client client(std::chrono::milliseconds timeout = 10s) const
    {
        httplib::Client client("127.0.0.1", loopback.port());
        client.set_basic_auth(kMethods.user.toStdString(), kMethods.password.toStdString());
        client.set_read_timeout(timeout);
        client.set_connection_timeout(timeout);
        return client;
    }
    // The error text of a GetTabela, empty when it answered rows.
    QString tableError(const QString &statement) const
    {
        const httplib::Result result = client().Get(tablePath(statement));
        // A missing answer gets a text of its own, because an empty string would pass for rows.
        if (!result)
            return QStringLiteral("no answer");
        if (result->status == 200)
            return {};
        return QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object().value("error").toString();
    }

    mutable test::LoopbackServer loopback;
};

} // namespace

TEST(ServerHardening, SlowClientsHoldNoWorkerAndLoseTheirConnection)
{
    // Eight slow clients against two workers: if a half-sent head occupied a worker, the echo
    // below could not be answered within its 2 s.
    HardenedServer server([](ServerConfig &config) {
        config.http.workers = 2;
        config.http.headerDeadlineMs = 600;
    });
    // More dribbling clients than workers, each a byte of a head at a time.
    std::vector<std::unique_ptr<RawSocket>> slow;
    for (int i = 0; i < 8; ++i) {
        slow.push_back(std::make_unique<RawSocket>(server.loopback.port()));
        ASSERT_TRUE(slow.back()->connected());
        slow.back()->send("G");
    }
    std::atomic<bool> dribbling = true;
    // A byte arrives every 100 ms, so a limit on silence alone would not end these connections. It
    // takes a deadline on the head as a whole, here 600 ms.
    std::thread dribble([&] {
        while (dribbling) {
            for (auto &socket : slow)
                socket->send("E");
            std::this_thread::sleep_for(100ms);
        }
    });
    // A legitimate request is answered meanwhile, well within its timeout.
    const httplib::Result echo = server.client(2s).Get("/datasnap/rest/TServerMethods1/EchoString/ola");
    ASSERT_TRUE(echo) << "a request waited behind slow clients";
    EXPECT_EQ(echo->status, 200);
    // The dribbling stops before the sockets are read. A byte sent to a closed connection can
    // bring a reset, which readAll does not count as a close.
    dribbling = false;
    dribble.join();
    // Past the head deadline every slow client has been closed without an answer.
    for (auto &socket : slow) {
        // readAll waits for the server to close, which the 600 ms deadline brings about long
        // before its own 5 s run out.
        EXPECT_TRUE(socket->readAll().isEmpty());
        EXPECT_TRUE(socket->closedByServer());
    }
}

TEST(ServerHardening, ConnectionsPerAddressAreBounded)
{
    HardenedServer server([](ServerConfig &config) { config.http.connectionsPerAddress = 3; });
    std::vector<std::unique_ptr<RawSocket>> held;
    for (int i = 0; i < 3; ++i)
        held.push_back(std::make_unique<RawSocket>(server.loopback.port()));
    // connect() succeeds as soon as the kernel queues the connection, so the server needs a moment
    // to accept and count all three before the fourth arrives.
    std::this_thread::sleep_for(100ms); // accepted by now
    RawSocket fourth(server.loopback.port());
    // The fourth client sends nothing, so the 503 must come from the connection itself and not
    // from a request.
    EXPECT_TRUE(fourth.readAll().startsWith("HTTP/1.1 503"));
    held.clear();
    // The server has to notice the three hang-ups before the address has room again.
    std::this_thread::sleep_for(100ms);
    const httplib::Result echo = server.client().Get("/datasnap/rest/TServerMethods1/EchoString/ola");
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->status, 200);
}

TEST(ServerHardening, EndlessAndOversizedQueriesAreStoppedAndTheServerGoesOn)
{
    // The answer limit is 1 << 20 = 1048576 bytes, the number the second error text quotes.
    HardenedServer server([](ServerConfig &config) {
        config.database.statementTimeoutMs = 300;
        config.database.answerBytes = 1 << 20;
    });
    // This count never ends and would yield a single row, so only the time limit can stop it.
    EXPECT_EQ(server.tableError("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c"),
              "A consulta excedeu o tempo limite e foi interrompida.");
    // 100000 rows of 200 characters make about 20 million bytes. The limit is passed after some
    // 5200 rows, so the size is expected to stop this one and not the clock.
    EXPECT_EQ(server.tableError("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 100000) "
                                "SELECT x, printf('%.200c', 'x') FROM c"),
              "A resposta excede o limite de 1048576 bytes.");
    // One value of 100 million characters fails with SQLite's own "too big" wording instead of the
    // answer limit's text.
    EXPECT_TRUE(server.tableError("SELECT printf('%.100000000c', 'x')").contains("too big"));
    EXPECT_EQ(server.tableError("SELECT codigo, nome FROM cp LIMIT 5"), "");
}

TEST(ServerHardening, ARequestWhoseClientLeftIsCalledOff)
{
    // With a minute allowed, the statement timeout cannot be what frees the database inside the 10
    // s checked below.
    HardenedServer server([](ServerConfig &config) { config.database.statementTimeoutMs = 60'000; });
    {
        RawSocket gone(server.loopback.port());
        const QByteArray authorization = wire::basicAuthorization(kMethods);
        // The head is complete, blank line included, so the server starts the query. Leaving the
        // block then closes the socket while it runs.
        gone.send("GET " + QByteArray::fromStdString(tablePath(
                               "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c"))
                  + " HTTP/1.1\r\nHost: x\r\nAuthorization: " + authorization + "\r\n\r\n");
        std::this_thread::sleep_for(200ms); // the query runs
    }
    // The database is free again long before the minute the query had.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(server.tableError("SELECT codigo FROM cp LIMIT 1"), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST(ServerHardening, ClientStatementsOnlyRead)
{
    HardenedServer server;
    struct Case {
        QString statement;
        QString error; // a part of the answer's error; empty: rows
    };
    // The first statement hides its second half behind a NUL character, where a check that stops
    // at the NUL would see just "SELECT 1". The last two must answer rows: left() and uuid() are
    // not built into SQLite, and a bounded recursive query is still a read.
    const Case cases[] = {
        {QStringLiteral("SELECT 1") + QChar(0) + QStringLiteral("; DELETE FROM cp"), "Only a single SELECT"},
        {"SELECT sqlite3mc_config('cipher')", "not authorized"},
        {"SELECT * FROM pragma_database_list", "prohibited"},
        {"SELECT randomblob(100)", "not authorized"},
        {"SELECT load_extension('x')", "not authorized"},
        {"SELECT left(nome, 3), coalesce(cnpj, ''), uuid() FROM cp LIMIT 2", ""},
        {"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 3) SELECT x FROM c", ""},
    };
    for (const Case &c : cases) {
        const QString error = server.tableError(c.statement);
        // The empty expectation needs an exact comparison, since contains("") is true for every
        // error text.
        if (c.error.isEmpty())
            EXPECT_EQ(error, "") << c.statement.toStdString();
        else
            EXPECT_TRUE(error.contains(c.error)) << c.statement.toStdString() << ": " << error.toStdString();
    }
    EXPECT_EQ(server.tableError("SELECT count(*) FROM cp"), ""); // nothing was deleted or broken
}

TEST(ServerHardening, ANewlineInAPathValueIsACharacter)
{
    HardenedServer server;
    for (const char *encoded : {"a%0Ab", "a%0Db", "a%0D%0Ab"}) {
        const httplib::Result echo = server.client().Get(std::string("/datasnap/rest/TServerMethods1/EchoString/") + encoded);
        ASSERT_TRUE(echo) << encoded;
        EXPECT_EQ(echo->status, 200) << encoded;
        // The echo must hold the decoded characters: "a%0D%0Ab" comes back as the four characters
        // a, CR, LF and b.
        const QString expected = QUrl::fromPercentEncoding(encoded);
        EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(echo->body)).object().value("result").toArray().at(0).toString(),
                  expected)
            << encoded;
    }
}

TEST(ServerHardening, TheBackOfficeAndOrdersWriteTogether)
{
    HardenedServer server;
    const QString file = server.loopback.databaseFile();
    // Both kinds of thread count into this one number: 8 threads with 15 rounds each make 120
    // writes, and none may fail, whether or not it had to wait for another.
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    // Four back-office loops, each with its own connections, as separate processes have.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            auto database = ServerDatabase::open(file);
            if (!database) {
                ++failures;
                return;
            }
            for (int round = 0; round < 15; ++round) {
                // Odd threads reprice product 10001 from 10 to 24, the product the loaders order
                // meanwhile. Even threads add customers whose names differ by thread and round.
                const QStringList command = i % 2 ? QStringList{"preco", "10001", QString::number(10 + round)}
                                                  : QStringList{"cliente", QStringLiteral("Cliente %1-%2").arg(i).arg(round), "MG"};
                if (!runBackOffice(*database.value(), command))
                    ++failures;
            }
        });
    // Four order loaders through the client's own module.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            ScriptedMessageService messages;
            // Each loader has its own module and message service, so the threads share nothing but
            // the server.
            remote::ClientModule module({"127.0.0.1", server.loopback.port(), kMethods, 20'000, {}}, messages);
            for (int round = 0; round < 15; ++round) {
                // Thread 2 in round 7 gives "P2007", so no two orders of this test share an xref.
                const QString xref = QStringLiteral("P%1%2").arg(i).arg(round, 3, 10, QChar(u'0'));
                remote::ClientModule::NewOrder order;
                const QString movim = QStringLiteral(
                    R"({"xref":"%1","cp":"000001","vendedor":"002","emissao":"2026-12-14","entradasaida":"2026-12-14",)"
                    R"("datalancamento":"2026-12-14","dataalteracao":"2026-12-14","hora":"09:00:00","total":10})").arg(xref);
                const bool stored = module.incluiPedidoNovo(movim.toUtf8(), {},
                    R"([{"codigo":"10001","data":"2026-12-14","qtde":1}])", {}, "WIN32", QStringLiteral("LOADER%1|WIN32").arg(i),
                    order);
                if (!stored)
                    ++failures;
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
}
