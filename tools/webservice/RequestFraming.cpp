/*
 * Scans a growing buffer for where one HTTP/1.1 request ends, keeping its place between calls so
 * that no byte is judged twice. scan() drives a phase machine: header lines one at a time, where
 * headerLine() reads the request line and the framing fields and headerEnd() picks the body's
 * framing at the blank line; then a counted body, or chunks through scanChunked(). Each step moves
 * position only over bytes it has fully judged, so a call that runs short returns NeedMore and the
 * next call, given the same bytes grown, resumes there. finish() pins the first verdict that is
 * not NeedMore.
 */
#include "tools/webservice/RequestFraming.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

namespace ZEL::Web {

namespace {

// The longest chunk-size line taken (size, extensions and CRLF).
constexpr std::size_t kChunkLineBytes = 1024;

std::string trimmedBlanks(const std::string& text)
{
    const std::size_t a = text.find_first_not_of(" \t");
    // Only spaces and tabs count as blanks; an all-blank or empty text gives an empty string,
    // which decimal() then refuses.
    if (a == std::string::npos)
        return {};
    const std::size_t b = text.find_last_not_of(" \t");
    return text.substr(a, b - a + 1);
}

bool equalsIgnoringCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i]))
            != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    // Both strings must end at the same index, so a prefix or a longer name never matches.
    return i == a.size() && !b[i];
}

// A decimal number of 1 to 18 digits (so that it fits, with room to add).
std::optional<std::uint64_t> decimal(const std::string& text)
{
    // Eighteen digits stay below 10^18, under 2^63, so value * 10 + digit never wraps; signs,
    // blanks and an empty text are refused.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + std::uint64_t(c - '0');
    }
    return value;
}

}  // namespace

RequestFraming::RequestFraming(const Limits& limits, BodyLimit bodyLimit)
    : limits(limits), bodyLimit(std::move(bodyLimit))
{
}

// Builds a fresh object from the same limits and body-limit function and assigns it over this one,
// so every scanning field goes back to its default.
void RequestFraming::reset()
{
    *this = RequestFraming(limits, std::move(bodyLimit));
}

RequestFraming::State RequestFraming::finish(State s)
{
    // A stored verdict other than NeedMore keeps scan()'s loop from running again, so later calls
    // return it at once.
    state = s;
    return s;
}

RequestFraming::State RequestFraming::scan(const std::string& bytes)
{
    while (state == State::NeedMore) {
        if (phase == Phase::Header) {
            const std::size_t newline = bytes.find('\n', position);
            if (newline == std::string::npos) {
                // With no LF yet, the next search starts past what was seen, while lineStart still
                // marks where the unfinished line began. Example: headerBytes 65536 and 70000
                // bytes with no LF give HeaderTooLarge.
                position = bytes.size();
                if (position > limits.headerBytes)
                    return finish(State::HeaderTooLarge);
                return state;
            }
            position = newline + 1;
            ++lines;
            // position counts from the request's first byte, so this bounds the whole header,
            // request line included.
            if (position > limits.headerBytes || lines > limits.headerLines)
                return finish(State::HeaderTooLarge);
            const std::size_t begin = lineStart;
            lineStart = position;
            const State s = headerLine(bytes, begin, position);
            if (s != State::NeedMore)
                return finish(s);
        } else if (phase == Phase::Length || phase == Phase::ChunkData) {
            // Takes only what the body still needs, since bytes past it belong to the next
            // request. Example: remaining 10 and 4 new bytes move position by 4 and leave 6 to
            // wait for.
            const std::uint64_t take = std::min<std::uint64_t>(remaining, bytes.size() - position);
            position += std::size_t(take);
            remaining -= take;
            if (remaining > 0)
                return state;
            // A Content-Length body ends here; chunk data must still be followed by its CRLF.
            phase = phase == Phase::Length ? Phase::Done : Phase::ChunkEnd;
        } else if (phase == Phase::Done) {
            // Reached on the pass after the body, or right after a header without one, so end() is
            // the request's full length.
            return finish(State::Complete);
        } else {
            const std::size_t before = position;
            const Phase was = phase;
            const State s = scanChunked(bytes);
            if (s != State::NeedMore)
                return finish(s);
            // scanChunked() moves position or phase whenever it can; when it did neither it lacks
            // bytes, and looping again would spin.
            if (position == before && phase == was)
                return state;  // the rest of a chunk line is still to come
        }
    }
    return state;
}

