/*
 * A loopback HTTP test server that parses each connection's bytes into RecordedRequest objects,
 * records them and emits requestReceived before answering. Replies come from the enqueued list
 * first, then from the handler, and otherwise a 404 text. ScriptedReply's factories build
 * plain-text and file replies; the cutAfter, stallAfter and stall fields let a reply end early or
 * never arrive. Sockets are held through QPointer, so the destructor aborts only those still
 * alive.
 */
#include "ScriptedHttpServer.h"

#include <QHostAddress>

ScriptedReply ScriptedReply::text(const QByteArray& body, int status)
{
    ScriptedReply r;
    r.status = status;
    r.body = body;
    r.addHeader("Content-Type", "text/plain; charset=utf-8");
    return r;
}

ScriptedReply ScriptedReply::file(const QByteArray& content, const RecordedRequest& request,
                                  bool ignoreRange)
{
    ScriptedReply r;
    r.addHeader("Content-Type", "application/octet-stream");
    const QByteArray range = request.headers.value("range");
    if (!ignoreRange && range.startsWith("bytes=") && range.endsWith('-')) {
        // mid(6, size - 7) takes the digits between "bytes=" and the trailing dash. For
        // "bytes=100-" on 500 bytes, start is 100, the body holds 400 bytes and Content-Range
        // reads "bytes 100-499/500". An empty number gives a start of 0.
        const qint64 start = range.mid(6, range.size() - 7).toLongLong();
        r.status = 206;
        r.body = content.mid(int(start));
        r.addHeader("Content-Range", "bytes " + QByteArray::number(start) + '-'
                                               + QByteArray::number(content.size() - 1) + '/'
                                               + QByteArray::number(content.size()));
    } else {
        r.status = 200;
        r.body = content;
    }
    return r;
}

ScriptedHttpServer::ScriptedHttpServer(QObject* parent)
    : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, &ScriptedHttpServer::onNewConnection);
    // Port 0 lets the system pick a free port, which base() reads back through serverPort().
    listen(QHostAddress::LocalHost, 0);
}

ScriptedHttpServer::~ScriptedHttpServer()
{
    for (const QPointer<QTcpSocket>& s : sockets)
        if (s)
            s->abort();
}

QString ScriptedHttpServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
}

void ScriptedHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = nextPendingConnection()) {
        sockets.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The buffer is keyed by a raw pointer, so it is dropped when the socket is destroyed
        // rather than left behind.
        connect(socket, &QObject::destroyed, this, [this, socket] { buffers.remove(socket); });
    }
}

void ScriptedHttpServer::onReadyRead(QTcpSocket* socket)
{
    QByteArray& buffer = buffers[socket];
    buffer += socket->readAll();
    // One read can hold several requests, and each pass consumes exactly one. An incomplete head
    // or body returns early, and the leftover bytes wait for the next readyRead.
    for (;;) {
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        RecordedRequest request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        // Without Content-Length the body is empty. The offset end + 4 skips the blank line that
        // ends the head.
        const int length = request.headers.value("content-length", "0").toInt();
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        recorded.append(request);
        emit requestReceived();
        answer(socket, request);
    }
}

void ScriptedHttpServer::answer(QTcpSocket* socket, const RecordedRequest& request)
{
    ScriptedReply reply;
    if (!queue.isEmpty())
        reply = queue.takeFirst();
    else if (handler)
        reply = handler(request);
    else
        reply = ScriptedReply::text("not found", 404);
    // A stalled reply writes nothing, but the request has already been recorded and signalled.
    if (reply.stall)
        return;

    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
    for (const auto& h : reply.headers)
        head += h.first + ": " + h.second + "\r\n";
    // Content-Length always states the full body, so stallAfter and cutAfter leave the client
    // holding a body shorter than announced.
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    // The connection stays open after the partial body, and flush pushes those bytes out at once.
    if (reply.stallAfter >= 0) {
        socket->write(reply.body.left(reply.stallAfter));
        socket->flush();
        return;
    }
    if (reply.cutAfter >= 0) {
        socket->write(reply.body.left(reply.cutAfter));
        socket->disconnectFromHost();
        return;
    }
    socket->write(reply.body);
    socket->disconnectFromHost();
}
