// The design upload: picture, project file and design form, and the message
// each outcome shows.

#include "DesignUploadSupport.h"
#include "OnlineTestSupport.h"
#include "support/ScriptedHttpServer.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

#include "app/online/UpDialog.h"

#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>

using ZEL::Design::MyDesign::UpDialog;

namespace {

// The design "vase" in dir: its picture and its project file.
void writeDesign(const QString& dir, const QByteArray& picture, const QByteArray& project)
{
    for (const auto& [name, bytes] : {std::pair{"/vase.png", picture}, {"/vase.tvm", project}}) {
        QFile f(dir + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
}

// Points dialog at the design "vase" in dir, to go to server for user 42.
void aim(UpDialog& dialog, const ScriptedHttpServer& server, const QString& dir,
         const QString& password = QStringLiteral("pw"))
{
    dialog.setAccount(QStringLiteral("demo"), password, 42);
    dialog.setWebBase(server.base());
    dialog.setBasePath(dir + "/vase");
    dialog.setDesignName(QStringLiteral("vase"));
}

// A service that gives the upload page token, then answers nothing else.
ScriptedReply tokenThenSilence(const RecordedRequest& r)
{
    if (r.target.contains("getToken"))
        return ScriptedReply::text(R"({"status":"1","token":"t0k3n"})");
    ScriptedReply silent;
    silent.stall = true;
    return silent;
}

// Shows dialog, aimed at the design in dir and at server, which answers
// with tokenThenSilence, and runs act once the first file reaches server
// (its answer never coming: only a stop ends the wait).
void whileAFileWaits(UpDialog& dialog, ScriptedHttpServer& server, const QString& dir,
                     const std::function<void()>& act)
{
    server.setHandler(tokenThenSilence);
    dialog.httpClient()->setSilenceLimit(10 * 60 * 1000);
    aim(dialog, server, dir);
    dialog.show();
    QObject::connect(&server, &ScriptedHttpServer::requestReceived, &dialog, [&server, act] {
        if (server.requests().last().target.contains("vykUpload"))
            act();
    });
}

}  // namespace

TEST(UpDialog, EncodedFileNames)
{
    EXPECT_EQ(UpDialog::encodedFileName(QStringLiteral("vase")), QStringLiteral("dmFzZQ=="));
    EXPECT_EQ(UpDialog::encodedFileName(QStringLiteral("??>")), QStringLiteral("Pz8_"));
    EXPECT_EQ(UpDialog::encodedFileName(QStringLiteral("???")), QStringLiteral("Pz8a"));
}

TEST(UpDialog, OutcomesOfEachStep)
{
    struct Case {
        const char* name;
        QList<ScriptedReply> replies;  // token, picture, project file, form
        const char* removed;  // the file gone before the upload, if any
        const char* title;
        const char* text;
        int requests;
        bool result;
    };
    const QString limit = QStringLiteral(
        "the number of models in your center is more than ten,please cancel some of them "
        "optionally!");
    const ScriptedReply token = ScriptedReply::text(R"({"status":"1","token":"t0k3n"})");
    // A refusal as the service words it: the integer, a status and a reason.
    const auto refused = [](int status, const QByteArray& body, const QByteArray& reason) {
        ScriptedReply r = ScriptedReply::text(body, status);
        if (!reason.isEmpty())
            r.addHeader("Refusal-Reason", reason);
        return r;
    };
    using namespace UploadRefusalText;
    const Case cases[] = {
        {"token refused", {ScriptedReply::text(R"({"status":"0"})")}, nullptr, "Upload Error",
         kNoLeave, 1, false},
        {"token error status", {ScriptedReply::text(R"({"token":"t"})", 403)}, nullptr,
         "Upload Error", kRefusedForAccount, 1, false},
        {"limit reached", {token, ScriptedReply::text("4")}, nullptr, "Upload Hint", nullptr, 2,
         false},
        {"picture refused", {token, ScriptedReply::text("0")}, nullptr, "Upload Error",
         kDeclined, 2, false},
        {"picture error status", {token, ScriptedReply::text("1", 500)}, nullptr, "Upload Error",
         kServerFailed, 2, false},
        {"project refused", {token, ScriptedReply::text("2"), ScriptedReply::text("0")}, nullptr,
         "Upload Error", kDeclined, 3, false},
        {"picture gone", {}, ".png", "Upload Error", kUnreadable, 0, false},
        {"project file gone", {token, ScriptedReply::text("1")}, ".tvm", "Upload Error",
         kUnreadable, 2, false},
        {"form refused",
         {token, ScriptedReply::text("2"), ScriptedReply::text("1"),
          ScriptedReply::text("0", 400)},
         nullptr, "Upload Error", kRefused400, 4, false},
        {"picture refused, the staging area full",
         {token, refused(507, "0", "staging-full")}, nullptr, "Upload Error", kNoRoom, 2, false},
        {"project refused, the service's disk full",
         {token, ScriptedReply::text("1"), refused(507, "the server is out of space", "")}, nullptr,
         "Upload Error", kNoRoom, 3, false},
        {"project refused, the user's share full",
         {token, ScriptedReply::text("1"), refused(413, "0", "staging-share")}, nullptr,
         "Upload Error", kOwnShare, 3, false},
        {"project too large",
         {token, ScriptedReply::text("1"), refused(413, "request too large", "")}, nullptr,
         "Upload Error", kDesignTooLarge, 3, false},
        {"form refused, the picture gone",
         {token, ScriptedReply::text("1"), ScriptedReply::text("1"),
          refused(410, "0", "picture-missing")},
         nullptr, "Upload Error", kPictureGone, 4, false},
        {"form refused, the project gone",
         {token, ScriptedReply::text("1"), ScriptedReply::text("1"),
          refused(400, "0", "project-missing")},
         nullptr, "Upload Error", kProjectGone, 4, false},
        {"all accepted",
         {token, ScriptedReply::text("2"), ScriptedReply::text("1"), ScriptedReply::text("17")},
         nullptr, "Upload Success", "Success!", 4, true},
    };
    for (const Case& c : cases) {
        const QString dir = TestPaths::freshDir(QStringLiteral("upload"));
        writeDesign(dir, "\x89PNG picture", "project");
        if (c.removed)
            QFile::remove(dir + "/vase" + QLatin1String(c.removed));

        ScriptedHttpServer server;
        for (const ScriptedReply& r : c.replies)
            server.enqueue(r);
        MessageRecorder messages;
        UpDialog dialog;
        aim(dialog, server, dir, QStringLiteral("pw&x"));
        dialog.setFields(QStringLiteral("&cate_id=0&description=a AND b EQUALS c"));
        dialog.show();
        EXPECT_EQ(dialog.slotHttpUpload(), c.result) << c.name;
        EXPECT_FALSE(dialog.isVisible()) << c.name;

        ASSERT_EQ(messages.shown.size(), 1) << c.name;
        EXPECT_EQ(messages.shown[0].title, QString::fromLatin1(c.title)) << c.name;
        EXPECT_EQ(messages.shown[0].text, c.text ? QString::fromUtf8(c.text) : limit) << c.name;
        // Every outcome is told in the same box, a success included.
        EXPECT_EQ(messages.shown[0].icon, QStringLiteral(":/toolbar/fix")) << c.name;
        EXPECT_EQ(messages.shown[0].width, 200) << c.name;
        EXPECT_EQ(messages.shown[0].height, 150) << c.name;
        ASSERT_EQ(server.requests().size(), c.requests) << c.name;

        // The token is asked for with the user's name and password, and every
        // file carries it; a missing file is failed without any request.
        if (c.requests == 0)
            continue;
        const RecordedRequest& asked = server.requests().at(0);
        EXPECT_EQ(asked.target, "/index.php?s=/Home/Ucenter/getToken/") << c.name;
        EXPECT_EQ(asked.body, "username=demo&password=pw%26x") << c.name;
        for (int i = 1; i < c.requests && i < 3; ++i)
            EXPECT_EQ(server.requests().at(i).headers.value("authorization"), "Bearer t0k3n")
                << c.name;
        if (c.requests < 2)
            continue;
        const RecordedRequest& picture = server.requests().at(1);
        EXPECT_EQ(picture.target, "/index.php?s=/home/Model/vykUpload/uid/42/filename/dmFzZQ==/type/0");
        EXPECT_EQ(picture.body, "\x89PNG picture");
        EXPECT_EQ(picture.headers.value("content-disposition"), "form-data;name='file';");
        if (c.requests == 4) {
            const RecordedRequest& form = server.requests().at(3);
            EXPECT_EQ(form.target, "/index.php?s=/Home/Model/vykAddModel");
            const QUrlQuery fields(QString::fromUtf8(form.body));
            const auto value = [&](const char* key) {
                return fields.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
            };
            EXPECT_TRUE(form.body.startsWith("username=demo&password=pw%26x&")) << form.body.constData();
            EXPECT_EQ(value("filename"), QStringLiteral("dmFzZQ=="));
            EXPECT_EQ(value("name"), QStringLiteral("vase"));
            EXPECT_EQ(value("cate_id"), QStringLiteral("0"));
            EXPECT_EQ(value("description"), QStringLiteral("a AND b EQUALS c"));
        }
    }
}

// A design file that takes long to send goes on for as long as it moves,
// however much longer than the silence limit it takes as a whole; one the
// service stops taking is given up after the limit, and the user is told
// that the connection stalled.
TEST(UpDialog, ASlowUploadCompletesAndAStalledOneSaysSo)
{
    // The pauses (an eighth of the limit) leave a busy machine room to hold
    // the test back for a moment without making the moving line look
    // stalled.
    constexpr int kSilenceMs = 2000;
    constexpr int kPiece = 32 * 1024;
    QByteArray project(24 * kPiece, '\0');
    for (int i = 0; i < project.size(); ++i)
        project[i] = char(i * 7);
    const struct {
        const char* name;
        bool stopsReading;
        const char* title;
        const char* text;
    } cases[] = {
        // A piece every eighth of the limit: the file takes three limits.
        {"read slowly", false, "Upload Success", "Success!"},
        {"no longer read", true, "Upload Error", UploadRefusalText::kStalled},
    };
    for (const auto& c : cases) {
        const QString dir = TestPaths::freshDir(QStringLiteral("slow_upload"));
        writeDesign(dir, "\x89PNG picture", project);
        ScriptedHttpServer server;
        if (c.stopsReading)
            server.stopReadingAfter(2 * kPiece);
        else
            server.throttleReading(kPiece, kSilenceMs / 8);
        server.setHandler([](const RecordedRequest& r) {
            if (r.target.contains("getToken"))
                return ScriptedReply::text(R"({"status":"1","token":"t0k3n"})");
            if (r.target.contains("vykUpload"))
                return ScriptedReply::text(r.target.endsWith("/type/0") ? "2" : "1");
            return ScriptedReply::text("17");
        });
        MessageRecorder messages;
        UpDialog dialog;
        dialog.httpClient()->setSilenceLimit(kSilenceMs);
        aim(dialog, server, dir);
        dialog.show();
        EXPECT_EQ(dialog.slotHttpUpload(), !c.stopsReading) << c.name;
        ASSERT_EQ(messages.shown.size(), 1) << c.name;
        EXPECT_EQ(messages.shown[0].title, QString::fromLatin1(c.title)) << c.name;
        EXPECT_EQ(messages.shown[0].text, QString::fromUtf8(c.text)) << c.name;
        if (c.stopsReading) {
            // The project file never arrived whole, and no design form went.
            EXPECT_EQ(server.requests().size(), 2) << c.name;
        } else {
            ASSERT_EQ(server.requests().size(), 4) << c.name;
            EXPECT_EQ(server.requests().at(2).body, project) << c.name;
        }
    }
}

// The answers to the token request, to each file and to the design form
// are a form's answer each: one without end is stopped at that bound, and
// the upload fails.
TEST(UpDialog, AnAnswerWithoutEndFailsTheUpload)
{
    for (const char* endlessAt : {"getToken", "/type/0", "/type/1", "vykAddModel"}) {
        const QString dir = TestPaths::freshDir(QStringLiteral("endless_answer"));
        writeDesign(dir, "picture", "project");
        ScriptedHttpServer server;
        server.setHandler([&](const RecordedRequest& r) {
            if (r.target.contains(endlessAt))
                return ScriptedReply::endlessPlain();
            if (r.target.contains("getToken"))
                return ScriptedReply::text(R"({"status":"1","token":"t0k3n"})");
            return ScriptedReply::text(r.target.endsWith("/type/0") ? "2" : "1");
        });
        MessageRecorder messages;
        UpDialog dialog;
        aim(dialog, server, dir);
        EXPECT_FALSE(dialog.slotHttpUpload()) << endlessAt;
        ASSERT_EQ(messages.shown.size(), 1) << endlessAt;
        EXPECT_EQ(messages.shown[0].text, QString::fromUtf8(UploadRefusalText::kTooLarge))
            << endlessAt;
        EXPECT_EQ(dialog.httpClient()->failure(), ZEL::HttpApi::Failure::TooLarge) << endlessAt;
        EXPECT_LE(dialog.httpClient()->replyBytes(), ZEL::maxReplyBytes(ZEL::ReplyKind::Form))
            << endlessAt;
        EXPECT_TRUE(server.requests().last().target.contains(endlessAt)) << endlessAt;
    }
}

// Each way a request of the upload can fail on the line is told in words
// of its own, whichever request it hits: an answer that cannot be read, a
// refused certificate, an answer in a compressed form, one without end, a
// connection cut before the answer, an error status. None is told as
// another, least of all as a broken connection.
TEST(UpDialog, EachFailureOnTheLineIsToldAsWhatItIs)
{
    using Failure = ZEL::HttpApi::Failure;
    using namespace UploadRefusalText;
    ScriptedHttpServer::trustTestAuthority();
    const auto unreadable = [] {
        ScriptedReply r = ScriptedReply::text("1");
        r.framing = ScriptedReply::Framing::Close;
        r.addHeader("Content-Length", "one");
        return r;
    };
    const auto compressed = [] {
        ScriptedReply r = ScriptedReply::text("1");
        r.addHeader("Content-Encoding", "gzip");
        return r;
    };
    const auto cut = [] {
        ScriptedReply r = ScriptedReply::text("17");
        r.cutAfter = 0;
        return r;
    };
    const auto status502 = [] { return ScriptedReply::text("0", 502); };
    const struct {
        const char* name;
        const char* failingAt;  // the request that gets reply
        std::function<ScriptedReply()> reply;
        const char* certificate;  // the service's over TLS, when given
        Failure failure;
        const char* text;
        int requests;
    } cases[] = {
        {"unreadable answer to the token", "getToken", unreadable, nullptr, Failure::Malformed,
         kUnreadableAnswer, 1},
        {"unreadable answer to the picture", "/type/0", unreadable, nullptr, Failure::Malformed,
         kUnreadableAnswer, 2},
        {"unreadable answer to the form", "vykAddModel", unreadable, nullptr,
         Failure::Malformed, kUnreadableAnswer, 4},
        {"compressed answer to the project file", "/type/1", compressed, nullptr,
         Failure::Encoded, kCompressed, 3},
        {"endless answer to the picture", "/type/0", ScriptedReply::endlessPlain, nullptr,
         Failure::TooLarge, kTooLarge, 2},
        {"cut before the answer to the project file", "/type/1", cut, nullptr,
         Failure::Network, kBrokeOff, 3},
        {"error status of the form", "vykAddModel", status502, nullptr, Failure::Status,
         "The service failed to take the upload (error 502). Please try again later.", 4},
        {"certificate signed by nobody", nullptr, nullptr, "self-signed", Failure::Insecure,
         kCertificateRefused, 0},
        {"certificate for another name", nullptr, nullptr, "other-host", Failure::Insecure,
         kCertificateRefused, 0},
        {"trusted certificate", nullptr, nullptr, "localhost", Failure::None, "Success!", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = TestPaths::freshDir(QStringLiteral("upload_failure"));
        writeDesign(dir, "\x89PNG picture", "project");
        ScriptedHttpServer server;
        if (c.certificate) {
            const QString tls = TestPaths::data(QStringLiteral("tls/")) + c.certificate;
            ASSERT_TRUE(server.serveTls(tls + QStringLiteral(".pem"), tls + QStringLiteral(".key")));
        }
        server.setHandler([&c](const RecordedRequest& r) {
            if (c.failingAt && r.target.contains(c.failingAt))
                return c.reply();
            if (r.target.contains("getToken"))
                return ScriptedReply::text(R"({"status":"1","token":"t0k3n"})");
            if (r.target.contains("vykUpload"))
                return ScriptedReply::text(r.target.endsWith("/type/0") ? "2" : "1");
            return ScriptedReply::text("17");
        });
        MessageRecorder messages;
        UpDialog dialog;
        aim(dialog, server, dir);
        dialog.show();
        EXPECT_EQ(dialog.slotHttpUpload(), c.failure == Failure::None);
        EXPECT_EQ(dialog.httpClient()->failure(), c.failure);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].title,
                  c.failure == Failure::None ? QStringLiteral("Upload Success")
                                             : QStringLiteral("Upload Error"));
        EXPECT_EQ(messages.shown[0].text, QString::fromUtf8(c.text));
        // A refused certificate lets nothing out, the user's password least
        // of all.
        EXPECT_EQ(server.requests().size(), c.requests);
        if (c.requests == 0) {
            EXPECT_EQ(server.bytesRead(), 0);
        }
    }
}

TEST(UpDialog, RefusesPlainHttpToAnotherHost)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("upload_remote"));
    QFile png(dir + "/vase.png");
    png.open(QIODevice::WriteOnly);
    png.write("p");
    png.close();
    MessageRecorder messages;
    UpDialog dialog;
    dialog.setAccount(QStringLiteral("demo"), QStringLiteral("pw"), 1);
    dialog.setWebBase(QStringLiteral("http://example.invalid"));
    dialog.setBasePath(dir + "/vase");
    dialog.setDesignName(QStringLiteral("vase"));
    EXPECT_FALSE(dialog.slotHttpUpload());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QString::fromUtf8(UploadRefusalText::kNotSent));
}

