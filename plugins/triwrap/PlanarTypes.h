#pragma once

#include "common/Vec.h"

#include <QList>
#include <QPair>
#include <QVector>

namespace ZEL {

// Point and index lists of the planar geometry kit. Contiguous vectors:
// outlines and triangulations run to tens of thousands of entries and are
// handed to the mesher as plain arrays.
using PointList = QVector<Vec3>;
using SegmentList = QVector<QPair<int, int>>;
using TriangleList = QVector<Vec3i>;

// A closed outline: its last point joins its first.
using Outline = QVector<Vec3>;
using OutlineList = QList<Outline>;

}  // namespace ZEL
