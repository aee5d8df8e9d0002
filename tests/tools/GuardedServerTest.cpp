#include "LoopbackSocket.h"
#include "SizedServer.h"

#include "tools/webservice/GuardedServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sys/time.h>
#include <condition_variable>
#include <mutex>
#include <vector>
#include <string>
#include <thread>

using namespace ZEL::Web;

namespace {

int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when the peer closes the connection within the wait (the wait only
// bounds a failing test; a passing one returns as soon as the server acts).
bool closedByPeer(int fd, int waitMilliseconds)
{
    pollfd p{fd, POLLIN, 0};
    char buffer[256];
    while (::poll(&p, 1, waitMilliseconds) > 0) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return true;
    }
    return false;
}

class GuardedServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuardedServer::Limits limits;
        limits.headerSeconds = 1;
        limits.perAddress = 4;
        limits.workers = 8;
        server = std::make_unique<GuardedServer>(limits);
        server->setBodyLimit([](const std::string&, const std::string& target) {
            return target == "/small" ? std::size_t(1024) : std::size_t(1024 * 1024);
        });
        server->Get("/ping", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("pong", "text/plain");
        });
        port = server->bindLocalAnyPort("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server->listen_after_bind(); });
    }

    void TearDown() override
    {
        server->stop();
        thread.join();
    }

    std::string ping()
    {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(20, 0);
        auto r = client.Get("/ping");
        return r ? r->body : std::string("<no reply>");
    }

    std::unique_ptr<GuardedServer> server;
    std::thread thread;
    int port = 0;
};

}  // namespace

// A client that starts a header and stops is dropped once the header time
// is up, and others are served meanwhile.
TEST_F(GuardedServerTest, SlowHeadersAreCutOffAndOthersAreServed)
{
    const int slow = connectTo(port);
    ASSERT_GE(slow, 0);
    ASSERT_GT(::send(slow, "GET /ping HTTP/1.1\r\nHo", 22, MSG_NOSIGNAL), 0);
    EXPECT_EQ(ping(), "pong");
    EXPECT_TRUE(closedByPeer(slow, 30000));
    ::close(slow);
}

// Connections of one address are bounded, but those that have not
// delivered their request give way to new ones: slow headers and slow bodies
// from the clients' own address block nobody, and hold no worker while they
// arrive (one worker serves everything here).
TEST(GuardedServer, UnfinishedRequestsGiveWayAndHoldNoWorker)
{
    GuardedServer::Limits limits;
    limits.perAddress = 6;
    limits.workers = 1;
    limits.headerSeconds = 600;
    GuardedServer server(limits);
    server.set_keep_alive_timeout(600);
    server.Get("/ping", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("pong", "text/plain");
    });
    server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.body, "text/plain");
    });
    const int port = server.bindLocalAnyPort("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread thread([&server] { server.listen_after_bind(); });

    // Twelve connections, twice the bound: half stop inside their header,
    // half inside their body.
    const std::string slowHeader = "GET /ping HTTP/1.1\r\nHo";
    const std::string slowBody =
        "POST /echo HTTP/1.1\r\nHost: h\r\nContent-Length: 100\r\n\r\n0123";
    std::vector<int> slow;
    for (int i = 0; i < 12; ++i) {
        const int fd = connectTo(port);
        ASSERT_GE(fd, 0);
        const std::string& text = i % 2 ? slowBody : slowHeader;
        ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), ssize_t(text.size()));
        slow.push_back(fd);
    }
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(20, 0);
    for (int i = 0; i < 6; ++i) {
        httplib::Client fresh("127.0.0.1", port);
        fresh.set_read_timeout(20, 0);
        auto r = fresh.Get("/ping");
        EXPECT_TRUE(r && r->body == "pong") << i;
        auto echo = client.Post("/echo", "hello", "text/plain");
        EXPECT_TRUE(echo && echo->body == "hello") << i;
    }
    // The longest waiting ones gave way first.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(closedByPeer(slow[i], 30000)) << i;
    EXPECT_LE(server.connectionCount("127.0.0.1"), 6);
    for (const int fd : slow)
        ::close(fd);
    server.stop();
    thread.join();
}

