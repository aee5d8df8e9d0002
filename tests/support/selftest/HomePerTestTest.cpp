// Each test has a home of its own (HomePerTest.h): what one test leaves in
// the user's folders is gone for the next, as when ctest runs each alone.

#include "support/HomePerTest.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool isBelow(const QString& path, const QString& folder)
{
    return QDir::cleanPath(path).startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
}

bool plantFile(const QString& path)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
           && file.write("left over") == 9;
}

}  // namespace

TEST(HomePerTest, EachTestStartsInAnEmptyHomeThatGoesWithIt)
{
    const QString running = TestPaths::home();
    const QString process = TestPaths::freshDir(QStringLiteral("process"));
    HomePerTest homes(process);
    const ::testing::TestInfo& info = *::testing::UnitTest::GetInstance()->current_test_info();

    QStringList seen;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        homes.OnTestStart(info);
        const QString home = TestPaths::home();
        EXPECT_TRUE(isBelow(home, process)) << home.toStdString();
        EXPECT_FALSE(seen.contains(home));
        seen << home;
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        const QString config = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
        for (const QString& folder : {documents, data, config})
            EXPECT_TRUE(isBelow(folder, home)) << folder.toStdString();
        // What the test before left is not there.
        EXPECT_TRUE(QDir(documents).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/support/configs.txt")));
        ASSERT_TRUE(plantFile(documents + QStringLiteral("/TARVO/left.txt")));
        ASSERT_TRUE(plantFile(data + QStringLiteral("/support/configs.txt")));

        homes.OnTestEnd(info);
        EXPECT_EQ(TestPaths::home(), process);
        EXPECT_FALSE(QFileInfo::exists(home));
        EXPECT_TRUE(QFileInfo(process + QStringLiteral("/Documents")).isDir());
    }
    ASSERT_TRUE(HomePerTest::use(running));
}

// The test main's own listener: this test's home is not the process's, and
// is one only this test uses.
TEST(HomePerTest, TheRunningTestHasAFreshHomeOfItsOwn)
{
    const QString home = TestPaths::home();
    EXPECT_TRUE(QFileInfo(home + QStringLiteral("/Documents")).isDir());
    EXPECT_TRUE(QDir(home + QStringLiteral("/Documents"))
                    .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_TRUE(QFileInfo(home).fileName().startsWith(QStringLiteral("test-")))
        << home.toStdString();
}
