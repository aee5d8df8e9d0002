#include "OnlineTestSupport.h"
#include "support/ScriptedHttpServer.h"

#include "app/online/DeviceCredentials.h"
#include "app/online/FormBody.h"
#include "app/online/HttpApi.h"
#include "app/online/PrivateFileStore.h"
#include "app/online/RecordScrambler.h"
#include "app/online/RememberedUsers.h"
#include "app/online/ServiceAddresses.h"
#include "app/online/UserInfoApi.h"
#include "support/BrowserStandIn.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <functional>

#include <iterator>

#include <sys/stat.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLayout>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace ZEL;

namespace {

QStringList namesInFile(const QString& path)
{
    RememberedUsers users(path);
    users.read();
    return users.names();
}

// Writes a file as an earlier version did, password included.
void writeLegacyFile(const QString& path, const QList<QPair<QString, QByteArray>>& users)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const auto& u : users) {
        const QByteArray record = u.first.toUtf8() + ' ' + RecordScrambler::decode(u.second);
        f.write(RecordScrambler::encode(record).toBase64() + '\n');
    }
}

struct DialogFixture : ::testing::Test
{
    ScriptedHttpServer server;
    MessageRecorder messages;
    std::shared_ptr<MemoryPasswordStore> store = std::make_shared<MemoryPasswordStore>();
    std::unique_ptr<LoginDlg> dialog;
    QComboBox* nameBox = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QCheckBox* recordBox = nullptr;
    QPushButton* loginButton = nullptr;
    int pluginLoads = 0;
    bool loadedBeforeSignal = false;

    void SetUp() override { startSignedOut(); }

    void open()
    {
        dialog = std::make_unique<LoginDlg>(nullptr, store);
        dialog->accountClient()->setAddresses(ServiceAddresses::allAt(server.base()));
        dialog->accountClient()->httpClient()->setSilenceLimit(5000);
        dialog->setPluginLoader([this] { ++pluginLoads; });
        QObject::connect(dialog.get(), &LoginDlg::signalFinishLogin,
                         [this] { loadedBeforeSignal = pluginLoads > 0; });
        nameBox = dialog->findChild<QComboBox*>("nameBox");
        passwordEdit = dialog->findChild<QLineEdit*>("passwordEdit");
        recordBox = dialog->findChild<QCheckBox*>("recordPassword");
        loginButton = dialog->findChild<QPushButton*>("LOGIN");
        ASSERT_TRUE(nameBox && passwordEdit && recordBox && loginButton);
    }

    // Logs in with the server accepting (uid 42) or refusing.
    void login(const QString& name, const QString& password, bool accept = true, bool record = true)
    {
        server.setHandler([accept](const RecordedRequest&) {
            return ScriptedReply::text(accept ? "1 42" : "0");
        });
        nameBox->setEditText(name);
        passwordEdit->setText(password);
        recordBox->setChecked(record);
        loginButton->click();
    }

    bool formEnabled() const
    {
        return nameBox->isEnabled() && passwordEdit->isEnabled() && loginButton->isEnabled()
               && loginButton->text() == QStringLiteral("Login");
    }
};

}  // namespace

TEST(RecordScrambler, EncodeAndDecodeUndoEachOther)
{
    QRandomGenerator random(1234);
    for (int length = 0; length < 300; length += (length < 20 ? 1 : 37)) {
        QByteArray bytes(length, '\0');
        for (char& c : bytes)
            c = char(random.bounded(256));
        EXPECT_EQ(RecordScrambler::encode(RecordScrambler::decode(bytes)), bytes) << length;
        EXPECT_EQ(RecordScrambler::decode(RecordScrambler::encode(bytes)), bytes) << length;
        if (length > 8) {
            EXPECT_NE(RecordScrambler::decode(bytes), bytes);
        }
    }
    EXPECT_EQ(strlen(RecordScrambler::SwapKey), 8u);
    EXPECT_EQ(strlen(RecordScrambler::XorKey), 8u);
}

