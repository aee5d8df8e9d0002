#include "tools/webservice/ReplySocket.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace ZEL::Web {

namespace {

// How often the send queue is looked at while the socket is not writable:
// the reader's progress shows only there.
constexpr std::chrono::milliseconds kLookInterval(100);

bool queued(int fd, std::size_t* bytes)
{
    int n = 0;
    if (::ioctl(fd, SIOCOUTQ, &n) != 0 || n < 0)
        return false;
    *bytes = std::size_t(n);
    return true;
}

// Whether the connection is over (reset, or closed both ways): nothing
// queued will go out any more.
bool over(int fd)
{
    tcp_info info {};
    socklen_t length = sizeof info;
    return ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0
           && info.tcpi_state == TCP_CLOSE;
}

void pause(int milliseconds)
{
    timespec t {milliseconds / 1000, long(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

}  // namespace

ReplySocket::ReplySocket(int fd, std::chrono::milliseconds stallTime,
                         std::function<bool()> stopping)
    : fd(fd), stallTime(std::max(stallTime, std::chrono::milliseconds(1))),
      stopping(std::move(stopping)), lastProgress(Clock::now())
{
    std::size_t bytes = 0;
    queueKnown = queued(fd, &bytes);
    handed = bytes;
}

std::size_t ReplySocket::unacknowledged(int fd)
{
    std::size_t bytes = 0;
    return queued(fd, &bytes) ? bytes : 0;
}

void ReplySocket::dropQueuedOnClose(int fd)
{
    const linger reset {1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

bool ReplySocket::moved()
{
    std::size_t bytes = 0;
    if (!queueKnown || !queued(fd, &bytes))
        return false;
    const std::uint64_t now = handed > bytes ? handed - bytes : 0;
    if (now <= acknowledged)
        return false;
    acknowledged = now;
    lastProgress = Clock::now();
    return true;
}

std::chrono::milliseconds ReplySocket::allowance() const
{
    return stopping && stopping() ? std::min(stallTime, kStoppingStall) : stallTime;
}

bool ReplySocket::stalled() const
{
    return Clock::now() - lastProgress >= allowance();
}

int ReplySocket::waitMilliseconds() const
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        allowance() - (Clock::now() - lastProgress));
    return int(std::clamp(left, std::chrono::milliseconds(1), kLookInterval).count());
}

bool ReplySocket::send(const char* data, std::size_t size)
{
    std::size_t done = 0;
    while (!failed_ && done < size) {
        const ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            // The system takes bytes only as the peer makes room.
            done += std::size_t(n);
            handed += std::uint64_t(n);
            lastProgress = Clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            failed_ = true;
            break;
        }
        pollfd p {fd, POLLOUT, 0};
        if (::poll(&p, 1, waitMilliseconds()) < 0 && errno != EINTR) {
            failed_ = true;
            break;
        }
        // Writable or not, the reader is judged by what it took.
        moved();
        failed_ = stalled();
    }
    return !failed_;
}

bool ReplySocket::settle(bool untilPeerSends)
{
    bool peerClosed = false;  // its end of the connection: nothing more to read
    // The last bytes are mostly acknowledged within a moment: looked for
    // soon at first, then less and less often.
    int look = 1;
    while (!failed_) {
        std::size_t left = 0;
        if (!queueKnown || !queued(fd, &left) || left == 0)
            return true;
        moved();
        if (stalled() || (peerClosed && over(fd))) {
            failed_ = true;
            break;
        }
        const int wait = std::min(look, waitMilliseconds());
        look = std::min(look * 2, int(kLookInterval.count()));
        if (peerClosed) {
            pause(wait);
            continue;
        }
        pollfd p {fd, POLLIN, 0};
        const int n = ::poll(&p, 1, wait);
        if (n < 0 && errno != EINTR) {
            failed_ = true;
        } else if (n > 0 && (p.revents & (POLLERR | POLLNVAL))) {
            failed_ = true;
        } else if (n > 0 && untilPeerSends && (p.revents & (POLLIN | POLLHUP))) {
            return true;  // its next request (or its close) is the reader's
        } else if (n > 0 && (p.revents & (POLLIN | POLLHUP))) {
            char dropped[16 * 1024];
            const ssize_t got = ::recv(fd, dropped, sizeof dropped, MSG_DONTWAIT);
            if (got == 0 || (p.revents & POLLHUP))
                peerClosed = true;
            else if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                failed_ = true;
        }
    }
    return false;
}

}  // namespace ZEL::Web
