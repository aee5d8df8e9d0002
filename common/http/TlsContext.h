#pragma once

#include <QByteArray>
#include <QString>

#include <deque>
#include <map>
#include <memory>
#include <mutex>

struct ssl_ctx_st;
struct ssl_st;
struct ssl_session_st;

namespace ZEL {

// What every TLS connection of the process shares: the settings, the store
// of trusted authorities (read once, not for each connection: the system's
// bundle holds well over a hundred certificates) and the sessions to resume.
//
// Trust: the authorities Qt's default TLS configuration names where the
// program or a test set them (QSslConfiguration::setDefaultConfiguration),
// else the system's, as for Qt's own TLS sockets. When they change, the next
// connection gets a context of its own, and the sessions of the earlier one
// are never offered again.
//
// Every connection asks a certificate that chains to a trusted authority
// and names the host in its subjectAltName (its subject's common name is
// never taken for a name, as browsers do); TLS 1.2 or later, no
// renegotiation, no compression.
//
// Sessions: a server's session is resumed only on a later connection to the
// same host name (or address) and port, with the same trust. A TLS 1.3
// ticket is used once. Safe to use from any thread.
class TlsContext {
public:
    // The context for a connection made now; null when OpenSSL cannot make
    // one (error then says why).
    static std::shared_ptr<TlsContext> current(QString* error = nullptr);
    // OpenSSL's words for the error at the top of this thread's queue,
    // which is left there.
    static QString queuedError();

    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    // A connection of this context (freed with SSL_free), that offers a
    // session held for sessionKey ("host:port") and keeps the session the
    // server gives it there; null when OpenSSL cannot make one.
    ssl_st* newConnection(const QByteArray& sessionKey);

    // The most sessions held for one key, and keys held.
    static constexpr int kSessionsPerKey = 4;
    static constexpr int kKeys = 64;

private:
    explicit TlsContext(ssl_ctx_st* context);
    static int onNewSession(ssl_st* ssl, ssl_session_st* session);
    void keep(const QByteArray& key, ssl_session_st* session);
    // A session to offer for key, or null; the caller holds a reference.
    ssl_session_st* take(const QByteArray& key);

    ssl_ctx_st* context;
    std::mutex sessionsLock;
    std::map<QByteArray, std::deque<ssl_session_st*>> sessions;  // newest last
    std::deque<QByteArray> keyOrder;  // oldest first
};

}  // namespace ZEL
