/*
 * Exercises the account client UserInfoApi against local scripted HTTP servers that record each
 * request. Login asks the account address first and falls back to the web address only on refusal,
 * and the tests check reply parsing, Retry-After waits and device credentials. Also covered are
 * the user-information and model-list requests, the picture download, per-kind size bounds on
 * replies, feedback, address configuration from the environment, and a stop that arrives with the
 * first answer. The fixture builds the login dialog before anything else, because the singleton
 * client it checks is the dialog's, and then points every address at the scripted servers.
 */
#include "OnlineTestSupport.h"
#include "support/ScriptedHttpServer.h"

#include "app/online/HttpApi.h"
#include "app/online/ServiceAddresses.h"
#include "app/online/UserInfoApi.h"

#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace ZEL;

namespace {

// Two scripted servers as account and web server, a third for feedback, and
// the login dialog that owns the account client.
struct AccountFixture : ::testing::Test
{
    ScriptedHttpServer account;
    ScriptedHttpServer web;
    ScriptedHttpServer feedback;
    MessageRecorder messages;
    // SetUp asserts that the singleton api is this dialog's account client, so logging in through
    // the dialog's widgets and calling api directly act on one object.
    std::unique_ptr<LoginDlg> dialog;
    UserInfoApi* api = nullptr;

    void SetUp() override
    {
        startSignedOut();
        dialog = std::make_unique<LoginDlg>(nullptr, std::make_shared<MemoryPasswordStore>());
        api = UserInfoApi::instance();
        ASSERT_EQ(api, dialog->accountClient());
        // All three service kinds go to the scripted servers; tests that need other addresses call
        // setAddresses again.
        api->setAddresses(ServiceAddresses{account.base(), web.base(), feedback.base()});
        api->httpClient()->setSilenceLimit(5000);
    }

    // Logs in through the dialog, the web server accepting.
    void logIn(const QString& name, const QString& password)
    {
        // The account server refuses with "0", so the click goes on to the web server, whose "1
        // 42" accepts.
        account.enqueue(ScriptedReply::text("0"));
        web.enqueue(ScriptedReply::text("1 42"));
        dialog->findChild<QComboBox*>("nameBox")->setEditText(name);
        dialog->findChild<QLineEdit*>("passwordEdit")->setText(password);
        dialog->findChild<QPushButton*>("LOGIN")->click();
        ASSERT_EQ(dialog->userName(), name);
        // Dropping the login's own requests lets each test count only the requests it causes.
        account.clearRequests();
        web.clearRequests();
    }
};

}  // namespace

TEST_F(AccountFixture, LoginFallsBackToWebServer)
{
    account.enqueue(ScriptedReply::text("0"));
    web.enqueue(ScriptedReply::text("1 42"));
    int uid = -1;
    EXPECT_EQ(api->login("alice", "secret1", uid), 1);
    EXPECT_EQ(uid, 42);
    ASSERT_EQ(account.requests().size(), 1);
    ASSERT_EQ(web.requests().size(), 1);
    // Both servers receive the same POST path and form body, so the fallback repeats the request
    // unchanged.
    for (const RecordedRequest* r : {&account.requests().first(), &web.requests().first()}) {
        EXPECT_EQ(r->method, "POST");
        EXPECT_EQ(r->target, "/index.php?s=/Home/Login/login");
        EXPECT_EQ(r->body, "username=alice&password=secret1");
    }
}

