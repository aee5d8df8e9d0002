/*
 * Builds a plaque mesh in two passes. buildTopology adds the grid, eight extra vertices and the
 * faces that close the slab, all with placeholder positions. computeHeights later places every
 * vertex from the picture's grey values. Vertices n to n+3 copy the grid corners, so each side
 * wall is a fan from the relief edge plus a quad down to the flat face n+4 to n+7.
 */
#include "plugins/emboss/relief/BiPlaneModel.h"

namespace ZEL {

void BiPlaneModel::buildTopology(int w, int h, bool outside)
{
    // The four fans and four linking triangles add 2(w + h) triangles; for w = 3 and h = 2 that is
    // 6 + 4 = 10.
    reserve(w * h + 8, 2 * w * h + 2 * (w + h) + 10);
    buildGrid(w, h, outside);
    const int n = w * h;
    for (int i = 0; i < 8; ++i)
        built->add_vertex(Vec3(0, 0, 0));

    // Four fans close each side wall between the relief's edge profile and
    // the straight line between its two corners.
    for (int i = 0; i + 1 < w; ++i)
        addTriangle(n, i, i + 1, outside);
    // Links the end of the first fan to corner copy n + 1, the apex of the next fan; the same kind
    // of link follows each fan.
    addTriangle(n, w - 1, n + 1, outside);
    for (int e = w - 1; e <= (h - 1) * w - 1; e += w)
        addTriangle(n + 1, e, e + w, outside);
    addTriangle(n + 1, n - 1, n + 2, outside);
    for (int e = n - 1; e >= n - w + 1; --e)
        addTriangle(n + 2, e, e - 1, outside);
    addTriangle(n + 2, n - w, n + 3, outside);
    for (int r = h - 1; r >= 1; --r)
        addTriangle(n + 3, r * w, (r - 1) * w, outside);
    addTriangle(n + 3, 0, n, outside);

    addQuad(n, n + 1, n + 5, n + 4, outside);
    addQuad(n + 1, n + 2, n + 6, n + 5, outside);
    addQuad(n + 2, n + 3, n + 7, n + 6, outside);
    addQuad(n + 3, n, n + 4, n + 7, outside);
    addQuad(n + 4, n + 5, n + 6, n + 7, outside);
}

void BiPlaneModel::computeHeights()
{
    if (!built)
        return;
    const QImage pixels = argbPicture();
    if (pixels.isNull() || pixels.width() != columns || pixels.height() != rows)
        return;
    const int w = columns;
    const int h = rows;
    const double rowStep = height / h;
    const double colStep = width / w;
    const double levelStep = depth / 255;

    for (int r = 0; r < h; ++r) {
        const QRgb* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(r));
        // Picture row 0 gets the largest y, so the picture keeps its top at high y.
        const double y = (h - 1 - r) * rowStep;
        for (int c = 0; c < w; ++c) {
            const double lift = greyValue(line[c]) * levelStep;
            const double z = imageOutside ? base + lift : -lift;
            built->set_point(OMesh::VertexHandle(r * w + c), Vec3(c * colStep, y, z));
        }
    }
    const int n = w * h;
    const int corners[4] = {0, w - 1, n - 1, (h - 1) * w};
    for (int i = 0; i < 4; ++i)
        built->set_point(OMesh::VertexHandle(n + i),
                         built->point(OMesh::VertexHandle(corners[i])));
    // Corners n+4 to n+7 follow the same order as n to n+3, so each wall quad pairs a picture
    // corner with the flat corner beneath it.
    const double zb = imageOutside ? 0.0 : base;
    const double right = (w - 1) * colStep;
    const double top = (h - 1) * rowStep;
    built->set_point(OMesh::VertexHandle(n + 4), Vec3(0, top, zb));
    built->set_point(OMesh::VertexHandle(n + 5), Vec3(right, top, zb));
    built->set_point(OMesh::VertexHandle(n + 6), Vec3(right, 0, zb));
    built->set_point(OMesh::VertexHandle(n + 7), Vec3(0, 0, zb));
}

}  // namespace ZEL
