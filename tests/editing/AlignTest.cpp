// Aligning models: the parameter align through the operation manager and
// its panel, and the plane snapping of the align box.

#include "EditingFixture.h"

#include "app/editing/AlignBoundingBox.h"
#include "app/editing/AlignDialog.h"

#include <QCheckBox>
#include <QComboBox>

using namespace editing_test;

namespace {

// Fixture that records each message text and its size, as the operation manager would show them.
class AlignTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        // The handler is set on the class, not on the manager instance, and its lambda captures
        // this. TearDown therefore clears it before the fixture goes away.
        OperationManager::setMessageHandler(
            [this](const QString&, const QString& text, int w, int h, const QString&) {
                messages << text;
                sizes << QSize(w, h);
            });
    }
    void TearDown() override
    {
        OperationManager::setMessageHandler({});
        EditingTest::TearDown();
    }

    // A cube of edge 10 whose box starts at (x, y, z).
    Model3D* boxAt(double x, double y, double z = 0.0)
    {
        Model3D* m = scene->createModelSized(MeshGenerate::cube(1), 10.0, -1);
        m->computeBoundingBox();
        // Shifts the model by the gap between its current box minimum and the target. For example,
        // a minimum of (2,2,2) and a target of (20,30,5) add (18,28,3). The box has to be fresh
        // before this line and is recomputed after it.
        m->translation += Vec3(x, y, z) - m->bbox.min;
        m->computeBoundingBox();
        return m;
    }

    // Gives the align command with reference selected and ends the next
    // left release with moving selected, which opens the panel.
    AlignDialog* openPanel(Model3D* reference, Model3D* moving)
    {
        // The order matters: the reference must be the selection when the command starts, and the
        // moving model the selection at the release.
        select({reference});
        manager->slotParameterAlignModels();
        select({moving});
        // The release position is not checked here; only the selection at the time of the release
        // decides the target.
        manager->mouseRelease(10, 10, Qt::LeftButton, 0);
        return manager->alignDialog();
    }

    QStringList messages;
    QList<QSize> sizes;
};

}  // namespace

TEST_F(AlignTest, AlignCommandNeedsASelection)
{
    select({});
    manager->slotParameterAlignModels();
    // An empty selection gives the warning in a 300×150 message, and the manager does not start
    // waiting for a target.
    EXPECT_EQ(messages, QStringList({"please select moving object!"}));
    EXPECT_EQ(sizes, QList<QSize>({QSize(300, 150)}));
    EXPECT_FALSE(manager->waitingForAlignTarget);
}

TEST_F(AlignTest, OpeningThePanelCentresTheMovingModels)
{
    Model3D* reference = boxAt(0.0, 0.0);
    Model3D* moving = boxAt(20.0, 30.0, 5.0);
    AlignDialog* panel = openPanel(reference, moving);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(manager->dialogOpen);
    EXPECT_TRUE(panel->isVisible());
    // Both boxes have edge 10, so centring makes their boxes coincide. The moving model's centre
    // goes from (25,35,10) to (5,5,5).
    EXPECT_LT((moving->boundingBox().center() - reference->boundingBox().center()).length(),
              1e-9);
    // Index 1 is "Middle", as the cases below show, so every axis starts centred.
    for (QComboBox* box : panel->allCombos)
        EXPECT_EQ(box->currentIndex(), 1);

    // Input in the view is ignored while the panel is open.
    const int records = manager->undoList.size();
    // The key would normally move the selection and add a record, so an unchanged count shows the
    // input was swallowed.
    key(Qt::Key_Right);
    EXPECT_EQ(manager->undoList.size(), records);
}

