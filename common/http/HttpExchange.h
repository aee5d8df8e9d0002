#pragma once

#include "common/http/HttpReplyReader.h"
#include "common/http/ReplyBound.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

class QIODevice;
class QTcpSocket;
class QTimer;

namespace ZEL {

class TlsConnection;

// One HTTP/1.1 request on a connection of its own ("Connection: close"),
// and its reply, read as it arrives within bounds that hold in every
// framing the reply may use (see HttpReplyReader):
// - the reply's bytes are taken from the system no faster than they are
//   handed on (readyRead(), readBody()), a piece of at most kReadPieceBytes
//   at a time, so the event loop never stands still on a fast sender;
// - its body is bounded by ReplyBound: an encoded reply, a length announced
//   past the bound or body bytes past it end the exchange at once;
// - silence ends it: nothing received and none of the request's bytes taken
//   by the other end (acknowledged, not merely handed to the system) for the
//   silence limit. A slow upload that moves is never cut, its last buffer
//   included, and one that stops moving is told as Stalled;
// - an answer limit, where one is set, bounds the time from the request's
//   last byte taken (or the final reply's status line, if sooner) to the
//   reply's end, however the reply drips; interim replies (100 Continue,
//   102 Processing) only count as movement, and a run of more than
//   HttpReplyReader::kMaxInterimReplies of them with none of the request
//   taken between makes the reply malformed;
// - a head limit bounds the time from the first byte of each head (an
//   interim reply's or the final one's) to its end, so that a head dripped a
//   byte at a time within its 64 KiB bound (HttpReplyReader) cannot hold a
//   download for hours when no answer limit is set;
// - a reply is complete only when its framing says so (a length, or the
//   last chunk): one whose body runs to the close is never taken whole.
// The request is sent once: nothing is ever sent again by itself. An
// exchange that ends before the other end took all of its request (stopped,
// refused, stalled, or answered early, a 413 in the middle of an upload say)
// resets the connection, so that what the system still held of the request
// is dropped instead of going on to the other end. A final reply of an
// error status (400 and above) that comes while the body is still being
// sent says the body will not be read: no more of it is handed on, and the
// reply is read to its end.
// The body is held as given (a shared QByteArray, never copied here), or
// read from its source as it is sent. Over https the connection is a
// TlsConnection (see there for the trust it asks), which encrypts each byte
// straight into what the system takes.
class HttpExchange : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Running,
        Complete,   // the whole reply is in (any status)
        Refused,    // not sent: the request cannot be written as it is
        Network,    // no connection, or it broke (the reply cut short included)
        Malformed,  // the reply is no HTTP reply (or, over https, broke TLS after the
                    // handshake), or a part of it passed its bound
        Insecure,   // https: the other end's certificate or the handshake was refused
        Stalled,    // silent for the silence limit
        Overdue,    // the answer took longer than the answer limit, or a head
                    // longer than the head limit
        TooLarge,   // the reply announced or brought more than its bound
        Encoded,    // the reply came encoded
        Unreadable, // the body's source ended before its size: nothing whole was sent
        Aborted,    // abort() ended it
    };

    struct Limits {
        qint64 replyBytes = 0;    // the most the reply's body may bring
        qint64 resumedBytes = 0;  // held already; they count when the reply continues them (206)
        int silenceMs = 30000;
        int answerMs = 0;         // 0: no answer limit
        int headMs = 30000;       // each head, from its first byte; 0: no head limit
    };

    // The most bytes taken from the connection in one go.
    static constexpr int kReadPieceBytes = 64 * 1024;

    explicit HttpExchange(QObject* parent = nullptr);
    // Ends a running exchange as abort() does, without a signal: its
    // receivers may be half destroyed by now.
    ~HttpExchange() override;

    // Sends method (GET or POST) to request's URL (http or https) with
    // request's raw headers and body, and returns at once; finished()
    // follows in every case, also for a request that cannot be sent
    // (Refused: a header holding a line break, a URL without host).
    void start(const QByteArray& method, const QNetworkRequest& request, const QByteArray& body,
               const Limits& limits);
    // As above, with a body of size bytes read from source (open for
    // reading, kept open by the caller until finished()) piece by piece as
    // it is sent, so that no more than a piece of it is held here. A source
    // that ends before size ends the exchange as Unreadable.
    void start(const QByteArray& method, const QNetworkRequest& request, QIODevice* source,
               qint64 size, const Limits& limits);
    // Ends the exchange at once (Aborted) and drops what it held; no signal
    // follows.
    void abort();

    Outcome outcome() const { return result; }
    bool isFinished() const { return result != Outcome::Running; }
    // Words for the log on why it ended as it did; empty for Complete.
    QString reason() const { return why; }
    // For Encoded: the coding the reply came in (see ReplyBound::encoding).
    QByteArray encoding() const { return bound.encoding(); }

    // The reply's head, once headReceived() came.
    bool headReady() const { return reader.headReady(); }
    int status() const { return reader.headReady() ? reader.status() : 0; }
    QByteArray header(const QByteArray& name) const { return reader.header(name); }
    const QList<HttpReplyReader::Header>& headers() const { return reader.headers(); }
    // The body's announced length; -1 when none was announced.
    qint64 announcedLength() const { return reader.announcedLength(); }

    // The body bytes that arrived since the last call.
    QByteArray readBody();
    // Body bytes received so far.
    qint64 bodyBytes() const { return reader.bodyBytes(); }
    // Bytes counted against the bound (the resumed part included when the
    // reply continues it); never more than the bound.
    qint64 heldBytes() const { return bound.held(); }
    // The connection's error, for a Network outcome.
    QAbstractSocket::SocketError socketError() const { return lastSocketError; }