// A pinged round-trip on fd: the reply's text, or "" when the connection is
// gone.
std::string pingOver(int fd)
{
    const std::string request = "GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
        return {};
    std::string reply;
    char buffer[256];
    while (reply.find("pong") == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return {};
        reply.append(buffer, std::size_t(n));
    }
    return reply;
}

// At the bound, a client between two requests keeps its connection: one
// that has never asked anything gives way first, even when it has waited
// less long.
TEST(GuardedServer, AnsweredClientsKeepTheirConnectionsLongest)
{
    GuardedServer::Limits limits;
    limits.perAddress = 2;
    limits.workers = 2;
    GuardedServer server(limits);
    server.set_keep_alive_timeout(600);
    server.Get("/ping", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("pong", "text/plain");
    });
    const int port = server.bindLocalAnyPort("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread thread([&server] { server.listen_after_bind(); });

    const int client = connectTo(port);
    ASSERT_GE(client, 0);
    ASSERT_NE(pingOver(client), "");
    const int silent = connectTo(port);
    ASSERT_GE(silent, 0);
    for (int i = 0; i < 3000 && server.idleConnections("127.0.0.1") < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server.idleConnections("127.0.0.1"), 2u);

    const int next = connectTo(port);
    ASSERT_GE(next, 0);
    EXPECT_NE(pingOver(next), "");
    EXPECT_TRUE(closedByPeer(silent, 30000));
    EXPECT_NE(pingOver(client), "");  // still the same connection
    for (const int fd : {client, silent, next})
        ::close(fd);
    server.stop();
    thread.join();
}

// A refused request is answered, and what the client still sends of it is
// read and dropped, so that it can read the answer.
TEST_F(GuardedServerTest, RefusedBodiesAreAnsweredBeforeTheyEnd)
{
    server->Post("/small", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("taken", "text/plain");
    });
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(20, 0);
    auto r = client.Post("/small", std::string(4 * 1024 * 1024, 'x'), "text/plain");
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 413);
    r = client.Post("/small", "ok", "text/plain");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "taken");
}

TEST(GuardedServer, LogTextHasNoControlCharacters)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"/web/login", "/web/login"},
        {"/a\nGET /forged 200", "/a\\x0aGET /forged 200"},
        {std::string("/a\r\0b", 5), "/a\\x0d\\x00b"},
        {"/back\\slash\x7f", "/back\\x5cslash\\x7f"},
        {"/\xe6\xa8\xa1", "/\xe6\xa8\xa1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GuardedServer::escapeForLog(c.in), c.out);
}

// The log names the method and path of a request, and nothing of a request
// line that is none: such a line may be the rest of an earlier body.
TEST(GuardedServer, LogLinesHoldNoTextOfARefusedRequestLine)
{
    const struct {
        const char* method;
        const char* path;
        int status;
        const char* line;
    } cases[] = {
        {"POST", "/web/login", 200, "POST /web/login 200"},
        {"GET", "/files/a\nb", 404, "GET /files/a\\x0ab 404"},
        {"&password=secretGET", "", 400, "REFUSED - 400"},
        {"&password=secretGET", "/register", 400, "REFUSED - 400"},
        {"GET", "password=secret", 400, "REFUSED - 400"},
        {"", "", 400, "REFUSED - 400"},
        {"get", "/", 400, "REFUSED - 400"},
    };
    for (const auto& c : cases) {
        httplib::Request req;
        req.method = c.method;
        req.path = c.path;
        EXPECT_EQ(GuardedServer::logLine(req, c.status), c.line) << c.method << " " << c.path;
    }
}

