// The lock of a folder: one holder at a time, a lock file only this user can
// open, and nothing another account does or plants can hold it.

#include "OtherAccountsLock.h"
#include "UpdateFixture.h"
#include "support/OtherAccount.h"
#include "support/TestPaths.h"

#include "updater/FolderLock.h"
#include "updater/InstallRecovery.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace UpdateFixture;

namespace {

QByteArray lockPath(const QString& folder)
{
    return QFile::encodeName(FolderLock::fileIn(folder));
}

bool lockFilePresent(const QString& folder)
{
    struct stat st {};
    return ::lstat(lockPath(folder).constData(), &st) == 0;
}

// A folder every account may list (rwxr-xr-x up from /tmp), only its
// owner may write into.
struct OpenFolder {
    QTemporaryDir root{QStringLiteral("/tmp/tarvo-lock-XXXXXX")};
    QString path;

    OpenFolder()
    {
        path = root.path() + QStringLiteral("/app");
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(root.path()).constData(), 0755);
        ::chmod(QFile::encodeName(path).constData(), 0755);
    }
};

}  // namespace

TEST(FolderLock, OneHolderAtATimeAndNothingLeftBehind)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("lock"));
    {
        const FolderLock first(dir);
        ASSERT_TRUE(first.held());
        // Only its owner may open the lock file.
        struct stat st {};
        ASSERT_EQ(::lstat(lockPath(dir).constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_uid, ::geteuid());

        const FolderLock second(dir);
        EXPECT_EQ(second.state(), FolderLock::State::Busy);
    }
    EXPECT_FALSE(lockFilePresent(dir));

    // A holder killed on the way left its file: the next one takes it over
    // and removes it as it lets go.
    writeFile(QString::fromLocal8Bit(lockPath(dir)), "left by a killed holder");
    ASSERT_EQ(::chmod(lockPath(dir).constData(), 0600), 0);
    {
        const FolderLock next(dir);
        EXPECT_TRUE(next.held());
    }
    EXPECT_FALSE(lockFilePresent(dir));

    EXPECT_EQ(FolderLock(dir + QStringLiteral("/missing")).state(),
              FolderLock::State::Unavailable);
    if (!OtherAccount::available()) {  // root writes anywhere
        const QString readOnly = TestPaths::freshDir(QStringLiteral("lock_ro"));
        ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0555), 0);
        EXPECT_EQ(FolderLock(readOnly).state(), FolderLock::State::Unavailable);
        ::chmod(QFile::encodeName(readOnly).constData(), 0755);
    }
}

// Whatever stands at the lock file's name and is not a file only this user
// may open is neither used nor removed, and the reason names it.
TEST(FolderLock, APlantedLockFileIsNotTrusted)
{
    struct Case {
        const char* name;
        std::function<void(const QByteArray& path, const QString& dir)> plant;
        bool asRootOnly;
    };
    const auto plainFile = [](const QByteArray& path, mode_t mode) {
        writeFile(QString::fromLocal8Bit(path), "planted");
        ::chmod(path.constData(), mode);
    };
    const Case cases[] = {
        {"a file of this user readable by others",
         [&](const QByteArray& p, const QString&) { plainFile(p, 0644); }, false},
        {"a file of this user writable by its group",
         [&](const QByteArray& p, const QString&) { plainFile(p, 0620); }, false},
        {"a link to a file of this user",
         [](const QByteArray& p, const QString& dir) {
             ::symlink(QFile::encodeName(dir + QStringLiteral("/target")).constData(), p.constData());
         },
         false},
        {"a folder", [](const QByteArray& p, const QString&) { ::mkdir(p.constData(), 0700); },
         false},
        {"a pipe", [](const QByteArray& p, const QString&) { ::mkfifo(p.constData(), 0600); },
         false},
        {"another account's pipe",
         [](const QByteArray& p, const QString&) {
             ::mkfifo(p.constData(), 0600);
             (void)!::lchown(p.constData(), OtherAccount::kId, OtherAccount::kId);
         },
         true},
    };
    for (const Case& c : cases) {
        if (c.asRootOnly && !OtherAccount::available())
            continue;
        const QString dir = TestPaths::freshDir(QStringLiteral("planted"));
        const QString folder = dir + QStringLiteral("/app");
        const QString target = dir + QStringLiteral("/target");
        QDir().mkpath(folder);
        writeFile(target, "precious");
        ::chmod(QFile::encodeName(target).constData(), 0600);
        c.plant(lockPath(folder), dir);
        struct stat before {};
        ASSERT_EQ(::lstat(lockPath(folder).constData(), &before), 0) << c.name;
        {
            const FolderLock lock(folder);
            EXPECT_EQ(lock.state(), FolderLock::State::Untrusted) << c.name;
        }
        struct stat after {};
        ASSERT_EQ(::lstat(lockPath(folder).constData(), &after), 0) << c.name;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
        EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
        EXPECT_EQ(after.st_size, before.st_size) << c.name;
        EXPECT_EQ(readFile(target), QByteArray("precious")) << c.name;
        struct stat targetStat {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &targetStat), 0) << c.name;
        EXPECT_EQ(targetStat.st_mode & 0777, 0600u) << c.name;
        EXPECT_TRUE(FolderLock::refusal(FolderLock::State::Untrusted, folder)
                        .contains(FolderLock::fileIn(folder)))
            << c.name;
    }
}

