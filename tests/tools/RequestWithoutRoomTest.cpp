// Each allocation the service makes for a request (the reader's, the
// worker's, the library's on its way) fails in turn: that request alone is
// refused or its connection closed, the service goes on, and the bytes it
// counted are given back. Real sockets on loopback.

#include "FailingAllocations.h"
#include "LoopbackSocket.h"
#include "SizedServer.h"

#include "tools/webservice/GuardedServer.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

using ZEL::Web::GuardedServer;

namespace {

// What the server sent, the end of each proper answer cut off in turn: what
// is left after the answers that were whole.
std::string afterAnswers(std::string reply, const std::vector<std::string>& bodies)
{
    for (const std::string& body : bodies) {
        const std::size_t end = reply.find("\r\n\r\n" + body);
        if (reply.rfind("HTTP/1.1 200 ", 0) != 0 || end == std::string::npos)
            break;
        reply.erase(0, end + 4 + body.size());
    }
    return reply;
}

}  // namespace

// For every allocation on a request's way, from its connection's first byte
// to its connection's end, the one that fails ends that request: the answers
// before it are whole, then comes 503 (or the library's 500, for a step it
// takes in a handler's stead) or the connection's end, never anything else,
// and the process goes on. The request after it is answered, and the server
// holds no bytes once it is done. Two requests on one connection (a body
// whose room grows, the account named by its header, then one more), and a
// chunked body (which the library copies).
TEST(RequestWithoutRoom, EachAllocationThatFailsEndsOnlyItsRequest)
{
    const std::string body(300 * 1024, 'b');
    const std::string size = std::to_string(body.size());
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> answers;
    } cases[] = {
        {"two requests on one connection",
         "POST /size HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer maker\r\n"
         "Content-Length: " + size + "\r\n\r\n" + body
             + "GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
         {size, "pong"}},
        {"a chunked body",
         "POST /size HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
         "Transfer-Encoding: chunked\r\n\r\n10000\r\n" + body.substr(0, 0x10000) + "\r\n0\r\n\r\n",
         {"65536"}},
    };
    GuardedServer::Limits limits;
    limits.stallSeconds = limits.headerSeconds = limits.rateSeconds = 600;
    limits.workers = 2;
    SizedServer s(limits, bearerName);
    ASSERT_GT(s.port, 0);
    // What the server sends until it ends the connection; "(no end)" after
    // it when the connection was left open (for 20 s, a guard).
    const auto exchange = [&](const std::string& bytes) {
        const int fd = connectFrom("127.0.0.2", s.port);
        if (fd < 0)
            return std::string("(no connection)");
        sendAll(fd, bytes);  // may be cut short by a refusal
        std::string reply;
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, std::size_t(n));
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            reply += "(no end)";
        ::close(fd);
        return reply;
    };
    for (const auto& c : cases) {
        ASSERT_EQ(afterAnswers(exchange(c.bytes), c.answers), "") << c.what;
        bool failed = true;
        long n = 1;
        for (; failed && n < 20000; ++n) {
            FailingAllocations::arm(n);
            const std::string reply = exchange(c.bytes);
            failed = FailingAllocations::disarm();
            const std::string rest = afterAnswers(reply, c.answers);
            EXPECT_TRUE(rest.empty() || rest.rfind("HTTP/1.1 503 ", 0) == 0
                        || rest.rfind("HTTP/1.1 500 ", 0) == 0)
                << c.what << ", allocation " << n << ": " << reply.substr(0, 200);
            if (!failed) {
                EXPECT_EQ(rest, "") << c.what << ": every allocation had room";
            }
            ASSERT_TRUE(bufferedReaches(s.server, 0, true)) << c.what << ", allocation " << n;
            ASSERT_EQ(afterAnswers(exchange(c.bytes), c.answers), "")
                << c.what << ", after allocation " << n;
        }
        EXPECT_FALSE(failed) << c.what << ": more allocations than looked at";
        EXPECT_GT(n, 20) << c.what << ": allocations were not made to fail";
    }
}
