/*
 * Builds and runs the in-view navigation buttons of a scene. A table gives each button its
 * pictures, unscaled position, tooltip and slot, and the constructor turns each entry into a
 * GLWidget connected to a camera step or a host hook. Mouse events and drawing pass to every
 * button in table order. The host supplies hooks with setHooks and the render widget with
 * setRendewidget, which takes over the tooltips and is repainted during the focus animation that
 * slotFocus runs tick by tick from a timer.
 */
#include "common/widgets3d/SceneGLWidgets.h"

#include "common/view/Camera.h"
#include "common/view/Scene.h"
#include "common/widgets3d/GLWidget.h"
#include "common/widgets3d/WidgetScale.h"

#include <QTimer>
#include <QWidget>

namespace ZEL {

namespace {

constexpr double kTiltStep = 0.2617993877991494;  // pi / 12
constexpr double kTurnStep = 0.7853981633974483;  // pi / 4
constexpr double kZoomIn = 0.9090909090909091;    // 1 / 1.1
constexpr double kZoomOut = 1.1;

// The focus counter runs from kFocusStart down to 0 in kFocusStep steps, one per timer tick;
// kFocusRest marks both the idle state and the preparing tick.
constexpr int kFocusRest = 600;
constexpr int kFocusStart = 570;
constexpr int kFocusStep = 30;
constexpr int kFocusInterval = 30;  // ms

}  // namespace

SceneGLWidgets::SceneGLWidgets(Scene* scene) : QObject(nullptr), scene(scene)
{
    struct ButtonLayout {
        const char* normal;
        const char* hover;
        int x, y, w, h;
        const char* toolTip;  // null: no tooltip, disabled
        const char* slot;     // null: not connected
    };
    // Positions in pixels from the top-left corner of the view, before
    // scaling. The focus button (last) drives the focus timer instead.
    const ButtonLayout layouts[] = {
        {":/scene/background", ":/scene/background", 10, 10, 64, 64, nullptr, nullptr},
        {":/scene/up", ":/scene/h_up", 34, 10, 16, 16,
         QT_TR_NOOP("rotate view direction up"), SLOT(slotUp())},
        {":/scene/down", ":/scene/h_down", 34, 58, 16, 16,
         QT_TR_NOOP("rotate view direction down"), SLOT(slotDown())},
        {":/scene/left", ":/scene/h_left", 10, 34, 16, 16,
         QT_TR_NOOP("rotate view direction left"), SLOT(slotLeft())},
        {":/scene/right", ":/scene/h_right", 58, 34, 16, 16,
         QT_TR_NOOP("rotate view direction right"), SLOT(slotRight())},
        {":/scene/home", ":/scene/h_home", 26, 24, 32, 32,
         QT_TR_NOOP("reset to default view direction"), SLOT(slotHome())},
        {":/scene/align1", ":/scene/align2", 26, 210, 32, 32, QT_TR_NOOP("align"),
         SLOT(slotAlignSwitch())},
        {":/scene/laydown1", ":/scene/h_laydown1", 26, 252, 32, 32,
         QT_TR_NOOP("move lay down"), SLOT(slotMoveLayDown())},
        {":/scene/laydown2", ":/scene/h_laydown2", 26, 294, 32, 32,
         QT_TR_NOOP("rotate lay down"), SLOT(slotRotateLayDown())},
        {":/scene/plus", ":/scene/h_plus", 26, 126, 32, 32,
         QT_TR_NOOP("get camera close to the target point"), SLOT(slotPlus())},
        {":/scene/minus", ":/scene/h_minus", 26, 168, 32, 32,
         QT_TR_NOOP("get camera far away from the target point"), SLOT(slotMinus())},
        {":/scene/focus", ":/scene/h_focus", 26, 84, 32, 32,
         QT_TR_NOOP("get camara focused on seleted models"), nullptr},
    };
    const int count = static_cast<int>(sizeof layouts / sizeof layouts[0]);

    for (int i = 0; i < count; ++i) {
        const ButtonLayout& s = layouts[i];
        // Each tooltip starts without a parent and with placeholder text; setRendewidget later
        // gives it a parent, and buttons with a tooltip get their real text below.
        auto button = std::make_shared<GLWidget>(scene, nullptr, QStringLiteral("TEXT"));
        button->setImages(QString::fromLatin1(s.normal), QString::fromLatin1(s.hover));
        button->setGeometry(WidgetScale::scaled(s.x), WidgetScale::scaled(s.y),
                            WidgetScale::scaled(s.w), WidgetScale::scaled(s.h));
        // Only the background has no tooltip, so it stays disabled: it neither reacts to the mouse
        // nor consumes events, and always shows its normal picture.
        button->setEnabled(s.toolTip != nullptr);
        if (s.toolTip)
            button->setToolTip(tr(s.toolTip));
        if (s.slot)
            connect(button.get(), SIGNAL(click()), this, s.slot);
        if (i == count - 1) {
            // The focus button runs the focus animation.
            focusTimer = new QTimer(this);
            focusTimer->setInterval(kFocusInterval);
            focusCounter = kFocusRest;
            connect(focusTimer, SIGNAL(timeout()), this, SLOT(slotFocus()));
            connect(button.get(), SIGNAL(click()), focusTimer, SLOT(start()));
        }
        buttons.append(button);
    }
    // The align button keeps its state between clicks.
    buttons[6]->checkable = true;
}

SceneGLWidgets::~SceneGLWidgets()
{
    buttons.clear();
}

bool SceneGLWidgets::mouseMove(int x, int y)
{
    bool used = false;
    // The button is called before the || so every button sees the event even after one has
    // consumed it; the other order would skip later buttons and leave their hover state stale.
    for (const auto& b : buttons)
        used = b->mouseMove(x, y) || used;
    return used;
}

bool SceneGLWidgets::mousePress(int x, int y)
{
    bool used = false;
    for (const auto& b : buttons)
        used = b->mousePress(x, y) || used;
    return used;
}

bool SceneGLWidgets::mouseRelease(int x, int y)
{
    bool used = false;
    for (const auto& b : buttons)
        used = b->mouseRelease(x, y) || used;
    return used;
}

void SceneGLWidgets::draw()
{
    // Table order is drawing order, so the background pad comes first and the arrows and home
    // button lie on it.
    for (const auto& b : buttons)
        b->draw();
}

void SceneGLWidgets::setHooks(const SceneWidgetHooks& h)
{
    hooks = h;
}

void SceneGLWidgets::slotGroupSwitch()
{
    if (hooks.groupSwitch)
        hooks.groupSwitch();
}

void SceneGLWidgets::slotMoveLayDown()
{
    if (hooks.moveLayDown)
        hooks.moveLayDown();
}

void SceneGLWidgets::slotRotateLayDown()
{
    if (hooks.rotateLayDown)
        hooks.rotateLayDown();
}

void SceneGLWidgets::slotAlignSwitch()
{
    if (!hooks.setAlignMode)
        return;
    // Without a query hook the mode counts as off, so the switch asks for align mode on.
    const bool current = hooks.alignMode ? hooks.alignMode() : false;
    hooks.setAlignMode(!current);
}

void SceneGLWidgets::slotHome()
{
    scene->getCamera()->home();
}

void SceneGLWidgets::slotPlus()
{
    scene->getCamera()->zoom(kZoomIn);
}

void SceneGLWidgets::slotMinus()
{
    scene->getCamera()->zoom(kZoomOut);
}

void SceneGLWidgets::slotLeft()
{
    scene->getCamera()->turn(-kTurnStep);
}

void SceneGLWidgets::slotRight()
{
    scene->getCamera()->turn(kTurnStep);
}

void SceneGLWidgets::slotUp()
{
    scene->getCamera()->tilt(-kTiltStep);
}

void SceneGLWidgets::slotDown()
{
    scene->getCamera()->tilt(kTiltStep);
}

void SceneGLWidgets::setRendewidget(QWidget* widget)
{
    renderWidget = widget;
    for (const auto& b : buttons)
        b->setToolTipParent(widget);
}

void SceneGLWidgets::slotFocus()
{
    // The tick at kFocusRest only asks the host to prepare; a false or missing hook sets -1, so
    // the next tick stops the timer.
    if (focusCounter == kFocusRest) {
        // The first tick only prepares the target.
        const bool ready = hooks.prepareFocus ? hooks.prepareFocus() : false;
        focusCounter = ready ? kFocusStart : -1;
    } else if (focusCounter >= 0) {
        // t falls 0.95, 0.9 and so on down to 0 over twenty ticks, each followed by a repaint,
        // about 600 ms at the 30 ms interval.
        const float t = static_cast<float>(focusCounter) / static_cast<float>(kFocusRest);
        if (hooks.focusStep)
            hooks.focusStep(t);
        focusCounter -= kFocusStep;
        if (renderWidget)
            renderWidget->update();
    } else {
        // Below zero the timer stops and the counter returns to idle, so the next click starts
        // over with a prepare.
        focusTimer->stop();
        focusCounter = kFocusRest;
    }
}

}  // namespace ZEL
