// The program's TLS against servers that do what Qt's server socket cannot:
// key updates both ways during an upload and a download, tickets without
// end, a renegotiation, alerts; sessions resumed; names matched only on
// subjectAltName; and a connection that waits without spinning.

#include "PatientSilence.h"
#include "TlsScriptServer.h"

#include "common/http/HttpExchange.h"
#include "common/http/TlsConnection.h"

#include <gtest/gtest.h>

#include <QHostInfo>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <openssl/ssl.h>

#include <atomic>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ZEL;
using Outcome = HttpExchange::Outcome;

namespace {

using http_test::kPatientSilenceMs;

// Trusts the test authorities (see tests/data/tls) for as long as it lives,
// then gives the process back the trust it had.
class TestTrust {
public:
    TestTrust()
        : before(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration configuration = before;
        const QByteArray folder = qgetenv("TARVO_TEST_DATA") + "/tls/";
        QList<QSslCertificate> trusted
            = QSslCertificate::fromPath(QString::fromLocal8Bit(folder + "test-ca.pem"));
        trusted += QSslCertificate::fromPath(QString::fromLocal8Bit(folder + "second-ca.pem"));
        configuration.setCaCertificates(trusted);
        QSslConfiguration::setDefaultConfiguration(configuration);
    }
    ~TestTrust() { QSslConfiguration::setDefaultConfiguration(before); }
    TestTrust(const TestTrust&) = delete;
    TestTrust& operator=(const TestTrust&) = delete;

private:
    QSslConfiguration before;
};

// How an exchange over the program's TLS ended.
struct TlsResult
{
    Outcome outcome = Outcome::Running;
    QString reason;
    int status = 0;
    QByteArray body;
    int turns = 0;  // turns of the event loop while it ran
};

// Runs one exchange to its end (it always ends by itself; the wait only
// guards against a hang), counting the turns of the event loop meanwhile.
TlsResult exchange(const QString& url, const QByteArray& method, const QByteArray& body)
{
    HttpExchange e;
    TlsResult result;
    QObject::connect(&e, &HttpExchange::readyRead, [&] { result.body += e.readBody(); });
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&] { ++result.turns; });
    turn.start(0);
    QSignalSpy finished(&e, &HttpExchange::finished);
    HttpExchange::Limits limits;
    limits.replyBytes = 64 << 20;
    limits.silenceMs = kPatientSilenceMs;
    e.start(method, QNetworkRequest(QUrl(url)), body, limits);
    if (finished.isEmpty())
        finished.wait(240000);
    result.body += e.readBody();
    result.outcome = e.outcome();
    result.reason = e.reason();
    result.status = e.status();
    return result;
}

QByteArray patterned(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 131 + i / 4099) & 0xff);
    return data;
}

const QByteArray kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

// Whether the name localhost leads to an address here (a fresh machine may
// have no hosts file): the cases that reach the server by name need it.
bool localhostResolves()
{
    return !QHostInfo::fromName(QStringLiteral("localhost")).addresses().isEmpty();
}

}  // namespace

// A server that updates its keys again and again while it reads an upload
// slowly (so that a record of the request often waits for room just then)
// gets the whole upload, and an answer of the client's own to each request
// for one (before the client's next data).
TEST(TlsConnection, KeyUpdatesDuringAnUploadKeepItWhole)
{
    TestTrust trust;
    const QByteArray body = patterned(6 << 20);
    for (const bool requested : {true, false}) {
        SCOPED_TRACE(requested ? "update requested" : "update not requested");
        std::atomic<int> updates{0};
        std::atomic<bool> whole{false};
        TlsScriptServer::Options options;
        options.receiveBufferBytes = 32 * 1024;
        TlsScriptServer server(
            [&](TlsPeer& peer) {
                const QByteArray head = peer.readHead();
                QByteArray got;
                const bool read = peer.readBody(
                    TlsPeer::contentLength(head), 16 * 1024, 1,
                    [&](qint64 total) {
                        // Every 256 KiB from the first MiB on.
                        if (total >= (1 << 20) && total % (256 * 1024) == 0 && peer.updateKeys(requested))
                            ++updates;
                    },
                    &got);
                whole = read && got == body;
                peer.write(kOk);
                peer.readToTheEnd();
            },
            options);
        ASSERT_TRUE(server.setupError().isEmpty()) << server.setupError().toStdString();
        const TlsResult r = exchange(server.base() + QStringLiteral("/upload"), "POST", body);
        EXPECT_EQ(r.outcome, Outcome::Complete) << r.reason.toStdString();
        EXPECT_EQ(r.body, "ok");
        EXPECT_TRUE(whole);
        EXPECT_GT(updates, 10);
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.handshakes() == 1; }, 240000));
        const int answers = server.keyUpdatesReceived();
        if (requested) {
            // Requests that came before the client wrote again are answered
            // by one update.
            EXPECT_GE(answers, 1);
            EXPECT_LE(answers, updates);
        } else {
            EXPECT_EQ(answers, 0);
        }
    }
}

