#include "common/http/HttpExchange.h"
#include "support/ScriptedHttpServer.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <string>

using namespace ZEL;
using Outcome = HttpExchange::Outcome;

namespace {

// A silence limit far longer than any pause of the tests' own servers, so
// that a busy machine holding a test back for a moment is no silence.
constexpr int kPatientSilenceMs = 20000;

struct Result
{
    Outcome outcome = Outcome::Running;
    QString reason;
    int status = 0;
    QByteArray body;
};

// Runs one exchange to its end. An exchange always ends by itself
// (complete, failed, or silent for its silence limit); the wait only
// guards against a hang.
Result exchange(const QString& url, const QByteArray& body, HttpExchange::Limits limits,
                const QByteArray& method = "POST")
{
    HttpExchange e;
    Result result;
    QObject::connect(&e, &HttpExchange::readyRead, [&] { result.body += e.readBody(); });
    QSignalSpy finished(&e, &HttpExchange::finished);
    e.start(method, QNetworkRequest(QUrl(url)), body, limits);
    if (finished.isEmpty())
        finished.wait(240000);
    result.body += e.readBody();
    result.outcome = e.outcome();
    result.reason = e.reason();
    result.status = e.status();
    return result;
}

HttpExchange::Limits patient(qint64 replyBytes = 1 << 20)
{
    HttpExchange::Limits limits;
    limits.replyBytes = replyBytes;
    limits.silenceMs = kPatientSilenceMs;
    return limits;
}

QString tlsFile(const char* name)
{
    return QString::fromLocal8Bit(qgetenv("TARVO_TEST_DATA")) + QStringLiteral("/tls/")
           + QLatin1String(name);
}

// A server that answers every connection with the same raw bytes, then
// closes it or (reset) resets it.
class RawServer : public QTcpServer {
public:
    explicit RawServer(QByteArray reply, bool reset = false)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this, reply, reset] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [socket, reply, reset] {
                    socket->readAll();
                    socket->write(reply);
                    socket->flush();
                    if (reset) {
                        ScriptedHttpServer::reset(socket);
                    } else {
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/x").arg(serverPort()); }
};

}  // namespace

// Each way an exchange can fail is told as what it is: a reply that is no
// HTTP or passes a bound of its head is malformed, one cut short by a close
// or a reset is a broken connection, a reply in a coding is encoded, and
// bytes after a complete reply change nothing.
TEST(HttpExchange, EachFailureIsToldAsWhatItIs)
{
    const struct {
        const char* what;
        QByteArray reply;
        bool reset;
        Outcome outcome;
        const char* reasonHolds;  // a part of reason()
    } cases[] = {
        {"complete, then more", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloHTTP/1.1 500 No\r\n",
         false, Outcome::Complete, ""},
        {"no HTTP", "SSH-2.0-OpenSSH_9.2\r\n", false, Outcome::Malformed, "status line"},
        {"a head past its bound",
         "HTTP/1.1 200 OK\r\nX: " + QByteArray(70 * 1024, 'x') + "\r\n\r\n", false,
         Outcome::Malformed, "65536 bytes"},
        {"cut by a close", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nshort", false,
         Outcome::Network, "closed before"},
        {"cut by a reset", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nshort", true,
         Outcome::Network, ""},
        {"to the close", "HTTP/1.1 200 OK\r\n\r\nall of it", false, Outcome::Network, "no length"},
        {"content coded", "HTTP/1.1 200 OK\r\nContent-Encoding: br\r\nContent-Length: 2\r\n\r\nok",
         false, Outcome::Encoded, "br"},
        {"transfer coded",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", false,
         Outcome::Encoded, "gzip, chunked"},
    };
    for (const auto& c : cases) {
        RawServer server(c.reply, c.reset);
        const Result r = exchange(server.url(), "a=1", patient());
        EXPECT_EQ(r.outcome, c.outcome) << c.what << ": " << r.reason.toStdString();
        EXPECT_TRUE(r.reason.contains(QLatin1String(c.reasonHolds))) << c.what << ": "
                                                                      << r.reason.toStdString();
        if (c.outcome == Outcome::Complete) {
            EXPECT_EQ(r.body, "hello") << c.what;
        }
    }

    // Nobody listening.
    quint16 closedPort = 0;
    {
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
        closedPort = gone.serverPort();
    }
    const Result refused
        = exchange(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort), "a=1", patient());
    EXPECT_EQ(refused.outcome, Outcome::Network);
}

