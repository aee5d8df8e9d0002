#pragma once

#include "tools/webservice/RequestFraming.h"
#include "tools/webservice/RoomShares.h"
#include "tools/webservice/WorkerPool.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ZEL::Web {

// The HTTP server of the service, with the limits the library leaves open.
//
// One reader thread takes every connection and reads each request whole
// (see RequestFraming) before a worker sees it; workers only answer complete
// requests, so clients that send a byte now and then, or nothing, hold no
// worker at all:
//
// - A request's header must arrive within headerSeconds of its first byte;
//   a connection that waits for its next request is closed after the
//   keep-alive time. A body is bounded by its rate, not by its whole time
//   (see below): an upload that keeps moving is never cut for taking long.
// - A header is at most headerBytes long and holds at most headerLines
//   lines; a body at most what the body limit allows for its method and
//   target (413 as soon as that is exceeded, chunked or not). Conflicting
//   framing gets 400. Either way the connection is closed once what the
//   client still sends has been read and dropped (for at most the header
//   time), so that the client gets to read the answer.
// - A request that stops arriving (no byte for stallSeconds) gets 408 and
//   gives its bytes back; so does one that drips: each rateSeconds from its
//   first byte on must bring at least minBytesPerSecond (a rate far below
//   any real upload's; the first such time is the request's grace), counted
//   in what the request carries, not its chunk framing. So a request lasts
//   at most its body limit at that rate. Bytes that wait on the socket for
//   the reader are taken before either is judged: the reader's own delay is
//   never the client's silence.
// - All requests being read or answered hold at most bufferedBytes
//   together. A request's room grows with the bytes that arrive of it (by
//   doubling, never past the length its header declares), and a request
//   whose room cannot be had from the system is refused (503) alone; so is
//   one for which anything else the reader or its worker needs cannot be
//   had (with its connection closed instead once a part of its reply has
//   gone out): the service goes on with the others. A body
//   framed by Content-Length goes to its handler without a copy; any other
//   (chunked, multipart, encoded) is copied by the library, and the copy is
//   counted while it is answered.
// - Each request belongs to a client: the account whose credentials its
//   header carries (see setAccountOf), or else its address (an address
//   stays one client however many accounts have signed in from it). The
//   bound is shared by the clients holding bytes in it: when a request's
//   bytes would pass it, room is taken only from clients that passed their
//   share, the one holding the most first, by refusing (503) its requests
//   still arriving (see RoomShares). A client within its share takes room
//   from any of them; one that would pass its share only from clients that
//   hold more than it would then. Otherwise the newcomer gets 503. So one
//   client, with however many connections, holds against the others no
//   more than its share.
// - A request that carries no account's credentials counts, past its first
//   kFreeRequestBytes (so that small requests, a login form say, are never
//   refused for it), to the share of its address, at most anonymousBytes
//   (503 past it), and to the share of all such requests together, at most
//   anonymousTotalBytes, which is shared among addresses as above.
// - A request still arriving lateSeconds after its first byte is late. Of a
//   client that gives way its late requests go first; a late request gives
//   way only to a client within its share, so one whose client is within
//   its share keeps its room however long it takes (only many clients
//   together, each taking its share, push it out); and a late request whose
//   client would pass its share takes room from no one. In its address's
//   anonymous share, a hard bound, a request that is not late takes room
//   from the address's late ones.
// - At most perAddress connections from one address are open at once. When
//   an address has that many, a new connection takes the place of the one
//   that has waited longest without a complete request (idle for its next
//   one, or its request gone silent), which is closed; those that have never
//   had a request answered go first, so that clients between two requests
//   keep their connections. A request whose bytes keep arriving (more than
//   kFreeRequestBytes of it so far, the last within a second) never gives
//   way, nor does one being answered; with only those the new one is closed
//   at once.
// - At most totalConnections connections are open at once (0: as many as
//   the open-file limit leaves room for); a connection past that is
//   answered 503 at once and closed.
// - `workers` threads answer requests, each one request from its complete
//   bytes until its client has acknowledged the last byte of its reply (or
//   sent its next request); the listen backlog is `backlog`, so that a
//   burst of clients is queued, not lost. The reader and the workers are
//   started before the first connection is taken; workers the system has
//   no room for are left out (see WorkerPool), and without a reader, or
//   without any worker, every connection or request is answered 503.
// - A reply goes at the pace its client takes it, however slowly: a client
//   that takes nothing for the write timeout (set_write_timeout) is cut and
//   its connection reset, so that nothing stays queued for it (see
//   ReplySocket).
// - One client address has at most workersPerAddress requests answered at
//   once; its further complete requests wait, in their order, until one of
//   its own is done. So readers that take their replies slowly, or not at
//   all, hold workers only from their own address, never every worker.
//
// Connections otherwise behave as the library's own (keep-alive, up to its
// keep-alive count, included).
class GuardedServer : public httplib::Server {
public:
    struct Limits {
        int headerSeconds = 10;
        int lateSeconds = 120;
        std::size_t headerBytes = 64 * 1024;
        std::size_t headerLines = 128;
        int perAddress = 448;
        std::size_t workers = 256;
        std::size_t workersPerAddress = 0;  // 0: a sixteenth of the workers, at least 8
        int backlog = 1024;
        std::size_t bufferedBytes = 512 * 1024 * 1024;
        int stallSeconds = 5;
        std::size_t anonymousBytes = 72 * 1024 * 1024;
        std::size_t anonymousTotalBytes = 256 * 1024 * 1024;
        int totalConnections = 0;
        int rateSeconds = 10;
        std::size_t minBytesPerSecond = 4 * 1024;
        // The time the limits are measured by; the steady clock when empty
        // (a test may drive it, to stand for a wait it does not spend).
        std::function<std::chrono::steady_clock::time_point()> clock;
    };