// A download during which the server updates its keys (asking for the
// client's too, or not) arrives whole, and a request is answered.
TEST(TlsConnection, KeyUpdatesDuringADownloadKeepItWhole)
{
    TestTrust trust;
    const QByteArray body = patterned(4 << 20);
    for (const bool requested : {true, false}) {
        SCOPED_TRACE(requested ? "update requested" : "update not requested");
        std::atomic<int> updates{0};
        std::atomic<bool> closed{false};
        TlsScriptServer server([&](TlsPeer& peer) {
            peer.readHead();
            peer.write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                       + "\r\n\r\n");
            for (int at = 0; at < body.size(); at += 64 * 1024) {
                if (!peer.write(body.mid(at, 64 * 1024)))
                    return;
                if (at % (256 * 1024) == 0 && peer.updateKeys(requested))
                    ++updates;
            }
            peer.readToTheEnd();
            closed = true;
        });
        ASSERT_TRUE(server.setupError().isEmpty());
        const TlsResult r = exchange(server.base() + QStringLiteral("/file"), "GET", QByteArray());
        EXPECT_EQ(r.outcome, Outcome::Complete) << r.reason.toStdString();
        EXPECT_TRUE(r.body == body);
        EXPECT_EQ(updates, 16);
        // The client's close ends the server's reading; its updates came
        // before.
        ASSERT_TRUE(QTest::qWaitFor([&] { return closed.load(); }, 240000));
        if (requested) {
            EXPECT_GE(server.keyUpdatesReceived(), 1);
        } else {
            EXPECT_EQ(server.keyUpdatesReceived(), 0);
        }
    }
}

// Tickets without end after the head neither stand the event loop still
// nor hold the exchange for its silence limit: a run of them with no data
// between ends it as a malformed reply. A few tickets between the data are
// taken as they come.
TEST(TlsConnection, TicketsWithoutEndAreBounded)
{
    TestTrust trust;
    const struct {
        const char* what;
        int ticketsBetween;  // after each piece of the body; -1: without end after the head
        Outcome outcome;
    } cases[] = {
        {"without end", -1, Outcome::Malformed},
        {"a few between the data", TlsConnection::kMaxMessagesWithoutData / 2, Outcome::Complete},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TlsScriptServer server([&](TlsPeer& peer) {
            peer.readHead();
            if (c.ticketsBetween < 0) {
                peer.write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n");
                while (peer.sendTicket()) {
                }
                return;
            }
            peer.write("HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n");
            for (int piece = 0; piece < 4; ++piece) {
                for (int i = 0; i < c.ticketsBetween; ++i)
                    peer.sendTicket();
                peer.write("0123456789");
            }
            peer.readToTheEnd();
        });
        ASSERT_TRUE(server.setupError().isEmpty());
        const TlsResult r = exchange(server.base() + QStringLiteral("/x"), "GET", QByteArray());
        EXPECT_EQ(r.outcome, c.outcome) << r.reason.toStdString();
        if (c.outcome == Outcome::Complete) {
            EXPECT_EQ(r.body, QByteArray("0123456789").repeated(4));
        } else {
            // A read takes a few of them at a time, then the event loop turns.
            EXPECT_GE(r.turns, 4);
        }
    }
}

