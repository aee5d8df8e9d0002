#include "OnlineTestSupport.h"

#include "app/online/DeviceCredentials.h"

#include <gtest/gtest.h>

using namespace ZEL;

// Each test uses names of its own; those that read credentials back start
// from none held in memory, as a program just started.

// The latest credential of a user is held for the run and stored under a
// key of its own; text that cannot be a credential changes nothing; a store
// that is missing or refuses it loses it for later runs only.
TEST(DeviceCredentials, TheLatestIsHeldForTheRunAndStored)
{
    MemoryPasswordStore store;
    const QString user = QStringLiteral("dc-keep");
    const QString key = DeviceCredentials::storeKey(user);
    EXPECT_NE(key, user);
    EXPECT_TRUE(key.contains(QLatin1Char(' ')));

    EXPECT_TRUE(DeviceCredentials::keep(&store, user, QStringLiteral("cred-1")));
    EXPECT_TRUE(DeviceCredentials::keep(&store, user, QStringLiteral("Cred_2.x~")));
    EXPECT_EQ(DeviceCredentials::of(user), QStringLiteral("Cred_2.x~"));
    EXPECT_EQ(store.passwords, (QMap<QString, QString>{{key, QStringLiteral("Cred_2.x~")}}));
    EXPECT_EQ(DeviceCredentials::of(QStringLiteral("dc-keep-other")), QString());

    const QString notCredentials[] = {
        QString(), QStringLiteral("two words"), QStringLiteral("a&b=c"),
        QStringLiteral("line\nbreak"), QStringLiteral("\u00e9t\u00e9"), QString(257, QLatin1Char('a')),
    };
    for (const QString& text : notCredentials) {
        DeviceCredentials::keep(&store, user, text);
        EXPECT_EQ(DeviceCredentials::of(user), QStringLiteral("Cred_2.x~")) << text.toStdString();
    }
    EXPECT_EQ(store.passwords.value(key), QStringLiteral("Cred_2.x~"));
    EXPECT_TRUE(DeviceCredentials::isWellFormed(QString(256, QLatin1Char('a'))));

    store.refusesSaves = true;
    EXPECT_FALSE(DeviceCredentials::keep(&store, user, QStringLiteral("cred-3")));
    EXPECT_EQ(DeviceCredentials::of(user), QStringLiteral("cred-3"));
    store.available = false;
    EXPECT_FALSE(DeviceCredentials::keep(&store, user, QStringLiteral("cred-4")));
    EXPECT_EQ(DeviceCredentials::of(user), QStringLiteral("cred-4"));
    EXPECT_TRUE(DeviceCredentials::keep(nullptr, user, QStringLiteral("cred-5")));
    EXPECT_EQ(DeviceCredentials::of(user), QStringLiteral("cred-5"));
}

// A later run reads a user's credential from the store; one the run holds
// already is newer and stays, and what cannot be a credential is not read.
TEST(DeviceCredentials, RecalledFromTheStoreUnlessTheRunHoldsOne)
{
    startSignedOut();
    MemoryPasswordStore store;
    const auto storeFor = [&](const char* user, const char* credential) {
        store.passwords[DeviceCredentials::storeKey(QString::fromLatin1(user))] =
            QString::fromLatin1(credential);
    };
    storeFor("dc-recall", "stored-1");
    storeFor("dc-recall-held", "stored-2");
    storeFor("dc-recall-bad", "no good");
    storeFor("dc-recall-away", "stored-3");
    DeviceCredentials::keep(nullptr, QStringLiteral("dc-recall-held"), QStringLiteral("newer"));

    const struct {
        const char* user;
        bool storeAvailable;
        const char* held;
    } cases[] = {
        {"dc-recall", true, "stored-1"},
        {"dc-recall-held", true, "newer"},
        {"dc-recall-bad", true, ""},
        {"dc-recall-none", true, ""},
        {"dc-recall-away", false, ""},
    };
    for (const auto& c : cases) {
        store.available = c.storeAvailable;
        DeviceCredentials::recall(store, QString::fromLatin1(c.user));
        EXPECT_EQ(DeviceCredentials::of(QString::fromLatin1(c.user)), QString::fromLatin1(c.held))
            << c.user;
    }
}

