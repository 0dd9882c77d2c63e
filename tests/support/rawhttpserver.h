#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <thread>

namespace fv::test {

// A bare HTTP server on a free loopback port whose answers a test writes by
// hand: for bodies and breakages the reference server has no reason to produce.
class RawHttpServer {
public:
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

    explicit RawHttpServer(Handler handler) : m_handler(std::move(handler))
    {
        const auto route = [this](const httplib::Request &request, httplib::Response &response) {
            m_handler(request, response);
        };
        m_server.Get(".*", route);
        m_server.Post(".*", route);
        m_server.Put(".*", route);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RawHttpServer()
    {
        m_server.stop();
        m_thread.join();
    }
    RawHttpServer(const RawHttpServer &) = delete;
    RawHttpServer &operator=(const RawHttpServer &) = delete;

    int port() const { return m_port; }

private:
    Handler m_handler;
    httplib::Server m_server;
    int m_port = -1;
    std::thread m_thread;
};

} // namespace fv::test
