// Where the updater finds the programs it runs.

#include "UpdateFixture.h"
#include "support/OtherAccount.h"
#include "support/TestPaths.h"

#include "updater/UpdaterConfig.h"

#include <QDir>
#include <QFile>
#include <QUrl>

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

// The update comes over https from anywhere, over plain http only from this
// machine: a plain address elsewhere would let anyone on the path choose
// what the updater fetches (the signature still decides what is installed,
// but the download, its size and its time are theirs).
TEST(UpdaterConfig, PlainHttpOnlyFromThisMachine)
{
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://updates.example.org/tarvo", true},
        {"https://127.0.0.1:8443", true},
        {"http://127.0.0.1:8765", true},
        {"http://127.2.3.4:8765", true},
        {"http://localhost:8765", true},
        {"http://LOCALHOST", true},
        {"http://[::1]:8765", true},
        {"http://updates.example.org", false},
        {"http://10.0.0.1:8765", false},
        {"http://0.0.0.0:8765", false},
        {"http://localhost.example.org", false},
        {"ftp://127.0.0.1/tarvo", false},
        {"file:///tmp/tarvo", false},
        {"127.0.0.1:8765", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdaterConfig::isAllowedSource(QUrl(QString::fromLatin1(c.url))), c.allowed)
            << c.url;
}
