#pragma once

#include "common/AABB.h"
#include "common/OMesh.h"

#include <vector>

namespace ZEL {

// The vertex data of a model's six OpenGL buffers, computed from its mesh
// without touching OpenGL. Everything is single precision, tightly packed,
// in model coordinates.
//
// Faces are taken in index order, each as the triangle of the from-vertices
// of its first three halfedges (h0, next(h0), next(next(h0))): three
// corners per face. Per corner: position (3 floats), flat normal = the
// face's stored normal (3), crease normal = the crease-aware corner normal
// at kFeatureAngle, or the face normal where that is shorter than 1e-6 (3),
// smooth normal = the vertex's stored normal (3), texture coordinate = the
// vertex's stored 2D coordinate (2). The edge array holds the two end points
// (6 floats) of every entry of the feature-edge list, in list order.
struct ModelBufferData {
    static constexpr double kFeatureAngle = 60.0;

    std::vector<float> positions;
    std::vector<float> flatNormals;
    std::vector<float> creaseNormals;
    std::vector<float> smoothNormals;
    std::vector<float> texCoords;
    std::vector<float> edges;
    int edgeCount = 0;
    // Box of the mesh's vertices: it holds every corner of the arrays.
    AABB bounds;
    // OutwardShells::check of the mesh: seen from outside, the triangles
    // that face away from the eye never show.
    bool outwardShells = false;

    // Number of triangle corners (3 per face).
    int cornerCount() const { return static_cast<int>(positions.size() / 3); }
    bool empty() const { return positions.empty(); }

    // Builds the arrays for mesh. A mesh without faces gives empty arrays.
    static ModelBufferData build(const OMesh& mesh);

    // Where buildInto writes the per-corner arrays: each has room for
    // 3 * n_faces corners (9 floats a face, 6 for the texture coordinates),
    // for instance the mapped storage of the buffers themselves, so that the
    // data is written once and never copied. A null array is left out (and
    // its work with it: without crease normals the feature-edge walk only
    // finds the edges).
    struct CornerArrays {
        float* positions = nullptr;
        float* flatNormals = nullptr;
        float* creaseNormals = nullptr;
        float* smoothNormals = nullptr;
        float* texCoords = nullptr;
    };
    // Writes the same per-corner values as build() into the arrays of out
    // that are set and gives back the rest: the edge array, edgeCount,
    // bounds and outwardShells, with the per-corner vectors left empty. Ranges of faces are
    // written on a few threads (parallelRanges), each face's corners by one.
    static ModelBufferData buildInto(const OMesh& mesh, const CornerArrays& out);

    // buildInto() in two parts that only read the mesh, so they may run at
    // the same time on different threads: fillCorners() writes the
    // per-corner arrays of out that are set, and buildEdges() gives back
    // the edge array, edgeCount, bounds and outwardShells. Together they give what
    // buildInto() gives, except for crease normals: fillCorners() leaves
    // the face normals there, which only buildInto()'s walk refines.
    static void fillCorners(const OMesh& mesh, const CornerArrays& out);
    static ModelBufferData buildEdges(const OMesh& mesh);
};

}  // namespace ZEL
