/*
 * Passes each connection back and forth between one reading thread and a pool of workers.
 * readLoop() accepts sockets and gathers bytes until advance() has a whole request to queue; a
 * worker serves it, writes the answer and hands the socket back through m_returned, waking the
 * reader with a byte in a pipe. The connection map belongs to the reading thread, so workers never
 * close a socket; the mutex covers just the two queues. stop() must join the reader, then the
 * workers, before it closes what remains.
 */
#include "httpfrontend.h"

#include "requestscope.h"
#include "restservice.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace fv::appserver {

namespace {

qint64 now()
{
    using namespace std::chrono;
    // A steady clock, so setting the system time does not move a deadline.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool isVerbServed(const QByteArray &method)
{
    return method == "GET" || method == "POST" || method == "PUT" || method == "DELETE";
}

std::string peerOf(const sockaddr_storage &address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in &>(address).sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 &>(address).sin6_addr, text, sizeof text);
    return text;
}

// A short reply sent only if the socket takes it at once: the connection is
// being refused or closed, and nobody waits on it.
void sendNow(int fd, const QByteArray &bytes)
{
    // MSG_DONTWAIT keeps the reading thread from blocking on one client, and MSG_NOSIGNAL makes a
    // closed peer an error instead of a SIGPIPE that would end the process.
    [[maybe_unused]] const ssize_t ignored = ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Writes everything before the deadline, waiting while the client's window is full.
bool writeAll(int fd, const QByteArray &bytes, qint64 deadline)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t sent = ::send(fd, bytes.constData() + written, size_t(bytes.size() - written), MSG_NOSIGNAL);
        if (sent > 0) {
            written += sent;
            continue;
        }
        // EAGAIN means the send buffer is full, which is worth waiting for; other errors mean the
        // connection is lost.
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        const qint64 left = deadline - now();
        if (left <= 0)
            return false;
        pollfd waiting{fd, POLLOUT, 0};
        // Waits a second at most, then goes round to try again and look at the deadline.
        if (::poll(&waiting, 1, int(std::min<qint64>(left, 1000))) < 0 && errno != EINTR)
            return false;
        if (waiting.revents & (POLLERR | POLLHUP))
            return false;
    }
    return true;
}

// Binds a listening socket; -1 when the address cannot be had.
int listenOn(const QString &host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    // A host can resolve to several addresses; the first that both binds and listens is kept. A
    // failure puts fd back to -1, which is what lets the loop go on.
    for (addrinfo *candidate = found; candidate && fd < 0; candidate = candidate->ai_next) {
        fd = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, candidate->ai_protocol);
        if (fd < 0)
            continue;
        // Lets a restarted server bind while connections of the previous run are still in
        // TIME_WAIT.
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, candidate->ai_addr, candidate->ai_addrlen) != 0 || ::listen(fd, 1024) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

// Asks the socket itself, because with port 0 the system has chosen the number.
int portOf(int fd)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return -1;
    return ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6 &>(address).sin6_port
                                               : reinterpret_cast<sockaddr_in &>(address).sin_port);
}

} // namespace

HttpFrontend::HttpFrontend(const RestService &service, qint64 maximumBodyBytes, HttpLimits limits)
    : m_service(service), m_maximumBodyBytes(maximumBodyBytes), m_limits(limits)
{
}

HttpFrontend::~HttpFrontend()
{
    stop();
}

int HttpFrontend::start(const QString &host, int port)
{
    m_listen = listenOn(host, port);
    // stop() also releases a half-made start, such as a listening socket without its pipe.
    if (m_listen < 0 || ::pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        stop();
        return -1;
    }
    const int bound = portOf(m_listen);
    // The threads use the listening socket and the pipe without a lock, so both must exist before
    // the first one starts.
    m_reader = std::thread([this] { readLoop(); });
    for (int i = 0; i < std::max(1, m_limits.workers); ++i)
        m_workers.emplace_back([this] { workLoop(); });
    return bound;
}

