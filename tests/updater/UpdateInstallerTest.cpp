// Installing a staged update: all files or none.

#include "UpdateFixture.h"
#include "support/NonRegularFiles.h"
#include "support/OtherAccount.h"
#include "support/TestPaths.h"

#include "updater/InstallJournal.h"
#include "updater/UpdateInstaller.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace UpdateFixture;

namespace {

struct Folders {
    QString app;
    QString staging;
};

Folders makeFolders(const char* hint)
{
    const QString dir = TestPaths::freshDir(QString::fromLatin1(hint));
    Folders f{dir + QStringLiteral("/app"), dir + QStringLiteral("/staging")};
    makeOldAppFolder(f.app);
    makeNewVersion(f.staging);
    return f;
}

}  // namespace

TEST(UpdateInstaller, ReplacesAddsAndKeeps)
{
    const Folders f = makeFolders("install");
    // Packed from a folder in use: its lock file is no part of the program.
    writeFile(f.staging + QStringLiteral("/.tarvo-lock"), "");
    ASSERT_TRUE(UpdateInstaller::install(f.staging, f.app, QStringLiteral("2.0")).isEmpty());

    const auto after = snapshot(f.app);
    EXPECT_EQ(after.value(QStringLiteral("data/changed.txt")), QByteArray("new"));
    EXPECT_EQ(after.value(QStringLiteral("newdir/f.txt")), QByteArray("fresh"));
    EXPECT_EQ(after.value(QStringLiteral("keep.txt")), QByteArray("keep"));
    EXPECT_TRUE(after.value(QStringLiteral("Tarvo")).contains("started"));
    EXPECT_TRUE(QFileInfo(f.app + QStringLiteral("/Tarvo")).isExecutable());
    // No temporary names are left behind.
    for (const QString& name : after.keys())
        EXPECT_FALSE(name.endsWith(QLatin1String(".tarvo-new")) ||
                     name.endsWith(QLatin1String(".tarvo-old")))
            << name.toStdString();
    // Tarvo, data, data/changed.txt, keep.txt, newdir, newdir/f.txt and the
    // record of the installed version.
    EXPECT_EQ(after.value(QStringLiteral("tarvo-installed.version")), QByteArray("2.0\n"));
    EXPECT_EQ(after.size(), 7);
}

// Whatever step fails, the application folder is as it was.
TEST(UpdateInstaller, PutsEverythingBackWhenAStepFails)
{
    struct Case {
        const char* name;
        int failAtMove;             // 1-based; 0: no forced failure
        const char* blockingFolder; // a folder where the update has a file
        const char* blockingFile;   // a file where the update has a folder
    };
    const Case cases[] = {
        {"first move", 1, nullptr, nullptr},
        {"second move", 2, nullptr, nullptr},
        {"last move", 3, nullptr, nullptr},
        {"folder in the way", 0, "newdir/f.txt", nullptr},
        {"file in the way", 0, nullptr, "newdir"},
    };
    for (const Case& c : cases) {
        const Folders f = makeFolders("rollback");
        if (c.blockingFolder)
            QDir().mkpath(f.app + QLatin1Char('/') + QLatin1String(c.blockingFolder));
        if (c.blockingFile)
            writeFile(f.app + QLatin1Char('/') + QLatin1String(c.blockingFile), "in the way");
        const auto before = snapshot(f.app);

        int moves = 0;
        const QString reason = UpdateInstaller::install(
            f.staging, f.app, QStringLiteral("2.0"), [&](const QString&) { return ++moves != c.failAtMove; });
        EXPECT_FALSE(reason.isEmpty()) << c.name;
        EXPECT_EQ(snapshot(f.app), before) << c.name;
    }
}

