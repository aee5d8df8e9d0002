/*
 * Builds a byte-per-pixel dark mask by reading each scan line once. 32-bit packed formats go
 * through qRed, byte-ordered RGB(A) formats are read by stepping over the red byte, and any other
 * format is converted once to ARGB32. A null or empty image gives a 0×0 mask.
 */
#include "plugins/triwrap/DarkPixelMask.h"

namespace ZEL {

DarkPixelMask::DarkPixelMask(const QImage& image) : w(image.width()), h(image.height())
{
    if (image.isNull() || w <= 0 || h <= 0) {
        w = h = 0;
        return;
    }
    // Row-major storage: pixel (x, y) sits at y·w + x, and each byte is 1 for dark and 0
    // otherwise.
    bits.assign(static_cast<size_t>(w) * h, 0);

    // Formats whose red byte can be read in place; anything else goes
    // through one conversion.
    int stride = 0;
    int redOffset = 0;
    bool packed32 = false;
    QImage converted;
    const QImage* src = &image;
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        packed32 = true;
        break;
    case QImage::Format_RGB888:
        stride = 3;
        break;
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888_Premultiplied:
        stride = 4;
        break;
    default:
        // converted must live until the loop ends, because src then points at it.
        converted = image.convertToFormat(QImage::Format_ARGB32);
        src = &converted;
        packed32 = true;
        break;
    }

    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = bits.data() + static_cast<size_t>(y) * w;
        if (packed32) {
            const QRgb* line = reinterpret_cast<const QRgb*>(src->constScanLine(y));
            for (int x = 0; x < w; ++x)
                out[x] = qRed(line[x]) < threshold;
        } else {
            const uchar* line = src->constScanLine(y) + redOffset;
            for (int x = 0; x < w; ++x)
                out[x] = line[x * stride] < threshold;
        }
    }
}

}  // namespace ZEL
