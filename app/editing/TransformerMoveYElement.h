#pragma once

#include "app/editing/TransformerElement.h"

#include <QList>

#include <vector>

namespace ZEL {

class Model3D;

// The Y move arrow beside the selection box, level with its bottom: on the
// -Y side with a negative axis, otherwise the +Y side. Dragging it moves the
// selection along Y, read on the horizontal plane through the arrow (on the
// vertical plane facing the camera when the view is level). Seen along Y it
// moves nothing. While the selection has moved it shows the distance. With
// snapping on, the distance moves in whole steps.
//
// Release hands back the transform record (kind move) of the drag.
class TransformerMoveYElement : public TransformerElement {
public:
    TransformerMoveYElement(ModelScene* scene, QObject* manager, const Vec3& axis);
    ~TransformerMoveYElement() override;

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

private:
    // The mouse point on the drag plane; false when the ray misses it.
    bool dragPoint(int x, int y, Vec3& out) const;
    void drawDistance();
};

}  // namespace ZEL
