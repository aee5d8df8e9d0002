#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace ZEL {

// Which pixels of a picture are dark: red component below 100, whatever the
// picture's format (the red component as QImage::pixel reports it). Read
// once by scan lines, so that per-pixel tests in tracing and meshing are
// plain array reads.
class DarkPixelMask {
public:
    DarkPixelMask() = default;
    explicit DarkPixelMask(const QImage& image);

    int width() const { return w; }
    int height() const { return h; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    // (x, y) must be inside.
    bool dark(int x, int y) const { return bits[static_cast<size_t>(y) * w + x] != 0; }
    // Outside pixels count as not dark.
    bool darkOrFalse(int x, int y) const { return inside(x, y) && dark(x, y); }

    // The red threshold: a pixel is dark when its red is below it.
    static constexpr int threshold = 100;

private:
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> bits;
};

}  // namespace ZEL
