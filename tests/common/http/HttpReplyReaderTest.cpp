#include "common/http/HttpReplyReader.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZEL;

namespace {

struct Read
{
    bool complete = false;
    bool failed = false;
    HttpReplyReader::Fault fault = HttpReplyReader::Fault::None;
    int status = 0;
    QByteArray body;
};

// Feeds reply to a reader in pieces of piece bytes (the whole at once for
// 0), then closes the connection when closeAfter.
Read readReply(const QByteArray& reply, int piece, bool closeAfter)
{
    HttpReplyReader reader;
    Read read;
    const int step = piece > 0 ? piece : std::max(1, int(reply.size()));
    for (int at = 0; at < reply.size() && !reader.failed(); at += step)
        reader.feed(reply.constData() + at, std::min(step, int(reply.size()) - at), read.body);
    if (closeAfter)
        reader.closed();
    read.complete = reader.isComplete();
    read.failed = reader.failed();
    read.fault = reader.fault();
    read.status = reader.status();
    return read;
}

}  // namespace

// Every framing a reply may use, fed whole, a byte at a time and in pieces
// of seven: each gives the same body, or fails the same way. A body that
// runs to the close is handed out as it comes but never taken as whole: its
// close cannot be told from a cut.
TEST(HttpReplyReader, EveryFramingReadsTheSameInAnyPieces)
{
    using Fault = HttpReplyReader::Fault;
    const QByteArray longHead = "HTTP/1.1 200 OK\r\nX: " + QByteArray(70 * 1024, 'a') + "\r\n\r\n";
    const struct {
        const char* what;
        QByteArray reply;
        bool closed;      // the connection closes after the bytes
        Fault fault;      // None: complete, or (not closed) still waiting
        int status;
        QByteArray body;  // when complete, or handed out before a cut
    } cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA", false, Fault::None,
         200, "hello"},
        {"length, bare line feeds", "HTTP/1.0 201 Made\nContent-Length: 2\n\nok", false,
         Fault::None, 201, "ok"},
        {"no reason", "HTTP/1.1 200\r\nContent-Length: 1\r\n\r\nx", false, Fault::None, 200, "x"},
        {"to the close", "HTTP/1.1 200 OK\r\n\r\nall of it", true, Fault::Cut, 200, "all of it"},
        {"to the close, not closed", "HTTP/1.1 200 OK\r\n\r\nall of it", false, Fault::None, 200,
         "all of it"},
        {"chunks with extensions and trailers",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
         "5;name=value\r\nhello\r\nA \r\n, world!!!\r\n0\r\nX-Sum: 1\r\n\r\n",
         false, Fault::None, 200, "hello, world!!!"},
        {"chunks beat a length", "HTTP/1.1 200 OK\r\nContent-Length: 99\r\n"
                                 "Transfer-Encoding: gzip, chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n",
         false, Fault::None, 200, "ok"},
        {"interim replies first",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n"
         "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone",
         false, Fault::None, 404, "gone"},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, Fault::None, 204, ""},
        {"several equal lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2, 2\r\n\r\nok", false,
         Fault::None, 200, "ok"},
        {"cut short by the close", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nshort", true,
         Fault::Cut, 200, "short"},
        {"chunks cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel",
         true, Fault::Cut, 200, "hel"},
        {"closed before a reply", "", true, Fault::Cut, 0, ""},
        {"no status line", "SSH-2.0-OpenSSH\r\n\r\n", false, Fault::Malformed, 0, ""},
        {"a status that is no number", "HTTP/1.1 2x0 OK\r\n\r\n", false, Fault::Malformed, 0, ""},
        {"a line that is no field", "HTTP/1.1 200 OK\r\nnonsense\r\n\r\n", false,
         Fault::Malformed, 200, ""},
        {"lengths that differ", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n",
         false, Fault::Malformed, 200, ""},
        {"a negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false,
         Fault::Malformed, 200, ""},
        {"a chunk size that is no number",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, Fault::Malformed,
         200, ""},
        {"a chunk longer than its size",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nokay\r\n", false,
         Fault::Malformed, 200, "ok"},
        {"a chunk size past any bound",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000000000000000\r\n", false,
         Fault::Malformed, 200, ""},
        {"a chunk line without end",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;" + QByteArray(8192, 'e'),
         false, Fault::Malformed, 200, ""},
        {"a head without end", longHead, false, Fault::Malformed, 200, ""},
        {"lines ended by CR alone", "HTTP/1.1 200 OK\rContent-Length: 2\r\rok", false,
         Fault::Malformed, 0, ""},
        {"a CR inside a field", "HTTP/1.1 200 OK\r\nX: a\rb\r\nContent-Length: 2\r\n\r\nok",
         false, Fault::Malformed, 200, ""},
        {"a chunk size ended by CR alone",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\rok\r\n0\r\n\r\n", false,
         Fault::Malformed, 200, ""},
        {"a chunk ended by CR alone",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r0\r\n\r\n", false,
         Fault::Malformed, 200, "ok"},
        {"interim replies without end",
         QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(HttpReplyReader::kMaxInterimReplies + 1),
         false, Fault::Malformed, 100, ""},
    };
    for (const auto& c : cases) {
        for (const int piece : {0, 1, 7}) {
            const std::string label = std::string(c.what) + ", pieces of " + std::to_string(piece);
            const Read read = readReply(c.reply, piece, c.closed);
            EXPECT_EQ(read.fault, c.fault) << label;
            EXPECT_EQ(read.failed, c.fault != Fault::None) << label;
            // Only a body that runs to a close not yet seen is still waiting.
            const bool waiting = QByteArray(c.what) == "to the close, not closed";
            EXPECT_EQ(read.complete, c.fault == Fault::None && !waiting) << label;
            if (c.fault != Fault::Malformed) {
                EXPECT_EQ(read.status, c.status) << label;
                EXPECT_EQ(read.body, c.body) << label;
            }
        }
    }
}

