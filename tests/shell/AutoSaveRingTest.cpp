/*
 * Tests the auto-save ring. A save takes the slot after the one in current_index.txt and writes
 * the project through a caller-given writer into "<slot>_<yyyy_MM_dd_HH_mm>.tvm". Only after a
 * good write does it remove that slot's older files and record the slot in the index. Each test
 * works in a fresh folder from TestPaths, seeds it with writeFile and reads it back with filesIn
 * and readTestFile. Listing saves with entries and the face-count interval are checked on their
 * own.
 */
#include "ShellTestSupport.h"

#include "app/shell/AutoSaveRing.h"
#include "support/NonRegularFiles.h"
#include "support/TestPaths.h"
#include "support/WrittenFile.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <limits>

using ZEL::AutoSaveRing;

namespace {

// Truncate replaces any earlier content. An ASSERT here returns only from this helper, so a failed
// open skips the write but does not end the calling test.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// QDir::Files leaves out folders, and sorting by name makes comparisons with expected lists
// independent of the file system's order.
QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// A writer that stores the given content at the path, as the project
// writer would.
AutoSaveRing::Writer contentWriter(const QByteArray& content)
{
    // Only a write of every byte counts as success, so a short write reports failure as a real
    // writer would.
    return [content](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    };
}

// A fixed time gives predictable names: 2024-03-05 12:07 becomes "1_2024_03_05_12_07.tvm" in slot
// 1.
const QDateTime kNoon(QDate(2024, 3, 5), QTime(12, 7));

TEST(AutoSaveRingTest, FirstSaveWithoutIndexWritesSlotOne)
{
    const QString dir = TestPaths::freshDir();
    // The trailing slash still puts the save and the index directly in dir, as the filesIn check
    // below shows.
    AutoSaveRing ring(dir + QStringLiteral("/"));
    // With no index file the current slot reads as 0, so the first save goes to slot 1.
    EXPECT_EQ(ring.currentIndex(), 0);

    const AutoSaveRing::Result r = ring.save(contentWriter("project"), kNoon);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.written);
    EXPECT_EQ(r.slot, 1);
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_EQ(QFileInfo(r.path).fileName(), QStringLiteral("1_2024_03_05_12_07.tvm"));
    EXPECT_EQ(readTestFile(r.path, "<missing>"), QByteArray("project"));
    // The index holds the slot with no line end.
    EXPECT_EQ(readTestFile(dir + QStringLiteral("/current_index.txt"), "<missing>"), QByteArray("1"));
    EXPECT_EQ(filesIn(dir),
              (QStringList{QStringLiteral("1_2024_03_05_12_07.tvm"),
                           QStringLiteral("current_index.txt")}));
}

TEST(AutoSaveRingTest, IndexFileContentGivesTheNextSlot)
{
    struct Case {
        const char* content;  // null: no index file
        int current;
        int next;
    };
    // Worked cases: "9" gives next (9 + 1) % 10 = 0, and so does "9\n", so a trailing line end is
    // accepted. "13" reads as 3 and so goes on to 4. "abc", "-4" and an empty file all read as 0.
    // Every save then rewrites the index with the slot it used.
    const Case cases[] = {
        {nullptr, 0, 1}, {"", 0, 1},   {"0", 0, 1},    {"3", 3, 4},     {"8", 8, 9},
        {"9", 9, 0},     {"9\n", 9, 0}, {"abc", 0, 1}, {"-4", 0, 1},    {"13", 3, 4},
    };
    for (const Case& c : cases) {
        const QString dir = TestPaths::freshDir();
        if (c.content)
            writeFile(dir + QStringLiteral("/current_index.txt"), c.content);
        AutoSaveRing ring(dir);
        const char* label = c.content ? c.content : "(none)";
        EXPECT_EQ(ring.currentIndex(), c.current) << label;
        EXPECT_EQ(ring.nextIndex(), c.next) << label;
        const AutoSaveRing::Result r = ring.save(contentWriter("x"), kNoon);
        EXPECT_EQ(r.slot, c.next) << label;
        EXPECT_EQ(readTestFile(dir + QStringLiteral("/current_index.txt"), "<missing>"),
                  QByteArray::number(c.next))
            << label;
    }
}

// Something else than a regular file in place of the index reads as no
// index, without waiting on a pipe or reading a device without end.
TEST(AutoSaveRingTest, AnIndexThatIsNoRegularFileReadsAsNone)
{
    const QString spare = TestPaths::freshDir();
    // Each pair holds a description and a path made in a spare folder. The path is moved into a
    // fresh folder under the index's name, so only one odd index is present per case.
    for (const auto& other : nonRegularFiles(spare, QStringLiteral("txt"))) {
        const QString dir = TestPaths::freshDir();
        ASSERT_TRUE(QFile::rename(other.second, dir + QStringLiteral("/current_index.txt")));
        EXPECT_EQ(AutoSaveRing(dir).currentIndex(), 0) << other.first.toStdString();
    }
}

