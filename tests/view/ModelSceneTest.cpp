// Scene logic that runs without an OpenGL context: the model factory and its
// pick ids, the model lists, focus, the view commands, colour preview,
// mirror and copy parameters, input state, and the plate geometry, material
// and print volume the frame is drawn from.

#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/print/Config.h"
#include "app/print/Setting.h"
#include "app/print/SettingBool.h"
#include "app/view/ModelMaterial.h"
#include "app/view/ModelScene.h"
#include "app/view/PlateGrid.h"
#include "app/view/PrintVolume.h"
#include "common/UiGlobals.h"
#include "common/view/Camera.h"
#include "common/view/TrackBallManipulator.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>

using namespace ZEL;

namespace {

// Each call builds a new mesh, so no two models share one; the focus test places a second copy at
// x = 30 and gets a box of x -10 .. 40, which means each cube spans -10 .. 10.
std::shared_ptr<OMesh> cubeMesh()
{
    return MeshGenerate::cube(1);
}

// Largest |x| or |y| of the box corners in normalised device coordinates.
double screenExtent(const Camera& camera, const AABB& box)
{
    // m starts at 0 and only grows, so the result is the widest corner on either screen axis. A
    // value of 0.8 means the box reaches 80% of the way from the centre of the view to its edge.
    double m = 0;
    for (int i = 0; i < 8; ++i) {
        // Bit 0 of i picks x, bit 1 picks y and bit 2 picks z, so the values 0 to 7 visit each
        // corner once. For example, i = 5 (binary 101) gives (max x, min y, max z).
        const Vec3 p((i & 1) ? box.max.raw(0) : box.min.raw(0),
                     (i & 2) ? box.max.raw(1) : box.min.raw(1),
                     (i & 4) ? box.max.raw(2) : box.min.raw(2));
        const Vec3 n = camera.toNormalizedDevice(p);
        // Only the x and y of the device coordinates count, because depth does not change how much
        // of the screen the box covers.
        m = std::max({m, std::fabs(n.raw(0)), std::fabs(n.raw(1))});
    }
    return m;
}

// Elements are compared one at a time so that a failure names the element that differs; a
// tolerance of 0.0 asks for exact equality.
void expectMatrixNear(const Matrix& a, const Matrix& b, double tol)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.data()[i], b.data()[i], tol) << "element " << i;
}

// Each test gets a fresh scene whose camera frame is computed for 1000 by 700 before the test body
// runs, so projections and focus distances have a view size to work from.
class ModelSceneTest : public ::testing::Test {
protected:
    void SetUp() override { scene.camera->computeFrame(1000, 700); }
    ModelScene scene;
};

}  // namespace

TEST(UiGlobalsTest, ScaleIsOneAndNoMainWindowYet)
{
    EXPECT_EQ(uiScaleFactor(), 1.0);
    EXPECT_EQ(mainWindowInstance, nullptr);
}

// Pins the state of a new scene: ids start at 0, drawing is in the full mode (renderMode 1), and
// the plate is 300 by 300 until something reads the bed size.
TEST_F(ModelSceneTest, StartsAsDocumented)
{
    EXPECT_EQ(scene.idCounter, 0);
    EXPECT_EQ(scene.renderMode, 1);
    EXPECT_EQ(scene.renderType, 1);
    EXPECT_TRUE(scene.showWorkPlane);
    EXPECT_TRUE(scene.showFeatureEdge);
    EXPECT_FALSE(scene.showCoordinator);
    EXPECT_EQ(scene.plateWidth, 300);
    EXPECT_EQ(scene.plateDepth, 300);
    EXPECT_TRUE(scene.parsers != nullptr);
    EXPECT_EQ(scene.parent(), nullptr);
    EXPECT_TRUE(scene.getModels(false).isEmpty());
}

