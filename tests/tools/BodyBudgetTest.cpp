// The shares of the request budget: no one client, account or address,
// keeps more than a fair share while others wait, and a request that drips
// its bytes is closed. Real sockets on loopback.

#include "AddressBound.h"
#include "LoopbackSocket.h"
#include "ManualClock.h"
#include "SizedServer.h"

#include "tools/webservice/GuardedServer.h"
#include "tools/webservice/WebService.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using ZEL::Web::GuardedServer;
using ZEL::Web::WebService;

namespace {

// True when the peer has closed fd, or sent something, within the wait.
bool answered(int fd, int waitMilliseconds)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, waitMilliseconds) > 0;
}

}  // namespace

// Nine uploads of one signed-in client hold all the budget they can, each
// all but 2 KiB of its body sent, then silent; every honest upload of
// another account from the same address, of an address without
// credentials, and of one more account of that address still goes
// through. The holder's connections opened again once refused hold what is
// left.
TEST(BodyBudget, OneClientNeverKeepsTheBudgetFromOthers)
{
    GuardedServer::Limits limits;
    limits.bufferedBytes = 16 * 1024 * 1024;
    limits.anonymousBytes = limits.anonymousTotalBytes = limits.bufferedBytes;
    limits.stallSeconds = limits.headerSeconds = limits.rateSeconds = 600;
    SizedServer s(limits, bearerName);
    ASSERT_GT(s.port, 0);

    const std::size_t body = 2 * 1024 * 1024;
    const std::string held
        = postHeader(body, "Authorization: Bearer holder\r\n") + std::string(body - 2048, 'h');
    // Each holder opens its connection again, after a pause, once the
    // server has answered (refused) it, until the test ends.
    struct Holders {
        std::atomic<bool> done{false};
        std::atomic<int> refusals{0};
        std::vector<std::thread> threads;
        ~Holders()
        {
            done = true;
            for (auto& t : threads)
                t.join();
        }
    } holders;
    for (int i = 0; i < 9; ++i) {
        holders.threads.emplace_back([&] {
            while (!holders.done) {
                const int fd = connectFrom("127.0.0.1", s.port);
                if (fd < 0)
                    return;
                sendAll(fd, held);
                while (!holders.done && !answered(fd, 50)) {
                }
                ::close(fd);
                if (!holders.done) {
                    ++holders.refusals;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }
        });
    }
    ASSERT_TRUE(bufferedReaches(s.server, limits.bufferedBytes - body));
    // Eight fit; the ninth finds no room, for the holder keeps the most.
    for (int i = 0; i < 3000 && holders.refusals == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(holders.refusals.load(), 0);

    const std::size_t honest = 1024 * 1024;
    const std::string expected = std::to_string(honest);
    const httplib::Headers owner = {{"Authorization", "Bearer owner"}};
    const httplib::Headers neighbour = {{"Authorization", "Bearer neighbour"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.post("127.0.0.1", honest, owner), expected) << i;
        EXPECT_EQ(s.post("127.0.0.2", honest), expected) << i;
        EXPECT_EQ(s.post("127.0.0.1", honest, neighbour), expected) << i;
    }
    // The holder still holds what the others leave.
    EXPECT_TRUE(bufferedReaches(s.server, limits.bufferedBytes / 2));
}

// A request must bring at least the lowest rate in every stretch of
// rateSeconds from its first byte: one that drips a byte every 3 s is
// closed with 408 once its grace is over, one that sends 64 KiB every 3 s
// goes on. The server's clock is driven by the test, so no real waiting
// stands for the seconds.
TEST(BodyBudget, DrippingRequestsAreClosedAfterTheirGrace)
{
    std::atomic<long long> skipped{0};  // seconds the test's clock is ahead
    GuardedServer::Limits limits;
    limits.stallSeconds = limits.headerSeconds = 600;
    limits.rateSeconds = 10;
    limits.minBytesPerSecond = 4096;
    limits.clock = [&skipped] {
        return std::chrono::steady_clock::now() + std::chrono::seconds(skipped.load());
    };
    SizedServer s(limits);
    ASSERT_GT(s.port, 0);

    const std::size_t body = 1024 * 1024;
    const std::size_t piece = 64 * 1024;
    const int drip = connectFrom("127.0.0.2", s.port);
    const int steady = connectFrom("127.0.0.3", s.port);
    ASSERT_GE(drip, 0);
    ASSERT_GE(steady, 0);
    ASSERT_TRUE(sendAll(drip, postHeader(body) + std::string(200 * 1024, 'd')));
    ASSERT_TRUE(sendAll(steady, postHeader(body) + std::string(piece, 's')));
    std::size_t sent = piece;
    ASSERT_TRUE(bufferedReaches(s.server, 200 * 1024 + piece));

    long long closedAt = -1;
    for (int step = 0; step < 30 && closedAt < 0; ++step) {
        ::send(drip, "d", 1, MSG_NOSIGNAL);
        ASSERT_TRUE(sendAll(steady, std::string(piece, 's')));
        sent += piece;
        skipped += 3;
        if (answered(drip, 200))
            closedAt = skipped;
    }
    ASSERT_GE(closedAt, 0) << "the drip was never closed";
    EXPECT_GE(closedAt, limits.rateSeconds) << "closed within its grace";
    EXPECT_EQ(readToEnd(drip).rfind("HTTP/1.1 408 ", 0), 0u);
    EXPECT_FALSE(answered(steady, 0));
    ASSERT_TRUE(sendAll(steady, std::string(body - sent, 's')));
    EXPECT_NE(readToEnd(steady).find("\r\n\r\n" + std::to_string(body)), std::string::npos);
    ::close(drip);
    ::close(steady);
}

// An honest upload past its lateSeconds (a quarter of it sent, a
// sixteenth of the budget in all) meets a crowd that brings more than the
// budget holds, all of it at once, each request all but 2 KiB of its body,
// then silent. What one account or one address holds, however many
// connections it opens, is bounded by its share, and so is each of many
// ordinary uploads: the honest upload, within its own share, goes through.
// Only many clients together, each within its share, make every share
// smaller than the honest upload, which then gives way.
TEST(BodyBudget, ALateUploadWithinItsShareGoesThroughACrowd)
{
    const std::size_t kib = 1024;
    const std::size_t mib = 1024 * kib;
    struct Crowd {
        int count;
        bool ownAccounts;  // or one account ("flood") for all; "" for none
        bool signedIn;
        bool ownAddresses;  // or all from 127.0.0.3
        std::size_t body;
    };
    const struct {
        const char* what;
        Crowd crowd;
        bool honestGoesThrough;
    } cases[] = {
        {"one account, many connections", {9, false, true, false, 2 * mib}, true},
        {"one address, many connections without credentials",
         {9, false, false, false, 2 * mib},
         true},
        {"many ordinary uploads of their own accounts and addresses",
         {9, true, true, true, 2 * mib},
         true},
        {"many accounts from many addresses, each within its share",
         {23, true, true, true, 680 * kib}, false},
    };
    for (const auto& c : cases) {
        ManualClock clock;
        GuardedServer::Limits limits;
        limits.bufferedBytes = 16 * mib;
        limits.anonymousBytes = limits.anonymousTotalBytes = limits.bufferedBytes;
        limits.stallSeconds = limits.headerSeconds = limits.rateSeconds = 600;
        limits.clock = clock.function();
        SizedServer s(limits, bearerName);
        ASSERT_GT(s.port, 0) << c.what;

        const std::size_t whole = mib;
        const std::string honestStart
            = postHeader(whole, "Authorization: Bearer honest\r\n") + std::string(whole / 4, 'h');
        const int honest = connectFrom("127.0.0.2", s.port);
        ASSERT_GE(honest, 0) << c.what;
        ASSERT_TRUE(sendAll(honest, honestStart)) << c.what;
        ASSERT_TRUE(bufferedReaches(s.server, honestStart.size())) << c.what;
        clock.advance(limits.lateSeconds);

        std::vector<int> crowd;
        std::size_t crowdBytes = 0;
        for (int i = 0; i < c.crowd.count; ++i) {
            const std::string source
                = "127.0.0." + std::to_string(c.crowd.ownAddresses ? 10 + i : 3);
            const std::string account = c.crowd.ownAccounts ? "crowd" + std::to_string(i) : "flood";
            const int fd = connectFrom(source, s.port);
            ASSERT_GE(fd, 0) << c.what;
            crowd.push_back(fd);
            const std::string fields
                = c.crowd.signedIn ? "Authorization: Bearer " + account + "\r\n" : "";
            // Each is held or refused, and read either way.
            const std::string bytes
                = postHeader(c.crowd.body, fields) + std::string(c.crowd.body - 2 * kib, 'c');
            sendAll(fd, bytes);
            crowdBytes += bytes.size();
        }
        // The crowd is in: all of it where it fits beside the honest upload,
        // else the budget is full, but for what a read may leave.
        const std::size_t all = honestStart.size() + crowdBytes;
        ASSERT_TRUE(bufferedReaches(s.server, all <= limits.bufferedBytes
                                                  ? all
                                                  : limits.bufferedBytes - 2 * c.crowd.body))
            << c.what;

        sendAll(honest, std::string(whole - whole / 4, 'h'));  // may be cut short by a refusal
        const std::string reply = readToEnd(honest);
        if (c.honestGoesThrough)
            EXPECT_NE(reply.find("\r\n\r\n" + std::to_string(whole)), std::string::npos)
                << c.what << ": " << reply;
        else
            EXPECT_EQ(reply.rfind("HTTP/1.1 503 ", 0), 0u) << c.what << ": " << reply;
        ::close(honest);
        for (const int fd : crowd)
            ::close(fd);
        ASSERT_TRUE(bufferedReaches(s.server, 0, true)) << c.what;
    }
}

// A request's room follows the bytes that arrived of it, not the length its
// header declares: heads declaring 60 MiB each hold little, and a body
// that arrives grows its room by doubling, but never past the whole
// request.
TEST(BodyBudget, ARequestsRoomFollowsItsBytes)
{
    GuardedServer::Limits limits;
    limits.stallSeconds = limits.headerSeconds = limits.rateSeconds = 600;
    SizedServer s(limits);
    ASSERT_GT(s.port, 0);

    const std::size_t kib = 1024;
    const std::size_t mib = 1024 * kib;
    std::vector<int> fds;
    const auto send = [&](const std::string& bytes) {
        const int fd = connectFrom("127.0.0.2", s.port);
        fds.push_back(fd);
        return fd >= 0 && sendAll(fd, bytes);
    };
    const std::string head = postHeader(60 * mib) + std::string(kib, 'x');
    for (int i = 0; i < 14; ++i)
        ASSERT_TRUE(send(head)) << i;
    ASSERT_TRUE(bufferedReaches(s.server, 14 * head.size()));
    const std::size_t heads = s.server.readingCapacity();
    EXPECT_LT(heads, 14 * 128 * kib);

    const std::string start = postHeader(3 * mib);
    ASSERT_TRUE(send(start + std::string(3 * mib - 1, 'x')));
    ASSERT_TRUE(bufferedReaches(s.server, 14 * head.size() + start.size() + 3 * mib - 1));
    const std::size_t grown = s.server.readingCapacity() - heads;
    EXPECT_GE(grown, start.size() + 3 * mib - 1);
    EXPECT_LE(grown, start.size() + 3 * mib);
    for (const int fd : fds)
        ::close(fd);
}

namespace {

// What the server sends on a connection until it closes it (or 20 s pass),
// of which the first bytes are kept; read without asking the system for
// room, so that under an address bound a want of room shows the server's,
// never the test's.
struct Reply {
    char start[1024] = {};  // and a '\0' after what is kept
    std::size_t size = 0;

    bool startsWith(const char* text) const
    {
        return std::strncmp(start, text, std::strlen(text)) == 0;
    }
    bool holds(const char* text) const { return std::strstr(start, text) != nullptr; }
};

Reply replyOf(int fd)
{
    Reply reply;
    char dropped[4096];
    for (;;) {
        const std::size_t kept = std::min(reply.size, sizeof reply.start - 1);
        const bool room = kept < sizeof reply.start - 1;
        const ssize_t n = ::recv(fd, room ? reply.start + kept : dropped,
                                 room ? sizeof reply.start - 1 - kept : sizeof dropped, 0);
        if (n <= 0)
            return reply;
        reply.size += std::size_t(n);
    }
}

// A server with a POST "/size" that answers the size of the body it got
// (bodies up to bodyLimit) and a GET "/ping" that answers "pong", for a
// child process: its thread is started at once, before any address bound,
// and listens once listen() is called. What a test sends to it under a
// bound is made before.
class PingServer {
public:
    PingServer(const GuardedServer::Limits& limits, std::size_t bodyLimit) : server(limits)
    {
        server.setBodyLimit(
            [bodyLimit](const std::string&, const std::string&) { return bodyLimit; });
        server.Post("/size", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::to_string(req.body.size()), "text/plain");
        });
        server.Get("/ping", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("pong", "text/plain");
        });
        port = server.bindLocalAnyPort("127.0.0.1");
        thread = std::thread([this] {
            while (!go)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (port > 0)
                server.listen_after_bind();
            done = true;
        });
    }

    ~PingServer()
    {
        go = true;
        for (int i = 0; i < 3000 && !done && !server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        server.stop();
        thread.join();
    }

    void listen() { go = true; }

    // A GET "/ping" from 127.0.0.2 on a connection of its own.
    Reply ping() const
    {
        const int fd = connectFrom("127.0.0.2", port);
        Reply reply;
        if (fd >= 0 && sendAll(fd, pingRequest))
            reply = replyOf(fd);
        ::close(fd);
        return reply;
    }

    GuardedServer server;
    int port = 0;

private:
    const std::string pingRequest
        = "GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    std::atomic<bool> go {false};
    std::atomic<bool> done {false};
    std::thread thread;
};

// In a child process, once its server answers, its address space is bounded
// to what it has and `headroom` more: a request whose body the system has no
// room for (a quarter of a GiB, more than any free room the process may
// have kept from earlier tests) is refused, 503 (or, where even that finds
// no room, its connection closed), and the server goes on: it answers the
// next request where there is room for that (else refuses it, or closes),
// and answers once the bound is lifted. The child's exit code: 0 when so, 2
// when the large one was not refused, 3 when the next one was not answered
// as it should be, 4 when no answer came once the bound was lifted.
int refusedAloneUnderAnAddressLimit(std::size_t headroom, bool roomForTheNext)
{
    const std::size_t body = 256 * 1024 * 1024;
    GuardedServer::Limits limits;
    limits.workers = 2;
    limits.bufferedBytes = limits.anonymousBytes = limits.anonymousTotalBytes = 2 * body;
    limits.stallSeconds = limits.headerSeconds = limits.rateSeconds = 600;
    PingServer s(limits, body);
    s.listen();
    const std::string header = postHeader(body);
    const std::string piece(64 * 1024, 'x');
    const int fd = connectFrom("127.0.0.2", s.port);
    if (fd < 0 || !s.ping().holds("pong"))
        return 1;
    AddressBound bound(headroom);
    if (!bound.set())
        return 1;
    // Sent until the server answers.
    bool sent = sendAll(fd, header);
    for (std::size_t at = 0; sent && at < body && !answered(fd, 0); at += piece.size())
        sent = sendAll(fd, piece);
    const Reply large = replyOf(fd);
    ::close(fd);
    const bool refused
        = large.startsWith("HTTP/1.1 503 ") || (!roomForTheNext && large.size == 0);
    const Reply next = s.ping();
    const bool nextAnswered = roomForTheNext ? next.holds("pong")
                                             : next.holds("pong") || next.size == 0
                                                   || next.startsWith("HTTP/1.1 503 ");
    bound.lift();
    const bool after = s.ping().holds("pong");
    return !refused ? 2 : !nextAnswered ? 3 : !after ? 4 : 0;
}

// In a child process whose address space is bounded, before its server
// starts listening, to what it has and less than a thread's stack more: the
// server, without room for most of its 64 workers (stacks of threads that
// ended earlier may be kept for new ones), goes on with the threads it got,
// and answers (503 without a reader or a worker), and stops when told to,
// instead of ending. The child's exit code: 0 when so, 2 when there was no
// answer.
int answersWithoutRoomForTheServersThreads()
{
    GuardedServer::Limits limits;
    limits.workers = 64;
    PingServer s(limits, 1024);
    if (s.port <= 0)
        return 1;
    pthread_attr_t attributes;
    std::size_t stack = 0;
    if (::pthread_getattr_default_np(&attributes) != 0)
        return 1;
    ::pthread_attr_getstacksize(&attributes, &stack);
    ::pthread_attr_destroy(&attributes);
    AddressBound bound(stack / 4);
    if (!bound.set())
        return 1;
    s.listen();
    const Reply reply = s.ping();
    return reply.startsWith("HTTP/1.1 503 ") || reply.holds("pong") ? 0 : 2;
}

}  // namespace

