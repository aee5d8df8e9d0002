// The transform handles without OpenGL: their places on the selection box,
// the scale rules (smallest size, uniform corners, refusal on an axis
// without size), drag steps that the view cannot resolve (a grazing ray),
// the drag planes of the free move, and the transform record's refusals.
// The mouse goes through the operation manager with the camera's matrices
// computed headless.

#include "EditingFixture.h"
#include "HandleIndex.h"
#include "WorldGeometry.h"

#include "app/editing/TransformerMoveElement.h"
#include "app/editing/TransformerRotateElement.h"
#include "app/editing/TransformerScaleElment.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace editing_test;

namespace {

using world_geometry::expectSameVertices;
using world_geometry::worldVertices;
// Checks every world vertex and both corners of the bounding box for NaN or infinity, and returns
// false at the first one found; the drag and record tests call it to show that a refused or
// skipped step left no broken numbers in the model.
bool allFinite(const Model3D* m)
{
    for (const Vec3& p : worldVertices(m))
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(p.raw(k)))
                return false;
    // The box is checked as well as the vertices because the tests read sizes and positions from
    // the box, not from the vertices.
    const AABB box = m->boundingBox();
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(box.min.raw(k)) || !std::isfinite(box.max.raw(k)))
            return false;
    return true;
}

// Adds helpers for building a square with no size along one axis, reading handles by index,
// casting pick rays, placing the camera and dragging a handle through the operation manager's
// mouse calls.
class HandlesTest : public EditingTest {
protected:
    // A 20 x 20 square without size along flatAxis, standing on the bed.
    Model3D* addSquare(int flatAxis)
    {
        auto mesh = std::make_shared<OMesh>();
        // u and v are the two other axes in cyclic order: flatAxis 2 gives u = 0 and v = 1 (a
        // square in X and Y), and flatAxis 0 gives u = 1 and v = 2 (an upright square in Y and Z).
        const int u = (flatAxis + 1) % 3;
        const int v = (flatAxis + 2) % 3;
        OMesh::VertexHandle h[4];
        const double corners[4][2] = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
        for (int i = 0; i < 4; ++i) {
            Vec3 p;
            p.raw(u) = corners[i][0];
            p.raw(v) = corners[i][1];
            h[i] = mesh->add_vertex(p);
        }
        // Two triangles that share the diagonal h[0]-h[2] cover the square, so the mesh has four
        // vertices and two faces.
        mesh->add_face(h[0], h[1], h[2]);
        mesh->add_face(h[0], h[2], h[3]);
        Model3D* m = scene->createModel(mesh);
        // The box is computed from the new mesh before the model is dropped onto the bed.
        m->computeBoundingBox();
        m->dropToPlate();
        return m;
    }

    // Indexes the manager's handle list, so an index such as kScalePlusX is only right while the
    // list keeps the order checked in HandlesSitAroundTheBoxInHitTestOrder.
    TransformerElement* element(int index) const { return manager->elements.at(index).get(); }

    // The element writes its anchor through the out-parameter of center(); this wraps that call as
    // a return value.
    Vec3 anchorOf(int index) const
    {
        Vec3 a;
        element(index)->center(a);
        return a;
    }

    // Where the pick ray through window point p meets the plane z = height.
    Vec3 onLevel(const QPoint& p, double height) const
    {
        Vec3 origin;
        Vec3 dir;
        scene->camera->pickRay(p.x(), p.y(), origin, dir);
        // The ray parameter is (height - origin z) / dir z. For example, an origin at z 100 with a
        // dir z of -0.5 meets height 0 at t = 200. The ray must not be level with the plane, or
        // dir z is zero.
        return origin + dir * ((height - origin.raw(2)) / dir.raw(2));
    }

