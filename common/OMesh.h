#pragma once

#include "common/Vec.h"

#include <OpenMesh/Core/Mesh/PolyMesh_ArrayKernelT.hh>

#include <memory>

namespace ZEL {

// Mesh traits: points, normals, colours and texture coordinates are the
// program's own vector types.
struct ZELTraits : public OpenMesh::DefaultTraits {
    typedef Vec<3, double> Point;
    typedef Vec<3, double> Normal;
    typedef Vec<4, double> Color;
    typedef Vec<2, double> TexCoord2D;

    VertexAttributes(OpenMesh::Attributes::Normal | OpenMesh::Attributes::Color
                     | OpenMesh::Attributes::TexCoord2D | OpenMesh::Attributes::Status);
    HalfedgeAttributes(OpenMesh::Attributes::PrevHalfedge | OpenMesh::Attributes::Status);
    EdgeAttributes(OpenMesh::Attributes::Color | OpenMesh::Attributes::Status);
    FaceAttributes(OpenMesh::Attributes::Normal | OpenMesh::Attributes::Color
                   | OpenMesh::Attributes::Status);
};

// The polygon mesh of every model, file and plug-in result. Vertices and
// faces are addressed by index 0..n-1 outside the mesh library.
class OMesh : public OpenMesh::PolyMesh_ArrayKernelT<ZELTraits> {
public:
    using Base = OpenMesh::PolyMesh_ArrayKernelT<ZELTraits>;
    using Base::Base;

    // Centres the bounding box at the origin and scales uniformly so that
    // the largest extent equals size. An empty mesh, or one whose extent is
    // zero in every direction, is left unchanged. Normals are not updated.
    void fitToSize(double size);

    // Position of vertex i (0 <= i < n_vertices()).
    Vec3 vertexPoint(int i) const;

    // Vertex indices of the first three corners of face f, in winding
    // order (0 <= f < n_faces()).
    Vec<3, int> faceVertexIndices(int f) const;
};

using OMeshPtr = std::shared_ptr<OMesh>;

}  // namespace ZEL
