#pragma once

#include "common/meshfile/ReadProblem.h"

#include <QString>

namespace ZEL {

class OMesh;

// The model size of the unfold window: the largest extent of every mesh it
// loads.
constexpr double kPaperModelSize = 100.0;

// Reads a mesh file for unfolding through the program's checked reading
// (MeshFileReader), then moves the centre of its bounding box to the origin
// and scales it to a largest extent of kPaperModelSize. A file that cannot
// be read leaves mesh empty; so does one whose vertices all lie at one point
// (reported as NoFaces: it has no face of any size). Returns why it failed,
// or ReadProblem::None.
ReadProblem::Kind loadPaperMesh(const QString& path, OMesh& mesh);

}  // namespace ZEL
