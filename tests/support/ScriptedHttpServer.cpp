#include "support/ScriptedHttpServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <sys/ioctl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <zlib.h>

#include <algorithm>
#include <memory>

namespace {

// How long a reset waits at most for the client to acknowledge what was sent
// before it.
constexpr qint64 kAcknowledgementWaitMs = 10000;

// What an endless body keeps queued for the client at most.
constexpr qint64 kEndlessQueueBytes = 64 * 1024;

// The system's buffers of either end of a slow link (the system doubles
// them for its bookkeeping).
constexpr int kSlowLinkBufferBytes = 8 * 1024;

// The descriptor of the client's end of server's connection socket when the
// client runs in this process; -1 when none is found.
int clientEnd(const QTcpSocket* socket)
{
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_in local{};
        socklen_t size = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0
            || local.sin_family != AF_INET || ntohs(local.sin_port) != socket->peerPort())
            continue;
        sockaddr_in peer{};
        size = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0
            && ntohs(peer.sin_port) == socket->localPort())
            return fd;
    }
    return -1;
}

// The bytes the system holds unsent on the client's end of the loopback
// connection from clientPort to serverPort, by the rows of the system's
// table of connections (/proc/net/tcp), which lists an end whose process
// closed it while the system still sends from it too; 0 when it is not
// listed.
qint64 queuedOnClientEnd(const QList<QByteArray>& rows, quint16 clientPort, quint16 serverPort)
{
    const auto port = [](const QByteArray& address) {
        return address.mid(address.indexOf(':') + 1).toUInt(nullptr, 16);
    };
    qint64 queued = 0;
    for (const QByteArray& row : rows) {
        // "sl local rem st tx_queue:rx_queue ...", addresses as hex IP:PORT.
        const QList<QByteArray> fields = row.simplified().split(' ');
        if (fields.size() < 5 || port(fields[1]) != clientPort || port(fields[2]) != serverPort)
            continue;
        queued += qint64(fields[4].left(fields[4].indexOf(':')).toULongLong(nullptr, 16));
    }
    return queued;
}

// What was written to socket and has not gone to the system yet: over TLS
// the plain bytes and the encrypted ones.
qint64 unsentBytes(QTcpSocket* socket)
{
    auto* secure = qobject_cast<QSslSocket*>(socket);
    return socket->bytesToWrite() + (secure ? secure->encryptedBytesToWrite() : 0);
}

// Calls fill whenever socket has sent some of what it was given: over TLS
// once the encrypted bytes went to the system. Queued, so that a fill that
// writes more never runs inside the socket's own sending.
void onSent(QTcpSocket* socket, const std::function<void()>& fill)
{
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, fill, Qt::QueuedConnection);
    if (auto* secure = qobject_cast<QSslSocket*>(socket))
        QObject::connect(secure, &QSslSocket::encryptedBytesWritten, socket, fill,
                         Qt::QueuedConnection);
}

// piece as it goes out in framing: a chunk of its own when chunked.
QByteArray framed(const QByteArray& piece, ScriptedReply::Framing framing)
{
    if (framing != ScriptedReply::Framing::Chunked || piece.isEmpty())
        return piece;
    return QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
}

// What ends a whole body in framing.
QByteArray bodyEnd(ScriptedReply::Framing framing)
{
    return framing == ScriptedReply::Framing::Chunked ? QByteArray("0\r\n\r\n") : QByteArray();
}

}  // namespace

ScriptedReply ScriptedReply::text(const QByteArray& body, int status)
{
    ScriptedReply r;
    r.status = status;
    r.body = body;
    r.addHeader("Content-Type", "text/plain; charset=utf-8");
    return r;
}

ScriptedReply ScriptedReply::file(const QByteArray& content, const RecordedRequest& request,
                                  bool ignoreRange)
{
    ScriptedReply r;
    r.addHeader("Content-Type", "application/octet-stream");
    const QByteArray range = request.headers.value("range");
    if (!ignoreRange && range.startsWith("bytes=") && range.endsWith('-')) {
        const qint64 start = range.mid(6, range.size() - 7).toLongLong();
        r.status = 206;
        r.body = content.mid(int(start));
        r.addHeader("Content-Range", "bytes " + QByteArray::number(start) + '-'
                                               + QByteArray::number(content.size() - 1) + '/'
                                               + QByteArray::number(content.size()));
    } else {
        r.status = 200;
        r.body = content;
    }
    return r;
}

ScriptedReply ScriptedReply::endlessPlain()
{
    ScriptedReply r;
    r.addHeader("Content-Type", "application/octet-stream");
    r.endless = [] { return QByteArray(16 * 1024, 'x'); };
    return r;
}