// Stopping the server does not wait for kept-alive connections that send
// nothing more: with an hour of keep-alive, the stop would hang otherwise.
TEST(GuardedServer, StopsWithoutWaitingForIdleKeptAliveClients)
{
    GuardedServer server;
    server.set_keep_alive_timeout(3600);
    server.Get("/ping", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("pong", "text/plain");
    });
    const int port = server.bindLocalAnyPort("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread thread([&server] { server.listen_after_bind(); });

    const int fd = connectTo(port);
    ASSERT_GE(fd, 0);
    const std::string request = "GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
    std::string reply;
    char buffer[256];
    while (reply.find("pong") == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        ASSERT_GT(n, 0);
        reply.append(buffer, std::size_t(n));
    }
    // The connection stays open and idle while the server stops. (The pause
    // lets its worker go back to waiting for a next request; were the stop
    // seen before that, the test would pass without showing anything.)
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    server.stop();
    thread.join();
    EXPECT_FALSE(server.is_running());
    ::close(fd);
}

// At the bound, a new connection takes the place of the address's longest
// idle one; connections in the middle of a request are never closed for it,
// and with none idle the new one is refused.
TEST(GuardedServer, IdleConnectionsGiveWayToNewOnes)
{
    GuardedServer::Limits limits;
    limits.perAddress = 3;
    limits.workers = 8;
    GuardedServer server(limits);
    server.set_keep_alive_timeout(600);
    server.Get("/ping", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("pong", "text/plain");
    });
    // "/hold" answers once the test lets it.
    std::mutex mutex;
    std::condition_variable changed;
    int holding = 0;
    bool released = false;
    server.Get("/hold", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock<std::mutex> lock(mutex);
        ++holding;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        res.set_content("held", "text/plain");
    });
    const int port = server.bindLocalAnyPort("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread thread([&server] { server.listen_after_bind(); });
    const auto get = [port](const char* path) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(60, 0);
        auto r = client.Get(path);
        return r ? r->body : std::string("<no reply>");
    };
    const auto holdUntil = [&](int n) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return holding >= n; });
    };

    // Two connections in the middle of a request, one that sends nothing.
    std::vector<std::thread> held;
    std::vector<std::string> heldReplies(3);
    for (int i = 0; i < 2; ++i)
        held.emplace_back([&, i] { heldReplies[i] = get("/hold"); });
    ASSERT_TRUE(holdUntil(2));
    const int idle = connectTo(port);
    ASSERT_GE(idle, 0);
    // A worker takes the connection up some time after the connect: only
    // once it waits as idle is there a place to give.
    for (int i = 0; i < 3000 && server.idleConnections("127.0.0.1") < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server.idleConnections("127.0.0.1"), 1u);
    EXPECT_EQ(get("/ping"), "pong");  // in the idle one's place
    EXPECT_TRUE(closedByPeer(idle, 30000));
    ::close(idle);

    // The given-way connection and the served ping's, closed by their
    // clients, count until their workers see the close: wait for the two
    // busy ones alone.
    for (int i = 0; i < 3000 && server.connectionCount("127.0.0.1") != 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server.connectionCount("127.0.0.1"), 2);

    // Only busy connections left: one more is refused.
    held.emplace_back([&] { heldReplies[2] = get("/hold"); });
    ASSERT_TRUE(holdUntil(3));
    EXPECT_EQ(get("/ping"), "<no reply>");

    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
    }
    changed.notify_all();
    for (auto& t : held)
        t.join();
    for (const auto& reply : heldReplies)
        EXPECT_EQ(reply, "held");
    server.stop();
    thread.join();
}

namespace {

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

}  // namespace

