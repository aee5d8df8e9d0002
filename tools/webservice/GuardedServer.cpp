#include "tools/webservice/GuardedServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

namespace ZEL::Web {

namespace {

using Clock = std::chrono::steady_clock;

// How often the reader looks for connections whose time is up.
constexpr auto kExpiryInterval = std::chrono::milliseconds(100);
// What the reader takes from a socket at once.
constexpr std::size_t kReadBytes = 64 * 1024;
// A connection's bytes keep at most this much room once its request is done.
constexpr std::size_t kKeptCapacity = 64 * 1024;
// After a refusal, what is read (and dropped) of the rest of the request
// at most, so that a client still sending its body gets to read the reply
// instead of a reset connection.
constexpr std::size_t kDrainBytes = 80 * 1024 * 1024;

std::string addressOf(const sockaddr_storage& address, int* port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        if (port)
            *port = ntohs(a->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        if (port)
            *port = ntohs(a->sin6_port);
    }
    return text;
}

std::string peerOf(int fd, int* port)
{
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    return addressOf(address, port);
}

bool waitFor(int fd, short events, int milliseconds)
{
    pollfd p {fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, milliseconds);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0;
    }
}

// A complete request, read from the bytes the reader gathered, and its
// reply, written to the connection.
class RequestStream : public httplib::Stream {
public:
    RequestStream(int fd, const std::string& bytes, std::size_t end, bool continueSent,
                  int writeSeconds)
        : fd(fd), bytes(bytes), end(end), continueSent(continueSent),
          writeMilliseconds(writeSeconds * 1000)
    {
    }

    bool is_readable() const override { return at < end; }
    bool is_writable() const override { return waitFor(fd, POLLOUT, writeMilliseconds); }

    // The request's bytes and nothing past them: whatever the library makes
    // of the request, the next one starts where the framing says.
    ssize_t read(char* ptr, std::size_t size) override
    {
        const std::size_t n = std::min(size, end - at);
        std::memcpy(ptr, bytes.data() + at, n);
        at += n;
        return ssize_t(n);
    }

    ssize_t write(const char* ptr, std::size_t size) override
    {
        // The reader has sent "100 Continue" already, before the body came.
        if (continueSent && size >= 13 && std::memcmp(ptr, "HTTP/1.1 100 ", 13) == 0) {
            continueSent = false;
            return ssize_t(size);
        }
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::send(fd, ptr + done, size - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += std::size_t(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)
                       && waitFor(fd, POLLOUT, writeMilliseconds)) {
                continue;
            } else {
                failed = true;
                return -1;
            }
        }
        return ssize_t(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ip = peerOf(fd, &port);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address {};
        socklen_t length = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            ip = addressOf(address, &port);
    }

    socket_t socket() const override { return fd; }

    bool failed = false;

private:
    int fd;
    const std::string& bytes;
    std::size_t end;
    std::size_t at = 0;
    bool continueSent;
    int writeMilliseconds;
};

}  // namespace

struct GuardedServer::Connection {
    enum class Phase { Idle, Arriving, Answering, Draining };

    Connection(int fd, std::string address, RequestFraming framing)
        : fd(fd), address(std::move(address)), framing(std::move(framing))
    {
    }

    int fd;
    std::string address;
    std::string bytes;  // of the request, and any after it
    RequestFraming framing;
    Phase phase = Phase::Idle;
    // Since when the connection waits without a complete request.
    Clock::time_point waitingSince;
    Clock::time_point idleDeadline;
    Clock::time_point headerDeadline;
    Clock::time_point requestDeadline;
    std::size_t drained = 0;  // bytes dropped after a refusal
    std::size_t requestsLeft = 0;
    std::size_t answered = 0;  // requests
    bool continueSent = false;
    std::size_t counted = 0;  // of bytes, in `buffered`
};

