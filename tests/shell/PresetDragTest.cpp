/*
 * Tests dragging from a PresetsButton into the 3D view against a real OperationManager and
 * RenderWidget. The fixture builds a 400 by 300 ModelScene whose manager records every
 * mouseRelease call. It places the view at (300, 20) in an 800 by 400 window, as in the main
 * window. Tests send press, move and release events straight to a button. They check that the
 * press starts an import (importer type, ImportPlacement state, model colour and face count) and
 * that moves over the view steer the model. They check that a release inside the view reaches the
 * manager with y counted from the view's bottom and adds one undo step. Other tests cover releases
 * outside the view, right and middle buttons, double clicks, the choice between .tvm and .stl
 * files, shapes built in code, and buttons with no view or no manager.
 */
#include "PresetTestSupport.h"
#include "ShellTestSupport.h"

#include "app/editing/ModelFileImporter.h"
#include "app/editing/ModelImporter.h"
#include "app/editing/ModelListImporter.h"
#include "app/editing/OperationManager.h"
#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/model/Parsers.h"
#include "app/shell/PresetsButton.h"
#include "app/shell/PresetsWidget.h"
#include "app/view/ModelScene.h"
#include "common/view/Camera.h"
#include "common/view/RenderWidget.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include <memory>

using namespace ZEL;
using namespace preset_test;

namespace {

// The operation manager with its mouse-release handler recorded.
class RecordingManager : public OperationManager {
public:
    using OperationManager::OperationManager;
    // The override records its arguments and then delegates, so the manager's behaviour is
    // unchanged. The tests read releases to see exactly what the button passed on.
    int mouseRelease(int x, int y, int button, int modifiers) override
    {
        releases << QList<int>{x, y, button, modifiers};
        return OperationManager::mouseRelease(x, y, button, modifiers);
    }
    // There is one entry per call, in call order, each holding x, y, button and modifiers.
    QList<QList<int>> releases;
};

// A window laid out like the main window: the preset buttons at the left
// and the 3D view beside them.
class PresetDragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = std::make_unique<ModelScene>();
        // The camera frame and the scene's width and height both use 400 by 300, the same size the
        // view gets below, so view points and scene placement agree.
        scene->camera->computeFrame(400, 300);
        scene->width = 400;
        scene->height = 300;
        manager = std::make_shared<RecordingManager>(scene.get());
        // The recording manager becomes the scene's operation manager, so the button's imports and
        // forwarded releases go through the override.
        scene->operationManager = manager;
        // The spy is created right after the manager, so it counts only imports started during the
        // test.
        imports = std::make_unique<QSignalSpy>(manager.get(), &OperationManager::signalModelImoprt);

        window.setGeometry(50, 60, 800, 400);
        view = new RenderWidget(scene.get());
        view->setParent(&window);
        // The view covers window x 300 to 699 and y 20 to 319.
        view->setGeometry(300, 20, 400, 300);
    }
    void TearDown() override
    {
        // The view was built from scene.get(), so it is deleted before the scene. The spy watches
        // the manager, so it is reset before the fixture drops its manager reference.
        delete view;
        imports.reset();
        manager.reset();
        scene.reset();
    }

    PresetsButton* makeButton(const QString& path, const QColor& colour, QWidget* parent = nullptr)
    {
        auto* button = new PresetsButton(QStringLiteral("Preset"), path, colour);
        // The button sits at (10, 10) in its window, so window point (20, 20) is local (10, 10) on
        // the button.
        button->setParent(parent ? parent : &window);
        button->move(10, 10);
        return button;
    }

    // A mouse event for the button at a point of the window (the button
    // holds the mouse grab while pressed, so it gets the moves and the
    // release wherever they happen).
    static void mouse(PresetsButton* button, QEvent::Type type, QPoint inWindow,
                      Qt::MouseButton which = Qt::LeftButton)
    {
        // The window point is mapped to global coordinates and then to the button's local ones.
        // For example, inView(120, 90) is window (420, 110), which is local (410, 100) for a
        // button at (10, 10).
        const QPoint global = button->window()->mapToGlobal(inWindow);
        const QPointF local = button->mapFromGlobal(global);
        // A move carries no changed button but keeps the held one; a release reports that no
        // buttons are held any more.
        const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : which;
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(which);
        QMouseEvent e(type, local, local, QPointF(global), changed, held, Qt::NoModifier);
        // The event goes straight to the button rather than through a real mouse grab, so releases
        // far outside the button still reach it.
        QApplication::sendEvent(button, &e);
    }

    // Imported models are found as children of the scene, including one that is still waiting to
    // be placed.
    QList<Model3D*> sceneModels() const { return scene->findChildren<Model3D*>(); }

    // Window point of the view point (x, y), y from the view's top.
    QPoint inView(int x, int y) const { return view->geometry().topLeft() + QPoint(x, y); }

    std::unique_ptr<ModelScene> scene;
    std::shared_ptr<RecordingManager> manager;
    std::unique_ptr<QSignalSpy> imports;
    QWidget window;
    // The window becomes the view's parent, but TearDown deletes the view before the window and
    // scene go away.
    RenderWidget* view = nullptr;
};

