#pragma once

namespace ZEL {

class QMesh;

namespace CageModeling {

// Removes faces from the cage, opening holes.
class DeleteCage {
public:
    virtual ~DeleteCage();

    // Deletes face f (with the vertices left without edges) and compacts
    // the cage (each freed slot takes the last live element). Refused when
    // a corner of f already on a hole has both of its edges in f shared
    // with other faces: the corner would join two separate holes. An index
    // outside the faces does nothing. Returns whether f was deleted.
    bool deleteFace(QMesh* cage, int f);
};

}  // namespace CageModeling
}  // namespace ZEL
