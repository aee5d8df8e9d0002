#include "common/http/HttpExchange.h"
#include "common/http/TlsConnection.h"
#include "support/ScriptedHttpServer.h"

#include "PatientSilence.h"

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
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>

#include <fcntl.h>

using namespace ZEL;
using Outcome = HttpExchange::Outcome;

namespace ZEL {

// Names an outcome in a failed expectation.
void PrintTo(HttpExchange::Outcome outcome, std::ostream* os)
{
    static const char* const names[] = {"Running", "Complete", "Refused",  "Network",
                                        "Malformed", "Insecure", "Stalled", "Overdue",
                                        "TooLarge", "Encoded", "Unreadable", "Aborted"};
    const int at = int(outcome);
    *os << (at >= 0 && at < int(sizeof names / sizeof *names) ? names[at] : "?");
}

}  // namespace ZEL

namespace {

using http_test::kPatientSilenceMs;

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
// closes it or (reset) resets it once the client's system took them.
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
                        ScriptedHttpServer::resetOnceTaken(socket);
                    } else {
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/x").arg(serverPort()); }
};

// A server that answers every connection with the same raw bytes, one byte
// every pauseMs, once the request's first bytes came; then closes it.
class DripServer : public QTcpServer {
public:
    DripServer(QByteArray reply, int pauseMs)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this, reply, pauseMs] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                socket->setParent(this);
                auto* drip = new QTimer(socket);
                auto sent = std::make_shared<int>(0);
                connect(drip, &QTimer::timeout, socket, [socket, drip, reply, sent] {
                    if (*sent == reply.size()) {
                        drip->stop();
                        socket->disconnectFromHost();
                        return;
                    }
                    socket->write(reply.mid((*sent)++, 1));
                });
                connect(socket, &QTcpSocket::readyRead, socket, [socket, drip, sent, pauseMs] {
                    socket->readAll();
                    if (*sent == 0 && !drip->isActive())
                        drip->start(pauseMs);
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/x").arg(serverPort()); }
};

// Starts an upload of size bytes to server and waits until the server read
// read bytes of it (and stopped reading there).
void startUpload(HttpExchange& e, ScriptedHttpServer& server, qint64 size, qint64 read,
                 const HttpExchange::Limits& limits)
{
    server.stopReadingAfter(read);
    e.start("POST", QNetworkRequest(QUrl(server.base() + QStringLiteral("/upload"))),
            QByteArray(int(size), 'b'), limits);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.bytesRead() >= read; }, 240000));
}

}  // namespace

// Each way an exchange can fail is told as what it is: a reply that is no
// HTTP or passes a bound of its head is malformed, one cut short by a close
// or a reset is a broken connection, a reply in a coding is encoded (its
// body in the same piece as its head or not), and bytes after a complete
// reply change nothing.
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
        // The head is judged before the body that came with it is parsed:
        // coded bytes that are no chunks make the reply no less encoded.
        {"transfer coded, no chunks in the same piece",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n\x1f\x8b\x08 coded\r\nbytes",
         false, Outcome::Encoded, "gzip, chunked"},
        {"content coded, no chunks in the same piece",
         "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n"
         "\x1f\x8b\x08 coded\r\nbytes",
         false, Outcome::Encoded, "gzip"},
        {"lines ended by CR alone", "HTTP/1.1 200 OK\rContent-Length: 5\r\rhello", false,
         Outcome::Malformed, "CR"},
        {"lines ended by CR alone, then a reset", "HTTP/1.1 200 OK\rContent-Length: 5\r\rhello",
         true, Outcome::Malformed, "CR"},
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
        // Nothing of it is left on the client's side, not even in an end
        // the client closed (a close without a reset leaves it sending).
        EXPECT_EQ(server.clientQueuedBytes(), 0);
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
// the upload first, and an answer that is no HTTP is malformed, not a broken
// connection. One that resets without a word ends the exchange as a broken
// connection at once, not after the silence limit. (The server resets once
// the client's system took its answer: a reset right after the write may
// overtake the answer on its way and take it with it, in any client.)
TEST(HttpExchange, AnAnswerBeforeAResetDuringTheUploadIsTheReply)
{
    const struct {
        const char* what;
        QByteArray answer;
        Outcome outcome;
    } cases[] = {
        {"an answer", "HTTP/1.1 413 Too Large\r\nContent-Length: 4\r\n\r\nbig!", Outcome::Complete},
        {"no answer", "", Outcome::Network},
        {"no HTTP", "SSH-2.0-OpenSSH_9.2\r\n", Outcome::Malformed},
        {"lines ended by CR alone", "HTTP/1.1 413 Too Large\rContent-Length: 0\r\r", Outcome::Malformed},
    };
    for (const bool tls : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(tls ? "TLS, " : "TCP, ") + c.what);
            ScriptedHttpServer server;
            if (tls)
                serveTrustedTls(server);
            HttpExchange e;
            QSignalSpy finished(&e, &HttpExchange::finished);
            startUpload(e, server, 16 << 20, 256 * 1024, patient());
            server.answerAndReset(c.answer);
            if (finished.isEmpty()) {
                ASSERT_TRUE(finished.wait(240000));
            }
            EXPECT_EQ(e.outcome(), c.outcome) << e.reason().toStdString();
            if (c.outcome == Outcome::Complete) {
                EXPECT_EQ(e.status(), 413);
                EXPECT_EQ(e.readBody(), "big!");
            }
        }
    }
}

