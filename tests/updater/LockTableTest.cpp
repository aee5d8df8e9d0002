// The kernel's table of locks, read for a file this process may not open.

#include "OtherAccountsLock.h"
#include "UpdateFixture.h"
#include "support/OtherAccount.h"
#include "support/TestPaths.h"

#include "updater/LockTable.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace UpdateFixture;

// A lock another account holds on its own file is seen while it holds it,
// and gone once it let go.
TEST(LockTable, ShowsAnotherAccountsLockWhileItIsHeld)
{
    if (!OtherAccount::available())
        GTEST_SKIP() << "needs root to act as another account";
    QTemporaryDir shared(QStringLiteral("/tmp/tarvo-locks-XXXXXX"));
    ASSERT_TRUE(shared.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QByteArray file = QFile::encodeName(shared.path() + QStringLiteral("/theirs"));
    struct stat st {};
    {
        OtherAccount other;
        ASSERT_EQ(other.start([&] { return otherAccountsLock(file.constData(), true); }), 0);
        ASSERT_EQ(::lstat(file.constData(), &st), 0);
        EXPECT_EQ(LockTable::lockOn(st), LockTable::Answer::Locked);
    }
    EXPECT_EQ(LockTable::lockOn(st), LockTable::Answer::Unlocked);
}

// A line counts when it names the file's inode number, on whatever device;
// a table that cannot be read, or is no file, claims nothing either way.
TEST(LockTable, FindsTheFileByItsInodeNumber)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("locktable"));
    struct stat st {};
    st.st_ino = 4242;
    const QString other = QStringLiteral("1: OFDLCK ADVISORY  WRITE -1 fd:01:4243 0 EOF\n"
                                         "2: -> FLOCK  ADVISORY  WRITE 9 00:2a:14242 0 EOF\n");
    struct Case {
        const char* name;
        QString table;
        LockTable::Answer answer;
    };
    const Case cases[] = {
        {"other files only", other, LockTable::Answer::Unlocked},
        {"empty", QString(), LockTable::Answer::Unlocked},
        {"an open file description lock",
         other + QStringLiteral("3: OFDLCK ADVISORY  WRITE -1 08:02:4242 0 EOF\n"),
         LockTable::Answer::Locked},
        {"another device, last line unended",
         other + QStringLiteral("3: POSIX  ADVISORY  READ 77 00:31:4242 0 EOF"),
         LockTable::Answer::Locked},
    };
    for (const Case& c : cases) {
        const QString table = dir + QStringLiteral("/locks");
        writeFile(table, c.table.toLatin1());
        EXPECT_EQ(LockTable::lockOn(st, QFile::encodeName(table).constData()), c.answer) << c.name;
    }
    EXPECT_EQ(LockTable::lockOn(st, QFile::encodeName(dir + QStringLiteral("/none")).constData()),
              LockTable::Answer::Unknown);
    const QString pipe = dir + QStringLiteral("/pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(LockTable::lockOn(st, QFile::encodeName(pipe).constData()),
              LockTable::Answer::Unknown);
}
