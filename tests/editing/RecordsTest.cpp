// The undo records on their own: removal, colour, transform, array copy,
// mirror, group and ungroup. Each is driven through redo and undo as the
// operation manager would, and the document is checked after every step.

#include "EditingFixture.h"

#include "app/editing/ColorChangedInfo.h"
#include "app/editing/CopyModelsInfo.h"
#include "app/editing/GroupModelsInfo.h"
#include "app/editing/RemoveModelsInfo.h"
#include "app/editing/SymmetrizeModelsInfo.h"
#include "app/editing/UnGroupModelsInfo.h"

#include <cmath>

using namespace editing_test;

namespace {

// Compares the three components one by one, so a failure names the component that is off; the
// default tolerance of 1e-9 suits sums and products of small whole numbers.
void expectVecNear(const Vec3& a, const Vec3& b, double tol = 1e-9)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a.raw(i), b.raw(i), tol) << "component " << i;
}

bool inList(const QList<Model3D*>& list, Model3D* m)
{
    // The list holds model pointers, so the lookup is by identity; a null can be looked for, as
    // the ungroup test does.
    return list.contains(m);
}

}  // namespace

// --- the record contract ---

TEST_F(EditingTest, AddingAModelTwiceKeepsOneEntry)
{
    Model3D* a = addCube();
    RemoveModelsInfo record(scene.get());
    record.addModel(a);
    record.addModel(a);
    // A repeated model and a null are both dropped, so the model list and the id list stay
    // parallel with one entry each.
    record.addModel(nullptr);
    EXPECT_EQ(record.modelList().size(), 1);
    EXPECT_EQ(record.ids().size(), 1);
    // A removal record reports type 0 and an empty description, unlike the transform and copy
    // records below, whose descriptions carry a prefix.
    EXPECT_EQ(record.type(), 0);
    EXPECT_STREQ(record.description(), "");
}

TEST_F(EditingTest, RecordsWithoutModelsChangeNothing)
{
    Model3D* a = addCube();
    RemoveModelsInfo removal(scene.get());
    ColorChangedInfo colour(scene.get());
    colour.newColor = Vec4(1, 0, 0, 1);
    // The old state is captured before the first redo, as in the colour test below; here there are
    // no models, so nothing is captured.
    colour.captureOldState();
    for (OperationInfo* r : {static_cast<OperationInfo*>(&removal),
                             static_cast<OperationInfo*>(&colour)}) {
        // An empty record still reports success both ways; the red newColor never reaches the
        // cube.
        EXPECT_TRUE(r->redo());
        EXPECT_TRUE(r->undo());
    }
    EXPECT_TRUE(a->isVisible());
    // The expected colour is the one the fixture's cubes are made with.
    EXPECT_EQ(a->getColor(), Vec4(0.9, 0.6, 0.2, 1.0));
}

// --- removal ---

TEST_F(EditingTest, RemovalTakesGroupedModelsOutOfTheirDirectNodeAndUndoPutsThemBack)
{
    Model3D* a = addCube();
    Model3D* b = addCube(30);
    Model3D* loose = addCube(60);
    ModelGroupTree* root = makeGroup({a});
    // inner is made a child of root, so b's direct node is inner, not root.
    ModelGroupTree* inner = makeGroup({b}, root);

    RemoveModelsInfo record(scene.get());
    for (Model3D* m : {a, b, loose})
        record.addModel(m);
    // Redo hides each model, keeps it out of picking and detaches it from whatever node holds it
    // directly.
    ASSERT_TRUE(record.redo());
    for (Model3D* m : {a, b, loose}) {
        EXPECT_FALSE(m->isVisible());
        EXPECT_TRUE(m->isPickExcluded());
        EXPECT_EQ(m->getGroup(), nullptr);
    }
    EXPECT_TRUE(root->models().isEmpty());
    EXPECT_TRUE(inner->models().isEmpty());
    EXPECT_EQ(inner->parent, root);  // nodes stay, empty
    // Hidden models are not listed by getModels(false), so after the removal nothing remains.
    EXPECT_TRUE(scene->getModels(false).isEmpty());

    // Undo puts each model back into the node it was taken from; the loose cube had none and stays
    // ungrouped.
    ASSERT_TRUE(record.undo());
    EXPECT_EQ(a->getGroup(), root);
    EXPECT_EQ(b->getGroup(), inner);
    EXPECT_EQ(loose->getGroup(), nullptr);
    for (Model3D* m : {a, b, loose}) {
        EXPECT_TRUE(m->isVisible());
        EXPECT_FALSE(m->isPickExcluded());
    }
    EXPECT_EQ(root->models().size(), 1);
}