TEST_F(ModelSceneTest, PickIdsFollowTheCounterAndAreNeverReused)
{
    // With no id given, createModel draws from idCounter: a gets 0, b gets 1, and each model is
    // parented to the scene.
    Model3D* a = scene.createModel(cubeMesh());
    Model3D* b = scene.createModel(cubeMesh());
    EXPECT_EQ(a->getId(), 0);
    EXPECT_EQ(b->getId(), 1);
    EXPECT_EQ(a->parent(), &scene);
    EXPECT_TRUE(a->recentre);

    // A caller's id of 0 or more is taken as it is and leaves the counter.
    EXPECT_EQ(scene.createModelSized(cubeMesh(), 10.0, 5)->getId(), 5);
    // An id given by the caller is used as it stands, even 0, which a already holds. Duplicates
    // are not refused, and idCounter stays at 2.
    EXPECT_EQ(scene.createModelSized(cubeMesh(), 10.0, 0)->getId(), 0);
    EXPECT_EQ(scene.idCounter, 2);
    // -1 asks for the counter's next value: this model gets 2 and the counter moves to 3.
    EXPECT_EQ(scene.createModelSized(cubeMesh(), 10.0, -1)->getId(), 2);

    // cloneModel follows the same rule: -1 takes 3 from the counter, while 40 is kept as given and
    // leaves the counter at 4.
    EXPECT_EQ(scene.cloneModel(a, -1)->getId(), 3);
    EXPECT_EQ(scene.cloneModel(a, 40)->getId(), 40);
    // The mirrored copy draws 4. The null clone below returns null and consumes nothing, which is
    // why the next new model gets 5.
    Model3D* mirrored = scene.createMirroredModel(a, QStringLiteral("XY"), -1, 5.0);
    EXPECT_EQ(mirrored->getId(), 4);
    EXPECT_EQ(mirrored->parent(), &scene);
    EXPECT_EQ(scene.cloneModel(nullptr, -1), nullptr);

    // Deleting models never gives their ids back.
    delete a;
    // The counter only ever goes up: after a and b are deleted, the next model still gets 5 and
    // idCounter reaches 6.
    delete b;
    EXPECT_EQ(scene.createModel(cubeMesh())->getId(), 5);
    EXPECT_EQ(scene.idCounter, 6);
}

TEST_F(ModelSceneTest, FactoriesSwitchToFastDrawing)
{
    // Creating a model, sized or not, drops renderMode to 0 (fast drawing). A clone leaves it at
    // 1, so each factory must be checked separately.
    scene.renderMode = 1;
    scene.createModel(cubeMesh());
    EXPECT_EQ(scene.renderMode, 0);
    scene.renderMode = 1;
    scene.createModelSized(cubeMesh(), 20.0, -1);
    EXPECT_EQ(scene.renderMode, 0);
    scene.renderMode = 1;
    scene.cloneModel(scene.getModels(false).first(), -1);
    EXPECT_EQ(scene.renderMode, 1);
}

TEST_F(ModelSceneTest, LoadModelFileTakesIdsByTheRule)
{
    // A path of the built-in shapes is answered without a file.
    const QString cube = QStringLiteral("data/Models/Geometric/0.stl");
    // This path is answered from the built-in shapes. With the third argument true the model is
    // marked recentre and gets id 0 from the counter.
    Model3D* first = scene.loadModelFile(cube, -1, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getId(), 0);
    EXPECT_TRUE(first->recentre);
    EXPECT_EQ(first->parent(), &scene);
    Model3D* second = scene.loadModelFile(cube, 9, false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getId(), 9);
    EXPECT_FALSE(second->recentre);
    // The explicit id 9 and the false argument (recentre off) leave idCounter at 1.
    EXPECT_EQ(scene.idCounter, 1);

    // renderMode is reset to 1 first, so the 0 checked below comes from these two failed loads.
    // Both return null and consume no id, but they still switch to fast drawing.
    scene.renderMode = 1;
    EXPECT_EQ(scene.loadModelFile(QStringLiteral("no/such/file.stl"), -1, true), nullptr);
    EXPECT_EQ(scene.loadModelFile(QStringLiteral("model.unknown"), -1, true), nullptr);
    EXPECT_EQ(scene.idCounter, 1);
    EXPECT_EQ(scene.renderMode, 0);
}

