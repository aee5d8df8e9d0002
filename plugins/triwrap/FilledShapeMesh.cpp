/*
 * Builds and reshapes flat pixel-space meshes and thickens them into solids. One triangle walker
 * over a DarkPixelMask serves both the pixel mesh builder and the early-stopping face test.
 * Outline re-meshing joins each outline into a closed segment loop and finds a hole marker per
 * outline with probe segments, which are filtered by boxes and then by segmentCrossing. It then
 * hands everything to PlanarTriangulator. thicken adds shifted vertex copies with reversed faces
 * and walls along the boundary.
 */
#include "plugins/triwrap/FilledShapeMesh.h"

#include "plugins/triwrap/DarkPixelMask.h"
#include "plugins/triwrap/PlanarTriangulator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ZEL {

namespace {

using VH = OMesh::VertexHandle;

// Calls take(a, b, c) with the pixel corners of every triangle of the pixel
// mesh, row by row from the top, until take returns false.
template <typename Take>
void forEachPixelTriangle(const DarkPixelMask& mask, Take take)
{
    const int w = mask.width();
    const int h = mask.height();
    // Example with w 10 and dark pixels around (3,5): keys 53, 54, 63, then 64, 63, 54 when (4,6)
    // is dark too.
    for (int y = 0; y + 1 < h; ++y) {
        for (int x = 0; x + 1 < w; ++x) {
            if (!mask.dark(x, y) || !mask.dark(x + 1, y) || !mask.dark(x, y + 1))
                continue;
            if (!take(x + w * y, x + 1 + w * y, x + w * (y + 1)))
                return;
            if (mask.dark(x + 1, y + 1)
                && !take(x + 1 + w * (y + 1), x + w * (y + 1), x + 1 + w * y))
                return;
        }
    }
}

}  // namespace

bool FilledShapeMesh::meshFromPixels(const QImage& image, OMesh& mesh)
{
    mesh.clear();
    const DarkPixelMask mask(image);
    const int w = mask.width();
    const int h = mask.height();

    // Vertex index of every dark pixel, keyed by x + w y; -1 for the others.
    std::vector<int> index(static_cast<size_t>(w) * h, -1);
    // Vertices are added in the same row order as this numbering, so index value k is vertex
    // handle k.
    int count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (mask.dark(x, y))
                index[static_cast<size_t>(y) * w + x] = count++;
    mesh.reserve(count, 3 * static_cast<size_t>(count), 2 * static_cast<size_t>(count));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (mask.dark(x, y))
                mesh.add_vertex(Vec3(x, y, 0.0));

    forEachPixelTriangle(mask, [&](int a, int b, int c) {
        mesh.add_face(VH(index[a]), VH(index[b]), VH(index[c]));
        return true;
    });
    mesh.update_normals();
    return mesh.n_faces() > 0;
}

bool FilledShapeMesh::pixelsMakeFace(const QImage& image)
{
    bool found = false;
    // Returning false stops the walk at the first triangle.
    forEachPixelTriangle(DarkPixelMask(image), [&](int, int, int) {
        found = true;
        return false;
    });
    return found;
}

bool FilledShapeMesh::smoothMesh(OMesh& mesh)
{
    for (auto vh : mesh.vertices()) {
        const bool boundary = mesh.is_boundary(vh);
        Vec3 sum(0.0, 0.0, 0.0);
        int n = 0;
        for (auto heh : mesh.voh_range(vh)) {
            // At a boundary vertex, interior spokes are skipped so outline vertices stay on the
            // outline. Example: boundary neighbours (0,0,0) and (2,0,0) put the vertex at (1,0,0).
            if (boundary && !mesh.is_boundary(mesh.edge_handle(heh)))
                continue;
            sum += mesh.point(mesh.to_vertex_handle(heh));
            ++n;
        }
        mesh.set_point(vh, n > 0 ? sum / n : Vec3(0.0, 0.0, 0.0));
    }
    return true;
}