    // Press on the handle, drag to `to`, release. Returns whether the press
    // took that handle.
    bool dragHandle(int index, const QPoint& to)
    {
        // Refreshes the handles first, so the anchor pressed matches the current selection box.
        manager->updateTransformerElements();
        const QPoint from = windowPoint(anchorOf(index));
        manager->mousePress(from.x(), from.y(), Qt::LeftButton, 0);
        // Read between the press and the move, so it reports which handle the press itself took
        // and not what the move or release left behind.
        const bool took = manager->activeElement == element(index);
        manager->mouseMove(to.x(), to.y());
        manager->mouseRelease(to.x(), to.y(), Qt::LeftButton, 0);
        return took;
    }

    // Puts the eye level with the plane z = height, looking along +Y.
    void levelCamera(double height)
    {
        // The eye is 300 back along -Y at the given height and looks along +Y with +Z up. Window
        // row 300 of 600 therefore runs level with z = height.
        Camera& cam = *scene->camera;
        cam.eye = Vec3(0, -300, height);
        cam.center = Vec3(0, 0, height);
        cam.up = Vec3(0, 0, 1);
        // Recomputes the matrices for an 800 x 600 window, so later picks and windowPoint calls
        // use this view.
        cam.computeFrame(800, 600);
    }

    // Returns nullptr both when the undo list is empty and when its last record is not a
    // TransformerInfo, so callers must check before reading scaleVector.
    TransformerInfo* lastRecord() const
    {
        return manager->undoList.isEmpty()
                   ? nullptr
                   : dynamic_cast<TransformerInfo*>(manager->undoList.last().get());
    }
};

}  // namespace

TEST_F(HandlesTest, HandlesSitAroundTheBoxInHitTestOrder)
{
    Model3D* m = addCube();
    select({m});
    manager->updateTransformerElements();
    // A single cube gets 16 handles: nine scale handles (eight around the bottom and one on top),
    // three rings, and four others whose types are listed below.
    ASSERT_EQ(manager->elements.size(), 16);

    // The box is [-10, 10] x [-10, 10] x [0, 20].
    struct Expected {
        int type;
        Vec3 anchor;
    };
    const Expected expected[16] = {
        {4, Vec3(-10, 0, 0)},  {4, Vec3(-10, -10, 0)}, {4, Vec3(0, -10, 0)},
        {4, Vec3(10, -10, 0)}, {4, Vec3(10, 0, 0)},    {4, Vec3(10, 10, 0)},
        {4, Vec3(0, 10, 0)},   {4, Vec3(-10, 10, 0)},  {4, Vec3(0, 0, 20)},
        // The rings sit by the bottom corner nearest the default viewer
        // (from -Y, above): the z ring 10% beyond it and 1 below the bed,
        // the y and x rings at the height of the top, 10% beyond the faces
        // opposite that corner.
        {3, Vec3(-11, -11, -1)}, {3, Vec3(-10, 12, 20)},   {3, Vec3(12, -10, 20)},
        {2, Vec3(0, 0, 27)},     {5, Vec3(17, 0, 0)},      {6, Vec3(0, -17, 0)},
        {1, Vec3(0, 0, 10)},
    };
    // The expected kind field of each of the first nine handles, in the same order as the expected
    // list.
    const int kinds[9] = {1, 7, 3, 6, 0, 4, 2, 5, 8};
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(element(i)->type(), expected[i].type);
        EXPECT_TRUE(element(i)->isVisible());
        const Vec3 a = anchorOf(i);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(a.raw(k), expected[i].anchor.raw(k), 1e-9);
        // Only the first nine handles are scale elements, so the cast to TransformerScaleElment is
        // valid only for them.
        if (i < 9) {
            EXPECT_EQ(static_cast<TransformerScaleElment*>(element(i))->kind, kinds[i]);
        }
    }
    // The up arrow and the two arrows along X and Y each carry their own mode value.
    EXPECT_EQ(element(kArrowUp)->mode, 5);
    EXPECT_EQ(element(kArrowX)->mode, 0);
    EXPECT_EQ(element(kArrowY)->mode, 1);
}