TEST_F(ModelSceneTest, ListsFilterByVisibilityPickingAndSelection)
{
    struct Flags {
        const char* name;
        bool visible, pickExcluded, selected;
    };
    const Flags table[] = {
        {"plain", true, false, false},          {"hidden", false, false, false},
        {"excluded", true, true, false},        {"selected", true, false, true},
        {"selectedExcluded", true, true, true}, {"hiddenSelected", false, false, true},
    };
    // A model under an intermediate object counts too (all descendants).
    QObject* group = new QObject(&scene);
    // Of the six models only "excluded" is moved under group, a child of the scene, so it is a
    // grandchild of the scene and must still be found.
    for (const Flags& f : table) {
        Model3D* m = scene.createModel(cubeMesh());
        if (QString(f.name) == QLatin1String("excluded"))
            m->setParent(group);
        m->setObjectName(f.name);
        m->setVisible(f.visible);
        m->setPickExcluded(f.pickExcluded);
        m->setSelected(f.selected);
    }
    auto names = [](const QList<Model3D*>& list) {
        QStringList out;
        for (Model3D* m : list)
            out << m->objectName();
        return out.join(',').toStdString();
    };
    // getModels(false) keeps visible models that are not pick-excluded: "plain" and "selected".
    // getModels(true) also requires selection, so the hidden and pick-excluded selected models
    // drop out. getUnselectedModels keeps pick-excluded models but drops hidden ones, which is why
    // "excluded" appears there and "hidden" does not.
    EXPECT_EQ(names(scene.getModels(false)), "plain,selected");
    EXPECT_EQ(names(scene.getModels(true)), "selected");
    // The group came first among the scene's children, so its model leads.
    EXPECT_EQ(names(scene.getUnselectedModels()), "excluded,plain");

    // selectAll and deselectAll reach every Model3D below the scene, hidden and pick-excluded ones
    // included, because the checks run over all of findChildren.
    scene.selectAll();
    for (Model3D* m : scene.findChildren<Model3D*>())
        EXPECT_TRUE(m->isSelected()) << m->objectName().toStdString();
    scene.deselectAll();
    for (Model3D* m : scene.findChildren<Model3D*>())
        EXPECT_FALSE(m->isSelected()) << m->objectName().toStdString();
}