TEST(UpdateInstaller, RefusesStagedTreesWithLinksOrSpecialFiles)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("staged"));
    const QString plain = dir + QStringLiteral("/plain");
    makeNewVersion(plain);
    EXPECT_TRUE(UpdateInstaller::checkStagedTree(plain).isEmpty());

    const QString linked = dir + QStringLiteral("/linked");
    makeNewVersion(linked);
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/hostname"), linked + QStringLiteral("/data/l")));
    EXPECT_FALSE(UpdateInstaller::checkStagedTree(linked).isEmpty());

    const QString fifo = dir + QStringLiteral("/fifo");
    makeNewVersion(fifo);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo + QStringLiteral("/pipe")).constData(), 0600), 0);
    EXPECT_FALSE(UpdateInstaller::checkStagedTree(fifo).isEmpty());

    // Names the install uses for itself would be taken for its own files.
    for (const char* reserved : {"data/f.tarvo-new", "f.tarvo-old", "tarvo-install.journal",
                                 "tarvo-installed.version/in-a-folder",
                                 ".tarvo-lock/in-a-folder"}) {
        const QString named = dir + QStringLiteral("/reserved");
        QDir(named).removeRecursively();
        makeNewVersion(named);
        writeFile(named + QLatin1Char('/') + QLatin1String(reserved), "x");
        EXPECT_FALSE(UpdateInstaller::checkStagedTree(named).isEmpty()) << reserved;
    }

    const QString empty = dir + QStringLiteral("/empty");
    QDir().mkpath(empty + QStringLiteral("/only/folders"));
    EXPECT_FALSE(UpdateInstaller::checkStagedTree(empty).isEmpty());

    // A refused tree is never installed.
    const QString app = dir + QStringLiteral("/app");
    makeOldAppFolder(app);
    const auto before = snapshot(app);
    EXPECT_FALSE(UpdateInstaller::install(linked, app, QStringLiteral("2.0")).isEmpty());
    EXPECT_EQ(snapshot(app), before);
}

// What stands at a name the install writes or reads is used only when it is
// a file: a named pipe, a link to a device or a folder put there while the
// install runs (at a new copy's name, where the journal is written first)
// or before it (the journal) is refused at once with a reason, and the
// folder is put back as it was.
TEST(UpdateInstaller, WritesAndReadsNothingButFilesByName)
{
    for (const char* name : {"data/changed.txt.tarvo-new", "tarvo-install.journal.tmp"}) {
        const QString kinds = TestPaths::freshDir(QStringLiteral("kinds"));
        for (const auto& kind : nonRegularFiles(kinds, QStringLiteral("x"))) {
            const std::string what = std::string(name) + ", " + kind.first.toStdString();
            const Folders f = makeFolders("nonregular");
            const auto before = snapshot(f.app);
            const QString at = f.app + QLatin1Char('/') + QLatin1String(name);
            // Planted right after the journal was first written.
            bool planted = false;
            const QString reason = UpdateInstaller::install(
                f.staging, f.app, QStringLiteral("2.0"), {}, [&] {
                    if (!planted)
                        planted = ::rename(QFile::encodeName(kind.second).constData(),
                                           QFile::encodeName(at).constData())
                                  == 0;
                });
            ASSERT_TRUE(planted) << what;
            EXPECT_TRUE(reason.contains(QLatin1String("cannot be"))) << what << ": "
                                                                     << reason.toStdString();
            QFile::remove(at);
            QDir(f.app).rmdir(QLatin1String(name));
            EXPECT_EQ(snapshot(f.app), before) << what;
        }
    }

    // A journal that is no file is unusable: reported, never read.
    const QString kinds = TestPaths::freshDir(QStringLiteral("kinds"));
    for (const auto& kind : nonRegularFiles(kinds, QStringLiteral("journal"))) {
        const Folders f = makeFolders("nonregular_journal");
        ASSERT_EQ(::rename(QFile::encodeName(kind.second).constData(),
                           QFile::encodeName(f.app + QStringLiteral("/tarvo-install.journal"))
                               .constData()),
                  0);
        bool malformed = false;
        EXPECT_FALSE(InstallJournal::load(QFile::encodeName(f.app).toStdString(), &malformed))
            << kind.first.toStdString();
        EXPECT_TRUE(malformed) << kind.first.toStdString();
    }
}

