// Replies that their readers take slowly: a reader that keeps taking bytes
// gets the whole reply, however long the system's send queue stays too full
// to be reported writable; one that stops is cut after the write timeout and
// its connection reset, with nothing left queued behind it.
//
// The server's send buffer is fixed small (so a test needs little data) and
// its write timeout short; the reader takes its bytes in small pieces, so
// that between two "writable" reports of the server's socket (a third of
// the send buffer taken) several write timeouts pass while the reader keeps
// taking bytes. Real sockets on loopback.

#include "PacedReader.h"

#include "tools/webservice/GuardedServer.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using ZEL::Web::GuardedServer;

namespace {

constexpr int kSendBuffer = 128 * 1024;  // the system doubles it
constexpr int kReceiveBuffer = 4 * 1024;
constexpr std::size_t kLargeReply = 3 * 1024 * 1024;
// A reader's slow stretch: 512 bytes each 50 ms (about 10 KB/s), so a third
// of the server's send buffer takes over 8 s to go, nearly three write
// timeouts of a moving reader's server (kMovingWriteSeconds), while bytes
// move every 50 ms: a reader held up for seconds by a busy machine still
// counts as moving.
constexpr std::size_t kSlowPiece = 512;
constexpr auto kSlowGap = std::chrono::milliseconds(50);
constexpr std::size_t kSlowStretch = 192 * 1024;
constexpr int kMovingWriteSeconds = 3;

// Bytes that show any loss, repetition or reordering.
std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 4093) % 26);
    return bytes;
}

// A GuardedServer whose GET "/whole", "/provided" and "/chunked" answer
// pattern(bytes) for their query's "bytes" (a body set at once, one from a
// provider by its length, one from a provider in chunks), with a write
// timeout of half a second (or writeSeconds) and a small send buffer.
class DownloadServer {
public:
    explicit DownloadServer(int writeSeconds = 0, std::size_t workers = 8,
                            std::size_t workersPerAddress = 0)
    {
        GuardedServer::Limits limits;
        limits.workers = workers;
        limits.workersPerAddress = workersPerAddress;
        server = std::make_unique<GuardedServer>(limits);
        if (writeSeconds > 0)
            server->set_write_timeout(writeSeconds, 0);
        else
            server->set_write_timeout(0, 500000);
        server->set_socket_options([](int fd) {
            const int yes = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            // Connections take the listening socket's buffer size.
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
        });
        server->Get("/whole", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(pattern(sizeOf(req)), "application/octet-stream");
        });
        server->Get("/provided", [](const httplib::Request& req, httplib::Response& res) {
            auto bytes = std::make_shared<std::string>(pattern(sizeOf(req)));
            res.set_content_provider(
                bytes->size(), "application/octet-stream",
                [bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    return sink.write(bytes->data() + offset,
                                      std::min<std::size_t>(length, 64 * 1024));
                });
        });
        server->Get("/chunked", [](const httplib::Request& req, httplib::Response& res) {
            auto bytes = std::make_shared<std::string>(pattern(sizeOf(req)));
            res.set_chunked_content_provider(
                "application/octet-stream", [bytes](std::size_t offset, httplib::DataSink& sink) {
                    if (offset >= bytes->size()) {
                        sink.done();
                        return true;
                    }
                    return sink.write(bytes->data() + offset,
                                      std::min<std::size_t>(bytes->size() - offset, 64 * 1024));
                });
        });
        server->Get("/ping", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("pong", "text/plain");
        });
        port = server->bindLocalAnyPort("127.0.0.1");
        thread = std::thread([this] { server->listen_after_bind(); });
    }

    ~DownloadServer() { stop(); }

    void stop()
    {
        if (!thread.joinable())
            return;
        server->stop();
        thread.join();
    }

    // Waits (up to 30 s) until the server has no connection from source.
    bool closesAllOf(const std::string& source) const
    {
        for (int i = 0; i < 3000 && server->connectionCount(source) > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return server->connectionCount(source) == 0;
    }

    std::unique_ptr<GuardedServer> server;
    int port = 0;

private:
    static std::size_t sizeOf(const httplib::Request& req)
    {
        return std::stoul(req.get_param_value("bytes"));
    }

    std::thread thread;
};

std::string request(const std::string& target, std::size_t bytes, bool close)
{
    return "GET " + target + "?bytes=" + std::to_string(bytes) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           + (close ? "Connection: close\r\n" : "") + "\r\n";
}

