#include "ReliefFixtures.h"

#include "support/TestPaths.h"

#include <QDir>

#include <random>

namespace ReliefFixtures {

QImage picture(int w, int h, const std::function<QColor(int, int)>& colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, colour(x, y));
    return image;
}

QImage speckled(int w, int h, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> level(0, 255);
    return picture(w, h, [&](int x, int y) {
        const int ramp = (x * 255) / std::max(1, w - 1);
        return (x + 3 * y) % 5 == 0 ? QColor(level(random), level(random), level(random))
                                    : QColor(ramp, (ramp + y * 17) % 256, 255 - ramp);
    });
}

QString savePicture(const QImage& image, const QString& name)
{
    const QString path = QDir(TestPaths::freshDir(QStringLiteral("relief"))).filePath(name);
    image.save(path);
    return path;
}

int boundaryHalfedges(const ZEL::OMesh& mesh)
{
    int n = 0;
    for (const auto h : mesh.halfedges())
        if (mesh.is_boundary(h))
            ++n;
    return n;
}

double signedVolume(const ZEL::OMesh& mesh)
{
    double volume = 0;
    for (const auto f : mesh.faces()) {
        ZEL::Vec3 p[3];
        int k = 0;
        for (const auto v : mesh.fv_range(f))
            p[k++] = mesh.point(v);
        volume += ZEL::dot(p[0], ZEL::cross(p[1], p[2])) / 6.0;
    }
    return volume;
}

}  // namespace ReliefFixtures