void HttpFrontend::stop()
{
    // Set before the wake, so the reader sees it when poll returns. It is not set back, so an
    // object that was stopped does not serve again.
    m_stopping = true;
    if (m_reader.joinable()) {
        wake();
        m_reader.join();
    }
    {
        // Taking the mutex after setting the flag matters: a worker either sees the flag in its
        // wait test or is already waiting when notify_all() comes, so none sleeps through the
        // stop.
        std::lock_guard lock(m_mutex);
        // Requests no worker has begun are dropped without an answer; their sockets are closed
        // with the others below.
        for (Job &job : m_jobs)
            m_returned.push_back({job.fd, false});
        m_jobs.clear();
    }
    m_jobReady.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
    m_workers.clear();
    // Only after the workers are joined, since one could still be writing to its socket. The plain
    // ::close is used because the member close() erases from the map being walked.
    for (auto &[fd, connection] : m_connections)
        ::close(fd);
    m_connections.clear();
    m_perAddress.clear();
    m_returned.clear();
    // Each descriptor becomes -1, so a second stop(), such as the destructor's, finds nothing to
    // close.
    for (int *fd : {&m_listen, &m_wake[0], &m_wake[1]})
        if (*fd >= 0)
            ::close(std::exchange(*fd, -1));
}

void HttpFrontend::wake()
{
    const char byte = 1;
    // A full pipe refuses the byte, but then the bytes already in it wake the reader just as well.
    [[maybe_unused]] const ssize_t ignored = ::write(m_wake[1], &byte, 1);
}

void HttpFrontend::readLoop()
{
    std::vector<pollfd> waits;
    std::vector<int> order;
    while (!m_stopping) {
        // Slots 0 and 1 are fixed, so the connection whose descriptor is order[i] has its events
        // in waits[i + 2].
        waits.assign({{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}});
        order.clear();
        // Sleeps until the earliest deadline, or a second at most: one 300 ms away gives a timeout
        // of about 300, one already past gives 0.
        qint64 nearest = now() + 1000;
        for (const auto &[fd, connection] : m_connections) {
            // A request being served is watched only for its client leaving.
            const short events = connection.reading == Reading::Busy ? POLLRDHUP : short(POLLIN | POLLRDHUP);
            waits.push_back({fd, events, 0});
            order.push_back(fd);
            if (connection.reading != Reading::Busy)
                nearest = std::min(nearest, connection.deadline);
        }
        const int timeout = int(std::clamp<qint64>(nearest - now(), 0, 1000));
        if (::poll(waits.data(), nfds_t(waits.size()), timeout) < 0 && errno != EINTR)
            break;
        if (waits[0].revents & POLLIN) {
            char drained[64];
            // Several workers may have written since the last pass. One emptying is enough, since
            // takeReturned() takes the whole list.
            while (::read(m_wake[0], drained, sizeof drained) > 0) {
            }
            takeReturned();
        }
        if (waits[1].revents & POLLIN)
            acceptAll();
        for (size_t i = 0; i < order.size(); ++i) {
            const short revents = waits[i + 2].revents;
            // Looked up again because the steps above may have closed it. If a new connection
            // already has the same number, the read finds nothing and waits for the next pass.
            const auto found = m_connections.find(order[i]);
            if (!revents || found == m_connections.end())
                continue;
            Connection &connection = found->second;
            if (connection.reading == Reading::Busy) {
                if (revents & (POLLRDHUP | POLLHUP | POLLERR)) {
                    // The socket stays open, because the worker still holds its number; it is
                    // closed when the worker hands it back.
                    connection.peerGone = true;
                    connection.cancelled->store(true);
                }
                continue;
            }
            readFrom(connection); // may close it
        }
        // A client too slow with its request loses the connection.
        const qint64 moment = now();
        // Gathered first, because close() erases from the map and would break the loop over it.
        std::vector<int> expired;
        for (const auto &[fd, connection] : m_connections)
            if (connection.reading != Reading::Busy && connection.deadline <= moment)
                expired.push_back(fd);
        for (const int fd : expired)
            close(fd);
    }
    // Requests still running are called off; their workers hand the sockets back.
    for (auto &[fd, connection] : m_connections)
        if (connection.cancelled)
            connection.cancelled->store(true);
}

