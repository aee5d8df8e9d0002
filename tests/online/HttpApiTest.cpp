#include "support/ScriptedHttpServer.h"
#include "support/ThreadedHttpServer.h"

#include "app/online/DeviceCredentials.h"
#include "app/online/FormBody.h"
#include "app/online/HttpApi.h"
#include "support/FullDiskWrite.h"
#include "support/NonRegularFiles.h"
#include "support/PeakMemory.h"
#include "support/TestPaths.h"
#include "support/WrittenFile.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

using namespace ZEL;

namespace {

QByteArray sampleContent(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 131 + i / 7) & 0xff);
    return data;
}

// Runs one download to its end; false when it never finished. A download
// always ends by itself (complete, failed, or silent for its silence
// limit), so the wait only guards against a hang, however slow the machine.
bool runDownload(HttpApi& http, const QString& url, const QString& dest,
                 ReplyKind kind = ReplyKind::Project)
{
    QSignalSpy finished(&http, &HttpApi::downloadFinished);
    http.download(url, dest, kind);
    return finished.wait(240000) || finished.count() > 0;
}

struct DownloadFixture : ::testing::Test
{
    ScriptedHttpServer server;
    HttpApi http;
    QString dir = TestPaths::freshDir(QStringLiteral("download"));
    QString url = server.base() + QStringLiteral("/files/models/part.stl");
    QString dest = dir + QStringLiteral("/part.stl");
    QString base = dir + QLatin1Char('/') + HttpApi::resumeName(url);
    QByteArray content = sampleContent(20000);
};

}  // namespace

TEST(FormBody, CredentialsFirstAndValuesEncoded)
{
    struct Case
    {
        QString name, password, key, value;
        QByteArray expected;
    };
    const Case cases[] = {
        {"alice", "secret1", "type", "1", "username=alice&password=secret1&type=1"},
        {"a-b.c_d~9", "Z9-._~", "", "", "username=a-b.c_d~9&password=Z9-._~"},
        {"eve&admin=1", "p=w&x", "title", "a b+c", "username=eve%26admin%3D1&password=p%3Dw%26x&"
                                                   "title=a%20b%2Bc"},
        {"\u00e9t\u00e9", "pw", "", "", "username=%C3%A9t%C3%A9&password=pw"},
    };
    for (const Case& c : cases) {
        FormBody body(c.name, c.password);
        if (!c.key.isEmpty())
            body.add(c.key, c.value);
        EXPECT_EQ(body.bytes(), c.expected) << c.name.toStdString();
    }
}

// A user's device credential goes right behind the password, where a field
// added later cannot replace it; other users' forms carry none of it.
TEST(FormBody, CarriesTheUsersDeviceCredentialBehindThePassword)
{
    DeviceCredentials::keep(nullptr, QStringLiteral("fb-carol"), QStringLiteral("cred-9"));
    EXPECT_EQ(FormBody(QStringLiteral("fb-carol"), QStringLiteral("pw"))
                  .add(QStringLiteral("device_credential"), QStringLiteral("other"))
                  .bytes(),
              "username=fb-carol&password=pw&device_credential=cred-9&device_credential=other");
    EXPECT_EQ(FormBody(QStringLiteral("fb-dan"), QStringLiteral("pw")).bytes(),
              "username=fb-dan&password=pw");
}

