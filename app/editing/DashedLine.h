#pragma once

#include "common/Vec.h"

#include <QList>
#include <QPair>

namespace ZEL {

// The dashes of a dashed line from a to b, each as its two ends: starting
// at a, a dash of length dash, then a gap of the same length, and again
// for as long as the line is longer than what is covered plus one dash. The
// first dash is always made, so a line shorter than a dash gets one dash of
// full length, reaching past b. A negative dash counts as 1; a zero dash, or
// a line shorter than 1e-6, makes none.
QList<QPair<Vec3, Vec3>> dashedLineSegments(const Vec3& a, const Vec3& b, double dash);

}  // namespace ZEL