void HttpFrontend::acceptAll()
{
    for (;;) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int fd = ::accept4(m_listen, reinterpret_cast<sockaddr *>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        const std::string peer = peerOf(address);
        if (int(m_connections.size()) >= m_limits.maximumConnections || m_perAddress[peer] >= m_limits.connectionsPerAddress) {
            sendNow(fd, responseBytes(errorReply(503, QStringLiteral("Conexões demais")), false));
            ::close(fd);
            continue;
        }
        // Given back in close(), so the count follows the open connections of that address.
        ++m_perAddress[peer];
        Connection &connection = m_connections[fd];
        connection.fd = fd;
        connection.peer = peer;
        connection.deadline = now() + m_limits.headerDeadlineMs;
    }
}

void HttpFrontend::readFrom(Connection &connection)
{
    char chunk[64 << 10];
    for (;;) {
        const ssize_t received = ::recv(connection.fd, chunk, sizeof chunk, 0);
        if (received > 0) {
            // A kept connection's next request has its head deadline from its first byte.
            if (connection.reading == Reading::Head && connection.buffer.isEmpty())
                connection.deadline = std::min(connection.deadline, now() + m_limits.headerDeadlineMs);
            connection.buffer.append(chunk, received);
            // A chunk that is not full means the socket is probably empty; if more comes, poll
            // reports it again.
            if (received < qsizetype(sizeof chunk))
                break;
            continue;
        }
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            break;
        close(connection.fd); // the client closed, or the connection broke
        return;
    }
    advance(connection);
}

// One call can take a request from Head through Body to Busy when it arrived whole. It may close
// the connection through refuse(), so callers must not touch the reference afterwards.
void HttpFrontend::advance(Connection &connection)
{
    if (connection.reading == Reading::Head) {
        switch (parseHead(connection.buffer, connection.head)) {
        case HeadStatus::Incomplete:
            return;
        case HeadStatus::Malformed:
            return refuse(connection, 400, QStringLiteral("Requisição HTTP inválida"));
        case HeadStatus::TooLarge:
            return refuse(connection, 431, QStringLiteral("Cabeçalhos grandes demais"));
        case HeadStatus::Unsupported:
            return refuse(connection, 501, QStringLiteral("Corpo sem Content-Length"));
        case HeadStatus::Complete:
            break;
        }
        // From here the buffer starts at the body. With a limit of 100 bytes, a declared length of
        // 101 is still read and 102 is refused.
        connection.buffer.remove(0, connection.head.length);
        // One byte beyond the limit is read, so the service can answer it; more is never read.
        if (connection.head.contentLength > m_maximumBodyBytes + 1)
            return refuse(connection, 413, QStringLiteral("Request body exceeds %1 bytes").arg(m_maximumBodyBytes));
        connection.reading = Reading::Body;
        // The body's time grows with its length: 5000 bytes at a minimum of 1000 per second add
        // 5000 ms to the head allowance. The floor of 1 avoids a division by zero.
        connection.deadline =
            now() + m_limits.headerDeadlineMs + connection.head.contentLength * 1000 / std::max<qint64>(1, m_limits.minimumBytesPerSecond);
        // A client that sent Expect holds its body back until told to go on; if the body is
        // already here, the interim answer is skipped.
        for (const auto &[name, value] : connection.head.headers)
            if (name.compare("Expect", Qt::CaseInsensitive) == 0 && value.toLower() == "100-continue"
                && connection.buffer.size() < connection.head.contentLength)
                sendNow(connection.fd, "HTTP/1.1 100 Continue\r\n\r\n");
    }
    if (connection.buffer.size() < connection.head.contentLength)
        return;
    // The flag is shared by the job and the connection, so the reader can call off a request the
    // worker is running.
    Job job{connection.fd, connection.head, connection.buffer.left(connection.head.contentLength),
            std::make_shared<std::atomic<bool>>(false)};
    connection.buffer.remove(0, connection.head.contentLength); // a next request sent early waits its turn
    // While Busy, the socket is neither read nor held to a deadline, so one connection has at most
    // one request with the workers and its answers keep their order.
    connection.reading = Reading::Busy;
    connection.cancelled = job.cancelled;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_jobReady.notify_one();
}