TEST(RememberedUsers, MostRecentFirstAndNoPasswordInFile)
{
    const QString path = TestPaths::freshDir("users") + "/users";
    RememberedUsers users(path);
    EXPECT_FALSE(users.read());  // no file: nothing remembered

    const auto loginAs = [&](const QString& name) {
        RememberedUsers u(path);
        u.read();
        ASSERT_TRUE(u.remember(name, RememberedUsers::notRecorded()));
        ASSERT_TRUE(u.write());
    };
    loginAs("A");
    loginAs("B");
    EXPECT_EQ(namesInFile(path), QStringList({"B", "A"}));
    loginAs("C");
    EXPECT_EQ(namesInFile(path), QStringList({"C", "B", "A"}));
    loginAs("A");  // the user at position 2 changes places with the first
    EXPECT_EQ(namesInFile(path), QStringList({"A", "B", "C"}));
    loginAs("C");
    EXPECT_EQ(namesInFile(path), QStringList({"C", "B", "A"}));

    RememberedUsers u(path);
    u.read();
    EXPECT_FALSE(u.remember("with blank", RememberedUsers::notRecorded()));
    EXPECT_FALSE(u.remember("", RememberedUsers::notRecorded()));
    EXPECT_EQ(u.names().size(), 3);

    // Each line is Base64 of the scrambled record: name, blank, the marker.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_EQ(RecordScrambler::decode(QByteArray::fromBase64(lines[0])),
              "C " + RememberedUsers::notRecorded());
    EXPECT_EQ(RecordScrambler::encode(RememberedUsers::notRecorded()), "***");
    // Only the user may read who signs in on this computer.
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0600));
}

// Earlier versions kept a password in a fixed-size field padded with zero
// bytes: it reads back exactly, without the padding and whatever follows it.
TEST(RememberedUsers, PasswordsPaddedWithZeroBytesReadBackExactly)
{
    const QByteArray umlauts = QStringLiteral("p\u00e4ss w\u00f6rd").toUtf8();
    const struct {
        QByteArray stored;
        QString password;
    } cases[] = {
        {QByteArray("hunter22") + QByteArray(24, '\0'), QStringLiteral("hunter22")},
        {umlauts + QByteArray(16, '\0'), QStringLiteral("p\u00e4ss w\u00f6rd")},
        {QByteArray("abc") + QByteArray(13, '\0'), QStringLiteral("abc")},
        {QByteArray("secret") + QByteArray(1, '\0') + "junk" + QByteArray(5, '\0'),
         QStringLiteral("secret")},
    };
    QList<QPair<QString, QByteArray>> users;
    for (size_t i = 0; i < std::size(cases); ++i)
        users.append({QStringLiteral("user%1").arg(i), cases[i].stored});
    const QString path = TestPaths::freshDir("padded") + "/users";
    writeLegacyFile(path, users);

    RememberedUsers read(path);
    ASSERT_TRUE(read.read());
    ASSERT_EQ(read.names().size(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString got = RememberedUsers::recordedPassword(read.storedPasswords().at(int(i)));
        EXPECT_EQ(got, cases[i].password) << i;
        EXPECT_EQ(got.size(), cases[i].password.size()) << i;
    }
}

TEST(RememberedUsers, ReadsEarlierFilesAndSkipsBadLines)
{
    const QString path = TestPaths::freshDir("legacy") + "/users";
    writeLegacyFile(path, {{"old", "hunter22"}, {"short", "abc"}, {"none", "***"}});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(RecordScrambler::encode("noblank").toBase64() + "\n");
    f.close();

    RememberedUsers users(path);
    ASSERT_TRUE(users.read());
    EXPECT_EQ(users.names(), QStringList({"old", "short", "none"}));
    EXPECT_EQ(RememberedUsers::recordedPassword(users.storedPasswords()[0]), "hunter22");
    EXPECT_EQ(RememberedUsers::recordedPassword(users.storedPasswords()[1]), "");  // under 4 bytes
    EXPECT_EQ(RememberedUsers::recordedPassword(users.storedPasswords()[2]), "");

    ASSERT_TRUE(users.write());
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    for (const QByteArray& line : again.readAll().split('\n'))
        EXPECT_FALSE(RecordScrambler::decode(QByteArray::fromBase64(line)).contains("hunter22"));
}

TEST_F(DialogFixture, WrongLoginWarnsClearsPasswordKeepsName)
{
    open();
    QSignalSpy finished(dialog.get(), &LoginDlg::signalFinishLogin);
    login("alice", "wrong-pw", false);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Warning"));
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("name or passward is Wrong!"));
    EXPECT_EQ(messages.shown[0].width, 220);
    EXPECT_EQ(messages.shown[0].height, 160);
    EXPECT_EQ(nameBox->currentText(), QStringLiteral("alice"));
    EXPECT_TRUE(passwordEdit->text().isEmpty());
    EXPECT_TRUE(formEnabled());
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(pluginLoads, 0);
    EXPECT_EQ(dialog->userId, 0);
    EXPECT_TRUE(dialog->userName().isEmpty());
    // One address serves both account and web: asked once, so one wrong
    // password counts once at the service's brake.
    EXPECT_EQ(server.requests().size(), 1);

    // An empty password asks nobody.
    server.clearRequests();
    nameBox->setEditText("alice");
    loginButton->click();
    EXPECT_EQ(messages.shown.size(), 2);
    EXPECT_TRUE(server.requests().isEmpty());
}

