#pragma once

// Helpers shared by the BSP tree and mesh boolean tests.

#include "app/model/MeshGenerate.h"
#include "app/model/Polygon.h"

#include "common/OMesh.h"

#include <memory>
#include <vector>

namespace BooleanTestMeshes {

// A copy of the mesh with every vertex scaled per axis, then moved.
inline std::shared_ptr<ZEL::OMesh> transformed(const ZEL::OMesh& source, const ZEL::Vec3& offset,
                                               const ZEL::Vec3& scale = ZEL::Vec3(1, 1, 1))
{
    auto m = std::make_shared<ZEL::OMesh>(source);
    for (auto v : m->vertices()) {
        ZEL::Vec3& p = m->point(v);
        for (int k = 0; k < 3; ++k)
            p.raw(k) = p.raw(k) * scale.raw(k) + offset.raw(k);
    }
    return m;
}

// Cube of edge 20 centred at centre (12 triangles).
inline std::shared_ptr<ZEL::OMesh> cube(const ZEL::Vec3& centre = ZEL::Vec3())
{
    return transformed(*ZEL::MeshGenerate::cube(1), centre);
}

// Signed volume enclosed by the faces (triangles; larger faces fanned).
inline double signedVolume(const ZEL::OMesh& m)
{
    double v = 0.0;
    for (auto f : m.faces()) {
        std::vector<ZEL::Vec3> c;
        for (auto fv : m.fv_range(f))
            c.push_back(m.point(fv));
        for (size_t j = 1; j + 1 < c.size(); ++j)
            v += ZEL::dot(c[0], ZEL::cross(c[j], c[j + 1])) / 6.0;
    }
    return v;
}

// Signed volume enclosed by a polygon list (fanned; T-junctions do not
// change it).
inline double signedVolume(const ZEL::CSG::PolygonList& polygons)
{
    double v = 0.0;
    for (const auto& p : polygons)
        for (size_t j = 1; j + 1 < p->vertices.size(); ++j)
            v += ZEL::dot(p->vertices[0], ZEL::cross(p->vertices[j], p->vertices[j + 1])) / 6.0;
    return v;
}

// Area of a planar polygon.
inline double area(const ZEL::CSG::Polygon& p)
{
    ZEL::Vec3 s;
    for (size_t j = 1; j + 1 < p.vertices.size(); ++j)
        s += ZEL::cross(p.vertices[j] - p.vertices[0], p.vertices[j + 1] - p.vertices[0]);
    return 0.5 * s.length();
}

inline int boundaryHalfedges(const ZEL::OMesh& m)
{
    int n = 0;
    for (auto h : m.halfedges())
        if (m.is_boundary(h))
            ++n;
    return n;
}

}  // namespace BooleanTestMeshes
