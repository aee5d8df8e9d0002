// The account client, the feedback center and the account dialog against the
// real local web service: what the program sends arrives in the service's
// store, and the dialog shows the logged-in user's own details.

#include "DesignUploadSupport.h"
#include "OnlineTestSupport.h"
#include "support/TestPaths.h"
#include "support/WebServiceProcess.h"

#include "app/online/AccountInfoDialog.h"
#include "app/online/DeviceCredentials.h"
#include "app/online/FeedbackDialog.h"
#include "app/online/FormBody.h"
#include "app/online/HttpApi.h"
#include "app/online/PrivateFileStore.h"
#include "app/online/ServiceAddresses.h"
#include "app/online/ServicePaths.h"
#include "app/online/UserInfoApi.h"

#include <QBuffer>
#include <QComboBox>
#include <QHttpMultiPart>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>
#include <sqlite3.h>

#ifdef TARVO_WEBSERVICE_EXE

using namespace ZEL;

namespace {

struct FeedbackRow {
    qint64 user = 0;
    QString title, type, contact, content;
};

// The feedback the service stored, read straight from its database.
QList<FeedbackRow> storedFeedback(const QString& dataDir)
{
    QList<FeedbackRow> rows;
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(dataDir + QStringLiteral("/tarvo.db"));
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT user, title, type, contact, content FROM feedback ORDER BY rowid",
                       -1, &statement, nullptr);
    const auto text = [&](int column) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
    };
    while (statement && sqlite3_step(statement) == SQLITE_ROW)
        rows.append({sqlite3_column_int64(statement, 0), text(1), text(2), text(3), text(4)});
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// The service with one registered user, logged in through the login dialog
// as the program does.
class LiveAccount : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = TestPaths::freshDir(QStringLiteral("live_account"));
        service = std::make_unique<WebServiceProcess>(QStringLiteral(TARVO_WEBSERVICE_EXE),
                                                      dir + QStringLiteral("/service"));
        ASSERT_GT(service->port(), 0);
        const QString registered = http.postText(
            ServiceAddresses::join(service->base(), QStringLiteral("register")),
            FormBody(kName, kPassword)
                .add(QStringLiteral("password2"), kPassword)
                .add(QStringLiteral("nickname"), kNickname)
                .bytes());
        ASSERT_TRUE(registered.contains(QStringLiteral("is ready"))) << registered.toStdString();

        startSignedOut();
        login = std::make_unique<LoginDlg>(nullptr, std::make_shared<MemoryPasswordStore>());
        api = UserInfoApi::instance();
        ASSERT_EQ(api, login->accountClient());
        api->setAddresses(ServiceAddresses::allAt(service->base()));
        login->findChild<QComboBox*>(QStringLiteral("nameBox"))->setEditText(kName);
        login->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(kPassword);
        login->findChild<QPushButton*>(QStringLiteral("LOGIN"))->click();
        ASSERT_EQ(login->userName(), kName);
        uid = login->userId;
        ASSERT_GT(uid, 0);
    }

    QByteArray credentials() const { return FormBody(kName, kPassword).bytes(); }

    QString url(const char* path) const
    {
        return ServiceAddresses::join(service->base(), QLatin1String(path));
    }

    const QString kName = QStringLiteral("ada");
    const QString kPassword = QStringLiteral("pw & more");
    const QString kNickname = QStringLiteral("Ada <b>\u6D4B\u8BD5</b>");
    QString dir;
    std::unique_ptr<WebServiceProcess> service;
    HttpApi http;
    std::unique_ptr<LoginDlg> login;
    UserInfoApi* api = nullptr;
    int uid = 0;
};

}  // namespace

TEST_F(LiveAccount, FeedbackFromTheFeedbackCenterLandsInTheStore)
{
    FeedbackDialog feedback(nullptr, api);
    const auto titles = feedback.findChildren<QLineEdit*>(QStringLiteral("AddEditor"));
    const auto texts = feedback.findChildren<QTextEdit*>(QStringLiteral("ContentTextEdit"));
    ASSERT_EQ(titles.size(), 2);
    ASSERT_EQ(texts.size(), 2);
    titles[0]->setText(QStringLiteral("Crash & burn"));
    texts[0]->setPlainText(QStringLiteral("It fell over.\nLine two = \u6A21\u578B"));
    feedback.findChild<QComboBox*>(QStringLiteral("ContactCombobox"))->setCurrentIndex(1);
    feedback.findChild<QLineEdit*>(QStringLiteral("EmailEditor"))->setText(QStringLiteral("12345"));

    MessageRecorder messages;
    feedback.slotCommit();
    EXPECT_TRUE(messages.shown.isEmpty());  // taken: nothing to tell

    // A feedback the service refuses (no text) gives its own message and
    // stores nothing.
    texts[0]->clear();
    feedback.slotCommit();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Error"));
    EXPECT_TRUE(messages.shown[0].text.contains(QLatin1String("title and a content")))
        << messages.shown[0].text.toStdString();

    const QList<FeedbackRow> rows = storedFeedback(service->dataDir());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].user, uid);
    EXPECT_EQ(rows[0].title, QStringLiteral("Crash & burn"));
    EXPECT_EQ(rows[0].content, QStringLiteral("It fell over.\nLine two = \u6A21\u578B"));
    EXPECT_EQ(rows[0].contact, QStringLiteral("contact_type:1  contact_value:12345"));
    EXPECT_TRUE(rows[0].type.isEmpty());
}