// What another account can do in a folder it may list: it opens the folder
// and locks it as the updater once did, and tries the lock file itself. Our
// lock is taken all the same and theirs never.
TEST(FolderLock, AnotherAccountCanNeitherHoldNorTakeIt)
{
    if (!OtherAccount::available())
        GTEST_SKIP() << "needs root to act as another account";
    const OpenFolder folder;
    const QByteArray path = QFile::encodeName(folder.path);
    const QByteArray file = lockPath(folder.path);
    writeFile(folder.path + QStringLiteral("/data/changed.txt.tarvo-new"), "new");

    // It holds what it can take before us: a lock on the folder, and no
    // lock file can it make.
    OtherAccount intruder;
    const int before = intruder.start([&] {
        const int dirFd = ::open(path.constData(), O_RDONLY | O_DIRECTORY);
        if (dirFd < 0 || ::flock(dirFd, LOCK_EX | LOCK_NB) != 0)
            return 1;
        if (::open(file.constData(), O_RDWR | O_CREAT | O_NOFOLLOW, 0666) >= 0)
            return 2;
        return 0;
    });
    ASSERT_EQ(before, 0);
    {
        const FolderLock ours(folder.path);
        EXPECT_TRUE(ours.held());

        // While we hold it, it can neither open the lock file nor lock it.
        OtherAccount second;
        const int during = second.start([&] {
            if (::open(file.constData(), O_RDONLY | O_NOFOLLOW) >= 0)
                return 1;
            const int fd = ::open(file.constData(), O_RDWR | O_NOFOLLOW);
            if (fd >= 0 || errno != EACCES)
                return 2;
            return 0;
        });
        EXPECT_EQ(during, 0);
    }
    // The start of the program puts the folder right all the same.
    FolderLock::State state = FolderLock::State::Busy;
    EXPECT_TRUE(InstallRecovery::recover(folder.path, &state));
    EXPECT_EQ(state, FolderLock::State::Held);
    EXPECT_FALSE(QFile::exists(folder.path + QStringLiteral("/data/changed.txt.tarvo-new")));
    EXPECT_FALSE(lockFilePresent(folder.path));
}

// In a folder several accounts may write, another account's lock file is
// that account's lock: held, it says that account is updating; left behind,
// it names its owner. Neither is used, removed or replaced, nothing of the
// folder is touched, and no text asks to remove the file.
TEST(FolderLock, AnotherAccountsLockFileIsTheirs)
{
    if (!OtherAccount::available())
        GTEST_SKIP() << "needs root to act as another account";
    struct Shared {
        const char* name;
        mode_t mode;
        gid_t group;  // the folder's group
    };
    const Shared folders[] = {
        {"open to all, sticky", 01777, 0},
        {"writable by its group", 0770, OtherAccount::kId},
    };
    for (const Shared& shared : folders) {
        for (const bool held : {true, false}) {
            const std::string name = std::string(shared.name) + (held ? ", held" : ", left");
            const OpenFolder folder;
            writeFile(folder.path + QStringLiteral("/data/changed.txt.tarvo-new"), "theirs");
            ASSERT_EQ(::chown(QFile::encodeName(folder.path).constData(), 0, shared.group), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(folder.path).constData(), shared.mode), 0);
            const QByteArray file = lockPath(folder.path);

            // The other account takes its lock as the updater does, or
            // leaves its file behind.
            OtherAccount other;
            ASSERT_EQ(other.start([&] { return otherAccountsLock(file.constData(), held); }), 0)
                << name;
            struct stat before {};
            ASSERT_EQ(::lstat(file.constData(), &before), 0) << name;
            const QString owner = QString::fromLatin1(getpwuid(OtherAccount::kId)->pw_name);

            const FolderLock::State expected = held ? FolderLock::State::OtherAccountBusy
                                                    : FolderLock::State::OtherAccountLeft;
            {
                const FolderLock ours(folder.path);
                EXPECT_EQ(ours.state(), expected) << name;
            }
            FolderLock::State recovery = FolderLock::State::Held;
            EXPECT_FALSE(InstallRecovery::recover(folder.path, &recovery)) << name;
            EXPECT_EQ(recovery, expected) << name;
            EXPECT_TRUE(QFile::exists(folder.path + QStringLiteral("/data/changed.txt.tarvo-new")))
                << name;

            const QString text = FolderLock::refusal(expected, folder.path);
            EXPECT_TRUE(text.contains(owner)) << name << ": " << text.toStdString();
            if (held)
                EXPECT_TRUE(text.contains(QStringLiteral("Another account (%1) is updating").arg(owner)))
                    << text.toStdString();
            else
                EXPECT_TRUE(text.contains(FolderLock::fileIn(folder.path))) << text.toStdString();
            for (const FolderLock::State state :
                 {FolderLock::State::OtherAccountBusy, FolderLock::State::OtherAccountLeft,
                  FolderLock::State::OtherAccountUnseen}) {
                EXPECT_FALSE(FolderLock::refusal(state, folder.path).contains(QStringLiteral("remove"),
                                                                               Qt::CaseInsensitive))
                    << name;
            }

            struct stat after {};
            ASSERT_EQ(::lstat(file.constData(), &after), 0) << name;
            EXPECT_EQ(after.st_ino, before.st_ino) << name;
            EXPECT_EQ(after.st_uid, OtherAccount::kId) << name;
        }
    }
}
