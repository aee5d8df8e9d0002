// How long a request may take: its header is bounded by time, its body by
// its rate and its silences, never by its whole time, so that the largest
// design goes through a slow line. The server's clock is
// driven by the test (ManualClock), so each case's minutes pass at once and
// a busy machine changes nothing. Real sockets on loopback.

#include "InProcessService.h"
#include "LoopbackSocket.h"
#include "ManualClock.h"
#include "ServiceClient.h"
#include "SizedServer.h"

#include "tools/webservice/GuardedServer.h"
#include "tools/webservice/WebService.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using ZEL::Web::GuardedServer;
using ZEL::Web::WebService;

namespace {

// What a client sends, a piece at a time: each piece, then `seconds` of the
// server's clock before the next.
struct Step {
    std::size_t bytes;
    int seconds;
    std::string piece;  // the bytes are this, again and again ("p" when empty)
};

// `count` steps of `bytes` each, `seconds` apart.
std::vector<Step> paced(int count, std::size_t bytes, int seconds, const std::string& piece = "")
{
    return std::vector<Step>(std::size_t(count), Step {bytes, seconds, piece});
}

// The bytes of a step.
std::string bytesOf(const Step& step)
{
    if (step.piece.empty())
        return std::string(step.bytes, 'p');
    std::string bytes;
    while (bytes.size() < step.bytes)
        bytes += step.piece;
    bytes.resize(step.bytes);
    return bytes;
}

// A POST to "/size" whose body is chunked.
const std::string kChunkedHeader = "POST /size HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                   "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
// Chunks of one byte (six bytes on the line each), and of 4 KiB.
const std::string kTinyChunk = "1\r\nc\r\n";
const std::string kChunk = "1000\r\n" + std::string(4096, 'c') + "\r\n";

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// How the server ended a request: its answer (status line and body, or ""
// when it closed the connection without one) and when, in seconds of its
// clock from the request's first byte.
struct Ending {
    std::string answer;
    int second = -1;
};

// The answer on fd, read until the server closes the connection (fd is
// closed then): its status line and body, or "" when none came.
std::string answerTo(int fd)
{
    const std::string reply = readToEnd(fd);
    ::close(fd);
    const std::size_t bodyAt = reply.find("\r\n\r\n");
    return bodyAt == std::string::npos
               ? reply
               : reply.substr(0, reply.find("\r\n")) + " " + reply.substr(bodyAt + 4);
}

bool waiting(int fd, int milliseconds)
{
    pollfd p {fd, POLLIN, 0};
    return ::poll(&p, 1, milliseconds) > 0;
}

// Sends `start` and then the steps' bytes on a connection of its own, and
// tells how the server ended it: looked for after each step's seconds from
// `watchFrom` seconds on, and once the last step is sent. (Looking costs a
// moment of real time for each step; an answer that came before it is seen
// at the first look, the second of which is then its time.)
Ending run(SizedServer& s, ManualClock& clock, const std::string& start,
           const std::vector<Step>& steps, int watchFrom)
{
    const int fd = connectFrom("127.0.0.2", s.port);
    if (fd < 0)
        return {"<no connection>", -1};
    const int from = clock.seconds();
    std::size_t held = start.size();
    bool sent = sendAll(fd, start);
    for (std::size_t i = 0; sent && i < steps.size(); ++i) {
        sent = sendAll(fd, bytesOf(steps[i]));
        held += steps[i].bytes;
        if (i + 1 == steps.size())
            break;  // the request may be whole: its answer ends it
        // The bytes are taken at the clock's time before it moves on.
        if (!bufferedReaches(s.server, held))
            break;
        clock.advance(steps[i].seconds);
        if (clock.seconds() - from >= watchFrom && (!clock.settle() || waiting(fd, 0)))
            break;
    }
    Ending ending;
    ending.second = clock.seconds() - from;
    ending.answer = answerTo(fd);
    return ending;
}

}  // namespace

