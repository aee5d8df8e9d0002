/*
 * Drives the vase plug-in from outside: loading it through QPluginLoader with its translation and
 * icon, the VaseWidget dialog's starting tools, shortcuts and button styling, the meshes its OK
 * button builds in rotate mode (1) and solid mode (2), and VasePlugins' createModel and editModel.
 * Most tests set the working directory with AppDirScope, size the dialog so its canvas has a known
 * size, load a VaseDesign with applyDesign or mouse input, then call slotOk and read the mesh
 * through resultMesh or takeResult. The plug-in's runDialog and showMessage hooks are replaced so
 * the test, not a user, drives the dialog.
 */
#include "LatheTestSupport.h"

#include "plugins/lathe/VasePlugins.h"
#include "plugins/lathe/VaseWidget.h"
#include "plugins/lathe/curveeditor/CanvasWidget.h"
#include "plugins/lathe/curveeditor/CurvalioWidget.h"
#include "plugins/lathe/curveeditor/FiguresManager.h"
#include "plugins/lathe/curveeditor/sideWidget.h"
#include "support/EscapeDuringExec.h"
#include "support/QtWarningRecorder.h"

#include <QLayout>
#include <QMouseEvent>
#include <QApplication>
#include <QPainter>
#include <QPluginLoader>
#include <QProgressDialog>
#include <QTest>
#include <QTranslator>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace LatheTest;
using namespace ZEL;
using namespace ZEL::Plugins;

namespace {

// A dialog shown at a size whose canvas is 1040 x 698.
void showDialog(VaseWidget& dialog)
{
    dialog.resize(1105, 800);
    dialog.show();
    // Activating the layout at once gives the canvas its final size before a test reads its width
    // or places figures on it.
    dialog.layout()->activate();
}

VaseDesign strokeDesign(int mode)
{
    VaseDesign design;
    // An open vertical stroke 600 px high, left of the centre line.
    design.figures << figure(0, {pt(300, 50), pt(300, 650)}, 0, 1);
    design.mode = mode;
    return design;
}

}  // namespace

TEST(VasePlugin, LoadsThroughQtsPluginLoader)
{
    // The plug-in file name carries the id 7 that the descriptor reports below.
    QPluginLoader loader(QStringLiteral(TARVO_APP_DIR "/plugins/7_lathe_plugin"));
    ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
    EXPECT_EQ(loader.metaData().value("className").toString(), QStringLiteral("VasePlugins"));
    auto* plugin = qobject_cast<ModelingPluginInterface*>(loader.instance());
    ASSERT_TRUE(plugin);
    plugin->retranslate();
    const PluginDescriptor info = plugin->pluginInfo();
    EXPECT_EQ(info.author, QStringLiteral("TARVO"));
    EXPECT_EQ(info.displayName, QStringLiteral("Vase"));
    EXPECT_EQ(info.key, QStringLiteral("Vase"));
    EXPECT_EQ(info.category, 2);
    EXPECT_EQ(info.id, 7);
    EXPECT_EQ(plugin->modelColor(), QColor(36, 163, 0, 255));
    EXPECT_EQ(plugin->modelSize(), 0.0);
    EXPECT_EQ(plugin->pluginFlag(), 0);
    // The translation and the icon lie in the plug-in's folder.
    EXPECT_TRUE(QFile::exists(QStringLiteral(TARVO_APP_DIR "/plugins/Tarvo/Vase/Vase.qm")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(TARVO_APP_DIR "/plugins/Tarvo/Vase/Vase.png")));
}

TEST(VasePlugin, ChineseTranslationCoversItsTexts)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(TARVO_APP_DIR "/plugins/Tarvo/Vase/Vase.qm")));
    // Each context is the fully qualified name of the class whose text is translated.
    EXPECT_EQ(translator.translate("ZEL::Plugins::VasePlugins", "Vase"), QStringLiteral("花瓶"));
    EXPECT_EQ(translator.translate("ZEL::Curvalio::FiguresManager", "Curve"), QStringLiteral("曲线"));
    EXPECT_EQ(translator.translate("ZEL::Curvalio::sideWidget", "Rotate1"), QStringLiteral("旋转"));
}

