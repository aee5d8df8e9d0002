#include "common/http/TlsContext.h"

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <ctime>

namespace ZEL {

namespace {

// The index of a connection's session key among its SSL object's data.
int sessionKeyIndex()
{
    static const int index = SSL_get_ex_new_index(
        0, nullptr, nullptr, nullptr,
        [](void*, void* key, CRYPTO_EX_DATA*, int, long, void*) {
            delete static_cast<QByteArray*>(key);
        });
    return index;
}

// The authorities Qt's default configuration names, each in DER; empty when
// it names none (then the system's are trusted: Qt's own rule, naming any
// turns the system's off).
QList<QByteArray> namedAuthorities()
{
    QList<QByteArray> named;
    for (const QSslCertificate& authority : QSslConfiguration::defaultConfiguration().caCertificates())
        named.append(authority.toDer());
    return named;
}

SSL_CTX* newContext(const QList<QByteArray>& authorities)
{
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (!context)
        return nullptr;
    if (SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1) {
        SSL_CTX_free(context);
        return nullptr;
    }
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION);
    // One record per write; a record without data (a ticket, a key update)
    // ends a read, so that one read never runs on while records keep coming.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_CTX_clear_mode(context, SSL_MODE_AUTO_RETRY);
    SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);

    if (authorities.isEmpty()) {
        SSL_CTX_set_default_verify_paths(context);
        return context;
    }
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    for (const QByteArray& der : authorities) {
        const auto* at = reinterpret_cast<const unsigned char*>(der.constData());
        if (X509* certificate = d2i_X509(nullptr, &at, der.size())) {
            X509_STORE_add_cert(store, certificate);
            X509_free(certificate);
        }
    }
    return context;
}

}  // namespace

std::shared_ptr<TlsContext> TlsContext::current(QString* error)
{
    static std::mutex lock;
    // Never destroyed: OpenSSL's own clean-up at the program's exit may run
    // before the destructors of statics made after it.
    static auto* const held = new std::shared_ptr<TlsContext>();
    static auto* const heldTrust = new QList<QByteArray>();

    const QList<QByteArray> trust = namedAuthorities();
    std::lock_guard<std::mutex> guard(lock);
    if (*held && trust == *heldTrust)
        return *held;
    ERR_clear_error();
    SSL_CTX* context = newContext(trust);
    if (!context) {
        if (error)
            *error = queuedError();
        ERR_clear_error();
        return nullptr;
    }
    held->reset(new TlsContext(context));
    *heldTrust = trust;
    return *held;
}

QString TlsContext::queuedError()
{
    char text[256] = {};
    ERR_error_string_n(ERR_peek_error(), text, sizeof text);
    return QString::fromLatin1(text);
}

TlsContext::TlsContext(SSL_CTX* made)
    : context(made)
{
    SSL_CTX_set_app_data(context, this);
    SSL_CTX_sess_set_new_cb(context, &TlsContext::onNewSession);
}

TlsContext::~TlsContext()
{
    for (auto& entry : sessions) {
        for (SSL_SESSION* session : entry.second)
            SSL_SESSION_free(session);
    }
    SSL_CTX_free(context);
}

SSL* TlsContext::newConnection(const QByteArray& sessionKey)
{
    SSL* ssl = SSL_new(context);
    if (!ssl)
        return nullptr;
    auto* key = new QByteArray(sessionKey);
    if (SSL_set_ex_data(ssl, sessionKeyIndex(), key) != 1) {
        delete key;
        SSL_free(ssl);
        return nullptr;
    }
    // Names are matched against subjectAltName only, never the subject.
    X509_VERIFY_PARAM_set_hostflags(
        SSL_get0_param(ssl), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS | X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
    if (SSL_SESSION* session = take(sessionKey)) {
        SSL_set_session(ssl, session);  // a new connection if the server declines
        SSL_SESSION_free(session);
    }
    return ssl;
}

int TlsContext::onNewSession(SSL* ssl, SSL_SESSION* session)
{
    auto* self = static_cast<TlsContext*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
    const auto* key = static_cast<const QByteArray*>(SSL_get_ex_data(ssl, sessionKeyIndex()));
    // Only a session whose server was found to be who it must be.
    if (!self || !key || SSL_get_verify_result(ssl) != X509_V_OK || !SSL_SESSION_is_resumable(session))
        return 0;
    self->keep(*key, session);
    return 1;  // the reference is ours now
}

void TlsContext::keep(const QByteArray& key, SSL_SESSION* session)
{
    std::lock_guard<std::mutex> guard(sessionsLock);
    auto found = sessions.find(key);
    if (found == sessions.end()) {
        if (int(keyOrder.size()) >= kKeys) {
            auto oldest = sessions.find(keyOrder.front());
            for (SSL_SESSION* dropped : oldest->second)
                SSL_SESSION_free(dropped);
            sessions.erase(oldest);
            keyOrder.pop_front();
        }
        found = sessions.emplace(key, std::deque<SSL_SESSION*>()).first;
        keyOrder.push_back(key);
    }
    found->second.push_back(session);
    if (int(found->second.size()) > kSessionsPerKey) {
        SSL_SESSION_free(found->second.front());
        found->second.pop_front();
    }
}

SSL_SESSION* TlsContext::take(const QByteArray& key)
{
    std::lock_guard<std::mutex> guard(sessionsLock);
    const auto found = sessions.find(key);
    if (found == sessions.end())
        return nullptr;
    auto& held = found->second;
    // Stale ones are dropped on the way (expired, say).
    while (!held.empty()) {
        SSL_SESSION* session = held.back();
        const bool resumable = SSL_SESSION_is_resumable(session)
                               && SSL_SESSION_get_time(session) + SSL_SESSION_get_timeout(session)
                                      > long(time(nullptr));
        if (!resumable) {
            held.pop_back();
            SSL_SESSION_free(session);
            continue;
        }
        // A TLS 1.3 ticket is used once (so that two connections cannot be
        // linked by it); an earlier version's session stays for the next.
        if (SSL_SESSION_get_protocol_version(session) == TLS1_3_VERSION)
            held.pop_back();
        else
            SSL_SESSION_up_ref(session);
        return session;
    }
    return nullptr;
}

}  // namespace ZEL
