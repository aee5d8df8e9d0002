/*
 * Rasterises a triangle mesh into a small picture with its own z-buffer. Points are projected
 * without perspective onto a camera basis built from a fixed view direction. The mesh's extent on
 * screen then sets the scale and centre, and each front-facing triangle is filled with one flat
 * shade. Drawing happens at four times the size and is smoothed down at the end.
 */
#include "tools/presetgen/IconRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace PresetGen {

QImage renderIcon(const Mesh& mesh, const QColor& colour, int size)
{
    // Drawn four times larger, then scaled down for smooth edges.
    const int ss = 4;
    // A size of 64 draws into a 256 x 256 picture.
    const int n = size * ss;

    const P3 eye = normalized({0.9, -1.6, 1.05});
    const P3 up{0, 0, 1};
    // eye points from the model toward the viewer, and right and camUp complete the screen basis,
    // so projecting needs only three dot products.
    const P3 forward = eye * -1.0;
    const P3 right = normalized(cross(forward, up));
    const P3 camUp = cross(right, forward);
    const P3 light = normalized({-0.45, -0.8, 0.9});
    const P3 fill = normalized({0.8, -0.2, 0.3});

    struct V {
        double x, y, depth;
    };
    // depth grows toward the viewer, so the z-buffer keeps the largest value at each pixel.
    auto project = [&](const P3& p) { return V{dot(p, right), dot(p, camUp), dot(p, eye)}; };

    double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
    for (const Triangle& t : mesh.triangles)
        for (const P3& p : t) {
            const V v = project(p);
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
        }
    const double margin = 0.08 * n;
    // The larger extent fills the square minus an 8% margin on each side; for n = 256 that leaves
    // about 215 pixels.
    const double scale = (n - 2 * margin) / std::max(maxX - minX, maxY - minY);
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    auto toPixel = [&](const V& v) {
        // Image rows grow downward, hence the minus on y.
        return V{n / 2.0 + (v.x - cx) * scale, n / 2.0 - (v.y - cy) * scale, v.depth};
    };

    std::vector<double> zbuf(size_t(n) * n, -std::numeric_limits<double>::infinity());
    QImage big(n, n, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);

    for (const Triangle& t : mesh.triangles) {
        const P3 normal = normalized(cross(t[1] - t[0], t[2] - t[0]));
        // Culling depends on the triangles winding outward; a mesh wound the other way would show
        // only its far side.
        if (dot(normal, eye) <= 0)
            continue;  // facing away
        // Ambient 0.38 plus the key and fill lights. A face turned away from both lights gets
        // 0.38, so a red channel of 1.0 becomes 0.42 after the 0.04 lift.
        const double shade = 0.38 + 0.55 * std::max(0.0, dot(normal, light)) +
                             0.17 * std::max(0.0, dot(normal, fill));
        const QColor c = QColor::fromRgbF(std::min(1.0, colour.redF() * shade + 0.04),
                                          std::min(1.0, colour.greenF() * shade + 0.04),
                                          std::min(1.0, colour.blueF() * shade + 0.04));
        const QRgb rgb = c.rgba();

        const V a = toPixel(project(t[0])), b = toPixel(project(t[1])), d = toPixel(project(t[2]));
        // Signed area on screen. Dividing the weights by it makes them positive inside whichever
        // way the triangle winds after the y flip.
        const double area = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
        if (std::abs(area) < 1e-12)
            continue;
        const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, d.x}))));
        const int x1 = std::min(n - 1, int(std::ceil(std::max({a.x, b.x, d.x}))));
        const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, d.y}))));
        const int y1 = std::min(n - 1, int(std::ceil(std::max({a.y, b.y, d.y}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                const double w0 = ((b.x - px) * (d.y - py) - (b.y - py) * (d.x - px)) / area;
                const double w1 = ((d.x - px) * (a.y - py) - (d.y - py) * (a.x - px)) / area;
                const double w2 = 1.0 - w0 - w1;
                // The small tolerance keeps pixel centres that lie exactly on a shared edge inside
                // both triangles, leaving no gaps.
                if (w0 < -1e-9 || w1 < -1e-9 || w2 < -1e-9)
                    continue;
                const double depth = w0 * a.depth + w1 * b.depth + w2 * d.depth;
                double& z = zbuf[size_t(y) * n + x];
                if (depth <= z)
                    continue;
                z = depth;
                big.setPixel(x, y, rgb);
            }
        }
    }
    // Smooth scaling averages each 4 x 4 block into one pixel, which gives soft edges and partial
    // alpha along the outline.
    return big.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

}  // namespace PresetGen