ScriptedReply ScriptedReply::endlessGzip()
{
    ScriptedReply r;
    r.addHeader("Content-Type", "application/json");
    r.addHeader("Content-Encoding", "gzip");
    auto stream = std::shared_ptr<z_stream>(new z_stream{}, [](z_stream* z) {
        deflateEnd(z);
        delete z;
    });
    // windowBits 15 + 16: a gzip header and trailer around the deflate data.
    if (deflateInit2(stream.get(), Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY)
        != Z_OK)
        return r;
    r.endless = [stream] {
        static const QByteArray zeros(1024 * 1024, '\0');
        QByteArray out(int(deflateBound(stream.get(), zeros.size())), '\0');
        stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        stream->avail_in = uInt(zeros.size());
        stream->next_out = reinterpret_cast<Bytef*>(out.data());
        stream->avail_out = uInt(out.size());
        deflate(stream.get(), Z_SYNC_FLUSH);
        out.resize(out.size() - int(stream->avail_out));
        return out;
    };
    return r;
}

void ScriptedHttpServer::sendInterimReplies(const QByteArray& interim, int againMs)
{
    interimReply = interim;
    interimAgainMs = againMs;
}

void ScriptedHttpServer::startInterimReplies(QTcpSocket* socket)
{
    if (interimReply.isEmpty() || interimTimers.contains(socket))
        return;
    const auto send = [this, socket] {
        socket->write(interimReply);
        ++interimSent;
    };
    send();
    auto* again = new QTimer(socket);
    interimTimers.insert(socket, again);
    if (interimAgainMs > 0) {
        connect(again, &QTimer::timeout, socket, send);
        again->start(interimAgainMs);
    }
}

void ScriptedHttpServer::stopInterimReplies(QTcpSocket* socket)
{
    if (QTimer* again = interimTimers.take(socket))
        again->deleteLater();
}

void ScriptedHttpServer::throttleReading(int pieceBytes, int pauseMs,
                                         ClientSendBuffer clientBuffer)
{
    clientSendBuffer = clientBuffer;
    readPiece = pieceBytes;
    readPause = pauseMs;
    // Connections take the listening socket's receive buffer, and the
    // window it allows, from their first packet on.
    ::setsockopt(int(socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &kSlowLinkBufferBytes,
                 sizeof kSlowLinkBufferBytes);
}

ScriptedHttpServer::ScriptedHttpServer(QObject* parent)
    : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, &ScriptedHttpServer::onNewConnection);
    listen(QHostAddress::LocalHost, 0);
}

ScriptedHttpServer::~ScriptedHttpServer()
{
    for (const QPointer<QTcpSocket>& s : sockets)
        if (s)
            s->abort();
}

QString ScriptedHttpServer::base() const
{
    if (!certificate.isNull())
        return QStringLiteral("https://127.0.0.1:%1").arg(serverPort());
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
}

bool ScriptedHttpServer::serveTls(const QString& certificatePath, const QString& keyPath)
{
    QFile certificateFile(certificatePath);
    QFile keyFile(keyPath);
    if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    certificate = QSslCertificate(certificateFile.readAll(), QSsl::Pem);
    key = QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    return !certificate.isNull() && !key.isNull();
}

void ScriptedHttpServer::reset(QAbstractSocket* socket)
{
    const linger now{1, 0};
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
    socket->abort();
}

void ScriptedHttpServer::resetOnceTaken(QTcpSocket* socket)
{
    whenSent(socket, [](QTcpSocket* s) { reset(s); });
}

void ScriptedHttpServer::answerAll(const QByteArray& raw)
{
    for (const QPointer<QTcpSocket>& s : sockets) {
        if (s && s->state() == QAbstractSocket::ConnectedState) {
            s->write(raw);
            s->flush();
        }
    }
}

void ScriptedHttpServer::writePastTls(const QByteArray& raw)
{
    for (const QPointer<QTcpSocket>& s : sockets) {
        if (s && s->state() == QAbstractSocket::ConnectedState) {
            s->flush();
            ::send(int(s->socketDescriptor()), raw.constData(), size_t(raw.size()), MSG_NOSIGNAL);
        }
    }
}

void ScriptedHttpServer::answerAndReset(const QByteArray& raw)
{
    for (const QPointer<QTcpSocket>& s : sockets) {
        if (!s || s->state() != QAbstractSocket::ConnectedState)
            continue;
        s->write(raw);
        whenSent(s, [](QTcpSocket* socket) { reset(socket); });
    }
}

