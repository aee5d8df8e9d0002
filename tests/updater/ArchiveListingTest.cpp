// The listing check that runs before anything is extracted.

#include "UpdateFixture.h"
#include "support/TestPaths.h"

#include "updater/ArchiveListing.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

QByteArray block(const char* path, const char* attributes)
{
    return QByteArray("Path = ") + path + "\nSize = 1\nAttributes = " + attributes + "\nCRC = 0\n\n";
}

}  // namespace

TEST(ArchiveListing, ReadsBlocksIntoEntries)
{
    // The fourth block ends the listing with no blank line after it and uses CRLF line ends, yet
    // it must still come out as path "win". So the parser has to strip the \r and accept a final
    // block that is not closed by a blank line.
    const QByteArray listing =
        block("sub", "D drwxr-xr-x") + block("sub/a.txt", "A -rw-r--r--") +
        block("link", "A lrwxrwxrwx") + "Path = win\r\nAttributes = A\r\n";
    const auto entries = ArchiveListing::parse(listing);
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].path, QStringLiteral("sub"));
    EXPECT_TRUE(entries[0].folder);
    EXPECT_FALSE(entries[1].folder);
    EXPECT_FALSE(entries[1].link);
    EXPECT_TRUE(entries[2].link);
    EXPECT_EQ(entries[3].path, QStringLiteral("win"));
    EXPECT_FALSE(entries[3].link);
}

TEST(ArchiveListing, RefusesUnsafeEntries)
{
    struct Case {
        const char* path;
        const char* attributes;
        bool refused;
    };
    // Dots that only sit inside a name, as in "a..b" or ".hidden", pass. A ".." component is
    // refused wherever it stands, even as the whole last part of a folder's path. Absolute paths,
    // drive letters, backslashes and link attributes are refused too.
    const Case cases[] = {
        {"Tarvo", "A -rwxr-xr-x", false},
        {"data/a..b.txt", "A -rw-r--r--", false},
        {".hidden", "A -rw-r--r--", false},
        {"/etc/passwd", "A -rw-r--r--", true},
        {"../outside", "A -rw-r--r--", true},
        {"data/../../outside", "A -rw-r--r--", true},
        {"data/..", "D drwxr-xr-x", true},
        {"C:/x", "A", true},
        {"a\\b", "A", true},
        {"link", "A lrwxrwxrwx", true},
    };
    for (const Case& c : cases) {
        // Each case parses exactly one block, so the refusal, or its absence, belongs to that
        // single entry.
        const auto entries = ArchiveListing::parse(block(c.path, c.attributes));
        ASSERT_EQ(entries.size(), 1) << c.path;
        EXPECT_EQ(!ArchiveListing::refusal(entries).isEmpty(), c.refused) << c.path;
    }
}

// The real 7z's listing of archives made by it: a clean one passes, one with
// an absolute path or a link does not.
TEST(ArchiveListing, JudgesRealArchives)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("listing"));
    const QString src = dir + QStringLiteral("/src");
    UpdateFixture::makeNewVersion(src);

    // listOf asks 7z for a listing with ArchiveListing's own arguments, waits up to a minute, then
    // parses whatever came out on standard output.
    const auto listOf = [](const QString& archive) {
        QProcess p;
        p.start(QStringLiteral("7z"), ArchiveListing::arguments(archive));
        p.waitForFinished(60000);
        return ArchiveListing::parse(p.readAllStandardOutput());
    };

    const QString clean = dir + QStringLiteral("/clean.7z");
    ASSERT_TRUE(UpdateFixture::pack(src, clean));
    const auto entries = listOf(clean);
    EXPECT_EQ(entries.size(), 5);  // Tarvo, data, data/changed.txt, newdir, newdir/f.txt
    EXPECT_TRUE(ArchiveListing::refusal(entries).isEmpty());

    const QString absolute = dir + QStringLiteral("/absolute.7z");
    UpdateFixture::writeFile(dir + QStringLiteral("/abs.txt"), "x");
    {
        QProcess p;
        // -spf makes 7z keep the full path it is given, so the entry is stored under an absolute
        // path.
        p.start(QStringLiteral("7z"), {QStringLiteral("a"), QStringLiteral("-bd"),
                                       QStringLiteral("-spf"), absolute,
                                       dir + QStringLiteral("/abs.txt")});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0);
    }
    EXPECT_FALSE(ArchiveListing::refusal(listOf(absolute)).isEmpty());

    // The link is made only after clean.7z was packed, so only link.7z holds it.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/hostname"), src + QStringLiteral("/link")));
    const QString linked = dir + QStringLiteral("/link.7z");
    ASSERT_TRUE(UpdateFixture::pack(src, linked));
    EXPECT_FALSE(ArchiveListing::refusal(listOf(linked)).isEmpty());
}
