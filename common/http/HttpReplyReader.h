#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

namespace ZEL {

// Reads one HTTP/1.1 reply as its bytes arrive, in whatever pieces they
// come, and hands out the body's bytes as they are framed: announced by
// Content-Length, sent in chunks ("Transfer-Encoding: chunked", chunk
// extensions and trailers allowed), or running to the connection's close.
// Interim replies (100 Continue and the like) are read past.
//
// A body that runs to the close is handed out as it comes but never counts
// as complete: its end cannot be told from a connection cut on the way (a
// reset, or over TLS a close that anyone on the path can forge), and a
// reply cut short must never pass for a whole file or answer. Trailers are
// read past and kept apart from the head's fields.
//
// Nothing is held beyond what the reply's framing needs: a body byte is
// handed out in the same feed() that brought it, and the head (status line
// and fields), a chunk's size line and the trailers each have a bound of
// their own, past which the reply is malformed. So the memory it takes is
// the size of the pieces fed to it, however large the reply says it is.
class HttpReplyReader {
public:
    using Header = QPair<QByteArray, QByteArray>;

    // The most a reply's head (status line and fields) may take, and its
    // trailers likewise.
    static constexpr int kMaxHeadBytes = 64 * 1024;
    // The most one chunk-size line (the size and its extensions) may take.
    static constexpr int kMaxChunkLineBytes = 4 * 1024;
    // The most interim replies (1xx) read past in a row before the final
    // one (see allowMoreInterimReplies).
    static constexpr int kMaxInterimReplies = 8;

    // Takes the next size bytes of the connection and appends the body
    // bytes among them to body. Returns false once the reply is malformed
    // (see error()); bytes after a complete reply are ignored.
    // With taken given, a feed that completes the final reply's head stops
    // right after it, so that its owner can judge the head (refuse a coding,
    // say) before a byte of the body is parsed; *taken is the count of the
    // size bytes it took (all of them unless it stopped there), and the rest
    // is for the next feed.
    bool feed(const char* data, qint64 size, QByteArray& body, qint64* taken = nullptr);
    // Starts the count of interim replies afresh: their sender has done
    // more than send them since (taken more of the request, say).
    void allowMoreInterimReplies() { interimReplies = 0; }
    // The connection was closed by the other end: a reply not yet complete
    // is cut short (Fault::Cut), a body that runs to the close included.
    void closed();

    // Why a reply failed: its bytes are no HTTP reply, or pass one of the
    // bounds above (Malformed), or the connection closed before it was
    // complete (Cut).
    enum class Fault { None, Malformed, Cut };

    // Whether the final reply's head is in: status(), headers() and the
    // framing can be read.
    bool headReady() const { return headIn; }
    // Whether the status line of the final reply (not an interim one) is in.
    bool finalReplyBegun() const { return statusCode >= 200 || statusCode == 101; }
    // Whether bytes of a head (an interim reply's or the final one's) have
    // come and its end has not yet.
    bool headUnderway() const
    {
        return (state == State::StatusLine && !line.isEmpty()) || state == State::Fields;
    }
    // Whether the whole reply is in.
    bool isComplete() const { return state == State::Done; }
    bool failed() const { return state == State::Failed; }
    Fault fault() const { return faultKind; }
    // Why the reply was taken as malformed or cut short; empty otherwise.
    QString error() const { return problem; }

    int status() const { return statusCode; }
    // The reply's fields as they came, in order, names as sent.
    const QList<Header>& headers() const { return fields; }
    // The value of field name (any case), several joined by ", "; empty when
    // it is missing.
    QByteArray header(const QByteArray& name) const;
    // The length Content-Length announces; -1 when the body is chunked or
    // runs to the close.
    qint64 announcedLength() const { return framing == Framing::Length ? remaining0 : -1; }
    // Body bytes handed out so far (framing not counted).
    qint64 bodyBytes() const { return bodyCount; }

private:
    enum class State { StatusLine, Fields, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done,
                       Failed };
    enum class Framing { None, Length, Chunked, UntilClose };

    bool fail(const QString& why, Fault kind = Fault::Malformed);
    // Takes bytes into line up to a line feed; true when a line is
    // complete (without its CR LF), false when more is needed or (failed())
    // the line broke a rule. The line may take at most room bytes of what
    // (the part of a bound of bound bytes that is left); a CR in it is only
    // taken right before its line feed.
    bool takeLine(const char*& p, const char* end, int room, int bound, const char* what);
    bool readStatusLine();
    bool readField(QList<Header>& into);
    bool startBody();
    bool readChunkSize();

    State state = State::StatusLine;
    Framing framing = Framing::None;
    QByteArray line;
    bool lineTooLong = false;
    int headBytes = 0;
    int trailerBytes = 0;
    bool headIn = false;
    int interimReplies = 0;
    int statusCode = 0;
    QList<Header> fields;
    QList<Header> trailers;
    qint64 remaining = 0;   // of the body or of the current chunk
    qint64 remaining0 = 0;  // the announced length
    qint64 bodyCount = 0;
    QString problem;
    Fault faultKind = Fault::None;
};

}  // namespace ZEL
