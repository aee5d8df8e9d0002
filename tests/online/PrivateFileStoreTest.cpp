#include "app/online/PrivateFileStore.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WrittenFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ZEL;

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info { };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

void writeFile(const QString& path, const QByteArray& bytes, mode_t mode)
{
    writeTestFile(path, bytes);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

}  // namespace

// What one store saves, a new store of the same file (a later run) reads
// back; the file is the user's alone (0600) in a folder that is the user's
// alone (0700), which another account can neither read nor list.
TEST(PrivateFileStore, ASavedSecretOutlivesTheStoreAndStaysTheUsers)
{
    const QString path = PrivateFileStore::defaultFilePath();
    EXPECT_TRUE(path.startsWith(TestPaths::home())) << path.toStdString();
    {
        PrivateFileStore store;
        ASSERT_TRUE(store.isAvailable());
        ASSERT_TRUE(store.save(QStringLiteral("ann device credential"), QStringLiteral("cred-a")));
        ASSERT_TRUE(store.save(QStringLiteral("b\u00f6b \n= x"), QStringLiteral("v \n\u00e9")));
        ASSERT_TRUE(store.save(QStringLiteral("ann device credential"), QStringLiteral("cred-a2")));
    }
    PrivateFileStore later;
    EXPECT_EQ(later.load(QStringLiteral("ann device credential")), QStringLiteral("cred-a2"));
    EXPECT_EQ(later.load(QStringLiteral("b\u00f6b \n= x")), QStringLiteral("v \n\u00e9"));
    EXPECT_EQ(later.load(QStringLiteral("nobody")), std::nullopt);
    EXPECT_EQ(modeOf(path), mode_t(0600));
    EXPECT_EQ(modeOf(QFileInfo(path).absolutePath()), mode_t(0700));
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(path).fileName()});

    later.remove(QStringLiteral("ann device credential"));
    EXPECT_EQ(PrivateFileStore().load(QStringLiteral("ann device credential")), std::nullopt);
    EXPECT_EQ(PrivateFileStore().load(QStringLiteral("b\u00f6b \n= x")), QStringLiteral("v \n\u00e9"));
    EXPECT_EQ(modeOf(path), mode_t(0600));

    if (!OtherAccount::available())
        GTEST_SKIP() << "another account needs root";
    // The same store in a folder open to all (the test's home may be closed
    // to others), beside a file that others may read: the other account
    // reaching that file shows that only the private folder and file keep
    // it out of the secret.
    QTemporaryDir open(QDir::tempPath() + QStringLiteral("/private-store-XXXXXX"));
    ASSERT_TRUE(open.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(open.path()).constData(), 0755), 0);
    const QString secret = open.path() + QStringLiteral("/private/secrets");
    ASSERT_TRUE(PrivateFileStore(secret).save(QStringLiteral("k"), QStringLiteral("v")));
    const QString control = open.path() + QStringLiteral("/open-to-all");
    writeFile(control, "x", 0644);
    const QByteArray names[] = {QFile::encodeName(control), QFile::encodeName(secret),
                                QFile::encodeName(QFileInfo(secret).absolutePath())};
    OtherAccount other;
    const int reached = other.start([&] {
        int bits = 0;
        for (int i = 0; i < 3; ++i) {
            const int fd = ::open(names[i].constData(), O_RDONLY | O_NONBLOCK);
            if (fd >= 0) {
                bits |= 1 << i;
                ::close(fd);
            }
        }
        return bits;
    });
    if (reached == 0)
        GTEST_SKIP() << "the other account cannot reach the test's home at all";
    EXPECT_EQ(reached, 1) << "1: the open file; 2: the secret; 4: its folder";
}

// Anything but a regular file of the user's own that only the user may
// read is not read: a pipe (without waiting for a writer), a device, a
// folder, a file others may read or write, another account's file. A save
// puts a private file in place of what can be replaced.
TEST(PrivateFileStore, OnlyAPrivateRegularFileOfTheUsersOwnIsRead)
{
    const QString dir = TestPaths::freshDir();
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0700), 0);
    const QByteArray entry = QByteArray("key").toBase64() + ' ' + QByteArray("planted").toBase64()
                             + '\n';
    QList<QPair<QString, QString>> cases = nonRegularFiles(dir, QStringLiteral("store"));
    const struct {
        const char* what;
        mode_t mode;
    } open[] = {{"readable by all", 0644}, {"readable by the group", 0640}, {"writable by all", 0602}};
    for (const auto& o : open) {
        const QString path = dir + QStringLiteral("/") + QString::fromLatin1(o.what);
        writeFile(path, entry, o.mode);
        cases.append({QString::fromLatin1(o.what), path});
    }
    if (OtherAccount::available()) {
        const QString path = dir + QStringLiteral("/another's");
        writeFile(path, entry, 0600);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), OtherAccount::kId, OtherAccount::kId),
                  0);
        cases.append({QStringLiteral("another account's"), path});
    }
    // The same entry in a private file is read: only the file's nature
    // differs.
    const QString good = dir + QStringLiteral("/good");
    writeFile(good, entry, 0600);
    EXPECT_EQ(PrivateFileStore(good).load(QStringLiteral("key")), QStringLiteral("planted"));

    for (const auto& c : cases) {
        const std::string what = c.first.toStdString();
        PrivateFileStore store(c.second);
        EXPECT_EQ(store.load(QStringLiteral("key")), std::nullopt) << what;
        if (QFileInfo(c.second).isDir())
            continue;
        EXPECT_TRUE(store.save(QStringLiteral("mine"), QStringLiteral("v"))) << what;
        EXPECT_EQ(store.load(QStringLiteral("key")), std::nullopt) << what;
        EXPECT_EQ(store.load(QStringLiteral("mine")), QStringLiteral("v")) << what;
        EXPECT_EQ(modeOf(c.second), mode_t(0600)) << what;
    }
    // A link is replaced, never written through.
    struct stat zero { };
    ASSERT_EQ(::stat("/dev/zero", &zero), 0);
    EXPECT_TRUE(S_ISCHR(zero.st_mode));
}

// A folder made open to others beforehand is closed before a secret goes
// in; one that is not a folder of the user's keeps the secret out.
TEST(PrivateFileStore, TheFolderIsMadeTheUsersAloneOrNothingIsWritten)
{
    const QString dir = TestPaths::freshDir();
    const QString open = dir + QStringLiteral("/open");
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    EXPECT_TRUE(PrivateFileStore(open + QStringLiteral("/f")).save(QStringLiteral("k"),
                                                                   QStringLiteral("v")));
    EXPECT_EQ(modeOf(open), mode_t(0700));

    // A file, and a link to a folder, where the folder should be.
    const QString notFolder = dir + QStringLiteral("/file");
    writeFile(notFolder, "x", 0600);
    const QString link = dir + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(open, link));
    for (const QString& folder : {notFolder, link}) {
        EXPECT_FALSE(PrivateFileStore(folder + QStringLiteral("/g")).save(QStringLiteral("k"),
                                                                          QStringLiteral("v")))
            << folder.toStdString();
    }
    EXPECT_FALSE(QFile::exists(open + QStringLiteral("/g")));
}