TEST(VaseDialog, ShortcutsReachTheTools)
{
    AppDirScope appDir;
    VaseWidget dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Shortcuts reach only an active window, so on platforms that cannot activate one the test is
    // skipped rather than failed.
    if (!QTest::qWaitForWindowActive(&dialog))
        GTEST_SKIP() << "no active window on this platform";
    // A shortcut clicks its button a moment later (an animated click).
    auto select = dialog.selectButton();
    // The first A selects the select tool (figure manager mode 1); the second A unchecks it and
    // the fill draw tool is checked again.
    QTest::keyClick(dialog.windowHandle(), Qt::Key_A);
    EXPECT_TRUE(QTest::qWaitFor([&] { return select->isChecked(); }));
    EXPECT_EQ(dialog.editor()->figuresManager()->mode(), 1);
    QTest::keyClick(dialog.windowHandle(), Qt::Key_A);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !select->isChecked(); }));
    EXPECT_TRUE(dialog.fillDrawButton()->isChecked());

    VaseDesign design;
    // Both figures are closed type-1 shapes; after applyDesign, Ctrl+Z must leave one of the two.
    design.figures << figure(1, {pt(10, 10), pt(50, 50)}, 1) << figure(1, {pt(60, 10), pt(90, 50)}, 1);
    VasePlugins::applyDesign(design, dialog);
    auto* manager = dialog.editor()->figuresManager();
    QTest::keyClick(dialog.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager->figures().size() == 1; }));
}

TEST(VaseDialog, StartsInSolidModeWithFillDraw)
{
    AppDirScope appDir;
    VaseWidget dialog;
    // Solid mode is 2; figure manager mode 0 is drawing and closedMode 1 makes drawn figures
    // closed, which is what fill draw means here.
    EXPECT_EQ(dialog.mode(), 2);
    EXPECT_EQ(dialog.editor()->mode(), 2);
    EXPECT_EQ(dialog.lineConstraint(), 1);
    EXPECT_TRUE(dialog.fillDrawButton()->isChecked());
    EXPECT_FALSE(dialog.freeDrawButton()->isChecked());
    EXPECT_FALSE(dialog.selectButton()->isChecked());
    EXPECT_TRUE(dialog.sidePanel()->solidButton()->isChecked());
    EXPECT_EQ(dialog.editor()->figuresManager()->closedMode(), 1);
    EXPECT_EQ(dialog.editor()->figuresManager()->mode(), 0);

    dialog.selectButton()->click();
    EXPECT_EQ(dialog.editor()->figuresManager()->mode(), 1);
    EXPECT_FALSE(dialog.fillDrawButton()->isChecked());
    // Free draw goes back to drawing (mode 0) but with closedMode 0, so figures drawn next stay
    // open.
    dialog.freeDrawButton()->click();
    EXPECT_EQ(dialog.editor()->figuresManager()->mode(), 0);
    EXPECT_EQ(dialog.editor()->figuresManager()->closedMode(), 0);
    EXPECT_FALSE(dialog.selectButton()->isChecked());
    // The side panel's rotate button switches both the dialog and its editor to rotate mode 1.
    dialog.sidePanel()->rotateButton()->click();
    EXPECT_EQ(dialog.mode(), 1);
    EXPECT_EQ(dialog.editor()->mode(), 1);
}

// The tool buttons' style sheets: an idle button is transparent, showing the
// tool strip behind it, and a checked one is light blue.
TEST(VaseDialog, IdleToolButtonsShowTheStripBehindThem)
{
    AppDirScope appDir;
    VaseWidget dialog;
    showDialog(dialog);
    QApplication::processEvents();
    const QImage shot = dialog.grab().toImage();
    auto cornerOf = [&](QWidget* button) {
        // Each button's point (2,2) is mapped into dialog coordinates so the pixel comes from the
        // dialog-wide grab, where the strip behind an idle button shows through.
        return shot.pixelColor(button->mapTo(&dialog, QPoint(2, 2)));
    };
    EXPECT_EQ(cornerOf(dialog.freeDrawButton()), QColor(240, 240, 240));
    EXPECT_EQ(cornerOf(dialog.selectButton()), QColor(240, 240, 240));
    EXPECT_EQ(cornerOf(dialog.fillDrawButton()), QColor(165, 205, 255));
}