signals:
    // The final reply's status and fields are in.
    void headReceived();
    // Body bytes are waiting for readBody().
    void readyRead();
    // Bytes of the body the other end has taken, of total.
    void uploadProgress(qint64 taken, qint64 total);
    // The exchange ended (see outcome()); not after abort().
    void finished();

private:
    void onConnected();
    // https: the TCP connection is made; the TLS handshake begins on it.
    void startTls(const QString& host);
    void onReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);
    void onTick();
    // Hands the system more of the request, keeping Qt's own buffer small.
    void writeMore();
    // Hands the connection what of size bytes at data it takes now; 0 when
    // it takes none, -1 once it failed.
    qint64 send(const char* data, qint64 size);
    // The connection is up (and encrypted, over https).
    bool isConnected() const;
    // Bytes of the reply wait in this process, not announced by a signal.
    bool arrivedWaiting() const;
    // The connection's words for its last error.
    QString connectionError() const;
    qint64 requestSize() const { return head.size() + bodySize; }
    void begin(const QByteArray& method, const QNetworkRequest& request, const Limits& limits);
    // Bytes of the request handed to the socket that it holds in this
    // process (not yet handed to the system).
    qint64 queuedInProcess() const;
    // Bytes of the request the other end has acknowledged.
    qint64 takenByPeer() const;
    void noteTaken();
    // Ends the exchange as outcome and closes the connection; false when it
    // had ended already.
    bool end(Outcome outcome, const QString& reason);
    // Closes the connection: with a reset unless the reply is complete and
    // the other end took all of the request, so that nothing of it goes on.
    void closeSocket();
    // The descriptor the system tells the connection's state by; -1 once
    // none is left.
    qintptr descriptor() const;
    // Ends it and says so (finished()); what arrived is kept only when the
    // reply is complete.
    void finish(Outcome outcome, const QString& reason = QString());
    // Takes a piece of what the connection holds into the reader.
    void takeArrived();
    // Takes bytes of the reply into the reader.
    void take(const QByteArray& bytes);
    // Once the connection ended or broke: takes all it still holds, in this
    // process and in the system, a piece at a time.
    void takeWhatIsLeft();

    QTcpSocket* socket = nullptr;       // the connection, or for https its making
    TlsConnection* secure = nullptr;    // the https connection once made
    int spare = -1;  // plain TCP: a second descriptor of the connection, this exchange's own
    QTimer* ticker = nullptr;
    HttpReplyReader reader;
    ReplyBound bound{0};
    Limits limits;
    QByteArray head;      // the request line and fields
    QByteArray body;      // the request's body, shared with the caller's
    QIODevice* bodySource = nullptr;  // or the body's source
    QByteArray piece;     // the buffer each piece of it is read into
    int pieceAt = 0;      // the piece's bytes handed on so far
    qint64 bodySize = 0;
    qint64 handed = 0;    // bytes of head and body given to the socket
    qint64 taken = 0;     // of those, acknowledged by the other end
    QByteArray pending;   // body bytes not yet read by readBody()
    bool headSignalled = false;
    bool bodyRefused = false;  // a final error reply came while the body was sent
    bool secured = false;      // https: the handshake succeeded
    QElapsedTimer lastMovement;
    QElapsedTimer answerClock;  // valid once the request is taken or the reply began
    QElapsedTimer headClock;    // valid while a head is underway
    Outcome result = Outcome::Running;
    QString why;
    QAbstractSocket::SocketError lastSocketError = QAbstractSocket::UnknownSocketError;
};

}  // namespace ZEL