// Every way an upload can fail is told with its reason and what to do; a
// request the user stopped is not told at all.
TEST(UpDialog, FailureTextsSayWhyAndWhatToDo)
{
    using Failure = ZEL::HttpApi::Failure;
    using Step = UpDialog::FailureReport::Step;
    using namespace UploadRefusalText;
    const auto request = [](Failure failure, int status = 0, const QByteArray& reason = {}) {
        UpDialog::FailureReport r;
        r.failure = failure;
        r.status = status;
        r.reason = reason;
        return r;
    };
    const auto step = [](Step s) {
        UpDialog::FailureReport r;
        r.step = s;
        return r;
    };
    const struct {
        const char* name;
        UpDialog::FailureReport report;
        const char* text;
    } cases[] = {
        {"stopped by the user", request(Failure::Stopped), ""},
        {"not sent", request(Failure::Refused), kNotSent},
        {"stalled", request(Failure::Stalled), kStalled},
        {"overdue", request(Failure::Overdue),
         "The service took longer than two minutes to answer, so the upload was given up. "
         "Please try again later."},
        {"encoded", request(Failure::Encoded),
         "The service answered in a compressed form this program does not take, so the upload "
         "was given up. Please try again later."},
        {"too large", request(Failure::TooLarge), kTooLarge},
        {"network", request(Failure::Network),
         "The connection to the service failed or broke off. Check your network connection, "
         "then try again."},
        {"unusable", request(Failure::Unusable),
         "The service's answer could not be used, so the upload was given up. Please try again "
         "later."},
        {"malformed", request(Failure::Malformed), kUnreadableAnswer},
        {"insecure", request(Failure::Insecure), kCertificateRefused},
        {"file ended while sent", request(Failure::Unreadable), kUnreadable},
        {"status 403", request(Failure::Status, 403), kRefusedForAccount},
        {"status 401", request(Failure::Status, 401),
         "The service refused the upload for this account (error 401). Please sign in again, "
         "then upload the design."},
        {"status 413", request(Failure::Status, 413), kDesignTooLarge},
        {"status 408", request(Failure::Status, 408), kTooSlowForTheService},
        {"status 400", request(Failure::Status, 400), kRefused400},
        {"status 500", request(Failure::Status, 500), kServerFailed},
        {"status 503", request(Failure::Status, 503),
         "The service failed to take the upload (error 503). Please try again later."},
        {"no room", request(Failure::Status, 507), kNoRoom},
        {"own share full", request(Failure::Status, 413, "staging-share"), kOwnShare},
        {"picture gone", request(Failure::Status, 410, "picture-missing"), kPictureGone},
        {"project gone", request(Failure::Status, 400, "project-missing"), kProjectGone},
        {"file unreadable", step(Step::FileUnreadable), kUnreadable},
        {"token refused", step(Step::TokenRefused), kNoLeave},
        {"file declined", step(Step::FileDeclined), kDeclined},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpDialog::failureText(c.report), QString::fromUtf8(c.text)) << c.name;
}