// With the limits the service runs with: the header within 10 s of the first
// byte, every 10 s from it at least 4 KiB a second, never 5 s without a byte.
// An upload that keeps an honest slow pace goes on for minutes, past
// lateSeconds; one that drips or stops is answered 408, at the first moment
// the rule it breaks allows and never sooner; a header that drips is cut
// without an answer once its time is up.
TEST(RequestPace, BodiesAreBoundedByTheirRateNotTheirWholeTime)
{
    ManualClock clock;
    GuardedServer::Limits limits;
    limits.clock = clock.function();
    SizedServer s(limits);
    ASSERT_GT(s.port, 0);

    const std::size_t piece = 64 * 1024;
    const struct {
        const char* what;
        std::string start;
        std::vector<Step> steps;
        std::string answer;
        int watchFrom;  // the server's seconds from the first byte
        int earliest;
        int latest;
    } cases[] = {
        // 21 KiB a second: 192 s for 4 MiB, which only a cut would answer
        // before its end.
        {"an honest slow upload", postHeader(64 * piece), paced(64, piece, 3),
         "HTTP/1.1 200 OK " + std::to_string(64 * piece), 1000, 189, 189},
        // Half a KiB a second: the first stretch's end.
        {"a dripping body", postHeader(piece), paced(20, 1024, 2), "HTTP/1.1 408 Request Timeout ",
         0, 10, 10},
        // Slowing down at 150 s: a stretch wholly after that, and no later
        // than the end of the one after the stretch the slowing fell in.
        {"a body slowing to a drip", postHeader(100 * piece),
         paced(50, piece, 3) + paced(40, 1024, 3), "HTTP/1.1 408 Request Timeout ", 147, 160, 174},
        {"a body that stops at once", postHeader(piece) + std::string(1024, 'p'), paced(10, 0, 1),
         "HTTP/1.1 408 Request Timeout ", 0, 5, 5},
        // Its last byte at 147 s.
        {"a body that stops late", postHeader(100 * piece), paced(50, piece, 3) + paced(10, 0, 1),
         "HTTP/1.1 408 Request Timeout ", 147, 152, 152},
        // A byte a second never completes it.
        {"a dripping header", "POST /size HTTP/1.1\r\n", paced(30, 1, 1), "", 0, 10, 10},
        // What it carries, not its framing: one-byte chunks, 4,302 bytes
        // a second on the line, bring 717 bytes a second.
        {"a body of one-byte chunks", kChunkedHeader,
         paced(30, 717 * kTinyChunk.size(), 1, kTinyChunk), "HTTP/1.1 408 Request Timeout ", 0, 10,
         10},
        {"a chunked body at an honest pace", kChunkedHeader,
         paced(30, 2 * kChunk.size(), 1, kChunk) + paced(1, 5, 0, "0\r\n\r\n"),
         "HTTP/1.1 200 OK " + std::to_string(30 * 2 * 4096), 1000, 30, 30},
    };
    for (const auto& c : cases) {
        const Ending ending = run(s, clock, c.start, c.steps, c.watchFrom);
        EXPECT_EQ(ending.answer, c.answer) << c.what;
        EXPECT_GE(ending.second, c.earliest) << c.what;
        EXPECT_LE(ending.second, c.latest) << c.what;
        ASSERT_TRUE(bufferedReaches(s.server, 0, true)) << c.what;
    }
}

namespace {

// Uploads `size` bytes to the service's upload address for user uid's key
// over a line of 50,000 bytes a second, as the program sends them (the
// page token in the header), the server's clock moving with the bytes; the
// reply's status and body.
std::string uploadOverASlowLine(const InProcessService& service, ManualClock& clock, long long uid,
                                const std::string& token, const std::string& key, bool project,
                                std::size_t size)
{
    const int fd = connectFrom("127.0.0.1", service.port());
    if (fd < 0)
        return "<no connection>";
    const std::string head = "POST /index.php?s=/home/Model/vykUpload/uid/" + std::to_string(uid)
                             + "/filename/" + key + "/type/" + (project ? "1" : "0")
                             + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token
                             + "\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                             + std::to_string(size) + "\r\nConnection: close\r\n\r\n";
    const std::size_t piece = 150000;  // 3 s of the line
    bool sent = sendAll(fd, head);
    for (std::size_t at = 0; sent && at < size;) {
        const std::size_t n = std::min(piece, size - at);
        sent = sendAll(fd, std::string(n, project ? 't' : 'p'));
        at += n;
        if (at < size) {
            sent = sent && bufferedReaches(service.guardedServer(), head.size() + at);
            clock.advance(3);
        }
    }
    return answerTo(fd);
}

}  // namespace

