#pragma once

#include "plugins/lathe/curveeditor/Figure.h"

namespace ZEL {
namespace Curvalio {

// The polylines behind the figure kinds. The template curves are in unit
// coordinates with y upwards (the figures scale and place them); each
// generator clears its output first. Every template except the Strophoid
// ends on its first point.
namespace CurveGenerators {

// pi as the template curves use it (seven decimals).
constexpr double kPi7 = 3.1415926;

void astroid(CurvePoints& out);
// Four turns from r = startRadius; returns the outer radius.
double archimedesSpin(CurvePoints& out, double startRadius, double radiusPerDegree);
// Returns the half extents of the samples in halfX and halfY.
void butterfly(CurvePoints& out, double& halfX, double& halfY);
// Built in pixels from the rolling radius a and the fixed radius b.
void epicycloid(CurvePoints& out, double a, double b);
void hypocycloid(CurvePoints& out, double a, double b);
void fermatSpin(CurvePoints& out);
void heart(CurvePoints& out);
void lemniscate(CurvePoints& out, double a);
// Built in pixels.
void lissajous(CurvePoints& out, double halfWidth, double halfHeight, double xFrequency,
               double yFrequency, double phase);
void nephroid(CurvePoints& out);
// The pear y^2 = x^3 (2 - x) for x in [0, 2] (not yet shifted to the centre).
void pear(CurvePoints& out);
void rhodonea(CurvePoints& out);
// The strophoid lying along x (not yet turned upright); 121 points.
void strophoid(CurvePoints& out);
// Ellipse of 31 points inscribed in the box of p0 and p1, in pixels.
void ring(CurvePoints& out, const CurvePoint& p0, const CurvePoint& p1);
// Interpolating cubic B-spline through the points (consecutive points closer
// than 1e-7 count once): with three or more points 101 samples from the first
// to the last point; otherwise the points themselves. Empty input: false.
bool interpolatingSpline(const CurvePoints& points, CurvePoints& out);

}  // namespace CurveGenerators
}  // namespace Curvalio
}  // namespace ZEL