// The bound messages name the bound, not what was left of it when the line
// began.
TEST(HttpReplyReader, ABoundPassedIsNamedInItsMessage)
{
    const QByteArray fields = "HTTP/1.1 200 OK\r\nA: " + QByteArray(40 * 1024, 'a') + "\r\nB: "
                              + QByteArray(40 * 1024, 'b') + "\r\n\r\n";
    const QByteArray trailers = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nT: "
                                + QByteArray(40 * 1024, 't') + "\r\nU: " + QByteArray(40 * 1024, 'u')
                                + "\r\n\r\n";
    for (const QByteArray& reply : {fields, trailers}) {
        HttpReplyReader reader;
        QByteArray body;
        EXPECT_FALSE(reader.feed(reply.constData(), reply.size(), body));
        EXPECT_EQ(reader.fault(), HttpReplyReader::Fault::Malformed);
        EXPECT_TRUE(reader.error().contains(QString::number(HttpReplyReader::kMaxHeadBytes)))
            << reader.error().toStdString();
    }
}

// Trailers are read past: they never stand among the head's fields, where a
// sender could place a field after the body it was checked by.
TEST(HttpReplyReader, TrailersStayOutOfTheHead)
{
    HttpReplyReader reader;
    QByteArray body;
    const QByteArray reply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nX-A: head\r\n\r\n"
                             "2\r\nok\r\n0\r\nX-A: trailer\r\nContent-Encoding: gzip\r\n\r\n";
    ASSERT_TRUE(reader.feed(reply.constData(), reply.size(), body));
    EXPECT_TRUE(reader.isComplete());
    EXPECT_EQ(body, "ok");
    EXPECT_EQ(reader.header("X-A"), "head");
    EXPECT_TRUE(reader.header("Content-Encoding").isEmpty());
    EXPECT_EQ(reader.headers().size(), 2);
}

// A chunk that says it is a tebibyte is handed out as its bytes come, and
// nothing of it is held back: what a reader holds is what it was fed.
TEST(HttpReplyReader, HandsOutAHugeChunkAsItArrives)
{
    HttpReplyReader reader;
    QByteArray body;
    const QByteArray head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10000000000\r\n";
    ASSERT_TRUE(reader.feed(head.constData(), head.size(), body));
    EXPECT_TRUE(reader.headReady());
    EXPECT_EQ(reader.announcedLength(), -1);
    const QByteArray piece(64 * 1024, 'x');
    for (int i = 0; i < 16; ++i) {
        body.clear();
        ASSERT_TRUE(reader.feed(piece.constData(), piece.size(), body));
        EXPECT_EQ(body.size(), piece.size());
    }
    EXPECT_EQ(reader.bodyBytes(), 16 * piece.size());
    EXPECT_FALSE(reader.isComplete());
}

