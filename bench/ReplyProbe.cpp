// What a reply without end costs the program while it arrives, for each kind
// of reply the program reads and each framing a server may use (to the
// connection's close, in chunks, as one chunk of a tebibyte): the memory the
// process grows by and the longest pause of its event loop (the window not
// repainting), with the program's client (HttpApi) and, as the reference
// doing the same request in the same run, Qt's own QNetworkAccessManager
// reading the reply as it arrives and stopping it at the same bound.
//
// Every measurement is a fresh process of its own (the memory figure is the
// process's high-water mark), the server a child process of its own that
// sends as fast as the system takes the bytes, over plain TCP or over TLS
// (with the test certificate for 127.0.0.1, which the clients trust for the
// run); the rounds interleave the clients and cases, and the summary gives
// the min and median of each.
//
//   reply_probe [--rounds N] [--reference all|form|none] [--over tcp|tls]
//
// A reference run is ended by a watchdog thread when it passes 3 GiB or two
// minutes (shown as "capped"); its server ends with it.
#include "app/online/HttpApi.h"
#include "bench/support/Figures.h"
#include "bench/support/TestCertificates.h"
#include "tests/support/PeakMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

using namespace ZEL;

namespace {

constexpr qint64 kCapBytes = 3LL << 30;
constexpr int kCapSeconds = 120;

struct KindName
{
    const char* name;
    ReplyKind kind;
    bool posted;
};

const KindName kKinds[] = {
    {"form", ReplyKind::Form, true},         {"list", ReplyKind::List, true},
    {"avatar", ReplyKind::Avatar, false},    {"picture", ReplyKind::Picture, false},
    {"project", ReplyKind::Project, false},
};

// How the server frames its endless body.
enum class Framing { Close, Chunked, OneChunk };

const std::pair<const char*, Framing> kFramings[] = {
    {"close", Framing::Close},
    {"chunked", Framing::Chunked},
    {"one-chunk", Framing::OneChunk},
};

// The reference: Qt's client reading the reply as it arrives, as the
// program did before, stopping it once it passes the bound.
QString referenceRequest(const QString& url, const KindName& kind, qint64& held)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Accept-Encoding", "identity");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply* reply = kind.posted ? manager.post(request, QByteArray("a=1"))
                                       : manager.get(request);
    reply->setReadBufferSize(256 * 1024);
    const qint64 bound = maxReplyBytes(kind.kind);
    bool tooLarge = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        held += reply->readAll().size();
        if (held > bound && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    delete reply;
    return tooLarge ? QStringLiteral("TooLarge") : QStringLiteral("error");
}

QString programRequest(const QString& url, const KindName& kind, qint64& held)
{
    HttpApi http;
    if (kind.posted) {
        QByteArray out;
        http.post(url, "a=1", out, kind.kind);
        held = http.replyBytes();
        return http.failure() == HttpApi::Failure::TooLarge ? QStringLiteral("TooLarge")
                                                             : QStringLiteral("other");
    }
    QTemporaryDir dir;
    QEventLoop loop;
    QObject::connect(&http, &HttpApi::downloadFinished, &loop, &QEventLoop::quit);
    http.download(url, dir.filePath(QStringLiteral("file")), kind.kind);
    loop.exec();
    held = http.downloadReplyBytes();
    return http.downloadFailure() == HttpApi::Failure::TooLarge ? QStringLiteral("TooLarge")
                                                                : QStringLiteral("other");
}

// One accepted connection of the server, plain or TLS; blocking.
class ServerConnection {
public:
    ServerConnection(int fd, SSL_CTX* context)
        : fd(fd)
    {
        if (!context)
            return;
        ssl = SSL_new(context);
        SSL_set_fd(ssl, fd);
        ok = SSL_accept(ssl) == 1;
    }
    ~ServerConnection()
    {
        SSL_free(ssl);
        ::close(fd);
    }
    bool isOpen() const { return ok; }
    ssize_t read(char* data, size_t size)
    {
        return ssl ? SSL_read(ssl, data, int(size)) : ::read(fd, data, size);
    }
    bool write(const std::string& bytes)
    {
        if (ssl)
            return SSL_write(ssl, bytes.data(), int(bytes.size())) == int(bytes.size());
        return ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    }

private:
    int fd;
    SSL* ssl = nullptr;
    bool ok = true;
};

// Sends every request on the connection a reply without end in framing,
// from a child process, blocking on each write; returns its pid and sets port.
// The child never ends by itself: the caller ends it (stopServer), and it
// is killed with the caller should the caller die first.
pid_t serveEndlessly(Framing framing, bool tls, quint16& port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0
        || ::listen(listener, 8) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return -1;
    port = ntohs(address.sin_port);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child != 0) {
        ::close(listener);
        return child;
    }
    // Dies with the measuring process, however that ends; a parent gone
    // before this was set is seen by the parent having changed.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
        ::_exit(0);
    SSL_CTX* context = nullptr;
    if (tls) {
        const QByteArray certificate = QFile::encodeName(TestCertificates::path("localhost.pem"));
        const QByteArray key = QFile::encodeName(TestCertificates::path("localhost.key"));
        context = SSL_CTX_new(TLS_server_method());
        if (!context
            || SSL_CTX_use_certificate_chain_file(context, certificate.constData()) != 1
            || SSL_CTX_use_PrivateKey_file(context, key.constData(), SSL_FILETYPE_PEM) != 1)
            ::_exit(1);
    }
    const std::string piece(64 * 1024, 'x');
    std::string chunk = piece;
    if (framing == Framing::Chunked)
        chunk = "10000\r\n" + piece + "\r\n";
    for (;;) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        ServerConnection connection(fd, context);
        if (!connection.isOpen())
            continue;
        // The request's head (and a small form body) is read and dropped.
        char buffer[4096];
        std::string request;
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = connection.read(buffer, sizeof buffer);
            if (got <= 0)
                break;
            request.append(buffer, size_t(got));
        }
        std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
        if (framing != Framing::Close)
            head += "Transfer-Encoding: chunked\r\n";
        head += "Connection: close\r\n\r\n";
        if (framing == Framing::OneChunk)
            head += "10000000000\r\n";
        bool open = connection.write(head);
        while (open)
            open = connection.write(chunk);
    }
}

