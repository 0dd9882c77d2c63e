#pragma once

#include "support/rawhttpserver.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace fv::test {

// A server on loopback that takes each request and never answers it (until
// it goes away): a session service that has stopped responding.
class SilentServer {
public:
    SilentServer()
        : m_server([this](const httplib::Request &, httplib::Response &) {
              ++m_requests;
              std::unique_lock lock(m_mutex);
              m_released.wait_for(lock, std::chrono::seconds(90), [this] { return m_done; });
          })
    {}
    ~SilentServer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_released.notify_all();
    }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    int port() const { return m_server.port(); }
    int requests() const { return m_requests; }

private:
    std::atomic<int> m_requests = 0;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_done = false;
    RawHttpServer m_server; // last: it stops, its handlers released, before the rest goes
};

} // namespace fv::test