// A server that asks for a new handshake in the middle of the body is
// refused; the alert it then ends the connection with is told by its name,
// and TLS's close before the body's end is told as a cut.
TEST(TlsConnection, AnEndMidBodyIsToldAsWhatItIs)
{
    TestTrust trust;
    const struct {
        const char* what;
        bool renegotiate;  // else TLS's close
        const char* reasonHolds;
    } cases[] = {
        {"renegotiation", true, "TLS alert \"handshake failure\""},
        {"TLS's close", false, "closed before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> renegotiated{false};
        TlsScriptServer::Options options;
        options.maxVersion = TLS1_2_VERSION;
        TlsScriptServer server(
            [&](TlsPeer& peer) {
                peer.readHead();
                peer.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
                if (c.renegotiate)
                    renegotiated = peer.renegotiate();
                else
                    peer.closeNotify();
                peer.readToTheEnd();
            },
            options);
        ASSERT_TRUE(server.setupError().isEmpty());
        const TlsResult r = exchange(server.base() + QStringLiteral("/x"), "GET", QByteArray());
        EXPECT_EQ(r.outcome, Outcome::Network) << r.reason.toStdString();
        EXPECT_TRUE(r.reason.contains(QLatin1String(c.reasonHolds))) << r.reason.toStdString();
        EXPECT_FALSE(renegotiated);
        EXPECT_EQ(server.handshakes(), 1);
    }
}

// The second exchange with the same server resumes the first one's session
// (TLS 1.3 and 1.2), but never for another host name or another trust.
TEST(TlsConnection, ASessionIsResumedOnlyForTheSameHostAndTrust)
{
    for (const int version : {TLS1_3_VERSION, TLS1_2_VERSION}) {
        SCOPED_TRACE(version == TLS1_3_VERSION ? "TLS 1.3" : "TLS 1.2");
        TestTrust trust;
        TlsScriptServer::Options options;
        options.maxVersion = version;
        TlsScriptServer server(
            [](TlsPeer& peer) {
                peer.readHead();
                peer.write(kOk);
                peer.readToTheEnd();
            },
            options);
        ASSERT_TRUE(server.setupError().isEmpty());
        const QString byAddress = server.base() + QStringLiteral("/x");
        QString byName = byAddress;
        byName.replace(QLatin1String("127.0.0.1"), QLatin1String("localhost"));
        const struct {
            const char* what;
            QString url;
            bool otherTrust;
            bool resumes;
        } steps[] = {
            {"first", byAddress, false, false},
            {"second", byAddress, false, true},
            {"by name", byName, false, false},
            {"by name again", byName, false, true},
            {"another trust", byAddress, true, false},
        };
        int resumedSoFar = 0;
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            if (step.url == byName && !localhostResolves())
                continue;  // a machine without a hosts file
            resumedSoFar += step.resumes ? 1 : 0;
            if (step.otherTrust) {
                QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
                configuration.setCaCertificates(QSslCertificate::fromPath(QString::fromLocal8Bit(
                    qgetenv("TARVO_TEST_DATA") + "/tls/test-ca.pem")));
                QSslConfiguration::setDefaultConfiguration(configuration);
            }
            const int before = server.handshakes();
            const TlsResult r = exchange(step.url, "GET", QByteArray());
            EXPECT_EQ(r.outcome, Outcome::Complete) << r.reason.toStdString();
            EXPECT_EQ(server.handshakes(), before + 1);
            EXPECT_EQ(server.resumed(), resumedSoFar);
        }
    }
}

// A certificate is taken only for the names and addresses of its
// subjectAltName: one that names the host only as its subject's common name
// is refused, one whose subject names another host is taken.
TEST(TlsConnection, OnlyTheSubjectAltNameNamesTheHost)
{
    TestTrust trust;
    const struct {
        const char* certificate;
        const char* key;
        bool byName;
        Outcome outcome;
    } cases[] = {
        {"cn-only.pem", "cn-only.key", true, Outcome::Insecure},
        {"cn-only.pem", "cn-only.key", false, Outcome::Insecure},
        {"san-only.pem", "san-only.key", true, Outcome::Complete},
        {"san-only.pem", "san-only.key", false, Outcome::Complete},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.certificate) + (c.byName ? " by name" : " by address"));
        if (c.byName && !localhostResolves())
            continue;  // a machine without a hosts file
        std::atomic<bool> sent{false};
        TlsScriptServer::Options options;
        options.certificate = c.certificate;
        options.key = c.key;
        TlsScriptServer server(
            [&](TlsPeer& peer) {
                sent = !peer.readHead().isEmpty();
                peer.write(kOk);
                peer.readToTheEnd();
            },
            options);
        ASSERT_TRUE(server.setupError().isEmpty()) << server.setupError().toStdString();
        QString url = server.base() + QStringLiteral("/x");
        if (c.byName)
            url.replace(QLatin1String("127.0.0.1"), QLatin1String("localhost"));
        const TlsResult r = exchange(url, "POST", "password=pw");
        EXPECT_EQ(r.outcome, c.outcome) << r.reason.toStdString();
        if (c.outcome != Outcome::Complete) {
            EXPECT_FALSE(sent);
        }
    }
}

namespace {

// A connection of this process to server; -1 when none can be made.
int connectTo(const TlsScriptServer& server)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server.port());
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Bytes that wait in the system to be read from descriptor fd.
int unread(int fd)
{
    int bytes = 0;
    return ::ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : -1;
}

}  // namespace