// Kills the server child and waits for it, so that no run leaves it behind.
void stopServer(pid_t server)
{
    ::kill(server, SIGKILL);
    ::waitpid(server, nullptr, 0);
}

int runOne(int argc, char** argv)
{
    const QString client = QString::fromLatin1(argv[2]);
    const KindName* kind = nullptr;
    for (const KindName& k : kKinds)
        if (qstrcmp(k.name, argv[3]) == 0)
            kind = &k;
    Framing framing = Framing::Close;
    for (const auto& f : kFramings)
        if (qstrcmp(f.first, argv[4]) == 0)
            framing = f.second;
    if (!kind)
        return 2;
    const bool tls = qstrcmp(argv[5], "tls") == 0;
    quint16 port = 0;

    // The server in a process of its own, sending as fast as the system
    // takes the bytes, so that it neither slows the client's event loop nor
    // is slowed by it.
    const pid_t server = serveEndlessly(framing, tls, port);
    if (server < 0)
        return 2;
    const QString url
        = QStringLiteral("%1://127.0.0.1:%2/reply").arg(QLatin1String(tls ? "https" : "http")).arg(port);
    QCoreApplication app(argc, argv);
    if (tls) {
        TestCertificates::trustTestAuthorityOnly();
    }

    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        QElapsedTimer clock;
        clock.start();
        while (!done) {
            if (PeakMemory::field("VmRSS:") > kCapBytes || clock.elapsed() > kCapSeconds * 1000) {
                stopServer(server);
                std::printf("capped\n");
                std::fflush(stdout);
                ::_exit(0);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    // The event loop's longest pause: the longest time between two ticks
    // of a 5 ms timer, as a window's repaint would see it.
    QElapsedTimer sinceTick;
    qint64 longestPause = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestPause = std::max(longestPause, sinceTick.restart());
    });
    const qint64 before = PeakMemory::field("VmHWM:");
    QElapsedTimer wall;
    wall.start();
    sinceTick.start();
    ticker.start(5);
    qint64 held = 0;
    const QString result = client == QLatin1String("qt") ? referenceRequest(url, *kind, held)
                                                         : programRequest(url, *kind, held);
    longestPause = std::max(longestPause, sinceTick.elapsed());
    const qint64 seconds100 = wall.elapsed() / 10;
    const qint64 grown = PeakMemory::field("VmHWM:") - before;
    done = true;
    watchdog.join();
    stopServer(server);
    std::printf("%s %lld %lld %lld %lld\n", qPrintable(result), (long long)held,
                (long long)(grown >> 20), (long long)longestPause, (long long)seconds100);
    std::fflush(stdout);
    ::_exit(0);
}