// A body that stops arriving is answered 408 and gives its bytes back, so
// that others are served again.
TEST(GuardedServer, StalledBodiesGiveTheirBytesBack)
{
    GuardedServer::Limits limits;
    limits.bufferedBytes = 1024 * 1024;
    limits.anonymousBytes = limits.anonymousTotalBytes = limits.bufferedBytes;
    limits.stallSeconds = 1;
    SizedServer s(limits);
    ASSERT_GT(s.port, 0);

    const int stalled = connectFrom("127.0.0.2", s.port);
    ASSERT_GE(stalled, 0);
    ASSERT_TRUE(sendAll(stalled, postHeader(900 * 1024) + std::string(800 * 1024, 's')));
    ASSERT_TRUE(bufferedReaches(s.server, 800 * 1024));
    // The address holds the most already: its next request finds no room.
    EXPECT_EQ(s.post("127.0.0.2", 600 * 1024), "status 503");

    EXPECT_EQ(readToEnd(stalled).rfind("HTTP/1.1 408 ", 0), 0u);
    ::close(stalled);
    ASSERT_TRUE(bufferedReaches(s.server, 0, true));
    EXPECT_EQ(s.post("127.0.0.3", 600 * 1024), std::to_string(600 * 1024));
}

// A request without an account's credentials counts to its address's share,
// a hard bound, and to the share of all such requests, in which the address
// holding the most (the one silent longest first) makes room for another. A
// request with an account's credentials counts to neither, and frees none
// of its address's other requests from their share.
TEST(GuardedServer, AnonymousClientsHoldASmallShare)
{
    GuardedServer::Limits limits;
    limits.bufferedBytes = 8 * 1024 * 1024;
    limits.anonymousBytes = 1024 * 1024;
    limits.anonymousTotalBytes = 2 * 1024 * 1024;
    limits.stallSeconds = limits.headerSeconds = 600;
    limits.rateSeconds = 600;
    SizedServer s(limits, bearerName);
    ASSERT_GT(s.port, 0);

    const std::size_t part = 800 * 1024;
    const std::string start = postHeader(2 * 1024 * 1024) + std::string(part, 'a');
    std::vector<int> held;
    const auto hold = [&](const char* source) {
        const int fd = connectFrom(source, s.port);
        EXPECT_GE(fd, 0) << source;
        EXPECT_TRUE(sendAll(fd, start)) << source;
        held.push_back(fd);
        return fd;
    };
    const int first = hold("127.0.0.2");
    ASSERT_TRUE(bufferedReaches(s.server, part));
    // A second request of the address passes its share.
    const int second = hold("127.0.0.2");
    EXPECT_EQ(readToEnd(second).rfind("HTTP/1.1 503 ", 0), 0u);
    hold("127.0.0.3");
    ASSERT_TRUE(bufferedReaches(s.server, 2 * part));
    // A third address passes the share of all of them: the first, which
    // holds as much as the second and is silent longer, gives way.
    hold("127.0.0.4");
    EXPECT_EQ(readToEnd(first).rfind("HTTP/1.1 503 ", 0), 0u);
    EXPECT_TRUE(bufferedReaches(s.server, 2 * part));  // 127.0.0.3's and .4's
    EXPECT_EQ(s.post("127.0.0.5", 32 * 1024), std::to_string(32 * 1024));
    for (const int fd : held)
        ::close(fd);
    ASSERT_TRUE(bufferedReaches(s.server, 0, true));

    const std::size_t large = 3 * 1024 * 1024;
    const httplib::Headers signedIn = {{"Authorization", "Bearer maker"}};
    EXPECT_EQ(s.post("127.0.0.6", large), "status 503");
    EXPECT_EQ(s.post("127.0.0.6", large, signedIn), std::to_string(large));
    EXPECT_EQ(s.post("127.0.0.6", large), "status 503");
}