// A service that asks to wait has checked nothing: the dialog says when to
// try again (not that the password is wrong) and keeps the password for
// that try.
TEST_F(DialogFixture, AWaitAnswerSaysWhenToTryAgainAndKeepsThePassword)
{
    open();
    QSignalSpy finished(dialog.get(), &LoginDlg::signalFinishLogin);
    server.setHandler([](const RecordedRequest&) {
        ScriptedReply reply = ScriptedReply::text("0");
        reply.addHeader("Retry-After", "42");
        return reply;
    });
    nameBox->setEditText("alice");
    passwordEdit->setText("right-pw");
    loginButton->click();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Warning"));
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("Too many login attempts. Please try again in 42 s."));
    EXPECT_EQ(nameBox->currentText(), QStringLiteral("alice"));
    EXPECT_EQ(passwordEdit->text(), QStringLiteral("right-pw"));
    EXPECT_TRUE(formEnabled());
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(dialog->userId, 0);

    // The next try, once the service checks again, signs in with it; a
    // later plain refusal is told as before.
    server.setHandler([](const RecordedRequest&) { return ScriptedReply::text("1 42"); });
    loginButton->click();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(dialog->userId, 42);
    login("alice", "wrong-pw", false);
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("name or passward is Wrong!"));
}

// A sign-in that no server answers (silent, dripping past the answer limit,
// an error status, an answer without end, one that cannot be read or comes
// compressed, a certificate refused, no service at all) ends, says why in
// the words of its own failure, keeps the password typed (nothing was
// checked) and leaves the form usable.
TEST_F(DialogFixture, ASignInNoServerAnswersSaysWhyAndKeepsThePassword)
{
    using Failure = HttpApi::Failure;
    ScriptedHttpServer::trustTestAuthority();
    const struct {
        const char* what;
        std::function<ScriptedReply()> reply;  // none: nothing listens
        Failure failure;
        int status;
        const char* certificate = nullptr;  // a service over TLS with it, when given
    } cases[] = {
        {"silent",
         [] {
             ScriptedReply r;
             r.stall = true;
             return r;
         },
         Failure::Stalled, 0},
        {"dripping",
         [] {
             ScriptedReply r = ScriptedReply::text(QByteArray(200, '1'));
             r.framing = ScriptedReply::Framing::Chunked;
             r.pieceBytes = 1;
             r.pauseMs = 50;
             return r;
         },
         Failure::Overdue, 0},
        {"error status", [] { return ScriptedReply::text("oops", 500); }, Failure::Status, 500},
        {"without end", [] { return ScriptedReply::endlessPlain(); }, Failure::TooLarge, 0},
        {"no service", nullptr, Failure::Network, 0},
        {"unreadable answer",
         [] {
             ScriptedReply r = ScriptedReply::text("1 42");
             r.framing = ScriptedReply::Framing::Close;
             r.addHeader("Content-Length", "one");
             return r;
         },
         Failure::Malformed, 0},
        {"compressed answer",
         [] {
             ScriptedReply r = ScriptedReply::text("1 42");
             r.addHeader("Content-Encoding", "gzip");
             return r;
         },
         Failure::Encoded, 0},
        {"certificate signed by nobody", [] { return ScriptedReply::text("1 42"); },
         Failure::Insecure, 0, "self-signed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        open();
        HttpApi* http = dialog->accountClient()->httpClient();
        // The drip's pauses are far within the silence limit, so that a busy
        // machine holding the test back for a moment makes no silence of it.
        http->setSilenceLimit(3000);
        http->setAnswerLimit(6000);
        quint16 gonePort = 0;
        ScriptedHttpServer tls;
        if (c.certificate) {
            const QString files = TestPaths::data(QStringLiteral("tls/")) + c.certificate;
            ASSERT_TRUE(tls.serveTls(files + QStringLiteral(".pem"), files + QStringLiteral(".key")));
            const auto reply = c.reply;
            tls.setHandler([reply](const RecordedRequest&) { return reply(); });
            dialog->accountClient()->setAddresses(ServiceAddresses::allAt(tls.base()));
        } else if (c.reply) {
            const auto reply = c.reply;
            server.setHandler([reply](const RecordedRequest&) { return reply(); });
        } else {
            {
                ScriptedHttpServer gone;
                gonePort = gone.serverPort();
            }
            dialog->accountClient()->setAddresses(
                ServiceAddresses::allAt(QStringLiteral("http://127.0.0.1:%1").arg(gonePort)));
        }
        nameBox->setEditText("alice");
        passwordEdit->setText("secret1");
        loginButton->click();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(dialog->accountClient()->loginFailure(), c.failure);
        EXPECT_EQ(messages.shown[0].text, LoginDlg::unansweredText(c.failure, c.status));
        // Nothing of the sign-in went past a refused certificate.
        EXPECT_EQ(tls.bytesRead(), 0);
        EXPECT_EQ(passwordEdit->text(), QStringLiteral("secret1"));
        EXPECT_TRUE(formEnabled());
        EXPECT_EQ(dialog->userId, 0);
    }

    // Usable again: the next attempt goes through.
    open();
    login("alice", "secret1");
    EXPECT_EQ(dialog->userId, 42);
}

TEST_F(DialogFixture, SuccessfulLoginRemembersUserAndLoadsPlugins)
{
    open();
    QSignalSpy finished(dialog.get(), &LoginDlg::signalFinishLogin);
    login("alice", "secret1");
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(pluginLoads, 1);
    EXPECT_TRUE(loadedBeforeSignal);
    EXPECT_EQ(dialog->userName(), QStringLiteral("alice"));
    EXPECT_EQ(dialog->password(), QStringLiteral("secret1"));
    EXPECT_EQ(dialog->userId, 42);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(formEnabled());
    EXPECT_EQ(store->passwords.value("alice"), QStringLiteral("secret1"));

    QFile file(dialog->usersFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    EXPECT_FALSE(raw.contains("secret1"));
    EXPECT_EQ(RecordScrambler::decode(QByteArray::fromBase64(raw.split('\n')[0])),
              "alice " + RememberedUsers::notRecorded());

    // Unchecked: the name is remembered, the recorded password forgotten.
    login("alice", "secret1", true, false);
    EXPECT_FALSE(store->passwords.contains("alice"));
    EXPECT_EQ(namesInFile(dialog->usersFile()), QStringList({"alice"}));

    // A name with a blank logs in but is not remembered.
    login("bob smith", "secret2");
    EXPECT_EQ(dialog->userName(), QStringLiteral("bob smith"));
    EXPECT_EQ(namesInFile(dialog->usersFile()), QStringList({"alice"}));
}

TEST_F(DialogFixture, RememberedUsersOrderAcrossRuns)
{
    for (const char* name : {"A", "B", "C"}) {
        open();
        login(name, "pass-word");
    }
    EXPECT_EQ(namesInFile(RememberedUsers::defaultFilePath()), QStringList({"C", "B", "A"}));
    open();
    EXPECT_EQ(nameBox->count(), 3);
    EXPECT_EQ(nameBox->itemText(0), QStringLiteral("C"));
    login("A", "pass-word");
    EXPECT_EQ(namesInFile(RememberedUsers::defaultFilePath()), QStringList({"A", "B", "C"}));
}

TEST_F(DialogFixture, ChoosingUserFillsRecordedPassword)
{
    store->passwords["carol"] = "carol-pw";
    store->passwords["tiny"] = "abc";
    const QString path = RememberedUsers::defaultFilePath();
    writeLegacyFile(path, {{"carol", "***"}, {"dave", "***"}, {"tiny", "***"}, {"erin", "old-secret"}});
    open();
    ASSERT_EQ(nameBox->count(), 4);
    // The first user is filled in at start.
    EXPECT_EQ(passwordEdit->text(), QStringLiteral("carol-pw"));
    EXPECT_TRUE(recordBox->isChecked());

    nameBox->setCurrentIndex(1);
    EXPECT_TRUE(passwordEdit->text().isEmpty());
    EXPECT_FALSE(recordBox->isChecked());

    // A recorded password of three characters is kept but not filled in.
    nameBox->setCurrentIndex(2);
    EXPECT_TRUE(passwordEdit->text().isEmpty());
    EXPECT_FALSE(recordBox->isChecked());

    nameBox->setCurrentIndex(3);  // from the file of an earlier version, now in the keyring
    EXPECT_EQ(passwordEdit->text(), QStringLiteral("old-secret"));
    EXPECT_TRUE(recordBox->isChecked());

    // Typing a name clears the password.
    nameBox->lineEdit()->setText("someone");
    EXPECT_TRUE(passwordEdit->text().isEmpty());

    // The old password is in the keyring and, after a login too, out of the file.
    login("dave", "dave-pw");
    EXPECT_EQ(store->passwords.value("erin"), QStringLiteral("old-secret"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    for (const QByteArray& line : file.readAll().split('\n'))
        EXPECT_FALSE(RecordScrambler::decode(QByteArray::fromBase64(line)).contains("old-secret"));
    EXPECT_EQ(namesInFile(path), QStringList({"dave", "carol", "tiny", "erin"}));
}

TEST_F(DialogFixture, AKeyringThatRefusesAPasswordIsTold)
{
    const QString path = RememberedUsers::defaultFilePath();
    writeLegacyFile(path, {{"erin", "old-secret"}});
    store->refusesSaves = true;
    open();
    login("dave", "dave-pw");
    EXPECT_EQ(dialog->userId, 42);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.lastText().contains("dave, erin")) << messages.lastText().toStdString();
    EXPECT_EQ(namesInFile(path), QStringList({"dave", "erin"}));

    // Unchecked, dave's password is not asked of the keyring, nor named.
    messages.shown.clear();
    login("dave", "dave-pw", true, false);
    EXPECT_FALSE(messages.lastText().contains("dave"));
}

TEST_F(DialogFixture, WithoutKeyringOnlyNamesAreRemembered)
{
    store->available = false;
    open();
    EXPECT_FALSE(recordBox->isEnabled());
    EXPECT_FALSE(recordBox->isChecked());
    login("alice", "secret1", true, false);
    EXPECT_EQ(dialog->userId, 42);
    EXPECT_TRUE(store->passwords.isEmpty());
    EXPECT_EQ(namesInFile(dialog->usersFile()), QStringList({"alice"}));

    open();
    EXPECT_EQ(nameBox->currentText(), QStringLiteral("alice"));
    EXPECT_TRUE(passwordEdit->text().isEmpty());
    EXPECT_FALSE(recordBox->isChecked());
}

// A sign-in keeps the credential the service hands out with it, in the
// keyring, and every later form of that user carries the latest one back;
// a later run reads it from the keyring for its first login.
TEST_F(DialogFixture, ASignInKeepsItsCredentialForTheNextRequests)
{
    const QString user = QStringLiteral("dlg-dave");
    const QString key = DeviceCredentials::storeKey(user);
    store->passwords[DeviceCredentials::storeKey(QStringLiteral("dlg-erin"))] =
        QStringLiteral("from-an-earlier-run");
    open();
    int handed = 0;
    server.setHandler([&](const RecordedRequest&) {
        ScriptedReply reply = ScriptedReply::text("1 42");
        reply.addHeader("X-Device-Credential", "cred-" + QByteArray::number(++handed));
        return reply;
    });
    const auto signIn = [&](const QString& name) {
        server.clearRequests();
        nameBox->setEditText(name);
        passwordEdit->setText(QStringLiteral("pw"));
        loginButton->click();
        EXPECT_EQ(dialog->userId, 42);
        return server.requests().isEmpty() ? QByteArray() : server.requests().first().body;
    };
    EXPECT_EQ(signIn(user), "username=dlg-dave&password=pw");
    EXPECT_EQ(store->passwords.value(key), QStringLiteral("cred-1"));
    EXPECT_EQ(signIn(user), "username=dlg-dave&password=pw&device_credential=cred-1");
    EXPECT_EQ(store->passwords.value(key), QStringLiteral("cred-2"));
    EXPECT_EQ(FormBody(user, QStringLiteral("pw")).bytes(),
              "username=dlg-dave&password=pw&device_credential=cred-2");

    EXPECT_EQ(signIn(QStringLiteral("dlg-erin")),
              "username=dlg-erin&password=pw&device_credential=from-an-earlier-run");
    EXPECT_TRUE(messages.shown.isEmpty());
}

// A keyring that refuses the credential, or none at all, leaves it to the
// private file: the sign-in goes through without a word, this run's forms
// carry it, and a later run (a new store of the file) reads it back.
TEST_F(DialogFixture, AKeyringThatRefusesTheCredentialLeavesItToThePrivateFile)
{
    for (const bool available : {true, false}) {
        const QString user = available ? QStringLiteral("dlg-refused") : QStringLiteral("dlg-none");
        store->available = available;
        store->refusesSaves = true;
        open();
        server.setHandler([](const RecordedRequest&) {
            ScriptedReply reply = ScriptedReply::text("1 42");
            reply.addHeader("X-Device-Credential", "kept-for-the-run");
            return reply;
        });
        nameBox->setEditText(user);
        passwordEdit->setText(QStringLiteral("pw"));
        recordBox->setChecked(false);
        loginButton->click();
        EXPECT_EQ(dialog->userId, 42);
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.lastText().toStdString();
        EXPECT_EQ(FormBody(user, QStringLiteral("pw")).bytes(),
                  "username=" + user.toUtf8() + "&password=pw&device_credential=kept-for-the-run");
        EXPECT_EQ(PrivateFileStore().load(DeviceCredentials::storeKey(user)),
                  QStringLiteral("kept-for-the-run"));
    }
    EXPECT_TRUE(store->passwords.isEmpty());
    const QString file = PrivateFileStore::defaultFilePath();
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0600));
}

// Without a keyring, the first sign-in of each run carries the credential
// the last run kept in the private file, and the file then holds the one the
// service hands out now. A keyring that appears later takes it over.
TEST_F(DialogFixture, WithoutAKeyringASignInCarriesTheCredentialOfTheLastRun)
{
    const QString user = QStringLiteral("dlg-fern");
    const QString key = DeviceCredentials::storeKey(user);
    ASSERT_TRUE(PrivateFileStore().save(key, QStringLiteral("fern-0")));
    int handed = 0;
    const auto runAndSignIn = [&](bool keyring) {
        startSignedOut();  // a new run
        store->available = keyring;
        open();
        server.setHandler([&](const RecordedRequest&) {
            ScriptedReply reply = ScriptedReply::text("1 42");
            reply.addHeader("X-Device-Credential", "fern-" + QByteArray::number(++handed));
            return reply;
        });
        server.clearRequests();
        nameBox->setEditText(user);
        passwordEdit->setText(QStringLiteral("pw"));
        loginButton->click();
        EXPECT_EQ(dialog->userId, 42);
        return server.requests().isEmpty() ? QByteArray() : server.requests().first().body;
    };
    EXPECT_EQ(runAndSignIn(false), "username=dlg-fern&password=pw&device_credential=fern-0");
    EXPECT_EQ(PrivateFileStore().load(key), QStringLiteral("fern-1"));
    EXPECT_EQ(runAndSignIn(false), "username=dlg-fern&password=pw&device_credential=fern-1");
    EXPECT_EQ(PrivateFileStore().load(key), QStringLiteral("fern-2"));
    EXPECT_TRUE(store->passwords.isEmpty());

    EXPECT_EQ(runAndSignIn(true), "username=dlg-fern&password=pw&device_credential=fern-2");
    EXPECT_EQ(store->passwords.value(key), QStringLiteral("fern-3"));
    EXPECT_EQ(PrivateFileStore().load(key), std::nullopt);
}

TEST_F(DialogFixture, BusyTextCyclesDots)
{
    open();
    dialog->slotDisableWidgets(true);
    EXPECT_FALSE(nameBox->isEnabled());
    EXPECT_EQ(loginButton->text(), QStringLiteral("logining"));
    QStringList seen;
    for (int i = 0; i < 6; ++i) {
        const QString before = loginButton->text();
        ASSERT_TRUE(QTest::qWaitFor([&] { return loginButton->text() != before; }, 2000));
        seen << loginButton->text();
    }
    EXPECT_EQ(seen, QStringList({"logining .", "logining . .", "logining . . .",
                                 "logining . . . .", "logining .", "logining . ."}));
    dialog->slotDisableWidgets(false);
    EXPECT_TRUE(formEnabled());
}

TEST_F(DialogFixture, RegisterOpensPageAndResourcesLoad)
{
    open();
    QList<QUrl> opened;
    {
        const BrowserStandIn browser;
        dialog->findChild<QPushButton*>("REGISTER")->click();
        opened = browser.urls;
    }
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(),
              server.base() + "/index.php?s=/Home/Article/detail/id/17.html");

    EXPECT_FALSE(QPixmap(":/login/background").isNull());
    EXPECT_FALSE(QPixmap(":/login/bg0").isNull());
    for (int i = 1; i <= 3; ++i) {
        QMovie movie(QStringLiteral(":/login/bg%1").arg(i));
        EXPECT_TRUE(movie.isValid()) << i;
        EXPECT_GT(movie.frameCount(), 1) << i;
    }
    EXPECT_EQ(dialog->size(), QSize(850, 411));
    EXPECT_EQ(dialog->objectName(), QStringLiteral("loginDialog"));
    EXPECT_EQ(LoginDlg::instance(), dialog.get());
}

