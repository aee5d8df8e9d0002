#pragma once

#include <httplib.h>

#include <cstddef>
#include <list>
#include <map>
#include <mutex>
#include <string>

namespace ZEL::Web {

// The HTTP server of the service, with the limits the library leaves open:
//
// - A request's header must arrive within headerSeconds of its first byte,
//   and the whole request within requestSeconds; a client that sends a
//   byte now and then no longer holds a worker for ever.
// - A header is at most headerBytes long and holds at most headerLines
//   lines; a request with a million headers is cut off, not kept.
// - At most perAddress connections from one address are served at once.
//   When an address has that many, a new connection of it takes the place
//   of its longest idle one (waiting for a request), which is closed; with
//   none idle the new one is closed at once. So connections that hold on
//   without asking cannot shut out those that do ask.
// - A pool of `workers` threads serves the connections, and the listen
//   backlog is `backlog`, so that a burst of clients is queued, not lost.
//
// Connections otherwise behave as the library's own (keep-alive included).
class GuardedServer : public httplib::Server {
public:
    struct Limits {
        int headerSeconds = 10;
        int requestSeconds = 120;
        std::size_t headerBytes = 64 * 1024;
        std::size_t headerLines = 128;
        int perAddress = 448;
        std::size_t workers = 512;
        int backlog = 1024;
    };

    explicit GuardedServer(const Limits& limits);
    GuardedServer();

    // Binds as bind_to_port / bind_to_any_port do, then widens the backlog.
    bool bindLocal(const std::string& host, int port);
    int bindLocalAnyPort(const std::string& host);

    const Limits& limits() const { return limits_; }

    // How many connections of the address wait, idle, for their next request
    // (connections are handed to workers asynchronously, so a caller that
    // needs one counted as idle asks until it is).
    std::size_t idleConnections(const std::string& address) const;
    // How many connections of the address are counted in (idle or busy, and
    // closed ones whose worker has not yet seen the close).
    int connectionCount(const std::string& address) const;

    // Escapes control characters and backslashes (as \xNN) so that a text
    // from a request can be written to a log line by line.
    static std::string escapeForLog(const std::string& text);

private:
    bool process_and_close_socket(socket_t sock) override;
    void widenBacklog();
    // Waits for the next request of a connection, as one of its address's
    // idle ones: false when the keep-alive time ends, the server stops or a
    // newer connection of the address took its place first.
    bool waitForNextRequest(int fd, const std::string& address);

    // Counts a connection of the address in, closing one of its idle ones
    // when it has too many; false when none of them is idle.
    bool enter(const std::string& address);
    void leave(const std::string& address);

    struct IdleSocket {
        int fd;
    };
    struct AddressSlots {
        int connections = 0;
        std::list<IdleSocket> idle;  // longest waiting first
    };

    Limits limits_;
    mutable std::mutex addressMutex;
    std::map<std::string, AddressSlots> connections;
};

}  // namespace ZEL::Web