TEST(HttpApi, CredentialsOnlyToLoopbackOrHttps)
{
    const struct
    {
        const char* url;
        bool allowed;
    } cases[] = {
        {"http://127.0.0.1:8765/index.php", true},
        {"http://localhost/x", true},
        {"http://127.8.9.1/x", true},
        {"http://[::1]:80/x", true},
        {"https://example.com/x", true},
        {"http://example.com/x", false},
        {"http://192.168.1.5/x", false},
        {"ftp://127.0.0.1/x", false},
        {"http://127.0.0.1.example.com/x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HttpApi::mayCarryCredentials(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;

    HttpApi http;
    QByteArray out = "stale";
    EXPECT_FALSE(http.post(QStringLiteral("http://192.0.2.1/index.php"), "username=a&password=b", out));
    EXPECT_TRUE(out.isEmpty());
}

TEST(HttpApi, PostSendsFormAndReturnsBody)
{
    ScriptedHttpServer server;
    server.enqueue(ScriptedReply::text("1 42"));
    server.enqueue(ScriptedReply::text(R"({"nickname":"Al","points":"7"})"));
    server.enqueue(ScriptedReply::text("[1,2]"));
    HttpApi http;
    const QString url = server.base() + QStringLiteral("/index.php?s=/Home/Login/login");

    EXPECT_EQ(http.postText(url, "username=alice&password=secret1"), QStringLiteral("1 42"));
    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest& r = server.requests().first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/index.php?s=/Home/Login/login");
    EXPECT_EQ(r.headers.value("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.body, "username=alice&password=secret1");

    const QJsonObject json = http.postJson(url, "x=1");
    EXPECT_EQ(json.value("nickname").toString(), QStringLiteral("Al"));
    EXPECT_TRUE(http.postJson(url, "x=1").isEmpty());  // an array is no object
}

TEST(HttpApi, FailedRepliesGiveEmptyBody)
{
    ScriptedHttpServer server;
    server.enqueue(ScriptedReply::text("500 Internal Server Error", 500));
    HttpApi http;
    QByteArray out;
    EXPECT_FALSE(http.post(server.base() + "/index.php", "a=1", out));
    EXPECT_TRUE(out.isEmpty());

    // Nothing listens on a port the closed server gave up.
    quint16 port;
    {
        ScriptedHttpServer gone;
        port = gone.serverPort();
    }
    EXPECT_FALSE(http.post(QStringLiteral("http://127.0.0.1:%1/x").arg(port), "a=1", out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(http.postJson(QStringLiteral("http://127.0.0.1:%1/x").arg(port), "a=1").isEmpty());
}

// Retry-After is read in seconds from any reply, a refusal's too; its date
// form and nonsense count as none, and a later reply without one clears it.
TEST(HttpApi, RetryAfterOfTheLastReply)
{
    const struct {
        QByteArray header;  // empty: none sent
        int status;
        int seconds;
    } cases[] = {
        {"42", 200, 42},
        {" 7 ", 200, 7},
        {"30", 429, 30},
        {"30", 503, 30},
        {"999999999", 200, 24 * 3600},
        {"0", 200, 0},
        {"-5", 200, 0},
        {"soon", 200, 0},
        {"Wed, 21 Oct 2015 07:28:00 GMT", 200, 0},
        {"", 200, 0},
    };
    ScriptedHttpServer server;
    HttpApi http;
    for (const auto& c : cases) {
        ScriptedReply reply = ScriptedReply::text("0", c.status);
        if (!c.header.isEmpty())
            reply.addHeader("Retry-After", c.header);
        server.enqueue(reply);
        QByteArray out;
        EXPECT_EQ(http.post(server.base() + "/index.php", "a=1", out), c.status == 200);
        EXPECT_EQ(http.retryAfter(), c.seconds) << c.header.constData() << " " << c.status;
    }
}

// A header of the last reply, by any case of its name, whatever the status;
// the next reply's headers replace it.
TEST(HttpApi, HeadersOfTheLastReply)
{
    ScriptedHttpServer server;
    HttpApi http;
    ScriptedReply first = ScriptedReply::text("1 5");
    first.addHeader("X-Device-Credential", "abc");
    ScriptedReply refused = ScriptedReply::text("no", 403);
    refused.addHeader("x-device-credential", "def");
    server.enqueue(first);
    server.enqueue(refused);
    server.enqueue(ScriptedReply::text("0"));
    QByteArray out;
    const QByteArray expected[] = {"abc", "def", ""};
    for (const QByteArray& value : expected) {
        http.post(server.base() + "/index.php", "a=1", out);
        EXPECT_EQ(http.replyHeader("X-DEVICE-CREDENTIAL"), value);
    }
    EXPECT_FALSE(http.post(QStringLiteral("http://192.0.2.1/index.php"), "a=1", out));
    EXPECT_EQ(http.replyHeader("Content-Type"), QByteArray());
}

TEST(HttpApi, StalledPostEndsAtSilenceLimitAndClientStaysUsable)
{
    ScriptedHttpServer server;
    ScriptedReply stall;
    stall.stall = true;
    server.enqueue(stall);
    server.enqueue(ScriptedReply::text("ok"));
    HttpApi http;
    http.setSilenceLimit(1000);

    // A second request while the first waits is refused at once.
    bool nestedResult = true;
    QByteArray nestedOut = "stale";
    QTimer::singleShot(200, [&] {
        EXPECT_TRUE(http.isWaiting());
        nestedResult = http.post(server.base() + "/x", "a=2", nestedOut);
    });

    // The first reply never comes: the post returns by its silence limit.
    QByteArray out;
    EXPECT_FALSE(http.post(server.base() + "/x", "a=1", out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(http.failure(), HttpApi::Failure::Stalled);
    EXPECT_FALSE(nestedResult);
    EXPECT_TRUE(nestedOut.isEmpty());
    EXPECT_EQ(server.requests().size(), 1);

    EXPECT_FALSE(http.isWaiting());
    EXPECT_EQ(http.postText(server.base() + "/x", "a=3"), QStringLiteral("ok"));
}

// Every kind of reply, posted or downloaded, in every framing a reply may
// use: a server that sends without end (to the close, in chunks, or as one
// chunk that says it is a tebibyte), one that sends gzip without end, one
// that announces a byte more than the kind's bound, and one that sends
// exactly the bound (by its length, to the close, in chunks): only the last
// is taken; the others fail with their reason, keep nothing and never hold
// more than the bound. The server runs in a thread of its own and sends as
// fast as it can, and the process's memory grows by no more than the bound
// and a little while the request runs.
TEST(HttpApi, EveryKindOfReplyStopsAtItsBound)
{
    using Failure = HttpApi::Failure;
    using Framing = ScriptedReply::Framing;
    const ReplyKind kinds[] = {ReplyKind::Form, ReplyKind::List, ReplyKind::Avatar,
                               ReplyKind::Picture, ReplyKind::Project};
    enum class Serve { Endless, EndlessGzip, AnnouncedPastBound, ExactlyTheBound };
    const struct {
        Serve serve;
        Framing framing;
        const char* what;
        Failure failure;
    } cases[] = {
        {Serve::Endless, Framing::Close, "endless to the close", Failure::TooLarge},
        {Serve::Endless, Framing::Chunked, "endless in chunks", Failure::TooLarge},
        {Serve::Endless, Framing::OneChunk, "endless in one chunk", Failure::TooLarge},
        {Serve::EndlessGzip, Framing::Close, "endless gzip", Failure::Encoded},
        {Serve::EndlessGzip, Framing::Chunked, "endless gzip in chunks", Failure::Encoded},
        {Serve::AnnouncedPastBound, Framing::Length, "announced past the bound", Failure::TooLarge},
        {Serve::ExactlyTheBound, Framing::Length, "exactly the bound", Failure::None},
        // Without a length its end cannot be told from a cut: a download
        // keeps it only to resume from.
        {Serve::ExactlyTheBound, Framing::Close, "exactly the bound to the close", Failure::Network},
        {Serve::ExactlyTheBound, Framing::Chunked, "exactly the bound in chunks", Failure::None},
    };
    const QString dir = TestPaths::freshDir(QStringLiteral("bounds"));
    for (const ReplyKind kind : kinds) {
        const qint64 bound = maxReplyBytes(kind);
        const bool posted = kind == ReplyKind::Form || kind == ReplyKind::List;
        for (const auto& c : cases) {
            const std::string label = std::to_string(int(kind)) + " " + c.what;
            const QByteArray whole(c.serve == Serve::ExactlyTheBound ? int(bound) : 0, 'b');
            std::atomic<int> requests{0};
            std::atomic<bool> identity{true};
            ThreadedHttpServer server([&](const RecordedRequest& request) {
                ++requests;
                identity = identity && request.headers.value("accept-encoding") == "identity";
                ScriptedReply r;
                switch (c.serve) {
                case Serve::Endless:
                    r = ScriptedReply::endlessPlain();
                    break;
                case Serve::EndlessGzip:
                    r = ScriptedReply::endlessGzip();
                    break;
                case Serve::AnnouncedPastBound:
                    r = ScriptedReply::endlessPlain();
                    r.announcedLength = bound + 1;
                    break;
                case Serve::ExactlyTheBound:
                    r = ScriptedReply::text(whole);
                    if (c.framing == Framing::Chunked)
                        r.pieceBytes = 100 * 1024;  // many chunks
                    break;
                }
                r.framing = c.framing;
                return r;
            });
            PeakMemory memory;
            HttpApi http;
            const QString url = server.base() + QStringLiteral("/files/reply");
            const QString dest = dir + QStringLiteral("/reply");
            const QString resume = dir + QLatin1Char('/') + HttpApi::resumeName(url);
            Failure failure;
            qint64 held;
            if (posted) {
                QByteArray out;
                EXPECT_EQ(http.post(url, "a=1", out, kind), c.failure == Failure::None) << label;
                EXPECT_EQ(out.size(), c.failure == Failure::None ? bound : 0) << label;
                failure = http.failure();
                held = http.replyBytes();
            } else {
                ASSERT_TRUE(runDownload(http, url, dest, kind)) << label;
                EXPECT_EQ(QFileInfo(dest).size(), c.failure == Failure::None ? bound : 0) << label;
                QFile::remove(dest);
                const bool resumable = c.failure == Failure::Network;
                EXPECT_EQ(QFileInfo(resume + ".tmp").size(), resumable ? bound : 0) << label;
                EXPECT_EQ(QFile::exists(resume + ".tpp"), resumable) << label;
                QFile::remove(resume + ".tmp");
                QFile::remove(resume + ".tpp");
                failure = http.downloadFailure();
                held = http.downloadReplyBytes();
            }
            EXPECT_EQ(failure, c.failure) << label;
            EXPECT_LE(held, bound) << label;
            // An encoded reply and one announced too long are refused at
            // their headers, before any of their bytes.
            if (c.serve == Serve::EndlessGzip || c.serve == Serve::AnnouncedPastBound) {
                EXPECT_EQ(held, 0) << label;
            }
            // Against a reply without end (the server then holds little of
            // its own): the bound and the pieces in flight, nothing near the
            // hundreds of MiB a client that takes a chunk whole before
            // handing it on would hold.
            if (memory.isMeasured() && c.serve != Serve::ExactlyTheBound) {
                EXPECT_LE(memory.grownBytes(), bound + (16 << 20)) << label;
            }
            EXPECT_EQ(requests, 1) << label;
            EXPECT_TRUE(identity) << label;
        }
    }
}

// A file resumed from an earlier part counts that part against its bound.
TEST_F(DownloadFixture, AResumedPartCountsAgainstTheBound)
{
    const qint64 bound = maxReplyBytes(ReplyKind::Avatar);
    content = QByteArray(int(bound) + 1, 'a');
    writeTestFile(base + ".tmp", content.left(1000));
    writeTestFile(base + ".tpp", "1000");
    server.setHandler([&](const RecordedRequest& r) { return ScriptedReply::file(content, r); });
    ASSERT_TRUE(runDownload(http, url, dest, ReplyKind::Avatar));
    EXPECT_EQ(server.requests().first().headers.value("range"), "bytes=1000-");
    EXPECT_EQ(http.downloadFailure(), HttpApi::Failure::TooLarge);
    EXPECT_FALSE(QFile::exists(dest));
    EXPECT_FALSE(QFile::exists(base + ".tmp"));

    // The part the bound leaves room for arrives whole.
    content.chop(1);
    ASSERT_TRUE(runDownload(http, url, dest, ReplyKind::Avatar));
    EXPECT_EQ(http.errorCode(), 0);
    EXPECT_EQ(readTestFile(dest), content);
}

// A reply that keeps moving is never cut, however much longer than the
// silence limit it takes as a whole; one that goes silent is given up after
// the limit, a download keeping what arrived to resume from.
TEST_F(DownloadFixture, SlowRepliesCompleteAndSilentOnesAreGivenUp)
{
    // The pauses are far shorter than the silence limit, so that a busy
    // machine holding the test back for a moment does not make a moving
    // reply look silent; the whole reply still takes longer than the limit.
    constexpr int kSilenceMs = 2000;
    constexpr int kPauseMs = 80;
    constexpr int kPieces = 2 * kSilenceMs / kPauseMs;
    {
        ThreadedHttpServer slowServer([&](const RecordedRequest& r) {
            ScriptedReply reply = r.method == "POST" ? ScriptedReply::text(content)
                                                     : ScriptedReply::file(content, r);
            reply.pieceBytes = int(content.size()) / kPieces;
            reply.pauseMs = kPauseMs;
            return reply;
        });
        const QString slowUrl = slowServer.base() + QStringLiteral("/files/models/part.stl");
        http.setSilenceLimit(kSilenceMs);
        QByteArray out;
        EXPECT_TRUE(http.post(slowServer.base() + "/index.php", "a=1", out));
        EXPECT_EQ(out, content);
        ASSERT_TRUE(runDownload(http, slowUrl, dest, ReplyKind::Project));
        EXPECT_EQ(http.errorCode(), 0);
        EXPECT_EQ(readTestFile(dest), content);
        QFile::remove(dest);
    }

    http.setSilenceLimit(300);
    QByteArray out;
    server.setHandler([&](const RecordedRequest& r) {
        ScriptedReply reply = r.method == "POST" ? ScriptedReply::text(content)
                                                 : ScriptedReply::file(content, r);
        reply.stallAfter = 700;
        return reply;
    });
    EXPECT_FALSE(http.post(server.base() + "/index.php", "a=1", out));
    EXPECT_EQ(http.failure(), HttpApi::Failure::Stalled);
    EXPECT_TRUE(out.isEmpty());
    ASSERT_TRUE(runDownload(http, url, dest, ReplyKind::Project));
    EXPECT_EQ(http.downloadFailure(), HttpApi::Failure::Stalled);
    EXPECT_NE(http.errorCode(), 0);
    EXPECT_FALSE(QFile::exists(dest));
    EXPECT_EQ(readTestFile(base + ".tpp"), "700");
}

TEST(HttpApi, StopEndsWaitWithWhatArrived)
{
    ScriptedHttpServer server;
    ScriptedReply partial = ScriptedReply::text("0123456789");
    partial.stallAfter = 4;
    server.enqueue(partial);
    HttpApi http;
    QTimer::singleShot(500, &http, &HttpApi::stop);
    QByteArray out;
    EXPECT_FALSE(http.post(server.base() + "/x", "a=1", out));
    EXPECT_EQ(out, "0123");
}

TEST(HttpApi, ResumeNameIsTailOfBase64WithoutSlashes)
{
    const QString shortUrl = QStringLiteral("http://h/a");
    EXPECT_EQ(HttpApi::resumeName(shortUrl), QString::fromLatin1(shortUrl.toUtf8().toBase64()));

    const QString longUrl = QStringLiteral("http://127.0.0.1:8765/files/\u00ff\u00ff\u00ff/models/some-long-name.stl");
    const QString name = HttpApi::resumeName(longUrl);
    EXPECT_EQ(name.size(), 50);
    EXPECT_FALSE(name.contains('/'));
    QString expected = QString::fromLatin1(longUrl.toUtf8().toBase64()).right(50);
    EXPECT_EQ(name, expected.replace('/', '_'));
}

TEST_F(DownloadFixture, WholeFileArrivesAndBookkeepingIsRemoved)
{
    server.setHandler([&](const RecordedRequest& r) { return ScriptedReply::file(content, r); });
    QSignalSpy progress(&http, &HttpApi::downloadProgress);
    ASSERT_TRUE(runDownload(http, url, dest));
    EXPECT_EQ(http.errorCode(), 0);
    EXPECT_EQ(readTestFile(dest), content);
    EXPECT_FALSE(QFile::exists(base + ".tmp"));
    EXPECT_FALSE(QFile::exists(base + ".tpp"));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last().at(0).toLongLong(), content.size());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().target, "/files/models/part.stl");
    EXPECT_FALSE(server.requests().first().headers.contains("range"));
}

TEST_F(DownloadFixture, CutTransferResumesWithRangeAndEndsIdentical)
{
    const int cut = 7000;
    int calls = 0;
    server.setHandler([&](const RecordedRequest& r) {
        ScriptedReply reply = ScriptedReply::file(content, r);
        if (calls++ == 0)
            reply.cutAfter = cut;
        return reply;
    });

    ASSERT_TRUE(runDownload(http, url, dest));
    EXPECT_NE(http.errorCode(), 0);
    EXPECT_FALSE(QFile::exists(dest));
    EXPECT_EQ(readTestFile(base + ".tmp"), content.left(cut));
    EXPECT_EQ(readTestFile(base + ".tpp"), QByteArray::number(cut));

    QSignalSpy progress(&http, &HttpApi::downloadProgress);
    ASSERT_TRUE(runDownload(http, url, dest));
    EXPECT_EQ(http.errorCode(), 0);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests().at(1).headers.value("range"), "bytes=7000-");
    EXPECT_EQ(readTestFile(dest), content);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_GT(progress.first().at(0).toLongLong(), cut);  // counted from the resume point
    EXPECT_EQ(progress.last().at(1).toLongLong(), content.size());
    EXPECT_FALSE(QFile::exists(base + ".tmp"));
    EXPECT_FALSE(QFile::exists(base + ".tpp"));
}

TEST_F(DownloadFixture, ServerIgnoringRangeRestartsFromZero)
{
    writeTestFile(base + ".tmp", content.left(1000));
    writeTestFile(base + ".tpp", "1000");
    server.setHandler([&](const RecordedRequest& r) { return ScriptedReply::file(content, r, true); });
    ASSERT_TRUE(runDownload(http, url, dest));
    EXPECT_EQ(server.requests().first().headers.value("range"), "bytes=1000-");
    EXPECT_EQ(http.errorCode(), 0);
    EXPECT_EQ(readTestFile(dest), content);
}

TEST_F(DownloadFixture, StaleOrOrphanBookkeepingStartsOver)
{
    server.setHandler([&](const RecordedRequest& r) { return ScriptedReply::file(content, r); });
    // Data file without its count file.
    writeTestFile(base + ".tmp", "garbage");
    ASSERT_TRUE(runDownload(http, url, dest));
    // Count that does not match the data file.
    writeTestFile(base + ".tmp", "garbage");
    writeTestFile(base + ".tpp", "5000");
    ASSERT_TRUE(runDownload(http, url, dest));
    // Count that is not a number.
    writeTestFile(base + ".tmp", "garbage");
    writeTestFile(base + ".tpp", "abc");
    ASSERT_TRUE(runDownload(http, url, dest));
    // Count file left empty.
    writeTestFile(base + ".tmp", "garbage");
    writeTestFile(base + ".tpp", "");
    ASSERT_TRUE(runDownload(http, url, dest));

    ASSERT_EQ(server.requests().size(), 4);
    for (const RecordedRequest& r : server.requests())
        EXPECT_FALSE(r.headers.contains("range"));
    EXPECT_EQ(readTestFile(dest), content);
}

// The count is noted now and then, after the bytes it counts: a download
// ended between two notes (the program killed) leaves more bytes than its
// count, and the next one resumes from the count, writing the rest anew.
TEST_F(DownloadFixture, AKilledDownloadResumesFromItsLastNote)
{
    server.setHandler([&](const RecordedRequest& r) { return ScriptedReply::file(content, r); });
    writeTestFile(base + ".tmp", content.left(3000) + QByteArray(500, 'x'));
    writeTestFile(base + ".tpp", "3000");
    ASSERT_TRUE(runDownload(http, url, dest));
    EXPECT_EQ(http.errorCode(), 0);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().headers.value("range"), "bytes=3000-");
    EXPECT_EQ(readTestFile(dest), content);
    EXPECT_FALSE(QFile::exists(base + ".tmp"));
    EXPECT_FALSE(QFile::exists(base + ".tpp"));
}

// A reply whose body runs to the close cannot be told from one cut on the
// way (a reset, or a close anyone on the path can send): it is never taken
// whole. A form's answer fails as a broken connection; a download keeps the
// bytes only to resume from, with a length, and never takes the
// destination's name.
TEST_F(DownloadFixture, AReplyWithoutALengthIsNeverTakenWhole)
{
    const QByteArray old = "the previous version";
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        writeTestFile(dest, old);
        QFile::remove(base + ".tmp");
        QFile::remove(base + ".tpp");
        server.setHandler([&](const RecordedRequest& r) {
            ScriptedReply reply = r.method == "POST" ? ScriptedReply::text(content)
                                                     : ScriptedReply::file(content, r);
            if (reset) {
                reply.cutAfter = 5000;  // with its length: cut short
                reply.resetAtCut = true;
            } else {
                reply.framing = ScriptedReply::Framing::Close;  // whole, but unframed
            }
            return reply;
        });
        QByteArray out;
        EXPECT_FALSE(http.post(server.base() + "/index.php", "a=1", out));
        EXPECT_EQ(http.failure(), HttpApi::Failure::Network);
        EXPECT_TRUE(out.isEmpty());
        ASSERT_TRUE(runDownload(http, url, dest));
        EXPECT_EQ(http.downloadFailure(), HttpApi::Failure::Network);
        EXPECT_NE(http.errorCode(), 0);
        EXPECT_EQ(readTestFile(dest), old);
        // What arrived is kept to resume from (a reset may take the last
        // bytes in flight with it).
        const QByteArray kept = readTestFile(base + ".tmp");
        EXPECT_EQ(readTestFile(base + ".tpp"), QByteArray::number(kept.size()));
        EXPECT_EQ(kept, content.left(kept.size()));
        if (!reset) {
            EXPECT_EQ(kept.size(), content.size());
        }
    }
}

// A reply in a transfer coding other than exactly "chunked" would hand out
// the coded bytes as the body: it is refused at its head as an encoded one,
// and nothing of it is kept.
TEST_F(DownloadFixture, ATransferCodingOtherThanChunkedIsRefused)
{
    using Framing = ScriptedReply::Framing;
    const struct {
        const char* coding;  // added to the reply's fields
        Framing framing;     // Chunked adds "Transfer-Encoding: chunked" after it
    } cases[] = {
        {"gzip", Framing::Close},
        {"x-unknown", Framing::Close},
        {"gzip", Framing::Chunked},      // "gzip, chunked"
        {"chunked, gzip", Framing::Close},
        {"chunked", Framing::Chunked},   // "chunked, chunked"
    };
    const QByteArray old = "the previous version";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.coding) + (c.framing == Framing::Chunked ? " + chunked" : ""));
        writeTestFile(dest, old);
        server.setHandler([&](const RecordedRequest& r) {
            ScriptedReply reply = r.method == "POST" ? ScriptedReply::text(content)
                                                     : ScriptedReply::file(content, r);
            reply.framing = c.framing;
            reply.addHeader("Transfer-Encoding", c.coding);
            return reply;
        });
        QByteArray out;
        EXPECT_FALSE(http.post(server.base() + "/index.php", "a=1", out));
        EXPECT_EQ(http.failure(), HttpApi::Failure::Encoded);
        EXPECT_TRUE(out.isEmpty());
        EXPECT_EQ(http.replyBytes(), 0);
        ASSERT_TRUE(runDownload(http, url, dest));
        EXPECT_EQ(http.downloadFailure(), HttpApi::Failure::Encoded);
        EXPECT_EQ(readTestFile(dest), old);
        EXPECT_FALSE(QFile::exists(base + ".tmp"));
    }
}

