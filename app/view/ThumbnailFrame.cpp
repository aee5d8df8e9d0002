/*
 * Crops a picture to the box around its pixels that have alpha and centres that crop on a
 * transparent square with a margin. For example, a drawn box of 300×120 gives a margin of
 * lround(12) = 12 and a side of 324, and the crop lands at (12, 102).
 */
#include "app/view/ThumbnailFrame.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace ZEL {
namespace ThumbnailFrame {

namespace {

// The smallest rectangle holding every pixel whose alpha is above zero;
// empty when there is none.
QRect drawnPixels(const QImage& picture)
{
    // The bounds start inverted; right stays -1 when no pixel has alpha.
    int left = picture.width();
    int right = -1;
    int top = picture.height();
    int bottom = -1;
    for (int y = 0; y < picture.height(); ++y) {
        // Reading the row as QRgb needs 32-bit ARGB pixels, which the caller supplies by
        // converting.
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(row[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return {};
    // Two corner points give inclusive bounds, so the width is right - left + 1.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

QImage aroundDrawnPixels(const QImage& picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const QRect drawn = drawnPixels(argb);
    // Gives back the unconverted input.
    if (drawn.isEmpty())
        return picture;
    const int longer = std::max(drawn.width(), drawn.height());
    const int margin = std::max(2, static_cast<int>(std::lround(0.04 * longer)));
    const int side = longer + 2 * margin;
    QImage framed(side, side, QImage::Format_ARGB32);
    framed.fill(Qt::transparent);
    QPainter painter(&framed);
    // Source mode copies the alpha as it is instead of blending it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint((side - drawn.width()) / 2, (side - drawn.height()) / 2), argb, drawn);
    painter.end();
    return framed;
}

}  // namespace ThumbnailFrame
}  // namespace ZEL
