/*
 * Runs a GuardedServer with a "/size" route that reports its body's length and a "/ping" route,
 * listening on its own thread from construction until destruction, and supplies raw-socket helpers
 * for tests that write requests by hand. The constructor registers routes and limits before
 * binding, and binds before the listener thread starts, so the port is known once it returns.
 * post() goes through the same server from a chosen loopback source.
 */
#include "SizedServer.h"

#include "LoopbackSocket.h"

#include <sys/socket.h>

#include <chrono>
#include <utility>

using ZEL::Web::GuardedServer;

SizedServer::SizedServer(const GuardedServer::Limits& limits, GuardedServer::AccountOf accountOf)
    : server(limits)
{
    server.setAccountOf(std::move(accountOf));
    // Both arguments are ignored, so every request may carry up to 64 MiB.
    server.setBodyLimit(
        [](const std::string&, const std::string&) { return std::size_t(64) * 1024 * 1024; });
    server.Post("/size", [this](const httplib::Request& req, httplib::Response& res) {
        if (onBody)
            onBody(req);
        res.set_content(std::to_string(req.body.size()), "text/plain");
    });
    server.Get("/ping", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("pong", "text/plain");
    });
    port = server.bindLocalAnyPort("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
}

SizedServer::~SizedServer()
{
    // Stop must come first: the listen loop only returns after it, and the join would otherwise
    // block forever.
    server.stop();
    thread.join();
}

std::string SizedServer::post(const std::string& source, std::size_t size,
                              const httplib::Headers& headers)
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(20, 0);
    connectClientFrom(client, source);
    auto r = client.Post("/size", headers, std::string(size, 'b'), "application/octet-stream");
    if (!r)
        return "";
    // A refusal with status 503 reads "status 503"; only a 200 yields the byte count.
    return r->status == 200 ? r->body : "status " + std::to_string(r->status);
}

bool sendAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the test process; short sends just loop on the remainder.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

std::string readToEnd(int fd)
{
    std::string reply;
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        reply.append(buffer, std::size_t(n));
    return reply;
}

std::string postHeader(std::size_t length, const std::string& fields)
{
    return "POST /size HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
           "Connection: close\r\n" + fields + "Content-Length: " + std::to_string(length)
           + "\r\n\r\n";
}

std::string bearerName(const std::string& header)
{
    const std::string field = "\r\nAuthorization: Bearer ";
    const std::size_t at = header.find(field);
    if (at == std::string::npos)
        return {};
    const std::size_t begin = at + field.size();
    // With no CRLF after the name, find gives npos and substr takes the rest, so "Bearer bob" at
    // the end still yields "bob".
    return header.substr(begin, header.find("\r\n", begin) - begin);
}

bool bufferedReaches(const GuardedServer& server, std::size_t bytes, bool exactly)
{
    // 3000 polls of 10 ms give the 30 s bound.
    for (int i = 0; i < 3000; ++i) {
        const std::size_t held = server.bufferedBytes();
        if (exactly ? held == bytes : held >= bytes)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
