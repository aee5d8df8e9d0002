#include "common/http/TlsConnection.h"

#include <QHostAddress>
#include <QList>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ZEL {

namespace {

// ---- A BIO on the socket that never raises SIGPIPE: a write to a
// connection the other end dropped fails with EPIPE instead of ending the
// program. Its data is the descriptor; BIO_FLAGS_IN_EOF marks the end read.

int descriptorOf(BIO* bio)
{
    return int(reinterpret_cast<std::intptr_t>(BIO_get_data(bio)));
}

int socketWrite(BIO* bio, const char* data, size_t size, size_t* written)
{
    BIO_clear_retry_flags(bio);
    ssize_t n;
    do {
        n = ::send(descriptorOf(bio), data, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n >= 0) {
        *written = size_t(n);
        return 1;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        BIO_set_retry_write(bio);
    return 0;
}

int socketRead(BIO* bio, char* data, size_t size, size_t* got)
{
    BIO_clear_retry_flags(bio);
    ssize_t n;
    do {
        n = ::recv(descriptorOf(bio), data, size, 0);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        *got = size_t(n);
        return 1;
    }
    if (n == 0)
        BIO_set_flags(bio, BIO_FLAGS_IN_EOF);
    else if (errno == EAGAIN || errno == EWOULDBLOCK)
        BIO_set_retry_read(bio);
    return 0;
}

long socketControl(BIO* bio, int command, long, void*)
{
    switch (command) {
    case BIO_CTRL_FLUSH:
        return 1;
    case BIO_CTRL_EOF:
        return BIO_test_flags(bio, BIO_FLAGS_IN_EOF) != 0;
    default:
        return 0;
    }
}

int socketCreate(BIO* bio)
{
    BIO_set_init(bio, 1);
    return 1;
}

const BIO_METHOD* socketMethod()
{
    static BIO_METHOD* const method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR,
                                     "tarvo socket");
        BIO_meth_set_write_ex(m, socketWrite);
        BIO_meth_set_read_ex(m, socketRead);
        BIO_meth_set_ctrl(m, socketControl);
        BIO_meth_set_create(m, socketCreate);
        return m;
    }();
    return method;
}

// ---- Trust.

// A context for one connection: the authorities Qt's default configuration
// names, or the system's where it names none (Qt's own rule: naming any
// turns the system's off).
SSL_CTX* newContext()
{
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (!context)
        return nullptr;
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION);
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    const QList<QSslCertificate> authorities
        = QSslConfiguration::defaultConfiguration().caCertificates();
    if (authorities.isEmpty()) {
        SSL_CTX_set_default_verify_paths(context);
        return context;
    }
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    for (const QSslCertificate& authority : authorities) {
        const QByteArray der = authority.toDer();
        const auto* at = reinterpret_cast<const unsigned char*>(der.constData());
        if (X509* certificate = d2i_X509(nullptr, &at, der.size())) {
            X509_STORE_add_cert(store, certificate);
            X509_free(certificate);
        }
    }
    return context;
}

