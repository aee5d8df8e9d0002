// Pointer and key interaction of the operation manager: selection by
// clicks and rubber bands, handle drags, import placement, the status text
// and the keyboard commands. Positions are window coordinates with y from
// the bottom; every keyboard command acts on the key's release.

#include "app/editing/OperationManager.h"

#include "app/editing/AlignBoundingBox.h"
#include "app/editing/TransformerElement.h"
#include "app/model/Model3D.h"
#include "app/editing/ModelImportInfo.h"
#include "app/editing/ModelImporter.h"
#include "app/editing/OperationInfo.h"
#include "app/view/ModelScene.h"
#include "common/view/Camera.h"

#include <QOpenGLContext>

#include <cmath>

namespace ZEL {

namespace {

// The modifiers are kept as ints, so a test such as modifiers == kControl means Control alone,
// while a mask test accepts Control among other keys.
constexpr int kShift = Qt::ShiftModifier;
constexpr int kControl = Qt::ControlModifier;
constexpr int kAlt = Qt::AltModifier;

// Formats a point as "x,y,z" with one decimal each. For example, (12.34, 0, -3) becomes
// "12.3,0.0,-3.0".
QString coordinates(const Vec3& p)
{
    return QString::number(p.raw(0), 'f', 1) + QStringLiteral(",")
           + QString::number(p.raw(1), 'f', 1) + QStringLiteral(",")
           + QString::number(p.raw(2), 'f', 1);
}

}  // namespace

// --- picking ---

void OperationManager::renderPickPass()
{
    // The pass draws with the view's context; without one (no frame yet)
    // nothing can be picked.
    if (scene && QOpenGLContext::currentContext())
        scene->renderPickBuffer();
}

// Returns nullptr without a scene or a current OpenGL context. mousePress renders the pick pass
// just before calling this.
Model3D* OperationManager::pickModelAt(int x, int y)
{
    if (!scene || !QOpenGLContext::currentContext())
        return nullptr;
    return scene->pickModelAt(x, y);
}

// The corners are passed as given (press corner, then current corner) in any order. Without a
// scene the result is an empty list.
QList<Model3D*> OperationManager::modelsInRect(int x0, int y0, int x1, int y1)
{
    return scene ? scene->modelsInRect(x0, y0, x1, y1) : QList<Model3D*>();
}

// --- status text ---

void OperationManager::positionText(TransformerElement* element)
{
    // The text shows the centre the element reports.
    Vec3 c;
    element->center(c);
    emit signalChangeInfoText(tr("Position") + QStringLiteral("\t:(") + coordinates(c)
                              + QStringLiteral(")\t"));
}

// An empty bounding box clears the text. Otherwise it shows the box centre, e.g. (5,10,2.5) for a
// box from (0,0,0) to (10,20,5).
void OperationManager::centreText()
{
    if (boundingBox.empty) {
        emit signalChangeInfoText(QString());
        return;
    }
    const Vec3 c = (boundingBox.min + boundingBox.max) / 2.0;
    emit signalChangeInfoText(tr("Center") + QStringLiteral("\t:(") + coordinates(c)
                              + QStringLiteral(")\t"));
}

// --- mouse ---

int OperationManager::mousePress(int x, int y, int button, int modifiers)
{
    // A dialog or a missing scene stops everything: no button is stored and no signal is sent.
    if (dialogOpen || !scene)
        return 0;
    // The drawing mode is reset even when import placement returns next.
    scene->renderMode = 0;
    if (state == ImportPlacement)
        return 0;

    // Only the left button selects or starts a drag. Other buttons still reach the signal and the
    // stored button and modifiers at the end.
    if (button == Qt::LeftButton) {
        const bool controlOnly = modifiers == kControl;
        pressX = currentX = x;
        pressY = currentY = y;
        Vec3 origin;
        Vec3 direction;
        scene->camera->pickRay(x, y, origin, direction);
        for (const auto& element : elements)
            element->setHovered(false);

        // Control alone in align box mode 4, or any press while alignMode is set, switches the
        // align box to mode 0. mouseRelease puts mode 0 back to 4.
        if ((controlOnly && alignBoxMode() == 4) || alignMode)
            setAlignBoxMode(0);

        // Handles first; the free move element (last) only moves models hit
        // below.
        bool onHandle = false;
        // selectedModels is called on each pass, so the selection is current when it is tested. A
        // handle reacts only when something is selected, and the first visible hit wins.
        for (int i = 0; i + 1 < elements.size(); ++i) {
            TransformerElement* element = elements.at(i).get();
            selectedModels();
            if (!selection.isEmpty() && element->isVisible()
                && element->hitTest(origin, direction)) {
                activeElement = element;
                element->press(x, y, controlOnly);
                state = ElementDrag;
                onHandle = true;
                break;
            }
        }

        if (!onHandle) {
            renderPickPass();
            Model3D* m = pickModelAt(pressX, pressY);
            if (m) {
                const bool shift = (modifiers & kShift) != 0;
                const bool alt = (modifiers & kAlt) != 0;
                // The order matters. Shift alone gives the clicked model's root group the opposite
                // of the model's own state. Alt alone selects just the model after clearing
                // everything. Shift and Alt together toggle only the model. Any other press on an
                // unselected model replaces the selection with its group. An already selected
                // model leaves the selection alone, so a multi-selection can be dragged.
                if (modifiers == kShift) {
                    QList<Model3D*> one{m};
                    const bool selected = !m->isSelected();
                    for (Model3D* member : toRootGroupModels(one))
                        member->setSelected(selected);
                } else if (modifiers == kAlt) {
                    scene->deselectAll();
                    selection.clear();
                    m->setSelected(true);
                } else if (shift && alt) {
                    m->toggleSelected();
                } else if (!m->isSelected()) {
                    scene->deselectAll();
                    selection.clear();
                    QList<Model3D*> one{m};
                    for (Model3D* member : toRootGroupModels(one))
                        member->setSelected(true);
                }
                // The selection is read back from the scene after any of these changes, before the
                // analysis, the group enables and the handle update use it.
                selection = scene->getModels(true);
                emit scene->signalUpateFloatWidgetModels();
                analyzeSelection();
                emitGroupEnables();
                updateTransformerElements();
                // Without Shift the click also starts a free-move drag in freeMoveMode, which
                // keyRelease resets to 1. If there is no free move element, the state is still
                // ElementDrag, and mouseMove then updates only the centre text.
                if (!shift) {
                    state = ElementDrag;
                    activeElement = freeMoveElement();
                    if (activeElement) {
                        activeElement->mode = freeMoveMode;
                        activeElement->press(x, y, controlOnly);
                    }
                }
            } else {
                // Clicking empty space keeps the selection only with Shift. The band starts with
                // zero size, because pressX/Y and currentX/Y were set together above.
                if (!(modifiers & kShift)) {
                    scene->deselectAll();
                    selection.clear();
                }
                state = RubberBand;
            }
        }
    }

    emit signalMousePressed();
    this->button = button;
    this->modifiers = modifiers;
    return 0;
}

bool OperationManager::ignoresPresses() const
{
    // As mousePress: these return before anything but the drawing mode.
    return dialogOpen || !scene || state == ImportPlacement;
}

// Each release finishes the current interaction, settles the align target and boolean-minus modes,
// and then always returns to Idle with no active element and no stored button.
int OperationManager::mouseRelease(int x, int y, int button, int modifiers)
{
    if (dialogOpen || !scene)
        return 0;

    switch (state) {
    case ImportPlacement:
        // The importer is dropped even when finish returns no record, in which case nothing is
        // pushed.
        if (importer) {
            // The release places the models under the mouse, also when the
            // mouse has not moved since the import began.
            importer->follow(x, y);
            if (std::shared_ptr<ModelImportInfo> record = importer->finish())
                pushRecord(record, false);
        }
        importer.reset();
        selectedModels();
        if (booleanMinusMode)
            endBooleanMinusOperation();
        updateTransformerElements();
        break;
    case RubberBand: {
        // The band uses the corner last stored by mouseMove, not the release position.
        QList<Model3D*> inside = modelsInRect(pressX, pressY, currentX, currentY);
        if (!inside.isEmpty()) {
            // Alt takes only the models inside the band, not their root groups. Shift toggles each
            // one instead of replacing the selection.
            const QList<Model3D*> taken =
                (modifiers & kAlt) ? inside : toRootGroupModels(inside);
            if (!(modifiers & kShift)) {
                scene->deselectAll();
                selection.clear();
                for (Model3D* m : taken)
                    m->setSelected(true);
            } else {
                for (Model3D* m : taken)
                    m->toggleSelected();
            }
            updateTransformerElements();
        }
        selectedModels();
        break;
    }
    case ElementDrag:
        if (activeElement) {
            // The handle keeps its hover look (the dimension labels of a
            // scale, the dial of a rotation) until the next pointer move
            // tests the handles again.
            std::shared_ptr<OperationInfo> record = activeElement->release();
            // A null record means the handle changed nothing. After a transform, and only in align
            // box mode 0, a plane snap moves the selection once more by the correction. This is
            // done after the transform record is pushed.
            if (record) {
                pushRecord(record, false);
                Vec3 correction;
                if (record->type() == OperationInfo::TypeTransform && alignBoxMode() == 0
                    && alignSnapToPlane(correction)) {
                    hideAlignGuide();
                    slotTransformerMove(scene->getModels(true), correction);
                }
            }
        }
        break;
    default:
        break;
    }

    if (button == Qt::LeftButton) {
        // The reference becomes valid only if the selection and the reference list are both
        // non-empty and no reference model is selected. Only then does the align panel open.
        if (waitingForAlignTarget && !alignReferenceBox.empty) {
            selectedModels();
            alignReferenceValid = true;
            for (Model3D* m : alignReferenceModels) {
                if (selection.contains(m))
                    alignReferenceValid = false;
            }
            if (selection.isEmpty() || alignReferenceModels.isEmpty())
                alignReferenceValid = false;
            if (alignReferenceValid)
                openAlignPanel();
        }
        // Holding Shift keeps the boolean-minus mode through the release. keyRelease ends it when
        // Shift itself is released.
        if (booleanMinusMode && !(modifiers & kShift))
            endBooleanMinusOperation();
    }

    state = Idle;
    activeElement = nullptr;
    publishSelection();
    if (selection.isEmpty())
        emit signalHideLabels();
    // This undoes the switch to mode 0 that mousePress made.
    if (alignBoxMode() == 0)
        setAlignBoxMode(4);
    this->button = 0;
    return 0;
}

int OperationManager::mouseMove(int x, int y)
{
    if (dialogOpen || !scene)
        return 0;

    switch (state) {
    case ImportPlacement:
        if (importer)
            importer->follow(x, y);
        centreText();
        break;
    case RubberBand:
        currentX = x;
        currentY = y;
        centreText();
        break;
    case ElementDrag:
        // While locked, or with no active element, the drag does nothing but keep the centre text
        // current.
        if (locked || !activeElement) {
            centreText();
            break;
        }
        activeElement->drag(x, y);
        showAlignSnapGuide();
        if (activeElement->type() != TransformerElement::FreeMove)
            positionText(activeElement);
        else
            centreText();
        break;
    // On hover, elements are tested in order and the first visible hit decides the text. The free
    // move element also shows the centre.
    default: {
        Vec3 origin;
        Vec3 direction;
        scene->camera->pickRay(x, y, origin, direction);
        for (const auto& element : elements)
            element->setHovered(false);
        TransformerElement* hit = nullptr;
        for (const auto& element : elements) {
            if (element->isVisible() && element->hitTest(origin, direction)) {
                hit = element.get();
                break;
            }
        }
        if (hit && hit->type() != TransformerElement::FreeMove)
            positionText(hit);
        else
            centreText();
        break;
    }
    }
    return 0;
}

// --- keys ---

int OperationManager::keyRelease(int* key, int modifiers)
{
    // Every command here waits for the release; a null key pointer is ignored.
    if (dialogOpen || !key || !scene)
        return 0;
    const int k = *key;
    // The keypad flag says where a key sits, not which command it is.
    modifiers &= ~int(Qt::KeypadModifier);

    // Control+0 clears the memory. Delete and Space act only with no modifiers, and Space also
    // needs plug-in editing enabled.
    if (modifiers == kControl) {
        if (k == Qt::Key_0)
            clearMemory();
    } else if (modifiers == 0) {
        if (k == Qt::Key_Delete)
            remove();
        else if (k == Qt::Key_Space && pluginEditEnabled)
            reopenSelectedInPlugin();
    }

    // Releasing Shift, or any key with Shift held, ends the boolean-minus mode.
    if ((k == Qt::Key_Shift || (modifiers & kShift)) && booleanMinusMode)
        endBooleanMinusOperation();

    // Q resets the align box to mode 4 and clears its plane name, whatever modifiers are held.
    if (k == Qt::Key_Q) {
        setAlignBoxMode(4);
        setAlignBoxPlane(QString());
    }

    // The step is the adsorb step when that is on, otherwise 0.5. With 0.5, a plain Up moves the
    // selected models by (0,0.5,0), and Control+Up moves them by (0,0,0.5). Left and Right with
    // Control do nothing.
    const double s = adsorbEnabled ? adsorbStep : 0.5;
    Vec3 step;
    bool arrow = false;
    if (modifiers == 0) {
        arrow = true;
        switch (k) {
        case Qt::Key_Up:
            step = Vec3(0.0, s, 0.0);
            break;
        case Qt::Key_Down:
            step = Vec3(0.0, -s, 0.0);
            break;
        case Qt::Key_Right:
            step = Vec3(s, 0.0, 0.0);
            break;
        case Qt::Key_Left:
            step = Vec3(-s, 0.0, 0.0);
            break;
        default:
            arrow = false;
            break;
        }
    } else if (modifiers == kControl) {
        arrow = true;
        if (k == Qt::Key_Up)
            step = Vec3(0.0, 0.0, s);
        else if (k == Qt::Key_Down)
            step = Vec3(0.0, 0.0, -s);
        else
            arrow = false;
    }
    if (arrow)
        slotTransformerMove(scene->getModels(true), step);

    // Every key release that gets past the first check sets the free-move mode back to 1.
    freeMoveMode = 1;

    if (modifiers == kControl && k == Qt::Key_A)
        selectAllModels();

    // The key path reports through the same signal as a mouse press.
    emit signalMousePressed();
    return 0;
}

void OperationManager::selectAllModels()
{
    if (dialogOpen || !scene)
        return;
    scene->selectAll();
    publishSelection();
}

// --- the align box, the boolean-minus mode and plug-in re-editing ---

int OperationManager::alignBoxMode() const
{
    // Without an align box this reports SnapOff, so callers compare against a mode even when no
    // box exists.
    return alignBox ? alignBox->mode : AlignBoundingBox::SnapOff;
}

void OperationManager::setAlignBoxMode(int mode)
{
    if (alignBox)
        alignBox->mode = mode;
}

void OperationManager::setAlignBoxPlane(const QString& plane)
{
    if (alignBox)
        alignBox->planeName = plane;
}

// Returns false without an align box. correction is only filled in by snapToPlane.
bool OperationManager::alignSnapToPlane(Vec3& correction)
{
    if (!alignBox)
        return false;
    return alignBox->snapToPlane(correction);
}

void OperationManager::hideAlignGuide()
{
    if (alignBox)
        alignBox->resetSnap();
}

void OperationManager::drawAlignGuide()
{
    if (alignBox && alignBox->mode != AlignBoundingBox::SnapOff)
        alignBox->draw();
}

void OperationManager::showAlignSnapGuide()
{
    // With snapping on, the move-up arrow looks for "XY" planes and the
    // free move element for "XZ" or "YZ" planes first (by the view
    // direction), then the others; the guide shows what it found. The
    // correction is used only when the drag ends.
    if (alignBoxMode() != AlignBoundingBox::SnapOn || !activeElement || !scene)
        return;
    Vec3 unused;
    // Tries the first plane name and stops once it snaps or when there is no second name. The box
    // keeps the last name tried until Q clears it.
    auto search = [&](const char* first, const char* second) {
        alignBox->planeName = QLatin1String(first);
        if (alignBox->snapToPlane(unused) || !second)
            return;
        alignBox->planeName = QLatin1String(second);
        alignBox->snapToPlane(unused);
    };
    // A view direction of (0,0,-1) has |z| above 0.3, so it tries XZ and then YZ. A direction of
    // (0.8,0.2,0.1) is mostly along x, so it tries XZ and then XY.
    if (activeElement->type() == TransformerElement::MoveUp) {
        search("XY", nullptr);
    } else if (activeElement->type() == TransformerElement::FreeMove) {
        const Vec3 d = scene->camera->viewDirection();
        if (std::fabs(d.raw(2)) > 0.3)
            search("XZ", "YZ");
        else if (std::fabs(d.raw(0)) > std::fabs(d.raw(1)))
            search("XZ", "XY");
        else
            search("YZ", "XY");
    }
}

void OperationManager::endBooleanMinusOperation()
{
    slotEndBooleanMinusOperation();
}

void OperationManager::reopenSelectedInPlugin()
{
    slotUpdatePluginModel();
}

}  // namespace ZEL