TEST_F(EditingTest, RemovalRedoReusesTheNodesOfItsFirstRedo)
{
    Model3D* a = addCube();
    ModelGroupTree* first = makeGroup({a});
    RemoveModelsInfo record(scene.get());
    record.addModel(a);
    // The first redo is where the record notes a's node, first.
    record.redo();
    record.undo();
    // Meanwhile the model also joins another node; the record still knows
    // only the node it found at its first redo.
    ModelGroupTree* other = makeGroup({});
    other->addModel(a);
    // Redo takes a out of first, the node it noted, and leaves it in other; undo then returns it
    // to first, and no second node is added to groups.
    record.redo();
    EXPECT_FALSE(first->containsModel(a));
    EXPECT_TRUE(other->containsModel(a));
    record.undo();
    EXPECT_TRUE(first->containsModel(a));
    EXPECT_EQ(record.groups.size(), 1);
    EXPECT_EQ(record.groups.first(), first);
}

// --- colour ---

TEST_F(EditingTest, ColourRecordsMakeHolesOrSolidsAndUndoRestoresBoth)
{
    struct Case {
        bool makeHole;
        bool wasHole;
    };
    const Vec4 oldColour(0.1, 0.2, 0.3, 1.0);
    const Vec4 newColour(1.0, 0.0, 0.0, 0.5);
    // The four cases cover each pair of old and new hole flag.
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, true},
                          Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "makeHole " << c.makeHole << " wasHole " << c.wasHole);
        Model3D* m = addCube();
        m->setColor(oldColour);
        m->setHole(c.wasHole);
        ColorChangedInfo record(scene.get());
        record.makeHole = c.makeHole;
        record.newColor = newColour;
        record.addModel(m);
        record.captureOldState();

        // Two rounds show that redo and undo can be repeated on one record with the same result.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(record.redo());
            EXPECT_EQ(m->isHole(), c.makeHole);
            // Making a hole changes only the flag and keeps the old colour; making a solid applies
            // newColor.
            EXPECT_EQ(m->getColor(), c.makeHole ? oldColour : newColour);
            ASSERT_TRUE(record.undo());
            EXPECT_EQ(m->isHole(), c.wasHole);
            EXPECT_EQ(m->getColor(), oldColour);
        }
    }
}

// --- transform ---

TEST_F(EditingTest, ScaleRecordDoublesXAndUndoHalvesIt)
{
    // addCube(10, 0) places the cube off the origin in x, so doubling about the origin moves both
    // box ends: a box end at x = 12 goes to 24.
    Model3D* m = addCube(10, 0);
    const AABB before = m->boundingBox();
    TransformerInfo record(scene.get());
    record.setKind(TransformerInfo::KindScale);
    record.scaleVector = Vec3(2, 1, 1);
    record.addModel(m);
    // Transform records report type 3 whatever their kind.
    EXPECT_EQ(record.type(), 3);
    record.redo();
    EXPECT_NEAR(m->boundingBox().min.raw(0), 2 * before.min.raw(0), 1e-9);
    EXPECT_NEAR(m->boundingBox().max.raw(0), 2 * before.max.raw(0), 1e-9);
    record.undo();
    expectVecNear(m->boundingBox().min, before.min);
    expectVecNear(m->boundingBox().max, before.max);
}

TEST_F(EditingTest, MoveRecordChangesOnlyTranslationAndBox)
{
    Model3D* m = addCube();
    const Vec3 firstVertex = m->mesh->point(OMesh::VertexHandle(0));
    const Vec3 t = m->translation;
    TransformerInfo record(scene.get());
    record.setKind(TransformerInfo::KindMove);
    record.moveVector = Vec3(1, 2, 3);
    record.addModel(m);
    record.redo();
    expectVecNear(m->translation, t + Vec3(1, 2, 3));
    // A move changes only the model's translation; the mesh points keep their coordinates, so the
    // first vertex is unchanged.
    expectVecNear(m->mesh->point(OMesh::VertexHandle(0)), firstVertex);
    record.undo();
    expectVecNear(m->translation, t);
}