// What stands at a download's bookkeeping names is the user's folder's, not
// the download's: a named pipe, a link to a device or a folder there is
// neither waited on nor written through. The download ends either way and
// the device stays a device; only a folder where the bytes go fails it (a
// count that cannot be kept only means no resume), and otherwise the file
// arrives whole.
TEST_F(DownloadFixture, BookkeepingNamesThatAreNoFilesNeitherBlockNorTakeTheBytes)
{
    server.setHandler([&](const RecordedRequest& r) { return ScriptedReply::file(content, r); });
    const QString odd = dir + QStringLiteral("/odd");
    ASSERT_TRUE(QDir().mkpath(odd));
    for (const char* suffix : {".tmp", ".tpp"}) {
        for (const auto& kind : nonRegularFiles(odd, QString::fromLatin1(suffix).mid(1))) {
            SCOPED_TRACE(kind.first.toStdString() + " as " + suffix);
            QFile::remove(dest);
            QFile::remove(base + ".tmp");
            QFile::remove(base + ".tpp");
            if (QString::fromLatin1(suffix) == ".tpp")
                writeTestFile(base + ".tmp", content.left(500));
            ASSERT_TRUE(QFile::rename(kind.second, base + suffix));
            ASSERT_TRUE(runDownload(http, url, dest));
            const bool folder = QFileInfo(base + suffix).isDir();
            if (folder && QString::fromLatin1(suffix) == ".tmp") {
                EXPECT_NE(http.errorCode(), 0);
                EXPECT_FALSE(QFile::exists(dest));
            } else {
                EXPECT_EQ(http.errorCode(), 0);
                EXPECT_EQ(readTestFile(dest), content);
            }
            if (folder)
                ASSERT_TRUE(QDir(base + suffix).removeRecursively());
            struct stat st {};
            ASSERT_EQ(::stat("/dev/zero", &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode));
        }
    }
}

