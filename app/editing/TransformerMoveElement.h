#pragma once

#include "app/editing/TransformerElement.h"

#include <QList>

#include <vector>

namespace ZEL {

class Model3D;

// The free move element: it has no handle of its own. The operation manager
// presses it when a press lands on a selected model, and the drag then
// moves the selection in a plane through the box centre: over the bed when
// the view is from above or below, otherwise in the vertical plane that
// faces the camera most. While dragging it draws the distances moved along
// the two axes of that plane. With snapping on, each of them is truncated
// to whole steps.
//
// Release hands back the transform record (kind move) of the drag.
class TransformerMoveElement : public TransformerElement {
public:
    // The drag planes.
    enum PlaneMode { Horizontal = 0, NormalY = 1, NormalX = 2 };

    TransformerMoveElement(ModelScene* scene, QObject* manager);
    ~TransformerMoveElement() override;

    void draw(bool onlyWhenHovered) override;
    void center(Vec3& out) override;
    void drag(int x, int y) override;
    void press(int x, int y, bool controlOnly) override;
    std::shared_ptr<OperationInfo> release() override;

    void setAdsorbEnabled(bool on) override { adsorbEnabled = on; }
    void setAdsorbStep(double step) override { adsorbStep = step; }

    Vec3 moveVector;
    std::vector<Vec3> startTranslations;
    QList<Model3D*> models;
    Vec3 startHit;
    Vec3 startPoint;
    int planeMode = Horizontal;
    Vec3 pressBoxMin;
    Vec3 pressBoxMax;
    bool adsorbEnabled = false;
    double adsorbStep = 1.0;
    Vec3i stepCounts;

private:
    // Index of the drag plane's normal axis.
    int normalAxis() const;
    // The mouse point on the drag plane; false when the ray misses it.
    bool dragPoint(int x, int y, Vec3& out) const;
    void drawOverlay();

    // The press found the drag plane; without it the drag moves nothing.
    bool startHitValid = false;
};

}  // namespace ZEL
