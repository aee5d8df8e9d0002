// The in-view buttons without a GL context: their layout, hit tests, mouse
// handling, the camera slots, the focus animation and the hooks.

#include "common/widgets3d/SceneGLWidgets.h"

#include "WidgetsTestUtil.h"

#include "common/UiGlobals.h"
#include "common/widgets3d/CustomizedToolTip.h"
#include "common/widgets3d/GLWidget.h"
#include "common/widgets3d/WidgetScale.h"
#include "common/widgets3d/Widgets3dResources.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBitmap>
#include <QSignalSpy>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <vector>

using namespace widgets3d_test;
using ZEL::GLWidget;
using ZEL::SceneGLWidgets;
using ZEL::Vec3;

namespace {

// Positions match indices into widgets->buttons, so Pad is 0 and Focus is 11; the tests use them
// both as enum values and as loop indices.
enum Button { Pad, Up, Down, Left, Right, Home, Align, LayDown1, LayDown2, Plus, Minus, Focus };

// Expected state of one button at scale factor 1: its two picture paths, its rectangle with y
// counted from the top, and its tooltip text, null for the disabled pad.
struct ButtonSpec {
    const char* normal;
    const char* hover;
    int x, y, w, h;
    const char* toolTip;
};

// Rows in Button order. Only the pad lacks a tooltip, so it alone is expected disabled, and its
// label falls back to " TEXT".
const ButtonSpec kButtons[12] = {
    {":/scene/background", ":/scene/background", 10, 10, 64, 64, nullptr},
    {":/scene/up", ":/scene/h_up", 34, 10, 16, 16, "rotate view direction up"},
    {":/scene/down", ":/scene/h_down", 34, 58, 16, 16, "rotate view direction down"},
    {":/scene/left", ":/scene/h_left", 10, 34, 16, 16, "rotate view direction left"},
    {":/scene/right", ":/scene/h_right", 58, 34, 16, 16, "rotate view direction right"},
    {":/scene/home", ":/scene/h_home", 26, 24, 32, 32, "reset to default view direction"},
    {":/scene/align1", ":/scene/align2", 26, 210, 32, 32, "align"},
    {":/scene/laydown1", ":/scene/h_laydown1", 26, 252, 32, 32, "move lay down"},
    {":/scene/laydown2", ":/scene/h_laydown2", 26, 294, 32, 32, "rotate lay down"},
    {":/scene/plus", ":/scene/h_plus", 26, 126, 32, 32, "get camera close to the target point"},
    {":/scene/minus", ":/scene/h_minus", 26, 168, 32, 32,
     "get camera far away from the target point"},
    {":/scene/focus", ":/scene/h_focus", 26, 84, 32, 32, "get camara focused on seleted models"},
};

// Each test gets fresh buttons over a camera frame of 600 by 400; cy and the hit-test cases rely
// on that height of 400.
class SceneGLWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene.camera->computeFrame(600, 400);
        widgets = std::make_unique<SceneGLWidgets>(&scene);
    }

    GLWidget& button(Button b) { return *widgets->buttons[b]; }

    // Window point (y from the bottom) at the centre of a button.
    int cx(Button b) { return button(b).x + button(b).width / 2; }
    // Flips the centre row to count from the bottom: for Plus (y 126, height 32) it gives 400 -
    // 126 - 16 = 258, and cx gives 26 + 16 = 42.
    int cy(Button b) { return 400 - button(b).y - button(b).height / 2; }

    // A whole click: press and release on the button.
    void click(Button b)
    {
        widgets->mousePress(cx(b), cy(b));
        widgets->mouseRelease(cx(b), cy(b));
    }

    // Declared before widgets so it is destroyed after them; every button keeps a pointer to it.
    BareScene scene;
    std::unique_ptr<SceneGLWidgets> widgets;
};

}  // namespace