TEST(AutoSaveRingTest, TwelveSavesKeepTheTenNewestOnePerSlot)
{
    const QString dir = TestPaths::freshDir();
    AutoSaveRing ring(dir);
    QStringList written;
    // Save i, one minute after the last, goes to slot (i + 1) % 10: i = 9 wraps to slot 0, and i =
    // 10 and 11 reuse slots 1 and 2.
    for (int i = 0; i < 12; ++i) {
        const AutoSaveRing::Result r = ring.save(contentWriter(QByteArray::number(i)),
                                                 kNoon.addSecs(60 * i));
        ASSERT_TRUE(r.ok) << i;
        EXPECT_EQ(r.slot, (i + 1) % 10) << i;
        written << QFileInfo(r.path).fileName();
    }
    // Slots 1, 2 were written twice: only their newer files remain.
    QStringList expected = written.mid(2);
    expected << QStringLiteral("current_index.txt");
    expected.sort();
    EXPECT_EQ(filesIn(dir), expected);
    // 12:07 plus 9 minutes gives 12:16 for the tenth save.
    EXPECT_EQ(written.at(9), QStringLiteral("0_2024_03_05_12_16.tvm"));
    EXPECT_EQ(written.at(10), QStringLiteral("1_2024_03_05_12_17.tvm"));
    // The last save, i = 11, used slot 2.
    EXPECT_EQ(readTestFile(dir + QStringLiteral("/current_index.txt"), "<missing>"), QByteArray("2"));
}

TEST(AutoSaveRingTest, OnlyTheRingsOwnFilesOfTheSlotAreRemoved)
{
    const QString dir = TestPaths::freshDir();
    // Each name misses the ring's own pattern in one way: text instead of a date, an extra suffix,
    // a two-digit slot, trailing text, a one-digit month, an upper-case suffix, or another slot.
    const QStringList foreign = {
        QStringLiteral("1_notes.tvm"),
        QStringLiteral("1_2020_01_01_00_00.tvm.bak"),
        QStringLiteral("12_2020_01_01_00_00.tvm"),
        QStringLiteral("1_2020_01_01_00_00_copy.tvm"),
        QStringLiteral("1_2020_1_01_00_00.tvm"),
        QStringLiteral("1_2020_01_01_00_00.TVM"),
        QStringLiteral("2_2020_01_01_00_00.tvm"),  // another slot
    };
    for (const QString& name : foreign)
        writeFile(dir + QLatin1Char('/') + name, "keep");
    // Two slot-1 files from different times: both are replaced by the new save.
    writeFile(dir + QStringLiteral("/1_2020_01_01_00_00.tvm"), "old");
    writeFile(dir + QStringLiteral("/1_2021_06_30_23_59.tvm"), "older run");

    AutoSaveRing ring(dir);
    const AutoSaveRing::Result r = ring.save(contentWriter("new"), kNoon);
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/1_2020_01_01_00_00.tvm")));
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/1_2021_06_30_23_59.tvm")));
    for (const QString& name : foreign)
        EXPECT_EQ(readTestFile(dir + QLatin1Char('/') + name, "<missing>"), QByteArray("keep")) << name.toStdString();
}

TEST(AutoSaveRingTest, FailedWriteKeepsThePreviousSlotAndTheIndex)
{
    const QString dir = TestPaths::freshDir();
    // Index 0 makes slot 1 the next slot, the same slot as the file below.
    writeFile(dir + QStringLiteral("/current_index.txt"), "0");
    const QString old = dir + QStringLiteral("/1_2020_01_01_00_00.tvm");
    writeFile(old, "previous work");
    AutoSaveRing ring(dir);

    // A writer that fails, and one that claims success but made no file.
    const AutoSaveRing::Writer failing[] = {
        [](const QString&) { return false; },
        [](const QString&) { return true; },
        AutoSaveRing::Writer(),
    };
    // The second writer returns true without creating a file, and the third is an empty Writer.
    // Both must still count as failed writes, so the ring checks more than the returned flag.
    for (const AutoSaveRing::Writer& writer : failing) {
        const AutoSaveRing::Result r = ring.save(writer, kNoon);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.written);
        EXPECT_EQ(r.slot, 1);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(readTestFile(old, "<missing>"), QByteArray("previous work"));
        EXPECT_EQ(readTestFile(dir + QStringLiteral("/current_index.txt"), "<missing>"), QByteArray("0"));
        // Neither the index file nor the object's own view of it advances after a failure, so a
        // retry aims at the same slot.
        EXPECT_EQ(ring.currentIndex(), 0);
    }

    // The next good save goes into the same slot and only then replaces it.
    const AutoSaveRing::Result r = ring.save(contentWriter("new"), kNoon);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.slot, 1);
    EXPECT_FALSE(QFile::exists(old));
}