// Every failed request of an upload runs upLoadError through its
// connection, which logs the error it amounts to.
TEST(UpDialog, AFailedRequestRunsUpLoadError)
{
    using Failure = ZEL::HttpApi::Failure;
    using E = QNetworkReply::NetworkError;
    EXPECT_EQ(UpDialog::networkError(Failure::Stopped, 0), E::OperationCanceledError);
    EXPECT_EQ(UpDialog::networkError(Failure::Stalled, 0), E::TimeoutError);
    EXPECT_EQ(UpDialog::networkError(Failure::Status, 404), E::ContentNotFoundError);
    EXPECT_EQ(UpDialog::networkError(Failure::Status, 502), E::UnknownServerError);

    const QString dir = TestPaths::freshDir(QStringLiteral("upload_error"));
    writeDesign(dir, "\x89PNG picture", "project");
    ScriptedHttpServer server;
    server.enqueue(ScriptedReply::text(R"({"status":"1","token":"t0k3n"})"));
    server.enqueue(ScriptedReply::text("1", 500));
    MessageRecorder messages;
    const LogCapture log("tarvo.online.debug=true");
    UpDialog dialog;
    QSignalSpy failed(&dialog, &UpDialog::signal_request_failed);
    aim(dialog, server, dir);
    EXPECT_FALSE(dialog.slotHttpUpload());
    ASSERT_EQ(failed.size(), 1);  // the picture; nothing was sent after it
    EXPECT_EQ(failed.at(0).at(0).value<QNetworkReply::NetworkError>(), E::InternalServerError);
    const std::string expected = "upload error " + std::to_string(int(E::InternalServerError));
    EXPECT_NE(log.text().find(expected), std::string::npos) << log.text();
}