// The colour's red, green and blue (the import sets its own opacity).
void expectColour(const Vec4& actual, const QColor& expected)
{
    // Only indices 0 to 2 of the Vec4 are compared, each within 1e-6 of the QColor's value between
    // 0 and 1.
    const double e[3] = {expected.redF(), expected.greenF(), expected.blueF()};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], e[i], 1e-6) << "channel " << i;
}

Vec3 centreOf(Model3D* model)
{
    // The bounding box is recomputed first, because the model may have moved since it was last
    // computed.
    model->computeBoundingBox();
    const AABB box = model->boundingBox();
    return (box.min + box.max) / 2.0;
}

}  // namespace

TEST_F(PresetDragTest, DragFromTheButtonIntoTheViewImportsAndPlacesTheShape)
{
    // The working directory changes to the program folder, so the relative preset path resolves to
    // the library the build copied there.
    WorkingDirectory cwd(programDir());
    const QColor colour = PresetsWidget::paletteColor(3);
    PresetsButton* button = makeButton(QStringLiteral("data/Models/Geometric/2"), colour);

    // Moves before a press do nothing.
    mouse(button, QEvent::MouseMove, inView(100, 100));
    // With no import begun, importer stays null.
    EXPECT_EQ(manager->importer, nullptr);

    // Window (20, 20) lands on the button. The press alone starts the import, and the model
    // appears before any move.
    mouse(button, QEvent::MouseButtonPress, QPoint(20, 20));
    EXPECT_EQ(imports->count(), 1);
    EXPECT_TRUE(button->isDragging());
    EXPECT_FALSE(button->isDown());  // never shows a pressed state
    ASSERT_NE(manager->importer, nullptr);
    // Geometric/2 is read from its STL file, so the importer is the file importer.
    EXPECT_NE(dynamic_cast<ModelFileImporter*>(manager->importer.get()), nullptr);
    EXPECT_EQ(manager->state, OperationManager::ImportPlacement);
    ASSERT_EQ(sceneModels().size(), 1);
    Model3D* model = sceneModels().first();
    expectColour(model->getColor(), colour);
    std::vector<Tri> tris;
    // The STL file is read independently, so the model's face count can be compared with the
    // file's triangle count.
    ASSERT_TRUE(readBinaryStl(programDir() + "/data/Models/Geometric/2.stl", tris));
    EXPECT_EQ(model->faceCount(), int(tris.size()));

    // While the button is held the model follows the mouse over the view;
    // the view gets y counted from its bottom edge.
    const Vec3 target = manager->importer->placementPoint(120, 300 - 90);
    mouse(button, QEvent::MouseMove, inView(120, 90));
    EXPECT_TRUE(model->isVisible());
    EXPECT_NEAR(centreOf(model)[0], target[0], 1e-6);
    EXPECT_NEAR(centreOf(model)[1], target[1], 1e-6);
    // Following the mouse records no undo step; only the placement does.
    EXPECT_TRUE(manager->undoList.isEmpty());

    // The release over the view places it: one undo step.
    mouse(button, QEvent::MouseButtonRelease, inView(200, 80));
    ASSERT_EQ(manager->releases.size(), 1);
    // The release at view (200, 80) arrives as (200, 220), with 0 for both button and modifiers.
    EXPECT_EQ(manager->releases[0], (QList<int>{200, 300 - 80, 0, 0}));
    EXPECT_FALSE(button->isDragging());
    EXPECT_EQ(manager->importer, nullptr);
    EXPECT_EQ(manager->undoList.size(), 1);
    // The placed model is the only one the scene lists.
    EXPECT_EQ(scene->getModels(false), QList<Model3D*>{model});
    // The release does not start a second import.
    EXPECT_EQ(imports->count(), 1);
}