// OpenSSL's words for the error at the top of its queue.
QString queuedError()
{
    char text[256] = {};
    ERR_error_string_n(ERR_peek_error(), text, sizeof text);
    return QString::fromLatin1(text);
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
    SSL_CTX* context = newContext();
    ssl = context ? SSL_new(context) : nullptr;
    SSL_CTX_free(context);  // the connection holds its own reference
    BIO* bio = ssl ? BIO_new(socketMethod()) : nullptr;
    if (!bio) {
        fail(QAbstractSocket::SslInternalError, queuedError());
        return;
    }
    BIO_set_data(bio, reinterpret_cast<void*>(std::intptr_t(fd)));
    SSL_set_bio(ssl, bio, bio);

    // The certificate must name the host: an address given as such by that
    // address, a name by that name (sent as the server name too).
    X509_VERIFY_PARAM* checks = SSL_get0_param(ssl);
    X509_VERIFY_PARAM_set_hostflags(checks, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    bool named = false;
    if (QHostAddress().setAddress(host)) {
        named = X509_VERIFY_PARAM_set1_ip_asc(checks, host.toLatin1().constData()) == 1;
    } else {
        const QByteArray ace = QUrl::toAce(host);
        named = !ace.isEmpty() && SSL_set_tlsext_host_name(ssl, ace.constData()) == 1
                && SSL_set1_host(ssl, ace.constData()) == 1;
    }
    if (!named) {
        fail(QAbstractSocket::SslHandshakeFailedError,
             QStringLiteral("the host %1 cannot be checked against a certificate").arg(host));
        return;
    }

    readable = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    writable = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    writable->setEnabled(false);
    connect(readable, &QSocketNotifier::activated, this, &TlsConnection::onReadable);
    connect(writable, &QSocketNotifier::activated, this, &TlsConnection::onWritable);
    // Begun from the event loop: on a fast line the whole handshake may
    // complete in the first call, and encrypted() must find its receivers.
    QMetaObject::invokeMethod(this, &TlsConnection::handshake, Qt::QueuedConnection);
}

TlsConnection::~TlsConnection()
{
    close();
}

void TlsConnection::handshake()
{
    if (state != State::Handshaking)
        return;
    ERR_clear_error();
    errno = 0;
    const int result = SSL_connect(ssl);
    const int systemError = errno;
    if (result == 1) {
        state = State::Encrypted;
        emit encrypted();
        return;
    }
    const int sslError = SSL_get_error(ssl, result);
    if (sslError == SSL_ERROR_WANT_READ)
        return;  // the read notifier is always on
    if (sslError == SSL_ERROR_WANT_WRITE) {
        writable->setEnabled(true);
        return;
    }
    failOn(sslError, systemError, true);
}

qint64 TlsConnection::write(const char* data, qint64 size)
{
    if (state == State::Failed || state == State::Closed)
        return -1;
    if (state != State::Encrypted || size <= 0 || writeWaitsForRead)
        return 0;
    ERR_clear_error();
    size_t written = 0;
    errno = 0;
    const int result = SSL_write_ex(ssl, data, size_t(size), &written);
    const int systemError = errno;
    if (result == 1)
        return qint64(written);
    const int sslError = SSL_get_error(ssl, result);
    if (sslError == SSL_ERROR_WANT_WRITE) {
        writable->setEnabled(true);
        return 0;
    }
    if (sslError == SSL_ERROR_WANT_READ) {
        writeWaitsForRead = true;
        return 0;
    }
    // What the other end sent before the connection failed (an early
    // answer to the request, then a reset) is still read.
    readableAfterFailure = true;
    failOn(sslError, systemError, false);
    return -1;
}

QByteArray TlsConnection::read(qint64 maxSize)
{
    QByteArray out;
    const bool draining = state == State::Failed && readableAfterFailure;
    if ((state != State::Encrypted && !draining) || maxSize <= 0)
        return out;
    out.resize(int(maxSize));
    qint64 got = 0;
    while (got < maxSize) {
        ERR_clear_error();
        size_t n = 0;
        errno = 0;
        const int result = SSL_read_ex(ssl, out.data() + got, size_t(maxSize - got), &n);
        const int systemError = errno;
        if (result == 1) {
            got += qint64(n);
            continue;
        }
        const int sslError = SSL_get_error(ssl, result);
        if (draining) {
            readableAfterFailure = false;  // all there was is read
        } else if (sslError == SSL_ERROR_WANT_WRITE) {
            readWaitsForWrite = true;
            writable->setEnabled(true);
        } else if (sslError != SSL_ERROR_WANT_READ) {
            failOn(sslError, systemError, false);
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
    if (state == State::Handshaking) {
        handshake();
        return;
    }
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
    writable->setEnabled(false);
    if (state == State::Handshaking) {
        handshake();
        return;
    }
    if (state != State::Encrypted)
        return;
    if (readWaitsForWrite) {
        // What the read had to send first (a key update's answer) went.
        readWaitsForWrite = false;
        QMetaObject::invokeMethod(this, &TlsConnection::readyRead, Qt::QueuedConnection);
    }
    emit readyWrite();
}

void TlsConnection::failOn(int sslError, int systemError, bool inHandshake)
{
    const unsigned long top = ERR_peek_error();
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
    } else if (ERR_GET_LIB(top) == ERR_LIB_SSL
               && ERR_GET_REASON(top) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
        // A close without TLS's own close: anyone on the way can cause it,
        // so it never marks a whole reply (the caller goes by its framing).
        fail(QAbstractSocket::RemoteHostClosedError,
             QStringLiteral("the connection was closed without the TLS close"));
    } else if (inHandshake) {
        const long verified = SSL_get_verify_result(ssl);
        fail(QAbstractSocket::SslHandshakeFailedError,
             verified != X509_V_OK ? QString::fromLatin1(X509_verify_cert_error_string(verified))
                                   : queuedError());
    } else {
        fail(QAbstractSocket::SslInternalError, queuedError());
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
    delete readable;
    readable = nullptr;
    delete writable;
    writable = nullptr;
    readableAfterFailure = false;
    if (ssl) {
        if (state == State::Encrypted) {
            ERR_clear_error();
            SSL_shutdown(ssl);  // one try: a close never waits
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
