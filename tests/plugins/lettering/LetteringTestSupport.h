#pragma once

#include "common/OMesh.h"

#include <QDir>
#include <QFont>
#include <QString>

#include <algorithm>
#include <cmath>

namespace LetteringTest {

struct Box {
    ZEL::Vec3 lo;
    ZEL::Vec3 hi;
    ZEL::Vec3 extent() const { return hi - lo; }
    ZEL::Vec3 centre() const { return (lo + hi) / 2.0; }
    double largest() const
    {
        const ZEL::Vec3 e = extent();
        return std::max({e.x(), e.y(), e.z()});
    }
};

inline Box boxOf(const ZEL::OMesh& mesh, int first = 0, int end = -1)
{
    Box b;
    if (end < 0)
        end = static_cast<int>(mesh.n_vertices());
    for (int i = first; i < end; ++i) {
        const ZEL::Vec3 p = mesh.vertexPoint(i);
        if (i == first) {
            b.lo = b.hi = p;
        } else {
            b.lo.minimize(p);
            b.hi.maximize(p);
        }
    }
    return b;
}

inline bool allFinite(const ZEL::OMesh& mesh)
{
    for (auto v : mesh.vertices()) {
        const ZEL::Vec3& p = mesh.point(v);
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z()))
            return false;
    }
    return true;
}

inline int boundaryEdges(const ZEL::OMesh& mesh)
{
    int n = 0;
    for (auto e : mesh.edges())
        n += mesh.is_boundary(e);
    return n;
}

// Runs with the application folder as the working directory, as the
// program does, and goes back afterwards.
class InAppFolder {
public:
    InAppFolder() : previous(QDir::currentPath()) { QDir::setCurrent(QStringLiteral(TARVO_APP_DIR)); }
    ~InAppFolder() { QDir::setCurrent(previous); }

private:
    QString previous;
};

// The font the tests letter with: a plain face every test machine has.
inline QFont plainFont()
{
    return QFont(QStringLiteral("DejaVu Sans"));
}

}  // namespace LetteringTest
