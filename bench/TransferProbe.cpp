// How fast the program moves a large file each way, and what memory that
// takes, beside curl doing the same request to the same server in the same
// run: a download of a model (HttpApi::download into a folder on the disk)
// and an upload of a design's file (HttpApi::sendFile, reading the file as
// it is sent, as the upload window does; curl -T does the same), over plain
// HTTP and over TLS.
//
// Every transfer is a fresh process; the server is a child process of its
// own that serves both ports. The rounds interleave the clients and cases
// (the client that goes first in each case changes every round),
// and the summary gives the min and median of each: the seconds the
// transfer took (from the request to the last byte stored or the answer in,
// as the client measures it; curl's time_total) and the process's peak
// memory (its maximum resident set, from the system).
//
//   transfer_probe [--rounds N] [--mib M] [--dir FOLDER]
//
// FOLDER (by default the current folder) holds the files while they are
// moved; give a folder on a real disk.
#include "app/online/HttpApi.h"
#include "bench/support/Figures.h"
#include "bench/support/TestCertificates.h"
#include "common/HugePageHeap.h"
#include "common/meshfile/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ZEL;

namespace {

// ---- The server: GET sends the file, POST takes a body and answers "1".

class ProbeServer : public QTcpServer {
public:
    ProbeServer(const QByteArray& file, bool tls)
        : file(file)
        , tls(tls)
    {
        if (tls) {
            QFile c(TestCertificates::path("localhost.pem"));
            QFile k(TestCertificates::path("localhost.key"));
            c.open(QIODevice::ReadOnly);
            k.open(QIODevice::ReadOnly);
            certificate = QSslCertificate(c.readAll(), QSsl::Pem);
            key = QSslKey(k.readAll(), QSsl::Rsa, QSsl::Pem);
        }
        listen(QHostAddress::LocalHost, 0);
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket* socket = tls ? new QSslSocket(this) : new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        if (tls) {
            auto* secure = static_cast<QSslSocket*>(socket);
            secure->setLocalCertificate(certificate);
            secure->setPrivateKey(key);
            secure->startServerEncryption();
        }
        auto head = std::make_shared<QByteArray>();
        auto remaining = std::make_shared<qint64>(-1);
        connect(socket, &QTcpSocket::readyRead, socket, [=] {
            while (socket->bytesAvailable() > 0) {
                if (*remaining < 0) {
                    *head += socket->read(4096);
                    const int end = head->indexOf("\r\n\r\n");
                    if (end < 0)
                        continue;
                    const int at = head->toLower().indexOf("content-length:");
                    *remaining = at < 0 ? 0 : head->mid(at + 15, 24).trimmed().split('\r').value(0).toLongLong();
                    *remaining -= head->size() - (end + 4);
                    if (head->startsWith("GET ")) {
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                      "Content-Length: "
                                      + QByteArray::number(file.size()) + "\r\nConnection: close\r\n\r\n");
                        socket->write(file);
                        socket->disconnectFromHost();
                        return;
                    }
                } else {
                    *remaining -= socket->read(1 << 20).size();
                }
                if (*remaining == 0) {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nConnection: close\r\n\r\n1");
                    socket->disconnectFromHost();
                    return;
                }
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    QByteArray file;
    bool tls;
    QSslCertificate certificate;
    QSslKey key;
};

int serve(int argc, char** argv, qint64 bytes)
{
    // Ends with the probe that started it, however that ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1)
        return 0;
    QCoreApplication app(argc, argv);
    QByteArray file(int(bytes), '\0');
    for (int i = 0; i < file.size(); ++i)
        file[i] = char((i * 131 + i / 7) & 0xff);
    ProbeServer plain(file, false);
    ProbeServer secure(file, true);
    std::printf("%d %d\n", plain.serverPort(), secure.serverPort());
    std::fflush(stdout);
    return app.exec();
}

// ---- One transfer by the program's client.

int transferOne(int argc, char** argv)
{
    // The heap as the program sets it up.
    HugePageHeap::restartWithHugePages(argv);
    QCoreApplication app(argc, argv);
    const QString what = QString::fromLatin1(argv[2]);
    const QString url = QString::fromLatin1(argv[3]);
    const QString folder = QString::fromLocal8Bit(argv[4]);
    TestCertificates::trustTestAuthorityOnly();

    HttpApi http;
    QElapsedTimer clock;
    bool ok = false;
    if (what == QLatin1String("download")) {
        QEventLoop loop;
        QObject::connect(&http, &HttpApi::downloadFinished, &loop, &QEventLoop::quit);
        clock.start();
        http.download(url, folder + QStringLiteral("/tarvo-download"), ReplyKind::Project);
        loop.exec();
        ok = http.errorCode() == 0;
    } else {
        clock.start();
        // The file read as it is sent, as the upload window sends a
        // design's file.
        QFile file;
        RegularFile::open(file, folder + QStringLiteral("/body"));
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
        QByteArray out;
        ok = http.sendFile(request, file, file.size(), out) && out == "1";
    }
    std::printf("%s %.4f\n", ok ? "ok" : "failed", clock.nsecsElapsed() / 1e9);
    std::fflush(stdout);
    ::_exit(0);
}

// ---- The probe.

struct Run
{
    QByteArray out;
    long maxRssKiB = 0;
};

// Runs argv to its end; its standard output and peak memory.
Run runChild(const std::vector<std::string>& args)
{
    Run run;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return run;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        run.out.append(buffer, int(got));
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    run.maxRssKiB = usage.ru_maxrss;
    return run;
}

struct Figure
{
    std::vector<double> seconds;
    std::vector<double> mib;
    int failed = 0;
};


}  // namespace

using BenchFigures::median;
using BenchFigures::minimum;

int main(int argc, char** argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--serve") == 0)
        return serve(argc, argv, QByteArray(argv[2]).toLongLong());
    if (argc >= 5 && qstrcmp(argv[1], "--one") == 0)
        return transferOne(argc, argv);

    int rounds = 5;
    qint64 mib = 64;
    QString dir = QDir::currentPath();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (qstrcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, atoi(argv[i + 1]));
        else if (qstrcmp(argv[i], "--mib") == 0)
            mib = std::clamp<qint64>(atoll(argv[i + 1]), 1, 64);
        else if (qstrcmp(argv[i], "--dir") == 0)
            dir = QString::fromLocal8Bit(argv[i + 1]);
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir folder(dir + QStringLiteral("/transfer-probe-XXXXXX"));
    const std::string work = QFile::encodeName(folder.path()).toStdString();
    {
        QFile body(folder.filePath(QStringLiteral("body")));
        body.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char((i * 37 + i / 5) & 0xff);
        for (qint64 i = 0; i < mib; ++i)
            body.write(block);
    }
    const std::string self = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();

    // The server: a child that prints its two ports.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return 1;
    const pid_t server = ::fork();
    if (server == 0) {
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        const std::string bytes = std::to_string(mib << 20);
        ::execl(self.c_str(), self.c_str(), "--serve", bytes.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    char line[64] = {};
    if (::read(pipeFds[0], line, sizeof line - 1) <= 0)
        return 1;
    int plainPort = 0;
    int tlsPort = 0;
    std::sscanf(line, "%d %d", &plainPort, &tlsPort);

    QFile loadFile(QStringLiteral("/proc/loadavg"));
    loadFile.open(QIODevice::ReadOnly);
    std::printf("transfer_probe: %d round(s) of %lld MiB in %s, load %s", rounds, (long long)mib,
                work.c_str(), loadFile.readLine().constData());
    std::map<std::string, Figure> figures;
    std::vector<std::string> order;
    const std::string ca = QFile::encodeName(TestCertificates::path("test-ca.pem")).toStdString();
    for (int round = 0; round < rounds; ++round) {
        for (const bool tls : {false, true}) {
            const std::string base = tls ? "https://127.0.0.1:" + std::to_string(tlsPort)
                                         : "http://127.0.0.1:" + std::to_string(plainPort);
            for (const char* what : {"download", "upload"}) {
                const bool download = qstrcmp(what, "download") == 0;
                const std::string url = base + (download ? "/file" : "/upload");
                // Which client goes first changes every round: the first
                // meets the server just after the last case's transfer.
                const bool tarvoFirst = round % 2 == 0;
                const char* const clients[] = {tarvoFirst ? "tarvo" : "curl",
                                               tarvoFirst ? "curl" : "tarvo"};
                for (const char* client : clients) {
                    std::vector<std::string> args;
                    if (qstrcmp(client, "tarvo") == 0) {
                        args = {self, "--one", what, url, work};
                    } else if (download) {
                        args = {"curl", "-s", "--cacert", ca, "-o", work + "/curl-download",
                                "-w", "ok %{time_total}\n", url};
                    } else {
                        args = {"curl", "-s", "--cacert", ca, "-o", "/dev/null", "-T",
                                work + "/body", "-X", "POST", "-H",
                                "Content-Type: application/octet-stream", "-H", "Expect:", "-w",
                                "ok %{time_total}\n", url};
                    }
                    const Run run = runChild(args);
                    const std::string key = std::string(tls ? "tls   " : "plain ") + what
                                            + (download ? "  " : "    ") + client;
                    if (!figures.count(key))
                        order.push_back(key);
                    Figure& figure = figures[key];
                    const QList<QByteArray> fields = run.out.trimmed().split(' ');
                    if (fields.value(0) != "ok") {
                        ++figure.failed;
                        continue;
                    }
                    figure.seconds.push_back(fields.value(1).toDouble());
                    figure.mib.push_back(run.maxRssKiB / 1024.0);
                }
            }
            QFile::remove(folder.filePath(QStringLiteral("tarvo-download")));
            QFile::remove(folder.filePath(QStringLiteral("curl-download")));
        }
    }
    ::kill(server, SIGKILL);
    ::waitpid(server, nullptr, 0);

    std::printf("%-26s %15s %15s %13s  %s\n", "case client", "seconds", "peak MiB", "x curl",
                "(min/median)");
    for (const std::string& key : order) {
        const Figure& f = figures[key];
        std::string curlKey = key;
        curlKey.replace(curlKey.size() - 5, 5, "curl");
        const Figure& c = figures[curlKey];
        const bool reference = key.compare(key.size() - 4, 4, "curl") == 0;
        std::printf("%-26s %7.3f/%-7.3f %7.1f/%-7.1f", key.c_str(), minimum(f.seconds),
                    median(f.seconds), minimum(f.mib), median(f.mib));
        if (!reference && !c.seconds.empty() && !f.seconds.empty())
            std::printf(" %5.2f/%-5.2f", minimum(f.seconds) / minimum(c.seconds),
                        median(f.seconds) / median(c.seconds));
        if (f.failed)
            std::printf("  failed %dx", f.failed);
        std::printf("\n");
    }
    return 0;
}