TEST_F(DownloadFixture, FailedDownloadKeepsTheOldFile)
{
    const QByteArray old = "the previous version";
    writeTestFile(dest, old);

    struct Case
    {
        const char* what;
        std::function<ScriptedReply(const RecordedRequest&)> reply;
        bool resumable;
    };
    std::vector<Case> cases = {
        {"not found", [](const RecordedRequest&) { return ScriptedReply::text("gone", 404); }, false},
        {"empty body", [](const RecordedRequest&) { return ScriptedReply::text(""); }, false},
        {"wrong resume point",
         [&](const RecordedRequest&) {
             ScriptedReply r = ScriptedReply::file(content, RecordedRequest{});
             r.status = 206;
             r.body = content.mid(10);
             r.addHeader("Content-Range", "bytes 10-19999/20000");
             return r;
         },
         false},
        {"cut transfer",
         [&](const RecordedRequest& req) {
             ScriptedReply r = ScriptedReply::file(content, req);
             r.cutAfter = 3000;
             return r;
         },
         true},
    };
    // A status that is no file's, after a part came earlier: the part is no
    // reason to take the destination's name.
    for (const int status : {301, 302, 304, 307}) {
        cases.push_back({"a redirect after a part",
                         [status](const RecordedRequest&) {
                             return ScriptedReply::text(status == 304 ? "" : "moved", status);
                         },
                         false});
    }
    for (const Case& c : cases) {
        QFile::remove(base + ".tmp");
        QFile::remove(base + ".tpp");
        if (QByteArray(c.what) == "wrong resume point" || QByteArray(c.what) == "a redirect after a part") {
            writeTestFile(base + ".tmp", content.left(500));
            writeTestFile(base + ".tpp", "500");
        }
        server.setHandler(c.reply);
        ASSERT_TRUE(runDownload(http, url, dest)) << c.what;
        EXPECT_NE(http.errorCode(), 0) << c.what;
        EXPECT_EQ(readTestFile(dest), old) << c.what;
        EXPECT_EQ(QFile::exists(base + ".tmp"), c.resumable) << c.what;
    }
}