// With no browser to take the registration page, the user gets its address
// in a message, as with the help.
TEST_F(DialogFixture, RegisterWithoutABrowserShowsTheAddress)
{
    open();
    {
        const BrowserStandIn noBrowser(BrowserStandIn::Missing);
        dialog->findChild<QPushButton*>("REGISTER")->click();
    }
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Register"));
    const QString text = messages.shown[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("No web browser"))) << text.toStdString();
    // The address on a line of its own, breakable at its slashes.
    EXPECT_EQ(text.section(QLatin1Char('\n'), 1).remove(QChar(0x200B)),
              server.base() + "/index.php?s=/Home/Article/detail/id/17.html")
        << text.toStdString();
}

// A login waiting on an account server that accepts the connection and
// never answers ends as a whole by "Stop", Escape or closing the window: the
// web server, which has an address of its own and would accept, is never
// asked; no message (the password was not found wrong), the form back with
// what was typed, and the next login goes through.
TEST_F(DialogFixture, TheUserStopsAWaitingLogin)
{
    enum How { StopButton, Escape, Close };
    for (const How how : {StopButton, Escape, Close}) {
        startSignedOut();
        open();
        ScriptedHttpServer webServer;
        webServer.setHandler([](const RecordedRequest&) { return ScriptedReply::text("1 42"); });
        ServiceAddresses addresses = ServiceAddresses::allAt(server.base());
        addresses.web = webServer.base();
        dialog->accountClient()->setAddresses(addresses);
        // Long enough that only the stop can end the wait.
        dialog->accountClient()->httpClient()->setSilenceLimit(10 * 60 * 1000);
        dialog->show();
        auto* stopButton = dialog->findChild<QPushButton*>("STOP_LOGIN");
        ASSERT_TRUE(stopButton);
        EXPECT_FALSE(stopButton->isVisible());
        QSignalSpy finished(dialog.get(), &LoginDlg::signalFinishLogin);
        server.clearRequests();
        server.setHandler([](const RecordedRequest&) {
            ScriptedReply silent;
            silent.stall = true;
            return silent;
        });
        bool stopShown = false;
        const QMetaObject::Connection stopper
            = QObject::connect(&server, &ScriptedHttpServer::requestReceived, [&] {
                  stopShown = stopButton->isVisible();
                  if (how == StopButton)
                      stopButton->click();
                  else if (how == Escape)
                      QTest::keyClick(dialog.get(), Qt::Key_Escape);
                  else
                      dialog->close();
              });
        nameBox->setEditText("alice");
        passwordEdit->setText("secret1");
        loginButton->click();
        QObject::disconnect(stopper);

        EXPECT_TRUE(stopShown) << how;
        EXPECT_EQ(dialog->accountClient()->httpClient()->failure(), HttpApi::Failure::Stopped)
            << how;
        EXPECT_TRUE(messages.shown.isEmpty()) << how;
        EXPECT_EQ(nameBox->currentText(), QStringLiteral("alice")) << how;
        EXPECT_EQ(passwordEdit->text(), QStringLiteral("secret1")) << how;
        EXPECT_TRUE(formEnabled()) << how;
        EXPECT_FALSE(stopButton->isVisible()) << how;
        EXPECT_EQ(finished.count(), 0) << how;
        EXPECT_EQ(dialog->userId, 0) << how;
        EXPECT_EQ(server.requests().size(), 1) << how;
        EXPECT_TRUE(webServer.requests().isEmpty()) << how;
        EXPECT_TRUE(dialog->userName().isEmpty()) << how;
        // "Stop" and Escape only stop: the window stays.
        EXPECT_EQ(dialog->isVisible(), how != Close) << how;

        server.setHandler([](const RecordedRequest&) { return ScriptedReply::text("1 42"); });
        loginButton->click();
        EXPECT_EQ(finished.count(), 1) << how;
        EXPECT_EQ(dialog->userId, 42) << how;
    }
}