TEST_F(AlignTest, ChoicesPutTheChosenPlanesTogether)
{
    // Reference 0..10 on X, moving 20..30.
    struct Case {
        int reference;
        int moving;
        double movingMinX;
    };
    // Indices run 0 Min, 1 Middle, 2 Max. For {0,2}, the moving maximum (min+10) lands on the
    // reference minimum 0, so the moving minimum becomes -10.
    const Case cases[] = {
        {0, 0, 0.0},   // Min on Min: by -20
        {2, 0, 10.0},  // Max on Min: touching at 10, by -10
        {1, 1, 0.0},   // Middle on Middle: by -20
        {0, 2, -10.0}, // Min on Max
    };
    Model3D* reference = boxAt(0.0, 0.0);
    Model3D* moving = boxAt(20.0, 0.0);
    for (const Case& c : cases) {
        // Encodes the pair as two digits, so 20 means "Max on Min".
        SCOPED_TRACE(c.reference * 10 + c.moving);
        // The panel is reopened on each case because cancel closes it and puts the model back at
        // 20, so the cases do not depend on one another.
        AlignDialog* panel = openPanel(reference, moving);
        ASSERT_NE(panel, nullptr);
        panel->axisCombosX[0]->setCurrentIndex(c.reference);
        panel->axisCombosX[1]->setCurrentIndex(c.moving);
        EXPECT_NEAR(moving->boundingBox().min.raw(0), c.movingMinX, 1e-9);
        // The panel keeps its own copy of the moving box, and it must follow the model.
        EXPECT_NEAR(panel->movingBox.min.raw(0), c.movingMinX, 1e-9);
        // Y and Z stay centred on the reference.
        EXPECT_NEAR(moving->boundingBox().center().raw(1), 5.0, 1e-9);
        EXPECT_NEAR(moving->boundingBox().center().raw(2), 5.0, 1e-9);

        panel->slotCancel();
        EXPECT_NEAR(moving->boundingBox().min.raw(0), 20.0, 1e-9);
        EXPECT_FALSE(manager->dialogOpen);
        EXPECT_FALSE(panel->isVisible());
    }
}

TEST_F(AlignTest, UncheckingAnAxisReturnsItAndCancelUndoesEverything)
{
    Model3D* reference = boxAt(0.0, 0.0);
    Model3D* moving = boxAt(20.0, 30.0, 5.0);
    const AABB start = moving->boundingBox();
    const int before = manager->undoList.size();
    AlignDialog* panel = openPanel(reference, moving);
    ASSERT_NE(panel, nullptr);

    // Unchecking X returns the moving model to its starting X centre of 25, while Y stays centred
    // at 5 and the X combos are disabled.
    panel->axisBoxX->setChecked(false);
    EXPECT_NEAR(moving->boundingBox().center().raw(0), start.center().raw(0), 1e-9);
    EXPECT_NEAR(moving->boundingBox().center().raw(1), 5.0, 1e-9);
    EXPECT_FALSE(panel->axisCombosX[0]->isEnabled());
    EXPECT_FALSE(panel->axisCombosX[1]->isEnabled());
    panel->axisBoxX->setChecked(true);
    EXPECT_TRUE(panel->axisCombosX[0]->isEnabled());
    EXPECT_NEAR(moving->boundingBox().center().raw(0), 5.0, 1e-9);

    // Each step is its own move record.
    EXPECT_GE(manager->undoList.size(), before + 3);

    panel->slotCancel();
    // Cancel rolls back the opening move and both checkbox moves, back to the minimum (20,30,5),
    // and then clears all reference state.
    EXPECT_LT((moving->boundingBox().min - start.min).length(), 1e-9);
    EXPECT_FALSE(manager->waitingForAlignTarget);
    EXPECT_TRUE(manager->alignReferenceModels.isEmpty());
    EXPECT_TRUE(manager->alignReferenceBox.empty);

    // Reopening reuses the panel with every choice back on "Middle".
    panel->axisCombosY[0]->setCurrentIndex(2);
    AlignDialog* again = openPanel(reference, moving);
    // The manager keeps one panel object and shows it again rather than building a new one.
    EXPECT_EQ(again, panel);
    for (QComboBox* box : again->allCombos)
        EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_TRUE(again->axisBoxX->isChecked());
}

