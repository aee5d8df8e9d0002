// The paper-cut sheet pictures on a full disk: every format is written whole
// or not at all, and the failure names the file and the reason. The disk is
// made full for real by a child process whose files may not grow past a
// limit.

#include "plugins/unfold/sheetfile/GifWriter.h"
#include "plugins/unfold/sheetfile/SheetPictureFile.h"
#include "support/FullDiskWrite.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace ZEL;

namespace {

const QSize kA4Sheet(210, 297);

void paintSomeParts(QPainter& painter, const QRect&)
{
    painter.fillRect(QRect(20, 30, 80, 120), QColor(80, 160, 250));
    painter.setPen(QPen(QColor(200, 50, 50), 1));
    painter.drawLine(20, 30, 100, 30);
    painter.drawEllipse(QRect(60, 160, 90, 70));
}

}  // namespace

TEST(SheetFullDiskSave, EveryPictureFormatIsWholeOrNotWritten)
{
    for (const char* fileName : {"sheet.gif", "sheet.png", "sheet.jpg", "sheet.bmp", "sheet.svg"}) {
        SCOPED_TRACE(fileName);
        const QString path = TestPaths::freshDir() + QLatin1Char('/') + QLatin1String(fileName);
        const QString message = FullDiskWrite::expectWholeOrNothing(path, [&](QString* error) {
            return saveSheetPicture(path, QString(), kA4Sheet, paintSomeParts, error) == path;
        });
        EXPECT_TRUE(message.startsWith(QStringLiteral("cannot write %1: ").arg(path)))
            << message.toStdString();
    }
}

TEST(SheetFullDiskSave, GifWriterIsWholeOrNotWritten)
{
    QImage picture(kA4Sheet, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    paintSomeParts(painter, picture.rect());
    painter.end();
    const QString path = TestPaths::freshDir() + QStringLiteral("/sheet.gif");
    const QString message = FullDiskWrite::expectWholeOrNothing(
        path, [&](QString* error) { return writeGif(picture, path, error); });
    EXPECT_FALSE(message.isEmpty());
}

TEST(SheetFullDiskSave, PngBesideTheGifThatCannotBeWrittenIsReported)
{
    const QString dir = TestPaths::freshDir();
    const QString gif = dir + QStringLiteral("/sheet.gif");
    const FullDiskWrite::Result r = FullDiskWrite::run(100, [&](QString* error) {
        return !saveSheetPicture(gif, QString(), kA4Sheet, paintSomeParts, error).isEmpty();
    });
    EXPECT_EQ(r.outcome, FullDiskWrite::ReportedFailure);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("cannot write %1/sheet.png: ").arg(dir)))
        << r.message.toStdString();
    EXPECT_TRUE(FullDiskWrite::namesIn(dir).isEmpty());
}
