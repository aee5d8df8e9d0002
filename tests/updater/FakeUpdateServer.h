#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// A scripted HTTP server on a free loopback port for the updater's
// failure cases: each path answers with a fixed status and body, or sends
// the full length in its header and then only the first bytes of the body
// before closing the connection, or sends a body without end, optionally
// marked with a Content-Encoding or a Transfer-Encoding. It keeps the head of every request.
class FakeUpdateServer : public QObject {
    Q_OBJECT
public:
    // How a body is framed: by its Content-Length (an endless one to the
    // close), by nothing but the connection's close, in chunks, in chunks
    // followed by a line that is no chunk instead of the last chunk, or
    // (endless only) as one chunk of a tebibyte.
    enum class Framing { Length, Close, Chunked, BrokenChunks, OneChunk };

    struct Answer {
        int status = 200;
        QByteArray body;
        int cutAfter = -1;  // bytes of the body sent before the connection is cut
        bool stall = false;  // with cutAfter: keep the connection open instead
        qint64 announced = -1;  // the Content-Length sent, when not the body's
        bool endless = false;  // no length, and body bytes until the client closes
        QByteArray contentEncoding;  // sent as Content-Encoding when not empty
        // Sent as Transfer-Encoding when not empty, in place of what the
        // framing would send; the body is framed as framing says.
        QByteArray transferEncoding;
        Framing framing = Framing::Length;
    };

    FakeUpdateServer();
    bool listening() const { return server.isListening(); }
    QString base() const;

    // Paths without an answer get 404.
    void setAnswer(const QString& path, const Answer& answer) { answers[path] = answer; }

    // Answers sent only in part and held back so far.
    int stalledAnswers() const { return stalled.size(); }
    // Sends the rest of every stalled answer and closes its connection.
    void release();
    // Connections the client has not closed yet.
    int openConnections() const { return open; }
    // Bytes of endless bodies sent so far.
    qint64 endlessBytesSent() const { return endlessSent; }
    // The request line and headers of every request so far.
    const QList<QByteArray>& requests() const { return heads; }

private:
    void answer(QTcpSocket* socket);
    // Keeps an endless body's socket supplied, in framing.
    void feed(QTcpSocket* socket, Framing framing);

    QTcpServer server;
    QHash<QString, Answer> answers;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> stalled;  // with the rest of the body
    QList<QByteArray> heads;
    int open = 0;
    qint64 endlessSent = 0;
};