TEST_F(SceneGLWidgetsTest, BuildsTheTwelveButtonsInOrder)
{
    ASSERT_EQ(widgets->buttons.size(), 12);
    for (int i = 0; i < 12; ++i) {
        const ButtonSpec& s = kButtons[i];
        const GLWidget& b = *widgets->buttons[i];
        SCOPED_TRACE(s.normal);
        EXPECT_EQ(b.normalImage, QString::fromLatin1(s.normal));
        EXPECT_EQ(b.hoverImage, QString::fromLatin1(s.hover));
        EXPECT_EQ(b.x, s.x);
        EXPECT_EQ(b.y, s.y);
        EXPECT_EQ(b.width, s.w);
        EXPECT_EQ(b.height, s.h);
        // A button is enabled exactly when its row gives a tooltip, and only Align can be checked.
        EXPECT_EQ(b.enabled, s.toolTip != nullptr);
        EXPECT_EQ(b.checkable, i == Align);
        EXPECT_EQ(b.scene, &scene);
        // No texture name is assigned at construction; it stays 0 here, where nothing is drawn.
        EXPECT_EQ(b.normalTexture, 0u);
        ASSERT_TRUE(b.toolTip);
        EXPECT_TRUE(b.toolTip->isHidden());
        // The label prepends a space to the given text; the pad gets the " TEXT" placeholder.
        EXPECT_EQ(b.toolTip->label->text(),
                  s.toolTip ? QString::fromLatin1(s.toolTip) : QStringLiteral(" TEXT"));
    }
    // The focus animation idles with its counter at 600 and a 30 ms timer parented to the widgets
    // object, not yet started.
    EXPECT_EQ(widgets->focusCounter, 600);
    ASSERT_NE(widgets->focusTimer, nullptr);
    EXPECT_EQ(widgets->focusTimer->interval(), 30);
    EXPECT_EQ(widgets->focusTimer->parent(), widgets.get());
    EXPECT_FALSE(widgets->focusTimer->isActive());
}

TEST_F(SceneGLWidgetsTest, GeometryFollowsTheScaleFactorTruncated)
{
    // The scale source is set only around the construction and cleared at once, so the factor is
    // read when the buttons are built and later tests see the default again.
    ZEL::WidgetScale::setSource([] { return 1.25; });
    SceneGLWidgets scaled(&scene);
    ZEL::WidgetScale::setSource(nullptr);
    for (int i = 0; i < 12; ++i) {
        const GLWidget& b = *scaled.buttons[i];
        EXPECT_EQ(b.x, static_cast<int>(kButtons[i].x * 1.25)) << i;
        EXPECT_EQ(b.y, static_cast<int>(kButtons[i].y * 1.25)) << i;
        EXPECT_EQ(b.width, static_cast<int>(kButtons[i].w * 1.25)) << i;
        EXPECT_EQ(b.height, static_cast<int>(kButtons[i].h * 1.25)) << i;
    }
    // 34 * 1.25 = 42.5, so the int cast gives 42 where rounding would give 43.
    EXPECT_EQ(scaled.buttons[Up]->x, 42);  // 42.5 truncated
    // Without a source of its own the program's factor (1.0) applies.
    EXPECT_EQ(ZEL::WidgetScale::factor(), ::uiScaleFactor());
}

TEST_F(SceneGLWidgetsTest, HitTestsCountFromTheTopOfTheViewport)
{
    // 400 rows: the rotate lay-down button covers rows 74..105 from the
    // bottom and columns 26..57.
    const GLWidget& b = button(LayDown2);
    // Top-down rows 294..325 become bottom-up rows 399 - 325 = 74 up to 399 - 294 = 105; each edge
    // is checked from inside and one step outside, in both directions.
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {{26, 74, true},  {57, 105, true},  {26, 73, false},
                 {26, 106, false}, {25, 90, false}, {58, 90, false}};
    for (const Case& c : cases)
        EXPECT_EQ(b.contains(c.x, c.y), c.inside) << c.x << ", " << c.y;

    // On the pad only the home button and the up arrow overlap, in the up
    // arrow's two lowest rows (24 and 25 from the top).
    for (int x = 0; x < 90; ++x)
        for (int y = 300; y < 400; ++y) {
            // Scans the pad's corner: no two arrows overlap, nor any pair among down, left, right
            // and home.
            int arrows = 0, others = 0;
            for (Button p : {Up, Down, Left, Right})
                arrows += button(p).contains(x, y) ? 1 : 0;
            for (Button p : {Down, Left, Right, Home})
                others += button(p).contains(x, y) ? 1 : 0;
            ASSERT_LE(arrows, 1) << x << ", " << y;
            ASSERT_LE(others, 1) << x << ", " << y;
            const bool both = button(Up).contains(x, y) && button(Home).contains(x, y);
            // Up spans top rows 10..25 and home 24..55, so they share top rows 24 and 25, i.e.
            // bottom rows 375 and 374, over up's columns 34..49.
            ASSERT_EQ(both, x >= 34 && x < 50 && (y == 375 || y == 374)) << x << ", " << y;
        }
}

