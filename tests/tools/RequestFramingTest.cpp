#include "tools/webservice/RequestFraming.h"

#include <gtest/gtest.h>

#include <string>

using ZEL::Web::RequestFraming;
using State = RequestFraming::State;

namespace {

// Bodies of up to 10 bytes, 3 for "/small".
RequestFraming framing()
{
    RequestFraming::Limits limits;
    limits.headerBytes = 200;
    limits.headerLines = 6;
    return RequestFraming(limits, [](const std::string& method, const std::string& target) {
        return method == "POST" && target == "/small" ? std::size_t(3) : std::size_t(10);
    });
}

// Scans text whole, then byte by byte as it would trickle in; both must
// agree on the state and the request's length.
std::pair<State, std::size_t> scanned(const std::string& text)
{
    RequestFraming whole = framing();
    const State state = whole.scan(text);
    RequestFraming trickle = framing();
    std::string arrived;
    State last = State::NeedMore;
    for (const char c : text) {
        arrived += c;
        last = trickle.scan(arrived);
        if (last != State::NeedMore)
            break;
    }
    EXPECT_EQ(last, state) << text;
    if (state == State::Complete) {
        EXPECT_EQ(trickle.end(), whole.end()) << text;
    }
    return {state, state == State::Complete ? whole.end() : 0};
}

}  // namespace

TEST(RequestFraming, FindsTheEndOfEachRequestOrRefusesIt)
{
    const std::string get = "GET /a HTTP/1.1\r\nHost: h\r\n\r\n";
    const std::string post = "POST /a HTTP/1.1\r\n";
    const struct {
        std::string text;
        State state;
        std::size_t after;  // bytes past the request's end, when Complete
    } cases[] = {
        {get, State::Complete, 0},
        {get + "GET /next", State::Complete, 9},  // the next one is not taken in
        {"GET /a HTTP/1.1\r\nHost: h\r\n", State::NeedMore, 0},
        {post + "Content-Length: 4\r\n\r\nabcdEXTRA", State::Complete, 5},
        {post + "Content-Length: 4\r\n\r\nabc", State::NeedMore, 0},
        {post + "content-length:   4  \r\n\r\nabcd", State::Complete, 0},
        // The same length twice, or as a list, is one length.
        {post + "Content-Length: 4\r\nContent-Length: 4\r\n\r\nabcd", State::Complete, 0},
        {post + "Content-Length: 4, 04\r\n\r\nabcd", State::Complete, 0},
        // Framing two readers could take differently.
        {post + "Content-Length: 4\r\nContent-Length: 5\r\n\r\nabcde", State::BadFraming, 0},
        {post + "Content-Length: 4, 5\r\n\r\nabcde", State::BadFraming, 0},
        {post + "Content-Length: 4x\r\n\r\nabcd", State::BadFraming, 0},
        {post + "Content-Length: -1\r\n\r\n", State::BadFraming, 0},
        {post + "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n0\r\n\r\n",
         State::BadFraming, 0},
        {post + "Transfer-Encoding: gzip, chunked\r\n\r\n", State::BadFraming, 0},
        {post + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n",
         State::BadFraming, 0},
        // Chunked bodies: sizes in hex, extensions, the last chunk and its CRLF.
        {post
             + "Transfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\nA;x=y\r\n0123456789\r\n0\r\n\r\nGET",
         State::BodyTooLarge, 0},  // 14 bytes in all: over the limit of 10
        {post + "Transfer-Encoding: Chunked\r\n\r\n4\r\nabcd\r\n6;x=y\r\n012345\r\n0\r\n\r\nGET",
         State::Complete, 3},
        {post + "Transfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n0\r\n", State::NeedMore, 0},
        {post + "Transfer-Encoding: chunked\r\n\r\n4\r\nabcdXY", State::BadFraming, 0},
        {post + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", State::BadFraming, 0},
        {post + "Transfer-Encoding: chunked\r\n\r\n4\nabcd\r\n", State::BadFraming, 0},
        {post + "Transfer-Encoding: chunked\r\n\r\n0\r\nTrailer: x\r\n\r\n", State::BadFraming, 0},
        {post + "Transfer-Encoding: chunked\r\n\r\n1000000000000000\r\n", State::BadFraming, 0},
        // Bodies over the target's limit, declared or sent in chunks.
        {post + "Content-Length: 11\r\n\r\n", State::BodyTooLarge, 0},
        {"POST /small HTTP/1.1\r\nContent-Length: 4\r\n\r\n", State::BodyTooLarge, 0},
        {"POST /small HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n2\r\n",
         State::BodyTooLarge, 0},
        {post + "Content-Length: 99999999999999999999\r\n\r\n", State::BadFraming, 0},
        // A line ending in a bare LF is no header field: no body here.
        {post + "Content-Length: 4\n\r\nabcd", State::Complete, 4},
        // Header limits: 200 bytes, 6 lines.
        {"GET /" + std::string(300, 'a'), State::HeaderTooLarge, 0},
        {"GET / HTTP/1.1\r\na: 1\r\nb: 1\r\nc: 1\r\nd: 1\r\ne: 1\r\nf: 1\r\n\r\n",
         State::HeaderTooLarge, 0},
    };
    for (const auto& c : cases) {
        const auto [state, end] = scanned(c.text);
        EXPECT_EQ(state, c.state) << c.text;
        if (c.state == State::Complete) {
            EXPECT_EQ(end, c.text.size() - c.after) << c.text;
        }
    }
}

TEST(RequestFraming, StartsOverForTheNextRequestAndTellsOfExpectContinue)
{
    RequestFraming f = framing();
    const std::string first
        = "POST /a HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n";
    EXPECT_EQ(f.scan(first), State::NeedMore);
    EXPECT_TRUE(f.headerDone());
    EXPECT_TRUE(f.expectsContinue());
    EXPECT_EQ(f.scan(first + "ok"), State::Complete);
    f.reset();
    EXPECT_FALSE(f.headerDone());
    EXPECT_FALSE(f.expectsContinue());
    EXPECT_EQ(f.scan("GET /b HTTP/1.1\r\n\r\n"), State::Complete);
    EXPECT_EQ(f.end(), 19u);
}
