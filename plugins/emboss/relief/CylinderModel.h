#pragma once

#include "plugins/emboss/relief/MeshModel.h"

#include <vector>

namespace ZEL {

// A round cup whose wall carries the relief on its outer face (open at the
// top) or on its inner face. The picture's width is the circumference at
// radius width / (2 pi); the floor is 5 tenths thick.
//
// Vertices: the grid, then ring A (120), centre A, ring B (120), ring C
// (120), centre C.
class CylinderModel : public MeshModel {
public:
    using MeshModel::MeshModel;

    // Fills the angle tables, then builds as the base does.
    void build() override;
    void buildTopology(int columns, int rows, bool outside) override;
    void computeHeights() override;

    // Points on each end ring.
    int capSegments = 120;
    // columns wall angles, then capSegments ring angles.
    std::vector<double> cosTable;
    std::vector<double> sinTable;

private:
    // Joins the picture row starting at rowStart to a ring starting at
    // ringStart, ring point h(f) = int(f * 120 / W) following column f. When
    // the ring advances by more than one step between two columns, or has
    // not reached its last point before the seam, each skipped ring step
    // gets its own triangle to the same row vertex, so the band has no
    // holes for narrow pictures.
    void addBands(int w, int n, bool outside);
};

}  // namespace ZEL
