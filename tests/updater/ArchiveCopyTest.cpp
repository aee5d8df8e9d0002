// The private copy of the download made for 7-Zip: what it reads is the
// source's bytes whole, or there is no copy and the reason says why.

#include "UpdateFixture.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TestPaths.h"

#include "updater/ArchiveCopy.h"
#include "updater/UpdateFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

using namespace UpdateFixture;

namespace {

constexpr qint64 kMiB = 1 << 20;

// A seekable source whose reads fail once goodBytes were handed out.
class FailingSource : public QIODevice {
public:
    explicit FailingSource(qint64 goodBytes)
        : good(goodBytes)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return good + 3 * kMiB; }
    bool seek(qint64 pos) override
    {
        at = pos;
        return QIODevice::seek(pos);
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (at >= good) {
            setErrorString(QStringLiteral("the disk gave up"));
            return -1;
        }
        const qint64 n = qMin(maxSize, good - at);
        std::memset(data, 'a', static_cast<size_t>(n));
        at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 good;
    qint64 at = 0;
};

}  // namespace

// A source that fails to read, at once or after more than one chunk, leaves
// no copy, shorter or not, and the reason names the source's error, not the
// folder.
TEST(ArchiveCopy, AReadErrorIsAFailureWithItsCauseNeverAShorterCopy)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QIODevice>(const QString& dir)> source;
        QString cause;
    };
    const Case cases[] = {
        {"a folder's descriptor",
         [](const QString& dir) -> std::unique_ptr<QIODevice> {
             auto file = std::make_unique<QFile>();
             const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_CLOEXEC);
             EXPECT_TRUE(fd >= 0 && file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
             return file;
         },
         QString::fromLocal8Bit(std::strerror(EISDIR))},
        {"a source failing after a chunk and a half",
         [](const QString&) -> std::unique_ptr<QIODevice> {
             return std::make_unique<FailingSource>(3 * kMiB / 2);
         },
         QStringLiteral("the disk gave up")},
    };
    for (const Case& c : cases) {
        const QString dir = TestPaths::freshDir(QStringLiteral("copy"));
        const std::unique_ptr<QIODevice> source = c.source(dir);
        ArchiveCopy copy;
        const QString reason = copy.create(*source, UpdateFolder::stagingTemplate(dir));
        EXPECT_TRUE(reason.contains(QLatin1String("the downloaded archive cannot be read")))
            << c.name << ": " << reason.toStdString();
        EXPECT_TRUE(reason.contains(c.cause)) << c.name << ": " << reason.toStdString();
        EXPECT_TRUE(copy.path().isEmpty()) << c.name;
        EXPECT_TRUE(snapshot(dir).isEmpty()) << c.name;
    }

    // Read whole, the same bytes make a copy.
    const QString dir = TestPaths::freshDir(QStringLiteral("copy_whole"));
    QByteArray bytes(static_cast<int>(5 * kMiB / 2), 'b');
    bytes[bytes.size() - 1] = 'z';
    QBuffer whole(&bytes);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    whole.seek(7);
    ArchiveCopy copy;
    EXPECT_EQ(copy.create(whole, UpdateFolder::stagingTemplate(dir)), QString());
    EXPECT_EQ(readFile(copy.path()), bytes);
}

// A disk without room for the whole copy is told as that, with the folder
// to free space in, and leaves no copy, shorter or not; with room again the
// same source makes the copy whole.
TEST(ArchiveCopy, AFullDiskIsToldAsNoRoomAndLeavesNoCopy)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("copy_full"));
    QByteArray bytes(static_cast<int>(3 * kMiB), 'c');
    bytes[bytes.size() - 1] = 'z';
    QBuffer source(&bytes);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    ArchiveCopy copy;
    QString reason;
    {
        // Room for a chunk and a half of the copy.
        ScopedFileSizeLimit disk(3 * kMiB / 2);
        ASSERT_TRUE(disk.isApplied());
        reason = copy.create(source, UpdateFolder::stagingTemplate(dir));
    }
    EXPECT_TRUE(reason.contains(QLatin1String("no room on the disk"))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QDir::toNativeSeparators(dir))) << reason.toStdString();
    EXPECT_TRUE(copy.path().isEmpty());
    EXPECT_TRUE(snapshot(dir).isEmpty());

    EXPECT_EQ(copy.create(source, UpdateFolder::stagingTemplate(dir)), QString());
    EXPECT_EQ(readFile(copy.path()), bytes);
}