struct Figure
{
    std::vector<qint64> grownMiB, pauseMs;
    int capped = 0;
    QString result;
};


}  // namespace

using BenchFigures::median;
using BenchFigures::minimum;

int main(int argc, char** argv)
{
    if (argc >= 6 && qstrcmp(argv[1], "--one") == 0)
        return runOne(argc, argv);
    QCoreApplication app(argc, argv);
    int rounds = 3;
    QString reference = QStringLiteral("form");
    QString over = QStringLiteral("tcp");
    for (int i = 1; i + 1 < argc; i += 2) {
        if (qstrcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, atoi(argv[i + 1]));
        else if (qstrcmp(argv[i], "--reference") == 0)
            reference = QString::fromLatin1(argv[i + 1]);
        else if (qstrcmp(argv[i], "--over") == 0)
            over = QString::fromLatin1(argv[i + 1]);
    }
    std::printf("reply_probe: %d round(s) over %s, load %s", rounds, qPrintable(over),
                qPrintable(QString::fromLatin1([] {
                    QFile f(QStringLiteral("/proc/loadavg"));
                    return f.open(QIODevice::ReadOnly) ? f.readLine() : QByteArray("?\n");
                }())));
    std::map<QString, Figure> figures;
    std::vector<QString> order;
    for (int round = 0; round < rounds; ++round) {
        for (const KindName& kind : kKinds) {
            for (const auto& framing : kFramings) {
                for (const char* client : {"tarvo", "qt"}) {
                    const bool isReference = qstrcmp(client, "qt") == 0;
                    if (isReference
                        && (reference == QLatin1String("none")
                            || (reference == QLatin1String("form") && !kind.posted)))
                        continue;
                    const QString key = QStringLiteral("%1 %2 %3")
                                            .arg(QLatin1String(kind.name), -8)
                                            .arg(QLatin1String(framing.first), -10)
                                            .arg(QLatin1String(client), -6);
                    QProcess child;
                    child.start(QCoreApplication::applicationFilePath(),
                                {QStringLiteral("--one"), QString::fromLatin1(client),
                                 QString::fromLatin1(kind.name),
                                 QString::fromLatin1(framing.first), over});
                    child.waitForFinished(-1);
                    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
                    if (!figures.count(key))
                        order.push_back(key);
                    Figure& figure = figures[key];
                    if (fields.value(0) == "capped" || fields.size() < 5) {
                        ++figure.capped;
                        continue;
                    }
                    figure.result = QString::fromLatin1(fields[0]);
                    figure.grownMiB.push_back(fields[2].toLongLong());
                    figure.pauseMs.push_back(fields[3].toLongLong());
                }
            }
        }
    }
    std::printf("%-26s %-9s %13s %13s %s\n", "kind framing client", "result",
                "grown MiB", "pause ms", "(min/median)");
    for (const QString& key : order) {
        const Figure& f = figures[key];
        std::printf("%-26s %-9s %6lld/%-6lld %6lld/%-6lld%s\n", qPrintable(key),
                    qPrintable(f.result), (long long)minimum(f.grownMiB),
                    (long long)median(f.grownMiB), (long long)minimum(f.pauseMs),
                    (long long)median(f.pauseMs),
                    f.capped ? qPrintable(QStringLiteral("  capped %1x").arg(f.capped)) : "");
    }
    return 0;
}
