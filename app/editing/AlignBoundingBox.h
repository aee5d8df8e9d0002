#pragma once

#include "common/AABB.h"
#include "common/Vec.h"

#include <QList>
#include <QObject>
#include <QString>

namespace ZEL {

class ModelScene;

// Plane snapping of model drags. While snapping is on (mode 0) and the
// selected models are dragged, it looks along one axis, chosen by
// `planeName`, for the nearest box plane (maximum, minimum or centre) of an
// unselected visible model, or the coordinate plane through the origin, that
// lies within 2.0 of a box plane of the selection; it draws a translucent
// guide for it, and on release the operation manager moves the selection by
// the correction so that the two planes coincide.
//
// Plane names: "XY" searches planes of constant Z (axis 2), "YZ" planes of
// constant X (axis 0), "XZ" planes of constant Y (axis 1); an empty name
// searches nothing. The operation manager owns one, made with the scene and
// no parent object; `mode` and `planeName` are written directly by the
// manager and the move handles. GUI thread only.
class AlignBoundingBox : public QObject {
    Q_OBJECT

public:
    enum Mode { SnapOn = 0, SnapOff = 4 };

    // Furthest a plane may lie and still be snapped to.
    static constexpr double kSnapDistance = 2.0;
    // What planeDistance answers when it finds no plane.
    static constexpr double kNoPlane = 999.0;

    AlignBoundingBox(ModelScene* scene, QObject* parent = nullptr);

    // The box of every selected visible model of the scene (empty when
    // nothing is selected).
    AABB selectionBox() const;
    // [maximum corner, minimum corner, centre] of a non-empty box; empty
    // for an empty box.
    static QList<Vec3> keyPoints(const AABB& box);
    // p[a] - q[a] for the axis a of `planeName`, storing a in axis; 999 (and
    // axis untouched) when the plane name is empty or the distance is not
    // below 999.
    double planeDistance(const Vec3& p, const Vec3& q, int& axis) const;
    // Looks for the nearest plane within 2.0 (a plane touched exactly is no
    // snap). On success shows the guide, writes the move that makes the two
    // planes coincide into correction and returns true; otherwise leaves
    // correction untouched and returns false. False as well when nothing is
    // selected.
    bool snapToPlane(Vec3& correction);
    // Hides the guide (no snap point).
    void resetSnap();
    // Draws the guide; needs a current GL context.
    void draw();

    // 4 snapping off (at construction), 0 snapping on.
    int mode = SnapOff;
    ModelScene* scene = nullptr;
    // A point of the accepted plane; (10000, 0, 0) means no snap.
    Vec3 snapPoint{10000.0, 0.0, 0.0};
    // Axis of the accepted plane: -1 none, 0 X, 1 Y, 2 Z.
    int snapAxis = -1;
    // Box of the other model whose plane was accepted; its empty flag is the
    // guide's hidden state.
    AABB targetBox;
    // "", "XY", "YZ" or "XZ".
    QString planeName;
    // The accepted plane belongs to another model (true) or is the
    // coordinate plane through the origin (false).
    bool targetIsModel = false;

private:
    // Axis of planeName, or -1.
    int planeAxis() const;
};

}  // namespace ZEL
