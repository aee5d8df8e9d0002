/*
 * A scripted HTTP server for tests. The constructor listens on loopback and routes each accepted
 * socket's readyRead to answer(). answer() gathers the request until its header ends, records that
 * head, looks up the path in answers (a missing path gets 404), and writes the status line and
 * headers. It then sends the body in one of several ways: framed in chunks, plain with an optional
 * cut, held back in stalled until release(), or fed without end through feed(). open counts
 * sockets that have not yet disconnected.
 */
#include "FakeUpdateServer.h"

#include <QHostAddress>
#include <QTcpSocket>

FakeUpdateServer::FakeUpdateServer()
{
    // Port 0 lets the system pick a free port, which base() reads back. A failed listen is
    // reported only through listening().
    server.listen(QHostAddress::LocalHost, 0);
    connect(&server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting sockets, so the loop takes all of
        // them.
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            ++open;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this] { --open; });
            // The socket deletes itself once it disconnects. stalled holds it through a QPointer,
            // so release() can tell when it is gone.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString FakeUpdateServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
}

void FakeUpdateServer::answer(QTcpSocket* socket)
{
    // A request head can arrive over several readyRead calls, so the bytes so far are kept on the
    // socket as a property.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    // The answered flag stops later bytes on the same connection from getting a second answer.
    if (!request.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);
    heads.append(request.left(request.indexOf("\r\n\r\n")));

    // For "GET /x HTTP/1.1" the path is "/x". A request line without a space gives an empty path,
    // which gets 404 unless "" was given an answer.
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = words.size() > 1 ? QString::fromLatin1(words[1]) : QString();
    Answer a;
    if (answers.contains(path)) {
        a = answers.value(path);
    } else {
        a.status = 404;
        a.body = "not found";
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\n";
    head += "Content-Type: application/octet-stream\r\n";
    if (!a.contentEncoding.isEmpty())
        head += "Content-Encoding: " + a.contentEncoding + "\r\n";
    // An explicit transferEncoding wins over the chunked header a framing would send, and both win
    // over Content-Length. Close framing and endless Length bodies send no length at all.
    if (!a.transferEncoding.isEmpty()) {
        head += "Transfer-Encoding: " + a.transferEncoding + "\r\n";
    } else if (a.framing == Framing::Chunked || a.framing == Framing::BrokenChunks
               || a.framing == Framing::OneChunk) {
        head += "Transfer-Encoding: chunked\r\n";
    } else if (a.framing == Framing::Length && !a.endless) {
        // announced lets the header claim a length the body does not have, for example 100 for a
        // 10-byte body.
        const qint64 length = a.announced >= 0 ? a.announced : a.body.size();
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    // The hex size 10000000000 is 2^40 bytes. feed() then writes raw data inside that single
    // chunk, because only Chunked framing gets its own chunk lines.
    if (a.framing == Framing::OneChunk)
        head += "10000000000\r\n";
    socket->write(head);
    if (a.endless) {
        const Framing framing = a.framing;
        // Each bytesWritten tops the queue up again; once the client closes, feed() stops at its
        // state check.
        connect(socket, &QTcpSocket::bytesWritten, this,
                [this, socket, framing] { feed(socket, framing); });
        feed(socket, framing);
        return;
    }
    if (a.framing == Framing::Chunked || a.framing == Framing::BrokenChunks) {
        // The body in chunks of 4 KiB, then its end.
        for (int at = 0; at < a.body.size(); at += 4096) {
            const QByteArray piece = a.body.mid(at, 4096);
            // A 10000-byte body goes out as 1000 (4096 bytes), 1000 (4096 bytes) and 710 (1808
            // bytes).
            socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        }
        // "zz" is not a hex size, so BrokenChunks has no valid last chunk.
        socket->write(a.framing == Framing::Chunked ? "0\r\n\r\n" : "zz\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    // With cutAfter, Content-Length still counts the whole body, so the client gets fewer bytes
    // than it was promised.
    socket->write(a.cutAfter >= 0 ? a.body.left(a.cutAfter) : a.body);
    if (a.stall) {
        // Without cutAfter the whole body has already gone, so the held rest is empty.
        stalled.append({socket, a.cutAfter >= 0 ? a.body.mid(a.cutAfter) : QByteArray()});
        return;
    }
    socket->disconnectFromHost();
}

void FakeUpdateServer::feed(QTcpSocket* socket, Framing framing)
{
    static const QByteArray chunk(64 * 1024, 'x');
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Up to four 64 KiB chunks (256 KiB) are kept waiting; Chunked framing wraps each one with
    // size 10000 hex, which is 65536.
    while (socket->bytesToWrite() < 4 * chunk.size()) {
        if (framing == Framing::Chunked)
            socket->write("10000\r\n" + chunk + "\r\n");
        else
            socket->write(chunk);
        // Only body bytes are counted, not the chunk framing lines.
        endlessSent += chunk.size();
    }
}

void FakeUpdateServer::release()
{
    for (const auto& held : qAsConst(stalled)) {
        // The pointer is null once the socket has deleted itself after the client closed.
        if (!held.first)
            continue;
        held.first->write(held.second);
        held.first->disconnectFromHost();
    }
    stalled.clear();
}
