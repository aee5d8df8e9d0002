/*
 * Parses an HTTP/1 reply fed in pieces of any size, as a state machine that moves from the status
 * line through the fields to a body framed by a length, by chunks (with their size lines, chunk
 * ends and trailers) or by the connection's close. Lines are gathered across pieces in one buffer,
 * each within a byte bound, and body bytes are appended to the caller's buffer as they come. The
 * first failure is recorded with its kind and sticks: every later feed returns false. closed()
 * turns the connection's end into a Cut fault unless the reply is already complete.
 */
#include "common/http/HttpReplyReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace ZEL {

namespace {

bool isOptionalSpace(char c)
{
    return c == ' ' || c == '\t';
}

// Only space and tab are trimmed, the optional whitespace of a field; other control bytes stay in
// the value.
QByteArray trimmedSpace(const QByteArray& text)
{
    int from = 0;
    int to = text.size();
    while (from < to && isOptionalSpace(text[from]))
        ++from;
    while (to > from && isOptionalSpace(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// A decimal length with nothing else; -1 for anything else or past 2^62.
qint64 decimalLength(const QByteArray& text)
{
    // Eighteen digits at most keeps the value below 10^18, so it cannot overflow; a sign, a space
    // or an empty text gives -1, and "0042" gives 42.
    if (text.isEmpty() || text.size() > 18)
        return -1;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

// Only the first failure's reason and kind are kept; later calls just hold the state at Failed. It
// returns false so callers can return it directly.
bool HttpReplyReader::fail(const QString& why, Fault kind)
{
    if (state != State::Failed) {
        problem = why;
        faultKind = kind;
    }
    state = State::Failed;
    line.clear();
    return false;
}

// All fields of the name, matched without case, are joined with ", " in arrival order. For
// example, two Content-Length fields of 5 give "5, 5", which startBody splits again. The result is
// empty when there is none.
QByteArray HttpReplyReader::header(const QByteArray& name) const
{
    QByteArray value;
    for (const Header& field : fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!value.isEmpty())
            value += ", ";
        value += field.second;
    }
    return value;
}

// room is the bytes this line may still hold before its line feed. The result is true only once
// the line is whole, with p just past the line feed and a trailing CR dropped. On false, p is at
// end, either waiting for more or failed; the state tells which.
bool HttpReplyReader::takeLine(const char*& p, const char* end, int room, int bound,
                              const char* what)
{
    const char* feedAt = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
    const char* stop = feedAt ? feedAt : end;
    if (line.size() + (stop - p) > room) {
        fail(QStringLiteral("the reply's %1 is longer than %2 bytes")
                 .arg(QString::fromLatin1(what))
                 .arg(bound));
        p = end;
        return false;
    }
    // A CR ends a line only with the line feed right after it; one anywhere
    // else (lines ended by CR alone, say) makes the bytes no HTTP. Only
    // what came since the last piece is looked at, with the CR that may have
    // ended it, so a line fed a byte at a time costs no more than one fed whole.
    const int from = std::max(0, line.size() - 1);
    line.append(p, int(stop - p));
    const int cr = line.indexOf('\r', from);
    if (cr >= 0 && cr != line.size() - 1) {
        fail(QStringLiteral("the reply's %1 holds a CR that ends no line")
                 .arg(QString::fromLatin1(what)));
        p = end;
        return false;
    }
    if (!feedAt) {
        p = end;
        return false;
    }
    p = feedAt + 1;
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

bool HttpReplyReader::readStatusLine()
{
    // "HTTP/1.1 200 Reason" (the reason may be empty or missing).
    if (!line.startsWith("HTTP/1.") || line.size() < 12 || line[8] != ' ')
        return fail(QStringLiteral("the reply does not start with an HTTP/1 status line"));
    const QByteArray code = line.mid(9, 3);
    const qint64 value = decimalLength(code);
    // A status such as "099" reads as 99 and is refused. A reason, if any, must follow a space.
    if (value < 100 || value > 999 || (line.size() > 12 && line[12] != ' '))
        return fail(QStringLiteral("the reply's status is no number"));
    statusCode = int(value);
    fields.clear();
    return true;
}

bool HttpReplyReader::readField(QList<Header>& into)
{
    // The caller never passes an empty line here, so line[0] exists.
    if (isOptionalSpace(line[0])) {
        // An old-style continuation of the field before.
        if (into.isEmpty())
            return fail(QStringLiteral("the reply's head starts with a continuation line"));
        into.last().second += ' ' + trimmedSpace(line);
        return true;
    }
    const int colon = line.indexOf(':');
    // An empty name or a space before the colon is refused.
    if (colon <= 0 || isOptionalSpace(line[colon - 1]))
        return fail(QStringLiteral("the reply's head holds a line that is no field"));
    into.append(qMakePair(line.left(colon), trimmedSpace(line.mid(colon + 1))));
    return true;
}

bool HttpReplyReader::startBody()
{
    // 101 is final even though below 200; every other 1xx reply is interim, and the count runs
    // across the whole reply.
    if (statusCode < 200 && statusCode != 101) {
        // An interim reply: the final one follows (a few of them at most).
        if (++interimReplies > kMaxInterimReplies)
            return fail(QStringLiteral("the reply sent more than %1 interim replies")
                            .arg(kMaxInterimReplies));
        state = State::StatusLine;
        headBytes = 0;
        fields.clear();
        return true;
    }
    // Set once the final head is in. It is what lets feed stop there and what closed() tells by.
    headIn = true;
    if (statusCode == 204 || statusCode == 304 || statusCode == 101) {
        framing = Framing::None;
        state = State::Done;
        return true;
    }
    // Transfer-Encoding takes precedence over Content-Length. "gzip, chunked" is framed as
    // chunked, while "chunked, gzip" runs to the close.
    const QByteArray coding = header("Transfer-Encoding").trimmed().toLower();
    if (!coding.isEmpty()) {
        // The last coding says how the body ends: chunked, or at the close.
        const QByteArray last = trimmedSpace(coding.mid(coding.lastIndexOf(',') + 1));
        framing = last == "chunked" ? Framing::Chunked : Framing::UntilClose;
        state = framing == Framing::Chunked ? State::ChunkSize : State::Body;
        return true;
    }
    const QByteArray lengths = header("Content-Length");
    if (!lengths.isEmpty()) {
        // Several fields (or a list) must all say the same.
        qint64 length = -1;
        // "5, 5" gives 5; "5, 6" or "5," (whose empty part reads as -1) fails.
        for (const QByteArray& part : lengths.split(',')) {
            const qint64 value = decimalLength(trimmedSpace(part));
            if (value < 0 || (length >= 0 && value != length))
                return fail(QStringLiteral("the reply's Content-Length is not one number"));
            length = value;
        }
        framing = Framing::Length;
        remaining = remaining0 = length;
        state = length == 0 ? State::Done : State::Body;
        return true;
    }
    framing = Framing::UntilClose;
    state = State::Body;
    return true;
}

bool HttpReplyReader::readChunkSize()
{
    // Hex digits, then optional space and ";extensions".
    int digits = 0;
    qint64 size = 0;
    while (digits < line.size() && std::isxdigit(static_cast<unsigned char>(line[digits]))) {
        // Fifteen hex digits at most keeps the size below 2^60; leading zeros count toward them.
        if (digits == 15)
            return fail(QStringLiteral("the reply's chunk size is too large"));
        const char c = line[digits];
        // OR-ing 0x20 lowercases a letter digit, so "1A" and "1a" both give 26.
        const int value = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        size = size * 16 + value;
        ++digits;
    }
    const QByteArray rest = trimmedSpace(line.mid(digits));
    if (digits == 0 || (!rest.isEmpty() && rest[0] != ';'))
        return fail(QStringLiteral("the reply's chunk size is no hexadecimal number"));
    remaining = size;
    state = size == 0 ? State::Trailers : State::ChunkData;
    return true;
}

bool HttpReplyReader::feed(const char* data, qint64 size, QByteArray& body, qint64* taken)
{
    const char* p = data;
    const char* end = data + size;
    // When given, taken stays the whole size unless the feed stops at the end of the final head.
    if (taken)
        *taken = size;
    while (p < end) {
        switch (state) {
        case State::Done:
            return true;  // what follows a complete reply is not its own
        case State::Failed:
            return false;
        case State::StatusLine:
            if (!takeLine(p, end, kMaxHeadBytes, kMaxHeadBytes, "head"))
                break;
            // The line is counted with two bytes for its line end, even when a bare line feed
            // ended it.
            headBytes = line.size() + 2;
            if (!readStatusLine())
                return false;
            line.clear();
            state = State::Fields;
            break;
        case State::Fields:
            // The room left shrinks as fields come, so the whole head stays within kMaxHeadBytes.
            if (!takeLine(p, end, kMaxHeadBytes - headBytes, kMaxHeadBytes, "head"))
                break;
            headBytes += line.size() + 2;
            if (line.isEmpty()) {
                if (!startBody())
                    return false;
                // Interim heads are parsed on within the same feed; only the final head stops it,
                // leaving the body's bytes to the caller's next call.
                if (taken && headIn) {
                    line.clear();
                    *taken = p - data;
                    return true;
                }
            } else if (!readField(fields)) {
                return false;
            }
            line.clear();
            break;
        case State::Body:
        case State::ChunkData: {
            const qint64 available = end - p;
            const qint64 take = framing == Framing::UntilClose ? available
                                                                : std::min(available, remaining);
            body.append(p, int(take));
            bodyCount += take;
            p += take;
            if (framing == Framing::UntilClose)
                break;
            remaining -= take;
            // A length-framed body is complete here. A chunk still owes its CRLF.
            if (remaining == 0)
                state = state == State::Body ? State::Done : State::ChunkEnd;
            break;
        }
        case State::ChunkEnd:
            // A room of 2 admits only "\r" before the line feed, so any extra byte fails here or
            // as a non-empty line.
            if (!takeLine(p, end, 2, 2, "chunk end"))
                break;
            if (!line.isEmpty())
                return fail(QStringLiteral("a chunk of the reply is longer than its size says"));
            state = State::ChunkSize;
            break;
        case State::ChunkSize:
            if (!takeLine(p, end, kMaxChunkLineBytes, kMaxChunkLineBytes, "chunk size line"))
                break;
            if (!readChunkSize())
                return false;
            line.clear();
            break;
        case State::Trailers:
            // Trailers have a byte count of their own, bounded like the head.
            if (!takeLine(p, end, kMaxHeadBytes - trailerBytes, kMaxHeadBytes, "trailers"))
                break;
            trailerBytes += line.size() + 2;
            if (line.isEmpty())
                state = State::Done;
            else if (!readField(trailers))
                return false;
            line.clear();
            break;
        }
    }
    return state != State::Failed;
}

void HttpReplyReader::closed()
{
    if (state == State::Done || state == State::Failed)
        return;
    // A body that runs to the close is never taken as complete, since a cut connection looks the
    // same.
    if (state == State::Body && framing == Framing::UntilClose) {
        fail(QStringLiteral("the reply gave no length and ended with the connection, so it may "
                            "have been cut short"),
             Fault::Cut);
        return;
    }
    fail(headIn ? QStringLiteral("the connection closed before the reply was complete")
                : QStringLiteral("the connection closed before a reply came"),
         Fault::Cut);
}

}  // namespace ZEL
