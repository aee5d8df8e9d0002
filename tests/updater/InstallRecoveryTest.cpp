// An install cut short at any step, and what the next start makes of it:
// the whole old version or the whole new one, and nothing left behind.

#include "UpdateFixture.h"
#include "support/OtherAccount.h"
#include "support/TestPaths.h"

#include "updater/FolderLock.h"
#include "updater/InstallRecovery.h"
#include "updater/UpdateInstaller.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace UpdateFixture;

namespace {

constexpr int kStopped = 3;  // the interrupter's exit code after its stop

const QString journalName = QStringLiteral("/tarvo-install.journal");
const QString kVersion = QStringLiteral("2.0");

}  // namespace

// The child installs and is stopped after step k, for every k until the
// install runs to its end; the parent then recovers the folder as the next
// start would.
TEST(InstallRecovery, StoppedAfterAnyStepTheFolderIsWhollyOldOrWhollyNew)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("interrupt"));
    const QString staging = dir + QStringLiteral("/staging");
    makeNewVersion(staging);
    const QString whole = dir + QStringLiteral("/whole");
    makeOldAppFolder(whole);
    const auto oldVersion = snapshot(whole);
    ASSERT_TRUE(UpdateInstaller::install(staging, whole, kVersion).isEmpty());
    const auto newVersion = snapshot(whole);
    ASSERT_NE(oldVersion, newVersion);

    int oldOutcomes = 0;
    int newOutcomes = 0;
    int halfWay = 0;  // stops that left neither version before the recovery
    for (int k = 1;; ++k) {
        ASSERT_LT(k, 100) << "the install never ran to its end";
        const QString app = dir + QStringLiteral("/app%1").arg(k);
        makeOldAppFolder(app);
        QProcess child;
        child.start(QStringLiteral(TARVO_INSTALL_INTERRUPTER_EXE),
                    {staging, app, kVersion, QString::number(k)});
        ASSERT_TRUE(child.waitForFinished(60000)) << "step " << k;
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << "step " << k;
        const int code = child.exitCode();
        ASSERT_TRUE(code == kStopped || code == 0) << "step " << k << ": exit " << code;

        const auto stopped = snapshot(app);
        if (stopped != oldVersion && stopped != newVersion)
            ++halfWay;
        InstallRecovery::recover(app);
        const auto recovered = snapshot(app);
        if (recovered == newVersion) {
            ++newOutcomes;
        } else {
            EXPECT_EQ(recovered, oldVersion) << "stopped after step " << k;
            // Once the install was committed it stays committed.
            EXPECT_EQ(newOutcomes, 0) << "old version after step " << k;
            ++oldOutcomes;
        }
        if (code == 0)
            break;
    }
    EXPECT_GT(oldOutcomes, 0);
    EXPECT_GT(newOutcomes, 0);
    EXPECT_GT(halfWay, 2);
}

// Copies left by an install that kept no journal, and journals that cannot
// be trusted.
TEST(InstallRecovery, ClearsLooseCopiesAndUnusableJournals)
{
    struct Case {
        const char* name;
        QMap<QString, QByteArray> extra;  // files written into the old folder
        bool expectNew;  // the new "data/changed.txt" stays
    };
    const Case cases[] = {
        {"stopped while copying",
         {{"Tarvo.tarvo-new", "new program"}, {"data/changed.txt.tarvo-new", "new"}},
         false},
        {"stopped while replacing",
         {{"Tarvo.tarvo-new", "new program"},
          {"data/changed.txt", "new"},
          {"data/changed.txt.tarvo-old", "old"}},
         false},
        {"stopped while removing the old files",
         {{"data/changed.txt", "new"}, {"data/changed.txt.tarvo-old", "old"}},
         true},
        {"half-written journal",
         {{"tarvo-install.journal.tmp", "tarvo-install 1\nstate repl"}},
         false},
        {"journal naming a file outside the folder",
         {{"tarvo-install.journal", "tarvo-install 1\nstate replacing\nfile 0 ../victim\n"}},
         false},
        {"journal of another kind", {{"tarvo-install.journal", "something else\n"}}, false},
    };
    for (const Case& c : cases) {
        const QString dir = TestPaths::freshDir(QStringLiteral("loose"));
        const QString app = dir + QStringLiteral("/app");
        writeFile(dir + QStringLiteral("/victim"), "outside");
        makeOldAppFolder(app);
        auto expected = snapshot(app);
        if (c.expectNew)
            expected[QStringLiteral("data/changed.txt")] = "new";
        for (auto it = c.extra.begin(); it != c.extra.end(); ++it)
            writeFile(app + QLatin1Char('/') + it.key(), it.value());

        InstallRecovery::recover(app);
        EXPECT_EQ(snapshot(app), expected) << c.name;
        EXPECT_EQ(readFile(dir + QStringLiteral("/victim")), QByteArray("outside")) << c.name;
    }
}

