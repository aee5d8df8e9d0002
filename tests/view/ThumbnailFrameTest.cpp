// The thumbnail's cut around the drawn models (ThumbnailFrame), on pictures
// made by hand.

#include "app/view/ThumbnailFrame.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>

using namespace ZEL;

// Each case draws an opaque rectangle on a transparent picture and expects a square cut whose side
// follows from the rectangle's longer side, with the rectangle centred in it and copied pixel for
// pixel.
TEST(ThumbnailFrame, CutsASquareAroundTheDrawnPixelsWithAMargin)
{
    const struct {
        const char* name;
        QSize picture;
        QRect drawn;
        // For example, a 100 wide shape gives 100 + 2 × 4 = 108, and a 300 tall one gives 300 + 2
        // × 12 = 324.
        int side;  // longer side of drawn plus 4 % of it on both sides
    } cases[] = {
        {"a wide shape low in a wide picture", QSize(400, 200), QRect(30, 150, 100, 20), 108},
        {"a tall shape at the right edge", QSize(300, 300), QRect(250, 0, 50, 300), 324},
        {"one pixel in a corner", QSize(64, 48), QRect(0, 0, 1, 1), 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled transparent, so every pixel outside the drawn rectangle has alpha 0.
        QImage picture(c.picture, QImage::Format_RGBA8888);
        picture.fill(Qt::transparent);
        // The colour changes with x and y, so a shape copied one pixel off shows up as wrong
        // colours. The rectangle's bottom and right are inclusive.
        for (int y = c.drawn.top(); y <= c.drawn.bottom(); ++y)
            for (int x = c.drawn.left(); x <= c.drawn.right(); ++x)
                picture.setPixelColor(x, y, QColor(200, 10 + x % 200, 10 + y % 200, 255));

        const QImage framed = ThumbnailFrame::aroundDrawnPixels(picture);
        ASSERT_EQ(framed.size(), QSize(c.side, c.side));
        // The shape, pixel for pixel, in the middle; nothing else drawn.
        const QPoint offset((c.side - c.drawn.width()) / 2 - c.drawn.left(),
                            (c.side - c.drawn.height()) / 2 - c.drawn.top());
        // In the first case the offset is ((108 − 100) / 2 − 30, (108 − 20) / 2 − 150) = (−26,
        // −106), so framed pixel (0, 0) shows source pixel (26, 106).
        int wrong = 0;
        for (int y = 0; y < c.side; ++y)
            for (int x = 0; x < c.side; ++x) {
                const QPoint source = QPoint(x, y) - offset;
                const QColor want = c.drawn.contains(source) ? picture.pixelColor(source)
                                                             : QColor(Qt::transparent);
                const QColor got = framed.pixelColor(x, y);
                // Alpha is always compared, but colour only where something is drawn, so
                // transparent pixels match whatever their colour channels hold.
                wrong += got.alpha() != want.alpha()
                         || (want.alpha() > 0 && got.rgb() != want.rgb());
            }
        // Counting the bad pixels gives one failure message per case instead of one per pixel.
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ThumbnailFrame, APictureWithNothingDrawnStaysAsItIs)
{
    QImage empty(320, 240, QImage::Format_RGBA8888);
    empty.fill(Qt::transparent);
    // An all-transparent 320 × 240 picture comes back equal, neither cropped nor made square.
    EXPECT_EQ(ThumbnailFrame::aroundDrawnPixels(empty), empty);
}