// Where the keyring does not keep a credential (none there, or it refuses),
// the private file keeps it; one the keyring takes leaves the file. The
// answer is false only when neither kept it.
TEST(DeviceCredentials, ThePrivateFileKeepsWhatTheKeyringDoesNot)
{
    startSignedOut();
    const struct {
        const char* what;
        bool keyringAvailable, keyringRefuses, fileRefuses;
        bool kept;
        const char* inKeyring;
        const char* inFile;
    } cases[] = {
        {"the keyring takes it", true, false, false, true, "new", ""},
        {"the keyring refuses it", true, true, false, true, "", "new"},
        {"no keyring", false, false, false, true, "", "new"},
        {"neither takes it", false, false, true, false, "", "old"},
    };
    for (const auto& c : cases) {
        const QString user = QStringLiteral("dc-file ") + QString::fromLatin1(c.what);
        const QString key = DeviceCredentials::storeKey(user);
        MemoryPasswordStore keyring;
        MemoryPasswordStore file;
        file.passwords[key] = QStringLiteral("old");
        keyring.available = c.keyringAvailable;
        keyring.refusesSaves = c.keyringRefuses;
        file.refusesSaves = c.fileRefuses;
        EXPECT_EQ(DeviceCredentials::keep(&keyring, user, QStringLiteral("new"), &file), c.kept)
            << c.what;
        EXPECT_EQ(DeviceCredentials::of(user), QStringLiteral("new")) << c.what;
        keyring.available = true;
        EXPECT_EQ(keyring.passwords.value(key), QString::fromLatin1(c.inKeyring)) << c.what;
        EXPECT_EQ(file.passwords.value(key), QString::fromLatin1(c.inFile)) << c.what;
    }
}

// A later run takes the keyring's credential before the file's; one found
// only in the file moves to a keyring that has appeared meanwhile and
// takes it, and stays in the file otherwise.
TEST(DeviceCredentials, RecalledFromTheKeyringFirstAndMovedThereFromTheFile)
{
    startSignedOut();
    const struct {
        const char* what;
        const char* inKeyring;
        bool keyringAvailable, keyringRefuses;
        const char* held;
        const char* keyringAfter;
        const char* fileAfter;
    } cases[] = {
        {"both hold one", "from-keyring", true, false, "from-keyring", "from-keyring", "from-file"},
        {"a keyring appeared", "", true, false, "from-file", "from-file", ""},
        {"a keyring that refuses", "", true, true, "from-file", "", "from-file"},
        {"no keyring", "", false, false, "from-file", "", "from-file"},
        {"a bad one in the keyring", "no good", true, false, "from-file", "from-file", ""},
    };
    for (const auto& c : cases) {
        const QString user = QStringLiteral("dc-recall-file ") + QString::fromLatin1(c.what);
        const QString key = DeviceCredentials::storeKey(user);
        MemoryPasswordStore keyring;
        MemoryPasswordStore file;
        if (*c.inKeyring)
            keyring.passwords[key] = QString::fromLatin1(c.inKeyring);
        file.passwords[key] = QStringLiteral("from-file");
        keyring.available = c.keyringAvailable;
        keyring.refusesSaves = c.keyringRefuses;
        DeviceCredentials::recall(keyring, user, &file);
        EXPECT_EQ(DeviceCredentials::of(user), QString::fromLatin1(c.held)) << c.what;
        keyring.available = true;
        EXPECT_EQ(keyring.passwords.value(key), QString::fromLatin1(c.keyringAfter)) << c.what;
        EXPECT_EQ(file.passwords.value(key), QString::fromLatin1(c.fileAfter)) << c.what;
    }
}
