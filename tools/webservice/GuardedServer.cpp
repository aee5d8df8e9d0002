#include "tools/webservice/GuardedServer.h"

#include "tools/webservice/ReplySocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <tuple>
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
// A request whose last bytes came within this time is still arriving: it
// never gives way to a new connection.
constexpr auto kArrivingWindow = std::chrono::seconds(1);
// Open files kept free of connections (the database, staged and served
// files, the server's own descriptors).
constexpr long kReservedFiles = 128;
// What the reader takes at most from a connection whose silence or rate is
// being judged, before it judges.
constexpr int kWaitingReads = 16;
constexpr char kUnavailable[] = "503 Service Unavailable";
// The whole reply to a connection or request that cannot be taken.
constexpr char kBusyReply[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n"
                              "Connection: close\r\n\r\n";
// The client keys of the shares of the body budget.
std::string addressClient(const std::string& address)
{
    return "address " + address;
}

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

// A connection that is not taken: answered 503 at once, and closed.
void turnAway(int fd)
{
    [[maybe_unused]] const ssize_t n
        = ::send(fd, kBusyReply, sizeof kBusyReply - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
}

// Sends what the system takes of text at once (the reader never waits for
// a socket) and returns the rest, to be sent before anything else.
std::string unsentOf(int fd, const char* text, std::size_t size)
{
    ssize_t n;
    do {
        n = ::send(fd, text, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    return std::string(text + (n > 0 ? std::size_t(n) : 0), text + size);
}

// A complete request, read from the bytes the reader gathered, and its
// reply, written to the connection as fast as its reader takes it (see
// ReplySocket: a reader that takes bytes is never cut, however slowly).
class RequestStream : public httplib::Stream {
public:
    // unsentContinue: what of the "100 Continue" the reader sent for the
    // request the system had no room for; it goes out before the reply.
    RequestStream(int fd, const std::string& bytes, std::size_t end, bool continueSent,
                  std::string unsentContinue, std::chrono::milliseconds stallTime,
                  std::function<bool()> stopping)
        : reply(fd, stallTime, std::move(stopping)), fd(fd), bytes(bytes), end(end),
          continueSent(continueSent), unsentContinue(std::move(unsentContinue))
    {
    }

    bool is_readable() const override { return at < end; }
    // Each write waits for as long as the reader moves.
    bool is_writable() const override { return !reply.failed(); }

    // The request's bytes and nothing past them: whatever the library makes
    // of the request, the next one starts where the framing says.
    // Reads nothing more: the body went to the request another way.
    void finish() { at = end = 0; }

    ssize_t read(char* ptr, std::size_t size) override
    {
        const std::size_t n = std::min(size, end - at);
        std::memcpy(ptr, bytes.data() + at, n);
        at += n;
        return ssize_t(n);
    }

    // Whether any of the reply has gone to the socket.
    bool replied() const { return replying; }

    // The request cannot be answered: 503 in place of its reply, which must
    // not have begun.
    void refuse() { write(kBusyReply, sizeof kBusyReply - 1); }

    ssize_t write(const char* ptr, std::size_t size) override
    {
        if (!unsentContinue.empty()) {
            if (!reply.send(unsentContinue.data(), unsentContinue.size()))
                return -1;
            unsentContinue.clear();
        }
        // The reader has sent "100 Continue" already, before the body came.
        if (continueSent && size >= 13 && std::memcmp(ptr, "HTTP/1.1 100 ", 13) == 0) {
            continueSent = false;
            return ssize_t(size);
        }
        replying = true;
        return reply.send(ptr, size) ? ssize_t(size) : -1;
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

    ReplySocket reply;

private:
    int fd;
    const std::string& bytes;
    std::size_t end;
    std::size_t at = 0;
    bool continueSent;
    std::string unsentContinue;
    bool replying = false;
};

}  // namespace

struct GuardedServer::Connection {
    enum class Phase { Idle, Arriving, Answering, Draining };

    Connection(int fd, std::string address, RequestFraming framing)
        : fd(fd), address(std::move(address)), framing(std::move(framing))
    {
    }

    int fd;
    bool closed = false;  // and fd with it
    std::string address;
    std::string bytes;  // of the request, and any after it
    RequestFraming framing;
    Phase phase = Phase::Idle;
    Clock::time_point idleDeadline;
    Clock::time_point headerDeadline;
    Clock::time_point lateAt;  // see Limits::lateSeconds
    // The last byte received, or since when it is idle.
    Clock::time_point lastActive;
    std::size_t drained = 0;  // bytes dropped after a refusal
    std::size_t requestsLeft = 0;
    std::size_t answered = 0;  // requests
    bool continueSent = false;
    std::string unsentContinue;  // what of it the system had no room for
    std::size_t counted = 0;  // of bytes, in `buffered`
    std::size_t anonymous = 0;  // of counted bytes, in the anonymous shares
    bool late = false;  // see Limits::lateSeconds
    // Whose share the counted bytes are in (see addressClient), and whether
    // the request's header has been asked for its account (signedIn: it had
    // one).
    std::string client;
    bool identified = false;
    bool signedIn = false;
    // For its lowest rate: since when, and the request's content bytes (see
    // RequestFraming::contentBytes) then.
    Clock::time_point rateStart;
    std::uint64_t rateMark = 0;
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

GuardedServer::GuardedServer(const Limits& limits)
    : limits_(limits), budget(limits.bufferedBytes), anonymousShares(limits.anonymousTotalBytes)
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

void GuardedServer::setAccountOf(AccountOf accountOf)
{
    accountOf_ = std::move(accountOf);
}

Clock::time_point GuardedServer::now() const
{
    return limits_.clock ? limits_.clock() : Clock::now();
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

std::size_t GuardedServer::readingCapacity() const
{
    std::lock_guard<std::mutex> lock(mutex);
    std::size_t room = 0;
    for (const auto& entry : reading)
        room += entry.second->bytes.capacity();
    return room;
}

int GuardedServer::connectionCount(const std::string& address) const
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = perAddress.find(address);
    return it == perAddress.end() ? 0 : int(it->second.size());
}

bool GuardedServer::process_and_close_socket(socket_t sock)
{
    bool refused = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!stopping) {
            try {
                if (reader.joinable()) {
                    accepted.push_back(int(sock));
                    sock = INVALID_SOCKET;
                }
            } catch (const std::exception&) {
            }
            refused = sock != INVALID_SOCKET;  // no reader, or no room to hand it over
        }
    }
    if (sock != INVALID_SOCKET) {
        if (refused)
            turnAway(int(sock));
        else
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
    // Without room for what follows the server takes no connection (each
    // gets 503), instead of ending.
    try {
        prepareReading();
    } catch (const std::exception&) {
    }
}

void GuardedServer::prepareReading()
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
    connectionLimit = limits_.totalConnections;
    if (connectionLimit <= 0) {
        rlimit files {};
        const long soft = ::getrlimit(RLIMIT_NOFILE, &files) != 0 ? 1024
                          : files.rlim_cur == RLIM_INFINITY       ? 1L << 20
                                                                  : long(files.rlim_cur);
        connectionLimit = int(std::clamp(soft - kReservedFiles, 16L, 1L << 20));
    }
    // Every thread is there before the first connection is taken.
    pool = std::make_unique<WorkerPool>(std::max<std::size_t>(1, limits_.workers));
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
    if (pool)
        pool->shutdown();
    pool.reset();
    ::close(epollFd);
    ::close(wakeFd);
    epollFd = wakeFd = -1;
}

void GuardedServer::readLoop()
{
    // Nothing here asks the system for room before the first request: what
    // a request needs and cannot have ends that request alone (see drop()).
    epoll_event events[256];
    Clock::time_point nextExpiry = Clock::now() + kExpiryInterval;
    for (;;) {
        const int n = ::epoll_wait(epollFd, events, int(std::size(events)),
                                   int(kExpiryInterval.count()));
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping)
            break;
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t r = ::read(wakeFd, &count, sizeof count);
        for (const int fd : accepted)
            admit(fd);
        accepted.clear();
        for (const ConnectionPtr& c : returned) {
            try {
                resume(c);
            } catch (const std::exception&) {
                drop(c);
            }
        }
        returned.clear();
        for (int i = 0; i < n; ++i) {
            const auto it = reading.find(events[i].data.fd);
            if (it != reading.end()) {
                const ConnectionPtr c = it->second;  // may leave `reading`
                try {
                    onReadable(c);
                } catch (const std::exception&) {
                    drop(c);
                }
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
    while (!reading.empty()) {
        const ConnectionPtr c = reading.begin()->second;  // close() takes it out
        close(c);
    }
    for (const ConnectionPtr& c : returned)
        close(c);
    returned.clear();
    for (const auto& entry : waitingAnswer) {
        for (const ConnectionPtr& c : entry.second)
            close(c);
    }
    waitingAnswer.clear();
}

void GuardedServer::admit(int fd)
{
    ConnectionPtr c;
    try {
        c = connectionOf(fd);
    } catch (const std::exception&) {
        turnAway(fd);  // no room to take it in
        return;
    }
    if (!c)
        return;
    try {
        resume(c);
    } catch (const std::exception&) {
        drop(c);
    }
}

GuardedServer::ConnectionPtr GuardedServer::connectionOf(int fd)
{
    const std::string address = peerOf(fd, nullptr);
    const Clock::time_point now = this->now();
    // A request whose bytes keep arriving (more than a small request holds,
    // the last within a second) never gives way. Of the others, refused ones
    // go first, then those that have never asked anything, then those
    // between two requests; among them the one silent longest.
    const auto givesWay = [&](const Connection& c) {
        return c.phase != Connection::Phase::Arriving || c.bytes.size() <= kFreeRequestBytes
               || now - c.lastActive >= kArrivingWindow;
    };
    const auto before = [](const Connection& a, const Connection& b) {
        return std::make_tuple(a.phase != Connection::Phase::Draining, a.answered > 0, a.lastActive)
               < std::make_tuple(b.phase != Connection::Phase::Draining, b.answered > 0,
                                 b.lastActive);
    };
    const auto open = [&] {
        const auto it = perAddress.find(address);
        return it == perAddress.end() ? 0 : int(it->second.size());
    };
    while (open() >= limits_.perAddress) {
        // Only the address's own connections are looked at.
        ConnectionPtr longest;
        for (const int other : perAddress[address]) {
            const auto it = reading.find(other);
            if (it == reading.end())
                continue;  // being answered
            const ConnectionPtr& c = it->second;
            if (givesWay(*c) && (!longest || before(*c, *longest)))
                longest = c;
        }
        if (!longest) {
            ::close(fd);
            return nullptr;
        }
        if (longest->phase == Connection::Phase::Idle && waitFor(longest->fd, POLLIN, 0)) {
            // Its request has begun to arrive: taken in first, it is no
            // longer idle (and may be complete, or gone).
            try {
                onReadable(longest);
            } catch (const std::exception&) {
                drop(longest);
            }
            if (longest->phase != Connection::Phase::Idle || reading.count(longest->fd) == 0)
                continue;
        }
        close(longest);
    }
    if (openConnections >= connectionLimit) {
        turnAway(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    RequestFraming::Limits framingLimits;
    framingLimits.headerBytes = limits_.headerBytes;
    framingLimits.headerLines = limits_.headerLines;
    auto c = std::make_shared<Connection>(fd, address, RequestFraming(framingLimits, bodyLimit_));
    c->client = addressClient(address);
    c->requestsLeft = keep_alive_max_count_;
    auto& sockets = perAddress[address];
    try {
        sockets.insert(fd);
    } catch (...) {
        if (sockets.empty())
            perAddress.erase(address);
        throw;
    }
    ++openConnections;
    return c;
}

void GuardedServer::resume(const ConnectionPtr& c)
{
    const Clock::time_point now = this->now();
    c->framing.reset();
    c->continueSent = false;
    // The next request is the address's until its header says otherwise.
    setClient(*c, addressClient(c->address));
    c->identified = c->signedIn = false;
    c->phase = Connection::Phase::Idle;
    c->lastActive = now;
    c->idleDeadline = now + std::chrono::seconds(keep_alive_timeout_sec_);
    reading[c->fd] = c;
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = c->fd;
    ::epoll_ctl(epollFd, EPOLL_CTL_ADD, c->fd, &event);
    if (!c->bytes.empty()) {
        // The next request came along with the last one.
        startArriving(*c, now);
        advance(c);
    }
}

void GuardedServer::onReadable(const ConnectionPtr& c)
{
    char chunk[kReadBytes];  // on the reader's stack: no room to ask for
    const ssize_t n = ::recv(c->fd, chunk, sizeof chunk, 0);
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
    const Clock::time_point now = this->now();
    // What a request without an account's credentials holds past its first
    // bytes counts to the anonymous shares: its address's first, a hard
    // bound (only the address's own late requests make room in it), so that
    // no other client makes room for a request refused anyway.
    const auto past = [](std::size_t bytes) {
        return bytes > kFreeRequestBytes ? bytes - kFreeRequestBytes : 0;
    };
    const std::size_t anonymous
        = c->signedIn ? 0 : past(c->counted + std::size_t(n)) - past(c->counted);
    if (anonymous > 0 && !makeRoom(c, anonymous, Share::Address)) {
        refuse(c, kUnavailable);
        return;
    }
    if (!makeRoom(c, std::size_t(n), Share::Budget)
        || (anonymous > 0 && !makeRoom(c, anonymous, Share::Anonymous))
        || !growFor(*c, std::size_t(n))) {
        refuse(c, kUnavailable);
        return;
    }
    if (anonymous > 0) {
        anonymousShares.hold(c->fd, c->address, anonymous);
        anonymousTotal += anonymous;
        c->anonymous += anonymous;
    }
    hold(*c, std::size_t(n));
    c->bytes.append(chunk, std::size_t(n));
    c->lastActive = now;
    if (c->phase == Connection::Phase::Idle)
        startArriving(*c, now);
    else
        noteArriving(*c);
    advance(c);
}

void GuardedServer::advance(const ConnectionPtr& c)
{
    const RequestFraming::State state = c->framing.scan(c->bytes);
    if (c->framing.headerDone() && !c->identified)
        identify(c);
    switch (state) {
    case RequestFraming::State::NeedMore:
        if (c->framing.headerDone() && c->framing.expectsContinue() && !c->continueSent) {
            static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            c->continueSent = true;
            c->unsentContinue = unsentOf(c->fd, kContinue, sizeof kContinue - 1);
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
    stopArriving(*c);
    ::epoll_ctl(epollFd, EPOLL_CTL_DEL, c->fd, nullptr);
    reading.erase(c->fd);
    c->phase = Connection::Phase::Answering;
    answer(c);
}

void GuardedServer::answer(const ConnectionPtr& c)
{
    const std::size_t share = limits_.workersPerAddress > 0
                                  ? limits_.workersPerAddress
                                  : std::max<std::size_t>(8, limits_.workers / 16);
    try {
        std::size_t& busy = answering[c->address];
        if (busy >= share) {
            waitingAnswer[c->address].push_back(c);
            return;
        }
        if (pool && pool->post([this, c] { serve(c); })) {
            ++busy;
            return;
        }
    } catch (const std::exception&) {
    }
    // No worker takes it, or there was no room to hand it over.
    const auto busy = answering.find(c->address);
    if (busy != answering.end() && busy->second == 0)
        answering.erase(busy);
    const auto waiting = waitingAnswer.find(c->address);
    if (waiting != waitingAnswer.end() && waiting->second.empty())
        waitingAnswer.erase(waiting);
    unavailable(c);
}

void GuardedServer::unavailable(const ConnectionPtr& c)
{
    if (!c->unsentContinue.empty()) {
        [[maybe_unused]] const ssize_t n
            = ::send(c->fd, c->unsentContinue.data(), c->unsentContinue.size(),
                     MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    [[maybe_unused]] const ssize_t n
        = ::send(c->fd, kBusyReply, sizeof kBusyReply - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(c->fd, SHUT_WR);
    close(c);
}

void GuardedServer::drop(const ConnectionPtr& c) noexcept
{
    if (c->closed)
        return;
    const auto it = reading.find(c->fd);
    const bool read = it != reading.end() && it->second == c;
    if (read && c->phase == Connection::Phase::Draining)
        return;  // refused already
    if (read)
        refuse(c, kUnavailable);  // its bytes began to arrive, or had arrived
    else
        close(c);
}

void GuardedServer::answered(const std::string& address)
{
    const auto busy = answering.find(address);
    if (busy != answering.end() && --busy->second == 0)
        answering.erase(busy);
    const auto waiting = waitingAnswer.find(address);
    if (waiting == waitingAnswer.end())
        return;
    const ConnectionPtr next = waiting->second.front();
    waiting->second.pop_front();
    if (waiting->second.empty())
        waitingAnswer.erase(waiting);
    if (stopping)
        close(next);
    else
        answer(next);
}

void GuardedServer::expire()
{
    const Clock::time_point now = this->now();
    markLate(now);
    const auto rateTime = std::chrono::seconds(limits_.rateSeconds);
    const std::uint64_t rateBytes = std::uint64_t(limits_.minBytesPerSecond) * limits_.rateSeconds;
    // Whether c is silent too long, or brought too little in its last
    // stretch (a drip); a stretch that brought enough starts the next one.
    const auto stalls = [&](Connection& c) {
        if (now - c.lastActive >= std::chrono::seconds(limits_.stallSeconds))
            return true;
        if (now - c.rateStart < rateTime)
            return false;
        if (c.framing.contentBytes() - c.rateMark < rateBytes)
            return true;
        c.rateStart = now;
        c.rateMark = c.framing.contentBytes();
        return false;
    };
    // One connection at a time: while one is judged, only its own entry may
    // leave `reading`.
    for (auto it = reading.begin(); it != reading.end();) {
        const ConnectionPtr c = it->second;
        ++it;
        const bool idleTooLong = c->phase == Connection::Phase::Idle && now >= c->idleDeadline;
        const bool slow = c->phase == Connection::Phase::Arriving && !c->framing.headerDone()
                          && now >= c->headerDeadline;
        const bool drained = c->phase == Connection::Phase::Draining && now >= c->headerDeadline;
        if (idleTooLong || slow || drained) {
            close(c);
            continue;
        }
        if (c->phase != Connection::Phase::Arriving || !stalls(*c))
            continue;
        // Bytes the client sent that the reader has not taken yet are no
        // silence of the client's: judged again with them.
        const auto arriving = [&] {
            const auto at = reading.find(c->fd);
            return at != reading.end() && at->second == c
                   && c->phase == Connection::Phase::Arriving;
        };
        try {
            if (takeWaiting(c) && (!arriving() || !stalls(*c)))
                continue;
        } catch (const std::exception&) {
            drop(c);
            continue;
        }
        if (arriving())
            refuse(c, "408 Request Timeout");
    }
}

void GuardedServer::refuse(const ConnectionPtr& c, const char* statusLine)
{
    // Written without asking the system for room: a refusal may be for the
    // want of it.
    char reply[128];
    const int length
        = std::snprintf(reply, sizeof reply,
                        "HTTP/1.1 %s\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", statusLine);
    if (length > 0) {
        [[maybe_unused]] const ssize_t n = ::send(
            c->fd, reply, std::min(std::size_t(length), sizeof reply - 1), MSG_NOSIGNAL);
    }
    ::shutdown(c->fd, SHUT_WR);
    // What the client still sends is read and dropped for a while (up to
    // the header time), then the connection closes.
    stopArriving(*c);
    release(*c, c->counted);
    releaseAnonymous(*c);
    std::string().swap(c->bytes);
    c->phase = Connection::Phase::Draining;
    c->headerDeadline = now() + std::chrono::seconds(limits_.headerSeconds);
}

void GuardedServer::identify(const ConnectionPtr& c)
{
    c->identified = true;
    if (!accountOf_)
        return;
    const std::string account = accountOf_(c->bytes.substr(0, c->framing.bodyStart()));
    if (account.empty())
        return;
    // Its bytes leave the address's shares for the account's.
    setClient(*c, "account " + account);
    c->signedIn = true;
    releaseAnonymous(*c);
}

void GuardedServer::setClient(Connection& c, const std::string& client)
{
    if (c.client == client)
        return;
    c.client = client;
    budget.hold(c.fd, client, 0);  // what it holds moves with it
}

void GuardedServer::startArriving(Connection& c, Clock::time_point now)
{
    c.phase = Connection::Phase::Arriving;
    c.rateStart = now;
    c.rateMark = 0;
    c.headerDeadline = now + std::chrono::seconds(limits_.headerSeconds);
    c.lateAt = now + std::chrono::seconds(limits_.lateSeconds);
    c.late = false;
    becomingLate.emplace(c.lateAt, c.fd);
    noteArriving(c);
}

void GuardedServer::stopArriving(Connection& c)
{
    if (c.phase != Connection::Phase::Arriving)
        return;
    if (!c.late)
        becomingLate.erase({c.lateAt, c.fd});
    budget.settled(c.fd);
    anonymousShares.settled(c.fd);
}

void GuardedServer::noteArriving(Connection& c)
{
    budget.arriving(c.fd, c.lastActive, c.late);
    anonymousShares.arriving(c.fd, c.lastActive, c.late);
}

void GuardedServer::markLate(Clock::time_point now)
{
    while (!becomingLate.empty() && becomingLate.begin()->first <= now) {
        const int fd = becomingLate.begin()->second;
        becomingLate.erase(becomingLate.begin());
        const auto it = reading.find(fd);
        if (it == reading.end())
            continue;
        it->second->late = true;
        noteArriving(*it->second);
    }
}

bool GuardedServer::growFor(Connection& c, std::size_t more)
{
    const std::size_t needed = c.bytes.size() + more;
    if (needed <= c.bytes.capacity())
        return true;
    // Doubling, so that a request is copied only a few times as it grows;
    // but never past what its header says it will be.
    std::size_t room = std::max(needed, 2 * c.bytes.capacity());
    if (c.framing.headerDone()) {
        if (const auto length = c.framing.declaredLength()) {
            const std::uint64_t whole = c.framing.bodyStart() + *length;
            if (whole < room)
                room = std::max<std::size_t>(needed, std::size_t(whole));
        }
    }
    try {
        // Into a new string: reserve() on this one would round the room up
        // to twice what it has.
        std::string bytes;
        bytes.reserve(room);
        bytes.append(c.bytes);
        c.bytes.swap(bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool GuardedServer::takeWaiting(const ConnectionPtr& c)
{
    bool took = false;
    for (int i = 0;
         i < kWaitingReads && c->phase == Connection::Phase::Arriving && waitFor(c->fd, POLLIN, 0);
         ++i) {
        onReadable(c);
        took = true;
    }
    return took;
}

bool GuardedServer::makeRoom(const ConnectionPtr& c, std::size_t bytes, Share share)
{
    const auto full = [&] {
        switch (share) {
        case Share::Budget:
            return buffered + bytes > limits_.bufferedBytes;
        case Share::Anonymous:
            return anonymousTotal + bytes > limits_.anonymousTotalBytes;
        case Share::Address:
            return anonymousShares.heldBy(c->address) + bytes > limits_.anonymousBytes;
        }
        return true;
    };
    if (!full())
        return true;
    markLate(now());
    while (full()) {
        std::optional<RoomShares::Id> victim;
        switch (share) {
        case Share::Budget:
            victim = budget.givesWay(c->client, bytes, c->late);
            break;
        case Share::Anonymous:
            victim = anonymousShares.givesWay(c->address, bytes, c->late);
            break;
        case Share::Address:
            // A hard bound: only the address's own late requests make room
            // in it, and only for one that is not late.
            if (!c->late)
                victim = anonymousShares.lateOf(c->address);
            break;
        }
        const auto it = victim ? reading.find(int(*victim)) : reading.end();
        if (it == reading.end() || it->second == c)
            return false;
        refuse(it->second, kUnavailable);
    }
    return true;
}

void GuardedServer::hold(Connection& c, std::size_t bytes)
{
    budget.hold(c.fd, c.client, bytes);  // first: it may find no room
    c.counted += bytes;
    buffered += bytes;
}

void GuardedServer::release(Connection& c, std::size_t bytes)
{
    bytes = std::min(bytes, c.counted);
    c.counted -= bytes;
    buffered -= bytes;
    budget.release(c.fd, bytes);
}

void GuardedServer::releaseAnonymous(Connection& c)
{
    if (c.anonymous == 0)
        return;
    anonymousShares.forget(c.fd);
    anonymousTotal -= std::min(anonymousTotal, c.anonymous);
    c.anonymous = 0;
}

long GuardedServer::raiseOpenFileLimit()
{
    rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0)
        return -1;
    if (files.rlim_cur != files.rlim_max) {
        rlimit raised = files;
        raised.rlim_cur = files.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            files = raised;
    }
    return files.rlim_cur == RLIM_INFINITY ? -1 : long(files.rlim_cur);
}

void GuardedServer::close(const ConnectionPtr& c)
{
    if (c->closed)
        return;
    c->closed = true;
    stopArriving(*c);
    ::epoll_ctl(epollFd, EPOLL_CTL_DEL, c->fd, nullptr);
    reading.erase(c->fd);
    release(*c, c->counted);
    releaseAnonymous(*c);
    --openConnections;
    const auto it = perAddress.find(c->address);
    if (it != perAddress.end() && it->second.erase(c->fd) > 0 && it->second.empty())
        perAddress.erase(it);
    ::close(c->fd);
}

void GuardedServer::serve(const ConnectionPtr& c)
{
    const std::size_t end = c->framing.end();
    const std::size_t bodyStart = c->framing.bodyStart();
    const bool lengthFramed = c->framing.declaredLength().has_value();
    // A reader that takes nothing for the write timeout has stopped.
    const std::chrono::milliseconds stallTime(write_timeout_sec_ * 1000
                                              + write_timeout_usec_ / 1000);
    RequestStream stream(c->fd, c->bytes, end, c->continueSent,
                         std::move(c->unsentContinue), stallTime,
                         [this] { return svr_sock_ == INVALID_SOCKET; });
    c->unsentContinue.clear();
    bool moved = false;
    std::size_t copied = 0;
    // Called once the library has read the header.
    const auto takeBody = [&](httplib::Request& req) {
        if (end <= bodyStart)
            return;
        if (lengthFramed && !req.is_multipart_form_data() && !req.has_header("Content-Encoding")) {
            // The body goes to the handler as it arrived: the library reads
            // no copy of it.
            std::string rest = c->bytes.substr(end);
            req.body = std::move(c->bytes);
            req.body.resize(end);
            req.body.erase(0, bodyStart);
            c->bytes = std::move(rest);
            stream.finish();
            moved = true;
            req.headers.erase("Content-Length");
            req.headers.emplace("Content-Length", "0");
        } else {
            copied = end - bodyStart;  // the library's copy, counted while it lives
            buffered += copied;
        }
    };
    bool closed = false;
    bool ok = false;
    try {
        ok = process_request(stream, c->requestsLeft <= 1, closed, takeBody);
    } catch (const std::exception&) {
        // What the request needed could not be had (room, say): it ends
        // here, refused if none of its reply has gone out, else cut; the
        // connection closes.
        if (!stream.replied())
            stream.refuse();
    }
    buffered -= copied;
    if (!moved)
        c->bytes.erase(0, end);
    --c->requestsLeft;
    ++c->answered;
    bool again = ok && !closed && !stream.reply.failed() && c->requestsLeft > 0;
    if (c->bytes.capacity() > kKeptCapacity) {
        // A large request's room is given back; without room for the copy,
        // all of it, with the connection.
        try {
            std::string(c->bytes).swap(c->bytes);
        } catch (const std::exception&) {
            std::string().swap(c->bytes);
            again = false;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        release(*c, end);
        releaseAnonymous(*c);
    }
    // The reply is done once its reader has it: until then a reader that
    // stops is cut, and the connection reset, so that neither this socket
    // nor its bytes outlive it. A connection that ends is shut for writing
    // first, and what the client still sends is dropped, so that the close
    // never resets a reply on its way.
    bool ending = !again;
    if (ending && !stream.reply.failed())
        ::shutdown(c->fd, SHUT_WR);
    if (!stream.reply.settle(again) || stream.reply.failed()) {
        ReplySocket::dropQueuedOnClose(c->fd);
        ending = true;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        answered(c->address);
        if (ending || stopping) {
            close(c);
            return;
        }
        try {
            returned.push_back(c);
        } catch (const std::exception&) {
            close(c);  // no room to hand it back to the reader
            return;
        }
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
