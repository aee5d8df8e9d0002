#pragma once

#include "plugins/emboss/relief/MeshModel.h"

namespace ZEL {

// A flat plaque: the relief on one face of a slab. With the relief on top
// the slab stands on z = 0; at the bottom its flat face is z = base and the
// relief hangs below. Vertices: the grid, then 8 (the four picture corners
// again, then the four corners of the flat face).
class BiPlaneModel : public MeshModel {
public:
    using MeshModel::MeshModel;

    void buildTopology(int columns, int rows, bool outside) override;
    void computeHeights() override;
};

}  // namespace ZEL