TEST_F(AccountFixture, LoginReplyForms)
{
    struct Case
    {
        const char* what;
        QByteArray accountReply;  // empty: an error page with status 500
        QByteArray webReply;
        // result is login's return value, uid the id it wrote, and the last two are how many
        // requests each server received.
        int result, uid, accountAsked, webAsked;
    };
    // In "3 17 5 9" the first number 3 is the result and 17 the id, and anything after is ignored.
    // A nonzero first number accepts, so the web server is never asked. In "both refuse" the web's
    // "-1 5" still gives 0 and no id.
    const Case cases[] = {
        {"extra numbers ignored, web not asked", "3 17 5 9", "1 1", 3, 17, 1, 0},
        {"trailing newline", "2 8\n", "", 2, 8, 1, 0},
        {"both refuse", "0", "-1 5", 0, 0, 1, 1},
        {"text is no number", "ok 5", "no", 0, 0, 1, 1},
        {"no user id", "1", "", 1, 0, 1, 0},
        {"error page is no acceptance", "", "", 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        account.clearRequests();
        web.clearRequests();
        // An empty text stands for an error page (status 500 or 503). Its body must not be read as
        // an answer, since "500 …" would otherwise look like an acceptance.
        const auto replyWith = [](const QByteArray& text, const char* errorPage) {
            return [=](const RecordedRequest&) {
                return text.isEmpty() ? ScriptedReply::text(errorPage, 500)
                                      : ScriptedReply::text(text);
            };
        };
        account.setHandler(replyWith(c.accountReply, "500 Internal Server Error"));
        web.setHandler(replyWith(c.webReply, "503 Service Unavailable"));
        int uid = -1;
        EXPECT_EQ(api->login("bob", "pw12", uid), c.result) << c.what;
        EXPECT_EQ(uid, c.uid) << c.what;
        EXPECT_EQ(account.requests().size(), c.accountAsked) << c.what;
        EXPECT_EQ(web.requests().size(), c.webAsked) << c.what;
    }
}

// Each server is asked once: where the account and the web address are one
// (as written, or after trailing slashes and blanks), a wrong password is
// one request; two addresses are both asked when the first refuses, and
// the second not at all when the first accepts.
TEST_F(AccountFixture, LoginAsksEachAddressOnce)
{
    // In "one address written twice" the trailing "/ " and the leading blank and "//" are
    // stripped. Both addresses then match, so the refusal is not repeated.
    const struct {
        const char* what;
        QString accountAddress, webAddress;
        QByteArray accountReply;
        int accountAsked, webAsked, result;
    } cases[] = {
        {"one address refuses", account.base(), account.base(), "0", 1, 0, 0},
        {"one address written twice", account.base() + QStringLiteral("/ "),
         QStringLiteral(" ") + account.base() + QStringLiteral("//"), "0", 1, 0, 0},
        {"one address accepts", account.base(), account.base(), "1 42", 1, 0, 1},
        {"two addresses, the first refuses", account.base(), web.base(), "0", 1, 1, 1},
        {"two addresses, the first accepts", account.base(), web.base(), "1 42", 1, 0, 1},
    };
    for (const auto& c : cases) {
        account.clearRequests();
        web.clearRequests();
        // Handlers rather than queued replies keep each case independent of replies left over from
        // earlier cases.
        account.setHandler([&](const RecordedRequest&) { return ScriptedReply::text(c.accountReply); });
        web.setHandler([](const RecordedRequest&) { return ScriptedReply::text("1 42"); });
        api->setAddresses(ServiceAddresses{c.accountAddress, c.webAddress, feedback.base()});
        int uid = -1;
        EXPECT_EQ(api->login("alice", "wrong-or-right", uid), c.result) << c.what;
        EXPECT_EQ(account.requests().size(), c.accountAsked) << c.what;
        EXPECT_EQ(web.requests().size(), c.webAsked) << c.what;
    }
}

// The wait a refused login reports: none when a server checked the
// password and refused it, else the sooner of the waits asked for.
TEST_F(AccountFixture, LoginWaitOnlyWhenNoServerCheckedThePassword)
{
    const auto answer = [](const QByteArray& text, const QByteArray& retryAfter) {
        // No text: an error page of a busy server.
        ScriptedReply reply = text.isEmpty() ? ScriptedReply::text("busy", 503)
                                             : ScriptedReply::text(text);
        if (!retryAfter.isEmpty())
            reply.addHeader("Retry-After", retryAfter);
        return reply;
    };
    // In "both ask to wait" both refusals carry Retry-After, so neither counts as a password
    // check, and the sooner, 5, is reported. In "the account server checked" the account's plain
    // "0" counts as a check, giving 0 despite the web's 12. Every case has the account server
    // refuse or fail, so each web reply queued for a case is consumed by that case.
    const struct {
        const char* what;
        QByteArray accountText, accountWait, webText, webWait;
        int result, wait;
    } cases[] = {
        {"both ask to wait", "0", "30", "0", "5", 0, 5},
        {"the account server checked", "0", "", "0", "12", 0, 0},
        {"the web server checked", "0", "12", "0", "", 0, 0},
        {"a busy server and a wait", "", "", "0", "12", 0, 12},
        {"a busy server's wait", "", "20", "0", "40", 0, 20},
        {"plain refusals", "0", "", "0", "", 0, 0},
        {"the web server accepts", "0", "30", "1 42", "", 1, 0},
    };
    for (const auto& c : cases) {
        account.enqueue(answer(c.accountText, c.accountWait));
        web.enqueue(answer(c.webText, c.webWait));
        int uid = -1;
        EXPECT_EQ(api->login("alice", "secret1", uid), c.result) << c.what;
        EXPECT_EQ(api->loginWait(), c.wait) << c.what;
    }
}

// The device credential of a login is the one the accepting server handed
// out with its acceptance; a refusing server's, and text that cannot be a
// credential, are not taken.
TEST_F(AccountFixture, LoginTakesTheCredentialOfTheServerThatAccepts)
{
    const auto answer = [](const QByteArray& text, const QByteArray& credential) {
        ScriptedReply reply = ScriptedReply::text(text);
        if (!credential.isEmpty())
            reply.addHeader("X-Device-Credential", credential);
        return reply;
    };
    const struct {
        const char* what;
        QByteArray accountText, accountCredential, webText, webCredential;
        // taken is the credential deviceCredential must report afterwards; empty means none was
        // taken.
        const char* taken;
    } cases[] = {
        {"the web server accepts", "0", "from-account", "1 42", "from-web", "from-web"},
        {"the account server accepts", "1 42", "from-account", "", "", "from-account"},
        {"none accepts", "0", "from-account", "0", "from-web", ""},
        {"none given", "1 42", "", "", "", ""},
        {"not a credential", "1 42", "two words", "", "", ""},
    };
    for (const auto& c : cases) {
        account.enqueue(answer(c.accountText, c.accountCredential));
        // The web reply is queued only where the web server is asked, since an unused queued reply
        // would answer the next case.
        if (!c.webText.isEmpty())
            web.enqueue(answer(c.webText, c.webCredential));
        int uid = -1;
        api->login(QStringLiteral("uia-erin"), QStringLiteral("pw"), uid);
        EXPECT_EQ(api->deviceCredential(), QString::fromLatin1(c.taken)) << c.what;
    }
}

TEST_F(AccountFixture, LoginWithoutServersOrPassword)
{
    int uid = -1;
    // An empty password gives 0 and id 0 without any request reaching the account server.
    EXPECT_EQ(api->login("alice", "", uid), 0);
    EXPECT_EQ(uid, 0);
    EXPECT_TRUE(account.requests().isEmpty());

    quint16 a, w;
    {
        // The servers close at the block's end, leaving two ports with most likely no listener, so
        // both connections fail and login reports a refusal rather than an error code.
        ScriptedHttpServer x, y;
        a = x.serverPort();
        w = y.serverPort();
    }
    api->setAddresses(ServiceAddresses{QStringLiteral("http://127.0.0.1:%1").arg(a),
                                       QStringLiteral("http://127.0.0.1:%1").arg(w), ""});
    uid = -1;
    EXPECT_EQ(api->login("alice", "secret1", uid), 0);
    EXPECT_EQ(uid, 0);
}

TEST_F(AccountFixture, CredentialsAreEncodedAndNeverSentInClearToOtherHosts)
{
    account.enqueue(ScriptedReply::text("1 5"));
    int uid = 0;
    // '&' becomes %26, '=' becomes %3D and a blank becomes %20, so a name or password cannot add
    // fields of its own to the form.
    EXPECT_EQ(api->login("al&type=0", "p=w&d x", uid), 1);
    ASSERT_EQ(account.requests().size(), 1);
    EXPECT_EQ(account.requests().first().body, "username=al%26type%3D0&password=p%3Dw%26d%20x");

    // Every address now names a plain-http host other than the loopback test servers, and login
    // gives 0 for them.
    api->setAddresses(ServiceAddresses::allAt(QStringLiteral("http://192.0.2.7")));
    EXPECT_EQ(api->login("alice", "secret1", uid), 0);
}

TEST_F(AccountFixture, UserInformationReadsDecimalStrings)
{
    logIn("alice", "secret1");
    // points and reg_time arrive as decimal strings. The icon path is the icon folder plus the
    // last segment of cover_path.
    web.enqueue(ScriptedReply::text(R"({"nickname":"Ally","cover_path":"/files/icons/7/face.png",)"
                                    R"("points":"120","reg_time":"1700000000"})"));
    // The model count is the length of "lists", here 2.
    web.enqueue(ScriptedReply::text(R"({"status":"1","lists":[{"id":"1","name":"a"},{"id":"2","name":"b"}]})"));
    api->slotUpdateInfo();
    EXPECT_EQ(api->nickname(), QStringLiteral("Ally"));
    EXPECT_EQ(api->points(), 120);
    EXPECT_EQ(api->regTime(), 1700000000);
    EXPECT_EQ(api->modelCount(), 2);
    EXPECT_EQ(api->iconPath(), api->iconFolder() + "face.png");
    EXPECT_EQ(api->iconFolder(),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/TARVO/UserIcons/");
    ASSERT_EQ(web.requests().size(), 2);
    EXPECT_EQ(web.requests().at(0).target, "/index.php?s=/Home/Ucenter/vykUserInfo/");
    EXPECT_EQ(web.requests().at(0).body, "username=alice&password=secret1");
    EXPECT_EQ(web.requests().at(1).target, "/index.php?s=/Home/Update/get_model_list/");
    // The list request is the info form with type=1 appended.
    EXPECT_EQ(web.requests().at(1).body, "username=alice&password=secret1&type=1");

    // Numbers given as JSON numbers, a missing list, no picture.
    web.enqueue(ScriptedReply::text(R"({"nickname":"Ally","points":12,"reg_time":5})"));
    web.enqueue(ScriptedReply::text(R"({"status":"0"})"));
    api->slotUpdateInfo();
    // Numbers sent as JSON numbers rather than strings read as 0, and a reply without "lists"
    // counts 0 models.
    EXPECT_EQ(api->points(), 0);
    EXPECT_EQ(api->regTime(), 0);
    EXPECT_EQ(api->modelCount(), 0);
    EXPECT_TRUE(api->iconPath().isEmpty());
}

TEST_F(AccountFixture, PictureDownloadsFromSameServerOnly)
{
    logIn("alice", "secret1");
    const QByteArray picture = QByteArray(3000, 'p');
    // GET requests get the picture, and the info request names it under /files/u/.
    web.setHandler([&](const RecordedRequest& r) {
        if (r.method == "GET")
            return ScriptedReply::file(picture, r);
        if (r.target.contains("vykUserInfo"))
            return ScriptedReply::text(R"({"nickname":"A","cover_path":"/files/u/me.png"})");
        return ScriptedReply::text("{}");
    });
    api->slotUpdateInfo();
    // The spy is made before the download starts so that downloadFinished cannot be missed.
    QSignalSpy done(api->httpClient(), &HttpApi::downloadFinished);
    api->slotDownloadIcon();
    ASSERT_TRUE(done.wait(10000));
    EXPECT_TRUE(api->iconUpdated());
    EXPECT_EQ(web.requests().last().target, "/files/u/me.png");
    QFile icon(api->iconFolder() + "me.png");
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    EXPECT_EQ(icon.readAll(), picture);

    // Paths that would leave the server or the icon folder are refused.
    for (const char* path : {"@192.0.2.9/evil.png", ".example.com/x.png", "/files/u/..", "/files/"}) {
        // Each cover_path here either lacks a leading '/', so appended to the base it would change
        // the host, or ends in ".." or "/", naming no file. In every case iconPath stays empty and
        // no GET follows.
        web.clearRequests();
        web.setHandler([&](const RecordedRequest& r) {
            if (r.target.contains("vykUserInfo"))
                return ScriptedReply::text(QByteArray(R"({"cover_path":")") + path + "\"}");
            return ScriptedReply::text("{}");
        });
        api->slotUpdateInfo();
        EXPECT_TRUE(api->iconPath().isEmpty()) << path;
        api->slotDownloadIcon();
        // The short wait gives a wrongly started download time to reach the server before the
        // requests are counted.
        QTest::qWait(50);
        EXPECT_EQ(web.requests().size(), 2) << path;  // no GET
    }

    // Another sign-in fetches its own user's picture again.
    logIn("bob", "secret2");
    // iconUpdated is per sign-in, so a new user's picture will be fetched again.
    EXPECT_FALSE(api->iconUpdated());
}

// The user's information, the list their models are counted from, their
// picture and feedback are each taken up to what the service can honestly
// send for them: a reply of exactly that size is used, one without end is
// stopped at it and leaves nothing behind.
TEST_F(AccountFixture, EachReplyIsTakenUpToTheBoundOfItsKind)
{
    logIn("alice", "secret1");
    const struct {
        const char* target;
        ReplyKind kind;
    } cases[] = {
        {"vykUserInfo", ReplyKind::Form},
        {"get_model_list", ReplyKind::List},
        {"/files/face.png", ReplyKind::Avatar},
        {"addFeedback", ReplyKind::Form},
    };
    for (const auto& c : cases) {
        for (const bool endless : {false, true}) {
            const std::string label = std::string(c.target) + (endless ? " endless" : " at the bound");
            // At the bound the chosen reply is padded to exactly maxReplyBytes of its kind.
            // Endless replies stream without stopping.
            const bool padded = !endless;
            const auto reply = [&](const RecordedRequest& r, QByteArray body) {
                const bool chosen = r.target.contains(c.target);
                if (chosen && endless)
                    return ScriptedReply::endlessPlain();
                if (chosen && padded)
                    body = body.leftJustified(int(maxReplyBytes(c.kind)), ' ');
                return r.method == "GET" ? ScriptedReply::file(body, r) : ScriptedReply::text(body);
            };
            web.setHandler([&](const RecordedRequest& r) {
                if (r.method == "GET")
                    return reply(r, "\x89PNG");
                if (r.target.contains("vykUserInfo"))
                    return reply(r, R"({"nickname":"Ally","cover_path":"/files/face.png"})");
                return reply(r, R"({"status":"1","lists":[{"id":"1","name":"a"}]})");
            });
            // Feedback goes to its own server, which shares the same reply rule.
            feedback.setHandler([&](const RecordedRequest& r) { return reply(r, R"({"status":"1"})"); });
            // Removing the picture first means the size checked below comes only from this case's
            // download. A missing file reads as size 0.
            QFile::remove(api->iconFolder() + "face.png");
            // refused names the target whose reply is endless in this case, and is empty when
            // replies stop at the bound.
            const QByteArray refused = endless ? QByteArray(c.target) : QByteArray();
            const HttpApi* http = api->httpClient();

            api->slotUpdateInfo();
            // The nickname is lost only when the info reply itself is endless; an endless model
            // list leaves the info in place.
            EXPECT_EQ(api->nickname().isEmpty(), refused == "vykUserInfo") << label;
            EXPECT_EQ(api->modelCount(), refused == "get_model_list" ? 0 : 1) << label;
            EXPECT_LE(http->replyBytes(), maxReplyBytes(ReplyKind::List)) << label;

            QSignalSpy done(http, &HttpApi::downloadFinished);
            api->slotDownloadIcon();
            // Without the info reply no cover_path is known, so no download starts and no signal
            // is awaited.
            const bool asked = refused != "vykUserInfo";
            if (asked) {
                ASSERT_TRUE(done.wait(30000)) << label;
                // A picture that failed counts as updated too: it is not
                // asked for again during this run.
                EXPECT_TRUE(api->iconUpdated()) << label;
            }
            // With no download, or an endless picture, nothing is left on disk (size 0). A padded
            // picture is saved at the avatar bound, and otherwise the four-byte body is saved.
            EXPECT_EQ(QFileInfo(api->iconFolder() + "face.png").size(),
                      !asked || refused == "/files/face.png" ? 0
                      : QByteArray(c.target) == "/files/face.png"
                          ? maxReplyBytes(ReplyKind::Avatar)
                          : 4)
                << label;
            EXPECT_LE(http->downloadReplyBytes(), maxReplyBytes(ReplyKind::Avatar)) << label;

            QString message;
            // addFeedback gives 1 for status "1" and 0 when its reply is endless and cut off.
            EXPECT_EQ(api->addFeedback("t", "c", "", "", message), refused == "addFeedback" ? 0 : 1)
                << label;
            EXPECT_LE(http->replyBytes(), maxReplyBytes(ReplyKind::Form)) << label;
        }
    }
}

TEST_F(AccountFixture, FeedbackStatusAndMessage)
{
    logIn("alice", "secret1");
    feedback.enqueue(ScriptedReply::text(R"({"status":"-3","msg":"Too many messages today"})"));
    QString message = "untouched";
    // Status "-3" is returned as -3, and the msg of a non-success status is written into message.
    EXPECT_EQ(api->addFeedback("Crash", "It fell over", "", "me@example.com", message), -3);
    EXPECT_EQ(message, QStringLiteral("Too many messages today"));
    ASSERT_EQ(feedback.requests().size(), 1);
    EXPECT_EQ(feedback.requests().first().target, "/index.php?s=/Home/Feedback/addFeedback/");
    // Fields go in this fixed order; the empty type is still sent as "type=", and '@' becomes %40.
    EXPECT_EQ(feedback.requests().first().body,
              "username=alice&password=secret1&title=Crash&type=&contact=me%40example.com"
              "&content=It%20fell%20over");

    feedback.enqueue(ScriptedReply::text(R"({"status":"1","msg":"thanks"})"));
    message = "untouched";
    EXPECT_EQ(api->addFeedback("t", "c", "", "", message), 1);
    // On success message keeps its value even though the reply has a msg.
    EXPECT_EQ(message, QStringLiteral("untouched"));

    feedback.enqueue(ScriptedReply::text(R"({"status":-3,"msg":"x"})"));
    // A status given as a JSON number is not read, which yields 0 and leaves message alone.
    EXPECT_EQ(api->addFeedback("t", "c", "", "", message), 0);
    EXPECT_EQ(message, QStringLiteral("untouched"));
}

TEST(ServiceAddresses, EnvironmentAndJoin)
{
    qputenv("TARVO_ACCOUNT_URL", "https://accounts.example.org/");
    qunsetenv("TARVO_WEB_URL");
    qputenv("TARVO_FEEDBACK_URL", "");
    const ServiceAddresses a = ServiceAddresses::fromEnvironment();
    // The variables are cleared at once so that later tests see the defaults.
    qunsetenv("TARVO_ACCOUNT_URL");
    qunsetenv("TARVO_FEEDBACK_URL");
    // The trailing slash is stripped from the account address. An unset variable and an empty one
    // both fall back to defaultBase.
    EXPECT_EQ(a.account, QStringLiteral("https://accounts.example.org"));
    EXPECT_EQ(a.web, ServiceAddresses::defaultBase());
    EXPECT_EQ(a.feedback, ServiceAddresses::defaultBase());
    // join leaves exactly one '/' between base and path, whether the slash is on either side or on
    // neither.
    EXPECT_EQ(ServiceAddresses::join("http://h:1/", "/index.php?s=/a"), "http://h:1/index.php?s=/a");
    EXPECT_EQ(ServiceAddresses::join("http://h:1", "index.php?s=/a"), "http://h:1/index.php?s=/a");
}

// Whether request holds a whole request: its head, and as many body bytes
// as its Content-Length says.
static bool isWholeRequest(const QByteArray& request)
{
    // No blank line yet means the head is still incomplete.
    const int end = request.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    for (const QByteArray& line : request.left(end).split('\n')) {
        const int colon = line.indexOf(':');
        // The header name is matched without regard to case or blanks. The body starts 4 bytes
        // after end, so a head ending at 100 with Content-Length 31 needs at least 135 bytes.
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            return request.size() - end - 4 >= line.mid(colon + 1).trimmed().toInt();
    }
    // With no Content-Length the head alone counts as the whole request.
    return true;
}

// A stop that comes in the same turn of the event loop as the first
// address's answer ends the whole sign-in: the answer (here a refusal) does
// not lead on to the second address, and no acceptance counts.
TEST_F(AccountFixture, AStopWithTheFirstAnswerAsksNoOtherAddress)
{
    // The account server answers as soon as the request is whole, straight
    // to the system, and posts the stop then: the loop that waits for the
    // reply meets the stop and the answer in one turn.
    QTcpServer first;
    // Port 0 lets the system pick a free port, which serverPort then reports.
    ASSERT_TRUE(first.listen(QHostAddress::LocalHost, 0));
    HttpApi* http = api->httpClient();
    QObject::connect(&first, &QTcpServer::newConnection, &first, [&first, http] {
        while (QTcpSocket* socket = first.nextPendingConnection()) {
            // Parenting the sockets to the server frees them along with it.
            socket->setParent(&first);
            // readyRead can deliver a request in pieces, so they are collected in a buffer shared
            // across calls.
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, request, http] {
                *request += socket->readAll();
                if (!isWholeRequest(*request))
                    return;
                // The reply, a refusal "0", goes out before the stop is posted, so both are
                // pending when the waiting loop next runs.
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nConnection: close\r\n\r\n0");
                socket->flush();
                // A queued call makes the stop arrive through the event loop, in the same turn as
                // the reply, rather than at once.
                QMetaObject::invokeMethod(http, [http] { emit http->stop(); }, Qt::QueuedConnection);
            });
        }
    });
    web.setHandler([](const RecordedRequest&) { return ScriptedReply::text("1 42"); });
    api->setAddresses(ServiceAddresses{QStringLiteral("http://127.0.0.1:%1").arg(first.serverPort()),
                                       web.base(), feedback.base()});
    int uid = -1;
    // Even though the web server would accept, the stop ends the sign-in with 0, id 0 and no
    // request to the second address.
    EXPECT_EQ(api->login("carol", "pw34", uid), 0);
    EXPECT_EQ(uid, 0);
    EXPECT_EQ(web.requests().size(), 0);
}