// The library's listen loop hands every accepted connection to its task
// queue: this one passes them straight to the reader.
class GuardedServer::ReaderQueue : public httplib::TaskQueue {
public:
    explicit ReaderQueue(GuardedServer& server) : server(server) { server.startReading(); }
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override { server.stopReading(); }

private:
    GuardedServer& server;
};

GuardedServer::GuardedServer() : GuardedServer(Limits())
{
}

GuardedServer::GuardedServer(const Limits& limits) : limits_(limits)
{
    new_task_queue = [this] { return new ReaderQueue(*this); };
}

GuardedServer::~GuardedServer()
{
    if (reader.joinable())
        stopReading();
}

void GuardedServer::setBodyLimit(RequestFraming::BodyLimit limit)
{
    bodyLimit_ = std::move(limit);
}

bool GuardedServer::bindLocal(const std::string& host, int port)
{
    if (!bind_to_port(host, port))
        return false;
    widenBacklog();
    return true;
}

int GuardedServer::bindLocalAnyPort(const std::string& host)
{
    const int port = bind_to_any_port(host);
    if (port > 0)
        widenBacklog();
    return port;
}

void GuardedServer::widenBacklog()
{
    // Listening again on a listening socket sets its backlog anew.
    ::listen(svr_sock_, limits_.backlog);
}

std::size_t GuardedServer::idleConnections(const std::string& address) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return std::size_t(std::count_if(reading.begin(), reading.end(), [&](const auto& entry) {
        return entry.second->address == address && entry.second->phase == Connection::Phase::Idle;
    }));
}

int GuardedServer::connectionCount(const std::string& address) const
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = perAddress.find(address);
    return it == perAddress.end() ? 0 : it->second;
}

bool GuardedServer::process_and_close_socket(socket_t sock)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!stopping) {
            accepted.push_back(int(sock));
            sock = INVALID_SOCKET;
        }
    }
    if (sock != INVALID_SOCKET) {
        ::close(sock);
        return false;
    }
    wake();
    return true;
}

void GuardedServer::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
}

void GuardedServer::startReading()
{
    if (!bodyLimit_) {
        const std::size_t payload = payload_max_length_;
        bodyLimit_ = [payload](const std::string&, const std::string&) { return payload; };
    }
    stopping = false;
    epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = wakeFd;
    ::epoll_ctl(epollFd, EPOLL_CTL_ADD, wakeFd, &event);
    pool = std::make_unique<httplib::ThreadPool>(std::max<std::size_t>(1, limits_.workers));
    reader = std::thread([this] { readLoop(); });
}

void GuardedServer::stopReading()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake();
    if (reader.joinable())
        reader.join();
    // Requests being answered are answered; their connections close then.
    pool->shutdown();
    pool.reset();
    ::close(epollFd);
    ::close(wakeFd);
    epollFd = wakeFd = -1;
}

void GuardedServer::readLoop()
{
    std::vector<epoll_event> events(256);
    Clock::time_point nextExpiry = Clock::now() + kExpiryInterval;
    for (;;) {
        const int n = ::epoll_wait(epollFd, events.data(), int(events.size()),
                                   int(kExpiryInterval.count()));
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping)
            break;
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t r = ::read(wakeFd, &count, sizeof count);
        for (const int fd : accepted)
            admit(fd);
        accepted.clear();
        for (const ConnectionPtr& c : returned)
            resume(c);
        returned.clear();
        for (int i = 0; i < n; ++i) {
            const auto it = reading.find(events[i].data.fd);
            if (it != reading.end()) {
                const ConnectionPtr c = it->second;  // may leave `reading`
                onReadable(c);
            }
        }
        if (Clock::now() >= nextExpiry) {
            expire();
            nextExpiry = Clock::now() + kExpiryInterval;
        }
    }
    std::lock_guard<std::mutex> lock(mutex);
    for (const int fd : accepted)
        ::close(fd);
    accepted.clear();
    std::vector<ConnectionPtr> open;
    for (const auto& entry : reading)
        open.push_back(entry.second);
    open.insert(open.end(), returned.begin(), returned.end());
    returned.clear();
    for (const ConnectionPtr& c : open)
        close(c);
}

