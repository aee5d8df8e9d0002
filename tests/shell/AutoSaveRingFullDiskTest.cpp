// The auto-save ring with the project writer on a full disk: a save that
// cannot be written whole keeps the slot's earlier save and the index, and
// says so. The disk is made full for real by a child process whose files
// may not grow past a limit.

#include "model/TvmTestSupport.h"

#include "app/model/Parsers.h"
#include "app/shell/AutoSaveRing.h"
#include "support/FullDiskWrite.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>

using namespace ZEL;
using namespace TvmTest;

TEST(AutoSaveRingFullDisk, SaveThatDoesNotFitKeepsTheSlotsEarlierSave)
{
    Doc doc;
    const QList<Model3D*> models{doc.add(cubeMesh(), Vec3(0, 0, 0), 1),
                                 doc.add(tetraMesh(5), Vec3(20, 0, 0), 2)};
    const AutoSaveRing::Writer writer = [&](const QString& path) {
        Parsers parsers(&doc.scene);
        return parsers.write(path, models);
    };
    const QString scratch = TestPaths::freshDir() + QStringLiteral("/whole.tvm");
    ASSERT_TRUE(writer(scratch));
    const qint64 projectSize = QFileInfo(scratch).size();

    const QString dir = TestPaths::freshDir();
    const QString index = dir + QStringLiteral("/current_index.txt");
    const QString earlier = dir + QStringLiteral("/1_2020_01_01_00_00.tvm");
    const QByteArray earlierBytes = QByteArray("an earlier auto-save\n").repeated(25);
    ASSERT_TRUE(FullDiskWrite::plant(index, "0"));
    ASSERT_TRUE(FullDiskWrite::plant(earlier, earlierBytes));
    ASSERT_TRUE(FullDiskWrite::plant(dir + QStringLiteral("/2_2020_01_01_00_01.tvm"), "two"));
    const QStringList names = FullDiskWrite::namesIn(dir);
    const QDateTime now(QDate(2024, 3, 5), QTime(12, 7));
    const QString newPath = dir + QStringLiteral("/1_2024_03_05_12_07.tvm");

    for (const rlim_t limit : {rlim_t(0), rlim_t(projectSize / 2), rlim_t(projectSize - 1)}) {
        SCOPED_TRACE(limit);
        const FullDiskWrite::Result r = FullDiskWrite::run(limit, [&](QString* message) {
            const AutoSaveRing::Result result = AutoSaveRing(dir).save(writer, now);
            *message = result.error;
            return result.ok || result.written;
        });
        EXPECT_EQ(r.outcome, FullDiskWrite::ReportedFailure);
        EXPECT_EQ(r.message, QStringLiteral("The auto-save could not write %1; the earlier "
                                            "auto-saves are kept.")
                                 .arg(QDir::toNativeSeparators(newPath)));
        EXPECT_TRUE(FullDiskWrite::holds(earlier, earlierBytes));
        EXPECT_TRUE(FullDiskWrite::holds(index, "0"));
        EXPECT_EQ(FullDiskWrite::namesIn(dir), names);
    }

    // With room for the whole project the slot moves on to the new save.
    const FullDiskWrite::Result r = FullDiskWrite::run(rlim_t(projectSize), [&](QString* message) {
        const AutoSaveRing::Result result = AutoSaveRing(dir).save(writer, now);
        *message = result.error;
        return result.ok;
    });
    EXPECT_EQ(r.outcome, FullDiskWrite::ReportedSuccess) << r.message.toStdString();
    EXPECT_TRUE(FullDiskWrite::holds(newPath, FullDiskWrite::bytesOf(scratch)));
    EXPECT_FALSE(QFileInfo::exists(earlier));
    EXPECT_TRUE(FullDiskWrite::holds(index, "1"));
}
