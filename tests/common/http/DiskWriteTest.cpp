#include "common/http/DiskWrite.h"

#include "support/ScopedFileSizeLimit.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>

using ZEL::DiskWrite;

namespace {

QByteArray sample(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 7) & 0xff);
    return bytes;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// A disk that takes only part of the bytes: QFile reports a short count
// with no reason ("Unknown error"); the write here goes on until the system
// refuses a byte, keeps every byte that fitted, and gives the system's
// reason, which tells a lack of room from other failures.
TEST(DiskWrite, AWriteCutShortByTheDiskGivesTheSystemsReason)
{
    const QByteArray bytes = sample(300 * 1024);
    const struct {
        rlim_t room;
        bool whole;
    } cases[] = {
        {0, false}, {1, false}, {150 * 1024, false}, {300 * 1024 - 1, false}, {300 * 1024, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "room for " << c.room << " bytes");
        const QString path = TestPaths::freshDir() + QStringLiteral("/download");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        int error = 0;
        bool written = false;
        {
            ScopedFileSizeLimit disk(c.room);
            ASSERT_TRUE(disk.isApplied());
            written = DiskWrite::writeAll(file, bytes, &error);
        }
        file.close();
        EXPECT_EQ(written, c.whole);
        if (c.whole) {
            EXPECT_EQ(error, 0);
        } else {
            EXPECT_EQ(error, EFBIG) << std::strerror(error);
            EXPECT_TRUE(DiskWrite::isNoRoom(error));
        }
        // Every byte that fitted is on the disk, in its place.
        EXPECT_EQ(contentOf(path), bytes.left(int(c.room)));
    }
}

// The one device that is full for certain: every write fails with ENOSPC.
TEST(DiskWrite, AFullDeviceIsToldAsNoRoom)
{
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        GTEST_SKIP() << "no /dev/full here";
    int error = 0;
    EXPECT_FALSE(DiskWrite::writeAll(full, sample(1000), &error));
    EXPECT_EQ(error, ENOSPC);
    EXPECT_TRUE(DiskWrite::isNoRoom(error));
}

// Pieces written one after another follow each other in the file, and the
// file's own position follows them, so that a read or write through it
// afterwards starts where they ended; in a file opened to append they go to
// its end.
TEST(DiskWrite, PiecesFollowEachOtherAndTheFilesPositionFollowsThem)
{
    const QByteArray bytes = sample(70000);
    const QString dir = TestPaths::freshDir();
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "appending" : "from the start");
        const QString path
            = dir + (append ? QStringLiteral("/appended") : QStringLiteral("/written"));
        const QByteArray before = append ? QByteArray("kept ") : QByteArray();
        if (append) {
            QFile earlier(path);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            ASSERT_EQ(earlier.write(before), before.size());
        }
        QFile file(path);
        ASSERT_TRUE(
            file.open((append ? QIODevice::Append : QIODevice::ReadWrite) | QIODevice::Unbuffered));
        ASSERT_TRUE(DiskWrite::writeAll(file, bytes.left(1000)));
        ASSERT_TRUE(DiskWrite::writeAll(file, bytes.mid(1000)));
        if (!append) {
            EXPECT_EQ(file.pos(), bytes.size());
            ASSERT_EQ(file.write("!", 1), 1);
        }
        file.close();
        EXPECT_EQ(contentOf(path), before + bytes + (append ? "" : "!"));
    }
}

// Only a file written straight to its descriptor can be written here: Qt's
// buffer would put its bytes behind the ones written past it.
TEST(DiskWrite, ABufferedOrClosedFileIsRefused)
{
    const QString path = TestPaths::freshDir() + QStringLiteral("/buffered");
    QFile buffered(path);
    ASSERT_TRUE(buffered.open(QIODevice::WriteOnly));
    int error = 0;
    EXPECT_FALSE(DiskWrite::writeAll(buffered, "abc", &error));
    EXPECT_EQ(error, EBADF);
    buffered.close();
    EXPECT_FALSE(DiskWrite::writeAll(buffered, "abc", &error));
    EXPECT_EQ(error, EBADF);
    EXPECT_EQ(contentOf(path), QByteArray());
}

TEST(DiskWrite, OnlyTheLackOfRoomIsNoRoom)
{
    const struct {
        int error;
        bool noRoom;
    } cases[] = {
        {ENOSPC, true},  {EDQUOT, true}, {EFBIG, true},  {EIO, false},
        {EACCES, false}, {EROFS, false}, {EBADF, false}, {0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiskWrite::isNoRoom(c.error), c.noRoom) << std::strerror(c.error);
}
