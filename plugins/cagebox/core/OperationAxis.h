#pragma once

#include "common/Vec.h"

namespace ZEL {
namespace CageModeling {

// The three-axis gizmo of the translate operation: an arrow per axis to
// move an element along, and a ring per axis to turn the frame about.
// Positions are cage coordinates; the scene node sets size before drawing.
class OperationAxis {
public:
    virtual ~OperationAxis();

    // Places the gizmo at point with axis 2 along normal; axes 0 and 1
    // follow from normal x (0,0,1) (world X and Y for a vertical normal).
    // Clears the selection.
    void setFrame(const Vec3& point, const Vec3& normal);

    // Takes the first arrow whose tip lies within 0.3 x size of the ray,
    // and the ring the ray meets nearest its circle (within 0.2 x size).
    // Stores the ray for the next drag. True when something was taken;
    // call clearSelection() first.
    bool hitTest(const Vec3& rayOrigin, const Vec3& rayDirection);

    // With an arrow taken: moves the gizmo along it by the ray's movement
    // since the last ray and returns the displacement. With a ring taken:
    // turns the other two axes by one degree steps and returns zero.
    Vec3 drag(const Vec3& rayOrigin, const Vec3& rayDirection);

    void moveOrigin(const Vec3& v) { origin += v; }
    void setVisible(bool on) { visible = on; }
    bool isVisible() const { return visible; }
    int selectedAxis() const { return selected; }
    // The taken arrow's axis, or zero.
    Vec3 selectedDirection() const;
    void clearSelection();

    // GL: arrows and rings, drawn over everything (when visible).
    void draw();

    // Radius of ring i.
    double ringRadius(int i) const;

    bool visible = false;
    Vec3 origin;
    Vec3 axes[3] = {Vec3(1.0, 0.0, 0.0), Vec3(0.0, 1.0, 0.0), Vec3(0.0, 0.0, 1.0)};
    double size = 0.5;
    Vec3 lastRayOrigin;
    Vec3 lastRayDirection;
    int selected = -1;
    int hoveredRing = -1;

private:
    Vec3 moveAlongAxis(const Vec3& rayOrigin, const Vec3& rayDirection);
    void turnByRing(const Vec3& rayOrigin, const Vec3& rayDirection);
};

}  // namespace CageModeling
}  // namespace ZEL
