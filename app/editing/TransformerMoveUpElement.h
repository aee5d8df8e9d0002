#pragma once

#include "app/editing/TransformerElement.h"

#include <QList>

#include <vector>

namespace ZEL {

class Model3D;

// The vertical move arrow above (or, with a downward axis, below) the
// selection box: dragging it moves the selection along Z, read on the plane
// through the arrow that faces the camera. While hovered it shows the height
// of the selection's bottom above the bed. With snapping on, the distance
// moves in whole steps.
//
// Release hands back the transform record (kind move) of the drag.
class TransformerMoveUpElement : public TransformerElement {
public:
    TransformerMoveUpElement(ModelScene* scene, QObject* manager, Vec3 axis);
    ~TransformerMoveUpElement() override;

    void draw(bool onlyWhenHovered) override;
    void center(Vec3& out) override;
    void drag(int x, int y) override;
    void press(int x, int y, bool controlOnly) override;
    std::shared_ptr<OperationInfo> release() override;

    void setAdsorbEnabled(bool on) override { adsorbEnabled = on; }
    void setAdsorbStep(double step) override { adsorbStep = step; }

    Vec3 moveVector;
    Vec3 axis;
    QList<Model3D*> models;
    std::vector<Vec3> startTranslations;
    Vec3 startPoint;
    bool adsorbEnabled = false;
    double adsorbStep = 1.0;
    int stepCount = 0;

private:
    void drawHeight();
};

}  // namespace ZEL
