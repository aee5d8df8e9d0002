#pragma once

#include "common/OMesh.h"

#include <functional>
#include <memory>

namespace ZEL {

// The exact path of the boolean engine. Both surfaces are cut along the
// curve where they cross; every point of that curve is computed once and
// shared by the pieces on both sides, so the cut faces of the two meshes
// meet corner to corner. The pieces on the wanted side of the other mesh
// are then joined through the shared corners: the result is closed and
// consistently oriented by its construction, with no welding tolerance.
//
// It takes only pairs it can decide without doubt: both meshes closed and
// enclosing a positive volume (faces of more than three corners are fanned
// into triangles), and crossing each other cleanly, with no corner of one
// on (or within rounding of) the plane of a triangle of the other that it
// meets, no coplanar faces, no shared edges. One kind of contact is
// taken: faces of both in common planes all facing one way (two models
// standing on the bed), where b is moved out through those planes by 1e-7
// of the size of the scene before it is cut. Any other pair is refused,
// untouched, and the caller uses its general engine for it.
class MeshCorefinement {
public:
    enum class Operation { Union, Intersection, Difference };
    enum class Status { Done, Refused, Cancelled };

    // Called now and then with the part done (0 to 1); returns false to stop.
    using Progress = std::function<bool(double)>;

    // a combined with b. On Done, out holds the result (no faces when
    // nothing is left); otherwise out is left as it was. The operands are
    // only read.
    static Status combine(const OMesh& a, const OMesh& b, Operation operation,
                          std::shared_ptr<OMesh>& out, const Progress& progress);
};

}  // namespace ZEL