TEST_F(HandlesTest, FlatSelectionIsNotScaledOnItsZeroAxis)
{
    struct Case {
        const char* name;
        int flatAxis;
        int handle;
        Vec3 pull;  // where to drag, from the handle
        bool refused;
    };
    // Each case tells whether the drag must be refused. A handle that scales the flat axis is
    // refused, while one that scales only axes with size goes through.
    const Case cases[] = {
        {"top handle of a square lying on the bed", 2, kScaleTop, Vec3(0, 0, 8), true},
        {"corner of a square lying on the bed", 2, kCornerPlusXPlusY, Vec3(6, 6, 0), false},
        {"side handle of an upright square across X", 0, kScaleMinusX, Vec3(-8, 0, 0), true},
        {"corner of an upright square across X", 0, kCornerMinusXMinusY, Vec3(-6, -6, 0), true},
        {"top handle of an upright square across X", 0, kScaleTop, Vec3(0, 0, 8), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model3D* m = addSquare(c.flatAxis);
        select({m});
        manager->updateTransformerElements();
        const std::vector<Vec3> before = worldVertices(m);
        const int records = manager->undoList.size();
        // The pull is added to the handle's anchor in world space and then projected to a window
        // point, so it names a world direction whatever the view.
        ASSERT_TRUE(dragHandle(c.handle, windowPoint(anchorOf(c.handle) + c.pull)));

        EXPECT_TRUE(allFinite(m));
        const AABB box = m->boundingBox();
        // The flat axis keeps exactly zero size in every case, whether or not the drag was
        // refused.
        EXPECT_EQ(box.max.raw(c.flatAxis) - box.min.raw(c.flatAxis), 0.0);
        if (c.refused) {
            expectSameVertices(worldVertices(m), before);
            // A refused drag must leave no undo record as well as no change to the vertices.
            EXPECT_EQ(manager->undoList.size(), records);
        } else {
            ASSERT_EQ(manager->undoList.size(), records + 1);
            const Vec3 f = lastRecord()->scaleVector;
            // A product of the factors above 1 shows that the pulled-out drag enlarged the square.
            EXPECT_GT(f.raw(0) * f.raw(1) * f.raw(2), 1.0);
            manager->undo();
            expectSameVertices(worldVertices(m), before);
        }
        // Hides the finished square so it stays out of the cases that follow.
        m->setVisible(false);
    }
}

TEST_F(HandlesTest, AGrazingRaySkipsTheDragStep)
{
    // Each handle is pressed in the normal view; then the view turns level
    // with the handle's drag plane, so the next step's ray runs along it.
    struct Case {
        const char* name;
        int handle;
        double planeHeight;
    };
    const Case cases[] = {
        {"side scale handle (plane of the bottom)", kScalePlusX, 0.0},
        {"z ring (plane of the ring)", kRingZ, -1.0},
        {"free move (plane through the centre)", kFreeMove, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The camera is reset for each case because levelCamera left it level with the previous
        // case's plane.
        scene->camera->home();
        scene->camera->computeFrame(800, 600);
        Model3D* m = addCube();
        select({m});
        manager->updateTransformerElements();
        const std::vector<Vec3> before = worldVertices(m);
        const Vec3 translation = m->translation;

        QPoint from = windowPoint(anchorOf(c.handle));
        if (c.handle == kRingZ) {
            // Into the grip square, which opens away from the box.
            from = windowPoint(anchorOf(c.handle) + Vec3(-3, -3, 0));
        } else if (c.handle == kFreeMove) {
            // Setting underMouse by hand lets a press on the box start the free move. The point
            // (0, -10, 10) is the centre of the cube's -Y face, since the cube spans [-10, 10] x
            // [-10, 10] x [0, 20].
            manager->underMouse = m;
            from = windowPoint(Vec3(0, -10, 10));
        }
        manager->mousePress(from.x(), from.y(), Qt::LeftButton, 0);
        ASSERT_EQ(manager->activeElement, element(c.handle));

        // The handle was taken in the normal view. From here on, pick rays through row 300 run
        // along the drag plane and cannot meet it at one point.
        levelCamera(c.planeHeight);
        // Two moves make sure that at least one step after the press is computed with the grazing
        // ray.
        manager->mouseMove(700, 300);
        manager->mouseMove(100, 300);
        // Exact equality: a skipped step applies no translation at all, not even a tiny one.
        EXPECT_EQ(m->translation, translation);
        expectSameVertices(worldVertices(m), before);
        manager->mouseRelease(100, 300, Qt::LeftButton, 0);
        // The release must not produce NaN or infinity from the grazing steps either.
        EXPECT_TRUE(allFinite(m));
        expectSameVertices(worldVertices(m), before);
        manager->underMouse = nullptr;
        m->setVisible(false);
    }
}

TEST_F(HandlesTest, CornerScalesEverythingByTheSmallerRatio)
{
    Model3D* m = addCube();
    select({m});
    // Fixed corner (-10, -10, 0); the pull is about 1.5 in x and 1.2 in y.
    const QPoint to = windowPoint(Vec3(-10 + 30, -10 + 24, 0));
    ASSERT_TRUE(dragHandle(kCornerPlusXPlusY, to));
    // The hit is taken again from the rounded window point, because rounding shifts it slightly
    // from (20, 14, 0).
    const Vec3 hit = onLevel(to, 0.0);
    const double r = (hit.raw(1) + 10) / 20;
    ASSERT_LT(r, (hit.raw(0) + 10) / 20);

    const AABB box = m->boundingBox();
    // Every size, z included though it was not pulled, becomes 20 times the smaller ratio: about
    // 24 for r = 1.2.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(box.max.raw(k) - box.min.raw(k), 20 * r, 1e-9);
    // The opposite corner (-10, -10, 0) stays fixed.
    EXPECT_NEAR(box.min.raw(0), -10, 1e-9);
    EXPECT_NEAR(box.min.raw(1), -10, 1e-9);
    EXPECT_NEAR(box.min.raw(2), 0, 1e-9);
    ASSERT_NE(lastRecord(), nullptr);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(lastRecord()->scaleVector.raw(k), r, 1e-12);
}

TEST_F(HandlesTest, DraggingPastTheFixedFaceStopsAtTheSmallestWidth)
{
    Model3D* m = addCube();
    select({m});
    // Dragging the +X face to x = -25 goes past the fixed face at -10. The width stops at 0.1,
    // which gives a factor of 0.1 / 20 = 0.005.
    ASSERT_TRUE(dragHandle(kScalePlusX, windowPoint(Vec3(-25, 0, 0))));
    const AABB box = m->boundingBox();
    EXPECT_NEAR(box.min.raw(0), -10, 1e-9);
    EXPECT_NEAR(box.max.raw(0) - box.min.raw(0), 0.1, 1e-9);
    ASSERT_NE(lastRecord(), nullptr);
    EXPECT_NEAR(lastRecord()->scaleVector.raw(0), 0.005, 1e-15);
}

TEST_F(HandlesTest, SnappedScaleChangesOnlyWhenTheSizeLeavesItsStep)
{
    manager->setAdsorbEnabled(true);
    manager->setAdsorbStep(1.0);
    Model3D* m = addCube();
    // 20.3 wide.
    m->scaleAbout(Vec3(-10, 0, 0), Vec3(20.3 / 20, 1, 1));
    // Baking and recomputing the box makes 20.3 the handle's starting size rather than a pending
    // transform.
    m->bakeTransform();
    m->computeBoundingBox();
    select({m});
    manager->updateTransformerElements();
    auto* handle = static_cast<TransformerScaleElment*>(element(kScalePlusX));
    const QPoint from = windowPoint(anchorOf(kScalePlusX));
    manager->mousePress(from.x(), from.y(), Qt::LeftButton, 0);
    ASSERT_EQ(manager->activeElement, handle);

    // Within [20, 21): nothing moves.
    manager->mouseMove(windowPoint(Vec3(-10 + 20.6, 0, 0)).x(), from.y());
    EXPECT_EQ(handle->factors, Vec3(1, 1, 1));
    EXPECT_NEAR(m->boundingBox().max.raw(0), 10.3, 1e-9);
    // Out of it: a whole number of millimetres.
    const QPoint to = windowPoint(Vec3(-10 + 25.5, 0, 0));
    // Dragging to x = 15.5 asks for 25.5. The size snaps to a whole number, which the test only
    // needs to be within 1 of 25.
    manager->mouseMove(to.x(), to.y());
    const double size = m->boundingBox().max.raw(0) - m->boundingBox().min.raw(0);
    EXPECT_NEAR(size, std::round(size), 1e-9);
    EXPECT_NEAR(size, 25, 1.0);
    manager->mouseRelease(to.x(), to.y(), Qt::LeftButton, 0);
}

TEST_F(HandlesTest, FreeMoveSeenFromTheFrontMovesInXAndZ)
{
    // The eye is level with the cube's centre height and looks along +Y, so the view faces the -Y
    // side.
    levelCamera(10.0);
    Model3D* m = addCube();
    select({m});
    manager->updateTransformerElements();
    manager->underMouse = m;
    const QPoint from = windowPoint(Vec3(0, -10, 10));
    manager->mousePress(from.x(), from.y(), Qt::LeftButton, 0);
    auto* free = static_cast<TransformerMoveElement*>(element(kFreeMove));
    ASSERT_EQ(manager->activeElement, free);
    // With the view along Y, the free move's drag plane is normal to Y.
    EXPECT_EQ(free->planeMode, TransformerMoveElement::NormalY);
    manager->mouseMove(from.x() + 40, from.y() + 30);
    manager->mouseRelease(from.x() + 40, from.y() + 30, Qt::LeftButton, 0);
    EXPECT_GT(m->translation.raw(0), 1.0);
    // Y stays exactly 0 because the move is held to the plane normal to Y.
    EXPECT_EQ(m->translation.raw(1), 0.0);
    EXPECT_GT(m->translation.raw(2), 11.0);
}

TEST_F(HandlesTest, PressAndReleaseWithoutMovingRecordsNothingThatChanges)
{
    for (int handle : {int(kScalePlusX), int(kRingZ), int(kArrowX)}) {
        SCOPED_TRACE(handle);
        Model3D* m = addCube();
        select({m});
        const std::vector<Vec3> before = worldVertices(m);
        manager->updateTransformerElements();
        QPoint at = windowPoint(anchorOf(handle));
        // The z ring is pressed in its grip square, 3 beyond the anchor in -X and -Y, as in
        // AGrazingRaySkipsTheDragStep.
        if (handle == kRingZ)
            at = windowPoint(anchorOf(handle) + Vec3(-3, -3, 0));
        manager->mousePress(at.x(), at.y(), Qt::LeftButton, 0);
        ASSERT_EQ(manager->activeElement, element(handle));
        manager->mouseRelease(at.x(), at.y(), Qt::LeftButton, 0);
        TransformerInfo* record = lastRecord();
        ASSERT_NE(record, nullptr);
        // A record of type 3 is still written when the handle did not move. The undo and redo
        // below must leave every vertex where it was.
        EXPECT_EQ(record->type(), 3);
        manager->undo();
        expectSameVertices(worldVertices(m), before);
        manager->redo();
        expectSameVertices(worldVertices(m), before);
        m->setVisible(false);
    }
}

TEST_F(HandlesTest, ArrowDragWithSnappingEndsOnTheNeighboursPlane)
{
    Model3D* moving = addCube();
    // The neighbour spans x from 30 to 50, so its -X face is the plane that moving's +X face can
    // snap to.
    Model3D* other = addCube(40);  // its -X face at x = 30
    select({moving});
    manager->updateTransformerElements();
    const Vec3 start = moving->translation;
    const Vec3 anchor = anchorOf(kArrowX);
    const QPoint from = windowPoint(anchor);
    // Control turns plane snapping on for this drag; the +X face ends about
    // 1.5 short of the neighbour.
    manager->mousePress(from.x(), from.y(), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(manager->activeElement, element(kArrowX));
    // The +X face starts at x = 10 and is pulled 18.5 to 28.5, leaving a gap of 1.5.
    const QPoint to = windowPoint(anchor + Vec3(18.5, 0, 0));
    manager->mouseMove(to.x(), to.y());
    // The gap must be real but small, so the release has something to close.
    const double gap = 30 - moving->boundingBox().max.raw(0);
    ASSERT_GT(gap, 0.5);
    ASSERT_LT(gap, 2.0);
    manager->mouseRelease(to.x(), to.y(), Qt::LeftButton, Qt::ControlModifier);

    // The drag and the snapping move, each a record of its own.
    ASSERT_EQ(manager->undoList.size(), 2);
    EXPECT_NEAR(moving->boundingBox().max.raw(0), 30, 1e-9);
    // The neighbour is not moved: its face stays exactly at 30.
    EXPECT_EQ(other->boundingBox().min.raw(0), 30);
    manager->undo();
    manager->undo();
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(moving->translation.raw(k), start.raw(k), 1e-9);
}

TEST_F(HandlesTest, ArrowTrianglesAreEquilateral)
{
    auto* e = element(kArrowX);
    for (bool tipAtPoint : {true, false}) {
        Vec3 t[3];
        // Triangle with side 2 at the point (1, 2, 3), pointing along +X, with +Z as the plane's
        // normal. With tipAtPoint the tip t[0] sits on the point; otherwise the centroid does.
        e->arrowTriangle(Vec3(1, 2, 3), Vec3(1, 0, 0), Vec3(0, 0, 1), t, 2.0, tipAtPoint);
        EXPECT_NEAR(norm(t[0] - t[1]), 2.0, 1e-12);
        EXPECT_NEAR(norm(t[1] - t[2]), 2.0, 1e-12);
        EXPECT_NEAR(norm(t[2] - t[0]), 2.0, 1e-12);
        // Pointing along +X, in the plane z = 3.
        EXPECT_GT(t[0].raw(0), t[1].raw(0));
        EXPECT_EQ(t[1].raw(2), 3.0);
        const Vec3 anchor = tipAtPoint ? t[0] : (t[0] + t[1] + t[2]) / 3.0;
        EXPECT_NEAR(norm(anchor - Vec3(1, 2, 3)), 0.0, 1e-12);
    }
}

TEST_F(HandlesTest, ScaleDiscsFollowTheirDepthButKeepATenthOfAMillimetre)
{
    Model3D* m = addCube();
    select({m});
    manager->updateTransformerElements();
    auto* side = static_cast<TransformerScaleElment*>(element(kScalePlusX));
    auto* corner = static_cast<TransformerScaleElment*>(element(kCornerPlusXPlusY));
    auto* top = static_cast<TransformerScaleElment*>(element(kScaleTop));
    const struct {
        TransformerScaleElment* handle;
        int index;
        double share;
    } handles[] = {{side, kScalePlusX, 0.8}, {corner, kCornerPlusXPlusY, 1.0}, {top, kScaleTop, 1.0}};

    // From the default view the depth rules: 0.16 of the handle size, 0.8
    // of that on a side.
    for (const auto& h : handles) {
        SCOPED_TRACE(h.index);
        const double r = 0.16 * h.share * h.handle->handleSize(anchorOf(h.index));
        // In the default view the computed radius must be above the 0.1 floor, so the depth rule
        // and not the floor is what is being checked.
        ASSERT_GT(r, 0.1);
        EXPECT_NEAR(h.handle->discRadius(), r, 1e-12);
    }

    // A few millimetres away the handle size is far smaller, and the discs
    // keep 0.1 mm.
    Camera& cam = *scene->camera;
    // Moving the eye 3 mm from the +X handle shrinks every handle size enough that 0.16 of it
    // falls below 0.1.
    cam.center = anchorOf(kScalePlusX);
    cam.eye = cam.center + Vec3(3, 0, 0);
    cam.up = Vec3(0, 0, 1);
    cam.computeFrame(800, 600);
    for (const auto& h : handles) {
        SCOPED_TRACE(h.index);
        ASSERT_LT(0.16 * h.handle->handleSize(anchorOf(h.index)), 0.1);
        // Exact equality: below the floor, the disc radius is exactly 0.1 for every handle.
        EXPECT_EQ(h.handle->discRadius(), 0.1);
    }
}

// --- the record ---

TEST_F(HandlesTest, ScaleRecordTwoOneOneDoublesEveryXAndUndoHalvesIt)
{
    // The cube is placed away from the origin, so doubling x about x = 0 moves it as well as
    // widening it.
    Model3D* m = addCube(10, 5);
    const std::vector<Vec3> before = worldVertices(m);
    TransformerInfo record(scene.get());
    record.setKind(TransformerInfo::KindScale);
    record.scaleVector = Vec3(2, 1, 1);
    record.addModel(m);
    ASSERT_TRUE(record.redo());
    std::vector<Vec3> doubled;
    // The expected result doubles each world x and keeps y and z, as the record does with no
    // centre set.
    for (const Vec3& p : before)
        doubled.push_back(Vec3(2 * p.raw(0), p.raw(1), p.raw(2)));
    expectSameVertices(worldVertices(m), doubled);
    ASSERT_TRUE(record.undo());
    expectSameVertices(worldVertices(m), before);
}

TEST_F(HandlesTest, TransformRecordsRefuseFactorsAndAxesThatCannotBeUndone)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        int kind;
        Vec3 factorsOrAxis;
        double angle;
    };
    // Each case is a scale or rotation that could not be undone. Both redo and undo must refuse it
    // and change nothing.
    const Case cases[] = {
        {"zero factor", TransformerInfo::KindScale, Vec3(0, 1, 1), 0},
        {"factor of 1e-7", TransformerInfo::KindScale, Vec3(1, 1e-7, 1), 0},
        {"negative factor", TransformerInfo::KindScale, Vec3(1, 1, -2), 0},
        {"NaN factor", TransformerInfo::KindScale, Vec3(nan, 1, 1), 0},
        {"infinite factor", TransformerInfo::KindScale, Vec3(inf, 1, 1), 0},
        {"rotation without axis", TransformerInfo::KindRotate, Vec3(0, 0, 0), 1.0},
        {"rotation by NaN", TransformerInfo::KindRotate, Vec3(0, 0, 1), nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model3D* m = addCube(30, 0);
        const std::vector<Vec3> before = worldVertices(m);
        TransformerInfo record(scene.get());
        record.setKind(c.kind);
        record.center = Vec3(1, 2, 3);
        if (c.kind == TransformerInfo::KindScale)
            record.scaleVector = c.factorsOrAxis;
        else
            record.axis = c.factorsOrAxis;
        record.angle = c.angle;
        record.addModel(m);
        // Redo returns false and the vertices stay exactly as they were.
        EXPECT_FALSE(record.redo());
        expectSameVertices(worldVertices(m), before);
        // Undo of a refused record also returns false, so a refused record cannot move the model
        // back either.
        EXPECT_FALSE(record.undo());
        expectSameVertices(worldVertices(m), before);
        EXPECT_TRUE(allFinite(m));
    }
}
