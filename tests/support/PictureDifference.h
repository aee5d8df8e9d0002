#pragma once

// How far two pictures of the same size differ, and how much of a picture
// shows something other than its background.

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace TestPictures {

struct Difference {
    int pixels = 0;   // pixels that differ at all (every one for two sizes)
    int largest = 0;  // largest difference of a colour channel
};

inline Difference compare(const QImage& a, const QImage& b)
{
    Difference d;
    if (a.size() != b.size()) {
        d.pixels = std::max(a.width() * a.height(), b.width() * b.height());
        d.largest = 255;
        return d;
    }
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (p == q)
                continue;
            ++d.pixels;
            d.largest = std::max({d.largest, std::abs(qRed(p) - qRed(q)),
                                  std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return d;
}

// Pixels unlike the top-left one (the background, in a picture whose
// corner nothing covers).
inline int shownPixels(const QImage& image)
{
    const QRgb background = image.pixel(0, 0);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != background ? 1 : 0;
    return n;
}

}  // namespace TestPictures