TEST(VaseDialog, StoredPenWidthsAreClampedToTheirControls)
{
    AppDirScope appDir;
    VaseWidget dialog;
    VaseDesign design;
    design.figures << figure(1, {pt(10, 10), pt(50, 50)}, 1) << figure(0, {pt(0, 0), pt(5, 5)}, 0);
    design.figures[0].openWidth = 100;
    design.figures[0].closedWidth = 0;
    design.figures[1].openWidth = -4;
    design.figures[1].closedWidth = 25;
    VasePlugins::applyDesign(design, dialog);
    auto* manager = dialog.editor()->figuresManager();
    // The list holds each figure's open and then closed width: 100 clamps to 20, 0 to 1, -4 to 3
    // and 25 to 20, so open widths keep to 3..20 and closed widths to 1..20.
    EXPECT_EQ(manager->penWidthList(), (QList<int>{20, 1, 3, 20}));
    EXPECT_EQ(manager->figures()[0]->openWidth(), 20);
    // Applying a design leaves the select tool active (mode 1), and since the design's mode was
    // left at its default, the dialog stays in solid mode 2.
    EXPECT_EQ(manager->mode(), 1);
    EXPECT_EQ(dialog.mode(), 2);
}

TEST(VaseDialog, OkOnAnEmptyDrawingGivesNoResult)
{
    AppDirScope appDir;
    for (int mode : {1, 2}) {
        VaseWidget dialog;
        showDialog(dialog);
        // The same check runs once in rotate mode and once in the default solid mode.
        if (mode == 1)
            dialog.slotRotate();
        dialog.slotOk();
        // OK hides the dialog even when there is nothing to build.
        EXPECT_FALSE(dialog.isVisible());
        OMesh mesh;
        EXPECT_FALSE(dialog.resultMesh(mesh)) << mode;
    }
}

TEST(VaseDialog, EscapeInTheFocusedCanvasEndsExecWithoutAResult)
{
    AppDirScope appDir;
    VaseWidget dialog;
    VasePlugins::applyDesign(strokeDesign(1), dialog);
    // The dialog is run modally and Escape is sent to the canvas; the outcome records focus on
    // opening, focus kept, closing by Escape and exec's return value.
    const EscapeOutcome outcome = escapeDuringExec(dialog, dialog.editor()->canvasWidget());
    // The canvas takes the keyboard focus as the dialog opens.
    EXPECT_TRUE(outcome.focusOnOpen);
    EXPECT_TRUE(outcome.focusHeld);
    EXPECT_TRUE(outcome.closedByEscape);
    EXPECT_EQ(outcome.execResult, int(QDialog::Rejected));
    OMesh mesh;
    EXPECT_FALSE(dialog.resultMesh(mesh));
}

// Styling the dialog and its editor says nothing on the terminal.
TEST(VaseDialog, OpensWithoutQtWarnings)
{
    AppDirScope appDir;
    // The dialog lives in its own block so that warnings raised while it is destroyed are also
    // recorded before the check.
    QtWarningRecorder recorder;
    {
        VaseWidget dialog;
        showDialog(dialog);
        QApplication::processEvents();
    }
    EXPECT_TRUE(recorder.warnings().isEmpty()) << recorder.text();
}

TEST(VaseDialog, RotateModeRevolvesAStrokeAtAThirdOfItsSize)
{
    AppDirScope appDir;
    VaseWidget dialog;
    showDialog(dialog);
    // The stroke runs from y = 50 to y = 650, so the canvas must be at least that tall to hold it.
    ASSERT_GE(dialog.editor()->canvasWidget()->height(), 660);
    VasePlugins::applyDesign(strokeDesign(1), dialog);
    int maximum = 0, values = 0, finished = 0;
    // The progress signals are summed across the build: total maximum, total value steps and the
    // number of finish signals.
    QObject::connect(&dialog, &VaseWidget::signalAddMaximun, [&](int n) { maximum += n; });
    QObject::connect(&dialog, &VaseWidget::signalAddValue, [&](int n) { values += n; });
    QObject::connect(&dialog, &VaseWidget::signalFinish, [&] { ++finished; });
    dialog.slotOk();
    OMesh mesh;
    ASSERT_TRUE(dialog.resultMesh(mesh));
    const AABB box = boxOf(mesh);
    // The revolution axis (the canvas's y) ends up along z, a third of the size.
    EXPECT_NEAR(box.size().z(), 200.0, 2.0);
    // With the 1040-px canvas, the stroke at x = 300 lies 520 - 300 = 220 px from the centre line,
    // giving a radius of about 73.3 units and a width of about 146.7.
    const double radius = (dialog.editor()->canvasWidget()->width() / 2 - 300) / 3.0;
    EXPECT_NEAR(box.size().x(), 2 * radius, 4.0);
    // Taking the result hands over the mesh itself, once.
    const std::shared_ptr<OMesh> taken = dialog.takeResult();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->n_faces(), mesh.n_faces());
    EXPECT_FALSE(dialog.resultMesh(mesh));
    EXPECT_FALSE(dialog.takeResult());
    EXPECT_GT(maximum, 0);
    EXPECT_GT(values, 0);
    // Progress never steps past the total maximum announced, and the build ends with exactly one
    // finish signal.
    EXPECT_LE(values, maximum);
    EXPECT_EQ(finished, 1);
}