bool FilledShapeMesh::segmentCrossing(const Vec3& a, const Vec3& b, const Vec3& c,
                                      const Vec3& d, Vec3& point)
{
    // n is the unit normal of the plane spanned by both directions; d−a must be perpendicular to
    // it for the segments to be coplanar.
    Vec3 n = cross(b - a, d - c);
    n.normalize();
    Vec3 da = d - a;
    da.normalize();
    if (std::fabs(dot(da, n)) > 1e-7)
        return false;
    Vec3 m = cross(b - a, n);
    m.normalize();
    // m is perpendicular to a−b within that plane; c and d must lie on opposite sides, so the
    // product of their signed distances must be clearly negative. k repeats the test for c−d.
    if (dot(c - a, m) * dot(d - a, m) > -1e-7)
        return false;
    Vec3 k = cross(d - c, n);
    k.normalize();
    if (dot(a - c, k) * dot(b - c, k) > -1e-7)
        return false;
    // Moves from c by c's share of the distance across line a−b. Example: a (0,0,0), b (2,0,0), c
    // (1,−1,0), d (1,1,0) give m (0,−1,0), distances 1 over 2, crossing (1,0,0).
    point = c + (d - c) * (std::fabs(dot(c - a, m)) / std::fabs(dot(d - c, m)));
    return true;
}

namespace {

// Axis-aligned box of a segment, grown by a margin far below a pixel, so
// that a segment whose box misses another's cannot cross it.
struct SegmentBox {
    double lo[3];
    double hi[3];

    SegmentBox() = default;
    SegmentBox(const Vec3& a, const Vec3& b)
    {
        constexpr double margin = 1e-6;
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(a.raw(i), b.raw(i)) - margin;
            hi[i] = std::max(a.raw(i), b.raw(i)) + margin;
        }
    }
    bool overlaps(const SegmentBox& o) const
    {
        return lo[0] <= o.hi[0] && o.lo[0] <= hi[0] && lo[1] <= o.hi[1] && o.lo[1] <= hi[1]
               && lo[2] <= o.hi[2] && o.lo[2] <= hi[2];
    }
};

}  // namespace

bool FilledShapeMesh::findInteriorPoint(const Outline& p, Vec3& point)
{
    const int n = p.size();
    if (n < 10)
        return false;
    // Edge boxes are built once; only the probe's box is rebuilt after each cut.
    std::vector<SegmentBox> boxes(n);
    for (int j = 0; j < n; ++j)
        boxes[j] = SegmentBox(p[j], p[(j + 1) % n]);

    double best = -1.0;
    Vec3 bestPoint;
    for (int i = 0; i < n; ++i) {
        const Vec3& a = p[i];
        const Vec3& b = p[(i + 1) % n];
        const Vec3 m = (a + b) / 2.0;
        Vec3 e = b - a;
        const double len = e.length();
        e.normalize();
        Vec3 side(-e.y(), e.x(), 0.0);
        side.normalize();
        // Example: an edge of length 4 gives a probe of length sqrt(1) = 1 from its midpoint.
        Vec3 f = m + side * std::sqrt(0.25 * len);
        SegmentBox probe(m, f);
        for (int j = 0; j < n; ++j) {
            if (j == i || !probe.overlaps(boxes[j]))
                continue;
            Vec3 crossing;
            if (segmentCrossing(m, f, p[j], p[(j + 1) % n], crossing)) {
                // The end is pulled to halfway to the crossing, and the smaller box lets later
                // edges that now miss it skip the exact test.
                f = (crossing + m) / 2.0;
                probe = SegmentBox(m, f);
            }
        }
        const double clearance = (f - m).length();
        if (clearance > best) {
            best = clearance;
            bestPoint = f;
        }
    }
    point = bestPoint;
    return true;
}

void FilledShapeMesh::remeshFromOutlines(OMesh& mesh, OutlineList outlines)
{
    PointList holes;
    for (const Outline& outline : outlines) {
        Vec3 marker;
        if (findInteriorPoint(outline, marker))
            holes.append(marker);
    }
    remeshOutline(outlines, holes, mesh);
}