TEST_F(LiveAccount, AccountDialogShowsTheLoggedInUser)
{
    // One published design (ten coins) and a picture set in the model centre.
    const QString uploadToken = pageToken(service->base(), kName, kPassword);
    for (int type : {0, 1}) {
        ASSERT_EQ(uploadDesignFile(service->base(), uid, uploadToken, QStringLiteral("dmFzZQ=="),
                                   type,
                                   type ? QByteArray(3000, 't') : QByteArray("\x89PNG\r\n\x1a\n p")),
                  "1");
    }
    const QString mid = http.postText(url("index.php?s=/Home/Model/vykAddModel"),
                                      FormBody(kName, kPassword)
                                          .add(QStringLiteral("filename"), QStringLiteral("dmFzZQ=="))
                                          .add(QStringLiteral("name"), QStringLiteral("vase"))
                                          .bytes());
    ASSERT_GT(mid.toInt(), 0) << mid.toStdString();

    const QString token = http.postJson(url("web/token"), credentials())
                              .value(QStringLiteral("token")).toString();
    ASSERT_FALSE(token.isEmpty());
    QImage face(64, 64, QImage::Format_RGB32);
    face.fill(QColor(20, 120, 200));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(face.save(&buffer, "PNG"));
    {
        QNetworkAccessManager manager;
        auto* parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart tokenPart;
        tokenPart.setHeader(QNetworkRequest::ContentDispositionHeader,
                            QStringLiteral("form-data; name=\"token\""));
        tokenPart.setBody(token.toLatin1());
        QHttpPart picturePart;
        picturePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                              QStringLiteral("form-data; name=\"avatar\"; filename=\"face.png\""));
        picturePart.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/png"));
        picturePart.setBody(png);
        parts->append(tokenPart);
        parts->append(picturePart);
        QNetworkReply* reply = manager.post(QNetworkRequest(QUrl(url("center/avatar"))), parts);
        parts->setParent(reply);
        ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 20000));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 303);
        reply->deleteLater();
    }

    AccountInfoDialog dialog(nullptr, api);
    dialog.slotShowAndUpdate();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.nickname(), kNickname);
    EXPECT_EQ(dialog.spaceText(), QStringLiteral("model space:1/20"));
    EXPECT_EQ(dialog.coinText(), QStringLiteral("coin number::      10"));
    // The nickname is shown as it is, not as markup.
    QLabel* nicknameLabel = nullptr;
    QLabel* avatarLabel = nullptr;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text() == kNickname)
            nicknameLabel = label;
        if (!label->pixmap(Qt::ReturnByValue).isNull() && label->pixmap(Qt::ReturnByValue).size() == QSize(64, 64))
            avatarLabel = label;
    }
    ASSERT_NE(nicknameLabel, nullptr);
    EXPECT_EQ(nicknameLabel->textFormat(), Qt::PlainText);

    // The picture arrives in the background; shown on the next update.
    ASSERT_TRUE(QTest::qWaitFor([&] { return api->iconUpdated(); }, 20000));
    dialog.slotUpdateLabels();
    EXPECT_EQ(dialog.avatarFile(), api->iconPath());
    EXPECT_TRUE(dialog.avatarFile().startsWith(api->iconFolder()));
    ASSERT_NE(avatarLabel, nullptr);
    const QImage shown = avatarLabel->pixmap(Qt::ReturnByValue).toImage();
    EXPECT_EQ(shown.pixelColor(32, 32), QColor(20, 120, 200));
    EXPECT_EQ(shown.pixelColor(32, 0).alpha(), 0);
    if (qEnvironmentVariableIsSet("TARVO_SHOT_DIR"))
        dialog.grab().save(qEnvironmentVariable("TARVO_SHOT_DIR") + "/account_dialog.png");
}