// Without room from the system for what a request needs (its bytes, or
// anything the server needs to read or answer it), that request is refused,
// or its connection closed, never the service: it answers the next one
// where there is room for it, and once there is room again. Each case runs
// in a child process, its address space bounded once the server answers.
TEST(BodyBudget, ARequestTheSystemHasNoRoomForIsRefusedAlone)
{
    if (!AddressBound::possible())
        GTEST_SKIP() << "the sanitizer's shadow memory needs more room than the bound leaves";
    const std::size_t mib = 1024 * 1024;
    const struct {
        const char* what;
        std::size_t headroom;
        bool roomForTheNext;
    } cases[] = {
        {"with room for the next request", 48 * mib, true},
        {"without room for anything more", 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exitCodeInChild([&] {
                      return refusedAloneUnderAnAddressLimit(c.headroom, c.roomForTheNext);
                  }),
                  0)
            << c.what;
}

// A server started where the system has no room for its threads goes on
// with those it got, or refuses requests (503) without any: neither it nor
// the process ends for it.
TEST(BodyBudget, AServerWithoutRoomForItsThreadsAnswersInsteadOfEnding)
{
    if (!AddressBound::possible())
        GTEST_SKIP() << "the sanitizer's shadow memory needs more room than the bound leaves";
    EXPECT_EQ(exitCodeInChild(answersWithoutRoomForTheServersThreads), 0);
}

// A request arriving for longer than lateSeconds gives way to a request
// within its time where its owner passed its share: in its address's
// anonymous share, a hard bound, a request without credentials of the same
// address takes its room once it is late (and only then). In the budget, a
// late request whose account is within its share keeps its room: another
// account's request that would pass its own share is refused before and
// after.
TEST(BodyBudget, LateRequestsGiveWayToThoseWithinTheirTime)
{
    ManualClock clock;
    GuardedServer::Limits limits;
    limits.bufferedBytes = 4 * 1024 * 1024;
    limits.anonymousBytes = 1024 * 1024;
    limits.stallSeconds = limits.headerSeconds = limits.rateSeconds = 600;
    limits.clock = clock.function();
    SizedServer s(limits, bearerName);
    ASSERT_GT(s.port, 0);

    const std::size_t mib = 1024 * 1024;
    const httplib::Headers fresh = {{"Authorization", "Bearer fresh"}};
    const struct {
        const char* what;
        std::string held;  // sent at once, the rest never
        std::string source;
        httplib::Headers headers;
        std::size_t size;
        bool givesWay;  // once late
    } cases[] = {
        {"of the budget, its account within its share",
         postHeader(4 * mib, "Authorization: Bearer slow\r\n") + std::string(mib + mib / 2, 's'),
         "127.0.0.3", fresh, 3 * mib, false},
        {"of its address's anonymous share", postHeader(2 * mib) + std::string(mib, 's'),
         "127.0.0.2", {}, mib / 2, true},
    };
    for (const auto& c : cases) {
        const int slow = connectFrom("127.0.0.2", s.port);
        ASSERT_GE(slow, 0) << c.what;
        ASSERT_TRUE(sendAll(slow, c.held)) << c.what;
        ASSERT_TRUE(bufferedReaches(s.server, c.held.size())) << c.what;
        EXPECT_EQ(s.post(c.source, c.size, c.headers), "status 503") << c.what;
        clock.advance(limits.lateSeconds);
        if (c.givesWay) {
            EXPECT_EQ(s.post(c.source, c.size, c.headers), std::to_string(c.size)) << c.what;
            EXPECT_EQ(readToEnd(slow).rfind("HTTP/1.1 503 ", 0), 0u) << c.what;
        } else {
            EXPECT_EQ(s.post(c.source, c.size, c.headers), "status 503") << c.what;
            EXPECT_FALSE(answered(slow, 0)) << c.what;
            EXPECT_TRUE(bufferedReaches(s.server, c.held.size(), true)) << c.what;
        }
        ::close(slow);
        ASSERT_TRUE(bufferedReaches(s.server, 0, true)) << c.what;
    }
}

// A late request takes room only from clients past their share, and only
// while its own client is within its share: then from a request within its
// time too (with two clients, the other one past its half); past its own
// share, from no one, not even a request of a client holding more than it
// would (which the fair rule alone would refuse).
TEST(BodyBudget, LateRequestsTakeRoomOnlyWithinTheirShare)
{
    const std::size_t mib = 1024 * 1024;
    const struct {
        const char* what;
        std::size_t budget;
        std::size_t whole;  // of each upload
        std::size_t lateHeld;  // before it is late
        std::size_t youngHeld;  // once the late one is late
        std::size_t other;  // of a third client, 0 for none
        bool lateKeeps;  // or the young one
    } cases[] = {
        {"within its share", 4 * mib, 3 * mib, mib, 2 * mib + mib / 2, 0, true},
        {"past its share", 6 * mib, 4 * mib, 2 * mib + mib / 4, 3 * mib + mib / 4, mib / 4, false},
    };
    for (const auto& c : cases) {
        ManualClock clock;
        GuardedServer::Limits limits;
        limits.bufferedBytes = c.budget;
        limits.stallSeconds = limits.headerSeconds = limits.rateSeconds = 600;
        limits.clock = clock.function();
        SizedServer s(limits, bearerName);
        ASSERT_GT(s.port, 0) << c.what;

        const int late = connectFrom("127.0.0.2", s.port);
        const int other = connectFrom("127.0.0.4", s.port);
        ASSERT_GE(late, 0) << c.what;
        ASSERT_GE(other, 0) << c.what;
        const std::string lateStart = postHeader(c.whole, "Authorization: Bearer late\r\n");
        const std::string youngStart = postHeader(c.whole, "Authorization: Bearer young\r\n");
        std::size_t held = lateStart.size() + c.lateHeld;
        ASSERT_TRUE(sendAll(late, lateStart + std::string(c.lateHeld, 'l'))) << c.what;
        if (c.other > 0) {
            const std::string otherStart = postHeader(c.whole, "Authorization: Bearer other\r\n");
            ASSERT_TRUE(sendAll(other, otherStart + std::string(c.other, 'o'))) << c.what;
            held += otherStart.size() + c.other;
        }
        ASSERT_TRUE(bufferedReaches(s.server, held)) << c.what;
        clock.advance(limits.lateSeconds);
        const int young = connectFrom("127.0.0.3", s.port);
        ASSERT_GE(young, 0) << c.what;
        ASSERT_TRUE(sendAll(young, youngStart + std::string(c.youngHeld, 'y'))) << c.what;
        ASSERT_TRUE(bufferedReaches(s.server, held + youngStart.size() + c.youngHeld)) << c.what;

        // The late one asks for a MiB more than the budget has.
        sendAll(late, std::string(mib, 'l'));  // may be cut short by the refusal
        const int keeps = c.lateKeeps ? late : young;
        const int refused = c.lateKeeps ? young : late;
        EXPECT_EQ(readToEnd(refused).rfind("HTTP/1.1 503 ", 0), 0u) << c.what;
        // What the one that keeps its room still sends fits.
        const std::size_t sent = c.lateKeeps ? c.lateHeld + mib : c.youngHeld;
        ASSERT_TRUE(sendAll(keeps, std::string(c.whole - sent, 'k'))) << c.what;
        EXPECT_NE(readToEnd(keeps).find("\r\n\r\n" + std::to_string(c.whole)), std::string::npos)
            << c.what;
        ::close(late);
        ::close(young);
        ::close(other);
    }
}

// The service tells a request's account by the page token it carries, as
// soon as its header is in: only a token it handed out counts, and it
// counts for its own user.
TEST(BodyBudget, AnUploadTokenNamesItsAccount)
{
    const auto dir = std::filesystem::temp_directory_path()
                     / ("tarvo-budget-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        WebService service(dir.string());
        ASSERT_EQ(service.createUser("maker", "maker-pw", ""), "");
        GuardedServer server;
        service.install(server);
        const int port = server.bindLocalAnyPort("127.0.0.1");
        ASSERT_GT(port, 0);
        std::thread thread([&server] { server.listen_after_bind(); });
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(20, 0);
        const auto login = client.Post("/web/login", "username=maker&password=maker-pw",
                                       "application/x-www-form-urlencoded");
        const auto token = client.Post("/web/token", "username=maker&password=maker-pw",
                                       "application/x-www-form-urlencoded");
        server.stop();
        thread.join();
        ASSERT_TRUE(login && token);
        const std::string uid = login->body.substr(2);
        const std::string start = "\"token\":\"";
        const std::size_t at = token->body.find(start);
        ASSERT_NE(at, std::string::npos) << token->body;
        const std::string value
            = token->body.substr(at + start.size(), token->body.find('"', at + start.size())
                                                        - at - start.size());

        const std::string line = "POST /web/upload/uid/" + uid + "/filename/eA==/type/1 HTTP/1.1\r\n"
                                 "Host: 127.0.0.1\r\n";
        const struct {
            std::string field;
            std::string account;
        } cases[] = {
            {"Authorization: Bearer " + value, uid},
            {"authorization:   bearer " + value + "  ", uid},
            {"Authorization: Bearer " + std::string(value.size(), '0'), ""},
            {"Authorization: Basic " + value, ""},
            {"X-Authorization: Bearer " + value, ""},
            {"", ""},
        };
        for (const auto& c : cases)
            EXPECT_EQ(service.accountOf(line + c.field + "\r\nContent-Length: 1\r\n\r\n"),
                      c.account)
                << c.field;
        EXPECT_EQ(WebService::bearerToken("Bearer abc"), "abc");
        EXPECT_EQ(WebService::bearerToken("Bearer"), "");
    }
    std::filesystem::remove_all(dir);
}
