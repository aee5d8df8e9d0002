#pragma once

#include <httplib.h>

#include <cstddef>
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
// - At most perAddress connections from one address are served at once;
//   further ones are closed at once.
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
        int perAddress = 384;
        std::size_t workers = 512;
        int backlog = 1024;
    };

    explicit GuardedServer(const Limits& limits);
    GuardedServer();

    // Binds as bind_to_port / bind_to_any_port do, then widens the backlog.
    bool bindLocal(const std::string& host, int port);
    int bindLocalAnyPort(const std::string& host);

    const Limits& limits() const { return limits_; }

    // Escapes control characters and backslashes (as \xNN) so that a text
    // from a request can be written to a log line by line.
    static std::string escapeForLog(const std::string& text);

private:
    bool process_and_close_socket(socket_t sock) override;
    void widenBacklog();
    // Waits for the next request of a kept-alive connection: false when the
    // keep-alive time ends or the server stops first.
    bool waitForNextRequest(int fd) const;

    // Counts a connection of the address in; false when it has too many.
    bool enter(const std::string& address);
    void leave(const std::string& address);

    Limits limits_;
    std::mutex addressMutex;
    std::map<std::string, int> connections;
};

}  // namespace ZEL::Web
