#include "tools/webservice/GuardedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace ZEL::Web {

namespace {

using Clock = std::chrono::steady_clock;

// How often an idle keep-alive connection looks whether the server stops.
constexpr int kStopCheckMilliseconds = 200;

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

// Milliseconds left until deadline, at least 0.
int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

bool waitFor(int fd, short events, int milliseconds)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, milliseconds);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0;
    }
}

// The connection as the library's request processing reads and writes it,
// with the header and request limits applied to what it reads.
class GuardedStream : public httplib::Stream {
public:
    GuardedStream(int fd, const GuardedServer::Limits& limits, int readSeconds, int writeSeconds)
        : fd(fd), limits(limits), readMilliseconds(readSeconds * 1000), writeMilliseconds(writeSeconds * 1000)
    {
    }

    bool is_readable() const override { return waitFor(fd, POLLIN, readMilliseconds); }
    bool is_writable() const override { return waitFor(fd, POLLOUT, writeMilliseconds); }

    ssize_t read(char* ptr, std::size_t size) override
    {
        if (startNextRequest) {
            startNextRequest = false;
            inHeader = true;
            headerBytes = 0;
            headerLines = 0;
            endMatch = 0;
            const Clock::time_point start = Clock::now();
            headerDeadline = start + std::chrono::seconds(limits.headerSeconds);
            requestDeadline = start + std::chrono::seconds(limits.requestSeconds);
        }
        int wait = std::min(readMilliseconds, millisecondsUntil(requestDeadline));
        if (inHeader)
            wait = std::min(wait, millisecondsUntil(headerDeadline));
        if (!waitFor(fd, POLLIN, wait))
            return -1;  // too slow
        if (inHeader)
            size = std::min(size, limits.headerBytes + 1 - headerBytes);
        ssize_t n;
        do {
            n = ::recv(fd, ptr, size, 0);
        } while (n < 0 && errno == EINTR);
        if (n <= 0 || !inHeader)
            return n;
        // Header bytes: counted up to the empty line that ends them.
        for (ssize_t i = 0; i < n && inHeader; ++i) {
            ++headerBytes;
            const char c = ptr[i];
            if (c == '\n') {
                ++headerLines;
                if (endMatch >= 1) {
                    inHeader = false;  // "\n\n" or "\n\r\n": the body follows
                    break;
                }
                endMatch = 1;
            } else if (c != '\r') {
                endMatch = 0;
            }
        }
        if (inHeader && (headerBytes > limits.headerBytes || headerLines > limits.headerLines))
            return -1;
        return n;
    }

    ssize_t write(const char* ptr, std::size_t size) override
    {
        // Any reply but an interim one ends the request: the next byte read
        // starts a new header.
        if (size >= 12 && std::memcmp(ptr, "HTTP/1.1 100", 12) != 0)
            startNextRequest = true;
        if (!is_writable())
            return -1;
        ssize_t n;
        do {
            n = ::send(fd, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            ip = addressOf(address, &port);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            ip = addressOf(address, &port);
    }

    socket_t socket() const override { return fd; }

private:
    int fd;
    const GuardedServer::Limits& limits;
    int readMilliseconds;
    int writeMilliseconds;
    bool startNextRequest = true;
    bool inHeader = true;
    std::size_t headerBytes = 0;
    std::size_t headerLines = 0;
    int endMatch = 0;
    Clock::time_point headerDeadline;
    Clock::time_point requestDeadline;
};

}  // namespace

GuardedServer::GuardedServer() : GuardedServer(Limits()) {}

GuardedServer::GuardedServer(const Limits& limits) : limits_(limits)
{
    const std::size_t workers = limits_.workers;
    new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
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

bool GuardedServer::enter(const std::string& address)
{
    std::lock_guard<std::mutex> lock(addressMutex);
    AddressSlots& slots = connections[address];
    if (slots.connections >= limits_.perAddress) {
        // The longest idle one whose next request has not begun to arrive.
        const auto quiet = std::find_if(slots.idle.begin(), slots.idle.end(),
                                        [](const IdleSocket& s) { return !waitFor(s.fd, POLLIN, 0); });
        if (quiet == slots.idle.end())
            return false;
        // Its worker wakes, finds itself no longer idle and closes it; until
        // then the address has one connection more than the bound.
        ::shutdown(quiet->fd, SHUT_RDWR);
        slots.idle.erase(quiet);
    }
    ++slots.connections;
    return true;
}

std::size_t GuardedServer::idleConnections(const std::string& address) const
{
    std::lock_guard<std::mutex> lock(addressMutex);
    const auto it = connections.find(address);
    return it == connections.end() ? 0 : it->second.idle.size();
}

int GuardedServer::connectionCount(const std::string& address) const
{
    std::lock_guard<std::mutex> lock(addressMutex);
    const auto it = connections.find(address);
    return it == connections.end() ? 0 : it->second.connections;
}

void GuardedServer::leave(const std::string& address)
{
    std::lock_guard<std::mutex> lock(addressMutex);
    auto it = connections.find(address);
    if (it != connections.end() && --it->second.connections <= 0)
        connections.erase(it);
}

bool GuardedServer::process_and_close_socket(socket_t sock)
{
    GuardedStream stream(int(sock), limits_, int(read_timeout_sec_), int(write_timeout_sec_));
    std::string address;
    int port = 0;
    stream.get_remote_ip_and_port(address, port);
    bool ok = false;
    if (enter(address)) {
        // As the library's loop: up to keep_alive_max_count_ requests, each
        // waited for at most keep_alive_timeout_sec_ (and no longer than the
        // server runs, so that stopping it does not wait for idle clients).
        std::size_t count = keep_alive_max_count_;
        while (count > 0 && waitForNextRequest(int(sock), address)) {
            bool closed = false;
            ok = process_request(stream, count == 1, closed, std::function<void(httplib::Request&)>());
            if (!ok || closed)
                break;
            --count;
        }
        leave(address);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

bool GuardedServer::waitForNextRequest(int fd, const std::string& address)
{
    {
        std::lock_guard<std::mutex> lock(addressMutex);
        connections[address].idle.push_back(IdleSocket{fd});
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
    bool request = false;
    for (;;) {
        if (svr_sock_ == INVALID_SOCKET)
            break;
        const int left = millisecondsUntil(deadline);
        if (waitFor(fd, POLLIN, std::min(left, kStopCheckMilliseconds))) {
            request = svr_sock_ != INVALID_SOCKET;
            break;
        }
        if (left <= kStopCheckMilliseconds)
            break;
    }
    // No longer idle; when a newer connection has taken the place, this one
    // is shut down already and ends here.
    std::lock_guard<std::mutex> lock(addressMutex);
    std::list<IdleSocket>& idle = connections[address].idle;
    const auto it = std::find_if(idle.begin(), idle.end(),
                                 [fd](const IdleSocket& s) { return s.fd == fd; });
    if (it == idle.end())
        return false;
    idle.erase(it);
    return request;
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
