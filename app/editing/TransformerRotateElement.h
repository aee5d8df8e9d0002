#pragma once

#include "app/editing/TransformerElement.h"

namespace ZEL {

// A rotate handle: a curved double arrow near the bottom corner of the
// selection box nearest the viewer, turning the selection about the x, y or
// z axis through the box centre. Dragging turns the models in 15 degree
// steps while the mouse stays within the dial around the axis and in 0.1
// degree steps outside it; while hovered or dragged a dial with a degree
// scale, the swept sector and the angle is drawn around the axis.
//
// Release bakes the rotation into the meshes and hands back the transform
// record (kind rotate) of the drag.
class TransformerRotateElement : public TransformerElement {
public:
    TransformerRotateElement(ModelScene* scene, QObject* manager, const Vec3& axis);
    ~TransformerRotateElement() override;

    void draw(bool onlyWhenHovered) override;
    // The anchor of the grip.
    void center(Vec3& out) override;
    // The grip: a square of 0.024 times the camera distance in the ring
    // plane, with one corner on the anchor, opening away from the box.
    bool hitTest(const Vec3& rayOrigin, const Vec3& rayDirection) override;
    void drag(int x, int y) override;
    void press(int x, int y, bool controlOnly) override;
    std::shared_ptr<OperationInfo> release() override;

    // The dial angle (radians, in [0, 2 pi)) of the ring-plane direction w:
    // the nearest of the 15 degree steps (0.1 degree steps with fineSteps)
    // counted counter-clockwise about the axis from referenceDirection.
    double dialAngle(const Vec3& w) const;

    double totalAngle = 0.0;
    double startAngle = 0.0;
    double currentAngle = 0.0;
    Vec3 axis;
    int fineSteps = 0;
    Vec3 referenceDirection;
    Vec3 dragPoint;

private:
    Vec3 boxCenter() const { return (boxMin + boxMax) / 2.0; }
    // The point of the axis line through the box centre in the ring plane.
    Vec3 ringCenter();
    // Two unit vectors in the ring plane pointing from the box centre
    // towards the anchor's side.
    void outwardPair(Vec3& u, Vec3& v);
    void drawDial();

    // The box centre at press: the centre of rotation of the drag.
    Vec3 pivot;
};

}  // namespace ZEL
