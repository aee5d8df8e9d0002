#pragma once

#include "common/OMesh.h"

#include <memory>

namespace ZEL {

// A new, empty mesh for a computed surface that has no appearance of its
// own: it keeps points, connectivity, face and vertex normals and status,
// and releases the colour and texture coordinate properties every mesh
// starts with (vertex, edge and face colours, vertex texture coordinates).
// On a large result those arrays are more than half of the mesh's memory
// and would only hold defaults. Code reading them checks has_*() first; a
// caller that wants them calls request_*() on the mesh, which sizes them
// to its elements.
inline std::shared_ptr<OMesh> makeGeometryOnlyMesh()
{
    auto mesh = std::make_shared<OMesh>();
    mesh->release_vertex_colors();
    mesh->release_vertex_texcoords2D();
    mesh->release_edge_colors();
    mesh->release_face_colors();
    return mesh;
}

}  // namespace ZEL
