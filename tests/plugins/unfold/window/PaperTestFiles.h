#pragma once

#include "common/OMesh.h"

#include <QString>

// Small mesh files for the unfold window tests, written into a fresh folder.
namespace PaperTestFiles {

// Writes text into a new file named name; returns its path.
QString write(const QString& name, const QByteArray& text);

// An ASCII STL box of 12 triangles from lower to lower + size on every axis.
QByteArray boxStl(double lower, double size);

// Largest extent and centre of the mesh's bounding box.
struct Box {
    double extent;
    ZEL::Vec3 centre;
};
Box boxOf(const ZEL::OMesh& mesh);

}  // namespace PaperTestFiles
