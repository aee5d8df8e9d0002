#pragma once

#include "app/editing/TransformerElement.h"

#include <QList>

#include <vector>

namespace ZEL {

class Model3D;

// One of the nine scale handles on the bottom of the selection box: four
// side handles in the middle of the bottom edges (scale along their axis),
// four corner handles (scale x, y and z alike by the smaller of the two
// ratios) and the top handle in the middle of the top face (scale z). The
// point opposite the handle stays in place. Dragged sizes never fall below
// 0.1 mm, so a drag never mirrors; a selection without size along a scaled
// axis cannot be scaled by that handle at all. With snapping on, the
// dragged size moves in whole steps.
//
// Release bakes the scale into the meshes and hands back the transform
// record (kind scale) of the drag.
class TransformerScaleElment : public TransformerElement {
public:
    // A side or top handle on direction d, drawn with color inside.
    TransformerScaleElment(ModelScene* scene, QObject* manager, const Vec3& d, const Vec4& color);
    // A corner handle on the directions d1 and d2, white inside.
    TransformerScaleElment(ModelScene* scene, QObject* manager, const Vec3& d1, const Vec3& d2);
    ~TransformerScaleElment() override;

    void draw(bool onlyWhenHovered) override;
    void center(Vec3& out) override;
    void drag(int x, int y) override;
    void press(int x, int y, bool controlOnly) override;
    std::shared_ptr<OperationInfo> release() override;

    void setAdsorbEnabled(bool on) override { adsorbEnabled = on; }
    void setAdsorbStep(double step) override { adsorbStep = step; }

    // True while the pressed drag is refused: the selection has no size
    // along an axis the handle divides by.
    bool isRefused() const { return refused; }

    // The unit r of the handle's look: 0.16 of the handle size at its
    // anchor (0.8 of that for a side handle), never under 0.1 mm. The
    // handle is a black sphere of radius 2r under a coloured one of 1.6r.
    double discRadius();

    QList<Model3D*> models;
    std::vector<Vec3> startScales;
    std::vector<Vec3> startTranslations;
    Vec3 lever;
    Vec3 factors;
    double minFactor = 0.0;
    Vec3 fixedPoint;
    bool adsorbEnabled = false;
    double adsorbStep = 1.0;
    Vec3i stepCounts;
    std::vector<int> stepAxes;
    std::vector<Vec3> directions;
    int kind = 0;
    Vec4 color;

private:
    void computeKind();
    bool isTopHandle() const { return kind == 8; }
    bool isSideHandle() const { return kind <= 3; }
    // The mouse point on the handle's drag plane; false when the ray misses.
    bool dragPoint(int x, int y, Vec3& out) const;
    // Snapping of this drag: on with a usable step at press.
    bool snapping() const { return dragSnaps; }
    void applyFactors();
    void drawLabels();

    bool refused = false;
    // Snapping as it stood at press; a change takes effect at the next one.
    bool dragSnaps = false;
    double dragStep = 1.0;
};

}  // namespace ZEL
