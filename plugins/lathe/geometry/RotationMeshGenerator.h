#pragma once

#include "common/OMesh.h"
#include "plugins/triwrap/PlanarTypes.h"

#include <QObject>

#include <memory>

namespace ZEL {

// Revolves a closed profile a full turn about the Y axis into a closed tube.
class RotationMeshGenerator : public QObject {
    Q_OBJECT

public:
    explicit RotationMeshGenerator(QObject* parent = nullptr) : QObject(parent) {}

    // Appends to mesh R = 360 / trunc(step) rings (integer division) of the
    // profile's n points, ring r turned r times by A = 360 / R whole degrees
    // about (0, 1, 0), each turn applied to the previous ring; then two
    // triangles per point and ring joining each ring to the next (the last
    // ring to the first) and each point to the next (the last to the first),
    // and updates the normals. Ring r's point j is vertex
    // base + r n + j, base being the vertex count before the call. A single
    // ring (step 181 or more) adds its vertices and no faces.
    //
    // False, with the mesh untouched, for fewer than two profile points, a
    // null mesh, or a step whose whole degrees are not 1 to 360.
    bool generate(PointList profile, std::shared_ptr<OMesh>& mesh, double step);
};

}  // namespace ZEL
