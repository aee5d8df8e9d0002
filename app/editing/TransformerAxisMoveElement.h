#pragma once

#include "app/editing/TransformerElement.h"

#include <QList>

#include <vector>

namespace ZEL {

class Model3D;

// A move arrow beside the selection box along X or Y, level with the box's
// bottom. Dragging it moves the selection along its axis, read on the
// horizontal plane through the arrow (on the vertical plane facing the
// camera when the view is level). Seen along its axis it moves nothing.
// While the selection has moved it shows the distance. With snapping on,
// the distance moves in whole steps.
//
// Release hands back the transform record (kind move) of the drag.
class TransformerAxisMoveElement : public TransformerElement {
public:
    ~TransformerAxisMoveElement() override;

    void draw(bool onlyWhenHovered) override;
    void center(Vec3& out) override;
    void drag(int x, int y) override;
    void press(int x, int y, bool controlOnly) override;
    std::shared_ptr<OperationInfo> release() override;

    void setAdsorbEnabled(bool on) override { adsorbEnabled = on; }
    void setAdsorbStep(double step) override { adsorbStep = step; }

    Vec3 axis;
    Vec3 moveVector;
    QList<Model3D*> models;
    std::vector<Vec3> startTranslations;
    Vec3 startPoint;
    Vec3 labelStart;
    bool adsorbEnabled = false;
    double adsorbStep = 1.0;
    int stepCount = 0;

protected:
    // axisIndex is 0 for the X arrow and 1 for the Y arrow; axis tells the
    // arrow's side of the box (onPositiveSide).
    TransformerAxisMoveElement(ModelScene* scene, QObject* manager, const Vec3& axis,
                               int axisIndex);

    // Whether the arrow sits on the + side of the box along its axis, read
    // from `axis`.
    virtual bool onPositiveSide() const = 0;

private:
    // The mouse point on the drag plane; false when the ray misses it.
    bool dragPoint(int x, int y, Vec3& out) const;
    void drawDistance();

    const int axisIndex;
};

}  // namespace ZEL