TEST(VaseDialog, RightHalfDrawingMirrorsTheLeftHalf)
{
    AppDirScope appDir;
    VaseWidget left, right;
    showDialog(left);
    showDialog(right);
    const int w = left.editor()->canvasWidget()->width();
    VaseDesign l = strokeDesign(1), r = strokeDesign(1);
    // A 6-px stroke on x = 300 covers pixels 297 to 302; its mirror lies on w - 300.
    r.figures[0].points = {pt(w - 300, 50), pt(w - 300, 650)};
    // pressSide 2 marks the figure as drawn right of the centre line.
    r.figures[0].pressSide = 2;
    VasePlugins::applyDesign(l, left);
    VasePlugins::applyDesign(r, right);
    // Folding each rendering onto its left half makes the two images comparable; they match only
    // if drawing on the right mirrors drawing on the left pixel for pixel.
    EXPECT_EQ(VaseWidget::foldOntoLeftHalf(left.renderFigures()),
              VaseWidget::foldOntoLeftHalf(right.renderFigures()));
}

TEST(VaseDialog, BackgroundPictureStaysOutOfTheRenderedDrawing)
{
    AppDirScope appDir;
    VaseWidget dialog;
    showDialog(dialog);
    // The picture path is relative, which is why the working directory is set to the application
    // folder.
    ASSERT_TRUE(dialog.editor()->loadPicture(QStringLiteral("plugins/Tarvo/Vase/footprint/vase.png")));
    for (int mode : {1, 2}) {
        mode == 1 ? dialog.slotRotate() : dialog.slotSolid();
        const QImage image = dialog.renderFigures();
        EXPECT_EQ(image.size(), dialog.editor()->canvasWidget()->size());
        // Rotate mode renders without alpha (RGB888), solid mode with it (RGBA8888).
        EXPECT_EQ(image.format(), mode == 1 ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
        // With no figures on the canvas, an all-white image of the same size and format is what
        // the rendering must equal if the picture is left out.
        QImage white(image.size(), image.format());
        white.fill(Qt::white);
        EXPECT_EQ(image, white) << mode;
    }
}

TEST(VaseDialog, SolidModeExtrudesTheFilledShape)
{
    AppDirScope appDir;
    VaseWidget dialog;
    showDialog(dialog);
    VaseDesign design;
    // A closed type-1 figure from (100,100) to (300,250) spans 200 x 150 canvas px, which solid
    // mode keeps at full size.
    design.figures << figure(1, {pt(100, 100), pt(300, 250)}, 1, 1);
    design.mode = 2;
    VasePlugins::applyDesign(design, dialog);
    dialog.slotOk();
    OMesh mesh;
    ASSERT_TRUE(dialog.resultMesh(mesh));
    const AABB box = boxOf(mesh);
    // Turned upright: the slab's 50 units of depth lie along y.
    EXPECT_NEAR(box.size().y(), 50.0, 1e-6);
    // The 6-unit tolerance allows for the pen width around the outline.
    EXPECT_NEAR(box.size().x(), 200.0, 6.0);
    EXPECT_NEAR(box.size().z(), 150.0, 6.0);
    // A closed solid: every edge has two faces.
    for (auto e : mesh.edges())
        ASSERT_FALSE(mesh.is_boundary(e));
}

TEST(VasePlugin, CreateStoresTheDesignAndSizesTheModel)
{
    AppDirScope appDir;
    VasePlugins plugin;
    int runs = 0;
    // The hook replaces the dialog's modal run, so the test draws and presses OK itself; runs
    // counts how often createModel opens the dialog.
    plugin.runDialog = [&](VaseWidget& dialog) {
        ++runs;
        showDialog(dialog);
        dialog.slotRotate();
        auto* manager = dialog.editor()->figuresManager();
        manager->setClosedMode(0);
        manager->setFigureType(0);
        // Draw the stroke with the mouse gestures the canvas passes on.
        dialog.editor()->canvasWidget()->setPressSide(1);
        manager->mousePress(300, 50, Qt::LeftButton, 0);
        manager->mouseMove(300, 650);
        manager->mouseRelease(300, 650, Qt::LeftButton, 0);
        dialog.slotOk();
    };
    auto info = std::make_shared<ModelPluginInfo>();
    std::shared_ptr<OMesh> mesh = plugin.createModel(info);
    EXPECT_EQ(runs, 1);
    ASSERT_TRUE(mesh);
    ASSERT_GT(mesh->n_faces(), 0u);
    EXPECT_EQ(info->pluginId, 7);
    // The stored list is the same one writeVaseDesign gives for the one open stroke in rotate
    // mode.
    EXPECT_EQ(info->parameters.join(','), QStringLiteral("1,0,2,300,50,0,300,650,0,1,0,6,2,1"));
    const Vec3 size = boxOf(*mesh).size();
    // After createModel, modelSize is a quarter of the largest extent of the built mesh.
    EXPECT_DOUBLE_EQ(plugin.modelSize(), std::max({size.x(), size.y(), size.z()}) * 0.25);

    // Closed without a result: an empty mesh, the design written all the same.
    plugin.runDialog = [](VaseWidget& dialog) { dialog.slotCancel(); };
    auto second = std::make_shared<ModelPluginInfo>();
    std::shared_ptr<OMesh> none = plugin.createModel(second);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->n_vertices(), 0u);
    EXPECT_EQ(second->pluginId, 7);
    // The empty dialog's design is written as figure count 0 and its mode 2.
    EXPECT_EQ(second->parameters, (QStringList{"0", "2"}));
}

