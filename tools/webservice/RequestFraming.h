#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ZEL::Web {

// Finds where one HTTP/1.1 request ends in the bytes that have arrived of it,
// so that a request is read whole, and checked, before anything serves it.
//
// The header ends with an empty CRLF line; lines that end in a bare LF are no
// header fields (as the HTTP library that serves the request reads them). The
// body is framed by Content-Length or by "Transfer-Encoding: chunked" (without
// trailer fields); no framing header means no body. Refused as BadFraming:
// - Content-Length values (several headers, or a comma list) that differ, or
//   one that is no decimal number: two readers could take different lengths,
//   which is how requests are smuggled past one of them;
// - Content-Length together with Transfer-Encoding, and any transfer coding
//   other than a single "chunked";
// - a chunked body that breaks the chunk syntax.
// A body longer than bodyLimit(method, target) is BodyTooLarge: for a
// declared length as soon as the header is read, for a chunked body as soon
// as its chunks add up to more. A header over headerBytes or headerLines is
// HeaderTooLarge.
class RequestFraming {
public:
    enum class State { NeedMore, Complete, HeaderTooLarge, BadFraming, BodyTooLarge };

    struct Limits {
        std::size_t headerBytes = 64 * 1024;
        std::size_t headerLines = 128;
    };
    // The most body bytes a request of this method and target may carry.
    using BodyLimit
        = std::function<std::size_t(const std::string& method, const std::string& target)>;

    RequestFraming(const Limits& limits, BodyLimit bodyLimit);

    // Scans bytes, which hold the request from its first byte on (and maybe
    // more after it); every call passes the same bytes, grown. Once a state
    // other than NeedMore is reached it stays.
    State scan(const std::string& bytes);

    // Starts over for the next request.
    void reset();

    bool headerDone() const { return phase != Phase::Header; }
    // The request's length in bytes, once Complete.
    std::size_t end() const { return position; }
    // Where the body begins, once the header is done.
    std::size_t bodyStart() const { return headerEndAt; }
    // The body's length when Content-Length frames it (0 without a body);
    // nothing for a chunked body. Valid once the header is done.
    std::optional<std::uint64_t> declaredLength() const
    {
        return chunked ? std::nullopt : std::optional<std::uint64_t>(declared);
    }
    // The bytes scanned so far that the request carries, not its framing:
    // its header and the payload of its body, without chunk-size lines and
    // the line breaks around chunks.
    std::uint64_t contentBytes() const
    {
        if (phase == Phase::Header)
            return position;
        return headerEndAt + (chunked ? bodyBytes : declared) - remaining;
    }
    // The header asks for "100 Continue" before the body is sent.
    bool expectsContinue() const { return expectContinue; }

private:
    enum class Phase { Header, Length, ChunkSize, ChunkData, ChunkEnd, LastLine, Done };

    State headerLine(const std::string& bytes, std::size_t begin, std::size_t end);
    State headerEnd();
    State scanChunked(const std::string& bytes);
    State finish(State s);

    Limits limits;
    BodyLimit bodyLimit;

    State state = State::NeedMore;
    Phase phase = Phase::Header;
    std::size_t position = 0;  // bytes scanned
    std::size_t lineStart = 0;  // start of the line being scanned
    std::size_t lines = 0;
    std::size_t headerEndAt = 0;
    std::uint64_t declared = 0;

    std::string method;
    std::string target;
    std::string contentLength;  // the one value all Content-Length fields agree on
    bool lengthConflict = false;
    int transferEncodings = 0;
    bool chunked = false;
    bool expectContinue = false;

    std::uint64_t limit = 0;  // body limit of this request
    std::uint64_t remaining = 0;  // body bytes still to come (Length, ChunkData)
    std::uint64_t bodyBytes = 0;  // chunk data so far
};

}  // namespace ZEL::Web