    // What each request may hold before the limits of anonymous requests
    // count it.
    static constexpr std::size_t kFreeRequestBytes = 64 * 1024;

    // The account a request's header (its request line and fields, up to the
    // empty line) carries valid credentials of, or "" for none. Called on the
    // reader thread, once per request as soon as its header is complete, so
    // it must be quick and must not wait for a handler.
    using AccountOf = std::function<std::string(const std::string& header)>;

    explicit GuardedServer(const Limits& limits);
    GuardedServer();
    ~GuardedServer() override;

    // The most body bytes of a request by method and target; without one,
    // the payload limit of set_payload_max_length. Set before listening.
    void setBodyLimit(RequestFraming::BodyLimit limit);

    // Who the requests come from; without it, every request is its
    // address's. Set before listening.
    void setAccountOf(AccountOf accountOf);

    // Binds as bind_to_port / bind_to_any_port do, then widens the backlog.
    bool bindLocal(const std::string& host, int port);
    int bindLocalAnyPort(const std::string& host);

    const Limits& limits() const { return limits_; }

    // How many connections of the address wait, idle, for their next request
    // (a connection is counted in once the reader has taken it up, shortly
    // after the connect).
    std::size_t idleConnections(const std::string& address) const;
    // How many connections of the address are open (idle, arriving or being
    // answered).
    int connectionCount(const std::string& address) const;

    // Bytes held by requests being read or answered.
    std::size_t bufferedBytes() const { return buffered; }
    // The room the connections being read keep for their bytes, what the
    // system gave them (at least what they hold).
    std::size_t readingCapacity() const;

    // Raises this process's soft limit of open files to its hard limit, and
    // returns the soft limit in force.
    static long raiseOpenFileLimit();

    // Escapes control characters and backslashes (as \xNN) so that a text
    // from a request can be written to a log line by line.
    static std::string escapeForLog(const std::string& text);
    // The access-log line of an answered request, without its line break:
    // method, path and status. A request line that is not a known method and
    // a path is logged as "REFUSED -" and the status, without its text: it
    // may be the rest of an earlier request's body (a form's password, say).
    static std::string logLine(const httplib::Request& req, int status);

private:
    struct Connection;
    class ReaderQueue;
    using ConnectionPtr = std::shared_ptr<Connection>;

    bool process_and_close_socket(socket_t sock) override;
    void widenBacklog();

