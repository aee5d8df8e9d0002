#pragma once

// A ScriptedHttpServer in a thread of its own, answering with handler (run
// in that thread): it keeps sending however long the client's own thread is
// busy, as a server in another process would.

#include "support/ScriptedHttpServer.h"

#include <QThread>

class ThreadedHttpServer {
public:
    explicit ThreadedHttpServer(ScriptedHttpServer::Handler handler)
    {
        thread.start();
        context->moveToThread(&thread);
        QMetaObject::invokeMethod(
            context,
            [this, handler] {
                server = new ScriptedHttpServer;
                server->setHandler(handler);
                address = server->base();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ThreadedHttpServer()
    {
        QMetaObject::invokeMethod(
            context,
            [this] {
                delete server;
                context->deleteLater();  // when the thread ends
            },
            Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    ThreadedHttpServer(const ThreadedHttpServer&) = delete;
    ThreadedHttpServer& operator=(const ThreadedHttpServer&) = delete;

    QString base() const { return address; }

private:
    QThread thread;
    QObject* context = new QObject;
    ScriptedHttpServer* server = nullptr;
    QString address;
};
