#include "common/http/HttpExchange.h"

#include "common/http/TlsConnection.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ZEL {

namespace {

// What Qt's own write buffers hold at most beyond what the system took (the
// system's send buffer does the rest): pieces large enough that a fast line
// needs few turns of the event loop, small beside any body. Also the size of
// each piece read from a body's source.
constexpr qint64 kWriteAheadBytes = 256 * 1024;
// The most a TLS connection (which holds nothing itself) is handed in one
// turn of the event loop, so that a fast line never keeps it from the rest.
constexpr qint64 kTurnBytes = 1024 * 1024;

// The fields this exchange writes itself; a request's own are left out.
bool isOwnField(const QByteArray& name)
{
    static const char* const own[] = {"host", "content-length", "transfer-encoding", "connection",
                                      "accept-encoding", "expect"};
    for (const char* field : own) {
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool holdsLineBreak(const QByteArray& text)
{
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

// The request's bytes that the system holds unacknowledged on descriptor
// fd; 0 where the system cannot tell.
qint64 unacknowledged(qintptr fd)
{
    int queued = 0;
#ifdef TIOCOUTQ
    if (fd >= 0 && ::ioctl(int(fd), TIOCOUTQ, &queued) == 0 && queued > 0)
        return queued;
#else
    Q_UNUSED(fd);
#endif
    return 0;
}

// Makes the close of descriptor fd a reset: what the system still holds of
// the request is dropped instead of going on to the other end.
void dropUnsent(qintptr fd)
{
    if (fd < 0)
        return;
    const linger reset{1, 0};
    ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

}  // namespace

HttpExchange::HttpExchange(QObject* parent)
    : QObject(parent)
{
}

HttpExchange::~HttpExchange()
{
    // Quietly: Qt's socket says disconnected() as it closes, which must not
    // become finished() now.
    end(Outcome::Aborted, QStringLiteral("deleted"));
}

qintptr HttpExchange::descriptor() const
{
    if (secure)
        return secure->descriptor();
    // Qt closes its own descriptor when a write fails; the spare one stays.
    if (spare >= 0)
        return spare;
    return socket ? socket->socketDescriptor() : -1;
}

void HttpExchange::closeSocket()
{
    // A complete reply may have come before the other end took the whole
    // request (an early refusal of an upload): what the system still holds
    // of it must not go on either.
    const bool delivered = (secure || socket) && handed >= requestSize() && !bodyRefused
                           && takenByPeer() >= requestSize();
    if (result != Outcome::Complete || !delivered) {
        // The linger setting belongs to the connection, whichever of its
        // descriptors closes last.
        dropUnsent(descriptor());
        if (socket)
            dropUnsent(socket->socketDescriptor());
    }
    if (secure)
        secure->close();
    if (!socket)
        return;
    socket->abort();
    if (spare >= 0)
        ::close(spare);
    spare = -1;
}

void HttpExchange::start(const QByteArray& method, const QNetworkRequest& r,
                         const QByteArray& requestBody, const Limits& given)
{
    body = requestBody;
    bodySource = nullptr;
    bodySize = requestBody.size();
    begin(method, r, given);
}

void HttpExchange::start(const QByteArray& method, const QNetworkRequest& r, QIODevice* source,
                         qint64 size, const Limits& given)
{
    body.clear();
    bodySource = source;
    bodySize = source ? std::max<qint64>(0, size) : 0;
    begin(method, r, given);
}

void HttpExchange::begin(const QByteArray& method, const QNetworkRequest& r, const Limits& given)
{
    limits = given;
    bound = ReplyBound(limits.replyBytes, limits.resumedBytes);
    piece.clear();
    pieceAt = 0;
    const QUrl url = r.url();
    const bool tls = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const QString host = url.host();
    if (host.isEmpty()) {
        QMetaObject::invokeMethod(this, [this] { finish(Outcome::Refused, QStringLiteral("the address has no host")); },
                                  Qt::QueuedConnection);
        return;
    }

    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray hostField = url.host(QUrl::FullyEncoded).toLatin1();
    if (hostField.contains(':'))
        hostField = '[' + hostField + ']';
    if (url.port() != -1)
        hostField += ':' + QByteArray::number(url.port());

    head = method + ' ' + target + " HTTP/1.1\r\nHost: " + hostField + "\r\n";
    for (const QByteArray& name : r.rawHeaderList()) {
        const QByteArray value = r.rawHeader(name);
        if (holdsLineBreak(name) || holdsLineBreak(value) || name.contains(':')) {
            QMetaObject::invokeMethod(
                this, [this] { finish(Outcome::Refused, QStringLiteral("a request field holds a line break")); },
                Qt::QueuedConnection);
            return;
        }
        if (!isOwnField(name))
            head += name + ": " + value + "\r\n";
    }
    if (method != "GET" || bodySize > 0)
        head += "Content-Length: " + QByteArray::number(bodySize) + "\r\n";
    head += "Accept-Encoding: identity\r\nConnection: close\r\n\r\n";

    socket = new QTcpSocket(this);
    socket->setReadBufferSize(kReadPieceBytes);
    connect(socket, &QTcpSocket::readyRead, this, &HttpExchange::onReadyRead);
    connect(socket, &QTcpSocket::bytesWritten, this, [this] { writeMore(); });
    connect(socket, &QAbstractSocket::errorOccurred, this, &HttpExchange::onSocketError);
    connect(socket, &QAbstractSocket::disconnected, this,
            [this] { onSocketError(QAbstractSocket::RemoteHostClosedError); });

    ticker = new QTimer(this);
    ticker->setInterval(std::clamp(limits.silenceMs / 8, 10, 250));
    connect(ticker, &QTimer::timeout, this, &HttpExchange::onTick);
    ticker->start();
    lastMovement.start();

    const quint16 port = quint16(url.port(tls ? 443 : 80));
    connect(socket, &QTcpSocket::connected, this, [this, tls, host] {
        // Every piece goes out as it is handed on: the request's last
        // segment never waits for the acknowledgement of the one before
        // (which the other end may hold back for tens of milliseconds).
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (tls) {
            startTls(host);
        } else {
            // Qt closes its descriptor the moment a write fails; this one
            // keeps what the other end sent before (see takeWhatIsLeft).
            spare = ::fcntl(int(socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
            onConnected();
        }
    });
    socket->connectToHost(host, port);
}

void HttpExchange::startTls(const QString& host)
{
    // The connection moves to a descriptor of its own; Qt's socket, which
    // found the address and connected, closes only its own descriptor.
    const int fd = ::fcntl(int(socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
    socket = nullptr;
    secure = new TlsConnection(fd, host, this);
    connect(secure, &TlsConnection::encrypted, this, &HttpExchange::onConnected);
    connect(secure, &TlsConnection::readyRead, this, &HttpExchange::onReadyRead);
    connect(secure, &TlsConnection::readyWrite, this, &HttpExchange::writeMore);
    connect(secure, &TlsConnection::failed, this, &HttpExchange::onSocketError);
}

void HttpExchange::abort()
{
    if (end(Outcome::Aborted, QStringLiteral("stopped")))
        pending.clear();
}

bool HttpExchange::end(Outcome outcome, const QString& reason)
{
    if (result != Outcome::Running)
        return false;
    result = outcome;
    why = reason;
    if (ticker)
        ticker->stop();
    if (socket)
        disconnect(socket, nullptr, this, nullptr);
    if (secure)
        disconnect(secure, nullptr, this, nullptr);
    closeSocket();
    return true;
}

QByteArray HttpExchange::readBody()
{
    QByteArray out;
    out.swap(pending);
    return out;
}

void HttpExchange::onConnected()
{
    secured = secure != nullptr;
    lastMovement.restart();
    writeMore();
}

void HttpExchange::writeMore()
{
    if (result != Outcome::Running || !isConnected())
        return;
    qint64 turn = 0;
    while (!bodyRefused && handed < requestSize() && queuedInProcess() < kWriteAheadBytes) {
        if (turn >= kTurnBytes) {
            QMetaObject::invokeMethod(this, &HttpExchange::writeMore, Qt::QueuedConnection);
            break;
        }
        // The head, then the body, each from where the last piece ended.
        const bool inHead = handed < head.size();
        qint64 wrote = 0;
        if (inHead || !bodySource) {
            const QByteArray& part = inHead ? head : body;
            const qint64 at = inHead ? handed : handed - head.size();
            wrote = send(part.constData() + at, std::min<qint64>(part.size() - at, kWriteAheadBytes));
        } else {
            // The body's next piece, read as it is sent into one buffer
            // taken once (no piece costs a fresh allocation), and handed on
            // from where the connection last stopped taking it. A source
            // that ends before the size sent ahead would leave the other end
            // waiting for bytes that never come.
            if (pieceAt == piece.size()) {
                piece.resize(int(std::min<qint64>(requestSize() - handed, kWriteAheadBytes)));
                const qint64 got = bodySource->read(piece.data(), piece.size());
                if (got <= 0) {
                    finish(Outcome::Unreadable,
                           QStringLiteral("the body's source ended %1 bytes before its size")
                               .arg(requestSize() - handed));
                    return;
                }
                piece.resize(int(got));
                pieceAt = 0;
            }
            wrote = send(piece.constData() + pieceAt, piece.size() - pieceAt);
            if (wrote > 0)
                pieceAt += int(wrote);
        }
        if (wrote <= 0)
            break;
        handed += wrote;
        turn += wrote;
    }
    noteTaken();
}

qint64 HttpExchange::send(const char* data, qint64 size)
{
    return secure ? secure->write(data, size) : socket->write(data, size);
}

bool HttpExchange::isConnected() const
{
    if (secure)
        return secure->isEncrypted();
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

qint64 HttpExchange::queuedInProcess() const
{
    return secure ? secure->bytesToWrite() : socket->bytesToWrite();
}

qint64 HttpExchange::takenByPeer() const
{
    const qint64 inSystem = handed - queuedInProcess();
    return std::max<qint64>(0, inSystem - unacknowledged(descriptor()));
}

void HttpExchange::noteTaken()
{
    if (!isConnected())
        return;
    const qint64 now = std::max(taken, takenByPeer());
    if (now == taken)
        return;
    taken = now;
    lastMovement.restart();
    // Interim replies while the request moves are the other end's way of
    // saying it is at work; only a run of them with nothing taken between
    // is bounded.
    reader.allowMoreInterimReplies();
    if (taken >= requestSize() && !answerClock.isValid())
        answerClock.start();
    if (bodySize > 0)
        emit uploadProgress(std::clamp<qint64>(taken - head.size(), 0, bodySize), bodySize);
}

void HttpExchange::onTick()
{
    if (result != Outcome::Running)
        return;
    noteTaken();
    if (result != Outcome::Running)
        return;
    if (lastMovement.elapsed() >= limits.silenceMs) {
        finish(Outcome::Stalled, QStringLiteral("nothing moved either way for %1 ms")
                                     .arg(limits.silenceMs));
    } else if (limits.answerMs > 0 && answerClock.isValid()
               && answerClock.elapsed() >= limits.answerMs) {
        finish(Outcome::Overdue,
               QStringLiteral("the answer took longer than %1 ms").arg(limits.answerMs));
    } else if (limits.headMs > 0 && headClock.isValid() && headClock.elapsed() >= limits.headMs) {
        finish(Outcome::Overdue, QStringLiteral("the reply's head did not come whole within %1 ms")
                                     .arg(limits.headMs));
    }
}

void HttpExchange::onReadyRead()
{
    if (result != Outcome::Running)
        return;
    takeArrived();
}

void HttpExchange::takeArrived()
{
    // The socket holds at most one piece (its read buffer's size); what
    // follows waits in the system until this one is handed on.
    const QByteArray bytes = secure ? secure->read(kReadPieceBytes) : socket->read(kReadPieceBytes);
    if (!bytes.isEmpty())
        take(bytes);
}

void HttpExchange::takeWhatIsLeft()
{
    while (result == Outcome::Running && arrivedWaiting())
        takeArrived();
    // Over plain TCP Qt reads no further once its connection failed (and
    // closes its descriptor when a write fails); what the system still holds
    // is taken through the spare descriptor, a piece at a time.
    if (spare < 0)
        return;
    QByteArray buffer(kReadPieceBytes, Qt::Uninitialized);
    while (result == Outcome::Running) {
        const ssize_t n = ::recv(spare, buffer.data(), size_t(buffer.size()), MSG_DONTWAIT);
        if (n <= 0)
            return;
        take(QByteArray(buffer.constData(), int(n)));
    }
}

void HttpExchange::take(const QByteArray& bytes)
{
    // The other end's acknowledgements came before its answer: what it took
    // of the request is known now, also when the answer ends the exchange
    // before the next tick.
    noteTaken();
    lastMovement.restart();
    QByteArray arrived;
    const bool wasHead = reader.headReady();
    // The feed stops at the end of the final reply's head: the head is
    // judged before any of the body is parsed, so that a reply in a coding
    // this exchange refuses is told as encoded, never as a body that could
    // not be read.
    qint64 used = 0;
    const bool fed = reader.feed(bytes.constData(), bytes.size(), arrived, &used);
    // An interim reply is movement only; the answer's time runs from the
    // final reply on (or from the request's last byte taken).
    if (!answerClock.isValid() && reader.finalReplyBegun())
        answerClock.start();
    // A head's time runs from its first byte to its end.
    if (!reader.headUnderway())
        headClock.invalidate();
    else if (!headClock.isValid())
        headClock.start();
    if (!fed) {
        finish(Outcome::Malformed, reader.error());
        return;
    }
    if (!wasHead && reader.headReady()) {
        const ReplyBound::Problem problem
            = bound.checkHeaders(reader.status(), reader.header("Content-Encoding"),
                                 reader.header("Transfer-Encoding"), reader.announcedLength());
        if (problem != ReplyBound::Problem::None) {
            finish(problem == ReplyBound::Problem::Encoded ? Outcome::Encoded : Outcome::TooLarge,
                   bound.describe());
            return;
        }
        // An error reply while the body still goes out: the other end will
        // not read the rest, so no more of it is handed on.
        if (reader.status() >= 400 && handed < requestSize())
            bodyRefused = true;
        headSignalled = true;
        emit headReceived();
        if (result != Outcome::Running)
            return;
        // The body's bytes that came with the head.
        if (used < bytes.size()
            && !reader.feed(bytes.constData() + used, bytes.size() - used, arrived)) {
            finish(Outcome::Malformed, reader.error());
            return;
        }
    }
    if (!arrived.isEmpty()) {
        if (bound.take(arrived.size()) != ReplyBound::Problem::None) {
            finish(Outcome::TooLarge, bound.describe());
            return;
        }
        pending += arrived;
        emit readyRead();
        if (result != Outcome::Running)
            return;
    }
    if (reader.isComplete())
        finish(Outcome::Complete);
    else if (arrivedWaiting())
        QMetaObject::invokeMethod(this, &HttpExchange::onReadyRead, Qt::QueuedConnection);
}

bool HttpExchange::arrivedWaiting() const
{
    if (secure)
        return secure->hasPendingBytes();
    return socket && socket->bytesAvailable() > 0;
}

void HttpExchange::onSocketError(QAbstractSocket::SocketError error)
{
    if (result != Outcome::Running)
        return;
    // What arrived before the connection ended or broke is read first (an
    // early answer to the request, then a reset, among others); it may
    // complete the reply.
    takeWhatIsLeft();
    if (result != Outcome::Running)
        return;
    if (error == QAbstractSocket::RemoteHostClosedError)
        reader.closed();
    if (reader.isComplete()) {
        finish(Outcome::Complete);
        return;
    }
    lastSocketError = error;
    if (reader.fault() == HttpReplyReader::Fault::Malformed) {
        finish(Outcome::Malformed, reader.error());
    } else if (secure && secure->brokeProtocol()) {
        finish(Outcome::Malformed, connectionError());
    } else if (error == QAbstractSocket::SslHandshakeFailedError) {
        finish(Outcome::Insecure, connectionError());
    } else if (secured && error == QAbstractSocket::SslInternalError) {
        // After the handshake: bytes that are no TLS record of this
        // connection (a raw alert, say) or an alert of the other end.
        finish(Outcome::Malformed,
               QStringLiteral("the reply broke the TLS protocol: %1").arg(connectionError()));
    } else {
        finish(Outcome::Network, reader.failed() ? reader.error() : connectionError());
    }
}

QString HttpExchange::connectionError() const
{
    if (secure)
        return secure->errorString();
    return socket ? socket->errorString() : QString();
}

void HttpExchange::finish(Outcome outcome, const QString& reason)
{
    if (!end(outcome, reason))
        return;
    if (outcome != Outcome::Complete)
        pending.clear();
    emit finished();
}

}  // namespace ZEL
