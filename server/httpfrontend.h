#pragma once

#include <QString>

#include <memory>
#include <thread>

namespace httplib {
class Server;
}

namespace fv::appserver {

class RestService;

// Serves one REST service over HTTP on its own thread pool.
class HttpFrontend {
public:
    // Bodies beyond `maximumBodyBytes` are not read at all.
    HttpFrontend(const RestService &service, qint64 maximumBodyBytes);
    ~HttpFrontend();

    // Binds host:port (port 0 picks a free one) and starts serving; the port, or -1.
    int start(const QString &host, int port);
    void stop();

private:
    const RestService &m_service;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
};

} // namespace fv::appserver
