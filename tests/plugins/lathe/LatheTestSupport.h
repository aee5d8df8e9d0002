/*
 * Shared helpers for the lathe tests: short builders for curve points and vase figure records, a
 * bounding box taken over every vertex of a mesh, and a scope guard that switches the working
 * directory to the application folder and restores the previous one when destroyed.
 */
#pragma once

#include "common/AABB.h"
#include "common/OMesh.h"
#include "plugins/lathe/VaseDesign.h"

#include <QDir>

namespace LatheTest {

// The z coordinate is fixed at 0, so points built here compare equal to the points a design list
// reads back.
inline ZEL::Curvalio::CurvePoint pt(double x, double y)
{
    return ZEL::Curvalio::CurvePoint(x, y, 0.0);
}

inline ZEL::AABB boxOf(const ZEL::OMesh& mesh)
{
    ZEL::AABB box;
    for (auto v : mesh.vertices())
        box.extendPoint(mesh.point(v));
    return box;
}

// pressSide defaults to 1, the value the left-of-centre strokes in these tests use.
inline ZEL::Plugins::VaseFigureRecord figure(int type, ZEL::Curvalio::CurvePoints points,
                                             int closed, int pressSide = 1)
{
    ZEL::Plugins::VaseFigureRecord f;
    f.typeId = type;
    f.points = points;
    f.closed = closed;
    f.pressSide = pressSide;
    return f;
}

// Makes the application folder the working directory while it lives.
class AppDirScope {
public:
    AppDirScope() : saved(QDir::currentPath()) { QDir::setCurrent(QStringLiteral(TARVO_APP_DIR)); }
    ~AppDirScope() { QDir::setCurrent(saved); }

private:
    QString saved;
};

}  // namespace LatheTest
