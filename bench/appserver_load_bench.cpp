// The reference server under load on loopback (the server in its own
// process): one client in sequence, then 200 clients at once, then the same
// 200 beside 8 clients that send a request header a byte at a time. Each
// client runs a mix of a small table download, an order and a session login.
// Every phase is bounded in requests and in time, so a stalled server shows
// up as failures and long latencies rather than as a run that never ends.
#include "common/result.h"
#include "remote/datasnapconnection.h"
#include "remote/httptransport.h"
#include "wire/builtincredentials.h"
#include "wire/restframing.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

using namespace fv;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSequentialRequests = 150;
constexpr int kConcurrentClients = 200;
constexpr int kRequestsPerClient = 20;
constexpr int kSlowClients = 8;
constexpr auto kSlowByteInterval = std::chrono::milliseconds(500);
constexpr int kRequestTimeoutMs = 10000;
// No request starts after a phase's budget; with the timeout above this keeps
// the whole run well under two minutes even against a server that answers nothing.
constexpr auto kPhaseBudget = std::chrono::seconds(20);

const QString kSelect = QStringLiteral("SELECT codigo, nome FROM cp LIMIT 20");

struct Ports {
    int methods = 0;
    int session = 0;
};

// Starts "fv-appserver serve" over `file` on free ports, in its own process.
Ports startServer(QProcess &server, const QString &program, const QString &file)
{
    server.start(program, {"serve", "--db", file, "--port", "0", "--session-port", "0"});
    while (server.waitForReadyRead(30000)) {
        const QList<QByteArray> words = server.readLine().trimmed().split(' ');
        if (words.value(0) == "listening")
            return {words.value(1).toInt(), words.value(2).toInt()};
    }
    qFatal("fv-appserver did not start: %s", server.readAllStandardError().constData());
}

// One client of the mix, with its own connection settings and session; every
// call opens its own connection, as the client program's calls do.
class MixClient {
public:
    MixClient(const Ports &ports, int id)
        : m_methods({"127.0.0.1", ports.methods,
                     {wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword}, kRequestTimeoutMs, {}}),
          m_sessionBase(QStringLiteral("http://127.0.0.1:%1").arg(ports.session)),
          m_device(QStringLiteral("CARGA-%1|WIN32").arg(id))
    {
    }

    // The n-th request of the mix; true when the server answered it as a working one would.
    bool request(int n)
    {
        try {
            switch (n % 3) {
            case 0:
                return getTabela();
            case 1:
                return incluiPedido(n);
            default:
                return login();
            }
        } catch (const std::exception &) {
            return false;
        }
    }

private:
    bool getTabela()
    {
        const Result<wire::RestAnswer> answer = m_methods.call({"TdmLookUps", "GetTabela", wire::Verb::Get, {kSelect, false}});
        return answer && answer.value().kind == wire::RestAnswer::Kind::Ok && !answer.value().result.isEmpty();
    }

    // A new provisional key per request, so that each is a new order and not
    // the replay of one already received.
    bool incluiPedido(int n)
    {
        const QByteArray movim = QStringLiteral(R"({"xref":"%1","cp":"000001","vendedor":"002","emissao":"2026-12-14",)"
                                                R"("entradasaida":"2026-12-14","datalancamento":"2026-12-14",)"
                                                R"("dataalteracao":"2026-12-14","hora":"09:00:00","total":10})")
                                     .arg(n, 8, 10, QChar(u'0'))
                                     .toUtf8();
        const QByteArray items = R"([{"codigo":"10001","data":"2026-12-14","qtde":1,"unitario":10,"total":10}])";
        const QByteArray installments = R"([{"parcela":1,"valor":10,"dias":30,"vencimento":"2027-01-13","vencoriginal":"2027-01-13"}])";
        const Result<wire::RestAnswer> answer =
            m_methods.call({"TServerMethods1", "IncluiPedido", wire::Verb::Post,
                            {wire::JsonText{movim}, wire::JsonText{"null"}, wire::JsonText{items},
                             wire::JsonText{installments}, QStringLiteral("WIN32"), m_device}});
        return answer && answer.value().kind == wire::RestAnswer::Kind::Ok && answer.value().result.at(3).toBool();
    }

    // The session service's login as the client sends it, with the same
    // timeout as the other calls (the client's own login waits longer).
    bool login()
    {
        using wire::builtin::sessionLogin;
        const QByteArray path = "/datasnap/rest/TSM2/login?ID_User=" + sessionLogin.toUtf8()
                                + "&Login=" + sessionLogin.toUtf8() + "&Empresa=010&Filial=00";
        wire::HttpRequest request{"GET", path, {}, {}};
        request.headers.append({"Authorization", wire::basicAuthorization({wire::builtin::sessionServiceUser,
                                                                            wire::builtin::sessionServicePassword})});
        const Result<remote::HttpResponse> response = m_transport.send(m_sessionBase, request, kRequestTimeoutMs);
        return response && response.value().status == 200 && response.value().header("Pragma").contains('=');
    }

    remote::DataSnapConnection m_methods;
    remote::HttpTransport m_transport;
    QString m_sessionBase;
    QString m_device;
};

struct Phase {
    std::vector<double> latenciesMs; // every request sent, failed ones included
    int failures = 0;
    int notSent = 0; // left when the phase's time ran out
    double seconds = 0;
};