void FilledShapeMesh::remeshOutline(const OutlineList& outlines, const PointList& holes,
                                    OMesh& mesh)
{
    PointList points;
    SegmentList segments;
    for (const Outline& outline : outlines) {
        // o is the outline's offset in the joined list. k runs from 1 to n, so the last segment
        // closes the loop: o 5 and n 3 give (5,6), (6,7), (7,5).
        const int o = points.size();
        const int n = outline.size();
        points += outline;
        for (int k = 1; k <= n; ++k)
            segments.append(qMakePair(o + k - 1, o + (k % n)));
    }

    PointList outPoints;
    TriangleList triangles;
    if (points.size() >= 3) {
        PlanarTriangulator triangulator;
        triangulator.triangulate(points, segments, holes, outPoints, triangles);
    }

    mesh.clear();
    if (triangles.isEmpty())
        return;
    mesh.reserve(outPoints.size(), 3 * static_cast<size_t>(triangles.size()),
                 triangles.size());
    for (const Vec3& q : outPoints)
        mesh.add_vertex(q);

    const Vec3i& first = triangles.first();
    // turn is the negated normal of the first triangle in given order. A positive z means that
    // order faces −z, so every triangle is flipped.
    Vec3 turn = cross(outPoints[first.raw(2)] - outPoints[first.raw(0)],
                      outPoints[first.raw(1)] - outPoints[first.raw(0)]);
    turn.normalize();
    const bool reverse = turn.z() > 0;
    for (const Vec3i& t : triangles) {
        if (reverse)
            mesh.add_face(VH(t.raw(2)), VH(t.raw(1)), VH(t.raw(0)));
        else
            mesh.add_face(VH(t.raw(0)), VH(t.raw(1)), VH(t.raw(2)));
    }
    mesh.update_normals();
}

bool FilledShapeMesh::extrudeShape(const QImage&, double depth, OMesh& mesh)
{
    return thicken(mesh, 0.0, -depth);
}

bool FilledShapeMesh::thicken(OMesh& mesh, double layerShift, double copyShift)
{
    if (mesh.n_faces() == 0)
        return false;
    // The normal from the face's corners, so that stale normals cannot put
    // the copy in the wrong place.
    const Vec3 normal = mesh.calc_face_normal(mesh.face_handle(0));
    const int nv = static_cast<int>(mesh.n_vertices());
    const int nf = static_cast<int>(mesh.n_faces());
    const int ne = static_cast<int>(mesh.n_edges());
    mesh.reserve(2 * static_cast<size_t>(nv), 3 * static_cast<size_t>(ne) + 3 * nf,
                 2 * static_cast<size_t>(nf) + 2 * ne);

    for (int v = 0; v < nv; ++v) {
        const Vec3 p = mesh.point(VH(v));
        if (layerShift != 0.0)
            mesh.set_point(VH(v), p + normal * layerShift);
        mesh.add_vertex(p + normal * copyShift);
    }
    std::vector<VH> corners;
    // Only the nf original faces are walked; the copies added here get indices nf and above.
    for (int f = 0; f < nf; ++f) {
        corners.clear();
        for (auto fv : mesh.fv_range(mesh.face_handle(f)))
            corners.push_back(VH(fv.idx() + nv));
        // Reversing the corner order makes each copy face the opposite way to its original.
        std::reverse(corners.begin(), corners.end());
        mesh.add_face(corners);
    }
    // Only the ne original edges are walked. A boundary edge has one half-edge without a face, and
    // the walls are built on that half-edge u→w. Example: nv 100 and 3→7 give the triangles
    // (3,7,107) and (107,103,3).
    for (int e = 0; e < ne; ++e) {
        const auto eh = mesh.edge_handle(e);
        auto heh = mesh.halfedge_handle(eh, 0);
        if (!mesh.is_boundary(heh)) {
            heh = mesh.halfedge_handle(eh, 1);
            if (!mesh.is_boundary(heh))
                continue;
        }
        const VH u = mesh.from_vertex_handle(heh);
        const VH w = mesh.to_vertex_handle(heh);
        const VH u2(u.idx() + nv);
        const VH w2(w.idx() + nv);
        mesh.add_face(u, w, w2);
        mesh.add_face(w2, u2, u);
    }
    mesh.update_normals();
    return true;
}

}  // namespace ZEL