TEST_F(SceneGLWidgetsTest, OverlappingButtonsBothSeeEveryEvent)
{
    // Spies on both buttons to show that a click at a shared point reaches each, not only the
    // topmost.
    QSignalSpy up(widgets->buttons[Up].get(), SIGNAL(click()));
    QSignalSpy home(widgets->buttons[Home].get(), SIGNAL(click()));
    scene.camera->turn(1.0);
    EXPECT_TRUE(widgets->mousePress(40, 375));
    EXPECT_TRUE(widgets->mouseRelease(40, 375));
    EXPECT_EQ(up.count(), 1);
    EXPECT_EQ(home.count(), 1);
    // In list order: the tilt first, then the home view.
    EXPECT_TRUE(scene.camera->rotation.isIdentity());
}

TEST_F(SceneGLWidgetsTest, PadBetweenTheArrowsIsNobodysClick)
{
    // Inside the ring, outside the arrows and home: the ring is disabled.
    EXPECT_FALSE(widgets->mousePress(15, 400 - 15));
    // None of the three calls is consumed, so a host would hand them on to the camera, and the
    // view stays unturned.
    EXPECT_FALSE(widgets->mouseRelease(15, 400 - 15));
    EXPECT_FALSE(widgets->mouseMove(15, 400 - 15));
    EXPECT_TRUE(scene.camera->rotation.isIdentity());
}

TEST_F(SceneGLWidgetsTest, DragFromAnArrowStaysWithTheButtonsAndClicksOnRelease)
{
    QSignalSpy clicks(widgets->buttons[Up].get(), SIGNAL(click()));
    // The press alone marks the button pressed; the click waits for the release.
    ASSERT_TRUE(widgets->mousePress(cx(Up), cy(Up)));
    EXPECT_TRUE(button(Up).pressed);
    // Moves during the drag are the buttons', even far off them.
    EXPECT_TRUE(widgets->mouseMove(300, 200));
    // Off the button the hover clears, but the move still returns true because a press is in
    // progress.
    EXPECT_FALSE(button(Up).hovered);
    EXPECT_TRUE(widgets->mouseRelease(300, 200));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(button(Up).pressed);
    // The click tilted the view: the eye went down from 45 to 30 degrees.
    scene.camera->computeFrame(600, 400);
    EXPECT_TRUE(vecNear(scene.camera->viewDirection(),
                        Vec3(0, -std::cos(M_PI / 6), std::sin(M_PI / 6)), 1e-9));
    // Afterwards plain moves pass on again.
    EXPECT_FALSE(widgets->mouseMove(300, 200));
}

