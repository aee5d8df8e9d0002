/*
 * Builds a cup mesh. build fills the angle tables, the base build lays out faces, and
 * computeHeights puts each grid vertex at a radius shifted by its grey value. The wall wraps round
 * through seam quads. Its last row bands to ring A and its first row to ring B; rings B and C are
 * joined by quads, and centres A and C fan their rings into disks.
 */
#include "plugins/emboss/relief/CylinderModel.h"

#include <cmath>

namespace ZEL {

namespace {

constexpr double kPi = 3.14159265359;
constexpr double kTwoPi = 6.28318530718;
constexpr double kFloor = 5.0;

}  // namespace

void CylinderModel::build()
{
    const int w = columns;
    cosTable.assign(static_cast<size_t>(w), 0.0);
    sinTable.assign(static_cast<size_t>(w), 0.0);
    for (int k = 0; k < w; ++k) {
        cosTable[k] = std::cos(k * kTwoPi / w);
        sinTable[k] = std::sin(k * kTwoPi / w);
    }
    for (int m = 0; m < capSegments; ++m) {
        // Ring points sit half a step off the column angles: m = 0 is at -1.5 degrees, m = 1 at
        // 1.5 degrees, then every 3 degrees.
        const double phi = (2 * m - 1) * kPi / 120;
        cosTable.push_back(std::cos(phi));
        sinTable.push_back(std::sin(phi));
    }
    // Must follow the tables, since computeHeights places nothing unless the tables hold columns +
    // capSegments entries.
    MeshModel::build();
}

void CylinderModel::addBands(int w, int n, bool outside)
{
    const int ringA = n;
    const int ringB = n + 121;
    const double x = w / 120.0;
    int g = 0;
    for (int f = 0; f + 1 < w; ++f) {
        // Each ring step from g to h gets its own triangle to row vertex f. With w = 240 that is
        // one every second column; with w = 60 it is two per column.
        const int h = static_cast<int>(f / x);
        addTriangle(n - w + f, ringA + h, n - w + f + 1, outside);
        addTriangle(f, f + 1, ringB + h, outside);
        for (int k = g; k < h; ++k) {
            addTriangle(n - w + f, ringA + k, ringA + k + 1, outside);
            addTriangle(f, ringB + k + 1, ringB + k, outside);
        }
        g = h;
    }
    // The seam cells start at ring point 119.
    for (int k = g; k < capSegments - 1; ++k) {
        // The column loop stops at f = w - 2, so for w = 60 g is 116. These triangles from the
        // last column carry the ring on to point 119.
        addTriangle(n - 1, ringA + k, ringA + k + 1, outside);
        addTriangle(w - 1, ringB + k + 1, ringB + k, outside);
    }
}

void CylinderModel::buildTopology(int w, int h, bool outside)
{
    reserve(w * h + 362, 2 * w * h + 4 * w + 4 * h + 960);
    buildGrid(w, h, outside);
    const int n = w * h;
    for (int r = 0; r + 1 < h; ++r) {
        const int d = r * w + w - 1;
        // Joins the last column of rows r and r + 1 to their first column, closing the wall round
        // the circle.
        addQuad(d, d + w, d + 1, d + 1 - w, outside);
    }
    for (int i = 0; i < 362; ++i)
        built->add_vertex(Vec3(0, 0, 0));

    addBands(w, n, outside);
    // Ring A's points 119 and 0 meet the last row's columns w - 1 and 0. The next quad does the
    // same for the first row and ring B, whose points 0 and 119 are n + 121 and n + 240.
    addQuad(n - 1, n + 119, n, n - w, outside);
    addQuad(w - 1, 0, n + 121, n + 240, outside);
    for (int f = 1; f <= 120; ++f) {
        addTriangle(n + 120, n + f % 120, n + f - 1, outside);
        addTriangle(n + 361, n + 240 + f, n + 241 + f % 120, outside);
    }
    for (int i = 1; i <= 120; ++i)
        addQuad(n + 120 + i, n + 121 + i % 120, n + 241 + i % 120, n + 240 + i, outside);
}

void CylinderModel::computeHeights()
{
    if (!built)
        return;
    const QImage pixels = argbPicture();
    const int w = columns;
    const int h = rows;
    if (pixels.isNull() || pixels.width() != w || pixels.height() != h
        || static_cast<int>(cosTable.size()) != w + capSegments)
        return;
    const double rowStep = height / h;
    const double levelStep = depth / 255;
    const double r0 = width * 0.5 / kPi;
    const double r1 = r0 + base;

    for (int j = 0; j < h; ++j) {
        const QRgb* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(j));
        const double z = (h - j) * rowStep + kFloor;
        for (int k = 0; k < w; ++k) {
            const double lift = greyValue(line[k]) * levelStep;
            const double rho = imageOutside ? r1 + lift : r0 - lift;
            built->set_point(OMesh::VertexHandle(j * w + k),
                             Vec3(rho * cosTable[k], rho * sinTable[k], z));
        }
    }

    const int n = w * h;
    auto ring = [&](int first, double radius, double z) {
        for (int m = 0; m < 120; ++m)
            built->set_point(OMesh::VertexHandle(first + m),
                             Vec3(radius * cosTable[w + m], radius * sinTable[w + m], z));
    };
    const double top = height + kFloor;
    // With the relief outside, ring A and centre A form the outer bottom at radius r1 and ring B
    // the rim's inner top edge. Ring C and centre C form the inner floor at kFloor. With the
    // relief inside, ring A and its centre form the floor at 4.9, rings B and C the plain outer
    // wall, and centre C the bottom.
    if (imageOutside) {
        ring(n, r1, 0.0);
        built->set_point(OMesh::VertexHandle(n + 120), Vec3(0, 0, 0));
        ring(n + 121, r0, top);
        ring(n + 241, r0, kFloor);
        built->set_point(OMesh::VertexHandle(n + 361), Vec3(0, 0, kFloor));
    } else {
        ring(n, r0, 4.9);
        built->set_point(OMesh::VertexHandle(n + 120), Vec3(0, 0, 4.9));
        ring(n + 121, r1, top);
        ring(n + 241, r1, 0.0);
        built->set_point(OMesh::VertexHandle(n + 361), Vec3(0, 0, 0));
    }
}

}  // namespace ZEL