TEST_F(ModelSceneTest, FocusFramesAllModelsAndLeavesNoneSelected)
{
    Model3D* a = scene.createModel(cubeMesh());
    Model3D* b = scene.createModel(cubeMesh());
    b->translation = Vec3(30, 0, 0);
    b->computeBoundingBox();
    // The hidden third cube must not widen the framed box.
    scene.createModel(cubeMesh())->setVisible(false);
    const Vec3 eyeBefore = scene.camera->eye;

    // With nothing selected, focus frames every visible model, returns true and leaves none
    // selected. Before it moves the camera, it stores the old eye in snapshotEye.
    ASSERT_TRUE(scene.slotDofocus());
    EXPECT_TRUE(scene.getModels(true).isEmpty());
    EXPECT_FALSE(a->isSelected());

    // The snapshot holds the view before the focus.
    EXPECT_EQ(scene.snapshotEye, eyeBefore);
    // Box of the two visible cubes: x -10 .. 40, y and z -10 .. 10.
    EXPECT_NEAR(scene.focusCenter.raw(0), 15.0, 1e-9);
    // The centre of the box x -10 .. 40 is 15, and pan holds its negation, -15.
    EXPECT_NEAR(scene.focusCenter.raw(1), 0.0, 1e-9);
    EXPECT_NEAR(scene.camera->pan.raw(0), -15.0, 1e-9);
    // Along the saved direction, at the chosen distance.
    const Vec3 dir = scene.camera->eye / norm(scene.camera->eye);
    // The eye direction (0, -√0.5, √0.5) looks from the front and 45 degrees above.
    EXPECT_NEAR(dir.raw(1), -std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(dir.raw(2), std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(scene.camera->distance(), scene.focusDistance, 1e-9);

    AABB box;
    box.extend(a->boundingBox());
    box.extend(b->boundingBox());
    scene.camera->computeFrame();
    const double m = screenExtent(*scene.camera, box);
    // After computeFrame, the framed box should reach about 0.8 of the half-view, within 0.1.
    EXPECT_LE(std::fabs(m - 0.8), 0.1) << m;
}

TEST_F(ModelSceneTest, FocusOnASmallModelShortensTheDistanceBySteps)
{
    Model3D* a = scene.createModel(cubeMesh());
    a->setSelected(true);
    ASSERT_TRUE(scene.slotDofocus());
    // 200 * 0.8^k for some whole k >= 1.
    const double k = std::log(scene.focusDistance / 200.0) / std::log(0.8);
    // The distance is 200·0.8^k, so k = log(d/200)/log(0.8). For example, d = 128 gives k = 2; the
    // check requires a whole k of at least 1.
    EXPECT_GE(k, 1.0 - 1e-9);
    EXPECT_NEAR(k, std::round(k), 1e-9);
    EXPECT_TRUE(a->isSelected());  // a selection stays as it was
    scene.camera->computeFrame();
    EXPECT_LE(std::fabs(screenExtent(*scene.camera, a->boundingBox()) - 0.8), 0.1);
}

TEST_F(ModelSceneTest, FocusWithoutVisibleModelsChangesNothing)
{
    scene.createModel(cubeMesh())->setVisible(false);
    Model3D* excluded = scene.createModel(cubeMesh());
    excluded->setPickExcluded(true);
    const Vec3 eye = scene.camera->eye;
    const Vec3 pan = scene.camera->pan;
    // No visible, pickable model: focus returns false and the camera's eye and pan are untouched.
    EXPECT_FALSE(scene.slotDofocus());
    EXPECT_EQ(scene.camera->eye, eye);
    EXPECT_EQ(scene.camera->pan, pan);
}

TEST_F(ModelSceneTest, FocusStepRunsBetweenFramedAndSavedView)
{
    scene.createModel(cubeMesh());
    scene.camera->pan = Vec3(1, 2, 3);
    scene.camera->turn(0.3);
    scene.camera->up = Vec3(0, 0.6, 0.8);
    const Vec3 savedEye = scene.camera->eye;
    const Vec3 savedUp = scene.camera->up;
    const Matrix savedRotation = scene.camera->rotation;
    ASSERT_TRUE(scene.slotDofocus());
    const Vec3 framedEye = scene.camera->eye;
    const Vec3 framedPan = scene.camera->pan;

    // Whatever turned the camera's up direction meanwhile, the step
    // restores the saved one.
    scene.camera->up = Vec3(1, 0, 0);
    // focusStep(t) moves between two views. At t = 1 it restores the saved eye, pan, up and
    // rotation, even though up was overwritten just before.
    scene.focusStep(1.0);
    EXPECT_NEAR(norm(scene.camera->eye - savedEye), 0.0, 1e-9);
    EXPECT_EQ(scene.camera->pan, Vec3(1, 2, 3));
    EXPECT_EQ(scene.camera->up, savedUp);
    // The rotation must come back bit for bit (tolerance 0).
    expectMatrixNear(scene.camera->rotation, savedRotation, 0.0);

    scene.focusStep(0.0);
    EXPECT_NEAR(norm(scene.camera->eye - framedEye), 0.0, 1e-9);
    EXPECT_NEAR(norm(scene.camera->pan - framedPan), 0.0, 1e-9);

    scene.focusStep(0.5);
    // At t = 0.5 the eye lies on the straight line halfway between the framed and the saved eye.
    EXPECT_NEAR(norm(scene.camera->eye - (framedEye + savedEye) * 0.5), 0.0, 1e-9);
}

TEST_F(ModelSceneTest, ZoomStaysStrictlyBetween10And1000)
{
    struct Case {
        double distance;
        bool plus;
        double expected;
    } cases[] = {
        {10.5, true, 10.5},          // 9.55 would be too close
        {950.0, false, 950.0},       // 1045 would be too far
        {100.0, true, 100.0 / 1.1},  //
        {100.0, false, 110.0},       //
        {10.999, true, 10.999},      // 9.999
        {11.1, true, 11.1 / 1.1},    // 10.09
    };
    for (const Case& c : cases) {
        // Centre and eye are reset for each case so that the distance is exactly the eye's z.
        scene.camera->center = Vec3(0, 0, 0);
        scene.camera->eye = Vec3(0, 0, c.distance);
        if (c.plus)
            scene.slotPlus();
        else
            scene.slotMinus();
        EXPECT_NEAR(scene.camera->distance(), c.expected, 1e-9) << c.distance;
    }
}

TEST_F(ModelSceneTest, TurnsUndoEachOtherAndHomeResets)
{
    const Matrix start = scene.camera->rotation;
    scene.slotLeft();
    scene.slotRight();
    // A left turn followed by a right turn returns the rotation to within 1e-12.
    expectMatrixNear(scene.camera->rotation, start, 1e-12);

    scene.slotLeft();
    // -45 degrees about z: x goes to (cos, -sin).
    const Vec3 x = scene.camera->rotation.rotateVector(Vec3(1, 0, 0));
    EXPECT_NEAR(x.raw(0), std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(x.raw(1), -std::sqrt(0.5), 1e-12);

    scene.camera->computeFrame();
    const Matrix before = scene.camera->rotation;
    scene.slotUp();
    // slotUp must change element (1,2) noticeably, and slotDown must undo it exactly.
    EXPECT_GT(std::fabs(scene.camera->rotation.at(1, 2) - before.at(1, 2)), 1e-3);
    scene.slotDown();
    expectMatrixNear(scene.camera->rotation, before, 1e-12);

    scene.camera->pan = Vec3(4, 5, 6);
    scene.camera->eye = Vec3(1, 2, 3);
    // Home puts the eye at homeEye, pan and centre at the origin, up along +z, and the rotation
    // back to the identity, whatever was set before.
    scene.slotHome();
    EXPECT_EQ(scene.camera->eye, scene.camera->homeEye);
    EXPECT_EQ(scene.camera->pan, Vec3(0, 0, 0));
    EXPECT_EQ(scene.camera->center, Vec3(0, 0, 0));
    EXPECT_EQ(scene.camera->up, Vec3(0, 0, 1));
    expectMatrixNear(scene.camera->rotation, Matrix(), 0.0);
}

TEST_F(ModelSceneTest, ColourPreviewRestoresThe8BitColours)
{
    Model3D* a = scene.createModel(cubeMesh());
    Model3D* b = scene.createModel(cubeMesh());
    Model3D* other = scene.createModel(cubeMesh());
    a->setColor(Vec4(0.5, 0.33, 1.0, 0.9));
    b->setColor(Vec4(0.2, 0.4, 0.6, 1.0));
    other->setColor(Vec4(0.1, 0.1, 0.1, 1.0));
    a->setSelected(true);
    b->setSelected(true);

    // Only the selected models are saved, in creation order, as 8-bit colours. 0.5·255 = 127.5 is
    // stored as 127 and 0.9·255 = 229.5 as 229, so halves do not round up.
    scene.slotInitChangeColor();
    ASSERT_EQ(scene.savedColors.size(), 2);
    EXPECT_EQ(scene.savedColors[0], QColor(127, 84, 255, 229));
    EXPECT_EQ(scene.savedColors[1], QColor(51, 102, 153, 255));

    a->setColor(Vec4(0, 0, 0, 1));
    b->setColor(Vec4(0, 0, 0, 1));
    // The restore writes back the saved 8-bit values divided by 255, not the original floats: a's
    // red returns as 127/255, not 0.5. The unselected model keeps its colour.
    scene.slotChangeEidtColorback();
    EXPECT_EQ(a->getColor(), Vec4(127 / 255.0, 84 / 255.0, 1.0, 229 / 255.0));
    EXPECT_EQ(b->getColor(), Vec4(51 / 255.0, 102 / 255.0, 153 / 255.0, 1.0));
    EXPECT_EQ(other->getColor(), Vec4(0.1, 0.1, 0.1, 1.0));

    // A selection that grew since the save leaves the extra model alone.
    other->setSelected(true);
    // The restore covers only the models saved earlier; a model selected afterwards keeps its
    // colour.
    scene.slotChangeEidtColorback();
    EXPECT_EQ(other->getColor(), Vec4(0.1, 0.1, 0.1, 1.0));
}

TEST_F(ModelSceneTest, MirrorAndCopyParameters)
{
    struct Case {
        Vec3 axis;
        int plane;
    } cases[] = {
        {Vec3(1, 0, 0), 0},
        {Vec3(0, 1, 0), 1},
        {Vec3(0, 0, 1), 2},
        {Vec3(0, 0, -1), 2},  // no positive component: the plane stays
    };
    // The plane index is the axis's positive component: x gives 0, y gives 1, z gives 2. (0, 0,
    // -1) has none, so the index keeps the 2 left by the case before. symmPoint = centre +
    // axis·distance, e.g. (10, 20, 30) + (0, 0, -1)·5 = (10, 20, 25).
    for (const Case& c : cases) {
        scene.slotGetSymmCenter(Vec3(10, 20, 30), c.axis, 5.0);
        EXPECT_EQ(scene.symmPlane, c.plane);
        EXPECT_EQ(scene.symmCenter, Vec3(10, 20, 30));
        EXPECT_EQ(scene.symmDistance, 5.0);
        EXPECT_EQ(scene.symmPoint, Vec3(10, 20, 30) + c.axis * 5.0);
    }

    scene.slotShowSymmPlane(true);
    EXPECT_TRUE(scene.showSymmPlane);
    // Called with no argument, the slot switches the plane off; the same holds for
    // slotRenderCopyPresee below.
    scene.slotShowSymmPlane();
    EXPECT_FALSE(scene.showSymmPlane);

    scene.slotGetCopyParam(2, 3, 1, 25.0, 30.0, 1.0);
    // Copy counts and offsets are stored exactly as passed, one per axis.
    EXPECT_EQ(scene.copyCounts, Vec3i(2, 3, 1));
    EXPECT_EQ(scene.copyOffsets, Vec3(25.0, 30.0, 1.0));
    scene.slotRenderCopyPresee(true);
    EXPECT_TRUE(scene.renderCopyPresee);
    scene.slotRenderCopyPresee();
    EXPECT_FALSE(scene.renderCopyPresee);
}

TEST_F(ModelSceneTest, SlotsAreReachableByName)
{
    // The dialogs and the main window connect by signature; Vec3 is the
    // name the signatures use.
    EXPECT_TRUE(QMetaObject::invokeMethod(&scene, "slotGetSymmCenter",
                                          Q_ARG(Vec3, Vec3(1, 2, 3)), Q_ARG(Vec3, Vec3(0, 1, 0)),
                                          Q_ARG(double, 2.0)));
    // (1, 2, 3) + (0, 1, 0)·2 = (1, 4, 3), so the by-name call reached the same slot as a direct
    // call.
    EXPECT_EQ(scene.symmPoint, Vec3(1, 4, 3));
    EXPECT_TRUE(QMetaObject::invokeMethod(&scene, "slotSwitchRendertype", Q_ARG(int, 2)));
    EXPECT_EQ(scene.renderType, 2);
    EXPECT_TRUE(QMetaObject::invokeMethod(&scene, "slotSetOrthView", Q_ARG(bool, true)));
    EXPECT_TRUE(scene.camera->orthographic);
    // The signal and slot names are looked up by their exact signature strings, spelling included,
    // because callers connect by those strings.
    EXPECT_GE(scene.metaObject()->indexOfSignal("signalUpateFloatWidgetModels()"), 0);
    EXPECT_GE(scene.metaObject()->indexOfSlot("slotGetSymmCenter(Vec3,Vec3,double)"), 0);
    EXPECT_GE(scene.metaObject()->indexOfSlot("slotDofocus()"), 0);
}

TEST_F(ModelSceneTest, PointerButtonsSwitchTheDrawingModeAndReachTheTrackball)
{
    // Pressing button 2 switches to fast drawing and passes the button and position to the
    // manipulator. Releasing restores renderMode 1 and clears the button.
    scene.mousePress(10, 20, 2, 0);
    EXPECT_EQ(scene.renderMode, 0);
    EXPECT_EQ(scene.manipulator->button, 2);
    EXPECT_EQ(scene.manipulator->lastX, 10);
    scene.mouseMove(16, 20);  // a right drag of 6 pixels turns the view
    EXPECT_EQ(scene.manipulator->lastX, 16);
    // A horizontal drag of 6 pixels with button 2 changes element (0,1) of the rotation.
    EXPECT_GT(std::fabs(scene.camera->rotation.at(0, 1)), 1e-6);
    scene.mouseRelease(16, 20, 2, 0);
    EXPECT_EQ(scene.renderMode, 1);
    EXPECT_EQ(scene.manipulator->button, 0);
}

TEST(ModelMaterialTest, SolidMaterialOfASelectedRedModel)
{
    // A selected solid red gets front diffuse 0.95 against 0.9 unselected. Back diffuse is 0.8 of
    // front (0.95 gives 0.76), and emission alpha is 0.9.
    const ModelMaterial m = ModelMaterial::solid(Vec4(1, 0, 0, 1), true);
    const float front[4] = {0.95f, 0.05f, 0.05f, 1.0f};
    const float back[4] = {0.76f, 0.04f, 0.04f, 1.0f};
    const float ambient[4] = {0.225f, 0, 0, 0};
    const float emission[4] = {0.225f, 0, 0, 0.9f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(m.frontDiffuse[i], front[i], 1e-6) << i;
        EXPECT_NEAR(m.backDiffuse[i], back[i], 1e-6) << i;
        EXPECT_NEAR(m.ambient[i], ambient[i], 1e-6) << i;
        EXPECT_NEAR(m.emission[i], emission[i], 1e-6) << i;
    }
    // Unselected: no boost; a bright channel is capped at 1 when boosted.
    EXPECT_NEAR(ModelMaterial::solid(Vec4(1, 0, 0, 1), false).frontDiffuse[0], 0.9f, 1e-6);
    // A channel of 1.2, boosted by selection, is capped at 1.0.
    EXPECT_EQ(ModelMaterial::solid(Vec4(1.2, 0, 0, 1), true).frontDiffuse[0], 1.0f);

    // Mirror preview: diffuse alpha 0.95, emission 0.95 a with alpha 0.855.
    const ModelMaterial p = ModelMaterial::preview(Vec4(1, 0, 0, 1), 0.95f, 0.95f, 0.855f);
    EXPECT_NEAR(p.frontDiffuse[0], 0.95f, 1e-6);
    EXPECT_NEAR(p.frontDiffuse[3], 0.95f, 1e-6);
    EXPECT_NEAR(p.backDiffuse[0], 0.95f, 1e-6);
    EXPECT_NEAR(p.emission[0], 0.95f * 0.225f, 1e-6);
    EXPECT_NEAR(p.emission[3], 0.855f, 1e-6);
    EXPECT_EQ(p.ambient[3], 0.0f);
}

TEST(PlateGridTest, BedOf215)
{
    // Half sizes are truncated: 215/2 gives 107.
    const PlateGrid g = PlateGrid::build(215, 215);
    EXPECT_EQ(g.halfWidth, 107);
    EXPECT_EQ(g.halfDepth, 107);

    // 20 mm strips from -100 to 100 in both directions.
    ASSERT_EQ(g.coarse.size(), 20u);
    // Coarse strips 0 to 9 run across X (x from -100, each spanning the full depth -107 .. 107);
    // strips 10 to 19 run across Y.
    EXPECT_EQ(g.coarse.front().x0, -100);
    EXPECT_EQ(g.coarse.front().y0, -107);
    EXPECT_EQ(g.coarse.front().y1, 107);
    EXPECT_EQ(g.coarse[9].x1, 100);
    EXPECT_EQ(g.coarse[10].y0, -100);
    EXPECT_EQ(g.coarse[10].x0, -107);
    EXPECT_EQ(g.coarse.back().y1, 100);

    // 2 mm strips from -106 to 106 without those touching a 20 mm line.
    std::vector<double> starts;
    // Only the fine strips across X span the full depth, so this picks out their start positions.
    for (const PlateGrid::Rect& r : g.fine) {
        if (r.y0 == -107 && r.y1 == 107)
            starts.push_back(r.x0);
    }
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.front(), -106);
    EXPECT_EQ(starts.back() + 2, 106);
    // A fine strip is left out when either end lies on a 20 mm line: -22 ends at -20 and -20
    // starts on it, while -18 is kept.
    for (double absent : {-22.0, -20.0, -2.0, 0.0, 18.0, 20.0, 100.0, -102.0})
        EXPECT_EQ(std::count(starts.begin(), starts.end(), absent), 0) << absent;
    for (double present : {-106.0, -18.0, -4.0, 2.0, 16.0, 22.0, 104.0})
        EXPECT_EQ(std::count(starts.begin(), starts.end(), present), 1) << present;
    // Each 20 mm cell holds 8 fine strips; 106 = 5 cells + 3 edge strips a side.
    EXPECT_EQ(starts.size(), 2u * (5 * 8 + 2));
    // On each side, 5 cells of 8 strips plus 102 and 104 give 42 starts; 84 starts in all, and the
    // same number again across Y, for 168 fine strips.
    EXPECT_EQ(g.fine.size(), 2 * starts.size());
}

TEST(PlateGridTest, SmallAndUnevenBeds)
{
    // Narrower than one 20 mm step: no coarse strips at all.
    const PlateGrid small = PlateGrid::build(30, 60);
    // Half width 15 holds no 20 mm line between -15 and 15, so no strips run across X. Half depth
    // 30 gives the two strips -20 .. 0 and 0 .. 20 across Y.
    EXPECT_EQ(small.halfWidth, 15);
    EXPECT_EQ(small.halfDepth, 30);
    for (const PlateGrid::Rect& r : small.coarse)
        EXPECT_EQ(r.x0, -15);  // only strips across Y exist
    EXPECT_EQ(small.coarse.size(), 2u);
    EXPECT_TRUE(PlateGrid::build(0, 0).coarse.empty());
    EXPECT_TRUE(PlateGrid::build(0, 0).fine.empty());
}

namespace {

class PrintVolumeTest : public ::testing::Test {
protected:
    // Every test starts from a store without settings.
    void SetUp() override { delete Config::instance(); }
    // The config instance is deleted before and after each test, so a test neither sees nor leaves
    // settings.
    void TearDown() override { delete Config::instance(); }
};

}  // namespace

TEST_F(PrintVolumeTest, ReadsTheStoreAndTruncates)
{
    Config::initSettings();
    Config::getSetting("machine_width")->setFloat(215.9f);
    Config::getSetting("machine_depth")->setFloat(180.0f);
    Config::getSetting("machine_height")->setFloat(200.0f);
    // read keeps the floats; widthInt truncates 215.9 to 215 rather than rounding.
    const PrintVolume v = PrintVolume::read();
    EXPECT_FLOAT_EQ(v.width, 215.9f);
    EXPECT_EQ(v.widthInt(), 215);
    EXPECT_EQ(v.depthInt(), 180);
    EXPECT_FLOAT_EQ(v.height, 200.0f);
}

TEST_F(PrintVolumeTest, UnknownKeysReadAsTheStoreDefaults)
{
    // Unregistered keys give the store's marker value, and PrintVolume replaces it with 160, 160
    // and 150.
    ASSERT_EQ(Config::getNumber("machine_width"), -9999999.0f);
    const PrintVolume v = PrintVolume::read();
    EXPECT_FLOAT_EQ(v.width, 160.0f);
    EXPECT_FLOAT_EQ(v.depth, 160.0f);
    EXPECT_FLOAT_EQ(v.height, 150.0f);

    // A key registered under another type cannot be read as a number.
    delete Config::instance();
    // machine_depth registered as a bool still reads as the 160 default, as does the unregistered
    // width.
    Config::registerSetting(new SettingBool("machine_depth", true, "machine", "machine"));
    EXPECT_FLOAT_EQ(PrintVolume::number("machine_depth"), 160.0f);
    EXPECT_FLOAT_EQ(PrintVolume::number("machine_width"), 160.0f);
}