TEST_F(SceneGLWidgetsTest, ArrowsTurnAndTiltTheView)
{
    // Left turns the rotation by -π/4 about the vertical z axis and Right undoes it exactly.
    click(Left);
    EXPECT_TRUE(matrixNear(scene.camera->rotation, axisAngle(Vec3(0, 0, 1), -M_PI / 4), 1e-12));
    click(Right);
    EXPECT_TRUE(matrixNear(scene.camera->rotation, ZEL::Matrix(), 1e-12));

    // Down raises the eye from 45 to 60 degrees, so the view direction's z becomes sin(π/3).
    click(Down);
    scene.camera->computeFrame(600, 400);
    EXPECT_TRUE(vecNear(scene.camera->viewDirection(),
                        Vec3(0, -std::cos(M_PI / 3), std::sin(M_PI / 3)), 1e-9));
    // Tilting works about the screen's horizontal axis, whatever the turn.
    click(Right);
    scene.camera->computeFrame(600, 400);
    const Vec3 before = scene.camera->viewDirection();
    click(Up);
    scene.camera->computeFrame(600, 400);
    const Vec3 after = scene.camera->viewDirection();
    // Up lowers the elevation angle by π/12 (15 degrees) while the azimuth from atan2 stays the
    // same after the turn.
    EXPECT_NEAR(std::asin(after.raw(2)), std::asin(before.raw(2)) - M_PI / 12, 1e-9);
    EXPECT_NEAR(std::atan2(after.raw(1), after.raw(0)), std::atan2(before.raw(1), before.raw(0)),
                1e-9);

    click(Home);
    EXPECT_TRUE(scene.camera->rotation.isIdentity());
    EXPECT_EQ(scene.camera->eye, scene.camera->homeEye);
}

TEST_F(SceneGLWidgetsTest, ZoomStaysBetweenTenAndAThousand)
{
    // Plus divides the eye's distance by 1.1 and Minus multiplies it back.
    const double d = scene.camera->distance();
    click(Plus);
    EXPECT_NEAR(scene.camera->distance(), d / 1.1, 1e-9);
    click(Minus);
    EXPECT_NEAR(scene.camera->distance(), d, 1e-9);

    // A zoom that would leave the distance range is dropped whole, not clamped: the eye stays
    // exactly where it was.
    scene.camera->eye = Vec3(0, -10.5, 0);
    click(Plus);  // 9.55 is not above 10
    EXPECT_EQ(scene.camera->eye, Vec3(0, -10.5, 0));
    scene.camera->eye = Vec3(0, -950, 0);
    click(Minus);  // 1045 is not below 1000
    EXPECT_EQ(scene.camera->eye, Vec3(0, -950, 0));
}

TEST_F(SceneGLWidgetsTest, AlignButtonTogglesAtThePressAndSwitchesAtTheRelease)
{
    bool mode = false;
    std::vector<bool> set;
    ZEL::SceneWidgetHooks hooks;
    // The hooks keep a fake mode that setAlignMode records and alignMode reports, so each call's
    // argument can be checked in order.
    hooks.alignMode = [&] { return mode; };
    hooks.setAlignMode = [&](bool on) {
        set.push_back(on);
        mode = on;
    };
    widgets->setHooks(hooks);

    widgets->mousePress(cx(Align), cy(Align));
    EXPECT_TRUE(button(Align).toggled);
    EXPECT_TRUE(set.empty());
    widgets->mouseRelease(cx(Align), cy(Align));
    EXPECT_EQ(set, std::vector<bool>({true}));

    // A second whole click turns it off again and reports false, giving the sequence true, false.
    click(Align);
    EXPECT_FALSE(button(Align).toggled);
    EXPECT_EQ(set, std::vector<bool>({true, false}));
}

TEST_F(SceneGLWidgetsTest, EditingButtonsCallTheirHooks)
{
    int moves = 0, rotates = 0, groups = 0;
    ZEL::SceneWidgetHooks hooks;
    hooks.moveLayDown = [&] { ++moves; };
    hooks.rotateLayDown = [&] { ++rotates; };
    hooks.groupSwitch = [&] { ++groups; };

    // Without hooks nothing happens.
    click(LayDown1);
    click(LayDown2);
    click(Align);
    widgets->slotGroupSwitch();

    widgets->setHooks(hooks);
    click(LayDown1);
    click(LayDown2);
    click(LayDown2);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(rotates, 2);
    // No button is tied to the group switch; the slot is there for the host.
    EXPECT_EQ(groups, 0);
    widgets->slotGroupSwitch();
    EXPECT_EQ(groups, 1);
}