// An error reply in the middle of an upload ends the upload: once its head
// is in no more of the body is handed on, and once it is whole the
// connection is reset, so that what the client's system still held of the
// body never reaches the server. The reply itself is read whole.
TEST(HttpExchange, AnErrorReplyDuringAnUploadStopsTheBody)
{
    using Buffer = ScriptedHttpServer::ClientSendBuffer;
    constexpr qint64 kRead = 256 * 1024;
    constexpr qint64 kQueued = 256 * 1024;
    // What may come beyond what the client's system held when the head went
    // out: Qt's own write buffer (up to two of the exchange's pieces of
    // 256 KiB), what the client hands on before the head reaches it, the
    // server's buffers and TLS's framing.
    constexpr qint64 kLeeway = 1024 * 1024;
    const QByteArray head = "HTTP/1.1 413 Too Large\r\nContent-Length: 4\r\n\r\n";
    for (const bool tls : {false, true}) {
        for (const bool headFirst : {false, true}) {
            SCOPED_TRACE(std::string(tls ? "TLS" : "TCP")
                         + (headFirst ? ", the head first" : ", the whole reply at once"));
            ScriptedHttpServer server;
            if (tls)
                serveTrustedTls(server);
            // Where the whole reply comes at once, the client's system holds
            // far more than the server read, to be dropped by the reset.
            server.throttleReading(16 * 1024, 2, headFirst ? Buffer::Narrow : Buffer::Wide);
            HttpExchange e;
            QSignalSpy finished(&e, &HttpExchange::finished);
            startUpload(e, server, 32 << 20, kRead, patient());
            if (headFirst) {
                const qint64 bound = server.bytesRead() + server.clientQueuedBytes() + kLeeway;
                server.answerAll(head);
                ASSERT_TRUE(QTest::qWaitFor([&] { return e.headReady(); }, 240000));
                // The server reads all it can: what the client's system held,
                // and nothing more. Once the client stopped, its side stays
                // empty; one that goes on refills it at once, though it may
                // be seen empty for a moment, so it must stay empty a while.
                server.stopReadingAfter(-1);
                int emptyLooks = 0;
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        emptyLooks = server.clientQueuedBytes() == 0 ? emptyLooks + 1 : 0;
                        return emptyLooks >= 20 || server.bytesRead() >= bound;
                    },
                    240000));
                EXPECT_LT(server.bytesRead(), bound);
                server.answerAll("big!");
            } else {
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return server.clientQueuedBytes() >= kQueued; }, 240000));
                server.answerAll(head + "big!");
            }
            if (finished.isEmpty()) {
                ASSERT_TRUE(finished.wait(240000));
            }
            EXPECT_EQ(e.outcome(), Outcome::Complete) << e.reason().toStdString();
            EXPECT_EQ(e.status(), 413);
            EXPECT_EQ(e.readBody(), "big!");
            EXPECT_EQ(server.clientQueuedBytes(), 0);
            // The server reads on until its connection ends: only what its own
            // buffers took before the reset can come.
            const qint64 readAtEnd = server.bytesRead();
            server.stopReadingAfter(-1);
            ASSERT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 240000));
            EXPECT_LT(server.bytesRead(), readAtEnd + kQueued / 2);
        }
    }
}

