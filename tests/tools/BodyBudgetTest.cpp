// The shares of the request budget: no one client, account or address,
// keeps more than a fair share while others wait, and a request that drips
// its bytes is closed. Real sockets on loopback.

#include "LoopbackSocket.h"
#include "ManualClock.h"
#include "SizedServer.h"

#include "tools/webservice/GuardedServer.h"
#include "tools/webservice/WebService.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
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

// A request arriving for longer than lateSeconds keeps its bytes only while
// no request within its time needs them: one of another account, refused
// while it would come to hold more than the holder (the fair rule), takes
// the holder's room once the holder is late; and so does a request without
// credentials of the holder's address, whose share is a hard bound
// otherwise.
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
    } cases[] = {
        {"of the budget",
         postHeader(4 * mib, "Authorization: Bearer slow\r\n") + std::string(mib + mib / 2, 's'),
         "127.0.0.3", fresh, 3 * mib},
        {"of its address's anonymous share", postHeader(2 * mib) + std::string(mib, 's'),
         "127.0.0.2", {}, mib / 2},
    };
    for (const auto& c : cases) {
        const int slow = connectFrom("127.0.0.2", s.port);
        ASSERT_GE(slow, 0) << c.what;
        ASSERT_TRUE(sendAll(slow, c.held)) << c.what;
        ASSERT_TRUE(bufferedReaches(s.server, c.held.size())) << c.what;
        EXPECT_EQ(s.post(c.source, c.size, c.headers), "status 503") << c.what;
        clock.advance(limits.lateSeconds);
        EXPECT_EQ(s.post(c.source, c.size, c.headers), std::to_string(c.size)) << c.what;
        EXPECT_EQ(readToEnd(slow).rfind("HTTP/1.1 503 ", 0), 0u) << c.what;
        ::close(slow);
        ASSERT_TRUE(bufferedReaches(s.server, 0, true)) << c.what;
    }
}

// A late request takes room only from late ones: not from a request within
// its time, even one of a client holding more than the late one's would
// (which the fair rule alone would refuse).
TEST(BodyBudget, LateRequestsTakeNoRoomFromThoseWithinTheirTime)
{
    ManualClock clock;
    GuardedServer::Limits limits;
    limits.bufferedBytes = 4 * 1024 * 1024;
    limits.stallSeconds = limits.headerSeconds = limits.rateSeconds = 600;
    limits.clock = clock.function();
    SizedServer s(limits, bearerName);
    ASSERT_GT(s.port, 0);

    const std::size_t mib = 1024 * 1024;
    const int late = connectFrom("127.0.0.2", s.port);
    const int young = connectFrom("127.0.0.3", s.port);
    ASSERT_GE(late, 0);
    ASSERT_GE(young, 0);
    const std::string lateStart = postHeader(4 * mib, "Authorization: Bearer late\r\n");
    const std::string youngStart = postHeader(3 * mib, "Authorization: Bearer young\r\n");
    ASSERT_TRUE(sendAll(late, lateStart + std::string(mib, 'l')));
    ASSERT_TRUE(bufferedReaches(s.server, lateStart.size() + mib));
    clock.advance(limits.lateSeconds);
    ASSERT_TRUE(sendAll(young, youngStart + std::string(2 * mib + mib / 2, 'y')));
    const std::size_t both = lateStart.size() + youngStart.size() + 3 * mib + mib / 2;
    ASSERT_TRUE(bufferedReaches(s.server, both));

    sendAll(late, std::string(mib, 'l'));  // may be cut short by the refusal
    EXPECT_EQ(readToEnd(late).rfind("HTTP/1.1 503 ", 0), 0u);
    ASSERT_TRUE(sendAll(young, std::string(mib / 2, 'y')));
    EXPECT_NE(readToEnd(young).find("\r\n\r\n" + std::to_string(3 * mib)), std::string::npos);
    ::close(late);
    ::close(young);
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
