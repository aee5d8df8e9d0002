/*
 * A loopback TLS server for tests that runs one script per accepted connection. The constructor
 * builds an OpenSSL context from the options, binds a listener to a port the system picks, and
 * starts an acceptor thread. That thread gives each connection a worker thread, which handshakes
 * and hands the script a TlsPeer wrapping the SSL. Workers and the message callback bump the
 * counts of handshakes, resumptions and received key updates. The destructor sets stopping, shuts
 * the listener so accept returns, joins the acceptor, then shuts every open connection so blocking
 * script calls return before the workers are joined.
 */
#include "TlsScriptServer.h"

#include <QList>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <csignal>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QByteArray tlsPath(const char* name)
{
    return qgetenv("TARVO_TEST_DATA") + "/tls/" + name;
}

// A write to a client that went away raises SIGPIPE in the thread that
// wrote; held back in the server's threads, it never ends the test.
void holdBackBrokenPipes()
{
    // The mask applies only to the calling thread, so the acceptor and each worker call this for
    // themselves.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace

TlsPeer::TlsPeer(SSL* connection, const std::atomic<bool>& serverStopping)
    : ssl(connection)
    , stopping(serverStopping)
{
}

QByteArray TlsPeer::readHead()
{
    char piece[4096];
    // Bytes past the blank line stay in buffered for readBody. On a close or error this returns
    // empty and keeps what it read.
    while (!buffered.contains("\r\n\r\n")) {
        const int n = SSL_read(ssl, piece, sizeof piece);
        if (n <= 0)
            return {};
        buffered.append(piece, n);
    }
    // E.g. "GET / HTTP/1.1\r\n\r\nab": indexOf gives 14, end is 18, the head is 18 bytes and "ab"
    // stays buffered.
    const int end = buffered.indexOf("\r\n\r\n") + 4;
    const QByteArray head = buffered.left(end);
    buffered.remove(0, end);
    return head;
}

qint64 TlsPeer::contentLength(const QByteArray& head)
{
    // Matched without regard to case. mid(15) skips "content-length:" and trimmed drops the spaces
    // and the '\r'. With no such line the length is 0.
    for (const QByteArray& line : head.split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            return line.mid(15).trimmed().toLongLong();
    }
    return 0;
}

bool TlsPeer::readBody(qint64 size, int pieceBytes, int pauseMs,
                       const std::function<void(qint64)>& afterPiece, QByteArray* into)
{
    // Body bytes readHead already buffered count first. afterPiece runs only for later pieces,
    // with a total that includes them.
    qint64 got = std::min<qint64>(size, buffered.size());
    if (into)
        into->append(buffered.left(int(got)));
    buffered.remove(0, int(got));
    QByteArray piece(pieceBytes, '\0');
    while (got < size) {
        // Never asks for more than the body's rest, so whatever follows the body stays unread.
        const int n = SSL_read(ssl, piece.data(), int(std::min<qint64>(pieceBytes, size - got)));
        if (n <= 0)
            return false;
        if (into)
            into->append(piece.constData(), n);
        got += n;
        if (afterPiece)
            afterPiece(got);
        if (pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return true;
}

bool TlsPeer::write(const QByteArray& bytes)
{
    // An empty write succeeds without a call. A count short of the whole size is false.
    return bytes.isEmpty() || SSL_write(ssl, bytes.constData(), bytes.size()) == bytes.size();
}

bool TlsPeer::updateKeys(bool requested)
{
    // SSL_key_update only schedules the update; SSL_do_handshake sends it now.
    return SSL_key_update(ssl, requested ? SSL_KEY_UPDATE_REQUESTED : SSL_KEY_UPDATE_NOT_REQUESTED) == 1
           && SSL_do_handshake(ssl) == 1;
}

bool TlsPeer::sendTicket()
{
    // stopping is checked first so a script's endless ticket loop ends once the server is being
    // destroyed.
    return !stopping && SSL_new_session_ticket(ssl) == 1 && SSL_do_handshake(ssl) == 1;
}

bool TlsPeer::renegotiate()
{
    // The one-byte read drives the renegotiation with the client. It is true only if data arrives
    // after it.
    if (SSL_renegotiate(ssl) != 1 || SSL_do_handshake(ssl) != 1)
        return false;
    char byte;
    return SSL_read(ssl, &byte, 1) > 0;
}

void TlsPeer::readToTheEnd()
{
    char piece[4096];
    // Keeps the connection open until the client ends it or the destructor shuts it.
    while (SSL_read(ssl, piece, sizeof piece) > 0) {
    }
}

void TlsPeer::closeNotify()
{
    SSL_shutdown(ssl);
}

TlsScriptServer::TlsScriptServer(Script s)
    : TlsScriptServer(std::move(s), Options())
{
}

TlsScriptServer::TlsScriptServer(Script s, const Options& options)
    : script(std::move(s))
{
    // Every failure leaves problem set and returns before any thread starts.
    context = SSL_CTX_new(TLS_server_method());
    if (!context || SSL_CTX_use_certificate_chain_file(context, tlsPath(options.certificate)) != 1
        || SSL_CTX_use_PrivateKey_file(context, tlsPath(options.key), SSL_FILETYPE_PEM) != 1) {
        problem = QStringLiteral("the certificate %1 cannot be used").arg(options.certificate);
        return;
    }
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    if (options.maxVersion != 0)
        SSL_CTX_set_max_proto_version(context, options.maxVersion);
    // With 0, no tickets follow a TLS 1.3 handshake, so only those a script sends arrive.
    SSL_CTX_set_num_tickets(context, size_t(options.tickets));
    if (options.groups && SSL_CTX_set1_groups_list(context, options.groups) != 1) {
        problem = QStringLiteral("the groups %1 cannot be used").arg(options.groups);
        return;
    }
    SSL_CTX_set_msg_callback(context, &TlsScriptServer::onMessage);
    SSL_CTX_set_msg_callback_arg(context, this);

    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Set on the listener before listen, so accepted sockets inherit it.
    if (options.receiveBufferBytes > 0) {
        // Taken on by every connection accepted.
        ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &options.receiveBufferBytes,
                     sizeof options.receiveBufferBytes);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0
        || ::listen(listener, 16) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        problem = QStringLiteral("no port to listen on");
        return;
    }
    // Binding to port 0 lets the system choose; getsockname reads the choice back.
    listeningPort = ntohs(address.sin_port);
    acceptor = std::thread([this] { acceptLoop(); });
}

TlsScriptServer::~TlsScriptServer()
{
    stopping = true;
    if (listener >= 0)
        ::shutdown(listener, SHUT_RDWR);  // accept() returns
    if (acceptor.joinable())
        acceptor.join();
    {
        std::lock_guard<std::mutex> guard(lock);
        for (int fd : open)
            ::shutdown(fd, SHUT_RDWR);  // a script's blocking call returns
    }
    for (std::thread& worker : workers)
        worker.join();
    if (listener >= 0)
        ::close(listener);
    SSL_CTX_free(context);
}

QString TlsScriptServer::base() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(listeningPort);
}

void TlsScriptServer::acceptLoop()
{
    holdBackBrokenPipes();
    while (!stopping) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        std::lock_guard<std::mutex> guard(lock);
        // Checked again under the lock, so a connection accepted while the destructor runs is
        // closed instead of getting a worker after the destructor has shut the open ones.
        if (stopping) {
            ::close(fd);
            return;
        }
        open.push_back(fd);
        workers.emplace_back([this, fd] { serve(fd); });
    }
}

void TlsScriptServer::serve(int fd)
{
    holdBackBrokenPipes();
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, fd);
    // A failed handshake runs no script and counts nothing.
    if (SSL_accept(ssl) == 1) {
        ++handshakeCount;
        if (SSL_session_reused(ssl))
            ++resumedCount;
        TlsPeer peer(ssl, stopping);
        script(peer);
    }
    SSL_free(ssl);
    ERR_clear_error();
    // Removed under the lock so the destructor never shuts a descriptor already closed here.
    std::lock_guard<std::mutex> guard(lock);
    open.remove(fd);
    ::close(fd);
}

void TlsScriptServer::onMessage(int writing, int, int type, const void* bytes, size_t size, SSL*,
                                void* self)
{
    const auto* at = static_cast<const unsigned char*>(bytes);
    // writing 0 means received; the first byte of a handshake message is its type.
    if (!writing && type == SSL3_RT_HANDSHAKE && size > 0 && at[0] == SSL3_MT_KEY_UPDATE)
        ++static_cast<TlsScriptServer*>(self)->keyUpdateCount;
}
