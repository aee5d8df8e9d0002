#pragma once

#include <chrono>
#include <cstddef>
#include <string>

// A loopback client that takes a reply at the pace its test sets, through a
// small receive buffer, so that the server's bytes wait in the server's own
// send queue and the server sees the reader's pace only there.
class PacedReader {
public:
    // Connects from source (127.0.0.x) to port with SO_RCVBUF set to
    // receiveBuffer before the connect; connected() tells whether it worked.
    PacedReader(const std::string& source, int port, int receiveBuffer);
    ~PacedReader();
    PacedReader(const PacedReader&) = delete;
    PacedReader& operator=(const PacedReader&) = delete;

    bool connected() const { return fd >= 0; }
    bool send(const std::string& bytes);

    // Takes up to `bytes` more, `piece` bytes at a time with `gap` between
    // pieces, stopping early if the connection ends. Each receive waits at
    // most 30 s (a guard against a hang, not a measure).
    void take(std::size_t bytes, std::size_t piece, std::chrono::milliseconds gap);
    // Takes everything until the connection ends, as fast as it comes.
    void takeToEnd();
    // Takes as fast as it comes until `bytes` have come in all, or the
    // connection ends.
    void takeUntil(std::size_t bytes);
    // Takes as fast as it comes until the reply framed by Content-Length
    // that starts at the first byte taken is in, or the connection ends.
    void takeReply();

    const std::string& received() const { return bytes_; }
    // How the connection ended: 0 by an orderly close, the error (ECONNRESET
    // after a reset) otherwise; -1 while it has not ended (or a receive
    // waited out its guard).
    int ending() const { return ending_; }

private:
    bool receive(std::size_t most);

    int fd = -1;
    std::string bytes_;
    int ending_ = -1;
};

// The body of an HTTP/1.1 reply whose head is at the start of reply, framed
// by Content-Length or chunked; with `whole` false when the reply stops
// before its framing says it ends.
std::string replyBody(const std::string& reply, bool* whole);
