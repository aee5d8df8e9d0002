#pragma once

// Meshes put together from parts of other meshes (scaled, moved, turned
// inside out, some faces left out), for tests of what a mesh encloses.

#include "common/OMesh.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace TestMeshes {

struct Part {
    std::shared_ptr<ZEL::OMesh> mesh;
    ZEL::Vec3 offset;
    bool flipped = false;  // every face's corners in reverse order
    double scale = 1.0;
};

// The faces of every part in one mesh, each point scaled and then moved by
// the part's offset. keep, when set, chooses the faces by their centre (in
// the joined mesh's coordinates); the points of faces left out stay, unused.
inline std::shared_ptr<ZEL::OMesh> join(const std::vector<Part>& parts,
                                        const std::function<bool(const ZEL::Vec3&)>& keep = {})
{
    using ZEL::OMesh;
    auto out = std::make_shared<OMesh>();
    for (const Part& part : parts) {
        std::vector<OMesh::VertexHandle> map;
        for (const auto v : part.mesh->vertices())
            map.push_back(out->add_vertex(part.mesh->point(v) * part.scale + part.offset));
        for (const auto f : part.mesh->faces()) {
            std::vector<OMesh::VertexHandle> corners;
            ZEL::Vec3 centre;
            for (const auto v : part.mesh->fv_range(f)) {
                corners.push_back(map[v.idx()]);
                centre = centre + out->point(map[v.idx()]);
            }
            centre = centre * (1.0 / static_cast<double>(corners.size()));
            if (keep && !keep(centre))
                continue;
            if (part.flipped)
                std::reverse(corners.begin(), corners.end());
            out->add_face(corners);
        }
    }
    out->update_normals();
    return out;
}

}  // namespace TestMeshes
