#pragma once

#include <QString>

namespace ZEL {

class OMesh;

// Writes a mesh file in the format of the path's suffix, compared without
// case: STL (ASCII), OBJ, PLY, OFF and OM ("omw" as OM). The file is made in
// memory and replaces the one at path only when all of it is on the disk
// (WholeFile): a failed write, a full disk among them, leaves an earlier
// file as it was. Faces are written as the mesh holds them; STL keeps only
// triangles, so triangulate first.
class MeshFileWriter {
public:
    // Writes mesh to path; with facetNormals the mesh's face normals go to
    // the file (STL), otherwise the format's default. Returns false for an
    // unknown suffix or a failed write, with the reason in error when given.
    // The mesh library's log is left as the caller set it.
    static bool write(const QString& path, const OMesh& mesh, bool facetNormals = false,
                      QString* error = nullptr);
};

}  // namespace ZEL