TEST_F(EditingTest, TransformDescriptions)
{
    TransformerInfo scale(scene.get());
    scale.setKind(TransformerInfo::KindScale);
    scale.scaleVector = Vec3(2, 1, 1);
    // The kind's name is followed by the fields it uses, each number followed by a space; a scale
    // lists its centre, which defaults to the origin, then the factors.
    EXPECT_STREQ(scale.description(), "TransformerInfo: Scale 0 0 0  2 1 1 ");
    TransformerInfo rotate(scene.get());
    rotate.setKind(TransformerInfo::KindRotate);
    rotate.center = Vec3(1, 2, 3);
    rotate.axis = Vec3(0, 0, 1);
    rotate.angle = 0.5;
    EXPECT_STREQ(rotate.description(), "TransformerInfo: Rotation 1 2 3  0 0 1 0.5");
    TransformerInfo move(scene.get());
    move.setKind(TransformerInfo::KindMove);
    move.moveVector = Vec3(1.5, -2, 0);
    EXPECT_STREQ(move.description(), "TransformerInfo: Move 1.5 -2 0 ");
    TransformerInfo none(scene.get());
    // With no kind set, only the prefix is written.
    EXPECT_STREQ(none.description(), "TransformerInfo: ");
}

TEST_F(EditingTest, ScaleRecordWithAZeroFactorRefusesUndo)
{
    Model3D* m = addCube();
    TransformerInfo record(scene.get());
    record.setKind(TransformerInfo::KindScale);
    record.scaleVector = Vec3(0, 1, 1);
    record.addModel(m);
    record.redo();
    // Undo reports false for a zero factor, and the box, checked here in x, keeps finite values.
    EXPECT_FALSE(record.undo());
    EXPECT_TRUE(std::isfinite(m->boundingBox().min.raw(0)));
}

// --- array copy ---

TEST_F(EditingTest, CopyWithCountsOneMakesNoCopies)
{
    Model3D* m = addCube();
    // Counts of one in each axis leave only the source's own cell, so redo succeeds with no copies
    // and the description has nothing after its prefix.
    CopyModelsInfo record(scene.get(), Vec3(25, 25, 0), Vec3i(1, 1, 1));
    record.addModel(m);
    EXPECT_TRUE(record.redo());
    EXPECT_TRUE(record.copies.isEmpty());
    EXPECT_EQ(visibleCount(), 1);
    EXPECT_STREQ(record.description(), "CopyInfo: ");
}

TEST_F(EditingTest, CopyMakesOneOffsetCopyPerCellAndUndoHidesTheSameObjects)
{
    Model3D* a = addCube();
    Model3D* b = addCube(0, 40);
    const int nextId = scene->idCounter;
    CopyModelsInfo record(scene.get(), Vec3(25, 30, 0), Vec3i(2, 2, 1));
    record.addModel(a);
    record.addModel(b);
    ASSERT_TRUE(record.redo());
    // The 2 x 2 x 1 grid has four cells; the sources fill one, so three cells times two models
    // give six copies and eight visible models.
    ASSERT_EQ(record.copies.size(), 6);  // three cells besides the source's
    EXPECT_EQ(visibleCount(), 8);
    QSet<int> ids;
    for (Model3D* c : record.copies) {
        // Copies take fresh ids from the scene's counter, each one distinct.
        EXPECT_GE(c->getId(), nextId);
        ids.insert(c->getId());
    }
    EXPECT_EQ(ids.size(), 6);
    // The cell (2, 1, 1) holds a copy of a shifted by (25, 0, 0).
    bool found = false;
    for (Model3D* c : record.copies) {
        // Box minimums are compared, so the offset is the cell step: 25 in x and 0 in y for the
        // cell next to the source along x.
        const Vec3 d = c->boundingBox().min - a->boundingBox().min;
        if (std::fabs(d.raw(0) - 25) < 1e-9 && std::fabs(d.raw(1)) < 1e-9)
            found = true;
    }
    EXPECT_TRUE(found);

    const QList<Model3D*> copies = record.copies;
    ASSERT_TRUE(record.undo());
    EXPECT_EQ(visibleCount(), 2);
    for (Model3D* c : copies) {
        EXPECT_FALSE(c->isVisible());
        EXPECT_TRUE(c->isPickExcluded());
        // Undo hides the copies and keeps them out of picking, but they stay children of the
        // scene, ready for redo.
        EXPECT_EQ(c->parent(), scene.get());  // still owned by the scene
    }
    ASSERT_TRUE(record.redo());
    EXPECT_EQ(record.copies, copies);  // the same objects again
    EXPECT_EQ(visibleCount(), 8);
    // Redo brings back the same objects, so the counter moved only by the first six ids.
    EXPECT_EQ(scene->idCounter, nextId + 6);
}

