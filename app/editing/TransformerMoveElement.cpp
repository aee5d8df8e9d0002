/*
 * The free-move handle sits at the box centre and draws itself only during its own drag. Press
 * captures the selection and start translations and picks a drag plane from the view: horizontal,
 * or a vertical plane facing X or Y. It also records where the pick ray meets that plane through
 * the box centre. Each drag step measures the new hit against that start hit, drops the part along
 * the plane normal, optionally snaps the rest to whole steps, and moves the models from their
 * starts. Release records the move for the current selection, and draw shows the two in-plane
 * parts as dimension arrows.
 */
#include <GL/glew.h>

#include "app/editing/TransformerMoveElement.h"

#include "app/editing/GlVertex.h"
#include "app/editing/TransformerInfo.h"
#include "app/model/Model3D.h"
#include "app/view/ModelScene.h"
#include "common/view/Camera.h"

#include <QString>

#include <cmath>

namespace ZEL {

TransformerMoveElement::TransformerMoveElement(ModelScene* scene, QObject* manager)
    : TransformerElement(scene, manager)
{
    setType(FreeMove);
}

TransformerMoveElement::~TransformerMoveElement() = default;

void TransformerMoveElement::center(Vec3& out)
{
    out = (boxMin + boxMax) / 2.0;
}

int TransformerMoveElement::normalAxis() const
{
    // NormalY gives normal axis 1, NormalX gives 0, and anything else (horizontal) gives 2.
    switch (planeMode) {
    case NormalY:
        return 1;
    case NormalX:
        return 0;
    default:
        return 2;
    }
}

bool TransformerMoveElement::dragPoint(int x, int y, Vec3& out) const
{
    // The plane passes through the box centre at press, with its normal along normalAxis.
    return mousePoint(x, y, startPoint, unitVector(normalAxis()), out);
}

void TransformerMoveElement::press(int x, int y, bool controlOnly)
{
    TransformerElement::press(x, y, controlOnly);
    models = scene ? scene->getModels(true) : QList<Model3D*>();
    startTranslations.clear();
    for (Model3D* m : models)
        startTranslations.push_back(m->translation);

    // From above or below the models move over the bed, from the side in
    // the vertical plane that faces the camera most.
    const Vec3 view =
        scene && scene->camera ? scene->camera->viewDirection() : Vec3(0.0, 0.0, 1.0);
    const double vx = std::fabs(view.raw(0));
    const double vy = std::fabs(view.raw(1));
    const double vz = std::fabs(view.raw(2));
    // Example: view (0.6, 0.7, 0.2) has |z| not above 0.3, and |y| beats both others, so the plane
    // is NormalY.
    if (vz > 0.3)
        planeMode = Horizontal;
    else if (vy > vz && vy > vx)
        planeMode = NormalY;
    else
        planeMode = NormalX;

    startPoint = (boxMin + boxMax) / 2.0;
    // When false (no camera, or the ray misses), drag does nothing until the next press.
    startHitValid = scene && scene->camera && dragPoint(x, y, startHit);
    moveVector = Vec3();
    // Forced on so draw shows the overlay throughout the drag; release clears it.
    hovered = true;
    // The overlay measures from the press-time box.
    pressBoxMin = boxMin;
    pressBoxMax = boxMax;
    if (adsorbEnabled)
        stepCounts = Vec3i(0, 0, 0);
}

void TransformerMoveElement::drag(int x, int y)
{
    if (!startHitValid)
        return;  // no start point on the drag plane: nothing to measure from
    Vec3 d;
    if (!dragPoint(x, y, d))
        return;  // the ray misses the drag plane: this step is skipped
    moveVector = d - startHit;
    const int n = normalAxis();
    // Models stay in the drag plane. The hit already lies on it, so this clears rounding along the
    // normal.
    moveVector.raw(n) = 0.0;
    if (adsorbEnabled && adsorbStep > 1e-7) {
        for (int i = 0; i < 3; ++i) {
            if (i == n)
                continue;
            // Recomputed on every step, unlike snapToSteps. Example: step 5 turns 12.3 into 2
            // steps, i.e. 10, and -7 into -1 step, i.e. -5.
            stepCounts.raw(i) = wholeSteps(moveVector.raw(i), adsorbStep);
            moveVector.raw(i) = stepCounts.raw(i) * adsorbStep;
        }
    }
    moveModels(models, startTranslations, moveVector);
    static const int axisCodes[3] = {3, 5, 6};
    // The axis code is looked up by planeMode, which must index 0 to 2.
    emitValueChanged(FreeMove, axisCodes[planeMode], moveVector, Vec3(1.0, 1.0, 1.0));
    TransformerElement::drag(x, y);
}

std::shared_ptr<OperationInfo> TransformerMoveElement::release()
{
    TransformerElement::release();
    // Hides the overlay after the drag.
    hovered = false;
    auto record = std::make_shared<TransformerInfo>(scene);
    record->setKind(TransformerInfo::KindMove);
    record->moveVector = moveVector;
    // The record covers the selection at release, not the list captured at press.
    if (scene) {
        for (Model3D* m : scene->getModels(true))
            record->addModel(m);
    }
    return record;
}

void TransformerMoveElement::draw(bool onlyWhenHovered)
{
    // Shown only during its own drag.
    if (!onlyWhenHovered || !hovered)
        return;
    drawOverlay();
}

void TransformerMoveElement::drawOverlay()
{
    if (!scene || !scene->camera)
        return;
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(1.5f);

    static const char* const letters[3] = {"X:", "Y:", "Z:"};
    const int a = normalAxis();
    // The two in-plane axes: x and y for horizontal, z and x for NormalY, y and z for NormalX.
    const int axes[2] = {(a + 1) % 3, (a + 2) % 3};
    double signs[2];
    Vec3 dirs[2];
    for (int k = 0; k < 2; ++k) {
        // A zero component counts as negative.
        signs[k] = moveVector.raw(axes[k]) > 0 ? 1.0 : -1.0;
        dirs[k] = unitVector(axes[k]) * signs[k];
    }
    const Vec3 c0 = (pressBoxMin + pressBoxMax) / 2.0;

    // The press-time corner that trails the motion in both plane axes, on
    // the face through the centre parallel to the plane (on the bed for the
    // horizontal plane).
    Vec3 j = c0;
    for (int k = 0; k < 2; ++k) {
        const int i = axes[k];
        // On each plane axis, the press box's side opposite the motion: its minimum for positive
        // motion.
        j.raw(i) = signs[k] > 0 ? pressBoxMin.raw(i) : pressBoxMax.raw(i);
    }
    if (planeMode == Horizontal)
        j.raw(2) = 0.0;

    Vec3 ends[2];
    for (int k = 0; k < 2; ++k)
        ends[k] = j + dirs[k] * std::fabs(dot(moveVector, dirs[k]));

    glBegin(GL_LINES);
    for (int k = 0; k < 2; ++k) {
        const Vec3& u = dirs[k];
        const Vec3& other = dirs[1 - k];
        glColor4d(0.0, 0.0, 0.0, 1.0);
        // A solid line runs from a little behind the corner to each end. A faint line runs from a
        // point just past that end, stepped back along the other axis, to the moved corner.
        glVertex(j - u * (1.5 * handleSize(j)));
        glVertex(ends[k]);
        glColor4d(0.0, 0.0, 0.0, 0.4);
        glVertex(ends[k] - other * (1.5 * handleSize(ends[k])));
        glVertex(j + moveVector);
    }
    glEnd();

    glColor4d(0.0, 0.0, 0.0, 1.0);
    glBegin(GL_TRIANGLES);
    for (int k = 0; k < 2; ++k) {
        Vec3 head[3];
        // The arrowheads lie in the drag plane with their tips on the ends.
        arrowTriangle(ends[k], dirs[k], unitVector(a), head, 0.0, true);
        for (const Vec3& p : head)
            glVertex(p);
    }
    glEnd();

    QString texts[2];
    for (int k = 0; k < 2; ++k)
        texts[k] = QLatin1String(letters[axes[k]])
                   + QString::number(moveVector.raw(axes[k]), 'f', 2);
    // Both labels take the width from the first text's length.
    const double width = (texts[0].size() - 1) * 9.0;
    // The side depends on the signs of both components and flips when the view points against the
    // normal axis. The two labels always take opposite sides.
    bool rightSide = signs[0] * signs[1] > 0;
    if (dot(scene->camera->viewDirection(), unitVector(a)) < 0)
        rightSide = !rightSide;
    glLineWidth(1.0f);
    drawTextAt(labelPosition(j, ends[0], width, 9.0, rightSide), texts[0]);
    drawTextAt(labelPosition(j, ends[1], width, 9.0, !rightSide), texts[1]);

    // Restores the depth test and blending turned off above, and turns lighting on.
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
}

}  // namespace ZEL