// A disk without room for the whole model fails the download as that, with
// the folder it is stored in, whether the bytes arrive in one piece or in
// many; the destination keeps its old file and the part that fitted is not
// kept.
TEST_F(DownloadFixture, AFullDiskFailsTheDownloadAndKeepsTheOldFile)
{
    const QByteArray old = "the previous version";
    for (const int size : {8000, 1 << 20}) {
        SCOPED_TRACE(::testing::Message() << size << " bytes");
        writeTestFile(dest, old);
        content = sampleContent(size);
        server.setHandler([&](const RecordedRequest& r) { return ScriptedReply::file(content, r); });
        bool finished = false;
        {
            // Room for a quarter of the model in any one file.
            FullDiskWrite::ScopedFileSizeLimit disk(content.size() / 4);
            ASSERT_TRUE(disk.isApplied());
            finished = runDownload(http, url, dest);
        }
        ASSERT_TRUE(finished);
        EXPECT_NE(http.errorCode(), 0);
        EXPECT_EQ(http.downloadFailure(), HttpApi::Failure::NoRoom);
        EXPECT_EQ(http.downloadFolder(), QFileInfo(dir).absoluteFilePath());
        EXPECT_EQ(readTestFile(dest), old);
        EXPECT_FALSE(QFile::exists(base + ".tmp"));
        EXPECT_FALSE(QFile::exists(base + ".tpp"));

        // With room again, the next download brings the whole model.
        ASSERT_TRUE(runDownload(http, url, dest));
        EXPECT_EQ(http.errorCode(), 0);
        EXPECT_EQ(http.downloadFailure(), HttpApi::Failure::None);
        EXPECT_EQ(readTestFile(dest), content);
    }
}

