#pragma once

#include "config.h"
#include "httpmessage.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace fv::appserver {

class RestService;

// Serves one REST service over HTTP/1.1. One thread waits on every
// connection at once and reads requests under deadlines (the head within a
// few seconds of its first byte, a body at a minimum rate, an idle kept
// connection for a while), so a slow or silent client costs a socket, not a
// worker. Whole requests go to a pool of workers, which write the answers
// under the same minimum rate. A client that leaves while its request runs
// calls the request off (its database work is interrupted), and so does
// stopping the server.
class HttpFrontend {
public:
    // Bodies beyond `maximumBodyBytes` are not read at all.
    HttpFrontend(const RestService &service, qint64 maximumBodyBytes, HttpLimits limits = {});
    ~HttpFrontend();
    HttpFrontend(const HttpFrontend &) = delete;
    HttpFrontend &operator=(const HttpFrontend &) = delete;

    // Binds host:port (port 0 picks a free one) and starts serving; the port, or -1.
    int start(const QString &host, int port);
    void stop();

private:
    using Cancel = std::shared_ptr<std::atomic<bool>>;
    enum class Reading { Head, Body, Busy };
    struct Connection {
        int fd = -1;
        std::string peer;
        QByteArray buffer;
        Reading reading = Reading::Head;
        qint64 deadline = 0; // steady milliseconds
        RequestHead head;
        Cancel cancelled;
        bool peerGone = false;
    };
    struct Job {
        int fd = -1;
        RequestHead head;
        QByteArray body;
        Cancel cancelled;
    };
    struct Returned {
        int fd = -1;
        bool keepAlive = false;
    };

    // The reading thread.
    void readLoop();
    void acceptAll();
    void readFrom(Connection &connection);
    void advance(Connection &connection);
    void refuse(Connection &connection, int status, const QString &message);
    void takeReturned();
    void close(int fd);
    // The workers.
    void workLoop();
    Returned serve(Job &job);
    void wake();

    const RestService &m_service;
    qint64 m_maximumBodyBytes;
    HttpLimits m_limits;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stopping = false;
    std::thread m_reader;
    std::vector<std::thread> m_workers;

    std::unordered_map<int, Connection> m_connections; // the reading thread's, and stop()'s once it has ended
    std::unordered_map<std::string, int> m_perAddress;

    std::mutex m_mutex; // the hand-over between the reading thread and the workers
    std::condition_variable m_jobReady;
    std::deque<Job> m_jobs;
    std::vector<Returned> m_returned;
};

} // namespace fv::appserver
