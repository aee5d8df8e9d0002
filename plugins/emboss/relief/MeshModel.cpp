/*
 * Holds a relief's picture, sizes and flags and builds its mesh. setImage keeps the picture within
 * pictureLimit() and takes columns and rows from it, and smoothImage averages it in place. build()
 * then makes a fresh mesh and passes columns, rows and imageOutside to the subclass's
 * buildTopology. That override uses buildGrid, addTriangle and addQuad, whose outside flag picks
 * the winding.
 */
#include "plugins/emboss/relief/MeshModel.h"

#include <algorithm>
#include <vector>

namespace ZEL {

// Rows and columns truncate to whole pixels: scale 1.5 gives 2880 columns and 1620 rows.
MeshModel::MeshModel(double scale)
    : width(1920 * scale),
      height(1080 * scale),
      base(100 * scale),
      depth(10 * scale),
      rows(static_cast<int>(1080 * scale)),
      columns(static_cast<int>(1920 * scale)),
      scale(scale)
{
}

MeshModel::~MeshModel() = default;

void MeshModel::build()
{
    // A mesh an earlier mesh() caller still holds stays with that caller, untouched.
    built = std::make_shared<OMesh>();
    buildTopology(columns, rows, imageOutside);
}

void MeshModel::computeHeights() {}

int MeshModel::pictureLimit() const
{
    return static_cast<int>(600 * scale);
}

QSize MeshModel::reducedSize(int w, int h, int limit)
{
    const int larger = std::max(w, h);
    if (larger <= limit || larger <= 0)
        return QSize(w, h);
    // Example: 1200 x 900 with limit 600 gives d = 0.5 and 600 x 450.
    const double d = static_cast<double>(limit) / larger;
    return QSize(static_cast<int>(w * d), static_cast<int>(h * d));
}

void MeshModel::setImage(const std::shared_ptr<QImage>& image)
{
    picture = image;
    if (!picture)
        return;
    const QSize size = reducedSize(picture->width(), picture->height(), pictureLimit());
    if (size != picture->size())
        *picture = picture->scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    columns = picture->width();
    rows = picture->height();
}

int MeshModel::greyValue(QRgb pixel) const
{
    // The weights sum to 32, so white (255, 255, 255) gives 255 and grey levels lie in 0 to 255
    // before negation.
    const int v = qAlpha(pixel) == 0
        ? 255
        : (11 * qRed(pixel) + 16 * qGreen(pixel) + 5 * qBlue(pixel)) / 32;
    return darkerIsHigher ? -v : v;
}

QImage MeshModel::argbPicture() const
{
    if (!picture)
        return QImage();
    if (picture->format() == QImage::Format_ARGB32)
        return *picture;
    return picture->convertToFormat(QImage::Format_ARGB32);
}

void MeshModel::smoothImage(int degree)
{
    if (degree == 0 || !picture || picture->isNull())
        return;
    if (picture->format() != QImage::Format_ARGB32)
        *picture = picture->convertToFormat(QImage::Format_ARGB32);
    const int w = picture->width();
    const int h = picture->height();
    // Row pointers are taken once, after the conversion to 32-bit pixels, so every write lands in
    // the buffer that later reads of the same pass see.
    std::vector<QRgb*> line(h);
    for (int y = 0; y < h; ++y)
        line[y] = reinterpret_cast<QRgb*>(picture->scanLine(y));

    const int passes = degree == 1 ? 1 : 3;
    for (int pass = 0; pass < passes; ++pass) {
        for (int x = 0; x < w; ++x) {
            const int left = x > 0 ? x - 1 : x;
            const int right = x + 1 < w ? x + 1 : x;
            for (int y = 0; y < h; ++y) {
                const QRgb* above = line[y > 0 ? y - 1 : y];
                const QRgb* here = line[y];
                const QRgb* below = line[y + 1 < h ? y + 1 : y];
                const QRgb n[8] = {above[left], above[x], above[right], here[left],
                                   here[right], below[left], below[x], below[right]};
                int r = 0, g = 0, b = 0;
                for (QRgb p : n) {
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                }
                // Eight channels sum to at most 2040, so an eighth stays within 0 to 255; the
                // pixel's own old value takes no part.
                line[y][x] = qRgba(static_cast<int>(r * 0.125), static_cast<int>(g * 0.125),
                                   static_cast<int>(b * 0.125), 255);
            }
        }
    }
}

void MeshModel::reserve(int vertices, int faces)
{
    built->reserve(static_cast<size_t>(vertices), static_cast<size_t>(vertices + faces),
                   static_cast<size_t>(faces));
}

void MeshModel::buildGrid(int w, int h, bool outside)
{
    for (int i = 0; i < w * h; ++i)
        built->add_vertex(Vec3(0, 0, 0));
    // Each cell, with p its top-left vertex, q below it, t below-right and u to its right, gets
    // two triangles, so a w x h grid has 2(w-1)(h-1) faces; for w = 3 the first cell gives (0, 3,
    // 4) and (0, 4, 1).
    for (int r = 0; r + 1 < h; ++r) {
        for (int c = 0; c + 1 < w; ++c) {
            const int p = r * w + c;
            const int q = (r + 1) * w + c;
            const int t = q + 1;
            const int u = p + 1;
            addTriangle(p, q, t, outside);
            addTriangle(p, t, u, outside);
        }
    }
}

void MeshModel::addTriangle(int a, int b, int c, bool outside)
{
    using VH = OMesh::VertexHandle;
    if (outside)
        built->add_face(VH(a), VH(b), VH(c));
    else
        built->add_face(VH(a), VH(c), VH(b));
}

void MeshModel::addQuad(int a, int b, int c, int d, bool outside)
{
    addTriangle(a, b, c, outside);
    addTriangle(a, c, d, outside);
}

}  // namespace ZEL
