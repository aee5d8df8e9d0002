#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class QSocketNotifier;

struct ssl_st;

namespace ZEL {

class TlsContext;
class TlsWire;

// The client's end of a TLS connection on a TCP connection already made,
// run on the event loop without ever blocking it.
//
// OpenSSL reads and writes the descriptor itself: a byte handed to write()
// is encrypted straight into the record the system takes (only the tail of
// a record the system has no room for waits in this process, see TlsWire;
// Qt's TLS socket copies each byte three more times), and a reply is
// decrypted only as the caller asks for it, a record at a time, so what
// arrives waits in the system until the caller has room.
//
// Trust: the other end must show a certificate that chains to a trusted
// authority and names the host (a name, or an address given as such) in
// its subjectAltName, or the handshake fails and nothing is written; see
// TlsContext for the authorities, the settings and the sessions resumed.
//
// The messages TLS 1.3 sends after the handshake are taken as they come: a
// key update is answered (also while a record of the request waits for room),
// tickets are kept for the next connection. Each read() does a bounded amount
// of work, so that the event loop turns however fast records come, and a run
// of more than kMaxMessagesWithoutData such messages with no data either way
// between ends the connection (brokeProtocol()).
class TlsConnection : public QObject {
    Q_OBJECT
public:
    // The most messages without data (tickets, key updates, warnings) taken
    // in a row with no data read or written between.
    static constexpr int kMaxMessagesWithoutData = 64;

    // Takes descriptor, a connected TCP socket (non-blocking from here on,
    // closed here in every case), and begins the handshake for host. The
    // handshake runs in a thread of its own (reading the trusted
    // authorities the first time, making keys of a group the server insists
    // on, checking its certificates can each take a good part of a second);
    // every signal comes from the event loop of the connection's thread.
    TlsConnection(int descriptor, const QString& host, QObject* parent = nullptr);
    ~TlsConnection() override;

    bool isEncrypted() const { return state == State::Encrypted; }
    // The connection's descriptor; -1 once closed.
    int descriptor() const { return fd; }

    // Encrypts the first bytes of data, a record or a few, once the system
    // took all that was written before, and returns how many of its bytes
    // that was: 0 before encrypted() and while the system is full
    // (readyWrite() follows when it has room), -1 once the connection
    // failed. The bytes taken are the connection's: the caller goes on with
    // the rest, as from any other stream.
    qint64 write(const char* data, qint64 size);
    // Encrypted bytes that wait in this process for room in the system: the
    // tail of the last records written, and small messages of TLS's own.
    qint64 bytesToWrite() const;
    // At most maxSize bytes of the reply, decrypted now from what the system
    // holds; empty when nothing more has come. An end met here is told by
    // failed() after this returns. After a failed write it still gives what
    // the other end sent before the connection broke (an early answer),
    // until it gives nothing.
    QByteArray read(qint64 maxSize);
    // Bytes may wait for read() that no readyRead() will announce: decrypted
    // ones, or after a failed write what arrived before it.
    bool hasPendingBytes() const;
    // Closes the connection; when it is encrypted and whole, the other end
    // is told first that it ends (close_notify). During the handshake its
    // thread is stopped first (at once while it waits; after the step it is
    // in otherwise), and no signal follows.
    void close();
    // Why it failed, for failed().
    QString errorString() const { return error; }
    // It failed because the other end broke TLS's rules in a way the bounds
    // here catch (messages without data without end): the reply is not to be
    // trusted, rather than cut.
    bool brokeProtocol() const { return protocolBroken; }

signals:
    // The handshake succeeded: the other end is who it must be.
    void encrypted();
    // Bytes of the reply may be waiting for read().
    void readyRead();
    // The system has room for more of the request.
    void readyWrite();
    // The connection ended: RemoteHostClosedError when the other end closed
    // or reset it, SslHandshakeFailedError when the handshake was refused
    // (an untrusted certificate among others), another error otherwise. The
    // connection takes no more bytes either way.
    void failed(QAbstractSocket::SocketError error);

private:
    enum class State { Handshaking, Encrypted, Failed, Closed };

    // What the handshake's thread found.
    struct HandshakeEnd {
        bool done = false;            // encrypted: the other end is who it must be
        int sslError = 0;             // else why not (see failOn())
        int systemError = 0;
        unsigned long queuedError = 0;
        QString why;                  // a failure before the first byte
        QAbstractSocket::SocketError code = QAbstractSocket::SslHandshakeFailedError;
    };
    // The handshake for host, in its own thread: the connection is not
    // touched by the event loop's thread meanwhile.
    HandshakeEnd handshake(const QString& host);
    // Back in the event loop's thread: the connection is encrypted or failed.
    void endHandshake(const HandshakeEnd& end);
    // Waits in the handshake's thread for the descriptor to be readable or
    // writable, as asked, or for stopHandshake; false once stopped.
    bool awaitDescriptor(bool reading, bool writing);
    void onReadable();
    void onWritable();
    // Ends the connection as failed and tells so once control is back in the
    // event loop.
    void fail(QAbstractSocket::SocketError error, const QString& why);
    // The failure an OpenSSL call's result stands for: sslError from
    // SSL_get_error(), systemError the errno it left, queued the error at
    // the top of OpenSSL's queue of the thread that made the call.
    void failOn(int sslError, int systemError, bool inHandshake, unsigned long queued);
    // A write to the system failed: what the other end sent before (an
    // early answer, then a reset) is still read.
    void failWriting(int sslError, int systemError);
    // Hands the system what waits on the wire, and watches for room while
    // some still waits. False once the system refused it.
    bool sendWaiting();
    // Counts the messages without data the other end sent (OpenSSL's
    // message callback) and notes its alert.
    static void onMessage(int writing, int version, int type, const void* bytes, size_t size,
                          ssl_st* ssl, void* self);

    int fd = -1;
    std::thread handshaker;
    std::atomic<bool> stopHandshake{false};
    int wakeHandshake = -1;  // an eventfd that ends the handshake thread's wait
    std::shared_ptr<TlsContext> context;
    std::unique_ptr<TlsWire> wire;
    ssl_st* ssl = nullptr;
    QSocketNotifier* readable = nullptr;
    QSocketNotifier* writable = nullptr;
    State state = State::Handshaking;
    bool writeWaitsForRead = false;  // a write that must first read (a key update)
    bool readWaitsForWrite = false;  // a read that must first write
    bool readableAfterFailure = false;  // a write failed: read() still drains
    int messagesWithoutData = 0;  // since data last went either way
    int alertReceived = -1;       // the other end's last alert (level << 8 | description)
    bool protocolBroken = false;
    QString error;
};

}  // namespace ZEL