RequestFraming::State RequestFraming::headerLine(const std::string& bytes, std::size_t begin,
                                                 std::size_t end)
{
    // The request line is taken whether it ends in CRLF or a bare LF, with two or one ending bytes
    // cut.
    const bool crlf = end - begin >= 2 && bytes[end - 2] == '\r';
    if (lines == 1) {
        // The request line: method, target, version.
        const std::string line = bytes.substr(begin, end - begin - (crlf ? 2 : 1));
        // Method runs to the first space and target to the second; a line with no space gives it
        // all to method and leaves target empty.
        const std::size_t a = line.find(' ');
        method = line.substr(0, a);
        if (a != std::string::npos) {
            const std::size_t b = line.find(' ', a + 1);
            target = line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
        }
        return State::NeedMore;
    }
    if (!crlf)
        return State::NeedMore;  // no header field: skipped, as the library does
    if (end - begin == 2)
        return headerEnd();
    const std::string line = bytes.substr(begin, end - begin - 2);
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos)
        return State::NeedMore;
    // The name is taken as written, so a blank before the colon makes it match no framing field.
    const std::string name = line.substr(0, colon);
    const std::string value = trimmedBlanks(line.substr(colon + 1));
    if (equalsIgnoringCase(name, "Content-Length")) {
        // Each comma-separated piece must be a decimal equal to every earlier one. Example: "5,
        // 05" stores "5" both times and passes; "5, 6", "5," (an empty last piece) or "x" set
        // lengthConflict.
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = value.find(',', from);
            const auto number = decimal(trimmedBlanks(value.substr(from, comma - from)));
            // decimal(contentLength) always has a value here, since contentLength is only written
            // from a number of at most 18 digits.
            if (!number || (!contentLength.empty() && *number != *decimal(contentLength)))
                lengthConflict = true;
            else
                contentLength = std::to_string(*number);
            if (comma == std::string::npos)
                break;
            from = comma + 1;
        }
    } else if (equalsIgnoringCase(name, "Transfer-Encoding")) {
        // Every Transfer-Encoding field is counted, but only the last sets chunked; headerEnd()
        // refuses more than one.
        ++transferEncodings;
        chunked = equalsIgnoringCase(value, "chunked");
    } else if (equalsIgnoringCase(name, "Expect")) {
        expectContinue = equalsIgnoringCase(value, "100-continue");
    }
    return State::NeedMore;
}

RequestFraming::State RequestFraming::headerEnd()
{
    if (lengthConflict)
        return State::BadFraming;
    if (transferEncodings > 0 && (transferEncodings > 1 || !chunked || !contentLength.empty()))
        return State::BadFraming;
    // At the blank line, position is just past its LF, where the body begins.
    headerEndAt = position;
    // Without a bodyLimit function the limit is 0, so any body of one byte or more is
    // BodyTooLarge.
    limit = bodyLimit ? bodyLimit(method, target) : 0;
    if (chunked) {
        phase = Phase::ChunkSize;
        return State::NeedMore;
    }
    // No Content-Length means no body: the phase goes straight to Done.
    const std::uint64_t length = contentLength.empty() ? 0 : *decimal(contentLength);
    if (length > limit)
        return State::BodyTooLarge;
    declared = length;
    remaining = length;
    phase = length > 0 ? Phase::Length : Phase::Done;
    return State::NeedMore;
}

RequestFraming::State RequestFraming::scanChunked(const std::string& bytes)
{
    if (phase == Phase::ChunkEnd || phase == Phase::LastLine) {
        // The CRLF after a chunk's data, or the one that ends the body (no
        // trailer fields).
        if (bytes.size() - position < 2)
            return State::NeedMore;
        if (bytes.compare(position, 2, "\r\n") != 0)
            return State::BadFraming;
        position += 2;
        phase = phase == Phase::ChunkEnd ? Phase::ChunkSize : Phase::Done;
        return State::NeedMore;
    }
    // The chunk-size line: hex digits, maybe extensions, CRLF.
    const std::size_t newline = bytes.find('\n', position);
    if (newline == std::string::npos) {
        // A size line whose LF has not come is refused once more than 1024 bytes of it are in, so
        // the wait for it is bounded.
        if (bytes.size() - position > kChunkLineBytes)
            return State::BadFraming;
        return State::NeedMore;
    }
    // Refused: a line over 1024 bytes, an empty line, or one ending in a bare LF.
    if (newline - position + 1 > kChunkLineBytes || newline == position
        || bytes[newline - 1] != '\r')
        return State::BadFraming;
    std::uint64_t size = 0;
    std::size_t i = position;
    // At most 15 hex digits, checked before the 16th is added, so size stays below 2^60. Example:
    // "1A;x\r\n" reads 26 and stops at ';'.
    for (; i < newline - 1 && std::isxdigit(static_cast<unsigned char>(bytes[i])); ++i) {
        if (i - position >= 15)
            return State::BadFraming;
        const char c = char(std::tolower(static_cast<unsigned char>(bytes[i])));
        size = size * 16 + std::uint64_t(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    // After the digits only ';', a blank or the CR itself may follow; a line without digits is
    // refused.
    if (i == position
        || (i < newline - 1 && bytes[i] != ';' && bytes[i] != ' ' && bytes[i] != '\t'))
        return State::BadFraming;
    position = newline + 1;
    // A zero-size chunk is the last; LastLine then wants CRLF at once, so any trailer field is
    // BadFraming.
    if (size == 0) {
        phase = Phase::LastLine;
        return State::NeedMore;
    }
    // bodyBytes sums payload over all chunks, so the limit holds for the whole body: with limit
    // 100, chunks of 60 and 50 fail at the second size line, before its data arrives.
    bodyBytes += size;
    if (bodyBytes > limit)
        return State::BodyTooLarge;
    remaining = size;
    phase = Phase::ChunkData;
    return State::NeedMore;
}

}  // namespace ZEL::Web
