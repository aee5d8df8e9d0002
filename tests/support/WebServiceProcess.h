#pragma once

// The local web service as a child process for Qt-side tests: a free
// loopback port, its own data folder, ended again when the object goes.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

class WebServiceProcess {
public:
    // Starts program ("--data dataDir --port 0" and extra) and waits (up to
    // 20 s) for its "listening on PORT" line; port() is 0 when it failed.
    WebServiceProcess(const QString& program, const QString& dataDir,
                      const QStringList& extra = {})
        : data(dataDir)
    {
        process.start(program, QStringList{QStringLiteral("--data"), dataDir,
                                           QStringLiteral("--port"), QStringLiteral("0")} +
                                   extra);
        if (!process.waitForStarted(20000))
            return;
        QByteArray line;
        (void)QTest::qWaitFor([&] {
            line += process.readAllStandardOutput();
            return line.contains('\n') || process.state() == QProcess::NotRunning;
        }, 20000);
        if (line.startsWith("listening on "))
            listenPort = line.mid(13).trimmed().toInt();
    }
    ~WebServiceProcess()
    {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
    }
    WebServiceProcess(const WebServiceProcess&) = delete;
    WebServiceProcess& operator=(const WebServiceProcess&) = delete;

    int port() const { return listenPort; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(listenPort); }
    QString dataDir() const { return data; }

private:
    QString data;
    QProcess process;
    int listenPort = 0;
};