TEST(AutoSaveRingTest, IndexThatCannotBeWrittenIsReported)
{
    const QString dir = TestPaths::freshDir();
    // A folder where the index file belongs: it can be neither read nor
    // replaced.
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("current_index.txt")));
    AutoSaveRing ring(dir);
    const AutoSaveRing::Result r = ring.save(contentWriter("new"), kNoon);
    // The project file exists even though the index could not be updated. written and ok tell
    // these two outcomes apart.
    EXPECT_TRUE(r.written);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(QFile::exists(r.path));
}

TEST(AutoSaveRingTest, MissingFolderIsMadeOnSave)
{
    // Three folder levels are missing, and the path ends in a slash.
    const QString dir = TestPaths::freshDir() + QStringLiteral("/a/b/autosave/");
    AutoSaveRing ring(dir);
    // Listing a folder that does not exist yet gives no entries rather than an error.
    EXPECT_TRUE(ring.entries().isEmpty());
    EXPECT_TRUE(ring.save(contentWriter("x"), kNoon).ok);
    EXPECT_EQ(ring.entries().size(), 1);
}

// Every "[0-9]_*.tvm" file whose name up to its first dot has six parts or
// more is offered, a copy or a file of another making among them; shorter
// names and other suffixes are not.
TEST(AutoSaveRingTest, EntriesAreTheSavesNamedLikeTheRingsNewestFirst)
{
    const QString dir = TestPaths::freshDir();
    struct File {
        const char* name;
        int ageSeconds;
    };
    // The ages set modification times, and entries are ordered newest first by that time, not by
    // name. The order is 11_45 (100 s), 7_2018 (200 s), 10_30 (300 s), then _copy (400 s). The
    // ages of 0 belong to names that are left out.
    const File files[] = {
        {"3_2019_05_20_10_30.tvm", 300},     {"3_2019_05_20_11_45.tvm", 100},
        {"7_2018_12_31_23_59.tvm", 200},     {"1_notes.tvm", 0},
        {"4_2019_05_20_10_30.stl", 0},       {"5_2019_05_20_10_30_copy.tvm", 400},
        {"6_2019_05_20_10.30.00.tvm", 0},    {"x_2019_05_20_10_30.tvm", 0},
    };
    const QDateTime now = QDateTime::currentDateTime();
    for (const File& f : files) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(f.name);
        writeFile(path, "x");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The modification time can only be set on an open file.
        ASSERT_TRUE(file.setFileTime(now.addSecs(-f.ageSeconds), QFileDevice::FileModificationTime));
    }
    const QList<AutoSaveRing::Entry> entries = AutoSaveRing(dir).entries();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries.at(0).fileName, QStringLiteral("3_2019_05_20_11_45.tvm"));
    EXPECT_EQ(entries.at(1).fileName, QStringLiteral("7_2018_12_31_23_59.tvm"));
    EXPECT_EQ(entries.at(2).fileName, QStringLiteral("3_2019_05_20_10_30.tvm"));
    EXPECT_EQ(entries.at(3).fileName, QStringLiteral("5_2019_05_20_10_30_copy.tvm"));
    EXPECT_EQ(entries.at(0).slot, 3);
    // parts are the name up to its first dot, split at underscores.
    EXPECT_EQ(entries.at(1).parts,
              (QStringList{"7", "2018", "12", "31", "23", "59"}));
    EXPECT_EQ(entries.at(3).slot, 5);
    EXPECT_EQ(entries.at(3).parts,
              (QStringList{"5", "2019", "05", "20", "10", "30", "copy"}));
    EXPECT_TRUE(QFileInfo(entries.at(0).path).isAbsolute());
}

TEST(AutoSaveRingTest, IntervalGrowsTwelveMillisecondsPerFace)
{
    // The interval is 300000 ms plus 12 ms per face. For 20000 faces that is 300000 + 240000 =
    // 540000, and for 200000 faces it is 300000 + 2400000 = 2700000. Negative counts get the base
    // interval.
    EXPECT_EQ(AutoSaveRing::intervalFor(0), 300000);
    EXPECT_EQ(AutoSaveRing::intervalFor(1), 300012);
    EXPECT_EQ(AutoSaveRing::intervalFor(20000), 540000);
    EXPECT_EQ(AutoSaveRing::intervalFor(200000), 2700000);
    EXPECT_EQ(AutoSaveRing::intervalFor(-5), 300000);
    // A timer interval is an int: very large scenes wait the longest it
    // can hold.
    EXPECT_EQ(AutoSaveRing::intervalFor(qint64(1) << 40), std::numeric_limits<int>::max());
}

}  // namespace
