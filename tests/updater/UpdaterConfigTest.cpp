// Where the updater finds the programs it runs.

#include "UpdateFixture.h"
#include "support/OtherAccount.h"
#include "support/TestPaths.h"

#include "updater/UpdaterConfig.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace UpdateFixture;

// The 7-Zip in the application folder is run only when no other account
// could have put it there: in a folder several accounts may write, one that
// is another account's, or that others may replace, is passed over.
TEST(UpdaterConfig, RunsTheBundledSevenZipOnlyWhenNoOtherAccountCouldHavePutIt)
{
    struct Case {
        const char* name;
        bool asRootOnly;  // needs another account
        std::function<void(const QByteArray& folder, const QByteArray& program)> change;
        bool used;
    };
    const auto give = [](const QByteArray& path) {
        ASSERT_EQ(::lchown(path.constData(), OtherAccount::kId, OtherAccount::kId), 0);
    };
    const Case cases[] = {
        {"this user's", false, [](const QByteArray&, const QByteArray&) {}, true},
        {"writable by others", false,
         [](const QByteArray&, const QByteArray& program) { ::chmod(program.constData(), 0757); },
         false},
        {"in a folder writable by others", false,
         [](const QByteArray& folder, const QByteArray&) { ::chmod(folder.constData(), 0777); },
         false},
        {"another account's", true,
         [&](const QByteArray&, const QByteArray& program) { give(program); }, false},
        {"writable by another group", true,
         [](const QByteArray&, const QByteArray& program) {
             ::chmod(program.constData(), 0775);
             ASSERT_EQ(::chown(program.constData(), ::geteuid(), OtherAccount::kId), 0);
         },
         false},
        {"writable by this user's own group", false,
         [](const QByteArray&, const QByteArray& program) {
             ::chmod(program.constData(), 0775);
             ASSERT_EQ(::chown(program.constData(), ::geteuid(), ::getegid()), 0);
         },
         true},
        {"in another account's folder", true,
         [&](const QByteArray& folder, const QByteArray&) { give(folder); }, false},
        {"through another account's link", true,
         [&](const QByteArray& folder, const QByteArray&) {
             const QByteArray moved = folder + "-elsewhere";
             ASSERT_EQ(::rename(folder.constData(), moved.constData()), 0);
             ASSERT_EQ(::symlink(moved.constData(), folder.constData()), 0);
             give(folder);
         },
         false},
    };
    for (const Case& c : cases) {
        if (c.asRootOnly && !OtherAccount::available())
            continue;
        UpdaterConfig config;
        config.appDir = TestPaths::freshDir(QStringLiteral("config"));
        const QString program = config.appDir + QStringLiteral("/7-Zip/7z");
        writeScript(program, "exit 0\n");
        const QByteArray folder = QFile::encodeName(config.appDir + QStringLiteral("/7-Zip"));
        ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), 0755), 0);
        c.change(folder, QFile::encodeName(program));
        EXPECT_EQ(config.sevenZipProgram() == program, c.used) << c.name;
    }
}
