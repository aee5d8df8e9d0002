#pragma once

// Boolean results beside CGAL's corefinement booleans, for the boolean
// tests and the boolean bench.

#include "common/OMesh.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

#include <vector>

namespace BooleanCgalCheck {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

enum class Op { Union, Intersection, Difference };

inline CgalMesh toCgal(const ZEL::OMesh& m)
{
    CgalMesh out;
    std::vector<CgalMesh::Vertex_index> v;
    v.reserve(m.n_vertices());
    for (auto vh : m.vertices()) {
        const ZEL::Vec3& p = m.point(vh);
        v.push_back(out.add_vertex(Kernel::Point_3(p.raw(0), p.raw(1), p.raw(2))));
    }
    for (auto fh : m.faces()) {
        std::vector<CgalMesh::Vertex_index> f;
        for (auto fv : m.fv_range(fh))
            f.push_back(v[static_cast<size_t>(fv.idx())]);
        out.add_face(f);
    }
    return out;
}

// CGAL's result of the operation; corefinement refines a and b in place.
// False when it refuses them.
inline bool compute(CgalMesh& a, CgalMesh& b, Op op, CgalMesh& out)
{
    switch (op) {
    case Op::Union:
        return PMP::corefine_and_compute_union(a, b, out);
    case Op::Intersection:
        return PMP::corefine_and_compute_intersection(a, b, out);
    case Op::Difference:
        return PMP::corefine_and_compute_difference(a, b, out);
    }
    return false;
}

// CGAL's result of the operation on copies of the operands.
inline bool reference(const ZEL::OMesh& a, const ZEL::OMesh& b, Op op, CgalMesh& out)
{
    CgalMesh ca = toCgal(a);
    CgalMesh cb = toCgal(b);
    return compute(ca, cb, op, out);
}

inline double volume(const CgalMesh& m)
{
    return m.number_of_faces() == 0 ? 0.0 : CGAL::to_double(PMP::volume(m));
}

inline bool selfIntersects(const CgalMesh& m)
{
    return PMP::does_self_intersect(m);
}

}  // namespace BooleanCgalCheck