TEST_F(SceneGLWidgetsTest, FocusPreparesThenRunsTwentyStepsThenStops)
{
    std::vector<double> steps;
    int prepared = 0;
    ZEL::SceneWidgetHooks hooks;
    // prepareFocus answering true means there is something to frame, so the steps follow.
    hooks.prepareFocus = [&] {
        ++prepared;
        return true;
    };
    hooks.focusStep = [&](double t) { steps.push_back(t); };
    widgets->setHooks(hooks);

    // The click only starts the timer; the test drives each tick itself by calling slotFocus.
    click(Focus);
    EXPECT_TRUE(widgets->focusTimer->isActive());

    // First tick: prepareFocus runs and the counter drops by 30 to 570, with no step yet.
    widgets->slotFocus();
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(widgets->focusCounter, 570);
    EXPECT_TRUE(steps.empty());
    for (int i = 0; i < 20; ++i)
        widgets->slotFocus();
    ASSERT_EQ(steps.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(steps[i], static_cast<double>(static_cast<float>(570 - 30 * i) / 600.0f)) << i;
    EXPECT_EQ(steps.back(), 0.0);
    EXPECT_EQ(widgets->focusCounter, -30);
    // Still active: stopping waits for the next tick after the counter goes below zero.
    EXPECT_TRUE(widgets->focusTimer->isActive());
    // That tick stops the timer and resets the counter to 600 without another step.
    widgets->slotFocus();
    EXPECT_FALSE(widgets->focusTimer->isActive());
    EXPECT_EQ(widgets->focusCounter, 600);
    EXPECT_EQ(steps.size(), 20u);
}

TEST_F(SceneGLWidgetsTest, FocusWithNothingToFrameStopsAtTheNextTick)
{
    int steps = 0;
    ZEL::SceneWidgetHooks hooks;
    hooks.prepareFocus = [] { return false; };
    hooks.focusStep = [&](double) { ++steps; };
    widgets->setHooks(hooks);
    widgets->focusTimer->start();
    // The failed preparation parks the counter at -1 and runs no step, so the next tick stops and
    // resets as after a finished animation.
    widgets->slotFocus();
    EXPECT_EQ(widgets->focusCounter, -1);
    widgets->slotFocus();
    EXPECT_EQ(widgets->focusCounter, 600);
    EXPECT_FALSE(widgets->focusTimer->isActive());
    EXPECT_EQ(steps, 0);

    // Without hooks at all the same.
    widgets->setHooks(ZEL::SceneWidgetHooks());
    widgets->slotFocus();
    EXPECT_EQ(widgets->focusCounter, -1);
}

TEST_F(SceneGLWidgetsTest, HoverShowsTheTooltipBesideTheButtonAndSetsTheArrowCursor)
{
    QWidget mainWindow;
    QWidget view;
    view.resize(600, 400);
    // mainWindowInstance is the global whose cursor the buttons change; it points at a local
    // window here and is cleared before that window goes.
    mainWindowInstance = &mainWindow;
    // Handing over the view reparents every button's tooltip to it.
    widgets->setRendewidget(&view);
    EXPECT_EQ(widgets->renderWidget, &view);
    for (const auto& b : widgets->buttons)
        EXPECT_EQ(b->toolTip->parentWidget(), &view);

    mainWindow.setCursor(Qt::CrossCursor);
    // Hovering does not consume the move: it returns false so the camera behind still sees it.
    EXPECT_FALSE(widgets->mouseMove(cx(Plus), cy(Plus)));
    EXPECT_TRUE(button(Plus).hovered);
    EXPECT_EQ(mainWindow.cursor().shape(), Qt::ArrowCursor);
    // The tip lands at (26 + 32, 126 + 16 - 15 + 2) = (58, 129): the button's right edge, and its
    // centre row less half the 30-pixel height, plus 2.
    const ZEL::CustomizedToolTip* tip = button(Plus).toolTip;
    EXPECT_FALSE(tip->isHidden());
    // 30 high and as wide as its text needs (more than the smallest 72).
    EXPECT_EQ(tip->height(), 30);
    EXPECT_GT(tip->width(), 72);
    // Right of the button, centred on it, 2 pixels lower.
    EXPECT_EQ(tip->pos(), QPoint(26 + 32, 126 + 16 - 15 + 2));

    // Only entering and leaving set the cursor.
    mainWindow.setCursor(Qt::CrossCursor);
    // A move one pixel over inside the same button is no entry, so the cross cursor set just
    // before survives.
    widgets->mouseMove(cx(Plus) + 1, cy(Plus));
    EXPECT_EQ(mainWindow.cursor().shape(), Qt::CrossCursor);
    // (300, 200) is off every button: the hover ends, the tooltip hides and the cursor is set to
    // the arrow again.
    widgets->mouseMove(300, 200);
    EXPECT_FALSE(button(Plus).hovered);
    EXPECT_TRUE(tip->isHidden());
    EXPECT_EQ(mainWindow.cursor().shape(), Qt::ArrowCursor);

    // Cleared before the local window is destroyed, and the buttons are dropped while the view
    // holding their tooltips still exists.
    mainWindowInstance = nullptr;
    widgets.reset();
}

TEST_F(SceneGLWidgetsTest, LeavingTheViewLeavesTheHoverUntilTheNextMove)
{
    QWidget view;
    view.resize(600, 400);
    widgets->setRendewidget(&view);
    widgets->mouseMove(cx(Plus), cy(Plus));
    ASSERT_TRUE(button(Plus).hovered);
    ASSERT_FALSE(button(Plus).toolTip->isHidden());

    // The pointer goes straight from the button out of the view: the view
    // sees no move off the button, so the button keeps its hover look and
    // tooltip until the next move reaches the buttons.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_TRUE(button(Plus).hovered);
    EXPECT_FALSE(button(Plus).toolTip->isHidden());

    // (1, 1) is the view's bottom-left corner, outside every button, so this move ends the hover.
    widgets->mouseMove(1, 1);
    EXPECT_FALSE(button(Plus).hovered);
    EXPECT_TRUE(button(Plus).toolTip->isHidden());
    widgets.reset();
}

TEST_F(SceneGLWidgetsTest, TooltipsOutliveNothing)
{
    // The view (and its tooltips) may go first; the buttons cope.
    auto view = std::make_unique<QWidget>();
    widgets->setRendewidget(view.get());
    // Destroying the view takes its child tooltips with it; the buttons' pointers to both read
    // null afterwards.
    view.reset();
    EXPECT_FALSE(widgets->renderWidget);
    EXPECT_FALSE(button(Plus).toolTip);
    EXPECT_FALSE(widgets->mouseMove(cx(Plus), cy(Plus)));
    EXPECT_TRUE(button(Plus).hovered);
    // 300 lies between the idle 600 and the negative stop values, so the tick takes the stepping
    // path.
    widgets->focusCounter = 300;
    widgets->slotFocus();  // no view to repaint
    widgets.reset();
}

TEST(CustomizedToolTipTest, TakesThePicturesSizeAndOutline)
{
    ZEL::CustomizedToolTip tip(nullptr, 72, 30, QStringLiteral("hello"));
    EXPECT_EQ(tip.size(), QSize(72, 30));
    EXPECT_EQ(tip.label->text(), QStringLiteral(" hello"));
    EXPECT_EQ(tip.label->size(), QSize(72, 30));
    EXPECT_EQ(tip.label->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    // The pointer on the left reaches the edge only at mid-height.
    const QRegion mask = tip.mask();
    EXPECT_TRUE(mask.contains(QPoint(1, 15)));
    EXPECT_FALSE(mask.contains(QPoint(1, 2)));
    EXPECT_TRUE(mask.contains(QPoint(40, 15)));
    EXPECT_FALSE(tip.pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(SceneGLWidgetsTest, EveryTooltipShowsItsWholeText)
{
    QWidget view;
    view.resize(600, 400);
    widgets->setRendewidget(&view);
    for (const auto& b : widgets->buttons) {
        ZEL::CustomizedToolTip* tip = b->toolTip;
        ASSERT_TRUE(tip);
        tip->show();
        SCOPED_TRACE(tip->label->text().toStdString());
        // The text, centred in the label, lies inside the label and inside
        // the tooltip's outline from its first to its last character.
        const QFontMetrics metrics = tip->label->fontMetrics();
        const int textWidth = metrics.horizontalAdvance(tip->label->text());
        // alignedRect places a box of the text's advance and line height inside the label's rect
        // with the label's centring, giving where the text is drawn.
        const QRect text = QStyle::alignedRect(Qt::LeftToRight, tip->label->alignment(),
                                               QSize(textWidth, metrics.height()),
                                               tip->label->rect());
        EXPECT_TRUE(tip->label->rect().contains(text)) << textWidth << " in " << tip->width();
        // The label covering the tooltip exactly makes centring in the label the same as centring
        // in the outline.
        EXPECT_EQ(tip->label->geometry(), tip->rect());
        const QRegion outline = tip->mask();
        // Testing at the text's middle row, where the left pointer reaches furthest, checks that
        // the first and last characters lie inside the shape.
        const int mid = text.center().y();
        EXPECT_TRUE(outline.contains(QPoint(text.left(), mid)));
        EXPECT_TRUE(outline.contains(QPoint(text.right(), mid)));
        // The picture covers the whole tooltip.
        EXPECT_EQ(tip->pixmap(Qt::ReturnByValue).size(), tip->size());
        tip->hide();
    }

    // A new text refits the box, narrower texts down to the smallest size.
    ZEL::CustomizedToolTip* tip = button(Align).toolTip;
    tip->setTipText(QStringLiteral("a much longer text than any of the buttons has today"));
    EXPECT_GT(tip->width(), tip->label->fontMetrics().horizontalAdvance(tip->label->text()));
    // A two-letter text falls back to 72 by 30, and the picture follows to that size.
    tip->setTipText(QStringLiteral("ok"));
    EXPECT_EQ(tip->size(), QSize(72, 30));
    EXPECT_EQ(tip->pixmap(Qt::ReturnByValue).size(), QSize(72, 30));
    widgets.reset();
}

TEST(WidgetPicturesTest, PicturesAreRgbaGlyphsInTheirColours)
{
    struct Picture {
        const char* path;
        int w, h;
        int r, g, b;
    };
    // The colours each picture's opaque pixels must have exactly: orange for normal pictures,
    // green for hover pictures.
    const int orange[3] = {231, 122, 14};
    const int green[3] = {174, 200, 87};
    std::vector<Picture> pictures;
    // Only enabled buttons' pictures are listed; the pad's background is added separately at its
    // own 100 by 100 size.
    for (const ButtonSpec& s : kButtons) {
        if (!s.toolTip)
            continue;
        pictures.push_back({s.normal, 128, 128, orange[0], orange[1], orange[2]});
        pictures.push_back({s.hover, 128, 128, green[0], green[1], green[2]});
    }
    pictures.push_back({":/scene/background", 100, 100, 240, 130, 40});
    pictures.push_back({":/scene/tooltip", 96, 40, 227, 240, 252});
    for (const char* label : {":/scene/text/qian", ":/scene/text/hou", ":/scene/text/zuo",
                              ":/scene/text/you", ":/scene/text/shang", ":/scene/text/xia"})
        pictures.push_back({label, 128, 128, 230, 150, 70});

    // Called before any image is loaded by its resource path.
    ZEL::ensureWidgets3dResources();
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.path);
        const QImage image(QString::fromLatin1(p.path));
        ASSERT_EQ(image.size(), QSize(p.w, p.h));
        // Held as 32-bit ARGB words, the memory that goes to OpenGL.
        EXPECT_EQ(image.format(), QImage::Format_ARGB32);
        int opaque = 0, clear = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                const QColor c = image.pixelColor(x, y);
                // Only fully opaque pixels must match the colour exactly (tolerance 0); partly
                // transparent edge pixels are counted as neither.
                if (c.alpha() == 255) {
                    ++opaque;
                    EXPECT_TRUE(colourNear(c, p.r, p.g, p.b, 0)) << x << ", " << y;
                } else if (c.alpha() == 0) {
                    ++clear;
                }
            }
        // Each picture needs both ink and fully clear background, which rules out an all-blank or
        // all-solid image.
        EXPECT_GT(opaque, 0);
        EXPECT_GT(clear, 0);
    }
}