// In a program folder several accounts may write, another account may put
// a file of its own where a new copy or the journal is about to be written.
// The install never writes into it: a file it installed or recorded with
// would stay that account's to change afterwards.
TEST(UpdateInstaller, NeverWritesIntoAnotherAccountsFile)
{
    if (!OtherAccount::available())
        GTEST_SKIP() << "needs root to act as another account";
    for (const char* name : {"Tarvo.tarvo-new", "data/changed.txt.tarvo-new",
                             "tarvo-installed.version.tarvo-new", "tarvo-install.journal.tmp"}) {
        const Folders f = makeFolders("othersfile");
        const auto before = snapshot(f.app);
        const QByteArray at = QFile::encodeName(f.app + QLatin1Char('/') + QLatin1String(name));
        // Planted, open to all, right after the journal was first written;
        // kept open here to see what it holds in the end.
        int planted = -1;
        const QString reason = UpdateInstaller::install(
            f.staging, f.app, QStringLiteral("2.0"), {}, [&] {
                if (planted >= 0)
                    return;
                planted = ::open(at.constData(), O_RDWR | O_CREAT | O_EXCL, 0666);
                if (planted >= 0 && (::fchmod(planted, 0666) != 0
                                     || ::fchown(planted, OtherAccount::kId, OtherAccount::kId) != 0))
                    ADD_FAILURE() << "cannot plant " << name;
            });
        ASSERT_GE(planted, 0) << name;
        EXPECT_TRUE(reason.contains(QLatin1String("cannot be"))) << name << ": "
                                                                 << reason.toStdString();
        struct stat st {};
        ASSERT_EQ(::fstat(planted, &st), 0) << name;
        ::close(planted);
        EXPECT_EQ(st.st_size, 0) << name;  // nothing written into it
        EXPECT_EQ(st.st_uid, OtherAccount::kId) << name;
        ::unlink(at.constData());
        EXPECT_EQ(snapshot(f.app), before) << name;
    }
}

// Nor does it place files below a folder of the update that another account
// put in its way: not through a link to a folder elsewhere, nor into that
// account's own folder, whose files it could replace afterwards.
TEST(UpdateInstaller, PlacesNothingInAnotherAccountsFolder)
{
    if (!OtherAccount::available())
        GTEST_SKIP() << "needs root to act as another account";
    for (const bool link : {true, false}) {
        const std::string what = link ? "a link" : "another account's folder";
        const Folders f = makeFolders("othersfolder");
        const QString elsewhere = TestPaths::freshDir(QStringLiteral("elsewhere"));
        const QByteArray at = QFile::encodeName(f.app + QStringLiteral("/newdir"));
        if (link) {
            ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), at.constData()), 0);
            ASSERT_EQ(::lchown(at.constData(), OtherAccount::kId, OtherAccount::kId), 0);
        } else {
            ASSERT_EQ(::mkdir(at.constData(), 0777), 0);
            ASSERT_EQ(::chmod(at.constData(), 0777), 0);
            ASSERT_EQ(::chown(at.constData(), OtherAccount::kId, OtherAccount::kId), 0);
        }
        const auto before = snapshot(f.app);

        const QString reason = UpdateInstaller::install(f.staging, f.app, QStringLiteral("2.0"));
        EXPECT_TRUE(reason.contains(QLatin1String("newdir"))) << what << ": "
                                                              << reason.toStdString();
        EXPECT_EQ(snapshot(f.app), before) << what;
        EXPECT_TRUE(QDir(elsewhere).isEmpty()) << what;
        EXPECT_FALSE(QFile::exists(f.app + QStringLiteral("/newdir/f.txt"))) << what;
    }
}