// The answer limit runs from the final reply's status line when it comes
// before the request is all taken: a server that sends a head in the middle
// of an upload it no longer reads, and then nothing, is overdue after the
// answer limit, not silent after the far longer silence limit.
TEST(HttpExchange, TheAnswerLimitRunsFromAStatusLineDuringTheUpload)
{
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "TLS" : "TCP");
        ScriptedHttpServer server;
        if (tls)
            serveTrustedTls(server);
        HttpExchange::Limits limits = patient();
        limits.answerMs = 300;
        HttpExchange e;
        QSignalSpy finished(&e, &HttpExchange::finished);
        startUpload(e, server, 8 << 20, 256 * 1024, limits);
        server.answerAll("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n");
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(240000));
        }
        EXPECT_EQ(e.outcome(), Outcome::Overdue) << e.reason().toStdString();
        EXPECT_TRUE(e.reason().contains(QLatin1String("answer"))) << e.reason().toStdString();
    }
}

// A head that drips in a byte at a time must still come whole within the
// head limit from its first byte, also where no answer limit is set (a
// download): it is overdue, told as a slow head, not held for hours.
TEST(HttpExchange, AHeadMustComeWholeWithinTheHeadLimit)
{
    // 40 bytes at one every 50 ms: two seconds at the least.
    DripServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", 50);
    HttpExchange::Limits limits = patient();
    limits.headMs = 200;
    const Result r = exchange(server.url(), QByteArray(), limits, "GET");
    EXPECT_EQ(r.outcome, Outcome::Overdue) << r.reason.toStdString();
    EXPECT_TRUE(r.reason.contains(QLatin1String("head"))) << r.reason.toStdString();

    // Without a head limit the same head is taken, as slowly as it comes.
    limits.headMs = 0;
    const Result slow = exchange(server.url(), QByteArray(), limits, "GET");
    EXPECT_EQ(slow.outcome, Outcome::Complete) << slow.reason.toStdString();
    EXPECT_EQ(slow.body, "ok");
}

// An exchange deleted while it runs ends quietly: no finished() reaches
// receivers that may be half destroyed by then, over TCP or TLS, while the
// request goes out or while it waits for the answer.
TEST(HttpExchange, ADeletedExchangeSaysNothing)
{
    for (const bool tls : {false, true}) {
        for (const qint64 size : {qint64(16), qint64(8 << 20)}) {
            SCOPED_TRACE(std::string(tls ? "TLS" : "TCP") + (size > 16 ? ", uploading" : ", waiting"));
            ScriptedHttpServer server;
            if (tls)
                serveTrustedTls(server);
            ScriptedReply silent;
            silent.stall = true;
            server.enqueue(silent);
            auto* e = new HttpExchange;
            bool said = false;
            QObject::connect(e, &HttpExchange::finished, [&said] { said = true; });
            if (size > 16) {
                startUpload(*e, server, size, 64 * 1024, patient());
                // Until the server's buffers are full and the client's
                // system holds the rest.
                constexpr qint64 kQueued = 256 * 1024;
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return server.clientQueuedBytes() >= kQueued; }, 240000));
            } else {
                e->start("POST", QNetworkRequest(QUrl(server.base() + QStringLiteral("/form"))),
                         QByteArray(int(size), 'a'), patient());
                ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 240000));
            }
            delete e;
            QCoreApplication::processEvents();
            EXPECT_FALSE(said);
            // The connection ends with it: the server reads on until it sees
            // the end (a server that reads nothing more never learns of it).
            server.stopReadingAfter(-1);
            EXPECT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 240000));
        }
    }
}

