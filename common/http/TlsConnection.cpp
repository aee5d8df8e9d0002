#include "common/http/TlsConnection.h"

#include "common/http/TlsContext.h"
#include "common/http/TlsWire.h"

#include <QHostAddress>
#include <QSocketNotifier>
#include <QUrl>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ZEL {

namespace {

// The most bytes encrypted in one write(): a few records, what waits on the
// wire when the system has no room for them.
constexpr qint64 kWriteBytes = 64 * 1024;
// The most records without data one read() takes before it gives control
// back to the event loop (the read notifier brings it back for the rest).
constexpr int kRecordsWithoutDataPerRead = 8;

// The port at the other end of descriptor fd; 0 when the system cannot tell.
int peerPort(int fd)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    return 0;
}

}  // namespace

TlsConnection::TlsConnection(int descriptor, const QString& host, QObject* parent)
    : QObject(parent)
    , fd(descriptor)
{
    if (fd < 0) {
        fail(QAbstractSocket::NetworkError, QStringLiteral("no connection"));
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    wire = std::make_unique<TlsWire>(fd);
    wakeHandshake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeHandshake < 0) {
        fail(QAbstractSocket::SocketResourceError, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // Off until the handshake ended: its thread alone touches the connection.
    readable = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    writable = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    readable->setEnabled(false);
    writable->setEnabled(false);
    connect(readable, &QSocketNotifier::activated, this, &TlsConnection::onReadable);
    connect(writable, &QSocketNotifier::activated, this, &TlsConnection::onWritable);
    handshaker = std::thread([this, host] {
        const HandshakeEnd end = handshake(host);
        // A connection closed meanwhile joined this thread first; the call
        // queued for it then goes nowhere.
        if (!stopHandshake)
            QMetaObject::invokeMethod(this, [this, end] { endHandshake(end); }, Qt::QueuedConnection);
    });
}

TlsConnection::HandshakeEnd TlsConnection::handshake(const QString& host)
{
    HandshakeEnd end;
    ERR_clear_error();
    context = TlsContext::current(&end.why);
    // Sessions are resumed only with the host named as now, on the same port.
    const QByteArray sessionKey = host.toUtf8() + ':' + QByteArray::number(peerPort(fd));
    ssl = context ? context->newConnection(sessionKey) : nullptr;
    BIO* bio = ssl ? wire->newBio() : nullptr;
    if (!bio) {
        end.code = QAbstractSocket::SslInternalError;
        if (end.why.isEmpty())
            end.why = TlsContext::queuedError();
        ERR_clear_error();
        return end;
    }
    SSL_set_bio(ssl, bio, bio);
    SSL_set_msg_callback(ssl, &TlsConnection::onMessage);
    SSL_set_msg_callback_arg(ssl, this);

    // The certificate must name the host: an address given as such by that
    // address, a name by that name (sent as the server name too).
    X509_VERIFY_PARAM* checks = SSL_get0_param(ssl);
    bool named = false;
    if (QHostAddress().setAddress(host)) {
        named = X509_VERIFY_PARAM_set1_ip_asc(checks, host.toLatin1().constData()) == 1;
    } else {
        const QByteArray ace = QUrl::toAce(host);
        named = !ace.isEmpty() && SSL_set_tlsext_host_name(ssl, ace.constData()) == 1
                && SSL_set1_host(ssl, ace.constData()) == 1;
    }
    if (!named) {
        end.why = QStringLiteral("the host %1 cannot be checked against a certificate").arg(host);
        ERR_clear_error();
        return end;
    }

    for (;;) {
        ERR_clear_error();
        errno = 0;
        const int result = SSL_connect(ssl);
        const int systemError = errno;
        const int sslError = result == 1 ? SSL_ERROR_NONE : SSL_get_error(ssl, result);
        const bool sent = wire->flush();
        if (wire->failure() != 0) {
            end.sslError = SSL_ERROR_SYSCALL;
            end.systemError = wire->failure();
            return end;
        }
        if (result == 1 && sent) {
            end.done = true;
            return end;
        }
        if (result != 1 && sslError != SSL_ERROR_WANT_READ && sslError != SSL_ERROR_WANT_WRITE) {
            end.sslError = sslError;
            end.systemError = systemError;
            end.queuedError = ERR_peek_error();
            ERR_clear_error();
            return end;
        }
        // Done but for bytes that wait for room: only room is waited for
        // (what the server sends meanwhile stays for the first read).
        const bool reading = result != 1 && sslError == SSL_ERROR_WANT_READ;
        if (!awaitDescriptor(reading, !sent || sslError == SSL_ERROR_WANT_WRITE))
            return end;  // closed: nobody hears of it
    }
}

bool TlsConnection::awaitDescriptor(bool reading, bool writing)
{
    const short events = short((reading ? POLLIN : 0) | (writing ? POLLOUT : 0));
    pollfd waits[2] = {{fd, events, 0}, {wakeHandshake, POLLIN, 0}};
    while (!stopHandshake) {
        const int n = ::poll(waits, 2, -1);
        if (n > 0 || (n < 0 && errno != EINTR))
            return !stopHandshake;
    }
    return false;
}

void TlsConnection::endHandshake(const HandshakeEnd& end)
{
    if (handshaker.joinable())
        handshaker.join();
    if (state != State::Handshaking)
        return;
    if (!end.done) {
        if (!end.why.isEmpty())
            fail(end.code, end.why);
        else
            failOn(end.sslError, end.systemError, true, end.queuedError);
        return;
    }
    state = State::Encrypted;
    messagesWithoutData = 0;
    readable->setEnabled(true);
    emit encrypted();
}

TlsConnection::~TlsConnection()
{
    close();
}

void TlsConnection::onMessage(int writing, int, int type, const void* bytes, size_t size, SSL*,
                              void* self)
{
    auto* connection = static_cast<TlsConnection*>(self);
    if (writing || !connection)
        return;
    const auto* at = static_cast<const unsigned char*>(bytes);
    if (type == SSL3_RT_ALERT && size >= 2) {
        connection->alertReceived = at[0] << 8 | at[1];
        ++connection->messagesWithoutData;
    } else if (type == SSL3_RT_HANDSHAKE && connection->state == State::Encrypted) {
        ++connection->messagesWithoutData;
    }
}

bool TlsConnection::sendWaiting()
{
    // The notifier, once on, stays on until onWritable(): a writer may wait
    // for the readyWrite() it brings.
    if (wire->flush())
        return true;
    if (wire->failure() != 0)
        return false;
    if (writable)
        writable->setEnabled(true);
    return true;
}

qint64 TlsConnection::bytesToWrite() const
{
    return wire ? wire->waiting() : 0;
}

qint64 TlsConnection::write(const char* data, qint64 size)
{
    if (state == State::Failed || state == State::Closed)
        return -1;
    if (state != State::Encrypted || size <= 0 || writeWaitsForRead)
        return 0;
    // Nothing new is encrypted while the last records still wait for room.
    if (!wire->flush()) {
        if (wire->failure() != 0) {
            failWriting(SSL_ERROR_SYSCALL, wire->failure());
            return -1;
        }
        writable->setEnabled(true);
        return 0;
    }
    ERR_clear_error();
    size_t written = 0;
    errno = 0;
    const int result = SSL_write_ex(ssl, data, size_t(std::min(size, kWriteBytes)), &written);
    const int systemError = errno;
    if (result == 1) {
        messagesWithoutData = 0;
        if (!sendWaiting()) {
            // The bytes are taken (OpenSSL encrypted them), but the system
            // refused them: the connection is broken all the same.
            failWriting(SSL_ERROR_SYSCALL, wire->failure());
            return -1;
        }
        return qint64(written);
    }
    const int sslError = SSL_get_error(ssl, result);
    if (sslError == SSL_ERROR_WANT_WRITE) {
        writable->setEnabled(true);
        return 0;
    }
    if (sslError == SSL_ERROR_WANT_READ) {
        writeWaitsForRead = true;
        return 0;
    }
    failWriting(sslError, systemError);
    return -1;
}

void TlsConnection::failWriting(int sslError, int systemError)
{
    readableAfterFailure = true;
    failOn(sslError, systemError, false, ERR_peek_error());
}

QByteArray TlsConnection::read(qint64 maxSize)
{
    QByteArray out;
    const bool draining = state == State::Failed && readableAfterFailure;
    if ((state != State::Encrypted && !draining) || maxSize <= 0)
        return out;
    out.resize(int(maxSize));
    qint64 got = 0;
    int recordsWithoutData = 0;
    while (got < maxSize) {
        ERR_clear_error();
        size_t n = 0;
        errno = 0;
        const qint64 readBefore = wire->bytesRead();
        const int result = SSL_read_ex(ssl, out.data() + got, size_t(maxSize - got), &n);
        const int systemError = errno;
        // What the read had to answer (a key update) goes out behind the
        // request's records; a refusal of the system shows in the next write.
        if (!draining)
            sendWaiting();
        if (result == 1) {
            got += qint64(n);
            messagesWithoutData = 0;
            continue;
        }
        const int sslError = SSL_get_error(ssl, result);
        if (messagesWithoutData > kMaxMessagesWithoutData) {
            protocolBroken = true;
            readableAfterFailure = false;
            fail(QAbstractSocket::SslInternalError,
                 QStringLiteral("the other end sent more than %1 TLS messages in a row without data")
                     .arg(kMaxMessagesWithoutData));
            break;
        }
        // A record without data (a ticket, a key update) was taken: more
        // may follow at once, but only a few in one call.
        const bool tookRecord = sslError == SSL_ERROR_WANT_READ && wire->bytesRead() > readBefore;
        if (tookRecord && (draining || ++recordsWithoutData < kRecordsWithoutDataPerRead))
            continue;
        if (draining) {
            readableAfterFailure = false;  // all there was is read
        } else if (sslError == SSL_ERROR_WANT_WRITE) {
            readWaitsForWrite = true;
            writable->setEnabled(true);
        } else if (sslError != SSL_ERROR_WANT_READ) {
            failOn(sslError, systemError, false, ERR_peek_error());
        }
        break;
    }
    out.resize(int(got));
    return out;
}

bool TlsConnection::hasPendingBytes() const
{
    if (state == State::Failed)
        return readableAfterFailure;
    return state == State::Encrypted && SSL_pending(ssl) > 0;
}

void TlsConnection::onReadable()
{
    if (state != State::Encrypted)
        return;
    if (writeWaitsForRead) {
        // Whatever the write waited for is read with the reply's bytes.
        writeWaitsForRead = false;
        QMetaObject::invokeMethod(this, &TlsConnection::readyWrite, Qt::QueuedConnection);
    }
    emit readyRead();
}

void TlsConnection::onWritable()
{
    if (!wire->flush()) {
        if (wire->failure() == 0)
            return;  // the notifier stays on until all went
        writable->setEnabled(false);
        if (state == State::Encrypted)
            failWriting(SSL_ERROR_SYSCALL, wire->failure());
        return;
    }
    writable->setEnabled(false);
    if (state != State::Encrypted)
        return;
    if (readWaitsForWrite) {
        // What the read had to send first went.
        readWaitsForWrite = false;
        QMetaObject::invokeMethod(this, &TlsConnection::readyRead, Qt::QueuedConnection);
    }
    emit readyWrite();
}

void TlsConnection::failOn(int sslError, int systemError, bool inHandshake, unsigned long top)
{
    const int reason = ERR_GET_LIB(top) == ERR_LIB_SSL ? ERR_GET_REASON(top) : 0;
    if (sslError == SSL_ERROR_ZERO_RETURN) {
        fail(QAbstractSocket::RemoteHostClosedError, QStringLiteral("the other end closed the connection"));
    } else if (sslError == SSL_ERROR_SYSCALL && top == 0) {
        if (systemError == 0 || systemError == ECONNRESET || systemError == EPIPE) {
            fail(QAbstractSocket::RemoteHostClosedError,
                 systemError == 0 ? QStringLiteral("the other end closed the connection")
                                  : QString::fromLocal8Bit(std::strerror(systemError)));
        } else {
            fail(QAbstractSocket::NetworkError, QString::fromLocal8Bit(std::strerror(systemError)));
        }
    } else if (reason == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
        // A close without TLS's own close: anyone on the way can cause it,
        // so it never marks a whole reply (the caller goes by its framing).
        fail(QAbstractSocket::RemoteHostClosedError,
             QStringLiteral("the connection was closed without the TLS close"));
    } else if (inHandshake && SSL_get_verify_result(ssl) != X509_V_OK) {
        fail(QAbstractSocket::SslHandshakeFailedError,
             QString::fromLatin1(X509_verify_cert_error_string(SSL_get_verify_result(ssl))));
    } else if (reason >= SSL_AD_REASON_OFFSET && alertReceived >= 0) {
        // The other end ended the connection with an alert: told by its name.
        const QString why = QStringLiteral("the other end ended the connection with the TLS alert \"%1\"")
                                .arg(QString::fromLatin1(SSL_alert_desc_string_long(alertReceived)));
        fail(inHandshake ? QAbstractSocket::SslHandshakeFailedError : QAbstractSocket::NetworkError,
             why);
    } else {
        char text[256] = {};
        ERR_error_string_n(top, text, sizeof text);
        fail(inHandshake ? QAbstractSocket::SslHandshakeFailedError : QAbstractSocket::SslInternalError,
             QString::fromLatin1(text));
    }
}

void TlsConnection::fail(QAbstractSocket::SocketError code, const QString& why)
{
    if (state == State::Failed || state == State::Closed)
        return;
    state = State::Failed;
    error = why;
    if (readable)
        readable->setEnabled(false);
    if (writable)
        writable->setEnabled(false);
    QMetaObject::invokeMethod(
        this, [this, code] { emit failed(code); }, Qt::QueuedConnection);
}

void TlsConnection::close()
{
    if (handshaker.joinable()) {
        // The handshake's thread leaves its wait at once, or ends the step
        // it is in (a key's making at most).
        stopHandshake = true;
        const quint64 one = 1;
        if (::write(wakeHandshake, &one, sizeof one) < 0) {
            // A counter that cannot take one more holds one already.
        }
        handshaker.join();
    }
    if (wakeHandshake >= 0)
        ::close(wakeHandshake);
    wakeHandshake = -1;
    delete readable;
    readable = nullptr;
    delete writable;
    writable = nullptr;
    readableAfterFailure = false;
    if (ssl) {
        if (state == State::Encrypted) {
            ERR_clear_error();
            SSL_shutdown(ssl);  // one try: a close never waits
            wire->flush();
        }
        SSL_free(ssl);
        ssl = nullptr;
    }
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (state != State::Failed)
        state = State::Closed;
    ERR_clear_error();
}

}  // namespace ZEL