// Sockets of the server's port, connected to source, that are closing with
// bytes still to send or a close still to be acknowledged (FIN-WAIT-1,
// CLOSING, LAST-ACK).
int lingering(int port, const std::string& source)
{
    in_addr address {};
    ::inet_pton(AF_INET, source.c_str(), &address);
    std::uint32_t raw = 0;
    std::memcpy(&raw, &address, sizeof raw);
    char peer[9];
    std::snprintf(peer, sizeof peer, "%08X", raw);  // as the table shows it
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the column names
    int count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        const int localPort = std::stoi(local.substr(local.find(':') + 1), nullptr, 16);
        const int code = std::stoi(state, nullptr, 16);
        if (localPort == port && remote.compare(0, 8, peer) == 0
            && (code == 0x04 || code == 0x0B || code == 0x09))
            ++count;
    }
    return count;
}

}  // namespace

// Each reader takes the first part of its reply at once, then a stretch
// slowly, then the rest: it gets the whole body, whichever way the reply is
// written, and the connection then serves its next request or closes in
// order. One whose reply closes the connection and which sends more bytes
// after its request (read by nobody) gets its reply whole too, not a reset
// in its last part (it reads that slowly, so that the reply is all written
// while much of it is still queued).
TEST(SlowDownload, AReaderThatKeepsTakingGetsTheWholeReply)
{
    struct Case {
        const char* what;
        const char* target;
        bool close;
        bool sendsMore;
        std::size_t slowFrom;  // bytes taken at once first
    };
    const std::size_t mib = 1024 * 1024;
    const Case cases[] = {
        {"a body set at once, kept alive", "/whole", false, false, mib},
        {"a body from a provider, closed", "/provided", true, false, mib},
        {"a chunked body, closed", "/chunked", true, false, mib},
        {"a closed connection the client sends more on", "/whole", true, true,
         kLargeReply - kSlowStretch},
    };
    DownloadServer s(kMovingWriteSeconds);
    ASSERT_GT(s.port, 0);
    const std::string expected = pattern(kLargeReply);
    struct Outcome {
        std::string received;
        int ending = -1;
    };
    std::vector<Outcome> outcomes(std::size(cases));
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        readers.emplace_back([&, i] {
            const Case& c = cases[i];
            PacedReader reader("127.0.0." + std::to_string(20 + i), s.port, kReceiveBuffer);
            if (!reader.send(request(c.target, kLargeReply, c.close)))
                return;
            reader.takeUntil(c.slowFrom);
            if (c.sendsMore)
                reader.send("GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            reader.take(kSlowStretch, kSlowPiece, kSlowGap);
            if (!c.close) {
                // The next request on the same connection, once this reply
                // is in.
                reader.takeReply();
                reader.send("GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
            }
            reader.takeToEnd();
            outcomes[i] = {reader.received(), reader.ending()};
        });
    }
    for (std::thread& t : readers)
        t.join();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Outcome& o = outcomes[i];
        bool whole = false;
        const std::string body = replyBody(o.received, &whole);
        EXPECT_TRUE(whole) << c.what << ": " << body.size() << " of " << kLargeReply << " bytes";
        EXPECT_TRUE(body == expected) << c.what;
        EXPECT_EQ(o.ending, 0) << c.what << ": the connection was not closed in order";
        if (!c.close) {
            const std::string next = "\r\n\r\npong";
            EXPECT_TRUE(o.received.size() > next.size()
                        && o.received.compare(o.received.size() - next.size(), next.size(), next)
                               == 0)
                << c.what << ": the next request went unanswered";
        }
    }
}