TEST_F(EditingTest, CopyOfAGroupGivesEveryCellAGroupOfTheSameShape)
{
    Model3D* a = addCube();
    Model3D* b = addCube(30);
    ModelGroupTree* g = makeGroup({a, b});
    // Three cells along y with the sources in one give two new cells of two models each, four
    // copies.
    CopyModelsInfo record(scene.get(), Vec3(0, 50, 0), Vec3i(1, 3, 1));
    record.addModel(a);
    record.addModel(b);
    record.redo();
    ASSERT_EQ(record.copies.size(), 4);
    EXPECT_EQ(manager->groups.size(), 3);  // the source's node and one per cell
    QSet<ModelGroupTree*> roots;
    for (Model3D* c : record.copies) {
        ASSERT_NE(c->rootGroup(), nullptr);
        // Each copy sits in a new group of two, never in the source's group.
        EXPECT_NE(c->rootGroup(), g);
        EXPECT_EQ(c->rootGroup()->models().size(), 2);
        roots.insert(c->rootGroup());
    }
    EXPECT_EQ(roots.size(), 2);
    EXPECT_EQ(g->models().size(), 2);  // the sources keep their group
}

// --- mirror ---

TEST_F(EditingTest, MirrorSelectsFreshlyBoxedMirrorsAndUndoHidesThem)
{
    // Mirroring about the YZ plane at x = 5 maps x to 10 - x: 10 becomes 0 and 30 becomes -20, the
    // box checked below.
    Model3D* m = addCube(20, 0);  // x from 10 to 30
    SymmetrizeModelsInfo record(scene.get());
    record.planeName = QStringLiteral("YZ");
    record.planePosition = 5.0;
    record.addModel(m);
    EXPECT_STREQ(record.description(), "SymmetrizeInfo:");
    ASSERT_TRUE(record.redo());
    ASSERT_EQ(record.mirrors.size(), 1);
    Model3D* r = record.mirrors.first();
    EXPECT_TRUE(r->isSelected());
    // idMap links each source's id to its mirror.
    EXPECT_EQ(record.idMap.value(m->getId()), r);
    EXPECT_NEAR(r->boundingBox().min.raw(0), -20.0, 1e-9);
    EXPECT_NEAR(r->boundingBox().max.raw(0), 0.0, 1e-9);
    ASSERT_TRUE(record.undo());
    EXPECT_FALSE(r->isVisible());
    EXPECT_TRUE(r->isPickExcluded());
    // As with copies, redo shows the same mirror object again and lets it be picked.
    ASSERT_TRUE(record.redo());
    EXPECT_EQ(record.mirrors.first(), r);
    EXPECT_TRUE(r->isVisible());
    EXPECT_FALSE(r->isPickExcluded());
}

TEST_F(EditingTest, MirrorOfAGroupIsGroupedLikeItsSource)
{
    Model3D* a = addCube();
    Model3D* b = addCube(30);
    makeGroup({a, b});
    SymmetrizeModelsInfo record(scene.get());
    record.planeName = QStringLiteral("ZX");
    // The ZX plane mirrors in y; the two mirrors of grouped sources share one new root, giving two
    // groups in the manager.
    record.planePosition = -50.0;
    record.addModel(a);
    record.addModel(b);
    record.redo();
    ASSERT_EQ(record.mirrors.size(), 2);
    ASSERT_NE(record.mirrors[0]->rootGroup(), nullptr);
    EXPECT_EQ(record.mirrors[0]->rootGroup(), record.mirrors[1]->rootGroup());
    EXPECT_EQ(manager->groups.size(), 2);
}

// --- group and ungroup ---

TEST_F(EditingTest, GroupingTwoModelsFillsOneNodeAndUndoEmptiesIt)
{
    Model3D* a = addCube();
    Model3D* b = addCube(30);
    GroupModelsInfo record(scene.get(), 0, {}, {a, b}, {});
    // Redo does nothing and fails until the record's type is 5.
    EXPECT_FALSE(record.redo());  // acts only as type 5
    record.setType(5);
    ASSERT_TRUE(record.redo());
    ModelGroupTree* node = record.group;
    EXPECT_EQ(a->getGroup(), node);
    EXPECT_EQ(b->getGroup(), node);
    EXPECT_FALSE(node->removed);
    ASSERT_TRUE(record.undo());
    EXPECT_EQ(a->getGroup(), nullptr);
    EXPECT_EQ(b->getGroup(), nullptr);
    EXPECT_TRUE(node->models().isEmpty());
    // Undo empties the node and marks it removed without deleting it, so the next redo fills the
    // same node.
    EXPECT_TRUE(node->removed);
    ASSERT_TRUE(record.redo());
    EXPECT_EQ(record.group, node);
    EXPECT_EQ(a->getGroup(), node);
    // The node goes into the manager's list and the record is marked as adopted, the same two
    // steps the grouping tests below end with.
    manager->groups.append(node);
    record.groupAdopted = true;
}

