// What a killed updater leaves in the update folder, and who may clear it.

#include "UpdateFixture.h"
#include "support/TestPaths.h"

#include "updater/FolderLock.h"
#include "updater/TarvoUpdater.h"
#include "updater/UpdateFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace UpdateFixture;

TEST(UpdateFolder, ClearsTheArchiveAndUnpackingFoldersOnly)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("updates"));
    const QString updates = dir + QStringLiteral("/Updates");
    const QString outside = dir + QStringLiteral("/outside");
    writeFile(outside + QStringLiteral("/precious.txt"), "keep");
    writeFile(updates + QStringLiteral("/tarvo2_updater.7z"), "half an archive");
    writeFile(updates + QStringLiteral("/.tarvo-download-Ab12Cd"), "half an archive");
    writeFile(updates + QStringLiteral("/staging-a1B2c3/data/changed.txt"), "new");
    writeFile(updates + QStringLiteral("/notes.txt"), "the user's");
    ASSERT_TRUE(QFile::link(outside, updates + QStringLiteral("/staging-link")));

    UpdateFolder::clearLeftovers(updates);
    const QStringList left = QDir(updates).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(left, (QStringList {QStringLiteral("notes.txt"), QStringLiteral("staging-link")}));
    EXPECT_EQ(readFile(outside + QStringLiteral("/precious.txt")), QByteArray("keep"));
}

// An updater's window clears what a killed one left, but never the folder of
// an updater that is still running, and says that one is running.
TEST(UpdateFolder, AnUpdaterClearsOnlyAFolderNoOtherUpdaterUses)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("updates_lock"));
    UpdaterConfig config;
    config.appDir = dir + QStringLiteral("/app");  // no key: nothing is downloaded
    config.updatesDir = dir + QStringLiteral("/Updates");
    config.server = QStringLiteral("http://127.0.0.1:9");
    makeOldAppFolder(config.appDir);
    const QString leftover = config.updatesDir + QStringLiteral("/staging-x1Y2z3/Tarvo");
    writeFile(leftover, "half");
    {
        const FolderLock running(config.updatesDir);
        ASSERT_TRUE(running.held());
        TarvoUpdater second(QString(), config);
        EXPECT_TRUE(QFile::exists(leftover));
        EXPECT_TRUE(second.statusText().contains(QLatin1String("already running")))
            << second.statusText().toStdString();
    }
    TarvoUpdater next(QString(), config);
    EXPECT_FALSE(QFile::exists(leftover));
    // Its attempt failed (there is no key): the folder is free again.
    EXPECT_TRUE(next.statusText().contains(QLatin1String("update-key.pub")));
    EXPECT_TRUE(FolderLock(config.updatesDir).held());
}
