#pragma once

#include "tools/webservice/GuardedServer.h"

#include <httplib.h>

#include <cstddef>
#include <functional>
#include <string>
#include <thread>

// A GuardedServer with a POST "/size" that answers the size of the body it
// got (bodies up to 64 MiB) and a GET "/ping" that answers "pong", run on a
// free loopback port until the object goes; and the socket helpers its
// tests share.
class SizedServer {
public:
    // accountOf, when given, tells the server whose requests are whose.
    explicit SizedServer(const ZEL::Web::GuardedServer::Limits& limits,
                         ZEL::Web::GuardedServer::AccountOf accountOf = {});
    ~SizedServer();
    SizedServer(const SizedServer&) = delete;
    SizedServer& operator=(const SizedServer&) = delete;

    // A POST of `size` bytes from source with the header fields given: the
    // reply's body, or "" when there was none, or the status line of a
    // refusal ("status 503").
    std::string post(const std::string& source, std::size_t size,
                     const httplib::Headers& headers = {});

    ZEL::Web::GuardedServer server;
    // Called with every body "/size" gets, on the worker's thread.
    std::function<void(const httplib::Request&)> onBody;
    int port = 0;

private:
    std::thread thread;
};

// Sends all of bytes; false when the connection fails first.
bool sendAll(int fd, const std::string& bytes);
// What the server sends until it closes the connection (or 20 s pass).
std::string readToEnd(int fd);
// The header of a POST to "/size" whose body is `length` bytes, with the
// given header lines ("Name: value\r\n" each) among its fields.
std::string postHeader(std::size_t length, const std::string& fields = "");
// The account of a header's "Authorization: Bearer <name>" field, taken on
// trust: <name>, or "" without one.
std::string bearerName(const std::string& header);
// Waits (up to 30 s) until what the server holds is at least `bytes`, or
// with `exactly`, is `bytes`.
bool bufferedReaches(const ZEL::Web::GuardedServer& server, std::size_t bytes,
                     bool exactly = false);