// In a program folder several accounts may write, another account's journal
// or copies are no leftovers of this account's install: the start never
// moves, keeps or removes a program file on their word.
TEST(InstallRecovery, AnotherAccountsJournalAndCopiesAreNotThisInstalls)
{
    if (!OtherAccount::available())
        GTEST_SKIP() << "needs root to act as another account";
    struct Case {
        const char* name;
        QMap<QString, QByteArray> planted;  // another account's files in the folder
    };
    const Case cases[] = {
        {"journal of a new file", {{"tarvo-install.journal", "tarvo-install 1\nstate replacing\nfile 0 Tarvo\n"}}},
        {"journal with its old file",
         {{"tarvo-install.journal", "tarvo-install 1\nstate replacing\nfile 1 Tarvo\n"},
          {"Tarvo.tarvo-old", "another account's program"}}},
        {"loose copies",
         {{"Tarvo.tarvo-old", "another account's program"}, {"keep.txt.tarvo-new", "new"}}},
    };
    for (const Case& c : cases) {
        const QString app = TestPaths::freshDir(QStringLiteral("others")) + QStringLiteral("/app");
        makeOldAppFolder(app);
        const auto before = snapshot(app);
        for (auto it = c.planted.begin(); it != c.planted.end(); ++it) {
            const QString path = app + QLatin1Char('/') + it.key();
            writeFile(path, it.value());
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), OtherAccount::kId,
                              OtherAccount::kId),
                      0);
        }

        {
            // Nothing of this account's install is left: the program may
            // start while the folder's lock is held elsewhere.
            const FolderLock elsewhere(app);
            EXPECT_TRUE(InstallRecovery::recover(app)) << c.name;
        }
        InstallRecovery::recover(app);
        const auto after = snapshot(app);
        for (auto it = before.begin(); it != before.end(); ++it)
            EXPECT_EQ(after.value(it.key()), it.value()) << c.name << ": " << it.key().toStdString();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(app + QStringLiteral("/Tarvo")).constData(), &st), 0)
            << c.name;
        EXPECT_EQ(st.st_uid, ::geteuid()) << c.name;
    }
}

// While one process installs, nobody else touches the folder: neither a
// recovery (which would undo the running install) nor a second install.
TEST(InstallRecovery, LeavesAFolderAloneWhileItsLockIsHeld)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("locked"));
    const QString app = dir + QStringLiteral("/app");
    const QString staging = dir + QStringLiteral("/staging");
    makeOldAppFolder(app);
    makeNewVersion(staging);
    writeFile(app + QStringLiteral("/data/changed.txt.tarvo-new"), "new");
    {
        const FolderLock installing(app);
        ASSERT_TRUE(installing.held());
        const auto before = snapshot(app);
        FolderLock::State state = FolderLock::State::Held;
        EXPECT_FALSE(InstallRecovery::recover(app, &state));
        EXPECT_EQ(state, FolderLock::State::Busy);
        EXPECT_EQ(snapshot(app), before);
        EXPECT_TRUE(
            UpdateInstaller::install(staging, app, kVersion).contains(QLatin1String("Another install")));
        EXPECT_EQ(snapshot(app), before);
    }
    // Free again: the next install first clears the loose copy.
    ASSERT_TRUE(UpdateInstaller::install(staging, app, kVersion).isEmpty());
    for (const QString& name : snapshot(app).keys())
        EXPECT_FALSE(name.contains(QLatin1String(".tarvo-"))) << name.toStdString();
    EXPECT_FALSE(QFile::exists(app + journalName));
}

// An unfinished install whose folder cannot be locked is left alone and
// reported, whatever stops the lock; a folder with nothing left of an
// install is whole however its lock stands.
TEST(InstallRecovery, SaysWhenAnUnfinishedInstallCannotBePutRight)
{
    struct Lock {
        const char* name;
        FolderLock::State state;
        bool asUserOnly;  // root writes into any folder
    };
    const Lock locks[] = {
        {"held by another process", FolderLock::State::Busy, false},
        {"planted lock file", FolderLock::State::Untrusted, false},
        {"folder not writable", FolderLock::State::Unavailable, true},
    };
    struct Left {
        const char* name;
        const char* file;
        QByteArray text;
    };
    const Left lefts[] = {
        {"journal", "tarvo-install.journal",
         "tarvo-install 1\nstate replacing\nfile 1 data/changed.txt\n"},
        {"half-written journal", "tarvo-install.journal.tmp", "tarvo-install 1\nstate repl"},
        {"loose new copy", "data/changed.txt.tarvo-new", "new"},
        {"kept old file", "data/changed.txt.tarvo-old", "old"},
        {"nothing", nullptr, {}},
    };
    for (const Lock& lock : locks) {
        if (lock.asUserOnly && ::geteuid() == 0)
            continue;
        for (const Left& left : lefts) {
            const std::string name = std::string(lock.name) + ", " + left.name;
            const QString app = TestPaths::freshDir(QStringLiteral("refused")) + QStringLiteral("/app");
            makeOldAppFolder(app);
            if (left.file)
                writeFile(app + QLatin1Char('/') + QLatin1String(left.file), left.text);
            std::unique_ptr<FolderLock> holder;
            if (lock.state == FolderLock::State::Busy)
                holder = std::make_unique<FolderLock>(app);
            if (lock.state == FolderLock::State::Untrusted) {
                writeFile(FolderLock::fileIn(app), "planted, readable by all");
                QFile::setPermissions(FolderLock::fileIn(app), QFileDevice::ReadOwner
                                          | QFileDevice::WriteOwner | QFileDevice::ReadOther);
            }
            if (lock.state == FolderLock::State::Unavailable)
                ASSERT_TRUE(QFile::setPermissions(app, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            const auto before = snapshot(app);

            FolderLock::State state = FolderLock::State::Held;
            const bool whole = InstallRecovery::recover(app, &state);
            EXPECT_EQ(whole, left.file == nullptr) << name;
            EXPECT_EQ(state, lock.state) << name;
            EXPECT_EQ(snapshot(app), before) << name;
            QFile::setPermissions(app, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                           | QFileDevice::ExeOwner);
        }
    }
}
