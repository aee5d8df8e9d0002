/*
 * Drives one loopback TCP connection whose small receive buffer and per-receive guard let a test
 * take a reply slowly or at full speed. Every take method loops on receive(), which appends to
 * bytes_ and records in ending_ how the connection ended; after that, receive() refuses, so later
 * takes return at once. takeReply and replyBody share headOf and declaredLength to find where a
 * body starts and how long it is.
 */
#include "PacedReader.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <thread>
#include <vector>

PacedReader::PacedReader(const std::string& source, int port, int receiveBuffer)
{
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return;
    sockaddr_in local {};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &local.sin_addr);
    sockaddr_in remote {};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval guard {30, 0};
    // SO_RCVBUF is set before connect so that the window offered in the handshake follows it.
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer) != 0
        || ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard) != 0
        || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0
        || ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(fd);
        fd = -1;
    }
}

PacedReader::~PacedReader()
{
    if (fd >= 0)
        ::close(fd);
}

bool PacedReader::send(const std::string& bytes)
{
    std::size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        // MSG_NOSIGNAL makes a write to a closed peer fail instead of raising SIGPIPE.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return fd >= 0;
}

bool PacedReader::receive(std::size_t most)
{
    if (fd < 0 || ending_ >= 0)
        return false;
    // The buffer holds at least one byte, because a zero-length recv returns 0, which would read
    // as an orderly close.
    std::vector<char> buffer(std::max<std::size_t>(most, 1));
    ssize_t n;
    do {
        n = ::recv(fd, buffer.data(), buffer.size(), 0);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        bytes_.append(buffer.data(), std::size_t(n));
        return true;
    }
    // A timeout (EAGAIN) leaves ending_ at -1, so a later receive may still try.
    if (n == 0)
        ending_ = 0;
    else if (errno != EAGAIN && errno != EWOULDBLOCK)
        ending_ = errno;
    return false;  // ended, or the guard ran out
}

void PacedReader::take(std::size_t bytes, std::size_t piece, std::chrono::milliseconds gap)
{
    // The count starts from what is already in: with 100 bytes taken and bytes 50, it stops at
    // 150, and the last piece is cut to what is left.
    const std::size_t until = bytes_.size() + bytes;
    while (bytes_.size() < until && receive(std::min(piece, until - bytes_.size())))
        std::this_thread::sleep_for(gap);
}

void PacedReader::takeToEnd()
{
    while (receive(64 * 1024)) {
    }
}

void PacedReader::takeUntil(std::size_t bytes)
{
    while (bytes_.size() < bytes && receive(std::min<std::size_t>(64 * 1024, bytes - bytes_.size()))) {
    }
}

namespace {

// The reply's head, in lower case, up to its last line break; "" until all
// of it is in. bodyStart: where its body starts.
std::string headOf(const std::string& reply, std::size_t* bodyStart)
{
    const std::size_t end = reply.find("\r\n\r\n");
    if (end == std::string::npos)
        return {};
    std::string head = reply.substr(0, end + 2);
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    *bodyStart = end + 4;
    return head;
}

// The Content-Length of a head from headOf, or npos without one.
std::size_t declaredLength(const std::string& head)
{
    // The leading line break matches the name only at the start of a line, never inside the status
    // line or a value.
    const std::size_t at = head.find("\r\ncontent-length:");
    return at == std::string::npos ? std::string::npos
                                   : std::size_t(std::strtoull(head.c_str() + at + 17, nullptr, 10));
}

}  // namespace

void PacedReader::takeReply()
{
    std::size_t bodyStart = 0;
    std::string head;
    while ((head = headOf(bytes_, &bodyStart)).empty() && receive(64 * 1024)) {
    }
    const std::size_t length = declaredLength(head);
    // Without a Content-Length, only what came along with the head is taken.
    if (!head.empty() && length != std::string::npos)
        takeUntil(bodyStart + length);
}

std::string replyBody(const std::string& reply, bool* whole)
{
    *whole = false;
    std::size_t at = 0;
    const std::string head = headOf(reply, &at);
    if (head.empty())
        return {};
    const std::size_t length = declaredLength(head);
    if (length != std::string::npos) {
        *whole = reply.size() - at >= length;
        return reply.substr(at, length);
    }
    if (head.find("\r\ntransfer-encoding: chunked") == std::string::npos)
        return {};
    std::string body;
    for (;;) {
        const std::size_t line = reply.find("\r\n", at);
        if (line == std::string::npos)
            return body;
        // The size line is hex, so "1a" is 26 bytes; strtoull stops at any extension or at the
        // line break.
        const std::size_t size = std::strtoull(reply.c_str() + at, nullptr, 16);
        at = line + 2;
        if (size == 0) {
            *whole = reply.compare(at, 2, "\r\n") == 0;
            return body;
        }
        if (reply.size() < at + size + 2)
            return body + reply.substr(at);
        body.append(reply, at, size);
        at += size + 2;
    }
}