// Over TLS only a certificate this machine trusts for the address is taken;
// any other ends the exchange as Insecure before a byte of the request
// leaves.
TEST(HttpExchange, OnlyATrustedCertificateForTheAddressIsTaken)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS library";
    ScriptedHttpServer::trustTestAuthority();
    const struct {
        const char* certificate;
        const char* key;
        Outcome outcome;
    } cases[] = {
        {"localhost.pem", "localhost.key", Outcome::Complete},
        {"self-signed.pem", "self-signed.key", Outcome::Insecure},
        {"other-host.pem", "other-host.key", Outcome::Insecure},
    };
    for (const auto& c : cases) {
        ScriptedHttpServer server;
        ASSERT_TRUE(server.serveTls(tlsFile(c.certificate), tlsFile(c.key)));
        server.setHandler([](const RecordedRequest&) { return ScriptedReply::text("secret ok"); });
        const Result r = exchange(server.base() + QStringLiteral("/form"), "password=pw", patient());
        EXPECT_EQ(r.outcome, c.outcome) << c.certificate << ": " << r.reason.toStdString();
        if (c.outcome == Outcome::Complete) {
            EXPECT_EQ(r.body, "secret ok");
            ASSERT_EQ(server.requests().size(), 1);
            EXPECT_EQ(server.requests().first().body, "password=pw");
        } else {
            EXPECT_FALSE(r.reason.isEmpty());
            EXPECT_EQ(server.bytesRead(), 0) << c.certificate;
        }
    }
}

// Interim replies (100 Continue at once, 102 Processing again and again
// while the body comes) are movement only: the answer limit runs from the
// request's last byte taken, so an upload that takes far longer than the
// limit completes, also with more interim replies than a run may hold,
// since the request moves between them.
TEST(HttpExchange, InterimRepliesDoNotStartTheAnswerLimit)
{
    ScriptedHttpServer server;
    // 16 KiB every 20 ms: 1 MiB takes over a second, twice the answer limit.
    server.throttleReading(16 * 1024, 20);
    server.sendInterimReplies("HTTP/1.1 102 Processing\r\n\r\n", 50);
    server.enqueue(ScriptedReply::text("42"));
    HttpExchange::Limits limits = patient();
    limits.answerMs = 500;
    const QByteArray body(1 << 20, 'b');
    const Result r = exchange(server.base() + QStringLiteral("/upload"), body, limits);
    EXPECT_EQ(r.outcome, Outcome::Complete) << r.reason.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "42");
    EXPECT_GT(server.interimRepliesSent(), HttpReplyReader::kMaxInterimReplies);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().body, body);
}

// A server that sends interim replies without end and takes nothing more of
// the request is no answer: the run of them is bounded.
TEST(HttpExchange, InterimRepliesWithoutProgressAreBounded)
{
    ScriptedHttpServer server;
    server.stopReadingAfter(64 * 1024);
    server.sendInterimReplies("HTTP/1.1 102 Processing\r\n\r\n", 20);
    const Result r = exchange(server.base() + QStringLiteral("/upload"), QByteArray(8 << 20, 'b'),
                              patient());
    EXPECT_EQ(r.outcome, Outcome::Malformed) << r.reason.toStdString();
}

// A stopped exchange resets its connection: what the system still held of
// the request is dropped instead of going on to the other end.
TEST(HttpExchange, AStopDropsWhatTheSystemStillHolds)
{
    ScriptedHttpServer server;
    server.throttleReading(16 * 1024, 20, ScriptedHttpServer::ClientSendBuffer::Wide);
    server.stopReadingAfter(64 * 1024);
    HttpExchange e;
    QSignalSpy progress(&e, &HttpExchange::uploadProgress);
    e.start("POST", QNetworkRequest(QUrl(server.base() + QStringLiteral("/upload"))),
            QByteArray(8 << 20, 'b'), patient());
    // The request is handed over until the system holds on the client's
    // side far more than the server read (as a process not allowed to widen
    // the buffer past the system's default may hold, too).
    constexpr qint64 kQueued = 256 * 1024;
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.clientQueuedBytes() >= kQueued; }, 240000));
    e.abort();
    EXPECT_EQ(e.outcome(), Outcome::Aborted);
    // The server reads on until its connection ends: only what its own
    // buffer took before the reset can come, never what waited on the
    // client's side.
    server.stopReadingAfter(-1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 240000));
    EXPECT_LT(server.bytesRead(), 64 * 1024 + kQueued / 2);
}