// Notes every progress dialog that shows while it lives.
class ProgressShowWatch : public QObject {
public:
    // Filtering on the application object sees the events of every object, so any progress
    // dialog's Show is counted.
    ProgressShowWatch() { qApp->installEventFilter(this); }
    ~ProgressShowWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched))
            ++shown;
        // Returning false lets every event go on to its object unchanged.
        return false;
    }
    int shown = 0;
};

// The progress window shows only while a vase is being built: a dialog that
// ends without building one never puts it up, not even for an instant as
// the progress is set to its end, and after a build it is down again.
TEST(VasePlugin, TheProgressWindowShowsOnlyWhileAVaseIsBuilt)
{
    AppDirScope appDir;
    const struct {
        const char* name;
        bool build;
    } cases[] = {{"cancelled", false}, {"built", true}};
    for (const auto& c : cases) {
        VasePlugins plugin;
        plugin.runDialog = [&c](VaseWidget& dialog) {
            // As when the dialog stays open past the progress window's
            // minimum duration, as it always does in use.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<QProgressDialog*>(top))
                    progress->setMinimumDuration(0);
            if (!c.build) {
                dialog.slotCancel();
                return;
            }
            showDialog(dialog);
            VasePlugins::applyDesign(strokeDesign(1), dialog);
            dialog.slotOk();
        };
        ProgressShowWatch watch;
        auto info = std::make_shared<ModelPluginInfo>();
        const std::shared_ptr<OMesh> mesh = plugin.createModel(info);
        ASSERT_TRUE(mesh) << c.name;
        EXPECT_EQ(mesh->n_faces() > 0, c.build) << c.name;
        // Only the cancelled case must never show the progress window; the built case may show it.
        if (!c.build)
            EXPECT_EQ(watch.shown, 0) << c.name;
        // In both cases every progress dialog is hidden once createModel returns.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QProgressDialog*>(top))
                EXPECT_FALSE(top->isVisible()) << c.name;
    }
}

