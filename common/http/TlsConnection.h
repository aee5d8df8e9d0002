#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

struct ssl_st;

namespace ZEL {

// The client's end of a TLS connection on a TCP connection already made,
// run on the event loop without ever blocking it.
//
// OpenSSL reads and writes the descriptor itself: a byte handed to write()
// is encrypted straight into the record the system takes, with no buffer of
// this process between (Qt's TLS socket copies each byte three more times),
// and a reply is decrypted only as the caller asks for it, a record at a
// time, so what arrives waits in the system until the caller has room.
//
// Trust: the other end must show a certificate that chains to a trusted
// authority and names the host (a name, or an address given as such), or
// the handshake fails and nothing is written. The trusted authorities are
// those of Qt's default TLS configuration where the program or a test set
// them (QSslConfiguration::setDefaultConfiguration), else the system's, as
// for Qt's own TLS sockets. TLS 1.2 or later, no renegotiation.
class TlsConnection : public QObject {
    Q_OBJECT
public:
    // Takes descriptor, a connected TCP socket (non-blocking from here on,
    // closed here in every case), and begins the handshake for host once
    // control is back in the event loop. Every signal comes from there.
    TlsConnection(int descriptor, const QString& host, QObject* parent = nullptr);
    ~TlsConnection() override;

    bool isEncrypted() const { return state == State::Encrypted; }
    // The connection's descriptor; -1 once closed.
    int descriptor() const { return fd; }

    // Encrypts what of data the system takes now, in whole records, and
    // returns how many of its bytes that was: 0 before encrypted() and while
    // the system is full (readyWrite() follows when it has room), -1 once
    // the connection failed. A write that took fewer than size bytes must be
    // continued with the rest of the same bytes (at any address).
    qint64 write(const char* data, qint64 size);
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
    // is told first that it ends (close_notify).
    void close();
    // Why it failed, for failed().
    QString errorString() const { return error; }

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

    void handshake();
    void onReadable();
    void onWritable();
    // Ends the connection as failed and tells so once control is back in the
    // event loop.
    void fail(QAbstractSocket::SocketError error, const QString& why);
    // The failure an OpenSSL call's result stands for: sslError from
    // SSL_get_error(), systemError the errno it left.
    void failOn(int sslError, int systemError, bool inHandshake);

    int fd = -1;
    ssl_st* ssl = nullptr;
    QSocketNotifier* readable = nullptr;
    QSocketNotifier* writable = nullptr;
    State state = State::Handshaking;
    bool writeWaitsForRead = false;  // a write that must first read (a key update)
    bool readWaitsForWrite = false;  // a read that must first write
    bool readableAfterFailure = false;  // a write failed: read() still drains
    QString error;
};

}  // namespace ZEL
