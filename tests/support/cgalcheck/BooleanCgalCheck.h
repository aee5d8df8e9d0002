#pragma once

// Boolean results beside CGAL's corefinement booleans, for the boolean
// tests and the boolean bench. CGAL is compiled into one source of its own
// (BooleanCgalCheck.cpp, library tarvo_cgalcheck), so that its templates are
// instantiated once for every program that compares with it, not again in
// each source that does.

#include "common/OMesh.h"

#include <cstddef>
#include <memory>

namespace BooleanCgalCheck {

enum class Op { Union, Intersection, Difference };

// A CGAL surface mesh (Surface_mesh on the Epick kernel), held whole;
// copies are deep.
class CgalMesh {
public:
    CgalMesh();
    ~CgalMesh();
    CgalMesh(const CgalMesh& other);
    CgalMesh& operator=(const CgalMesh& other);
    CgalMesh(CgalMesh&& other) noexcept;
    CgalMesh& operator=(CgalMesh&& other) noexcept;

    std::size_t number_of_faces() const;
    // Halfedges on the mesh's border (none for a closed mesh).
    int borderHalfedges() const;

    struct Data;
    Data& data() const { return *d; }

private:
    std::unique_ptr<Data> d;
};

CgalMesh toCgal(const ZEL::OMesh& m);

// CGAL's result of the operation; corefinement refines a and b in place.
// False when it refuses them.
bool compute(CgalMesh& a, CgalMesh& b, Op op, CgalMesh& out);

// CGAL's result of the operation on copies of the operands.
bool reference(const ZEL::OMesh& a, const ZEL::OMesh& b, Op op, CgalMesh& out);

// The enclosed volume (0 for a mesh without faces).
double volume(const CgalMesh& m);

// Whether any two faces cross (CGAL's exact test).
bool selfIntersects(const CgalMesh& m);

}  // namespace BooleanCgalCheck