TEST(VasePlugin, EditRebuildsTheDesignAndReplacesTheMeshInPlace)
{
    AppDirScope appDir;
    VasePlugins plugin;
    auto info = std::make_shared<ModelPluginInfo>();
    info->pluginId = 7;
    info->parameters = writeVaseDesign(strokeDesign(1));
    auto mesh = std::make_shared<OMesh>();
    // The raw pointer shows that editModel fills the existing mesh object rather than replacing
    // the shared pointer.
    OMesh* sameObject = mesh.get();
    int figuresSeen = -1, modeSeen = 0;
    plugin.runDialog = [&](VaseWidget& dialog) {
        showDialog(dialog);
        figuresSeen = dialog.editor()->figuresManager()->figures().size();
        modeSeen = dialog.mode();
        // A re-edited design opens with the select tool and the stored figure's press side 1.
        EXPECT_TRUE(dialog.selectButton()->isChecked());
        EXPECT_EQ(dialog.editor()->canvasWidget()->pressSide(), 1);
        dialog.slotOk();
    };
    plugin.editModel(mesh, info);
    EXPECT_EQ(figuresSeen, 1);
    EXPECT_EQ(modeSeen, 1);
    EXPECT_EQ(mesh.get(), sameObject);
    ASSERT_GT(mesh->n_faces(), 0u);
    const AABB box = boxOf(*mesh);
    const Vec3 size = box.size();
    // On edit, modelSize equals the mesh's largest extent, and four times it is the 200-unit
    // height of the revolved stroke, so the edited mesh is a quarter of that height.
    EXPECT_NEAR(std::max({size.x(), size.y(), size.z()}), plugin.modelSize(), 1e-9);
    EXPECT_NEAR(plugin.modelSize() * 4, 200.0, 2.0);
    // The edited mesh's bounding box is centred on the origin.
    EXPECT_NEAR(box.center().length(), 0.0, 1e-9);
    EXPECT_EQ(info->parameters, writeVaseDesign(strokeDesign(1)));
}

namespace {

// Mouse events on the canvas as the user gives them; held is the button
// state of a move.
void sendMouse(QWidget* canvas, QEvent::Type type, QPoint p, bool held = false)
{
    // Only press and release name a button; a move reports the button held only when held is set,
    // and a release reports none, since the button is up by then.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons
        = type == QEvent::MouseButtonPress || held ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
}

// Pixels of the canvas that differ from the same canvas without figures.
int drawnPixels(VaseWidget& dialog)
{
    // The dialog under test is grabbed first, before a second, empty dialog in rotate mode gives
    // the bare canvas to compare with.
    const QImage shown = dialog.editor()->canvasWidget()->grab().toImage();
    VaseWidget empty;
    showDialog(empty);
    empty.slotRotate();
    const QImage bare = empty.editor()->canvasWidget()->grab().toImage();
    // A size mismatch returns -1, which fails any check for drawn pixels.
    if (shown.size() != bare.size())
        return -1;
    int count = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            count += shown.pixel(x, y) != bare.pixel(x, y);
    return count;
}

}  // namespace

