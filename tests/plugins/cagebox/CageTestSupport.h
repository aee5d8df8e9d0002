#pragma once

#include "plugins/cagebox/core/CageSplitPoint.h"
#include "plugins/cagebox/core/QMesh.h"

#include <algorithm>
#include <vector>

// Bounding box of the live vertices of a mesh.
struct MeshBox {
    ZEL::Vec3 lower;
    ZEL::Vec3 upper;
};

inline MeshBox boxOf(const ZEL::QMesh& mesh)
{
    MeshBox b;
    bool first = true;
    for (auto v : mesh.vertices()) {
        const ZEL::Vec3& p = mesh.point(v);
        if (first) {
            b.lower = b.upper = p;
            first = false;
        } else {
            b.lower.minimize(p);
            b.upper.maximize(p);
        }
    }
    return b;
}

// Corner counts of the live faces.
inline std::vector<int> faceValences(const ZEL::QMesh& mesh)
{
    std::vector<int> out;
    for (auto f : mesh.faces())
        out.push_back(static_cast<int>(mesh.valence(f)));
    return out;
}

#define EXPECT_VEC_NEAR(a, b, tol)                                                                 \
    do {                                                                                           \
        const ZEL::Vec3 _a = (a);                                                                  \
        const ZEL::Vec3 _b = (b);                                                                  \
        for (int _i = 0; _i < 3; ++_i)                                                             \
            EXPECT_NEAR(_a[_i], _b[_i], tol) << _i;                                                \
    } while (0)

// How many live faces have each corner count: counts[k] faces of k corners.
inline std::vector<int> valenceCounts(const ZEL::QMesh& mesh)
{
    std::vector<int> counts(12, 0);
    for (auto f : mesh.faces())
        ++counts[std::min<std::size_t>(mesh.valence(f), counts.size() - 1)];
    return counts;
}

// The edge index joining vertices a and b, -1 when they are not joined.
inline int edgeBetween(const ZEL::QMesh& mesh, int a, int b)
{
    const auto h = mesh.find_halfedge(ZEL::QMesh::VertexHandle(a), ZEL::QMesh::VertexHandle(b));
    return h.is_valid() ? mesh.edge_handle(h).idx() : -1;
}

// The face on the left of a -> b, -1 when there is none.
inline int faceLeftOf(const ZEL::QMesh& mesh, int a, int b)
{
    const auto h = mesh.find_halfedge(ZEL::QMesh::VertexHandle(a), ZEL::QMesh::VertexHandle(b));
    return h.is_valid() ? mesh.face_handle(h).idx() : -1;
}

// A free-split point on face f at loop position k: on the corner, or at
// fraction t along the side that leaves it.
inline ZEL::CageModeling::CageSplitPoint splitPointOn(const ZEL::QMesh& cage, int f, int k,
                                                      bool onVertex, double t = 0.5)
{
    return ZEL::CageModeling::splitPointOnSide(cage, f, k, onVertex, t);
}
