#pragma once

namespace ZEL {
namespace CageModeling {

// One step of a cage design, replayed on the cage the steps before it made.
// element is a raw index (face, edge or vertex by pickType) into that cage.
struct CageOperationRecord {
    enum Type { Extrude = 0, Translate = 1, Smooth = 2, Split = 3, Delete = 4, Merge = 5 };

    int type = Extrude;
    // Extrude: 0 extrude in place, 1 move the new face by (x, y, z);
    // smooth, merge: a flag (non-zero true); split: 1 ordinary, -1 free
    // split with two points; translate, delete: 0.
    int mode = 0;
    // 1 face, 2 edge, 4 vertex.
    int pickType = 1;
    int element = -1;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // Smooth: the state to set; split: the split parameter.
    double value = 0.0;

    bool isFreeSplit() const { return type == Split && mode < 0; }
};

}  // namespace CageModeling
}  // namespace ZEL