namespace {

// The service with the login brake allowing `burst` failures (one more an
// hour) and an account name/password; null when it did not start or the
// account was not made.
std::unique_ptr<WebServiceProcess> serviceWithAccount(const QString& hint, int burst,
                                                      const QString& name,
                                                      const QString& password)
{
    auto service = std::make_unique<WebServiceProcess>(
        QStringLiteral(TARVO_WEBSERVICE_EXE), TestPaths::freshDir(hint) + QStringLiteral("/service"),
        QStringList{QStringLiteral("--login-burst"), QString::number(burst),
                    QStringLiteral("--login-seconds"), QStringLiteral("3600")});
    if (service->port() <= 0)
        return nullptr;
    HttpApi http;
    const bool made = http.postText(ServiceAddresses::join(service->base(), QStringLiteral("register")),
                                    FormBody(name, password)
                                        .add(QStringLiteral("password2"), password)
                                        .bytes())
                          .contains(QStringLiteral("is ready"));
    return made ? std::move(service) : nullptr;
}

// Signs in through dialog as the user does; the user id, 0 when refused.
int signInThrough(LoginDlg& dialog, const QString& name, const QString& password)
{
    dialog.userId = 0;
    dialog.findChild<QComboBox*>(QStringLiteral("nameBox"))->setEditText(name);
    dialog.findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(password);
    dialog.findChild<QPushButton*>(QStringLiteral("LOGIN"))->click();
    return dialog.userId;
}

// Another client on the program's address guesses name until the service
// holds every try of it there without a device credential, the right
// password's too (sent as a program without a credential would send it).
void guessUntilHeld(const WebServiceProcess& service, const QString& name, const QString& password)
{
    HttpApi http;
    const QString login = ServiceAddresses::join(service.base(), QLatin1String(ServicePaths::Login));
    const QByteArray bare = "username=" + name.toUtf8() + "&password=";
    EXPECT_EQ(http.postText(login, bare + "guess"), QStringLiteral("0"));
    EXPECT_EQ(http.postText(login, bare + "guess-again"), QStringLiteral("0"));
    EXPECT_GT(http.retryAfter(), 0);
    EXPECT_EQ(http.postText(login, bare + password.toUtf8()), QStringLiteral("0"));
    EXPECT_GT(http.retryAfter(), 0);
}

}  // namespace

// Another client on the program's own address guesses its user's name
// until the service holds every try of that name there without a device
// credential, the right password's too. The program signed in before: its
// next sign-in and its other requests carry the credential it kept, and go
// through.
TEST(LiveSignIn, TheProgramSignsInWhileAnotherClientOnItsAddressGuessesItsName)
{
    const QString name = QStringLiteral("live-grace");
    const QString password = QStringLiteral("grace-pw");
    const auto service = serviceWithAccount(QStringLiteral("live_sign_in"), 1, name, password);
    ASSERT_TRUE(service);

    startSignedOut();
    const auto store = std::make_shared<MemoryPasswordStore>();
    LoginDlg dialog(nullptr, store);
    dialog.accountClient()->setAddresses(ServiceAddresses::allAt(service->base()));
    ASSERT_GT(signInThrough(dialog, name, password), 0);
    const QString kept = store->passwords.value(DeviceCredentials::storeKey(name));
    EXPECT_EQ(kept.size(), 128);

    guessUntilHeld(*service, name, password);

    EXPECT_GT(signInThrough(dialog, name, password), 0);
    EXPECT_NE(store->passwords.value(DeviceCredentials::storeKey(name)), kept);
    HttpApi http;
    const QJsonObject info = http.postJson(
        ServiceAddresses::join(service->base(), QLatin1String(ServicePaths::UserInfo)),
        FormBody(name, password).bytes());
    EXPECT_EQ(info.value(QStringLiteral("status")).toString(), QStringLiteral("1"));
}

// With one address for account and web, a mistyped password counts once at
// the service's brake: with room for two failures, the right password
// typed next still signs in.
TEST(LiveSignIn, AMistypedPasswordCountsOnce)
{
    const QString name = QStringLiteral("live-typo");
    const QString password = QStringLiteral("typo-pw");
    const auto service = serviceWithAccount(QStringLiteral("live_typo"), 2, name, password);
    ASSERT_TRUE(service);

    startSignedOut();
    LoginDlg dialog(nullptr, std::make_shared<MemoryPasswordStore>());
    dialog.accountClient()->setAddresses(ServiceAddresses::allAt(service->base()));
    MessageRecorder messages;
    EXPECT_EQ(signInThrough(dialog, name, QStringLiteral("typo-pq")), 0);
    EXPECT_EQ(dialog.accountClient()->loginWait(), 0);
    EXPECT_GT(signInThrough(dialog, name, password), 0)
        << "waits " << dialog.accountClient()->loginWait() << " s";
}

// Without a keyring the credential of a sign-in is kept in the private
// file, so a program started anew (reading it from there) is not held up by
// another client on its address guessing its user's name, as a bare
// request with the right password is.
TEST(LiveSignIn, WithoutAKeyringTheCredentialOutlivesTheRun)
{
    const QString name = QStringLiteral("live-nokeyring");
    const QString password = QStringLiteral("nk-pw");
    const auto service = serviceWithAccount(QStringLiteral("live_no_keyring"), 1, name, password);
    ASSERT_TRUE(service);
    const auto keyring = std::make_shared<MemoryPasswordStore>();
    keyring->available = false;
    MessageRecorder messages;
    const auto runAndSignIn = [&] {
        startSignedOut();
        LoginDlg dialog(nullptr, keyring);
        dialog.accountClient()->setAddresses(ServiceAddresses::allAt(service->base()));
        return signInThrough(dialog, name, password);
    };
    ASSERT_GT(runAndSignIn(), 0);
    const std::optional<QString> kept = PrivateFileStore().load(DeviceCredentials::storeKey(name));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->size(), 128);

    guessUntilHeld(*service, name, password);
    EXPECT_GT(runAndSignIn(), 0);
    EXPECT_TRUE(keyring->passwords.isEmpty());
}

#endif