TEST(VasePlugin, ReeditShowsAndRebuildsACurveNotEndedByTheRightButton)
{
    // A profile in rotate mode with free draw, left of the centre line, drawn
    // by clicks or by one drag; OK is pressed without the right button.
    const QList<QPoint> clicks = {{430, 60}, {330, 220}, {400, 450}, {380, 620}};
    QList<QPoint> drag;
    // The drag follows x = 380 + 60 sin(y / 90) from y = 60 to 620 in 4-px steps, always left of
    // the centre line.
    for (int y = 60; y <= 620; y += 4)
        drag << QPoint(int(380 + 60 * std::sin(y / 90.0)), y);
    for (bool dragged : {false, true}) {
        AppDirScope appDir;
        VasePlugins plugin;
        plugin.runDialog = [&](VaseWidget& dialog) {
            showDialog(dialog);
            dialog.slotRotate();
            dialog.slotOpenLineConstraint();
            QWidget* canvas = dialog.editor()->canvasWidget();
            if (dragged) {
                sendMouse(canvas, QEvent::MouseButtonPress, drag.first());
                for (const QPoint& p : drag)
                    sendMouse(canvas, QEvent::MouseMove, p, true);
                sendMouse(canvas, QEvent::MouseButtonRelease, drag.last());
            } else {
                for (const QPoint& p : clicks) {
                    // Each click is preceded by a move to its point, as a real pointer arrives
                    // there before pressing.
                    sendMouse(canvas, QEvent::MouseMove, p);
                    sendMouse(canvas, QEvent::MouseButtonPress, p);
                    sendMouse(canvas, QEvent::MouseButtonRelease, p);
                }
            }
            dialog.slotOk();
        };
        auto info = std::make_shared<ModelPluginInfo>();
        const std::shared_ptr<OMesh> made = plugin.createModel(info);
        ASSERT_TRUE(made && made->n_faces() > 0) << dragged;
        VaseDesign stored;
        ASSERT_TRUE(readVaseDesign(info->parameters, stored)) << dragged;
        ASSERT_EQ(stored.figures.size(), 1) << dragged;
        EXPECT_EQ(stored.mode, 1);
        // A curve drawn this way is stored as figure type 3, open.
        EXPECT_EQ(stored.figures[0].typeId, 3);
        EXPECT_EQ(stored.figures[0].closed, 0);
        const Curvalio::CurvePoints& points = stored.figures[0].points;
        if (dragged) {
            // A drag is a rubber band: the chord from the press to the pointer.
            const auto at = [](const QPoint& p) { return Curvalio::CurvePoint(p.x(), p.y(), 0.0); };
            EXPECT_EQ(points, (Curvalio::CurvePoints{at(drag.first()), at(drag.last())}));
        } else {
            // The four clicks store five points.
            EXPECT_EQ(points.size(), clicks.size() + 1);
        }

        // Re-edit: the stored curve is on the canvas, and OK replaces the mesh.
        auto mesh = std::make_shared<OMesh>();
        // A one-triangle mesh stands in for the previous model, so a changed face count shows that
        // editModel replaced it.
        mesh->add_face(mesh->add_vertex(Vec3(0, 0, 0)), mesh->add_vertex(Vec3(1, 0, 0)),
                       mesh->add_vertex(Vec3(0, 1, 0)));
        int figuresShown = 0, pixels = 0;
        plugin.runDialog = [&](VaseWidget& dialog) {
            showDialog(dialog);
            figuresShown = dialog.editor()->figuresManager()->figures().size();
            pixels = drawnPixels(dialog);
            dialog.slotOk();
        };
        plugin.editModel(mesh, info);
        EXPECT_EQ(figuresShown, 1) << dragged;
        // More than 500 pixels differing from an empty canvas means the stored curve is drawn on
        // reopening.
        EXPECT_GT(pixels, 500) << dragged;
        EXPECT_EQ(mesh->n_faces(), made->n_faces()) << dragged;
        // Re-editing with OK writes the same design back.
        EXPECT_EQ(info->parameters, writeVaseDesign(stored)) << dragged;
    }
}

TEST(VasePlugin, EditLeavesOtherAndUnreadableDesignsAlone)
{
    VasePlugins plugin;
    int runs = 0;
    QStringList messages;
    plugin.runDialog = [&](VaseWidget&) { ++runs; };
    plugin.showMessage = [&](const QString& text) { messages << text; };
    auto mesh = std::make_shared<OMesh>();
    mesh->add_vertex(Vec3(1, 2, 3));

    auto other = std::make_shared<ModelPluginInfo>();
    other->pluginId = 5;
    other->parameters = QStringList{"0", "1"};
    // A design of another plug-in (id 5) is ignored: no dialog and no message.
    plugin.editModel(mesh, other);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(messages.isEmpty());

    auto broken = std::make_shared<ModelPluginInfo>();
    broken->pluginId = 7;
    // This list announces three figures but holds too few entries, so it cannot be read; one
    // message is shown and the list and mesh stay unchanged.
    broken->parameters = QStringList{"3", "0", "2"};
    plugin.editModel(mesh, broken);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(broken->parameters, (QStringList{"3", "0", "2"}));
    EXPECT_EQ(mesh->n_vertices(), 1u);

    // A dialog closed without a result leaves mesh, list and size alone.
    auto kept = std::make_shared<ModelPluginInfo>();
    kept->pluginId = 7;
    kept->parameters = writeVaseDesign(strokeDesign(2));
    plugin.runDialog = [&](VaseWidget& dialog) { ++runs; dialog.slotCancel(); };
    plugin.editModel(mesh, kept);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(mesh->n_vertices(), 1u);
    EXPECT_EQ(kept->parameters, writeVaseDesign(strokeDesign(2)));
    // A cancelled edit does not set modelSize either, so it stays 0.
    EXPECT_EQ(plugin.modelSize(), 0.0);
}