TEST_F(EditingTest, GroupingAPartlySelectedGroupTakesTheWholeGroupAsChild)
{
    Model3D* a = addCube();
    Model3D* b = addCube(30);
    Model3D* loose = addCube(60);
    ModelGroupTree* old = makeGroup({a, b});
    // Only a of the old group is named, yet the whole old node becomes a child of the new one,
    // carrying b with it.
    GroupModelsInfo record(scene.get(), 1, {}, {loose}, {a});
    record.setType(5);
    ASSERT_TRUE(record.redo());
    EXPECT_EQ(old->parent, record.group);
    EXPECT_EQ(loose->getGroup(), record.group);
    EXPECT_EQ(a->rootGroup(), record.group);
    EXPECT_EQ(b->rootGroup(), record.group);
    record.undo();
    // Undo detaches the old node again, and a is still its member.
    EXPECT_EQ(old->parent, nullptr);
    EXPECT_EQ(a->getGroup(), old);
    manager->groups.append(record.group);
    record.groupAdopted = true;
}

TEST_F(EditingTest, GroupingANestedGroupTakesItsRootAfterTheOtherGroups)
{
    Model3D* a = addCube();
    Model3D* b = addCube(30);
    Model3D* c = addCube(60);
    ModelGroupTree* inner = makeGroup({a});
    ModelGroupTree* outer = makeGroup({b});
    outer->addChild(inner);
    ModelGroupTree* other = makeGroup({c});
    // The group button's choice: the inner node, then a root.
    GroupModelsInfo record(scene.get(), 3, {inner, other}, {}, {});
    record.setType(5);
    ASSERT_TRUE(record.redo());
    EXPECT_EQ(record.childGroups, QList<ModelGroupTree*>({other, outer}));
    EXPECT_EQ(record.group->children(), QList<ModelGroupTree*>({other, outer}));
    // The nesting below the taken root is kept: inner stays under outer.
    EXPECT_EQ(inner->parent, outer);
    manager->groups.append(record.group);
    record.groupAdopted = true;
}

TEST_F(EditingTest, GroupingNothingFails)
{
    GroupModelsInfo record(scene.get(), 0, {}, {}, {});
    record.setType(5);
    // With no models and no groups redo fails.
    EXPECT_FALSE(record.redo());
    // The record frees its unused node when it goes.
}

TEST_F(EditingTest, UngroupDissolvesOneLevelAndUndoRestoresIt)
{
    Model3D* a = addCube();
    Model3D* b = addCube(30);
    Model3D* c = addCube(60);
    ModelGroupTree* top = makeGroup({c});
    ModelGroupTree* child = makeGroup({a, b}, top);

    // Ungrouping top dissolves one level: its direct models leave it and its child node becomes a
    // root.
    UnGroupModelsInfo record(scene.get(), {top}, {});
    // Ungroup records report type 10.
    EXPECT_EQ(record.type(), 10);
    ASSERT_TRUE(record.redo());
    EXPECT_EQ(child->parent, nullptr);
    EXPECT_EQ(a->getGroup(), child);  // the child group keeps its members
    EXPECT_EQ(c->getGroup(), nullptr);
    EXPECT_TRUE(top->children().isEmpty());

    ASSERT_TRUE(record.undo());
    EXPECT_EQ(child->parent, top);
    EXPECT_EQ(top->children(), QList<ModelGroupTree*>{child});
    // Undo re-links the child and puts c back, and top is not left marked removed.
    EXPECT_EQ(top->models(), QList<Model3D*>{c});
    EXPECT_EQ(c->getGroup(), top);
    EXPECT_FALSE(top->removed);
}

TEST_F(EditingTest, UngroupOfPartMembersAndOfNothing)
{
    Model3D* a = addCube();
    Model3D* b = addCube(30);
    ModelGroupTree* g = makeGroup({a, b});
    // Only a is named, so only a leaves g, while b stays.
    UnGroupModelsInfo part(scene.get(), {}, {a});
    ASSERT_TRUE(part.redo());
    EXPECT_EQ(a->getGroup(), nullptr);
    EXPECT_EQ(b->getGroup(), g);
    ASSERT_TRUE(part.undo());
    EXPECT_EQ(a->getGroup(), g);

    UnGroupModelsInfo nothing(scene.get(), {}, {});
    // An ungroup with nothing named succeeds both ways, and g's member list gains no null entry.
    EXPECT_TRUE(nothing.redo());
    EXPECT_TRUE(nothing.undo());
    EXPECT_FALSE(inList(g->models(), nullptr));
}