// Connections opened as fast as they can be from the uploader's own address
// never cut an upload whose bytes keep arriving.
TEST(GuardedServer, ArrivingUploadsNeverGiveWayToNewConnections)
{
    GuardedServer::Limits limits;
    limits.perAddress = 4;
    limits.workers = 4;
    SizedServer s(limits);
    ASSERT_GT(s.port, 0);

    const std::size_t size = 4 * 1024 * 1024;
    const std::size_t piece = 64 * 1024;
    std::atomic<bool> uploaded{false};
    std::string reply;
    std::thread uploader([&] {
        const int fd = connectFrom("127.0.0.1", s.port);
        if (fd >= 0 && sendAll(fd, postHeader(size))) {
            const std::string bytes(piece, 'u');
            bool sent = true;
            for (std::size_t done = 0; sent && done < size; done += piece) {
                sent = sendAll(fd, bytes);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            reply = readToEnd(fd);
        }
        if (fd >= 0)
            ::close(fd);
        uploaded = true;
    });
    ASSERT_TRUE(bufferedReaches(s.server, 2 * piece));
    std::vector<int> opened;
    for (int i = 0; i < 5000 && !uploaded; ++i) {
        const int fd = connectFrom("127.0.0.1", s.port);
        if (fd >= 0)
            opened.push_back(fd);
        if (opened.size() > 16) {
            ::close(opened.front());
            opened.erase(opened.begin());
        }
    }
    uploader.join();
    for (const int fd : opened)
        ::close(fd);
    EXPECT_NE(reply.find("\r\n\r\n" + std::to_string(size)), std::string::npos) << reply;
}

// Past the bound on all connections together, a new one is answered 503 at
// once; once one has gone, the next is served.
TEST(GuardedServer, TotalConnectionsAreBoundedAndAnsweredAtOnce)
{
    GuardedServer::Limits limits;
    limits.perAddress = 4;
    limits.totalConnections = 6;
    SizedServer s(limits);
    ASSERT_GT(s.port, 0);

    std::vector<int> idle;
    for (const char* source : {"127.0.0.2", "127.0.0.2", "127.0.0.2", "127.0.0.2", "127.0.0.3",
                               "127.0.0.3"})
        idle.push_back(connectFrom(source, s.port));
    for (int i = 0; i < 3000
                    && (s.server.connectionCount("127.0.0.2") < 4
                        || s.server.connectionCount("127.0.0.3") < 2);
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int past = connectFrom("127.0.0.4", s.port);
    ASSERT_GE(past, 0);
    EXPECT_EQ(readToEnd(past).rfind("HTTP/1.1 503 ", 0), 0u);
    ::close(past);

    ::close(idle[0]);
    for (int i = 0; i < 3000 && s.server.connectionCount("127.0.0.2") > 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(s.post("127.0.0.4", 10), "10");
    for (std::size_t i = 1; i < idle.size(); ++i)
        ::close(idle[i]);
}

// A body framed by its length reaches its handler without a second copy in
// memory: what the process holds then grows by about one body.
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer keeps freed memory aside for a while; this gives it back.
extern "C" void __sanitizer_purge_allocator();
#endif

namespace {

// What the process holds now, of what it has freed nothing.
long heldKiB()
{
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
#endif
    return residentKiB();
}

}  // namespace

TEST(GuardedServer, BodiesReachTheirHandlerWithoutACopy)
{
    // As the service runs: large buffers go back to the system when freed,
    // so that the smaller ones a body grew through are not counted.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    GuardedServer::Limits limits;
    SizedServer s(limits);
    ASSERT_GT(s.port, 0);
    std::atomic<long> inHandler{-1};
    s.onBody = [&](const httplib::Request&) { inHandler = heldKiB(); };

    const std::size_t size = 48 * 1024 * 1024;
    const std::string request = postHeader(size) + std::string(size, 'm');
    const long before = heldKiB();
    const int fd = connectFrom("127.0.0.1", s.port);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(sendAll(fd, request));
    const std::string reply = readToEnd(fd);
    ::close(fd);
    EXPECT_NE(reply.find(std::to_string(size)), std::string::npos);
    ASSERT_GT(inHandler.load(), 0);
    const long grownMiB = (inHandler.load() - before) / 1024;
    EXPECT_LT(grownMiB, 72) << "two copies of a 48 MiB body";
}
