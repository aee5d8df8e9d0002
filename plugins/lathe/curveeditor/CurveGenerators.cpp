/*
 * Generates the sample polylines behind the figure kinds. Most templates sample one part of a
 * symmetric curve. appendMirrored then walks that part backwards or forwards with sign flips to
 * add the other parts, skipping shared end points so no point repeats. A final copy of the first
 * point closes the loop. interpolatingSpline instead builds chord-length knots, solves a
 * tridiagonal system for cubic B-spline control points and samples the result with deBoor.
 */
#include "plugins/lathe/curveeditor/CurveGenerators.h"

#include <QVector>

#include <cmath>

namespace ZEL {
namespace Curvalio {
namespace CurveGenerators {

namespace {

CurvePoint pt(double x, double y)
{
    return CurvePoint(x, y, 0.0);
}

// Rotates p about the origin by angle radians, counterclockwise with y upwards.
CurvePoint turned(const CurvePoint& p, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return pt(p.x() * c - p.y() * s, p.x() * s + p.y() * c);
}

// Appends half[from], half[from + step], ... half[to] with the signs applied.
void appendMirrored(CurvePoints& out, const CurvePoints& half, int from, int to, double sx, double sy)
{
    // Both ends are included, so from == to appends the single point half[from]. Indices must lie
    // inside half.
    const int step = from <= to ? 1 : -1;
    for (int i = from;; i += step) {
        out.append(pt(half[i].x() * sx, half[i].y() * sy));
        if (i == to)
            break;
    }
}

}  // namespace

void astroid(CurvePoints& out)
{
    out.clear();
    CurvePoints quarter;
    for (int k = 0; k <= 40; ++k) {
        const double t = k * (kPi7 / 80.0);
        quarter.append(pt(std::pow(std::cos(t), 3.0), std::pow(std::sin(t), 3.0)));
    }
    out = quarter;
    // Each mirrored leg starts one index in, so the shared axis point is not repeated. That gives
    // 41 + 40 + 40 + 39 points plus the closing copy, 161 in all.
    appendMirrored(out, quarter, 39, 0, -1, 1);
    appendMirrored(out, quarter, 1, 40, -1, -1);
    appendMirrored(out, quarter, 39, 1, 1, -1);
    out.append(out.first());
}

double archimedesSpin(CurvePoints& out, double startRadius, double radiusPerDegree)
{
    out.clear();
    // 145 samples at d = 0, 10, ... 1440. With startRadius 0 and radiusPerDegree 0.1, the last
    // radius and the return value are both 144.
    for (int d = 0; d <= 1440; d += 10) {
        const double angle = d * kPi7 / 180.0;
        const double r = d * radiusPerDegree + startRadius;
        out.append(pt(r * std::cos(angle), r * std::sin(angle)));
    }
    return 1440 * radiusPerDegree + startRadius;
}

void butterfly(CurvePoints& out, double& halfX, double& halfY)
{
    out.clear();
    double minX = 1000, minY = 1000, maxX = -1000, maxY = -1000;
    for (int k = 0; k <= 240; ++k) {
        const double t = k * 0.078539815;
        const double r = std::pow(2.718281828, std::cos(t)) - 2.0 * std::cos(4.0 * t) +
                         std::pow(std::sin(t / 12.0), 5.0);
        const CurvePoint p = pt(r * std::cos(t), r * std::sin(t));
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
        out.append(p);
    }
    // Half the width and height of the samples' bounding box. The points themselves are not
    // shifted to centre it.
    halfX = (maxX - minX) / 2.0;
    halfY = (maxY - minY) / 2.0;
}

void epicycloid(CurvePoints& out, double a, double b)
{
    out.clear();
    for (int k = 0; k < 80; ++k) {
        const double t = k * 0.078539815;
        // A zero rolling radius (a drag without width) collapses to the centre.
        const double inner = a != 0.0 ? (a + b) * t / a : 0.0;
        out.append(pt((a + b) * std::cos(t) - a * std::cos(inner),
                      (a + b) * std::sin(t) - a * std::sin(inner)));
    }
    out.append(out.first());
}

void hypocycloid(CurvePoints& out, double a, double b)
{
    out.clear();
    for (int k = 0; k < 80; ++k) {
        const double t = k * 0.078539815;
        const double inner = a != 0.0 ? (b - a) * t / a : 0.0;
        out.append(pt((b - a) * std::cos(t) + a * std::cos(inner),
                      (b - a) * std::sin(t) - a * std::sin(inner)));
    }
    out.append(out.first());
}

void fermatSpin(CurvePoints& out)
{
    out.clear();
    CurvePoints armOne, armTwo;
    // Starting at 10 degrees leaves the centre to the explicit (0, 0) below. Each arm gets 72
    // points.
    for (int d = 10; d <= 720; d += 10) {
        const double angle = d * kPi7 / 180.0;
        const double r = std::sqrt(angle);
        armOne.append(pt(r * std::cos(angle), r * std::sin(angle)));
        armTwo.append(pt(r * std::cos(angle + kPi7), r * std::sin(angle + kPi7)));
    }
    // Arm one runs from its outer end in to the centre, then arm two runs outwards: 72 + 1 + 72 =
    // 145 points.
    for (int i = armOne.size() - 1; i >= 0; --i)
        out.append(armOne[i]);
    out.append(pt(0, 0));
    out.append(armTwo);
}

void heart(CurvePoints& out)
{
    out.clear();
    CurvePoints upper{pt(0, 1)}, lower{pt(0, -1)};
    for (int i = 1; i <= 19; ++i) {
        const double x = 0.05 * i;
        const double p = std::pow(x, 2.0 / 3.0);
        const double s = std::sqrt(1.0 - x * x);
        upper.append(pt(x, p + s));
        lower.append(pt(x, p - s));
    }
    // right runs from (0, 1) along the upper arc to (1, 1), where the square root is 0. It then
    // comes back along the lower arc to (0, -1), giving 41 points.
    CurvePoints right = upper;
    right.append(pt(1, 1));
    for (int i = lower.size() - 1; i >= 0; --i)
        right.append(lower[i]);
    out = right;
    appendMirrored(out, right, 39, 1, -1, 1);
    out.append(out.first());
}

void lemniscate(CurvePoints& out, double a)
{
    out.clear();
    CurvePoints half;
    const double twoA2 = 2.0 * a * a;
    double lastR = 0.0;
    for (int i = 0; i <= 40; ++i) {
        const double theta = i * 0.009817476875;
        lastR = std::sqrt(std::cos(2.0 * theta) * twoA2);
        half.append(pt(lastR * std::cos(theta), lastR * std::sin(theta)));
    }
    const double bigR = lastR;
    // From here the radius falls in 40 equal steps to bigR / 40. Theta comes from inverting r^2 =
    // 2a^2 cos 2theta, so the inner part is sampled by radius instead of by angle.
    for (int i = 1; i <= 39; ++i) {
        const double r = bigR - i * bigR / 40.0;
        const double theta = std::acos(r * r / twoA2) / 2.0;
        half.append(pt(r * std::cos(theta), r * std::sin(theta)));
    }
    half.append(pt(0, 0));
    out = half;
    // half holds 81 points from (a sqrt 2, 0) to the origin. The legs reflect it through the
    // origin, across the y axis and across the x axis, each skipping its shared end. That gives
    // 321 points, and the curve passes the origin twice.
    appendMirrored(out, half, 79, 0, -1, -1);
    appendMirrored(out, half, 1, 80, -1, 1);
    appendMirrored(out, half, 79, 1, 1, -1);
    out.append(out.first());
}

void lissajous(CurvePoints& out, double halfWidth, double halfHeight, double xFrequency,
               double yFrequency, double phase)
{
    out.clear();
    for (int k = 0; k < 240; ++k) {
        // 240 steps of this size span 6.2831852, so t stops one step short and the closing copy
        // joins the ends.
        const double t = k * 0.026179938333333333;
        out.append(pt(halfWidth * std::sin(xFrequency * t), halfHeight * std::sin(yFrequency * t + phase)));
    }
    out.append(out.first());
}

void nephroid(CurvePoints& out)
{
    out.clear();
    CurvePoints upper;
    for (int k = 0; k < 80; ++k) {
        const double t = k * 0.0392699075;
        upper.append(pt(3 * std::cos(t) - std::cos(3 * t), 3 * std::sin(t) - std::sin(3 * t)));
    }
    out = upper;
    // Indices 78 down to 1 mirror below the axis, leaving out the last sample and the start point:
    // 80 + 78 + 1 = 159 points.
    appendMirrored(out, upper, 78, 1, 1, -1);
    out.append(out.first());
}

void pear(CurvePoints& out)
{
    out.clear();
    auto y = [](double x) { return std::sqrt(x * x * x * (2.0 - x)); };
    CurvePoints upper{pt(0, 0)};
    // The last 19 points use half the step, at x = 1.525 ... 1.975, where the curve drops steeply
    // to (2, 0).
    for (int i = 1; i <= 30; ++i)
        upper.append(pt(0.05 * i, y(0.05 * i)));
    for (int i = 1; i <= 19; ++i)
        upper.append(pt(1.5 + 0.025 * i, y(1.5 + 0.025 * i)));
    upper.append(pt(2, 0));
    out = upper;
    // upper has 51 points. Mirroring indices 49 to 1 and adding the closing copy gives 101.
    appendMirrored(out, upper, 49, 1, 1, -1);
    out.append(out.first());
}

void rhodonea(CurvePoints& out)
{
    out.clear();
    const double step = 0.015707963;
    auto petalPoint = [](double theta) {
        const double r = std::sin(5.0 * theta);
        return pt(r * std::cos(theta), r * std::sin(theta));
    };
    CurvePoints petal{pt(0, 0)};
    for (int i = 1; i <= 19; ++i)
        petal.append(petalPoint(i * step));
    petal.append(pt(std::cos(0.31415926), std::sin(0.31415926)));
    for (int i = 1; i <= 19; ++i)
        petal.append(petalPoint(0.31415926 + i * step));
    petal.append(pt(0, 0));
    out = petal;
    // Each turn rotates the petal in place by another 1.2 kPi7. The petals therefore lie at 0,
    // 1.2, 2.4, 3.6 and 4.8 kPi7, which are five directions 0.4 kPi7 apart. Skipping index 0, the
    // shared origin, gives 41 + 4 x 40 = 201 points.
    for (int turn = 0; turn < 4; ++turn) {
        for (CurvePoint& p : petal)
            p = turned(p, 1.2 * kPi7);
        for (int i = 1; i <= 40; ++i)
            out.append(petal[i]);
    }
}

void strophoid(CurvePoints& out)
{
    out.clear();
    auto y = [](double x) { return std::sqrt(x * x * (1.0 - x) / (1.0 + x)); };
    CurvePoints half;
    for (int i = 0; i < 20; ++i) {
        const double x = -0.7 + i * 0.7 / 20.0;
        half.append(pt(x, -y(x)));
    }
    half.append(pt(0, 0));
    for (int j = 1; j <= 20; ++j)
        half.append(pt(0.0375 * j, y(0.0375 * j)));
    for (int j = 1; j <= 19; ++j)
        half.append(pt(0.75 + 0.0125 * j, y(0.75 + 0.0125 * j)));
    half.append(pt(1, 0));
    out = half;
    // Mirrors across the x axis, leaving out only (1, 0): 61 + 60 = 121 points. Nothing closes
    // this curve.
    appendMirrored(out, half, 59, 0, 1, -1);
}

void ring(CurvePoints& out, const CurvePoint& p0, const CurvePoint& p1)
{
    out.clear();
    // dx and dy are the semi-axes, signed from the centre toward p1. For example, p0 (0, 0) and p1
    // (100, 50) give centre (50, 25), dx 50, dy 25 and a first point (100, 25).
    const CurvePoint c = (p0 + p1) / 2.0;
    const double dx = p1.x() - c.x();
    const double dy = p1.y() - c.y();
    for (int k = 0; k <= 30; ++k) {
        const double a = k * M_PI / 15.0;
        out.append(pt(c.x() + dx * std::cos(a), c.y() + dy * std::sin(a)));
    }
}

namespace {

// Cox-de Boor weight (x - t[a]) / (t[a+d] - t[a]), 0 outside [0, 1], outside
// the knot vector or across an empty knot span.
double weight(const QVector<double>& t, double x, int a, int d)
{
    if (x < -1e-7 || x > 1.0000001)
        return 0.0;
    if (a < 0 || a + d >= t.size())
        return 0.0;
    const double span = t[a + d] - t[a];
    if (std::fabs(span) < 1e-6)
        return 0.0;
    return (x - t[a]) / span;
}

CurvePoint deBoor(const QVector<double>& t, const QVector<CurvePoint>& d, double u)
{
    const int p = 3;
    int span = p;
    // Keeps the last knot interval with t[i] < u <= t[i + 1], within 1e-7. Repeated knots never
    // match, and u = 0 keeps the default span 3.
    for (int i = 0; i + 1 < t.size(); ++i)
        if (u > t[i] + 1e-7 && u <= t[i + 1] + 1e-7)
            span = i;
    // The clamp makes sure d[span - 3] through d[span] exist.
    span = std::max(p, std::min(span, d.size() - 1));
    CurvePoint w[p + 1];
    for (int j = 0; j <= p; ++j)
        w[j] = d[j + span - p];
    // The de Boor triangle: three rounds of blending neighbours, with alpha 0 over a zero-length
    // knot interval.
    for (int r = 1; r <= p; ++r) {
        for (int j = p; j >= r; --j) {
            const double lo = t[j + span - p];
            const double hi = t[j + 1 + span - r];
            const double alpha = std::fabs(hi - lo) < 1e-12 ? 0.0 : (u - lo) / (hi - lo);
            w[j] = w[j - 1] * (1.0 - alpha) + w[j] * alpha;
        }
    }
    return w[p];
}

}  // namespace

bool interpolatingSpline(const CurvePoints& points, CurvePoints& out)
{
    if (points.isEmpty())
        return false;
    CurvePoints data;
    // Each kept segment is longer than 1e-7, so total below is above 0.
    for (const CurvePoint& p : points)
        if (data.isEmpty() || (p - data.last()).length() > 1e-7)
            data.append(p);
    out.clear();
    const int n = data.size();
    if (n <= 2) {
        out = data;
        return true;
    }

    // Knots: four zeros, the normalised chord lengths of the inner points,
    // four ones.
    QVector<double> chord(n, 0.0);
    for (int j = 1; j < n; ++j)
        chord[j] = chord[j - 1] + (data[j] - data[j - 1]).length();
    const double total = chord[n - 1];
    QVector<double> t;
    t.reserve(n + 6);
    for (int i = 0; i < 4; ++i)
        t.append(0.0);
    // There are n + 6 knots for n + 2 control points. For example, (0, 0), (3, 4), (3, 8) give
    // chords 0, 5, 9 and knots 0, 0, 0, 0, 5/9, 1, 1, 1, 1. Data point j is then met at u = t[j +
    // 3].
    for (int j = 1; j <= n - 2; ++j)
        t.append(chord[j] / total);
    for (int i = 0; i < 4; ++i)
        t.append(1.0);

    // Row j holds N_j, N_j+1, N_j+2 at u_j = t[j+3]; the unknowns are D1..Dn
    // with D0 = D1 and Dn+1 = Dn folded into the first and last rows.
    QVector<double> lower(n), diag(n), upper(n);
    for (int j = 0; j < n; ++j) {
        const double u = t[j + 3];
        const double w22 = weight(t, u, j + 2, 2);
        const double q1 = 1.0 - w22, q2 = w22;
        const double w13 = weight(t, u, j + 1, 3);
        const double w23 = weight(t, u, j + 2, 3);
        lower[j] = (1.0 - w13) * q1;
        diag[j] = w13 * q1 + (1.0 - w23) * q2;
        upper[j] = w23 * q2;
    }
    // The folded end coefficients join the diagonal, so the system stays n by n.
    diag[0] += lower[0];
    lower[0] = 0.0;
    diag[n - 1] += upper[n - 1];
    upper[n - 1] = 0.0;

    CurvePoints rhs = data;
    // Forward elimination runs over the points as the right-hand side. A zero pivot gives m = 0
    // instead of a division.
    for (int j = 1; j < n; ++j) {
        const double m = diag[j - 1] != 0.0 ? lower[j] / diag[j - 1] : 0.0;
        diag[j] -= m * upper[j - 1];
        rhs[j] -= rhs[j - 1] * m;
    }
    QVector<CurvePoint> control(n);
    for (int j = n - 1; j >= 0; --j) {
        CurvePoint v = rhs[j];
        if (j + 1 < n)
            v -= control[j + 1] * upper[j];
        control[j] = diag[j] != 0.0 ? v / diag[j] : v;
    }
    control.prepend(control.first());
    control.append(control.last());

    out.reserve(101);
    // The ends are copied from the data, so the 101 samples start and end exactly on the first and
    // last points.
    out.append(data.first());
    for (int i = 1; i <= 99; ++i)
        out.append(deBoor(t, control, i / 100.0));
    out.append(data.last());
    return true;
}

}  // namespace CurveGenerators
}  // namespace Curvalio
}  // namespace ZEL