TEST_F(AlignTest, OkKeepsTheAlignmentAndEndsTheWaiting)
{
    Model3D* reference = boxAt(0.0, 0.0);
    Model3D* moving = boxAt(20.0, 30.0);
    AlignDialog* panel = openPanel(reference, moving);
    ASSERT_NE(panel, nullptr);
    // OK keeps the centred position and clears the reference. With no target pending, a later
    // release opens nothing.
    panel->slotOk();
    EXPECT_FALSE(manager->dialogOpen);
    EXPECT_TRUE(manager->alignReferenceBox.empty);
    EXPECT_NEAR(moving->boundingBox().center().raw(0), 5.0, 1e-9);
    // A further release opens nothing.
    select({moving});
    manager->mouseRelease(10, 10, Qt::LeftButton, 0);
    EXPECT_FALSE(manager->dialogOpen);
}

TEST_F(AlignTest, ReleaseOnTheReferenceItselfOpensNoPanel)
{
    Model3D* reference = boxAt(0.0, 0.0);
    // Here the same model is selected for the command and for the release.
    openPanel(reference, reference);
    EXPECT_EQ(manager->alignDialog(), nullptr);
    EXPECT_FALSE(manager->dialogOpen);
    EXPECT_FALSE(manager->alignReferenceValid);
}

TEST_F(AlignTest, ZeroMovesAreIgnored)
{
    Model3D* m = boxAt(0.0, 0.0);
    select({m});
    // A move of 1e-8 adds no record, while a move of 1 adds exactly one.
    manager->slot_parameter_align_models(Vec3(1e-8, 0, 0));
    EXPECT_TRUE(manager->undoList.isEmpty());
    manager->slot_parameter_align_models(Vec3(1, 0, 0));
    EXPECT_EQ(manager->undoList.size(), 1);
}

// --- plane snapping ---

TEST_F(AlignTest, SnapToTheOriginPlaneWithinTwoMillimetres)
{
    // Height is the z of the box's bottom. The expected correction is -height, so 1.5, 2.0 (the
    // limit is inclusive) and -1.0 snap, 2.1 is too far, and 0.0, already on the plane, gives no
    // snap.
    struct Case {
        double height;
        bool snaps;
    };
    AlignBoundingBox box(scene.get());
    box.planeName = QStringLiteral("XY");
    for (const Case& c : {Case{1.5, true}, Case{2.0, true}, Case{2.1, false}, Case{0.0, false},
                          Case{-1.0, true}}) {
        SCOPED_TRACE(c.height);
        scene->deselectAll();
        // Each case's box sits at its own X (450, 500, 510, 300, 200), and the previous box is
        // hidden before the next case.
        Model3D* m = boxAt(100.0 * (c.height + 3.0), 0.0, c.height);
        m->setSelected(true);
        // The correction is preset to (7,7,7), so a failed snap can be seen to leave it untouched.
        Vec3 correction(7, 7, 7);
        EXPECT_EQ(box.snapToPlane(correction), c.snaps);
        if (c.snaps) {
            EXPECT_LT((correction - Vec3(0, 0, -c.height)).length(), 1e-9);
            EXPECT_FALSE(box.targetIsModel);
            // The XY plane snaps along axis 2 (Z); the YZ plane used below snaps along axis 0.
            EXPECT_EQ(box.snapAxis, 2);
            EXPECT_FALSE(box.targetBox.empty);
        } else {
            EXPECT_LT((correction - Vec3(7, 7, 7)).length(), 1e-12);
            EXPECT_TRUE(box.targetBox.empty);
        }
        m->setVisible(false);
    }
}

