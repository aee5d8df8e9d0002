// The print tab's files on a full disk: the settings file and the support
// parameters are written whole or not at all, and a support run that cannot
// write its mesh says so and leaves no part of it. The disk is made full
// for real by a child process whose files may not grow past a limit.

#include "app/print/Config.h"
#include "app/print/Setting.h"
#include "app/print/Support.h"
#include "tests/support/FullDiskWrite.h"
#include "tests/support/StlBoxes.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>

using namespace ZEL;

namespace {

class FullDiskPrintFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        Config::instance();
        Config::initSettings();
        dir = TestPaths::freshDir("print");
    }
    void TearDown() override { delete Config::instance(); }

    QString dir;
};

}  // namespace

TEST_F(FullDiskPrintFiles, SettingsAndSupportParametersAreWholeOrNotWritten)
{
    struct Case {
        const char* what;
        const char* fileName;
        std::function<bool(const QString& path)> write;
    };
    const Case cases[] = {
        {"settings", "MarloConfig.txt", [](const QString& path) { return Config::saveToFile(path); }},
        {"support parameters", "support/configs.txt",
         [](const QString& path) { return Config::saveSupportConfig(path); }},
        // The parameter file the support run reads from the working folder;
        // it reports nothing itself, so the file is what tells.
        {"support parameters in the working folder", "support/configs.txt",
         [](const QString& path) {
             QDir::setCurrent(QFileInfo(path).absolutePath() + QStringLiteral("/.."));
             const QByteArray before = FullDiskWrite::bytesOf(path);
             Config::saveSupportConfig();
             const QByteArray after = FullDiskWrite::bytesOf(path);
             return !after.isEmpty() && after != before;
         }},
    };
    Config::getSetting("opt_len")->setFloat(12.25f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = TestPaths::freshDir() + QLatin1Char('/') + QLatin1String(c.fileName);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        FullDiskWrite::expectWholeOrNothing(path, [&](QString*) { return c.write(path); });
    }
}

TEST_F(FullDiskPrintFiles, SupportRunThatCannotWriteItsMeshSaysSo)
{
    Support support;
    support.inputPath = dir + "/for_support_tmp.stl";
    support.outputPath = dir + "/s.stl";
    // A cube on the bed gets only its base: a mesh of 884 bytes, small
    // enough to wait in the file's buffer until the end.
    ASSERT_TRUE(TestStl::writeBox(support.inputPath.toStdString(), -10, -10, 0, 10, 10, 20));
    const QStringList names = FullDiskWrite::namesIn(dir);

    const FullDiskWrite::Result r = FullDiskWrite::run(400, [&](QString* message) {
        const bool ok = support.generate();
        *message = support.message();
        return ok;
    });
    EXPECT_EQ(r.outcome, FullDiskWrite::ReportedFailure);
    EXPECT_TRUE(r.message.startsWith("The support file cannot be written: ")) << r.message.toStdString();
    EXPECT_GT(r.message.size(), int(strlen("The support file cannot be written: ")));
    EXPECT_EQ(FullDiskWrite::namesIn(dir), names);  // no part of a mesh left

    ASSERT_TRUE(support.generate()) << support.message().toStdString();
    EXPECT_EQ(QFileInfo(support.outputPath).size(), 884);
}