// Saves a flat-shaded side view of a revolved vase for review
// (build/tests/screenshots/vase_mesh.png).
TEST(VaseDialog, MeshPicture)
{
    AppDirScope appDir;
    VaseWidget dialog;
    showDialog(dialog);
    VaseDesign design;
    design.figures << figure(3, {pt(430, 60), pt(330, 220), pt(400, 450), pt(380, 620)}, 0, 1);
    design.mode = 1;
    VasePlugins::applyDesign(design, dialog);
    dialog.slotOk();
    OMesh mesh;
    ASSERT_TRUE(dialog.resultMesh(mesh));
    mesh.update_normals();
    // Look from the front and a little above: x right, z up, y into the view.
    struct Tri {
        QPolygonF poly;
        double depth;
        double light;
    };
    std::vector<Tri> tris;
    // The view is tilted by 0.35 radians about the x axis.
    const double c = std::cos(0.35), s = std::sin(0.35);
    const Vec3 centre = boxOf(mesh).center();
    auto project = [&](Vec3 p) {
        p -= centre;
        const double y = p.y() * c - p.z() * s, z = p.y() * s + p.z() * c;
        // Points are scaled by 1.6 and centred at (300,350) in the image; the rotated y is
        // returned as the depth.
        return std::make_pair(QPointF(300 + p.x() * 1.6, 350 - z * 1.6), y);
    };
    for (auto f : mesh.faces()) {
        Tri t{QPolygonF(), 0.0, 0.0};
        for (auto v : mesh.fv_range(f)) {
            const auto pr = project(mesh.point(v));
            t.poly << pr.first;
            // Depth is summed over the face's corners; for sorting triangles of the same corner
            // count this orders them as an average would.
            t.depth += pr.second;
        }
        const Vec3 n = mesh.normal(f);
        // Shading is the absolute value of the normal's dot product with a fixed light direction
        // in view space, so back faces are lit as well.
        t.light = std::abs(n.x() * 0.3 - (n.y() * c - n.z() * s) * 0.8 + (n.y() * s + n.z() * c) * 0.5);
        tris.push_back(t);
    }
    // Faces are painted farthest first, so nearer ones cover them.
    std::sort(tris.begin(), tris.end(), [](const Tri& a, const Tri& b) { return a.depth > b.depth; });
    QImage image(600, 700, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    for (const Tri& t : tris) {
        // The light value, capped at 1, maps to a green level between 60 and 240.
        const int g = int(60 + 180 * std::min(1.0, t.light));
        painter.setBrush(QColor(g / 4, g, g / 6));
        painter.drawPolygon(t.poly);
    }
    painter.end();
    QDir().mkpath(QStringLiteral(TARVO_SCREENSHOT_DIR));
    EXPECT_TRUE(image.save(QStringLiteral(TARVO_SCREENSHOT_DIR "/vase_mesh.png")));
}

// Saves a picture of the dialog with a drawn profile for review
// (build/tests/screenshots/vase_dialog.png).
TEST(VaseDialog, Screenshot)
{
    AppDirScope appDir;
    VaseWidget dialog;
    dialog.resize(1105, 760);
    dialog.show();
    VaseDesign design;
    design.figures << figure(3, {pt(430, 60), pt(330, 220), pt(400, 450), pt(380, 620)}, 0, 1)
                   << figure(17, {pt(700, 300), pt(900, 420)}, 1, 1);
    design.mode = 1;
    VasePlugins::applyDesign(design, dialog);
    dialog.slotOpenLineConstraint();
    const QImage shot = dialog.grab().toImage();
    // The grab has the height the dialog was resized to.
    EXPECT_EQ(shot.height(), 760);
    QDir().mkpath(QStringLiteral(TARVO_SCREENSHOT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(TARVO_SCREENSHOT_DIR "/vase_dialog.png")));
}
