/*
 * Splits a segment into equal dash-and-gap pairs for drawing dashed lines.
 */
#include "app/editing/DashedLine.h"

namespace ZEL {

QList<QPair<Vec3, Vec3>> dashedLineSegments(const Vec3& a, const Vec3& b, double dash)
{
    QList<QPair<Vec3, Vec3>> dashes;
    if (dash < 0.0)
        dash = 1.0;
    // A zero dash would never advance.
    if (dash <= 0.0)
        return dashes;
    Vec3 dir = b - a;
    const double length = norm(dir);
    if (length < 1e-6)
        return dashes;
    dir.normalize();
    double covered = 0.0;
    do {
        dashes.append(qMakePair(a + dir * covered, a + dir * (covered + dash)));
        // For a 10 mm line with dash 2, the dashes are 0–2 and 4–6; covered is then 8, 10 > 10
        // fails, and 8–10 stays empty.
        covered += 2.0 * dash;
    } while (length > covered + dash);
    return dashes;
}

}  // namespace ZEL
