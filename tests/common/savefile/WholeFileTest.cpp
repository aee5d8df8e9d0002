#include "common/savefile/WholeFile.h"

#include "support/FullDiskWrite.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

using namespace ZEL;

namespace {

QByteArray filled(int size, char c)
{
    return QByteArray(size, c);
}

// The reason the system gives for a write past the file size limit, as it
// gives "No space left on device" on a full disk.
std::string fileTooLarge()
{
    return std::strerror(EFBIG);
}

struct SaveCase {
    const char* name;
    int newSize;  // bytes of the new content
    rlim_t limit;  // the file size the child may reach
};

// Small contents stay in the file's write buffer until the commit; large
// ones are written through at once, past the limit part-way.
const SaveCase kSaveCases[] = {
    {"buffered, nothing fits", 493, 0},
    {"buffered, part fits", 493, 100},
    {"buffered, all but the last byte fits", 493, 492},
    {"written through, part fits", 300000, 70000},
    {"written through, all but the last byte fits", 300000, 299999},
};

}  // namespace

TEST(WholeFileTest, FailedSaveKeepsEarlierFileAndReportsWhy)
{
    for (const SaveCase& c : kSaveCases) {
        SCOPED_TRACE(c.name);
        const QString dir = TestPaths::freshDir();
        const QString path = dir + QStringLiteral("/project.tvm");
        const QByteArray earlier = filled(538, 'e');
        ASSERT_TRUE(FullDiskWrite::plant(path, earlier));
        const QStringList names = FullDiskWrite::namesIn(dir);

        const FullDiskWrite::Result r = FullDiskWrite::run(c.limit, [&](QString* message) {
            return WholeFile::save(path, filled(c.newSize, 'n'), message);
        });
        EXPECT_EQ(r.outcome, FullDiskWrite::ReportedFailure);
        EXPECT_EQ(r.message.toStdString(), fileTooLarge());  // the system's reason, however far it got
        EXPECT_TRUE(FullDiskWrite::holds(path, earlier));
        EXPECT_EQ(FullDiskWrite::namesIn(dir), names);  // no temporary file left
    }
}

TEST(WholeFileTest, SaveWithinTheLimitReplacesTheFile)
{
    const QString dir = TestPaths::freshDir();
    const QString path = dir + QStringLiteral("/project.tvm");
    ASSERT_TRUE(FullDiskWrite::plant(path, filled(538, 'e')));
    const QByteArray content = filled(300000, 'n');
    const FullDiskWrite::Result r = FullDiskWrite::run(
        300000, [&](QString* message) { return WholeFile::save(path, content, message); });
    EXPECT_EQ(r.outcome, FullDiskWrite::ReportedSuccess);
    EXPECT_TRUE(FullDiskWrite::holds(path, content));
    EXPECT_EQ(FullDiskWrite::namesIn(dir), QStringList{QStringLiteral("project.tvm")});
}

TEST(WholeFileTest, CommitOfAStreamSeesTheLastBufferedWriteFail)
{
    const QString dir = TestPaths::freshDir();
    const QString path = dir + QStringLiteral("/settings.ini");
    const QByteArray earlier("key=1\n");
    ASSERT_TRUE(FullDiskWrite::plant(path, earlier));
    const FullDiskWrite::Result r = FullDiskWrite::run(10, [&](QString* message) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        QTextStream out(&file);
        for (int i = 0; i < 20; ++i)
            out << "key" << i << "=" << i << '\n';
        out.flush();
        return WholeFile::commit(file, message);
    });
    EXPECT_EQ(r.outcome, FullDiskWrite::ReportedFailure);
    EXPECT_EQ(r.message.toStdString(), fileTooLarge());
    EXPECT_TRUE(FullDiskWrite::holds(path, earlier));
    EXPECT_EQ(FullDiskWrite::namesIn(dir), QStringList{QStringLiteral("settings.ini")});
}

// Two saves of one file at the same moment each write a temporary file of
// their own: the file ends with the whole content of one of them, never a
// mix or a part, and no temporary file is left.
TEST(WholeFileTest, TwoSavesOfOneFileAtOnceLeaveOneWholeContent)
{
    const QString dir = TestPaths::freshDir();
    const QString path = dir + QStringLiteral("/project.tvm");
    const QByteArray contents[2] = {filled(3 << 20, 'a'), filled(5 << 20, 'b')};
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        // Both writers wait until the other runs, then start together.
        std::atomic<int> ready{0};
        bool saved[2] = {false, false};
        std::vector<std::thread> writers;
        for (int i = 0; i < 2; ++i)
            writers.emplace_back([&, i] {
                ready.fetch_add(1);
                while (ready.load() < 2)
                    std::this_thread::yield();
                saved[i] = WholeFile::save(path, contents[i]);
            });
        for (std::thread& w : writers)
            w.join();
        EXPECT_TRUE(saved[0]);
        EXPECT_TRUE(saved[1]);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray now = file.readAll();
        EXPECT_TRUE(now == contents[0] || now == contents[1])
            << now.size() << " bytes, neither save's content";
        EXPECT_EQ(FullDiskWrite::namesIn(dir), QStringList{QStringLiteral("project.tvm")});
    }
}

TEST(WholeFileTest, SaveIntoAMissingFolderFailsWithReason)
{
    QString error;
    EXPECT_FALSE(WholeFile::save(TestPaths::freshDir() + QStringLiteral("/no/such/file"),
                                 QByteArray("x"), &error));
    EXPECT_FALSE(error.isEmpty());
}