TEST_F(PresetDragTest, ReleaseOutsideTheViewLeavesTheImportFollowingTheMouse)
{
    WorkingDirectory cwd(programDir());
    PresetsButton* button = makeButton(QStringLiteral("data/Models/Letters/0"),
                                       PresetsWidget::paletteColor(1));
    const struct {
        const char* where;
        QPoint point;
    } outside[] = {{"over the button", QPoint(20, 20)},
                   {"left edge of the view", inView(0, 100)},
                   {"top edge of the view", inView(100, 0)},
                   {"right edge of the view", inView(400, 100)},
                   {"bottom edge of the view", inView(100, 300)},
                   {"below the view", inView(100, 350)}};
    // Every point in the list, including each edge line of the view, counts as outside: no release
    // reaches the manager, the import stays in ImportPlacement and nothing is undoable. Each pass
    // presses again while the earlier import is still pending.
    for (const auto& o : outside) {
        mouse(button, QEvent::MouseButtonPress, QPoint(20, 20));
        mouse(button, QEvent::MouseMove, inView(50, 50));
        mouse(button, QEvent::MouseButtonRelease, o.point);
        EXPECT_TRUE(manager->releases.isEmpty()) << o.where;
        EXPECT_NE(manager->importer, nullptr) << o.where;
        EXPECT_EQ(manager->state, OperationManager::ImportPlacement) << o.where;
        EXPECT_TRUE(manager->undoList.isEmpty()) << o.where;
        EXPECT_FALSE(button->isDragging()) << o.where;
    }
    // Moves after the release no longer drive the import.
    ASSERT_FALSE(sceneModels().isEmpty()) << "the letter shape was not imported";
    // last() is the most recent import, the one still following the mouse.
    Model3D* model = sceneModels().last();
    const Vec3 before = centreOf(model);
    mouse(button, QEvent::MouseMove, inView(300, 250));
    // Once the button stops dragging, a move leaves the model's x centre unchanged to within 1e-9.
    EXPECT_NEAR(centreOf(model)[0], before[0], 1e-9);

    // The user's click in the view places it.
    manager->mouseRelease(100, 100, Qt::LeftButton, 0);
    EXPECT_EQ(manager->importer, nullptr);
    EXPECT_EQ(manager->undoList.size(), 1);
}

