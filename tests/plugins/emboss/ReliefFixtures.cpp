/*
 * Builds test pictures and measures meshes for the relief tests. picture fills an ARGB image from
 * a per-pixel callback, speckled feeds it a seeded pattern, and savePicture and pngStating write
 * PNG files into a fresh relief folder. pngStating encodes a tiny real PNG, then rewrites the
 * width, height and checksum of its header chunk, so the file claims a size its data does not
 * hold. The two mesh helpers count open half-edges and sum a signed volume.
 */
#include "ReliefFixtures.h"

#include "support/TestPaths.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>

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
        // std::max keeps a one-column picture from dividing by zero; the ramp runs from 0 in
        // column 0 to 255 in column w - 1.
        const int ramp = (x * 255) / std::max(1, w - 1);
        // Pixels with (x + 3y) % 5 == 0, such as (0,0), (5,0) and (2,1), take three draws from the
        // seeded generator, so one seed always gives the same picture; the other pixels follow the
        // ramp.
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

namespace {

quint32 crc32(const char* data, int size)
{
    quint32 crc = 0xffffffffu;
    for (int i = 0; i < size; ++i) {
        crc ^= static_cast<unsigned char>(data[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(QByteArray& bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

}  // namespace

QString pngStating(int w, int h)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG");
    // Signature (8), then the header chunk: length (4), "IHDR", width and
    // height at 16 and 20, 13 bytes of data, its CRC at 29.
    putBigEndian(bytes, 16, static_cast<quint32>(w));
    putBigEndian(bytes, 20, static_cast<quint32>(h));
    // The checksum covers the chunk type and its data, 4 + 13 = 17 bytes from offset 12, and is
    // stored right after them at 12 + 17 = 29.
    putBigEndian(bytes, 29, crc32(bytes.constData() + 12, 17));
    const QString path = QDir(TestPaths::freshDir(QStringLiteral("relief"))).filePath("huge.png");
    QFile file(path);
    // An empty path tells the caller that the file could not be written in full.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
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
        // Each triangle adds the signed volume of the tetrahedron it forms with the origin; p has
        // room for three points, so every face must be a triangle.
        volume += ZEL::dot(p[0], ZEL::cross(p[1], p[2])) / 6.0;
    }
    return volume;
}

}  // namespace ReliefFixtures
