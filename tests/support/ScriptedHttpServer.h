#pragma once

// A small HTTP/1.1 server for the HTTP tests: listens on a free loopback
// port, records every request and answers with what the test scripts; over
// plain TCP, or over TLS with a certificate of the test's choosing.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

class QTimer;

struct RecordedRequest
{
    QByteArray method;
    QByteArray target;  // path and query as sent
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

struct ScriptedReply
{
    // How the body is framed: by its Content-Length (or announcedLength),
    // running to the connection's close, in chunks as they are sent, or as
    // one chunk of a tebibyte (for an endless body).
    enum class Framing { Length, Close, Chunked, OneChunk };

    int status = 200;
    Framing framing = Framing::Length;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int cutAfter = -1;    // send this many body bytes, then close the connection
    bool resetAtCut = false;  // with cutAfter: reset it instead of closing it
    // With cutAfter over TLS: end the connection by the system's close
    // alone, without TLS's own (close_notify), as anyone on the way can.
    bool bareCloseAtCut = false;
    int stallAfter = -1;  // send this many body bytes, then keep silent
    bool stall = false;   // send nothing at all
    // Sent as Content-Length in place of the body's size; with an endless
    // body and none announced, no Content-Length goes out.
    qint64 announcedLength = -1;
    // Each further piece of a body without end, sent after body for as long
    // as the client reads it.
    std::function<QByteArray()> endless;
    // Sends the body pieceBytes at a time with pauseMs between pieces.
    int pieceBytes = 0;
    int pauseMs = 0;

    void addHeader(const QByteArray& name, const QByteArray& value)
    {
        headers.append(qMakePair(name, value));
    }

    static ScriptedReply text(const QByteArray& body, int status = 200);
    // A file reply that honours "Range: bytes=N-" with 206 unless ignoreRange.
    static ScriptedReply file(const QByteArray& content, const RecordedRequest& request,
                              bool ignoreRange = false);
    // A body without end: plain bytes, or a gzip stream of zeros announced
    // as "Content-Encoding: gzip" (each of its bytes inflates to over two
    // hundred).
    static ScriptedReply endlessPlain();
    static ScriptedReply endlessGzip();
};

class ScriptedHttpServer : public QTcpServer
{
    Q_OBJECT
public:
    using Handler = std::function<ScriptedReply(const RecordedRequest&)>;

    explicit ScriptedHttpServer(QObject* parent = nullptr);
    ~ScriptedHttpServer() override;

    // Base address, e.g. "http://127.0.0.1:40123", or "https://127.0.0.1:40123"
    // once it serves TLS (the test certificates name the address as well as
    // localhost, which a machine without a hosts file cannot look up).
    QString base() const;

    // Serves every later connection over TLS with the certificate and key
    // (PEM files, see tests/data/tls); false when they cannot be read.
    bool serveTls(const QString& certificatePath, const QString& keyPath);
    // Ends socket's connection with a reset, dropping what it still holds.
    static void reset(QAbstractSocket* socket);
    // Resets socket's connection once all that was written to it went to the
    // system and the client's system took it, so that the reset cannot
    // overtake it on its way.
    static void resetOnceTaken(QTcpSocket* socket);
    // Writes raw to every open connection at once (encrypted, over TLS),
    // whatever it has read of its request.
    void answerAll(const QByteArray& raw);
    // Writes raw straight to every open connection's socket, after what was
    // written before: over TLS bytes that are no record of the connection.
    void writePastTls(const QByteArray& raw);
    // Writes raw to every open connection at once, whatever it has read of
    // its request, and resets the connection once the client's system took
    // raw (so that the reset cannot overtake it on its way).
    void answerAndReset(const QByteArray& raw);
    // Makes the test authority of tests/data/tls trusted by every TLS
    // connection this process makes from now on.
    static void trustTestAuthority();

    // Replies are taken from the queue first, then from the handler; with
    // neither, 404.
    void enqueue(const ScriptedReply& reply) { queue.append(reply); }
    void setHandler(Handler h) { handler = std::move(h); }