// The count is replaced whole or not at all: a note that the disk cuts
// short at any byte (here a file size limit in a child process) leaves the
// last note as it was and nothing beside it; a note with room replaces it.
TEST(DownloadCount, ANoteCutShortKeepsTheLastNote)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("count"));
    const QString count = dir + QStringLiteral("/a.tpp");
    const QByteArray last = "5000";
    const auto note = [&](QString*) { return HttpApi::noteCount(count, 123456789); };
    for (const rlim_t room : {rlim_t(0), rlim_t(1), rlim_t(8)}) {
        SCOPED_TRACE(::testing::Message() << "room for " << room << " bytes");
        ASSERT_TRUE(FullDiskWrite::plant(count, last));
        const QStringList names = FullDiskWrite::namesIn(dir);
        EXPECT_EQ(FullDiskWrite::run(room, note).outcome, FullDiskWrite::ReportedFailure);
        EXPECT_TRUE(FullDiskWrite::holds(count, last));
        EXPECT_EQ(FullDiskWrite::namesIn(dir), names);
    }
    EXPECT_EQ(FullDiskWrite::run(9, note).outcome, FullDiskWrite::ReportedSuccess);
    EXPECT_TRUE(FullDiskWrite::holds(count, "123456789"));
    EXPECT_EQ(FullDiskWrite::namesIn(dir), QStringList{QStringLiteral("a.tpp")});
}

