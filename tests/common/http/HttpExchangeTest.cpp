#include "common/http/HttpExchange.h"
#include "support/ScriptedHttpServer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QHostAddress>
#include <QHostInfo>
#include <QSslConfiguration>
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

// Makes server serve TLS with a certificate for its address that this
// process trusts.
void serveTrustedTls(ScriptedHttpServer& server)
{
    ScriptedHttpServer::trustTestAuthority();
    ASSERT_TRUE(server.serveTls(tlsFile("localhost.pem"), tlsFile("localhost.key")));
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

// Over TLS only a certificate this machine trusts, in its time, for the
// address or the name asked is taken; any other ends the exchange as
// Insecure before a byte of the request leaves.
TEST(HttpExchange, OnlyATrustedCertificateForTheAddressIsTaken)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS library";
    ScriptedHttpServer::trustTestAuthority();
    // The expired certificate is trusted as an authority of its own: its age
    // is all that is wrong with it.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> trusted = configuration.caCertificates();
    trusted += QSslCertificate::fromPath(tlsFile("expired.pem"));
    configuration.setCaCertificates(trusted);
    QSslConfiguration::setDefaultConfiguration(configuration);
    // The certificates name the host localhost too, where it can be found.
    const bool byName = !QHostInfo::fromName(QStringLiteral("localhost")).addresses().isEmpty();
    const struct {
        const char* certificate;
        const char* key;
        bool byName;
        Outcome outcome;
    } cases[] = {
        {"localhost.pem", "localhost.key", false, Outcome::Complete},
        {"localhost.pem", "localhost.key", true, Outcome::Complete},
        {"self-signed.pem", "self-signed.key", false, Outcome::Insecure},
        {"other-host.pem", "other-host.key", false, Outcome::Insecure},
        {"other-host.pem", "other-host.key", true, Outcome::Insecure},
        {"expired.pem", "expired.key", false, Outcome::Insecure},
    };
    for (const auto& c : cases) {
        if (c.byName && !byName)
            continue;
        SCOPED_TRACE(c.byName ? "by name" : "by address");
        ScriptedHttpServer server;
        ASSERT_TRUE(server.serveTls(tlsFile(c.certificate), tlsFile(c.key)));
        server.setHandler([](const RecordedRequest&) { return ScriptedReply::text("secret ok"); });
        QString base = server.base();
        if (c.byName)
            base.replace(QLatin1String("127.0.0.1"), QLatin1String("localhost"));
        const Result r = exchange(base + QStringLiteral("/form"), "password=pw", patient());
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
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "TLS" : "TCP");
        ScriptedHttpServer server;
        if (tls)
            serveTrustedTls(server);
        server.throttleReading(16 * 1024, 20, ScriptedHttpServer::ClientSendBuffer::Wide);
        server.stopReadingAfter(64 * 1024);
        HttpExchange e;
        e.start("POST", QNetworkRequest(QUrl(server.base() + QStringLiteral("/upload"))),
                QByteArray(8 << 20, 'b'), patient());
        // The request is handed over until the system holds on the client's
        // side far more than the server read (as a process not allowed to
        // widen the buffer past the system's default may hold, too).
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
}

// Over TLS every end of a reply is told as over plain TCP: only its framing
// makes it whole, so a cut is a broken connection whether TLS's own close
// came or not (anyone on the way can close the connection without it), and
// a body past its bound is too large.
TEST(HttpExchange, OverTlsEachEndIsToldAsOverTcp)
{
    using Framing = ScriptedReply::Framing;
    const auto reply = [](Framing framing, int cutAfter = -1, bool reset = false, bool bare = false) {
        ScriptedReply r = ScriptedReply::text(QByteArray(50, 'r'));
        r.framing = framing;
        r.cutAfter = cutAfter;
        r.resetAtCut = reset;
        r.bareCloseAtCut = bare;
        return r;
    };
    const struct {
        const char* what;
        ScriptedReply reply;
        Outcome outcome;
    } cases[] = {
        {"a length", reply(Framing::Length), Outcome::Complete},
        {"chunks", reply(Framing::Chunked), Outcome::Complete},
        {"cut, then TLS's close", reply(Framing::Length, 20), Outcome::Network},
        {"cut, then a bare close", reply(Framing::Length, 20, false, true), Outcome::Network},
        {"cut, then a reset", reply(Framing::Length, 20, true), Outcome::Network},
        {"chunks cut by a bare close", reply(Framing::Chunked, 20, false, true), Outcome::Network},
        {"to TLS's close", reply(Framing::Close), Outcome::Network},
        {"to a bare close", reply(Framing::Close, 50, false, true), Outcome::Network},
        {"past its bound", ScriptedReply::endlessPlain(), Outcome::TooLarge},
    };
    for (const auto& c : cases) {
        ScriptedHttpServer server;
        serveTrustedTls(server);
        server.enqueue(c.reply);
        const Result r = exchange(server.base() + QStringLiteral("/x"), "a=1", patient());
        EXPECT_EQ(r.outcome, c.outcome) << c.what << ": " << r.reason.toStdString();
        if (c.outcome == Outcome::Complete) {
            EXPECT_EQ(r.body, QByteArray(50, 'r')) << c.what;
        }
    }
}

