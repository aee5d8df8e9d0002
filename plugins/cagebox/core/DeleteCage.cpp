/*
 * Deletes one cage face after checking that no boundary corner of it would end up touching two
 * holes, then compacts the mesh.
 */
#include "plugins/cagebox/core/DeleteCage.h"

#include "plugins/cagebox/core/QMesh.h"

namespace ZEL {
namespace CageModeling {

using FH = QMesh::FaceHandle;

DeleteCage::~DeleteCage() = default;

bool DeleteCage::deleteFace(QMesh* cage, int f)
{
    if (!cage || f < 0 || f >= static_cast<int>(cage->n_faces()))
        return false;
    const FH face(f);
    for (auto v : cage->fv_range(face)) {
        if (!cage->is_boundary(v))
            continue;
        // Counts the edges of f at v that have faces on both sides; when a boundary corner has two
        // of them, deleting f opens a second hole at that corner.
        int inner = 0;
        for (auto h : cage->voh_range(v)) {
            const bool ofFace = cage->face_handle(h) == face
                                || cage->face_handle(cage->opposite_halfedge_handle(h)) == face;
            if (ofFace && !cage->is_boundary(cage->edge_handle(h)))
                ++inner;
        }
        if (inner == 2)
            return false;
    }
    cage->delete_face(face, true);
    cage->collectNotedGarbage();
    return true;
}

}  // namespace CageModeling
}  // namespace ZEL
