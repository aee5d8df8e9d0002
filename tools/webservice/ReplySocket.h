#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace ZEL::Web {

// Writes replies to a connection's socket (non-blocking, TCP) and judges the
// reader by what it takes, never by when the system next reports the socket
// writable: with a large send buffer on a slow line that report can be many
// seconds away while the reader takes bytes all along.
//
// The reader is moving while the peer acknowledges bytes (the system's send
// queue, SIOCOUTQ, shrinks against what was handed to it) or the system
// takes more; a reader that does neither for `stallTime` has stopped. A
// socket whose queue cannot be asked for is judged by the system taking
// bytes alone.
//
// Not thread-safe: one worker writes one reply at a time.
class ReplySocket {
public:
    // While stopping() is true (the server is being stopped), a reader that
    // takes nothing for kStoppingStall (or stallTime, if shorter) has
    // stopped, so that a paused reader does not hold the stop for long.
    ReplySocket(int fd, std::chrono::milliseconds stallTime,
                std::function<bool()> stopping = {});

    static constexpr std::chrono::milliseconds kStoppingStall {5000};

    // Hands all of data to the system, waiting for as long as the reader
    // moves. False when the reader stopped or the connection failed (then
    // failed() is true and every later call fails at once).
    bool send(const char* data, std::size_t size);

    // After a reply: waits until the peer has acknowledged every byte handed
    // over or, with untilPeerSends, until it sends something (its next
    // request, say: left for whoever reads the connection next) or closes.
    // Without untilPeerSends the connection is done: what the peer sends is
    // read and dropped, and its close ends nothing while bytes are on their
    // way. False when the reader stopped or the connection failed first.
    bool settle(bool untilPeerSends);

    bool failed() const { return failed_; }

    // Bytes handed over that the peer has not acknowledged yet; 0 when the
    // system cannot tell.
    static std::size_t unacknowledged(int fd);

    // Makes the next close of fd drop what is still queued and reset the
    // connection, so that a connection the reader stopped taking does not
    // linger with its bytes.
    static void dropQueuedOnClose(int fd);

private:
    using Clock = std::chrono::steady_clock;

    // Whether the reader has taken anything since the last look; also
    // notes the time of that progress.
    bool moved();
    bool stalled() const;
    // How long the reader may take nothing, now.
    std::chrono::milliseconds allowance() const;
    // How long the next wait for the socket lasts at most.
    int waitMilliseconds() const;

    int fd;
    std::chrono::milliseconds stallTime;
    std::function<bool()> stopping;
    Clock::time_point lastProgress;
    // Bytes acknowledged so far, as handed over less still queued (the
    // queue the socket had at the start counted as handed over).
    std::uint64_t handed = 0;
    std::uint64_t acknowledged = 0;
    bool queueKnown = true;
    bool failed_ = false;
};

}  // namespace ZEL::Web