// A reader that takes part of its reply and then nothing more is cut once
// the write timeout passes without its taking a byte: its connection is
// reset, so that what was queued for it is dropped at once (nothing lingers
// closing on the server's side) and the reader sees a reset, never an
// orderly end that would pass a cut reply for a whole one. Whether the
// reader stops while the reply is still being written or once all of it is
// with the system, and whether the connection would be kept or closed.
TEST(SlowDownload, AReaderThatStopsIsCutAndItsConnectionReset)
{
    struct Case {
        const char* what;
        const char* target;
        std::size_t bytes;
        bool close;
    };
    // 96 KiB fit into the server's send queue beside what the reader holds.
    const Case cases[] = {
        {"stops while the reply is written", "/whole", kLargeReply, false},
        {"stops while a chunked reply is written", "/chunked", kLargeReply, true},
        {"stops once the reply is handed over, kept alive", "/whole", 96 * 1024, false},
        {"stops once the reply is handed over, closed", "/provided", 96 * 1024, true},
    };
    DownloadServer s;
    ASSERT_GT(s.port, 0);
    struct Outcome {
        bool cut = false;
        int lingering = -1;
        std::string received;
        int ending = -1;
    };
    std::vector<Outcome> outcomes(std::size(cases));
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        readers.emplace_back([&, i] {
            const Case& c = cases[i];
            const std::string source = "127.0.0." + std::to_string(30 + i);
            PacedReader reader(source, s.port, kReceiveBuffer);
            if (!reader.send(request(c.target, c.bytes, c.close)))
                return;
            reader.takeUntil(32 * 1024);
            Outcome& o = outcomes[i];
            o.cut = s.closesAllOf(source);
            o.lingering = lingering(s.port, source);
            reader.takeToEnd();
            o.received = reader.received();
            o.ending = reader.ending();
        });
    }
    for (std::thread& t : readers)
        t.join();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Outcome& o = outcomes[i];
        EXPECT_TRUE(o.cut) << c.what << ": the connection was kept";
        bool whole = true;
        replyBody(o.received, &whole);
        EXPECT_FALSE(whole) << c.what;
        EXPECT_EQ(o.ending, ECONNRESET) << c.what << ": the connection was not reset";
        EXPECT_EQ(o.lingering, 0) << c.what << ": the server's socket closes with its bytes";
    }
}

// A server being stopped does not wait the whole write timeout (an hour
// here) for a reader that has paused: the reader is cut within seconds, its
// connection reset, and the stop goes on.
TEST(SlowDownload, AStopCutsAPausedReaderSoon)
{
    DownloadServer s(3600);
    ASSERT_GT(s.port, 0);
    PacedReader reader("127.0.0.40", s.port, kReceiveBuffer);
    ASSERT_TRUE(reader.send(request("/whole", kLargeReply, false)));
    reader.takeUntil(32 * 1024);
    auto stopped = std::async(std::launch::async, [&] { s.stop(); });
    // A guard against the hour, far above the seconds the stop may take.
    const bool soon = stopped.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    EXPECT_TRUE(soon) << "the stop waited for the paused reader";
    // Had the stop waited, this takes the rest and lets it end.
    reader.takeToEnd();
    EXPECT_EQ(reader.ending(), ECONNRESET);
    stopped.wait();
}

// Readers that take nothing hold workers only from their own address: with
// every worker's worth of them from one address, another address is still
// answered, and the address's own requests that waited are answered in turn
// once it takes its replies. A stop closes those still waiting.
TEST(SlowDownload, ReadersThatTakeNothingHoldOnlyTheirAddresssShareOfTheWorkers)
{
    constexpr std::size_t kWorkers = 4;
    constexpr std::size_t kShare = 2;
    constexpr std::size_t kStalled = 6;
    DownloadServer s(3600, kWorkers, kShare);
    ASSERT_GT(s.port, 0);
    std::vector<std::unique_ptr<PacedReader>> stalled;
    for (std::size_t i = 0; i < kStalled; ++i) {
        stalled.push_back(std::make_unique<PacedReader>("127.0.0.41", s.port, kReceiveBuffer));
        ASSERT_TRUE(stalled.back()->connected());
        ASSERT_TRUE(stalled.back()->send(request("/whole", kLargeReply, false)));
    }
    // Every worker would be writing to a reader that takes nothing, for an
    // hour, without the share.
    PacedReader other("127.0.0.42", s.port, kReceiveBuffer);
    ASSERT_TRUE(other.send("GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    other.takeReply();
    bool whole = false;
    EXPECT_EQ(replyBody(other.received(), &whole), "pong");
    EXPECT_TRUE(whole);

    // Taken in their order, the address's replies all come, the waiting
    // ones as the earlier ones end.
    const std::string expected = pattern(kLargeReply);
    for (std::size_t i = 0; i < kStalled - 3; ++i) {
        stalled[i]->takeReply();
        bool complete = false;
        EXPECT_TRUE(replyBody(stalled[i]->received(), &complete) == expected) << i;
        EXPECT_TRUE(complete) << i;
    }

    // The last three: two being written (the address's share), one waiting
    // for a worker. The stop ends them all.
    auto stopped = std::async(std::launch::async, [&] { s.stop(); });
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the stop waited for a reader";
    for (std::size_t i = kStalled - 3; i < kStalled; ++i) {
        stalled[i]->takeToEnd();
        EXPECT_NE(stalled[i]->ending(), -1) << i;
    }
    stopped.wait();
}