// The program killed at any point of a note: each child notes a rising
// count again and again and is killed after a different number of notes it
// reported done, so the kills fall at scattered points of a note. The count
// left is always a whole note, the last one reported or one after it, never
// an empty or cut one; and a download resumes from it.
TEST(DownloadCount, AKillAtAnyPointLeavesAWholeNote)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("count"));
    const QString url = QStringLiteral("http://127.0.0.1:1/files/killed.stl");
    const QString base = dir + QLatin1Char('/') + HttpApi::resumeName(url);
    const QString count = base + QStringLiteral(".tpp");
    constexpr qint64 kUnit = 1000;
    qint64 lastNoted = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(::testing::Message() << "kill " << round);
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(channel[0]);
            ::alarm(60);
            for (qint32 n = 1;; ++n) {
                if (!HttpApi::noteCount(count, (lastNoted / kUnit + n) * kUnit))
                    ::_exit(2);
                if (::write(channel[1], &n, sizeof n) != sizeof n)
                    ::_exit(3);
            }
        }
        ::close(channel[1]);
        // The notes the child reported done before the kill: 1 to 7.
        const qint32 wanted = 1 + (round * 3) % 7;
        qint32 done = 0;
        while (done < wanted) {
            qint32 n = 0;
            if (::read(channel[0], &n, sizeof n) != sizeof n)
                break;
            done = n;
        }
        ::kill(child, SIGKILL);
        // The reports that were under way when the kill came.
        for (qint32 n = 0; ::read(channel[0], &n, sizeof n) == sizeof n;)
            done = n;
        ::close(channel[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed to note, status " << status;
        ASSERT_GE(done, wanted);

        const QByteArray text = readTestFile(count);
        bool ok = false;
        const qint64 noted = text.toLongLong(&ok);
        ASSERT_TRUE(ok) << "count \"" << text.constData() << "\"";
        EXPECT_EQ(noted % kUnit, 0) << noted;
        // The last note reported done, or the one the kill interrupted
        // after its file took the name.
        EXPECT_GE(noted, lastNoted + done * kUnit);
        EXPECT_LE(noted, lastNoted + (done + 1) * kUnit);
        lastNoted = noted;
    }

    // A download resumes from the note left (its data file holds more).
    ScriptedHttpServer server;
    const QByteArray content = sampleContent(int(lastNoted) + 5000);
    server.setHandler([&](const RecordedRequest& r) { return ScriptedReply::file(content, r); });
    const QString served = server.base() + QStringLiteral("/files/killed.stl");
    const QString servedBase = dir + QLatin1Char('/') + HttpApi::resumeName(served);
    writeTestFile(servedBase + ".tmp", content.left(int(lastNoted)) + "junk past the count");
    ASSERT_TRUE(QFile::rename(count, servedBase + ".tpp"));
    HttpApi http;
    ASSERT_TRUE(runDownload(http, served, dir + QStringLiteral("/killed.stl")));
    EXPECT_EQ(http.errorCode(), 0);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().headers.value("range"),
              QByteArray("bytes=") + QByteArray::number(lastNoted) + "-");
    EXPECT_EQ(readTestFile(dir + QStringLiteral("/killed.stl")), content);
}

// What a note cut short leaves beside the count (its unfinished file) is no
// count: the download resumes from the count itself, and once it is done
// nothing of its bookkeeping is left.
TEST_F(DownloadFixture, ACutNoteBesideTheCountIsNoCount)
{
    server.setHandler([&](const RecordedRequest& r) { return ScriptedReply::file(content, r); });
    writeTestFile(base + ".tmp", content.left(3000));
    writeTestFile(base + ".tpp", "3000");
    writeTestFile(base + ".tpp.new", "");
    ASSERT_TRUE(runDownload(http, url, dest));
    EXPECT_EQ(http.errorCode(), 0);
    EXPECT_EQ(server.requests().first().headers.value("range"), "bytes=3000-");
    EXPECT_EQ(readTestFile(dest), content);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"part.stl"});
}

// A link at the count's name is replaced by the note, never written
// through: the file it leads to keeps its bytes.
TEST(DownloadCount, ALinkAtItsNameIsReplacedNotWrittenThrough)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("count"));
    const QString other = dir + QStringLiteral("/other-file");
    const QString count = dir + QStringLiteral("/a.tpp");
    writeTestFile(other, "not a count");
    ASSERT_TRUE(QFile::link(other, count));
    EXPECT_TRUE(HttpApi::noteCount(count, 4000));
    EXPECT_EQ(readTestFile(other), "not a count");
    EXPECT_FALSE(QFileInfo(count).isSymLink());
    EXPECT_EQ(readTestFile(count), "4000");
}

TEST_F(DownloadFixture, StopKeepsStateAndSecondCallIsIgnored)
{
    http.stopDownload();  // idle: nothing happens

    QSignalSpy finished(&http, &HttpApi::downloadFinished);
    int calls = 0;
    server.setHandler([&](const RecordedRequest& r) {
        ScriptedReply reply = ScriptedReply::file(content, r);
        if (calls++ == 0)
            reply.stallAfter = 5000;
        return reply;
    });
    http.download(url, dest, ReplyKind::Project);
    http.download(url, dir + "/other.stl", ReplyKind::Project);  // ignored while the first runs
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(base + ".tmp").size() == 5000; }, 10000));
    http.stopDownload();
    QTest::qWait(200);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(http.isDownloading());
    EXPECT_EQ(readTestFile(base + ".tpp"), "5000");
    EXPECT_EQ(server.requests().size(), 1);

    ASSERT_TRUE(runDownload(http, url, dest));
    EXPECT_EQ(server.requests().last().headers.value("range"), "bytes=5000-");
    EXPECT_EQ(readTestFile(dest), content);
    EXPECT_FALSE(QFile::exists(dir + "/other.stl"));
}