void GuardedServer::admit(int fd)
{
    const std::string address = peerOf(fd, nullptr);
    // The one that has waited longest without a complete request gives way;
    // one that has never asked anything before one that has been answered.
    const auto before = [](const Connection& a, const Connection& b) {
        return std::make_pair(a.answered > 0, a.waitingSince)
               < std::make_pair(b.answered > 0, b.waitingSince);
    };
    while (perAddress[address] >= limits_.perAddress) {
        ConnectionPtr longest;
        for (const auto& entry : reading) {
            const ConnectionPtr& c = entry.second;
            if (c->address == address && (!longest || before(*c, *longest)))
                longest = c;
        }
        if (!longest) {
            ::close(fd);
            return;
        }
        if (longest->phase == Connection::Phase::Idle && waitFor(longest->fd, POLLIN, 0)) {
            // Its request has begun to arrive: taken in first, it is no
            // longer idle (and may be complete, or gone).
            onReadable(longest);
            if (longest->phase != Connection::Phase::Idle || reading.count(longest->fd) == 0)
                continue;
        }
        close(longest);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    RequestFraming::Limits framingLimits;
    framingLimits.headerBytes = limits_.headerBytes;
    framingLimits.headerLines = limits_.headerLines;
    auto c = std::make_shared<Connection>(fd, address, RequestFraming(framingLimits, bodyLimit_));
    c->requestsLeft = keep_alive_max_count_;
    ++perAddress[address];
    resume(c);
}

void GuardedServer::resume(const ConnectionPtr& c)
{
    const Clock::time_point now = Clock::now();
    c->framing.reset();
    c->continueSent = false;
    c->phase = Connection::Phase::Idle;
    c->waitingSince = now;
    c->idleDeadline = now + std::chrono::seconds(keep_alive_timeout_sec_);
    reading[c->fd] = c;
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = c->fd;
    ::epoll_ctl(epollFd, EPOLL_CTL_ADD, c->fd, &event);
    if (!c->bytes.empty()) {
        // The next request came along with the last one.
        c->phase = Connection::Phase::Arriving;
        c->headerDeadline = now + std::chrono::seconds(limits_.headerSeconds);
        c->requestDeadline = now + std::chrono::seconds(limits_.requestSeconds);
        advance(c);
    }
}

void GuardedServer::onReadable(const ConnectionPtr& c)
{
    static thread_local std::vector<char> chunk(kReadBytes);
    const ssize_t n = ::recv(c->fd, chunk.data(), chunk.size(), 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (n <= 0) {
        close(c);
        return;
    }
    if (c->phase == Connection::Phase::Draining) {
        c->drained += std::size_t(n);
        if (c->drained > kDrainBytes)
            close(c);
        return;
    }
    if (buffered + std::size_t(n) > limits_.bufferedBytes) {
        refuse(c, "503 Service Unavailable");
        return;
    }
    buffered += std::size_t(n);
    c->counted += std::size_t(n);
    c->bytes.append(chunk.data(), std::size_t(n));
    if (c->phase == Connection::Phase::Idle) {
        const Clock::time_point now = Clock::now();
        c->phase = Connection::Phase::Arriving;
        c->waitingSince = now;
        c->headerDeadline = now + std::chrono::seconds(limits_.headerSeconds);
        c->requestDeadline = now + std::chrono::seconds(limits_.requestSeconds);
    }
    advance(c);
}

void GuardedServer::advance(const ConnectionPtr& c)
{
    switch (c->framing.scan(c->bytes)) {
    case RequestFraming::State::NeedMore:
        if (c->framing.headerDone() && c->framing.expectsContinue() && !c->continueSent) {
            static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            c->continueSent = true;
            [[maybe_unused]] const ssize_t n
                = ::send(c->fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL);
        }
        return;
    case RequestFraming::State::HeaderTooLarge:
        return refuse(c, "431 Request Header Fields Too Large");
    case RequestFraming::State::BadFraming:
        return refuse(c, "400 Bad Request");
    case RequestFraming::State::BodyTooLarge:
        return refuse(c, "413 Payload Too Large");
    case RequestFraming::State::Complete:
        break;
    }
    ::epoll_ctl(epollFd, EPOLL_CTL_DEL, c->fd, nullptr);
    reading.erase(c->fd);
    c->phase = Connection::Phase::Answering;
    pool->enqueue([this, c] { serve(c); });
}

void GuardedServer::expire()
{
    const Clock::time_point now = Clock::now();
    std::vector<ConnectionPtr> late;
    for (const auto& entry : reading) {
        const Connection& c = *entry.second;
        const bool idleTooLong = c.phase == Connection::Phase::Idle && now >= c.idleDeadline;
        const bool slow
            = c.phase == Connection::Phase::Arriving
              && (now >= c.requestDeadline || (!c.framing.headerDone() && now >= c.headerDeadline));
        const bool drained = c.phase == Connection::Phase::Draining && now >= c.headerDeadline;
        if (idleTooLong || slow || drained)
            late.push_back(entry.second);
    }
    for (const ConnectionPtr& c : late)
        close(c);
}

void GuardedServer::refuse(const ConnectionPtr& c, const char* statusLine)
{
    const std::string reply = std::string("HTTP/1.1 ") + statusLine
                              + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    [[maybe_unused]] const ssize_t n = ::send(c->fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    ::shutdown(c->fd, SHUT_WR);
    // What the client still sends is read and dropped for a while (up to
    // the header time), then the connection closes.
    release(*c, c->counted);
    std::string().swap(c->bytes);
    c->phase = Connection::Phase::Draining;
    c->headerDeadline = Clock::now() + std::chrono::seconds(limits_.headerSeconds);
}

void GuardedServer::release(Connection& c, std::size_t bytes)
{
    bytes = std::min(bytes, c.counted);
    c.counted -= bytes;
    buffered -= bytes;
}

void GuardedServer::close(const ConnectionPtr& c)
{
    ::epoll_ctl(epollFd, EPOLL_CTL_DEL, c->fd, nullptr);
    reading.erase(c->fd);
    release(*c, c->counted);
    ::close(c->fd);
    const auto it = perAddress.find(c->address);
    if (it != perAddress.end() && --it->second <= 0)
        perAddress.erase(it);
}

void GuardedServer::serve(const ConnectionPtr& c)
{
    const std::size_t end = c->framing.end();
    RequestStream stream(c->fd, c->bytes, end, c->continueSent, int(write_timeout_sec_));
    bool closed = false;
    const bool ok = process_request(stream, c->requestsLeft <= 1, closed,
                                    std::function<void(httplib::Request&)>());
    c->bytes.erase(0, end);
    if (c->bytes.capacity() > kKeptCapacity)
        std::string(c->bytes).swap(c->bytes);  // a large request's room is given back
    release(*c, end);
    --c->requestsLeft;
    ++c->answered;
    const bool again = ok && !closed && !stream.failed && c->requestsLeft > 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!again || stopping) {
            close(c);
            return;
        }
        returned.push_back(c);
    }
    wake();
}

std::string GuardedServer::logLine(const httplib::Request& req, int status)
{
    static const char* const kMethods[] = {"GET", "HEAD", "POST", "PUT", "DELETE",
                                           "OPTIONS", "PATCH", "TRACE", "CONNECT"};
    const bool knownMethod = std::any_of(std::begin(kMethods), std::end(kMethods),
                                         [&](const char* m) { return req.method == m; });
    const bool path = !req.path.empty() && req.path[0] == '/';
    const std::string text = knownMethod && path
                                 ? escapeForLog(req.method) + " " + escapeForLog(req.path)
                                 : std::string("REFUSED -");
    return text + " " + std::to_string(status);
}

std::string GuardedServer::escapeForLog(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f || c == '\\') {
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            out += code;
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace ZEL::Web
