/*
 * Builds CGAL reference results for boolean operations on meshes. toCgal copies a ZEL::OMesh,
 * vertex by vertex and then face by face, into a CGAL surface mesh. compute corefines two such
 * meshes into their union, intersection or difference. volume and selfIntersects then measure the
 * result. CgalMesh keeps the CGAL mesh in a heap-allocated Data, and each copy duplicates it.
 */
#include "BooleanCgalCheck.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

#include <vector>

namespace BooleanCgalCheck {

namespace {
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;
}  // namespace

struct CgalMesh::Data {
    Mesh mesh;
};

CgalMesh::CgalMesh() : d(std::make_unique<Data>()) {}
CgalMesh::~CgalMesh() = default;
CgalMesh::CgalMesh(const CgalMesh& other) : d(std::make_unique<Data>(*other.d)) {}
CgalMesh& CgalMesh::operator=(const CgalMesh& other)
{
    if (this != &other)
        d = std::make_unique<Data>(*other.d);
    return *this;
}
// The moved-from object gets a fresh, empty Data, so its d is never null and later calls on it see
// an empty mesh.
CgalMesh::CgalMesh(CgalMesh&& other) noexcept : d(std::move(other.d))
{
    other.d = std::make_unique<Data>();
}
// Swapping leaves other holding this object's old mesh rather than an empty one.
CgalMesh& CgalMesh::operator=(CgalMesh&& other) noexcept
{
    std::swap(d, other.d);
    return *this;
}

std::size_t CgalMesh::number_of_faces() const
{
    return d->mesh.number_of_faces();
}

// A border halfedge has no face; 0 means the mesh is closed, while a closed triangle mesh missing
// one triangle gives 3.
int CgalMesh::borderHalfedges() const
{
    int n = 0;
    for (auto h : d->mesh.halfedges())
        if (d->mesh.is_border(h))
            ++n;
    return n;
}

CgalMesh toCgal(const ZEL::OMesh& m)
{
    CgalMesh result;
    Mesh& out = result.data().mesh;
    // v is looked up by OMesh vertex index, so it matches only while vertices() yields indices 0,
    // 1, 2 and so on in order.
    std::vector<Mesh::Vertex_index> v;
    v.reserve(m.n_vertices());
    for (auto vh : m.vertices()) {
        const ZEL::Vec3& p = m.point(vh);
        v.push_back(out.add_vertex(Kernel::Point_3(p.raw(0), p.raw(1), p.raw(2))));
    }
    for (auto fh : m.faces()) {
        std::vector<Mesh::Vertex_index> f;
        for (auto fv : m.fv_range(fh))
            f.push_back(v[static_cast<size_t>(fv.idx())]);
        // CGAL's add_face refuses a face that would break the mesh's connectivity and returns a
        // null face, so such faces drop out of the copy.
        out.add_face(f);
    }
    return result;
}

// Corefinement refines a and b in place, hence the non-const references; the bool is CGAL's report
// of whether the result could be built.
bool compute(CgalMesh& a, CgalMesh& b, Op op, CgalMesh& out)
{
    Mesh& ma = a.data().mesh;
    Mesh& mb = b.data().mesh;
    Mesh& mo = out.data().mesh;
    switch (op) {
    case Op::Union:
        return PMP::corefine_and_compute_union(ma, mb, mo);
    case Op::Intersection:
        return PMP::corefine_and_compute_intersection(ma, mb, mo);
    case Op::Difference:
        return PMP::corefine_and_compute_difference(ma, mb, mo);
    }
    // Not reached for the three enumerators.
    return false;
}

// Works on copies, so the caller's meshes stay untouched by corefinement.
bool reference(const ZEL::OMesh& a, const ZEL::OMesh& b, Op op, CgalMesh& out)
{
    CgalMesh ca = toCgal(a);
    CgalMesh cb = toCgal(b);
    return compute(ca, cb, op, out);
}

double volume(const CgalMesh& m)
{
    const Mesh& mesh = m.data().mesh;
    return mesh.number_of_faces() == 0 ? 0.0 : CGAL::to_double(PMP::volume(mesh));
}

bool selfIntersects(const CgalMesh& m)
{
    return PMP::does_self_intersect(m.data().mesh);
}

}  // namespace BooleanCgalCheck
