// Update versions: which texts are versions, how they compare, and the
// install's own record of the installed one.

#include "UpdateFixture.h"
#include "support/TestPaths.h"

#include "updater/UpdateInstaller.h"
#include "updater/UpdateVersion.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace UpdateFixture;

TEST(UpdateVersion, AcceptsDottedNumbersOnly)
{
    for (const char* valid : {"2", "2.1", "2.10.3", "0.0.1", "1.2.3.4.5.6.7.8", "999999999"})
        EXPECT_TRUE(UpdateVersion::isValid(QString::fromLatin1(valid))) << valid;
    for (const char* invalid : {"", ".", "2.", ".2", "2..1", "v2", "2.1-beta", " 2", "2 ",
                                "1.2.3.4.5.6.7.8.9", "1234567890", "-1", "2,1", "2.1\n"})
        EXPECT_FALSE(UpdateVersion::isValid(QString::fromLatin1(invalid))) << invalid;
}

TEST(UpdateVersion, ComparesNumberByNumber)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"2.0", "1.9", 1},   {"10.0", "9.9", 1},     {"2.10", "2.9", 1},
        {"2.1", "2.1.0", 0}, {"02.1", "2.1", 0},     {"2.1", "2.1.1", -1},
        {"1", "1.0.0.0", 0}, {"3", "2.999999999", 1},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromLatin1(c.a);
        const QString b = QString::fromLatin1(c.b);
        const auto sign = [](int v) { return (v > 0) - (v < 0); };
        EXPECT_EQ(sign(UpdateVersion::compare(a, b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(UpdateVersion::compare(b, a)), -c.sign) << c.b << " vs " << c.a;
    }
}

// The install itself refuses what is not newer than the installed version
// (its record, or the built-in version when the folder has none) and a
// record it cannot read, before it changes anything.
TEST(UpdateVersion, InstallRefusesWhatIsNotNewerThanTheInstalledVersion)
{
    const QString builtIn = UpdateVersion::builtIn();
    ASSERT_TRUE(UpdateVersion::isValid(builtIn)) << builtIn.toStdString();
    const QString older = versionBelow(builtIn);
    ASSERT_FALSE(older.isEmpty()) << "no version is older than " << builtIn.toStdString();
    struct Case {
        const char* name;
        QByteArray record;  // empty: none
        QString offered;
        bool installs;
    };
    const Case cases[] = {
        {"newer", "2.0\n", QStringLiteral("2.0.1"), true},
        {"newer by number, not by text", "9.5\n", QStringLiteral("10.0"), true},
        {"older", "2.0\n", QStringLiteral("1.9"), false},
        {"the same", "2.0\n", QStringLiteral("2.0"), false},
        {"the same written longer", "2.0\n", QStringLiteral("2.0.0"), false},
        {"unreadable record", "two\n", QStringLiteral("3.0"), false},
        {"offered no version", "2.0\n", QString(), false},
        // A fresh build, or a folder whose record went missing, is at the
        // version it was built as.
        {"no record, newer than the build", {}, versionAbove(builtIn), true},
        {"no record, older than the build", {}, older, false},
        {"no record, the build's version", {}, builtIn, false},
        {"no record, the build's version written longer", {}, builtIn + QStringLiteral(".0"),
         false},
    };
    for (const Case& c : cases) {
        const QString dir = TestPaths::freshDir(QStringLiteral("version"));
        const QString app = dir + QStringLiteral("/app");
        const QString staging = dir + QStringLiteral("/staging");
        makeOldAppFolder(app);
        makeNewVersion(staging);
        const QString record = app + QLatin1Char('/') + QLatin1String(UpdateVersion::recordName());
        if (c.record.isEmpty())
            QFile::remove(record);
        else
            writeFile(record, c.record);
        const auto before = snapshot(app);

        const QString reason = UpdateInstaller::install(staging, app, c.offered);
        if (c.installs) {
            EXPECT_TRUE(reason.isEmpty()) << c.name << ": " << reason.toStdString();
            EXPECT_EQ(readFile(record), c.offered.toLatin1() + '\n') << c.name;
            EXPECT_EQ(readFile(app + QStringLiteral("/data/changed.txt")), QByteArray("new"))
                << c.name;
        } else {
            EXPECT_FALSE(reason.isEmpty()) << c.name;
            EXPECT_EQ(snapshot(app), before) << c.name;
        }
    }
}

// A published archive carries the record of its version; what the install
// records is the version it was given (the signed one), whatever the staged
// record says.
TEST(UpdateVersion, AStagedRecordIsReplacedByTheGivenVersion)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("version_staged"));
    const QString app = dir + QStringLiteral("/app");
    const QString staging = dir + QStringLiteral("/staging");
    makeOldAppFolder(app);
    makeNewVersion(staging);
    writeFile(staging + QLatin1Char('/') + QLatin1String(UpdateVersion::recordName()), "9.9\n");
    ASSERT_TRUE(UpdateInstaller::checkStagedTree(staging).isEmpty());
    ASSERT_TRUE(UpdateInstaller::install(staging, app, QStringLiteral("2.0")).isEmpty());
    EXPECT_EQ(readFile(app + QLatin1Char('/') + QLatin1String(UpdateVersion::recordName())),
              QByteArray("2.0\n"));
    EXPECT_EQ(readFile(app + QStringLiteral("/data/changed.txt")), QByteArray("new"));
}