// Every control of the window shows whole, clear of its rounded edge (the
// corners' radius, 8 px, all round), before a login and while one waits
// with "Stop" shown; only the close button sits in its corner.
TEST_F(DialogFixture, EveryControlShowsWholeInsideTheWindow)
{
    open();
    dialog->accountClient()->httpClient()->setSilenceLimit(10 * 60 * 1000);
    dialog->show();
    // The controls shown that reach into the edge, by object name and
    // place in the window.
    const auto cut = [this] {
        dialog->layout()->activate();
        const QRect inside = dialog->rect().adjusted(8, 8, -8, -8);
        QStringList reaching;
        for (QWidget* control : dialog->findChildren<QWidget*>()) {
            const bool isControl = qobject_cast<QAbstractButton*>(control)
                                   || qobject_cast<QComboBox*>(control)
                                   || qobject_cast<QLineEdit*>(control);
            if (!isControl || !control->isVisible() || control->objectName() == "CLOSE")
                continue;
            const QRect place(control->mapTo(dialog.get(), QPoint(0, 0)), control->size());
            if (!inside.contains(place))
                reaching << QStringLiteral("%1 at %2,%3 %4x%5")
                                .arg(control->objectName())
                                .arg(place.x())
                                .arg(place.y())
                                .arg(place.width())
                                .arg(place.height());
        }
        return reaching.join(QStringLiteral("; ")).toStdString();
    };
    EXPECT_EQ(cut(), "") << "before a login";

    auto* stopButton = dialog->findChild<QPushButton*>("STOP_LOGIN");
    ASSERT_TRUE(stopButton);
    server.setHandler([](const RecordedRequest&) {
        ScriptedReply silent;
        silent.stall = true;
        return silent;
    });
    bool stopShown = false;
    std::string whileWaiting = "not measured";
    const QMetaObject::Connection measure
        = QObject::connect(&server, &ScriptedHttpServer::requestReceived, [&] {
              whileWaiting = cut();
              stopShown = stopButton->isVisible();
              const QRect login(loginButton->mapTo(dialog.get(), QPoint(0, 0)),
                                loginButton->size());
              const QRect stop(stopButton->mapTo(dialog.get(), QPoint(0, 0)), stopButton->size());
              EXPECT_FALSE(stop.intersects(login));
              stopButton->click();
          });
    nameBox->setEditText("alice");
    passwordEdit->setText("secret1");
    loginButton->click();
    QObject::disconnect(measure);
    EXPECT_TRUE(stopShown);
    EXPECT_EQ(whileWaiting, "") << "while a login waits";
}