// An upload over a slow line whose send buffer the system grew to its most:
// the bytes the client handed over drain long after its last write (far
// longer than the silence limit), and the upload completes, since the
// service keeps taking them; the progress reports what the service took.
// A line that stops taking them is told as Stalled once nothing moves.
// Either way the body goes out once, on one connection.
TEST(HttpApi, AnUploadThatMovesCompletesItsLastBufferIncluded)
{
    // Far longer than the link's pauses, so that a busy machine holding the
    // test back for a moment does not make the moving line look stalled.
    constexpr int kSilenceMs = 2000;
    const QByteArray body = sampleContent(4 << 20);
    for (const bool lineStops : {false, true}) {
        SCOPED_TRACE(lineStops ? "the line stops" : "a slow line");
        ScriptedHttpServer server;
        // 16 KiB every 20 ms: the whole body, which a 4 MiB buffer takes at
        // once, drains in over twice the silence limit.
        server.throttleReading(16 * 1024, 20, ScriptedHttpServer::ClientSendBuffer::Wide);
        if (lineStops)
            server.stopReadingAfter(256 * 1024);
        server.enqueue(ScriptedReply::text("7"));
        HttpApi http;
        http.setSilenceLimit(kSilenceMs);
        QSignalSpy progress(&http, &HttpApi::uploadProgress);
        QNetworkRequest request = HttpApi::formRequest(server.base() + "/upload");
        QByteArray out;
        EXPECT_EQ(http.send(request, body, out), !lineStops);
        EXPECT_EQ(server.connectionCount(), 1);
        if (lineStops) {
            EXPECT_EQ(http.failure(), HttpApi::Failure::Stalled);
            EXPECT_TRUE(server.requests().isEmpty());
            ASSERT_FALSE(progress.isEmpty());
            EXPECT_LT(progress.last().at(0).toLongLong(), body.size());
        } else {
            EXPECT_EQ(out, "7");
            ASSERT_EQ(server.requests().size(), 1);
            EXPECT_EQ(server.requests().first().body, body);
            ASSERT_FALSE(progress.isEmpty());
            EXPECT_EQ(progress.last().at(0).toLongLong(), body.size());
            EXPECT_EQ(progress.last().at(1).toLongLong(), body.size());
        }
    }
}

// A form's answer that drips, by its length or in chunks, completes when it
// is done within the answer limit, and is given up at that limit when it
// drips on (each byte well within the silence limit), keeping nothing. One
// framed by the close is never taken whole, in time or not.
TEST(HttpApi, ADrippingAnswerEndsAtTheAnswerLimit)
{
    using Failure = HttpApi::Failure;
    using Framing = ScriptedReply::Framing;
    for (const Framing framing : {Framing::Length, Framing::Chunked, Framing::Close}) {
        for (const bool endsInTime : {true, false}) {
            const std::string label = std::to_string(int(framing)) + (endsInTime ? " in time" : " late");
            ThreadedHttpServer server([&](const RecordedRequest&) {
                ScriptedReply reply = ScriptedReply::text(endsInTime ? "1 42" : QByteArray(400, '1'));
                reply.framing = framing;
                reply.pieceBytes = 1;
                reply.pauseMs = 40;
                return reply;
            });
            HttpApi http;
            http.setSilenceLimit(3000);
            http.setAnswerLimit(4000);
            QByteArray out;
            const bool whole = endsInTime && framing != Framing::Close;
            EXPECT_EQ(http.post(server.base() + "/x", "a=1", out), whole) << label;
            const Failure expected = whole ? Failure::None
                                     : endsInTime ? Failure::Network
                                                  : Failure::Overdue;
            EXPECT_EQ(http.failure(), expected) << label;
            EXPECT_EQ(out, whole ? QByteArray("1 42") : QByteArray()) << label;
        }
    }
}

// A file sent as it is read goes out whole, with its progress; one that ends
// before the size announced for it fails as unreadable.
TEST(HttpApi, AFileSentAsItIsReadGoesWholeOrNotAtAll)
{
    const QByteArray content = sampleContent(3 << 20);
    ScriptedHttpServer server;
    server.setHandler([](const RecordedRequest&) { return ScriptedReply::text("7"); });
    const QString dir = TestPaths::freshDir(QStringLiteral("send-file"));
    writeTestFile(dir + "/design.tvm", content);
    QFile file(dir + "/design.tvm");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    HttpApi http;
    QSignalSpy progress(&http, &HttpApi::uploadProgress);
    QByteArray out;
    const QNetworkRequest request = HttpApi::formRequest(server.base() + "/upload");
    EXPECT_TRUE(http.sendFile(request, file, file.size(), out));
    EXPECT_EQ(out, "7");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().body, content);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last().at(0).toLongLong(), content.size());

    QBuffer shortened;
    shortened.setData(content.left(1000));
    ASSERT_TRUE(shortened.open(QIODevice::ReadOnly));
    EXPECT_FALSE(http.sendFile(request, shortened, 5000, out));
    EXPECT_EQ(http.failure(), HttpApi::Failure::Unreadable);
}

// A connection that the other end drops while the body goes out fails the
// request as a broken connection; nothing is sent again by itself.
TEST(HttpApi, ABrokenUploadIsNotSentAgain)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            ++connections;
            socket->setParent(&server);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->abort();  // a reset while the body still comes
            });
        }
    });
    HttpApi http;
    QByteArray out;
    const QByteArray body = sampleContent(4 << 20);
    EXPECT_FALSE(http.send(HttpApi::formRequest(QStringLiteral("http://127.0.0.1:%1/up")
                                                    .arg(server.serverPort())),
                           body, out));
    EXPECT_EQ(http.failure(), HttpApi::Failure::Network);
    // Anything sent again would come on a new connection.
    QTest::qWait(300);
    EXPECT_EQ(connections, 1);
}
