#pragma once

// A TLS server on OpenSSL for the tests of the program's own TLS: listens on
// a free loopback port and runs the test's script on each connection, in a
// thread of its own with blocking calls, so that it goes on however busy the
// client's thread is. It does what Qt's server socket cannot: key updates
// (asked for or not), tickets without end, a renegotiation, each at any
// point of an exchange.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

struct ssl_ctx_st;
struct ssl_st;

// The server's end of one connection, handshake done.
class TlsPeer {
public:
    TlsPeer(ssl_st* ssl, const std::atomic<bool>& serverStopping);

    // The request's head up to its blank line; empty when the connection
    // ended first. What came after it waits for readBody().
    QByteArray readHead();
    // The head's Content-Length; 0 when it has none.
    static qint64 contentLength(const QByteArray& head);
    // Reads size bytes of the body pieceBytes at a time, with pauseMs after
    // each piece (a slow line), calling afterPiece with the bytes read so
    // far after each; false when the connection ended first.
    bool readBody(qint64 size, int pieceBytes, int pauseMs,
                  const std::function<void(qint64)>& afterPiece = {}, QByteArray* into = nullptr);
    bool write(const QByteArray& bytes);
    // Sends a key update at once, asking the client for one of its own when
    // requested.
    bool updateKeys(bool requested);
    // Sends one more session ticket at once; false once the connection
    // failed or the server stops.
    bool sendTicket();
    // Asks the client (TLS 1.2) for a new handshake and reads its answer:
    // false once the connection failed (the server's alert went out).
    bool renegotiate();
    // Reads what the client still sends until it closes the connection.
    void readToTheEnd();
    // Sends TLS's close (close_notify).
    void closeNotify();

    ssl_st* ssl;

private:
    const std::atomic<bool>& stopping;
    QByteArray buffered;  // read past the head
};

class TlsScriptServer {
public:
    using Script = std::function<void(TlsPeer&)>;

    struct Options {
        // Files of tests/data/tls.
        const char* certificate = "localhost.pem";
        const char* key = "localhost.key";
        int maxVersion = 0;   // e.g. TLS1_2_VERSION; 0: the newest
        int tickets = 2;      // sent after each handshake (TLS 1.3)
        int receiveBufferBytes = 0;  // kept this small; 0: the system's default
        const char* groups = nullptr;  // the only key exchange groups taken, e.g. "ffdhe8192"
    };

    explicit TlsScriptServer(Script script);
    TlsScriptServer(Script script, const Options& options);
    // Ends every connection still open and waits for the scripts to return.
    ~TlsScriptServer();
    TlsScriptServer(const TlsScriptServer&) = delete;
    TlsScriptServer& operator=(const TlsScriptServer&) = delete;

    // Empty when the server listens; else why not.
    QString setupError() const { return problem; }
    // e.g. "https://127.0.0.1:40123".
    QString base() const;
    quint16 port() const { return listeningPort; }

    // Connections whose handshake completed, and of those how many resumed
    // a session.
    int handshakes() const { return handshakeCount; }
    int resumed() const { return resumedCount; }
    // Key updates the clients sent.
    int keyUpdatesReceived() const { return keyUpdateCount; }

private:
    void acceptLoop();
    void serve(int fd);
    static void onMessage(int writing, int version, int type, const void* bytes, size_t size,
                          ssl_st* ssl, void* self);

    Script script;
    ssl_ctx_st* context = nullptr;
    int listener = -1;
    quint16 listeningPort = 0;
    QString problem;
    std::atomic<bool> stopping{false};
    std::atomic<int> handshakeCount{0};
    std::atomic<int> resumedCount{0};
    std::atomic<int> keyUpdateCount{0};
    std::thread acceptor;
    std::mutex lock;  // guards the two below
    std::list<std::thread> workers;
    std::list<int> open;  // descriptors of connections being served
};
