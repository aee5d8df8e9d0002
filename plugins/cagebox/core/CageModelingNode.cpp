#include "plugins/cagebox/core/CageModelingNode.h"

#include "plugins/cagebox/core/OperationAxis.h"
#include "plugins/cagebox/core/QMesh.h"

namespace ZEL {
namespace SceneGraph {

CageModelingNode::CageModelingNode()
    : axis(std::make_shared<CageModeling::OperationAxis>()), cage(std::make_shared<QMesh>()),
      surface(std::make_shared<QMesh>())
{
    // The surface is only drawn and handed over (with normals that
    // centreAndScaleSurface computes): it keeps no status bits, normals or
    // scratch maps before.
    surface->keepGeometryOnly();
}

CageModelingNode::~CageModelingNode()
{
    // The operations reach into this node (gizmo, markers) when they go:
    // let them go while it is whole.
    removeEventHandlers(QStringLiteral("OperationEventHandler"));
}

QString CageModelingNode::nodeName() const
{
    return tr("CageModelingNode");
}

void CageModelingNode::setHoverPoint(const Vec3& point, int index)
{
    hoverPoint = point;
    hoverIndex = index;
}

void CageModelingNode::setMarker(const Vec3& point, bool shown)
{
    markerPoint = point;
    markerShown = shown;
}

void CageModelingNode::setPickCentres(const QList<Vec3>& centres)
{
    pickCentres = centres;
}

void CageModelingNode::setDepthFlag(bool on)
{
    depthFlag = on;
}

std::shared_ptr<QMesh> CageModelingNode::centreAndScaleSurface(double factor)
{
    QMesh& mesh = *surface;
    bool first = true;
    Vec3 lower;
    Vec3 upper;
    for (auto v : mesh.vertices()) {
        const Vec3& p = mesh.point(v);
        if (first) {
            lower = upper = p;
            first = false;
        } else {
            lower.minimize(p);
            upper.maximize(p);
        }
    }
    const Vec3 centre = (lower + upper) * 0.5;
    if (!(factor > 0.0))
        factor = 1.0;
    for (auto v : mesh.vertices())
        mesh.set_point(v, (mesh.point(v) - centre) * factor);
    mesh.updateNormalsAsOpenMesh();
    return surface;
}

}  // namespace SceneGraph
}  // namespace ZEL