void HttpFrontend::refuse(Connection &connection, int status, const QString &message)
{
    sendNow(connection.fd, responseBytes(errorReply(status, message), false));
    close(connection.fd);
}

void HttpFrontend::takeReturned()
{
    std::vector<Returned> returned;
    {
        // The list is swapped out so the lock ends here: advance() below takes the same mutex to
        // queue a job and would deadlock if it were still held.
        std::lock_guard lock(m_mutex);
        returned.swap(m_returned);
    }
    for (const Returned &back : returned) {
        const auto found = m_connections.find(back.fd);
        if (found == m_connections.end())
            continue;
        Connection &connection = found->second;
        if (!back.keepAlive || connection.peerGone || m_stopping) {
            close(back.fd);
            continue;
        }
        connection.reading = Reading::Head;
        connection.cancelled.reset();
        // Bytes already in the buffer belong to a request that has begun, so it gets the
        // shorter-purpose head deadline instead of the idle one.
        connection.deadline = now() + (connection.buffer.isEmpty() ? m_limits.keepAliveIdleMs : m_limits.headerDeadlineMs);
        advance(connection); // a request that came early is served now
    }
}

void HttpFrontend::close(int fd)
{
    const auto found = m_connections.find(fd);
    if (found == m_connections.end())
        return;
    // Dropping the entry at zero keeps the map from growing with each address that ever connected.
    if (--m_perAddress[found->second.peer] <= 0)
        m_perAddress.erase(found->second.peer);
    m_connections.erase(found);
    ::close(fd);
}

void HttpFrontend::workLoop()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_jobReady.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, and nothing left to serve
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Served without the lock, so workers run side by side and the reader can go on queueing.
        const Returned back = serve(job);
        {
            std::lock_guard lock(m_mutex);
            // Must come before wake(): the reader empties the pipe first and then takes the list,
            // so a socket added after the byte could wait for the next wake.
            m_returned.push_back(back);
        }
        wake();
    }
}

HttpFrontend::Returned HttpFrontend::serve(Job &job)
{
    const RequestScope scope(job.cancelled.get());
    // Other verbs get a 405 without reaching the service. The body is moved out, so job.body must
    // not be used after this.
    const HttpReply reply = isVerbServed(job.head.method)
                                ? m_service.handle(exchangeOf(job.head, std::move(job.body)))
                                : errorReply(405, QStringLiteral("Método HTTP não aceito: ") + QString::fromLatin1(job.head.method));
    if (reply.dropConnection || job.cancelled->load())
        return {job.fd, false}; // closed without an answer
    // Settled before the answer is built, because the Connection header has to announce it.
    const bool keepAlive = job.head.keepAlive && !m_stopping;
    const QByteArray bytes = responseBytes(reply, keepAlive);
    const qint64 deadline =
        now() + m_limits.headerDeadlineMs + bytes.size() * 1000 / std::max<qint64>(1, m_limits.minimumBytesPerSecond);
    // writeAll() stands first so the answer is sent even when the connection will close. If it
    // fails, the client may hold half an answer, so the socket cannot be kept.
    return {job.fd, writeAll(job.fd, bytes, deadline) && keepAlive};
}

} // namespace fv::appserver