    // Run by the library's listen loop through ReaderQueue.
    void startReading();
    // What startReading() does; throws when the system has no room for it.
    void prepareReading();
    void stopReading();

    // The reader thread and what it does, all with `mutex` held.
    void readLoop();
    // Takes fd in: answered 503 and closed when it cannot be.
    void admit(int fd);
    // The connection of fd, counted as open; none when fd was closed for
    // want of room among its address's connections or all of them.
    ConnectionPtr connectionOf(int fd);
    void resume(const ConnectionPtr& c);
    void onReadable(const ConnectionPtr& c);
    void advance(const ConnectionPtr& c);
    void expire();
    void refuse(const ConnectionPtr& c, const char* statusLine);
    // c's request is complete: a worker answers it, or it waits while its
    // address has its share of the workers. And: a worker is done with a
    // request of the address, so the next one waiting takes its place.
    void answer(const ConnectionPtr& c);
    void answered(const std::string& address);
    void close(const ConnectionPtr& c);
    // What c's request needed could not be had (an exception on its way):
    // it is refused (503) while the reader has it, else its connection is
    // closed. Never throws.
    void drop(const ConnectionPtr& c) noexcept;
    // A complete request that no worker can take: 503, and closed.
    void unavailable(const ConnectionPtr& c);
    void identify(const ConnectionPtr& c);
    void setClient(Connection& c, const std::string& client);
    // The bounds requests make room within: bufferedBytes, anonymousTotalBytes
    // and the anonymousBytes of c's address.
    enum class Share { Budget, Anonymous, Address };
    // Refuses (503) requests still arriving, by the rules above, until `bytes`
    // more of c's fit within share; false when no more may give way.
    bool makeRoom(const ConnectionPtr& c, std::size_t bytes, Share share);
    // c's request begins to arrive, with its first bytes at `now`; and it
    // stops arriving (is complete, refused or closed).
    void startArriving(Connection& c, std::chrono::steady_clock::time_point now);
    void stopArriving(Connection& c);
    // The shares learn that c's request is still arriving, as it is now.
    void noteArriving(Connection& c);
    // Requests whose late time has come are late from now on.
    void markLate(std::chrono::steady_clock::time_point now);
    // Room for `more` bytes of c's (see Limits); false when the system has
    // none to give.
    bool growFor(Connection& c, std::size_t more);
    // Takes what waits on c's socket before its silence or its rate is
    // judged, so that the reader's own delay is never the client's; false
    // when nothing was waiting.
    bool takeWaiting(const ConnectionPtr& c);
    void hold(Connection& c, std::size_t bytes);
    void release(Connection& c, std::size_t bytes);
    void releaseAnonymous(Connection& c);
    std::chrono::steady_clock::time_point now() const;

    // A worker answers the request at the front of c's bytes.
    void serve(const ConnectionPtr& c);
    void wake();

    Limits limits_;
    RequestFraming::BodyLimit bodyLimit_;
    AccountOf accountOf_;

    mutable std::mutex mutex;
    std::map<int, ConnectionPtr> reading;  // the reader's connections, by socket
    std::map<std::string, std::set<int>> perAddress;  // open connections' sockets, by address
    std::map<std::string, std::size_t> answering;  // requests with a worker, by address
    std::map<std::string, std::deque<ConnectionPtr>> waitingAnswer;  // complete, by address
    RoomShares budget;  // counted bytes, by client
    RoomShares anonymousShares;  // the anonymous ones, by address
    std::size_t anonymousTotal = 0;
    // Requests arriving that are not late yet, by the time they will be.
    std::set<std::pair<std::chrono::steady_clock::time_point, int>> becomingLate;
    int openConnections = 0;
    int connectionLimit = 0;  // in force
    std::vector<int> accepted;  // not yet taken up by the reader
    std::vector<ConnectionPtr> returned;  // answered, back for their next request
    bool stopping = false;
    std::atomic<std::size_t> buffered {0};

    int epollFd = -1;
    int wakeFd = -1;
    std::thread reader;
    std::unique_ptr<WorkerPool> pool;
};

}  // namespace ZEL::Web