TEST(HttpReplyReader, FieldsByAnyCaseAndTheAnnouncedLength)
{
    HttpReplyReader reader;
    QByteArray body;
    const QByteArray reply = "HTTP/1.1 429 Too Many\r\nRetry-After:  7 \r\nX-A: 1\r\nx-a: 2\r\n"
                             "Content-Length: 3\r\n\r\nabc";
    ASSERT_TRUE(reader.feed(reply.constData(), reply.size(), body));
    EXPECT_EQ(reader.status(), 429);
    EXPECT_EQ(reader.header("retry-after"), "7");
    EXPECT_EQ(reader.header("X-A"), "1, 2");
    EXPECT_EQ(reader.header("Missing"), QByteArray());
    EXPECT_EQ(reader.announcedLength(), 3);
    EXPECT_EQ(reader.headers().size(), 4);
    EXPECT_TRUE(reader.isComplete());
}

// A head (an interim reply's and the final one's) is underway from its first
// byte to its last, however its bytes come, and never in the body.
TEST(HttpReplyReader, AHeadIsUnderwayFromItsFirstByteToItsEnd)
{
    const QByteArray interim = "HTTP/1.1 100 Continue\r\n\r\n";
    const QByteArray final = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n";
    const QByteArray reply = interim + final + "ok";
    HttpReplyReader reader;
    QByteArray body;
    EXPECT_FALSE(reader.headUnderway());
    for (int at = 0; at < reply.size(); ++at) {
        ASSERT_TRUE(reader.feed(reply.constData() + at, 1, body));
        const bool inHeadButItsLastByte
            = at < interim.size() + final.size() - 1 && at != interim.size() - 1;
        EXPECT_EQ(reader.headUnderway(), inHeadButItsLastByte) << "after byte " << at;
    }
    EXPECT_TRUE(reader.isComplete());
    EXPECT_EQ(body, "ok");
}

// Asked to, a feed stops right after the final reply's head, interim
// replies read past, so the head can be judged before any of the body is
// parsed: a body that is no chunks at all has not failed the reply yet. Fed
// on from there, the rest reads as it would have.
TEST(HttpReplyReader, AFeedCanStopAtTheEndOfTheHead)
{
    const QByteArray interim = "HTTP/1.1 100 Continue\r\n\r\n";
    const struct {
        const char* what;
        QByteArray head;
        QByteArray rest;
        bool restFails;  // the rest is no body of the head's framing
    } cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", "hello", false},
        {"chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "2\r\nok\r\n0\r\n\r\n",
         false},
        {"coded chunks that are none", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n",
         "\x1f\x8b\x08 coded\r\nbytes", true},
        {"an interim reply first", interim + "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n", "ok",
         false},
        {"no body", "HTTP/1.1 204 No Content\r\n\r\n", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray reply = c.head + c.rest;
        HttpReplyReader reader;
        QByteArray body;
        qint64 taken = -1;
        ASSERT_TRUE(reader.feed(reply.constData(), reply.size(), body, &taken));
        EXPECT_EQ(taken, c.head.size());
        EXPECT_TRUE(reader.headReady());
        EXPECT_EQ(reader.status(), c.head.startsWith("HTTP/1.1 204") ? 204 : 200);
        EXPECT_TRUE(body.isEmpty());
        EXPECT_FALSE(reader.failed());
        if (c.rest.isEmpty()) {
            EXPECT_TRUE(reader.isComplete());
            continue;
        }
        // Past the head nothing stops a feed.
        taken = -1;
        const bool fed = reader.feed(reply.constData() + c.head.size(), c.rest.size(), body, &taken);
        EXPECT_EQ(taken, c.rest.size());
        EXPECT_EQ(fed, !c.restFails) << reader.error().toStdString();
        EXPECT_EQ(reader.isComplete(), !c.restFails);
        if (!c.restFails) {
            EXPECT_EQ(body, c.head.contains("chunked") ? QByteArray("ok") : c.rest);
        }
    }
}