TEST_F(AlignTest, SnapToAnotherModelsPlane)
{
    AlignBoundingBox box(scene.get());
    Model3D* other = boxAt(0.0, 0.0);  // x 0..10
    Model3D* dragged = boxAt(11.5, 40.0, 30.0);
    Q_UNUSED(other);
    dragged->setSelected(true);

    box.planeName = QStringLiteral("YZ");
    Vec3 correction;
    ASSERT_TRUE(box.snapToPlane(correction));
    // The dragged minimum (11.5) comes onto the other model's maximum (10).
    EXPECT_LT((correction - Vec3(-1.5, 0, 0)).length(), 1e-9);
    EXPECT_TRUE(box.targetIsModel);
    EXPECT_EQ(box.snapAxis, 0);
    EXPECT_NEAR(box.snapPoint.raw(0), 10.0, 1e-9);

    box.resetSnap();
    // After resetSnap, the snap point holds 10000 on X, far from any model plane.
    EXPECT_EQ(box.snapPoint.raw(0), 10000.0);

    // Y planes: 40 vs the other's 0..10, too far.
    box.planeName = QStringLiteral("XZ");
    EXPECT_FALSE(box.snapToPlane(correction));
    // No plane name, or nothing selected: no snap.
    box.planeName.clear();
    EXPECT_FALSE(box.snapToPlane(correction));
    int axis = -1;
    // With no plane name the distance is 999, and the axis out-parameter keeps its -1.
    EXPECT_EQ(box.planeDistance(Vec3(1, 2, 3), Vec3(), axis), 999.0);
    EXPECT_EQ(axis, -1);
    box.planeName = QStringLiteral("YZ");
    scene->deselectAll();
    // Nothing selected gives no snap even with a plane name set.
    EXPECT_FALSE(box.snapToPlane(correction));
}

TEST_F(AlignTest, OriginPlaneWinsATieWithAModelPlane)
{
    AlignBoundingBox box(scene.get());
    Model3D* below = boxAt(50.0, 0.0, -10.0);  // z -10..0
    Q_UNUSED(below);
    Model3D* dragged = boxAt(0.0, 0.0, 1.0);
    dragged->setSelected(true);
    box.planeName = QStringLiteral("XY");
    Vec3 correction;
    // The dragged bottom at z=1 is 1 away both from the origin plane and from the top of below (z
    // 0). The origin plane wins, giving a -1 correction on Z.
    ASSERT_TRUE(box.snapToPlane(correction));
    EXPECT_FALSE(box.targetIsModel);
    EXPECT_LT((correction - Vec3(0, 0, -1)).length(), 1e-9);
}

TEST_F(AlignTest, KeyPointsAreMaximumMinimumAndCentre)
{
    AABB b;
    // A default AABB is empty and gives no key points.
    EXPECT_TRUE(AlignBoundingBox::keyPoints(b).isEmpty());
    b.extendPoint(Vec3(0, 2, 4));
    b.extendPoint(Vec3(2, 6, 8));
    const QList<Vec3> k = AlignBoundingBox::keyPoints(b);
    ASSERT_EQ(k.size(), 3);
    EXPECT_LT((k[0] - Vec3(2, 6, 8)).length(), 1e-12);
    EXPECT_LT((k[1] - Vec3(0, 2, 4)).length(), 1e-12);
    // The order is max, min, then centre: ((0+2)/2, (2+6)/2, (4+8)/2) = (1,4,6).
    EXPECT_LT((k[2] - Vec3(1, 4, 6)).length(), 1e-12);
}

TEST_F(AlignTest, ManagerOwnsASnappingBoxThatStartsOff)
{
    ASSERT_TRUE(manager->alignBox);
    EXPECT_EQ(manager->alignBox->mode, AlignBoundingBox::SnapOff);
    EXPECT_EQ(manager->alignBox->scene, scene.get());
    // The box has no QObject parent, so the manager and not Qt's object tree decides its lifetime.
    EXPECT_EQ(manager->alignBox->parent(), nullptr);
    // Q does not choose a snapping plane while snapping is off.
    key(Qt::Key_Q);
    EXPECT_TRUE(manager->alignBox->planeName.isEmpty());
}