// While a file goes out, the status line and the progress bar show whole:
// each at least its own size, inside the window and clear of its edges.
TEST(UpDialog, StatusAndProgressShowWholeWhileAFileIsSent)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("upload_look"));
    writeDesign(dir, "\x89PNG picture", "project");
    ScriptedHttpServer server;
    MessageRecorder messages;
    UpDialog dialog;
    QStringList notWhole;
    bool measured = false;
    whileAFileWaits(dialog, server, dir, [&] {
        static_cast<QWidget&>(dialog).layout()->activate();
        const QRect inside = dialog.rect().adjusted(4, 4, -4, -4);
        for (QWidget* part : {static_cast<QWidget*>(dialog.findChild<QLabel*>()),
                              static_cast<QWidget*>(dialog.findChild<QProgressBar*>())}) {
            if (!part || !part->isVisible() || !inside.contains(part->geometry())
                || part->height() < part->sizeHint().height()
                || part->width() < part->minimumSizeHint().width())
                notWhole << (part ? QString::fromLatin1(part->metaObject()->className())
                                  : QStringLiteral("missing"));
        }
        measured = true;
        dialog.close();
    });
    EXPECT_FALSE(dialog.slotHttpUpload());
    EXPECT_TRUE(measured);
    EXPECT_TRUE(notWhole.isEmpty()) << notWhole.join(QStringLiteral(", ")).toStdString();
}