// Records without data that wait in the system all at once are taken a few
// per read(), so that control goes back to the event loop between them; the
// data behind them comes after a few reads, the connection whole.
TEST(TlsConnection, OneReadTakesAFewRecordsWithoutData)
{
    TestTrust trust;
    constexpr int kTickets = TlsConnection::kMaxMessagesWithoutData - 4;
    std::atomic<long> burstBytes{-1};
    TlsScriptServer::Options options;
    options.tickets = 0;
    TlsScriptServer server(
        [&](TlsPeer& peer) {
            peer.readHead();
            const auto before = BIO_number_written(SSL_get_wbio(peer.ssl));
            for (int i = 0; i < kTickets; ++i)
                peer.sendTicket();
            peer.write("data");
            burstBytes = long(BIO_number_written(SSL_get_wbio(peer.ssl)) - before);
            peer.readToTheEnd();
        },
        options);
    ASSERT_TRUE(server.setupError().isEmpty());
    const int fd = connectTo(server);
    ASSERT_GE(fd, 0);
    TlsConnection connection(fd, QStringLiteral("127.0.0.1"));
    QSignalSpy encrypted(&connection, &TlsConnection::encrypted);
    ASSERT_TRUE(encrypted.wait(240000));
    const QByteArray request = "GET / HTTP/1.1\r\n\r\n";
    ASSERT_EQ(connection.write(request.constData(), request.size()), request.size());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return burstBytes >= 0 && unread(connection.descriptor()) >= burstBytes; }, 240000));
    int reads = 0;
    QByteArray data;
    while (data.isEmpty() && connection.isEncrypted() && reads < 10 * kTickets) {
        data = connection.read(64 * 1024);
        ++reads;
        if (reads == 1) {
            EXPECT_GT(unread(connection.descriptor()), 0);
        }
    }
    EXPECT_EQ(data, "data") << connection.errorString().toStdString();
    EXPECT_GE(reads, 3);
    EXPECT_TRUE(connection.isEncrypted());
}

// A server that insists on a group whose keys take long to make (a tenth of
// a second and more) is served: the handshake takes its time in a thread
// of its own.
TEST(TlsConnection, AGroupTheServerInsistsOnIsTaken)
{
    TestTrust trust;
    for (const char* groups : {"ffdhe8192", "P-521"}) {
        SCOPED_TRACE(groups);
        TlsScriptServer::Options options;
        options.groups = groups;
        TlsScriptServer server(
            [](TlsPeer& peer) {
                peer.readHead();
                peer.write(kOk);
                peer.readToTheEnd();
            },
            options);
        ASSERT_TRUE(server.setupError().isEmpty()) << server.setupError().toStdString();
        const TlsResult r = exchange(server.base() + QStringLiteral("/x"), "GET", QByteArray());
        EXPECT_EQ(r.outcome, Outcome::Complete) << r.reason.toStdString();
        EXPECT_EQ(r.body, "ok");
    }
}

// A connection closed while its handshake waits for the other end ends at
// once and says nothing more; so does one deleted then.
TEST(TlsConnection, AStopDuringTheHandshakeEndsItQuietly)
{
    // A listener that never answers: the system completes the connection,
    // nobody reads the client's hello.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "closed");
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        auto* connection = new TlsConnection(fd, QStringLiteral("127.0.0.1"));
        QSignalSpy encrypted(connection, &TlsConnection::encrypted);
        QSignalSpy failed(connection, &TlsConnection::failed);
        QTest::qWait(50);  // the hello is out, the handshake waits
        if (deleted) {
            delete connection;
            connection = nullptr;
        } else {
            connection->close();
            EXPECT_EQ(connection->descriptor(), -1);
        }
        QTest::qWait(50);
        EXPECT_EQ(encrypted.count(), 0);
        EXPECT_EQ(failed.count(), 0);
        delete connection;
    }
    ::close(listener);
}

// A connection that waits for a silent server is woken only by what comes:
// its handlers run a few times at most while nothing happens (a notifier
// that fires while nothing came would run them without end, a core busy).
TEST(TlsConnection, WaitingForASilentServerIsQuiet)
{
    TestTrust trust;
    TlsScriptServer::Options options;
    options.tickets = 0;
    TlsScriptServer server([](TlsPeer& peer) { peer.readToTheEnd(); }, options);
    ASSERT_TRUE(server.setupError().isEmpty());
    const int fd = connectTo(server);
    ASSERT_GE(fd, 0);
    TlsConnection connection(fd, QStringLiteral("127.0.0.1"));
    int wakes = 0;
    QObject::connect(&connection, &TlsConnection::readyRead, [&] {
        ++wakes;
        connection.read(64 * 1024);
    });
    QObject::connect(&connection, &TlsConnection::readyWrite, [&] { ++wakes; });
    QSignalSpy encrypted(&connection, &TlsConnection::encrypted);
    ASSERT_TRUE(encrypted.wait(240000));
    ASSERT_TRUE(connection.isEncrypted());
    wakes = 0;
    // A while with nothing to do, counted in wakes, not in time: a spinning
    // notifier runs the handlers tens of thousands of times meanwhile.
    QTest::qWait(300);
    EXPECT_LE(wakes, 20);
    EXPECT_TRUE(connection.isEncrypted());
}