TEST_F(PresetDragTest, OnlyTheLeftButtonStartsAnImport)
{
    WorkingDirectory cwd(programDir());
    PresetsButton* button =
        makeButton(QStringLiteral("data/Models/Numbers/7"), PresetsWidget::paletteColor(8));
    // Right and middle presses never start a drag. Their moves and releases still go to the
    // button.
    for (Qt::MouseButton which : {Qt::RightButton, Qt::MiddleButton}) {
        mouse(button, QEvent::MouseButtonPress, QPoint(20, 20), which);
        EXPECT_FALSE(button->isDragging());
        mouse(button, QEvent::MouseMove, inView(100, 100), which);
        mouse(button, QEvent::MouseButtonRelease, inView(100, 100), which);
    }
    // No import happened, so there is no importer and no model.
    EXPECT_EQ(imports->count(), 0);
    EXPECT_EQ(manager->importer, nullptr);
    EXPECT_TRUE(sceneModels().isEmpty());
    // Their releases over the view still reach the manager as plain
    // releases there, with nothing to place.
    EXPECT_EQ(manager->releases,
              (QList<QList<int>>{{100, 300 - 100, 0, 0}, {100, 300 - 100, 0, 0}}));
    // The two recorded releases, one from the right button and one from the middle button, both
    // arrive at view (100, 200) with button 0 and place nothing.
    EXPECT_TRUE(manager->undoList.isEmpty());

    // A right-button release over the view places an import that a left
    // press began and whose release missed the view.
    manager->releases.clear();
    // A left press and a release on the button itself leave an import pending. A later
    // right-button release over the view then places it.
    mouse(button, QEvent::MouseButtonPress, QPoint(20, 20));
    mouse(button, QEvent::MouseButtonRelease, QPoint(20, 20));
    EXPECT_NE(manager->importer, nullptr);
    mouse(button, QEvent::MouseButtonPress, QPoint(20, 20), Qt::RightButton);
    mouse(button, QEvent::MouseButtonRelease, inView(150, 100), Qt::RightButton);
    // Only the right-button release over the view was recorded, at (150, 200).
    EXPECT_EQ(manager->releases, (QList<QList<int>>{{150, 300 - 100, 0, 0}}));
    EXPECT_EQ(manager->importer, nullptr);
    EXPECT_EQ(manager->undoList.size(), 1);
    EXPECT_EQ(imports->count(), 1);

    // A double click starts one import, not two.
    imports->clear();
    // Press, release, double click and release together must add exactly one model. The
    // double-click event must not begin a second import.
    const int modelsBefore = sceneModels().size();
    mouse(button, QEvent::MouseButtonPress, QPoint(20, 20));
    mouse(button, QEvent::MouseButtonRelease, QPoint(20, 20));
    mouse(button, QEvent::MouseButtonDblClick, QPoint(20, 20));
    mouse(button, QEvent::MouseButtonRelease, QPoint(20, 20));
    EXPECT_EQ(imports->count(), 1);
    EXPECT_EQ(sceneModels().size(), modelsBefore + 1);
    // The button never shows the pressed state, even after the double click.
    EXPECT_FALSE(button->isDown());
}

TEST_F(PresetDragTest, ProjectFileIsPreferredOverTheStlFile)
{
    // A fresh empty folder becomes the working directory, so the only preset files are the ones
    // this test writes.
    const QString dir = TestPaths::freshDir();
    WorkingDirectory cwd(dir);
    QDir(dir).mkpath("data/Models/Symbols");
    {
        // One cube written both ways.
        ModelScene other;
        Model3D* cube = other.createModelSized(MeshGenerate::cube(1), 20.0, -1);
        // A separate scene's parsers write the same cube to both files. That scene is destroyed at
        // the end of the block, before the button is used.
        ASSERT_TRUE(other.parsers->write("data/Models/Symbols/0.tvm", {cube}));
        ASSERT_TRUE(other.parsers->write("data/Models/Symbols/0.stl", {cube}));
    }
    const QColor colour = PresetsWidget::paletteColor(1);
    PresetsButton* button = makeButton(QStringLiteral("data/Models/Symbols/0"), colour);

    mouse(button, QEvent::MouseButtonPress, QPoint(20, 20));
    // When both files exist, the .tvm file is loaded through the list importer.
    EXPECT_NE(dynamic_cast<ModelListImporter*>(manager->importer.get()), nullptr);
    ASSERT_EQ(sceneModels().size(), 1);
    mouse(button, QEvent::MouseButtonRelease, inView(200, 150));
    // The first import is placed here, so the press below starts a new one, and the scene then
    // holds two models.
    EXPECT_EQ(manager->undoList.size(), 1);

    // Without the project file the STL file is imported in the colour.
    ASSERT_TRUE(QFile::remove("data/Models/Symbols/0.tvm"));
    mouse(button, QEvent::MouseButtonPress, QPoint(20, 20));
    // Once the .tvm file is removed, the press falls back to the STL file through the file
    // importer and applies the button's colour.
    EXPECT_NE(dynamic_cast<ModelFileImporter*>(manager->importer.get()), nullptr);
    ASSERT_EQ(sceneModels().size(), 2);
    expectColour(sceneModels().last()->getColor(), colour);
}