// An upload waiting on a service that never answers ends at once when the
// user closes the dialog or presses Escape: no message, nothing published,
// and the next upload goes through.
TEST(UpDialog, ClosingOrEscapeStopsTheWaitQuietly)
{
    for (const bool escape : {false, true}) {
        const QString dir = TestPaths::freshDir(QStringLiteral("upload_stop"));
        writeDesign(dir, "\x89PNG picture", "project");
        ScriptedHttpServer server;
        MessageRecorder messages;
        {
            UpDialog dialog;
            whileAFileWaits(dialog, server, dir, [&] {
                if (escape)
                    QTest::keyClick(&dialog, Qt::Key_Escape);
                else
                    dialog.close();
            });
            EXPECT_FALSE(dialog.slotHttpUpload()) << escape;
            EXPECT_EQ(dialog.httpClient()->failure(), ZEL::HttpApi::Failure::Stopped) << escape;
            EXPECT_FALSE(dialog.isVisible()) << escape;
            EXPECT_TRUE(messages.shown.isEmpty()) << escape;
            EXPECT_EQ(server.requests().size(), 2) << escape;
        }

        server.setHandler([](const RecordedRequest& r) {
            if (r.target.contains("getToken"))
                return ScriptedReply::text(R"({"status":"1","token":"t0k3n"})");
            return ScriptedReply::text("2");
        });
        UpDialog again;
        aim(again, server, dir);
        again.show();
        EXPECT_TRUE(again.slotHttpUpload()) << escape;
        ASSERT_EQ(messages.shown.size(), 1) << escape;
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("Success!")) << escape;
    }
}
