/*
 * Loads a mesh for the unfold window, refuses one with no extent and brings the rest to a common
 * size.
 */
#include "plugins/unfold/unfolder/PaperMeshFile.h"

#include "common/OMesh.h"
#include "common/meshfile/MeshFileReader.h"

#include <algorithm>

namespace ZEL {

namespace {

// Largest side of the axis-aligned box around all vertices; 0 for a mesh without vertices.
double largestExtent(const OMesh& mesh)
{
    const int n = static_cast<int>(mesh.n_vertices());
    if (n == 0)
        return 0.0;
    Vec3 lower = mesh.point(OMesh::VertexHandle(0));
    Vec3 upper = lower;
    for (int i = 1; i < n; ++i) {
        lower.minimize(mesh.point(OMesh::VertexHandle(i)));
        upper.maximize(mesh.point(OMesh::VertexHandle(i)));
    }
    const Vec3 size = upper - lower;
    return std::max({size.raw(0), size.raw(1), size.raw(2)});
}

}  // namespace

ReadProblem::Kind loadPaperMesh(const QString& path, OMesh& mesh)
{
    ReadProblem::Kind problem = ReadProblem::None;
    if (!MeshFileReader::read(path, mesh, &problem))
        return problem;
    // Written as !(> 0) so that a NaN extent is refused along with zero.
    if (!(largestExtent(mesh) > 0.0)) {
        mesh.clear();
        return ReadProblem::NoFaces;
    }
    mesh.fitToSize(kPaperModelSize);
    return ReadProblem::None;
}

}  // namespace ZEL
