#include "httpfrontend.h"

#include "restservice.h"

#include <httplib.h>

#include <chrono>

namespace fv::appserver {

namespace {

HttpExchange exchangeOf(const httplib::Request &request)
{
    HttpExchange exchange;
    exchange.method = QByteArray::fromStdString(request.method);
    // The raw target keeps "%2F" inside a value apart from the separators.
    const std::string &target = request.target.empty() ? request.path : request.target;
    exchange.path = QByteArray::fromStdString(target.substr(0, target.find('?')));
    for (const auto &[name, value] : request.params)
        exchange.query.insert(QString::fromStdString(name), QString::fromStdString(value));
    for (const auto &[name, value] : request.headers)
        exchange.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
    exchange.body = QByteArray::fromStdString(request.body);
    return exchange;
}

} // namespace

HttpFrontend::HttpFrontend(const RestService &service, qint64 maximumBodyBytes)
    : m_service(service), m_server(std::make_unique<httplib::Server>())
{
    m_server->set_payload_max_length(size_t(maximumBodyBytes) + 1); // one byte more, so the service can answer it
}

HttpFrontend::~HttpFrontend()
{
    stop();
}

int HttpFrontend::start(const QString &host, int port)
{
    auto handler = [this](const httplib::Request &request, httplib::Response &response) {
        const HttpReply reply = m_service.handle(exchangeOf(request));
        if (reply.dropConnection) {
            // Promise a body and write none: the connection closes with no answer.
            response.set_content_provider(1, "application/json", [](size_t, size_t, httplib::DataSink &) { return false; });
            return;
        }
        response.status = reply.status;
        for (const auto &[name, value] : reply.headers)
            response.set_header(name.toStdString(), value.toStdString());
        response.set_content(reply.body.toStdString(), "application/json");
    };
    for (const char *pattern : {".*"}) {
        m_server->Get(pattern, handler);
        m_server->Post(pattern, handler);
        m_server->Put(pattern, handler);
        m_server->Delete(pattern, handler);
    }
    const std::string address = host.toStdString();
    const int bound = port == 0 ? m_server->bind_to_any_port(address) : (m_server->bind_to_port(address, port) ? port : -1);
    if (bound < 0)
        return -1;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() does nothing to a server that is not running yet: wait until it runs.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return bound;
}

void HttpFrontend::stop()
{
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

} // namespace fv::appserver
