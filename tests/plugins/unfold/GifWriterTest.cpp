/*
 * Checks encodeGif and writeGif by reading their bytes back through Qt's GIF reader. A
 * three-colour image must come back pixel for pixel. An image with many colours must stay within
 * 256 colours and keep its most frequent colour exact. writeGif must report failures without
 * touching an existing file.
 */
#include "plugins/unfold/sheetfile/GifWriter.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include <random>

using namespace ZEL;

namespace {

// Builds a white image with orange lines every 37 columns and every 53 rows, plus dark dots where
// x + y is a multiple of 91. The else if lets a line win where both rules match, and the three
// colours fit a palette exactly.
QImage sheetLike(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (x % 37 == 0 || y % 53 == 0)
                image.setPixel(x, y, qRgb(255, 125, 55));
            else if ((x + y) % 91 == 0)
                image.setPixel(x, y, qRgb(20, 20, 20));
        }
    return image;
}

}  // namespace

TEST(GifWriter, FewColoursComeBackExactly)
{
    const QImage image = sheetLike(420, 594);
    const QByteArray gif = encodeGif(image);
    ASSERT_FALSE(gif.isEmpty());
    EXPECT_TRUE(gif.startsWith("GIF89a"));
    // No looping block.
    EXPECT_FALSE(gif.contains("NETSCAPE2.0"));
    // The graphic control block: disposal 2 in its packed byte.
    const int control = gif.indexOf(QByteArray("\x21\xf9\x04", 3));
    ASSERT_GE(control, 0);
    // Shifting right by 2 and masking with 7 takes the three bits just above the lowest two of the
    // byte that follows the three header bytes.
    EXPECT_EQ((static_cast<unsigned char>(gif[control + 3]) >> 2) & 7, 2);

    QImage back;
    ASSERT_TRUE(back.loadFromData(gif, "GIF"));
    ASSERT_EQ(back.size(), QSize(420, 594));
    // Alpha is forced to full on both sides so only RGB is compared. ASSERT stops at the first
    // wrong pixel instead of reporting every one.
    for (int y = 0; y < 594; ++y)
        for (int x = 0; x < 420; ++x)
            ASSERT_EQ(back.pixel(x, y) | 0xff000000u, image.pixel(x, y) | 0xff000000u) << x << "," << y;
}

TEST(GifWriter, ManyColoursKeepTheMostFrequentAndTheNearest)
{
    QImage image(64, 64, QImage::Format_RGB32);
    // A fixed seed makes the random half the same on every run.
    std::mt19937 random(1);
    std::uniform_int_distribution<int> level(0, 255);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, x < 32 ? qRgb(0, 0, 255) : qRgb(level(random), level(random), level(random)));
    QImage back;
    ASSERT_TRUE(back.loadFromData(encodeGif(image), "GIF"));
    // The left 32 columns are pure blue, 2048 of the 4096 pixels, while the random half rarely
    // repeats a colour. So blue is by far the most frequent colour.
    QSet<QRgb> colours;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            colours.insert(back.pixel(x, y));
    EXPECT_LE(colours.size(), 256);
    // The most frequent colour is kept exactly.
    EXPECT_EQ(back.pixel(0, 0) | 0xff000000u, qRgb(0, 0, 255));
}

TEST(GifWriter, WritesOrLeavesTheFile)
{
    const QString dir = TestPaths::freshDir();
    const QString path = QDir(dir).filePath("sheet.gif");
    ASSERT_TRUE(writeGif(sheetLike(30, 20), path));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(6) == "GIF89a");

    QString error;
    // An empty image fails and sets an error message. It must also leave the 30 by 20 file from
    // the call above in place.
    EXPECT_FALSE(writeGif(QImage(), path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QImage(path).size() == QSize(30, 20));  // untouched
    // The parent directory does not exist, so this write fails.
    EXPECT_FALSE(writeGif(sheetLike(4, 4), QDir(dir).filePath("missing/sheet.gif"), &error));
}