// A body read from its source as it is sent goes whole over TLS through a
// line slower than the client: each piece the connection takes only in part
// goes on from where it stopped, byte for byte.
TEST(HttpExchange, OverTlsABodyReadAsItIsSentArrivesWhole)
{
    ScriptedHttpServer server;
    serveTrustedTls(server);
    server.throttleReading(16 * 1024, 2);
    server.enqueue(ScriptedReply::text("ok"));
    QByteArray data(3 * 1024 * 1024 + 123, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 131 + i / 4099) & 0xff);
    QBuffer source(&data);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    HttpExchange e;
    QSignalSpy finished(&e, &HttpExchange::finished);
    e.start("POST", QNetworkRequest(QUrl(server.base() + QStringLiteral("/upload"))), &source,
            data.size(), patient());
    ASSERT_TRUE(finished.wait(240000));
    EXPECT_EQ(e.outcome(), Outcome::Complete) << e.reason().toStdString();
    EXPECT_EQ(e.readBody(), "ok");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests().first().body == data);
}

// A peer that answers in the middle of an upload and then resets the
// connection is heard: its answer is the reply, also when the reset breaks
// the upload first. One that resets without a word ends the exchange as a
// broken connection at once, not after the silence limit.
TEST(HttpExchange, AnAnswerBeforeAResetDuringTheUploadIsTheReply)
{
    for (const bool tls : {false, true}) {
        for (const bool answer : {true, false}) {
            SCOPED_TRACE(std::string(tls ? "TLS" : "TCP") + (answer ? ", an answer" : ", no answer"));
            ScriptedHttpServer server;
            if (tls)
                serveTrustedTls(server);
            server.stopReadingAfter(256 * 1024);
            HttpExchange e;
            QSignalSpy finished(&e, &HttpExchange::finished);
            e.start("POST", QNetworkRequest(QUrl(server.base() + QStringLiteral("/upload"))),
                    QByteArray(16 << 20, 'b'), patient());
            ASSERT_TRUE(QTest::qWaitFor([&] { return server.bytesRead() >= 256 * 1024; }, 240000));
            server.answerAndReset(answer ? "HTTP/1.1 413 Too Large\r\nContent-Length: 4\r\n\r\nbig!"
                                         : "");
            if (finished.isEmpty()) {
                ASSERT_TRUE(finished.wait(240000));
            }
            if (answer) {
                EXPECT_EQ(e.outcome(), Outcome::Complete) << e.reason().toStdString();
                EXPECT_EQ(e.status(), 413);
                EXPECT_EQ(e.readBody(), "big!");
            } else {
                EXPECT_EQ(e.outcome(), Outcome::Network) << e.reason().toStdString();
            }
        }
    }
}

// Over https a peer that speaks no TLS, or hangs up at once, is never taken
// for the service: no TLS is a refused handshake, a hang-up a broken
// connection.
TEST(HttpExchange, OverTlsAPeerWithoutTlsIsRefused)
{
    const struct {
        const char* what;
        QByteArray reply;
        bool reset;
        Outcome outcome;
    } cases[] = {
        {"plain HTTP", "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n", false,
         Outcome::Insecure},
        {"a close", "", false, Outcome::Network},
        {"a reset", "", true, Outcome::Network},
    };
    for (const auto& c : cases) {
        RawServer server(c.reply, c.reset);
        QString url = server.url();
        url.replace(QLatin1String("http:"), QLatin1String("https:"));
        const Result r = exchange(url, "password=pw", patient());
        EXPECT_EQ(r.outcome, c.outcome) << c.what << ": " << r.reason.toStdString();
        EXPECT_FALSE(r.reason.isEmpty()) << c.what;
    }
}
