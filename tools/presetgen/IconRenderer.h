#pragma once

#include "tools/presetgen/PresetMesh.h"

#include <QColor>
#include <QImage>

namespace PresetGen {

// Draws a mesh as a button picture: seen from the front right and above,
// without perspective, lit from the upper left, fitted into a square of
// `size` pixels on a transparent background.
QImage renderIcon(const Mesh& mesh, const QColor& colour, int size);

}  // namespace PresetGen
