#include "common/ApplicationDataPath.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using ZEL::applicationDataPath;

// The application folder first, wherever the program runs from; the working
// directory only for what the application folder does not hold.
TEST(ApplicationDataPath, PrefersTheApplicationFolderToTheWorkingDirectory)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(TestPaths::freshDir()));
    const QString appFolder = QCoreApplication::applicationDirPath();
    // The test program itself is in the application folder; a file of the
    // same name in the working directory does not count.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QFile same(program);
    ASSERT_TRUE(same.open(QIODevice::WriteOnly));
    same.close();
    ASSERT_TRUE(QDir().mkpath("only/here"));
    const struct {
        QString relative;
        QString expected;
    } cases[] = {
        {program, appFolder + "/" + program},
        {"only/here", "./only/here"},
        {"nowhere/at/all.txt", appFolder + "/nowhere/at/all.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(applicationDataPath(c.relative).toStdString(), c.expected.toStdString());
    QDir::setCurrent(previous);
}