TEST_F(PresetDragTest, BuiltInGeometricShapesNeedNoFile)
{
    // An empty application folder: the six basic shapes are made in code.
    const QString dir = TestPaths::freshDir();
    // The empty folder has no Geometric files at all.
    WorkingDirectory cwd(dir);
    const QColor colour = PresetsWidget::paletteColor(6);
    PresetsButton* button = makeButton(QStringLiteral("data/Models/Geometric/5"), colour);
    // shapeFile still names the .stl path even though that file does not exist.
    EXPECT_EQ(button->shapeFile(), QStringLiteral("data/Models/Geometric/5.stl"));
    mouse(button, QEvent::MouseButtonPress, QPoint(20, 20));
    ASSERT_EQ(sceneModels().size(), 1);
    Model3D* sphere = sceneModels().first();
    expectColour(sphere->getColor(), colour);
    mouse(button, QEvent::MouseButtonRelease, inView(200, 150));
    EXPECT_EQ(manager->undoList.size(), 1);
    const AABB box = sphere->boundingBox();
    // The shape built in code spans 20 in x and 20 in z.
    EXPECT_NEAR(box.max[0] - box.min[0], 20.0, 1e-6);
    EXPECT_NEAR(box.max[2] - box.min[2], 20.0, 1e-6);

    // A missing shape file adds no model and places nothing.
    PresetsButton* missing = makeButton(QStringLiteral("data/Models/Geometric/2"), colour);
    // Geometric/2 is not built in code. Without its file, the press adds no model, so the scene
    // still holds only the sphere.
    mouse(missing, QEvent::MouseButtonPress, QPoint(20, 20));
    mouse(missing, QEvent::MouseButtonRelease, inView(200, 150));
    EXPECT_EQ(sceneModels().size(), 1);
}

TEST_F(PresetDragTest, WithoutAViewThePressStillImportsAndTheReleasePlacesNothing)
{
    WorkingDirectory cwd(programDir());
    // The button is put in its own window. The fixture's view lies in a different window, and the
    // test expects the release never to reach it.
    QWidget lonely;
    lonely.setGeometry(0, 0, 200, 200);
    PresetsButton* button = makeButton(QStringLiteral("data/Models/Robots/0"),
                                       QColor(225, 25, 25), &lonely);
    mouse(button, QEvent::MouseButtonPress, QPoint(20, 20));
    EXPECT_NE(manager->importer, nullptr);
    mouse(button, QEvent::MouseMove, QPoint(150, 150));
    mouse(button, QEvent::MouseButtonRelease, QPoint(150, 150));
    // The release reaches no view, so the manager records nothing and the import stays pending,
    // while the button's drag still ends.
    EXPECT_TRUE(manager->releases.isEmpty());
    EXPECT_NE(manager->importer, nullptr);
    EXPECT_FALSE(button->isDragging());
}

TEST(PresetsButtonManagerTest, ButtonsMadeWithoutAManagerOpenNothing)
{
    // This test has no fixture, so no manager is created; it first checks that
    // OperationManager::instance is null.
    ASSERT_EQ(OperationManager::instance, nullptr);
    PresetsButton button(QStringLiteral("x"), QStringLiteral("data/Models/Geometric/0"),
                         QColor(1, 2, 3));
    // The event is built with the same position for local, scene and global coordinates, since the
    // button has no window to map through.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &release);
    // A press and release without a manager leave the button not dragging.
    EXPECT_FALSE(button.isDragging());
}
