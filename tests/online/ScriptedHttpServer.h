#pragma once

// A small HTTP/1.1 server for the online tests: listens on a free loopback
// port, records every request and answers with what the test scripts.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

struct RecordedRequest
{
    QByteArray method;
    QByteArray target;  // path and query as sent
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

struct ScriptedReply
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int cutAfter = -1;    // send this many body bytes, then close the connection
    int stallAfter = -1;  // send this many body bytes, then keep silent
    bool stall = false;   // send nothing at all

    void addHeader(const QByteArray& name, const QByteArray& value)
    {
        headers.append(qMakePair(name, value));
    }

    static ScriptedReply text(const QByteArray& body, int status = 200);
    // A file reply that honours "Range: bytes=N-" with 206 unless ignoreRange.
    static ScriptedReply file(const QByteArray& content, const RecordedRequest& request,
                              bool ignoreRange = false);
};

class ScriptedHttpServer : public QTcpServer
{
    Q_OBJECT
public:
    using Handler = std::function<ScriptedReply(const RecordedRequest&)>;

    explicit ScriptedHttpServer(QObject* parent = nullptr);
    ~ScriptedHttpServer() override;

    // Base address, e.g. "http://127.0.0.1:40123".
    QString base() const;

    // Replies are taken from the queue first, then from the handler; with
    // neither, 404.
    void enqueue(const ScriptedReply& reply) { queue.append(reply); }
    void setHandler(Handler h) { handler = std::move(h); }

    const QList<RecordedRequest>& requests() const { return recorded; }
    void clearRequests() { recorded.clear(); }

signals:
    void requestReceived();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const RecordedRequest& request);

    QList<ScriptedReply> queue;
    Handler handler;
    QList<RecordedRequest> recorded;
    QMap<QTcpSocket*, QByteArray> buffers;
    QList<QPointer<QTcpSocket>> sockets;
};