void ScriptedHttpServer::trustTestAuthority()
{
    const QList<QSslCertificate> authority = QSslCertificate::fromPath(
        QString::fromLocal8Bit(qgetenv("TARVO_TEST_DATA")) + QStringLiteral("/tls/test-ca.pem"));
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> trusted = configuration.caCertificates();
    for (const QSslCertificate& c : authority) {
        if (!trusted.contains(c))
            trusted.append(c);
    }
    configuration.setCaCertificates(trusted);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void ScriptedHttpServer::incomingConnection(qintptr descriptor)
{
    if (certificate.isNull()) {
        QTcpServer::incomingConnection(descriptor);
        return;
    }
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(certificate);
    socket->setPrivateKey(key);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    socket->startServerEncryption();
    addPendingConnection(socket);
}

int ScriptedHttpServer::openConnections() const
{
    int open = 0;
    for (const QPointer<QTcpSocket>& s : sockets)
        open += s && s->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    return open;
}

qint64 ScriptedHttpServer::clientQueuedBytes() const
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    const bool listed = table.open(QIODevice::ReadOnly);
    const QList<QByteArray> rows = listed ? table.readAll().split('\n') : QList<QByteArray>();
    qint64 queued = 0;
    for (const QPointer<QTcpSocket>& s : sockets) {
        if (!s || s->state() != QAbstractSocket::ConnectedState)
            continue;
        if (listed) {
            queued += queuedOnClientEnd(rows, s->peerPort(), s->localPort());
            continue;
        }
        int bytes = 0;
        const int fd = clientEnd(s);
        if (fd >= 0 && ::ioctl(fd, TIOCOUTQ, &bytes) == 0)
            queued += bytes;
    }
    return queued;
}

void ScriptedHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = nextPendingConnection()) {
        sockets.append(socket);
        ++accepted;
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] {
            buffers.remove(socket);
            readCounts.remove(socket);
            interimTimers.remove(socket);
        });
        if (readPiece > 0 || readLimit >= 0) {
            // What is not read stays in the system's buffers, which the
            // client then finds full.
            socket->setReadBufferSize(readPiece > 0 ? readPiece : 64 * 1024);
        }
        if (readPiece > 0) {
            sizeClientSendBuffer(socket);
            auto* pace = new QTimer(socket);
            connect(pace, &QTimer::timeout, this, [this, socket] { take(socket, readPiece); });
            pace->start(readPause);
        } else {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        }
    }
}

void ScriptedHttpServer::sizeClientSendBuffer(QTcpSocket* socket)
{
    const int fd = clientEnd(socket);
    if (fd < 0)
        return;
    if (clientSendBuffer == ClientSendBuffer::Narrow) {
        // The system lets a sender on this machine hand it megabytes that
        // the reader has not read; over a slow link little is in flight, so
        // the sender sees its bytes go out as fast as they are read.
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSlowLinkBufferBytes, sizeof kSlowLinkBufferBytes);
        return;
    }
    // On a long line the system grows the buffer to its most; on this
    // machine's own connections it would not (the reader's small window
    // keeps it small), so it is set to that most here, past the limit a
    // process may set itself where the test may (as root).
    constexpr int kLongLineBufferBytes = 4 * 1024 * 1024;
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDBUFFORCE, &kLongLineBufferBytes,
                     sizeof kLongLineBufferBytes)
        != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kLongLineBufferBytes, sizeof kLongLineBufferBytes);
}

void ScriptedHttpServer::stopReadingAfter(qint64 bytes)
{
    const bool readsMore = bytes < 0 || (readLimit >= 0 && bytes > readLimit);
    readLimit = bytes;
    if (!readsMore || readPiece > 0)
        return;  // a paced reader takes its next piece on its own
    QTimer::singleShot(0, this, [this] {
        for (const QPointer<QTcpSocket>& s : sockets) {
            if (s)
                take(s, -1);
        }
    });
}

void ScriptedHttpServer::onReadyRead(QTcpSocket* socket)
{
    take(socket, -1);
}

void ScriptedHttpServer::take(QTcpSocket* socket, qint64 max)
{
    qint64& count = readCounts[socket];
    if (readLimit >= 0)
        max = max < 0 ? readLimit - count : std::min(max, readLimit - count);
    if (max == 0)
        return;
    const QByteArray bytes = max < 0 ? socket->readAll() : socket->read(max);
    count += bytes.size();
    readTotal += bytes.size();
    QByteArray& buffer = buffers[socket];
    buffer += bytes;
    for (;;) {
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        RecordedRequest request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        const int length = request.headers.value("content-length", "0").toInt();
        if (buffer.size() < end + 4 + length) {
            startInterimReplies(socket);
            return;
        }
        stopInterimReplies(socket);
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        recorded.append(request);
        emit requestReceived();
        answer(socket, request);
    }
}