double percentile(std::vector<double> sorted, double fraction)
{
    if (sorted.empty())
        return 0;
    std::sort(sorted.begin(), sorted.end());
    const auto rank = size_t(std::ceil(fraction * double(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

// Runs `clients` threads of `requests` requests each, all starting together.
Phase runClients(const Ports &ports, int clients, int requests)
{
    static std::atomic<int> nextClient{0}; // a device of its own per client: orders never replay
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    std::atomic<int> failures{0}, notSent{0};
    std::latch ready(clients + 1);
    Clock::time_point deadline;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            MixClient client(ports, ++nextClient);
            ready.arrive_and_wait();
            go.wait(false);
            for (int n = 0; n < requests; ++n) {
                const Clock::time_point start = Clock::now();
                if (start > deadline) {
                    notSent += requests - n;
                    return;
                }
                if (!client.request(n))
                    ++failures;
                latencies[size_t(c)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
        });
    ready.arrive_and_wait();
    const Clock::time_point start = Clock::now();
    deadline = start + kPhaseBudget;
    go = true;
    go.notify_all();
    for (std::thread &thread : threads)
        thread.join();
    Phase phase;
    phase.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const std::vector<double> &own : latencies)
        phase.latenciesMs.insert(phase.latenciesMs.end(), own.begin(), own.end());
    phase.failures = failures;
    phase.notSent = notSent;
    return phase;
}

// Sends a request header to the methods port a byte at a time, on a new
// connection whenever the server closes or answers the last one, until `stop`.
void slowClient(int port, const std::atomic<bool> &stop, std::atomic<int> &connections)
{
    const QByteArray header = "GET /datasnap/rest/TServerMethods1/ReverseString/123 HTTP/1.1\r\n"
                              "Host: 127.0.0.1\r\n"
                              "Authorization: "
                              + wire::basicAuthorization({wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword})
                              + "\r\n\r\n";
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    while (!stop) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
            ++connections;
            for (qsizetype sent = 0; !stop && sent < header.size(); ++sent) {
                if (send(fd, header.constData() + sent, 1, MSG_NOSIGNAL) != 1)
                    break;
                // The pause, cut short when the server closes or answers.
                pollfd watch{fd, POLLIN, 0};
                if (poll(&watch, 1, int(kSlowByteInterval.count())) != 0)
                    break;
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        close(fd);
    }
}

QString line(const QString &label, const Phase &phase)
{
    const double sent = double(phase.latenciesMs.size());
    QString text = QStringLiteral("%1: %2 requests, %3 failures, %4 req/s, p50 %5 ms, p99 %6 ms")
                       .arg(label)
                       .arg(phase.latenciesMs.size())
                       .arg(phase.failures)
                       .arg((sent - phase.failures) / phase.seconds, 0, 'f', 0)
                       .arg(percentile(phase.latenciesMs, 0.50), 0, 'f', 1)
                       .arg(percentile(phase.latenciesMs, 0.99), 0, 'f', 1);
    if (phase.notSent > 0)
        text += QStringLiteral(", %1 not sent (time ran out)").arg(phase.notSent);
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString file = dir.filePath("empresa.db");
    const QString program = QCoreApplication::applicationDirPath() + "/fv-appserver";
    QProcess seed;
    seed.setStandardOutputFile(QProcess::nullDevice()); // only the figures on standard output
    seed.start(program, {"seed", "--db", file});
    if (!seed.waitForFinished(60000) || seed.exitCode() != 0)
        qFatal("seeding the demo company failed: %s", seed.readAllStandardError().constData());
    QProcess server;
    const Ports ports = startServer(server, program, file);

    out << "mix per client: GetTabela (" << kSelect << "), IncluiPedido, session login; "
        << "latencies of every request sent, failures included" << Qt::endl;
    const Phase alone = runClients(ports, 1, kSequentialRequests);
    out << line(QStringLiteral("1 client"), alone) << Qt::endl;
    const Phase crowd = runClients(ports, kConcurrentClients, kRequestsPerClient);
    out << line(QStringLiteral("%1 clients").arg(kConcurrentClients), crowd) << Qt::endl;

    std::atomic<bool> stopSlow{false};
    std::atomic<int> slowConnections{0};
    std::vector<std::thread> slow;
    for (int i = 0; i < kSlowClients; ++i)
        slow.emplace_back(slowClient, ports.methods, std::cref(stopSlow), std::ref(slowConnections));
    std::this_thread::sleep_for(std::chrono::seconds(1)); // connected and a few bytes in
    const Phase besideSlow = runClients(ports, kConcurrentClients, kRequestsPerClient);
    stopSlow = true;
    for (std::thread &thread : slow)
        thread.join();
    out << line(QStringLiteral("%1 clients + %2 slow (1 byte / %3 ms, %4 connections)")
                    .arg(kConcurrentClients)
                    .arg(kSlowClients)
                    .arg(kSlowByteInterval.count())
                    .arg(slowConnections.load()),
                besideSlow)
        << Qt::endl;
    const double without = percentile(crowd.latenciesMs, 0.99);
    out << QStringLiteral("p99 with slow clients / p99 without: %1 (target <= 2)")
               .arg(without > 0 ? percentile(besideSlow.latenciesMs, 0.99) / without : 0.0, 0, 'f', 2)
        << Qt::endl;

    server.terminate();
    if (!server.waitForFinished(10000))
        server.kill();
    return 0;
}