// The largest design the service takes (its 8 MiB picture, then its 64 MiB
// project) goes through a 50 KB/s line, which takes 25 minutes, and is
// published.
TEST(RequestPace, TheLargestDesignGoesThroughAFiftyKilobyteLine)
{
    ManualClock clock;
    GuardedServer::Limits limits;
    limits.clock = clock.function();
    InProcessService service(WebService::Options(), limits);
    ASSERT_GT(service.port(), 0);
    const long long uid = registerAndSignIn(service.port(), "maker", "maker-pw");
    ASSERT_GT(uid, 0);
    const std::string token = pageToken(service.port(), "maker", "maker-pw");
    ASSERT_FALSE(token.empty());

    EXPECT_EQ(uploadOverASlowLine(service, clock, uid, token, "bGFyZ2U=", false,
                                  WebService::kMaxPictureBytes),
              "HTTP/1.1 200 OK 1");
    EXPECT_EQ(uploadOverASlowLine(service, clock, uid, token, "bGFyZ2U=", true,
                                  WebService::kMaxProjectBytes),
              "HTTP/1.1 200 OK 1");
    EXPECT_GE(clock.seconds(), 25 * 60);
    const auto design = sendDesign(service.port(), "maker", "maker-pw", "bGFyZ2U=", "large");
    ASSERT_TRUE(design);
    EXPECT_EQ(design->status, 200) << design->body;
    const std::string file = modelField(service.port(), "maker", "maker-pw",
                                        std::atoll(design->body.c_str()), "file_path");
    ASSERT_FALSE(file.empty());
    httplib::Client client("127.0.0.1", service.port());
    client.set_read_timeout(30, 0);
    const auto served = client.Get(file.c_str());
    ASSERT_TRUE(served);
    EXPECT_EQ(served->body, std::string(WebService::kMaxProjectBytes, 't'));
}

// A body's silence is the client's, never the reader's: bytes that wait on
// the socket while the reader is held up elsewhere (here in the account
// look-up of another request) are taken before the silence is judged, so
// the request goes on however long the reader was away.
TEST(RequestPace, BytesWaitingForTheReaderAreNoSilence)
{
    ManualClock clock;
    GuardedServer::Limits limits;
    limits.headerSeconds = limits.rateSeconds = 600;
    limits.clock = clock.function();
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    SizedServer s(limits, [&](const std::string& header) {
        if (header.find("\r\nX-Hold: reader\r\n") != std::string::npos) {
            std::unique_lock<std::mutex> lock(mutex);
            entered = true;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
        }
        return std::string();
    });
    ASSERT_GT(s.port, 0);

    const std::size_t piece = 64 * 1024;
    const std::string start = postHeader(4 * piece);
    const int upload = connectFrom("127.0.0.2", s.port);
    const int holder = connectFrom("127.0.0.3", s.port);
    ASSERT_GE(upload, 0);
    ASSERT_GE(holder, 0);
    ASSERT_TRUE(sendAll(upload, start + std::string(piece, 'u')));
    ASSERT_TRUE(bufferedReaches(s.server, start.size() + piece));
    ASSERT_TRUE(sendAll(holder, "GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Hold: reader\r\n"
                                "Connection: close\r\n\r\n"));
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return entered; }));
    }
    // The upload's next bytes wait on its socket past its allowed silence;
    // the reader's look for expired requests is due once it is back.
    ASSERT_TRUE(sendAll(upload, std::string(piece, 'u')));
    clock.advance(limits.stallSeconds + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
    }
    changed.notify_all();
    ASSERT_TRUE(bufferedReaches(s.server, start.size() + 2 * piece));
    ASSERT_TRUE(clock.settle());
    EXPECT_FALSE(waiting(upload, 0));
    ASSERT_TRUE(sendAll(upload, std::string(2 * piece, 'u')));
    EXPECT_EQ(answerTo(upload), "HTTP/1.1 200 OK " + std::to_string(4 * piece));
    EXPECT_NE(answerTo(holder).find("pong"), std::string::npos);
}
