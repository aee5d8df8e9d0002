#pragma once

#include "common/Vec.h"
#include "plugins/scenegraph/SceneGraphNode.h"

#include <QList>

#include <memory>

namespace ZEL {

class QMesh;

namespace CageModeling {
class OperationAxis;
}

namespace SceneGraph {

// The scene node of the cage dialog: owns the editable cage, its
// subdivided surface and the translate gizmo, and shows them with the
// marker points the operations set. The operations mark picked cage
// elements with the mesh's selected status bit; the node only shows it.
class CageModelingNode : public SceneGraphNode {
    Q_OBJECT

public:
    CageModelingNode();
    ~CageModelingNode() override;

    // The surface, the world axes, the gizmo, the cage (wireframe,
    // selection, translucent faces), the ruler points, the hover point and
    // the marker.
    void draw() override;
    // The surface, each face fanned from its first corner and pushed 3e-5
    // along its stored normal (a surface being edited stores none).
    void drawOverlay() override;
    virtual QString nodeName() const;

    void drawAxes();
    void drawCage();
    void drawPickCentres();
    void drawHoverPoint();

    // The point is shown while index >= -1; -2 hides it.
    void setHoverPoint(const Vec3& point, int index);
    void setMarker(const Vec3& point, bool shown);
    void setPickCentres(const QList<Vec3>& centres);
    void setDepthFlag(bool on);

    // Moves the surface's box centre to the origin and scales it by factor
    // (<= 0 counts as 1), recomputes its normals, returns the surface.
    // The surface keeps geometry only (QMesh::keepGeometryOnly): no face
    // normals before this, no status bits, no scratch maps.
    std::shared_ptr<QMesh> centreAndScaleSurface(double factor);

    float selectedFaceColor[4] = {1.0f, 0.3f, 0.3f, 0.3f};
    Vec3 hoverPoint;
    int hoverIndex = -2;
    Vec3 markerPoint;
    bool markerShown = false;
    QList<Vec3> pickCentres;
    std::shared_ptr<CageModeling::OperationAxis> axis;
    std::shared_ptr<QMesh> cage;
    std::shared_ptr<QMesh> surface;
    bool depthFlag = true;
};

}  // namespace SceneGraph
}  // namespace ZEL