    const QList<RecordedRequest>& requests() const { return recorded; }
    void clearRequests() { recorded.clear(); }

    // How much a client in this process may hand its connection beyond what
    // the link took: little (a few KiB), or the 4 MiB the system lets a
    // connection's send buffer grow to on a long line, which then drain
    // through the slow link after the client handed its last byte.
    enum class ClientSendBuffer { Narrow, Wide };
    // Reads what clients send pieceBytes at a time with pauseMs between
    // pieces, as a slow link would take it; 0 reads at once. The server's
    // receive buffer is kept small, so the link's pace is what the client's
    // connection sees. Call before the first connection.
    void throttleReading(int pieceBytes, int pauseMs,
                         ClientSendBuffer clientBuffer = ClientSendBuffer::Narrow);
    // Answers each request's head at once with interim (such as
    // "HTTP/1.1 100 Continue\r\n\r\n"), before its body is read, and again
    // every againMs (0: only once) for as long as the body still comes.
    void sendInterimReplies(const QByteArray& interim, int againMs = 0);
    // Interim replies sent so far.
    int interimRepliesSent() const { return interimSent; }
    // Connections accepted so far.
    int connectionCount() const { return accepted; }
    // Connections still open.
    int openConnections() const;
    // Bytes the system holds unsent (or unacknowledged) on the client's end
    // of the connections the server still has open, also where the client
    // closed its end and the system still sends from it.
    qint64 clientQueuedBytes() const;
    // Reads no more than bytes of any connection (negative: no limit): the
    // rest stays unread and a request not complete by then is never
    // answered. A limit lifted or raised takes what the connections hold at
    // once (on the next turn of the event loop), so the server reads on, and
    // sees its connections end, even where its buffers were full and Qt had
    // stopped watching the descriptor.
    void stopReadingAfter(qint64 bytes);
    // Bytes read from clients so far, all connections together.
    qint64 bytesRead() const { return readTotal; }

signals:
    void requestReceived();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    // Takes up to max bytes of socket (all when negative) into its buffer
    // and answers the requests it completes.
    void take(QTcpSocket* socket, qint64 max);
    void sizeClientSendBuffer(QTcpSocket* socket);
    // Calls then(socket) once all that was written to socket went to the
    // system (encrypted, over TLS) and the client's system acknowledged it.
    static void whenSent(QTcpSocket* socket, const std::function<void(QTcpSocket*)>& then);
    static void whenAcknowledged(QTcpSocket* socket,
                                 const std::function<void(QTcpSocket*)>& then);
    // Interim replies to the request whose body socket still sends.
    void startInterimReplies(QTcpSocket* socket);
    void stopInterimReplies(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const RecordedRequest& request);
    // Sends body from byte from on, pieceBytes at a time with pauseMs
    // between pieces.
    void sendPieces(QTcpSocket* socket, const QByteArray& body, qint64 from, int pieceBytes,
                    int pauseMs, ScriptedReply::Framing framing);
    void sendEndless(QTcpSocket* socket, const std::function<QByteArray()>& next,
                     ScriptedReply::Framing framing);

    QList<ScriptedReply> queue;
    Handler handler;
    QList<RecordedRequest> recorded;
    QMap<QTcpSocket*, QByteArray> buffers;
    QMap<QTcpSocket*, qint64> readCounts;
    QList<QPointer<QTcpSocket>> sockets;
    int readPiece = 0;
    ClientSendBuffer clientSendBuffer = ClientSendBuffer::Narrow;
    int accepted = 0;
    int readPause = 0;
    qint64 readLimit = -1;
    qint64 readTotal = 0;
    QByteArray interimReply;
    int interimAgainMs = 0;
    int interimSent = 0;
    QMap<QTcpSocket*, QTimer*> interimTimers;  // of requests whose body still comes
    QSslCertificate certificate;  // null: plain TCP
    QSslKey key;
};