void ScriptedHttpServer::answer(QTcpSocket* socket, const RecordedRequest& request)
{
    ScriptedReply reply;
    if (!queue.isEmpty())
        reply = queue.takeFirst();
    else if (handler)
        reply = handler(request);
    else
        reply = ScriptedReply::text("not found", 404);
    if (reply.stall)
        return;

    using Framing = ScriptedReply::Framing;
    const Framing framing = reply.framing;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
    for (const auto& h : reply.headers)
        head += h.first + ": " + h.second + "\r\n";
    if (framing == Framing::Chunked || framing == Framing::OneChunk)
        head += "Transfer-Encoding: chunked\r\n";
    else if (reply.announcedLength >= 0)
        head += "Content-Length: " + QByteArray::number(reply.announcedLength) + "\r\n";
    else if (!reply.endless && framing == Framing::Length)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (framing == Framing::OneChunk)
        head += "10000000000\r\n";  // a chunk of one tebibyte
    socket->write(head);
    if (reply.endless) {
        socket->write(framed(reply.body, framing));
        sendEndless(socket, reply.endless, framing);
        return;
    }
    if (reply.stallAfter >= 0) {
        socket->write(framed(reply.body.left(reply.stallAfter), framing));
        socket->flush();
        return;
    }
    if (reply.cutAfter >= 0) {
        socket->write(framed(reply.body.left(reply.cutAfter), framing));
        // What was written reaches the client first; then the reset or the
        // bare close.
        if (reply.resetAtCut) {
            whenSent(socket, [](QTcpSocket* s) { reset(s); });
            return;
        }
        if (reply.bareCloseAtCut) {
            whenSent(socket, [](QTcpSocket* s) { ::shutdown(int(s->socketDescriptor()), SHUT_WR); });
            return;
        }
        socket->disconnectFromHost();
        return;
    }
    if (reply.pieceBytes > 0) {
        sendPieces(socket, reply.body, 0, reply.pieceBytes, reply.pauseMs, framing);
        return;
    }
    socket->write(framed(reply.body, framing) + bodyEnd(framing));
    socket->disconnectFromHost();
}

void ScriptedHttpServer::whenSent(QTcpSocket* socket,
                                  const std::function<void(QTcpSocket*)>& then)
{
    socket->flush();
    if (unsentBytes(socket) == 0) {
        whenAcknowledged(socket, then);
        return;
    }
    auto done = std::make_shared<bool>(false);
    onSent(socket, [socket, then, done] {
        if (!*done && unsentBytes(socket) == 0) {
            *done = true;
            whenAcknowledged(socket, then);
        }
    });
}

void ScriptedHttpServer::whenAcknowledged(QTcpSocket* socket,
                                          const std::function<void(QTcpSocket*)>& then)
{
    // Until the client's system acknowledged the bytes they may still be on
    // their way (in this system's queue, or on the loopback behind a reset
    // handled first on another processor), and a reset now would drop them.
    // The wait gives up after a while, for a client that takes nothing more.
    // The poll is the socket's: it never outlives it.
    auto* poll = new QTimer(socket);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    const auto check = [socket, then, poll, waited] {
        const bool open = socket->state() == QAbstractSocket::ConnectedState;
        int queued = 0;
        if (open && ::ioctl(int(socket->socketDescriptor()), TIOCOUTQ, &queued) == 0
            && queued > 0 && waited->elapsed() < kAcknowledgementWaitMs)
            return;
        poll->stop();
        poll->deleteLater();
        if (open)
            then(socket);
    };
    connect(poll, &QTimer::timeout, socket, check);
    poll->start(2);
}

void ScriptedHttpServer::sendPieces(QTcpSocket* socket, const QByteArray& body, qint64 from,
                                    int pieceBytes, int pauseMs, ScriptedReply::Framing framing)
{
    // Each piece is taken from the body where the last one ended: the body
    // is shared, never copied, however many pieces it makes.
    const qint64 size = std::min<qint64>(pieceBytes, body.size() - from);
    socket->write(framed(QByteArray::fromRawData(body.constData() + from, int(size)), framing));
    if (from + size >= body.size()) {
        socket->write(bodyEnd(framing));
        socket->disconnectFromHost();
        return;
    }
    const QPointer<QTcpSocket> alive(socket);
    QTimer::singleShot(pauseMs, this, [=] {
        if (alive && alive->state() == QAbstractSocket::ConnectedState)
            sendPieces(alive, body, from + size, pieceBytes, pauseMs, framing);
    });
}

void ScriptedHttpServer::sendEndless(QTcpSocket* socket, const std::function<QByteArray()>& next,
                                     ScriptedReply::Framing framing)
{
    const auto fill = [socket, next, framing] {
        while (socket->state() == QAbstractSocket::ConnectedState
               && unsentBytes(socket) < kEndlessQueueBytes) {
            const QByteArray piece = next();
            if (piece.isEmpty())
                return;
            socket->write(framed(piece, framing));
        }
    };
    onSent(socket, fill);
    fill();
}