// A remembered-users file an earlier version wrote with passwords in it is
// written anew at start, names kept in their order and no password left;
// where there is a keyring the passwords are in it first.
TEST_F(DialogFixture, AnEarlierVersionsFileLosesItsPasswordsAtStart)
{
    for (const bool keyring : {true, false}) {
        startSignedOut();
        store = std::make_shared<MemoryPasswordStore>();
        store->available = keyring;
        const QString path = RememberedUsers::defaultFilePath();
        writeLegacyFile(path, {{"erin", "old-secret"}, {"tiny", "abc"}, {"none", "***"}});
        open();

        QByteArray expected;
        for (const char* name : {"erin", "tiny", "none"})
            expected += RecordScrambler::encode(QByteArray(name) + ' '
                                                + RememberedUsers::notRecorded())
                            .toBase64()
                        + '\n';
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << keyring;
        EXPECT_EQ(file.readAll(), expected) << keyring;
        struct stat info { };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode_t(0600)) << keyring;
        EXPECT_EQ(store->passwords.value("erin"), keyring ? QStringLiteral("old-secret") : QString())
            << keyring;

        // The names are offered as before; for this run the password is
        // still filled in.
        ASSERT_EQ(nameBox->count(), 3) << keyring;
        EXPECT_EQ(nameBox->itemText(0), QStringLiteral("erin")) << keyring;
        EXPECT_EQ(passwordEdit->text(), QStringLiteral("old-secret")) << keyring;
    }
}

// A remembered-users file that cannot be written leaves the login going on
// without a word; the earlier list stays.
TEST_F(DialogFixture, AListThatCannotBeSavedIsNotTold)
{
    const QString path = RememberedUsers::defaultFilePath();
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path));  // a folder where the file would go
    open();
    QSignalSpy finished(dialog.get(), &LoginDlg::signalFinishLogin);
    login("alice", "secret1");
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(dialog->userId, 42);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(QFileInfo(path).isDir());
    QDir(path).removeRecursively();
}