// Over https bytes that are no TLS record of the connection in the middle of
// a reply (a bare alert, plain text) make the reply malformed, not a broken
// connection: the other end's TLS, or something on the way, broke it.
TEST(HttpExchange, OverTlsBytesThatAreNoRecordAreMalformed)
{
    const struct {
        const char* what;
        QByteArray raw;
    } cases[] = {
        {"a bare alert", QByteArray("\x15\x03\x03\x00\x02\x02\x28", 7)},
        {"plain text", "HTTP/1.1 200 OK\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedHttpServer server;
        serveTrustedTls(server);
        ScriptedReply reply = ScriptedReply::text(QByteArray(100, 'r'));
        reply.stallAfter = 10;
        server.enqueue(reply);
        HttpExchange e;
        QSignalSpy finished(&e, &HttpExchange::finished);
        e.start("GET", QNetworkRequest(QUrl(server.base() + QStringLiteral("/x"))), QByteArray(),
                patient());
        ASSERT_TRUE(QTest::qWaitFor([&] { return e.bodyBytes() == 10; }, 240000));
        server.writePastTls(c.raw);
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(240000));
        }
        EXPECT_EQ(e.outcome(), Outcome::Malformed) << e.reason().toStdString();
        EXPECT_TRUE(e.reason().contains(QLatin1String("TLS"))) << e.reason().toStdString();
    }
}

// A certificate refused while a large body waits to go out ends the exchange
// as Insecure, whether the body is held or read from its source, and no
// byte of it leaves.
TEST(HttpExchange, ARefusedCertificateBeforeAnUploadIsInsecure)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS library";
    ScriptedHttpServer::trustTestAuthority();
    QByteArray data(8 << 20, 'b');
    for (const bool fromSource : {false, true}) {
        SCOPED_TRACE(fromSource ? "from its source" : "held");
        ScriptedHttpServer server;
        ASSERT_TRUE(server.serveTls(tlsFile("self-signed.pem"), tlsFile("self-signed.key")));
        QBuffer source(&data);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        HttpExchange e;
        QSignalSpy finished(&e, &HttpExchange::finished);
        const QNetworkRequest request(QUrl(server.base() + QStringLiteral("/upload")));
        if (fromSource)
            e.start("POST", request, &source, data.size(), patient());
        else
            e.start("POST", request, data, patient());
        ASSERT_TRUE(finished.wait(240000));
        EXPECT_EQ(e.outcome(), Outcome::Insecure) << e.reason().toStdString();
        EXPECT_EQ(server.bytesRead(), 0);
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

// Over TLS, when the other end answers and then resets the connection while
// the request still goes out, the reset may be met first by a write: the
// answer that arrived before it is still read, to its last byte, after the
// failed write.
TEST(TlsConnection, AnAnswerIsReadAfterTheResetFailedAWrite)
{
    ScriptedHttpServer server;
    serveTrustedTls(server);
    server.stopReadingAfter(64 * 1024);
    QTcpSocket tcp;
    tcp.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(tcp.waitForConnected(240000));
    const int fd = ::fcntl(int(tcp.socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    tcp.abort();
    TlsConnection tls(fd, QStringLiteral("127.0.0.1"));
    QSignalSpy encrypted(&tls, &TlsConnection::encrypted);
    ASSERT_TRUE(encrypted.wait(240000)) << tls.errorString().toStdString();

    // Nothing reads what arrives: the test alone calls read(), after the
    // write that meets the reset.
    QByteArray pending = "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000000000\r\n\r\n";
    const QByteArray piece(64 * 1024, 'b');
    // Hands the rest of pending on, and a fresh piece each time it went
    // whole, until the system takes no more; -1 once the connection failed.
    const auto writeUntilFull = [&] {
        for (;;) {
            const qint64 wrote = tls.write(pending.constData(), pending.size());
            if (wrote <= 0)
                return wrote;
            pending.remove(0, int(wrote));
            if (pending.isEmpty())
                pending = piece;
        }
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return writeUntilFull() == 0 && server.bytesRead() >= 64 * 1024; }, 240000));
    const QByteArray answer = "HTTP/1.1 413 Too Large\r\nContent-Length: 4\r\n\r\nbig!";
    server.answerAndReset(answer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 240000));

    // The next write meets the reset (once the system handled it).
    ASSERT_TRUE(QTest::qWaitFor([&] { return writeUntilFull() == -1; }, 240000));
    QByteArray read;
    while (tls.hasPendingBytes())
        read += tls.read(HttpExchange::kReadPieceBytes);
    EXPECT_EQ(read.toStdString(), answer.toStdString());
}
