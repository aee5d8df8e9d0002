// The boolean record through the operation manager: union, intersection and
// subtraction of cube models with the engine's volumes, undo and redo,
// results with nothing left, cancelling and failures inside the computation.

#include "EditingFixture.h"
#include "WorldGeometry.h"

#include "app/editing/BooleanModelsInfo.h"
#include "app/editing/RemoveModelsInfo.h"
#include "app/model/MeshBoolean.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace editing_test;

namespace {

using world_geometry::signedVolume;
// Warning that an operand which is not closed gives; the open-mesh test below expects it as the
// only message.
const QString kHolesText = QStringLiteral("The result may have holes.");

void clickAbort(QProgressDialog* dialog)
{
    ASSERT_NE(dialog, nullptr);
    // Takes the first push button child, the dialog's "abort" button. A failed ASSERT here returns
    // only from this helper, not from the test.
    QPushButton* abort = dialog->findChild<QPushButton*>();
    ASSERT_NE(abort, nullptr);
    abort->click();
}

QProgressDialog* topLevelProgressDialog()
{
    // Returns the first top-level progress dialog, or null when none is open.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QProgressDialog*>(w))
            return d;
    }
    return nullptr;
}

}  // namespace

class BooleanRecordTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        // Only the text is kept; the title, size and last argument are dropped.
        OperationManager::setMessageHandler(
            [this](const QString&, const QString& text, int, int, const QString&) {
                messages << text;
            });
        // The record as the operation manager makes it, with a look at its
        // engine before the first redo.
        OperationManager::setBooleanRecordFactory(
            [this](ModelScene* s, const QList<Model3D*>& operands,
                   const QList<Model3D*>& extraHoles, int type,
                   int operation) -> std::shared_ptr<OperationInfo> {
                // The record is built as the manager would build it, but its engine's progress
                // reaches the fixture before the first redo runs.
                auto record = BooleanModelsInfo::create(s, operands, extraHoles, type, operation);
                MeshBoolean* engine = record->engine;
                // The record is the connection's context object, so Qt removes the connection when
                // the record is destroyed. The failure test below relies on this.
                QObject::connect(engine, &MeshBoolean::signalProgressRate, record.get(),
                                 [this, engine](int rate) {
                                     progress.push_back(rate);
                                     if (onProgress)
                                         onProgress(engine, rate);
                                 });
                return record;
            });
        // Stands in for the main window's provider, with a fresh dialog per
        // operation so that each computation's dialog can be counted.
        BooleanModelsInfo::setProgressDialogProvider([this](int maximum) {
            // The fixture owns every dialog in dialogs, so dialogs.size() counts computations, and
            // they are deleted only in TearDown.
            auto* d = new QProgressDialog(QStringLiteral("boolean operation..."),
                                          QStringLiteral("abort"), 0, maximum);
            d->setMinimumDuration(500);
            d->setWindowModality(Qt::WindowModal);
            dialogs.emplace_back(d);
            return d;
        });
        // Two cubes offset by 10 on X and Y. They overlap in a 10×10 column through the full
        // height. The red and blue colours show which operand's colour a result takes.
        a = addCube(0.0, 0.0);
        b = addCube(10.0, 10.0);
        a->setColor(Vec4(1.0, 0.0, 0.0, 1.0));
        b->setColor(Vec4(0.0, 0.0, 1.0, 1.0));
    }

    void TearDown() override
    {
        OperationManager::setMessageHandler({});
        OperationManager::setBooleanRecordFactory({});
        BooleanModelsInfo::setProgressDialogProvider({});
        dialogs.clear();
        messages.clear();
        progress.clear();
        onProgress = nullptr;
        EditingTest::TearDown();
    }

    // A fresh fixture for the next case of a table.
    void restart()
    {
        // Gives each case of a table a fresh a and b, fresh handlers and empty dialogs, messages
        // and progress.
        TearDown();
        SetUp();
    }

    // Counts every Model3D child, hidden ones included, so an equal count means no model was made
    // or deleted.
    int modelObjects() const { return scene->findChildren<Model3D*>().size(); }

    // The visible models that are neither a nor b (nor in others).
    QList<Model3D*> newModels(const QList<Model3D*>& others = {}) const
    {
        QList<Model3D*> out;
        for (Model3D* m : scene->getModels(false)) {
            if (m != a && m != b && !others.contains(m))
                out << m;
        }
        return out;
    }

    // Removal hides a model and excludes it from picking. A model in only one of these states is
    // neither present nor removed.
    static bool present(Model3D* m) { return m->isVisible() && !m->isPickExcluded(); }
    static bool removed(Model3D* m) { return !m->isVisible() && m->isPickExcluded(); }

    QStringList messages;
    std::vector<int> progress;
    // Runs on every progress signal, after the rate has been recorded, with the engine that sent
    // it.
    std::function<void(MeshBoolean*, int)> onProgress;
    std::vector<std::unique_ptr<QProgressDialog>> dialogs;
    Model3D* a = nullptr;
    Model3D* b = nullptr;
};

// --- the three operations on two overlapping cubes ---

struct OperationCase {
    // Names the generated test instance through the instantiation's name lambda.
    const char* name;
    int kind;
    bool bIsHole;
    // The record's type() expected for the operation.
    int type;
    double volume;
};

// Makes gtest print a case by its name in failure output.
void PrintTo(const OperationCase& c, std::ostream* os)
{
    *os << c.name;
}

class BooleanOperationTest : public BooleanRecordTest,
                             public ::testing::WithParamInterface<OperationCase> {
};

TEST_P(BooleanOperationTest, GivesTheEngineVolumeAndSwapsOnUndoAndRedo)
{
    const OperationCase& k = GetParam();
    // Only subtraction needs b as a hole; the other cases keep it solid.
    b->setHole(k.bIsHole);
    select({a, b});
    // Clears earlier events so that the "undoable(true)" check below can only come from this
    // operation.
    events->clear();

    manager->slotEndBooleanOperation(k.kind, false);

    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
    ASSERT_EQ(manager->undoList.size(), 1);
    EXPECT_TRUE(manager->redoList.isEmpty());
    auto* record = dynamic_cast<BooleanModelsInfo*>(manager->undoList.first().get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type(), k.type);
    EXPECT_TRUE(events->has("undoable(true)"));

    const QList<Model3D*> made = newModels();
    ASSERT_EQ(made.size(), 1);
    QPointer<Model3D> result = made.first();
    // A tolerance of 0.5 allows for the small volume error of the triangulated result.
    EXPECT_NEAR(signedVolume(result), k.volume, 0.5);
    EXPECT_EQ(result->getColor(), Vec4(1.0, 0.0, 0.0, 1.0));  // the first solid's
    EXPECT_TRUE(removed(a));
    EXPECT_TRUE(removed(b));

    // One progress dialog, 0 to 100, closed again; progress rises to 100
    // without repeating a value.
    ASSERT_EQ(dialogs.size(), 1u);
    // One dialog spanning 0 to 100 that is hidden again after the run. The progress values must
    // rise strictly and end at 100.
    EXPECT_EQ(dialogs[0]->maximum(), 100);
    EXPECT_FALSE(dialogs[0]->isVisible());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_LT(progress[i - 1], progress[i]);

    manager->undo();
    EXPECT_TRUE(manager->undoList.isEmpty());
    ASSERT_EQ(manager->redoList.size(), 1);
    EXPECT_TRUE(present(a));
    EXPECT_TRUE(present(b));
    // The QPointer shows the result still exists: undo hides it rather than deleting it.
    ASSERT_FALSE(result.isNull());  // hidden, not deleted
    EXPECT_TRUE(removed(result));

    // Redo shows the stored result, so neither a new dialog nor new progress may appear.
    const size_t progressBefore = progress.size();
    manager->redo();
    EXPECT_EQ(manager->undoList.size(), 1);
    EXPECT_TRUE(present(result));
    EXPECT_TRUE(removed(a));
    EXPECT_TRUE(removed(b));
    EXPECT_EQ(newModels(), QList<Model3D*>({result.data()}));
    // Nothing computed again.
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(progress.size(), progressBefore);
}

// With 20 mm cubes: union 8000+8000-2000 = 14000, intersection 10×10×20 = 2000, and subtraction
// 8000-2000 = 6000.
INSTANTIATE_TEST_SUITE_P(
    Cubes, BooleanOperationTest,
    ::testing::Values(
        OperationCase{"Union", OperationManager::BooleanUnion, false, 7, 14000.0},
        OperationCase{"Intersection", OperationManager::BooleanIntersection, false, 6, 2000.0},
        OperationCase{"Subtraction", OperationManager::BooleanSubtraction, true, 8, 6000.0}),
    [](const ::testing::TestParamInfo<OperationCase>& info) { return info.param.name; });

// --- subtraction ---

TEST_F(BooleanRecordTest, OneHoleFromTwoSolidsGivesTwoResultsInTheirOwnColours)
{
    // The hole b overlaps a quarter of a and a quarter of c.
    Model3D* c = addCube(20.0, 0.0);
    // c spans x 20..40, y 0..20. The hole b spans 10..30 on both axes, so it cuts 10×10×20 = 2000
    // from each solid, leaving 6000 in each.
    c->setColor(Vec4(0.0, 1.0, 0.0, 1.0));
    b->setHole(true);
    select({a, c, b});

    manager->slotEndBooleanOperation(OperationManager::BooleanSubtraction, false);

    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
    ASSERT_EQ(manager->undoList.size(), 1);
    const QList<Model3D*> made = newModels({c});
    ASSERT_EQ(made.size(), 2);
    for (Model3D* m : made)
        EXPECT_NEAR(signedVolume(m), 6000.0, 0.5);
    // Each result keeps the colour of the solid it came from, red from a and green from c.
    QList<Vec4> colours;
    for (Model3D* m : made)
        colours << m->getColor();
    EXPECT_TRUE(colours.contains(Vec4(1.0, 0.0, 0.0, 1.0)));
    EXPECT_TRUE(colours.contains(Vec4(0.0, 1.0, 0.0, 1.0)));
    EXPECT_TRUE(removed(a) && removed(b) && removed(c));

    // Each solid takes half of the progress range.
    EXPECT_NE(std::find(progress.begin(), progress.end(), 50), progress.end());
    // With two solids the range is split in half, so 50 appears where the first solid's part ends.
    EXPECT_EQ(progress.back(), 100);

    manager->undo();
    EXPECT_TRUE(present(a) && present(b) && present(c));
    for (Model3D* m : made)
        EXPECT_TRUE(removed(m));
    manager->redo();
    EXPECT_TRUE(removed(a) && removed(b) && removed(c));
    for (Model3D* m : made)
        EXPECT_TRUE(present(m));
}

TEST_F(BooleanRecordTest, MinusModeSubtractsTheLaterSelectionWhateverItsHoleFlag)
{
    select({a});
    // Minus mode starts with the minuend a selected. The selection made after it supplies the
    // subtrahend.
    manager->slotBeginBooleanMinusOperation(true);
    select({a, b});  // b is a solid model picked as the subtrahend
    manager->slotEndBooleanMinusOperation();

    ASSERT_EQ(manager->undoList.size(), 1);
    EXPECT_EQ(manager->undoList.first()->type(), OperationInfo::TypeBooleanSubtract);
    const QList<Model3D*> made = newModels();
    ASSERT_EQ(made.size(), 1);
    EXPECT_NEAR(signedVolume(made.first()), 6000.0, 0.5);
    EXPECT_TRUE(removed(a));
    EXPECT_TRUE(removed(b));
    // Subtracting b does not change b's hole flag.
    EXPECT_FALSE(b->isHole());
}

// --- nothing left ---

TEST_F(BooleanRecordTest, AnEmptyResultRemovesTheOperandsAndIsUndoable)
{
    struct Case {
        const char* name;
        int kind;
        // Moves and sizes b for the case.
        std::function<void()> arrange;
    };
    const std::vector<Case> cases = {
        {"disjoint intersection", OperationManager::BooleanIntersection,
         [this]() {
             // b moves to 50..70 on X and Y, so it shares no volume with a.
             b->translation += Vec3(40.0, 40.0, 0.0);
             b->computeBoundingBox();
         }},
        {"solid swallowed by its hole", OperationManager::BooleanSubtraction,
         [this]() {
             // a (20 mm) lies wholly inside b, grown to 40 mm about a's centre.
             const AABB box = a->boundingBox();
             // b is first placed exactly on a and then doubled about a's centre, so it grows to 40
             // mm and encloses a on every side.
             b->translation = a->translation;
             b->scaleAbout((box.min + box.max) / 2.0, Vec3(2.0, 2.0, 2.0));
             b->computeBoundingBox();
             b->setHole(true);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts with a fresh a and b, so the second arrangement does not start from the
        // first one's moves.
        restart();
        k.arrange();
        select({a, b});
        const int before = modelObjects();
        events->clear();

        manager->slotEndBooleanOperation(k.kind, false);

        // Nothing is left: no model is made, both operands are gone, and the
        // operation is on the undo list like any other.
        EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
        ASSERT_EQ(manager->undoList.size(), 1);
        EXPECT_TRUE(events->has("undoable(true)"));
        EXPECT_EQ(modelObjects(), before);
        EXPECT_TRUE(newModels().isEmpty());
        EXPECT_TRUE(removed(a));
        EXPECT_TRUE(removed(b));
        // Only one dialog, because restart cleared the dialogs of the previous case.
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_FALSE(dialogs[0]->isVisible());

        manager->undo();
        EXPECT_TRUE(manager->undoList.isEmpty());
        ASSERT_EQ(manager->redoList.size(), 1);
        EXPECT_TRUE(present(a));
        EXPECT_TRUE(present(b));
        EXPECT_TRUE(newModels().isEmpty());

        // No result was kept, so redo computes again and again leaves
        // nothing behind.
        manager->redo();
        EXPECT_EQ(manager->undoList.size(), 1);
        EXPECT_TRUE(manager->redoList.isEmpty());
        // An empty result keeps no model, so redo runs the computation again and opens a second
        // dialog.
        EXPECT_EQ(dialogs.size(), 2u);
        EXPECT_TRUE(removed(a));
        EXPECT_TRUE(removed(b));
        EXPECT_TRUE(newModels().isEmpty());
        EXPECT_EQ(modelObjects(), before);

        manager->undo();
        EXPECT_TRUE(present(a));
        EXPECT_TRUE(present(b));
        EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
    }
}

TEST_F(BooleanRecordTest, MinusModeWithoutASolidLeavesNothingAndIsUndoable)
{
    // With a as a hole, the minus operation has no solid to subtract from, so nothing is left. The
    // manager still leaves minus mode and records a subtraction.
    a->setHole(true);
    select({a});
    manager->slotBeginBooleanMinusOperation(true);
    select({a, b});
    const int before = modelObjects();

    manager->slotEndBooleanMinusOperation();

    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
    EXPECT_FALSE(manager->booleanMinusMode);
    ASSERT_EQ(manager->undoList.size(), 1);
    EXPECT_EQ(manager->undoList.first()->type(), OperationInfo::TypeBooleanSubtract);
    EXPECT_TRUE(removed(a));
    EXPECT_TRUE(removed(b));
    EXPECT_TRUE(newModels().isEmpty());
    EXPECT_EQ(modelObjects(), before);

    manager->undo();
    EXPECT_TRUE(present(a));
    EXPECT_TRUE(present(b));
    manager->redo();
    EXPECT_TRUE(removed(a));
    EXPECT_TRUE(removed(b));
    EXPECT_TRUE(newModels().isEmpty());
}

// --- cancelling and failures ---

TEST_F(BooleanRecordTest, CancellingMidWayLeavesTheDocumentAsItWas)
{
    for (const int kind : {int(OperationManager::BooleanUnion),
                           int(OperationManager::BooleanIntersection),
                           int(OperationManager::BooleanSubtraction)}) {
        SCOPED_TRACE(kind);
        restart();
        b->setHole(kind == OperationManager::BooleanSubtraction);
        select({a, b});
        const int before = modelObjects();
        bool cancelledSeen = false;
        // Clicks abort on the first positive rate, once, and records whether the engine is already
        // marked as cancelled when the click returns.
        onProgress = [&](MeshBoolean* engine, int rate) {
            if (rate > 0 && !engine->cancelled) {
                clickAbort(dialogs.back().get());
                cancelledSeen = engine->cancelled;
            }
        };
        events->clear();

        manager->slotEndBooleanOperation(kind, false);

        EXPECT_TRUE(cancelledSeen);
        EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
        EXPECT_TRUE(manager->undoList.isEmpty());
        EXPECT_FALSE(events->has("undoable(true)"));
        EXPECT_EQ(modelObjects(), before);
        // Cancelling keeps both operands visible, pickable and still selected, with no model added
        // and no undo record.
        EXPECT_TRUE(present(a) && a->isSelected());
        EXPECT_TRUE(present(b) && b->isSelected());
        EXPECT_FALSE(dialogs.back()->isVisible());
    }
}

TEST_F(BooleanRecordTest, WithoutAMainWindowTheRecordUsesAndDeletesItsOwnDialog)
{
    // With no provider, the record makes its own top-level dialog. The fixture finds it through
    // topLevelProgressDialog.
    BooleanModelsInfo::setProgressDialogProvider({});
    select({a, b});
    const int before = modelObjects();
    QPointer<QProgressDialog> own;
    bool found = false;
    onProgress = [&](MeshBoolean*, int rate) {
        if (rate > 0 && !found) {
            own = topLevelProgressDialog();
            found = !own.isNull();
            if (found) {
                EXPECT_EQ(own->maximum(), 100);
                EXPECT_EQ(own->labelText(), QStringLiteral("boolean operation..."));
                clickAbort(own);
            }
        }
    };

    manager->slotEndBooleanOperation(OperationManager::BooleanUnion, false);

    EXPECT_TRUE(found);
    // The QPointer goes null once the record deletes its own dialog.
    EXPECT_TRUE(own.isNull());  // deleted again
    EXPECT_EQ(topLevelProgressDialog(), nullptr);
    EXPECT_TRUE(manager->undoList.isEmpty());
    EXPECT_EQ(modelObjects(), before);
    EXPECT_TRUE(present(a) && present(b));

    // And an uncancelled run through the same path succeeds.
    onProgress = nullptr;
    // The second run goes through the same path uncancelled. It must add one record and also leave
    // no dialog behind.
    manager->slotEndBooleanOperation(OperationManager::BooleanUnion, false);
    EXPECT_EQ(manager->undoList.size(), 1);
    EXPECT_EQ(topLevelProgressDialog(), nullptr);
}

TEST_F(BooleanRecordTest, AFailureInsideTheComputationLeavesNoTraceAndNoException)
{
    select({a, b});
    const int before = modelObjects();
    // The throw comes from inside the progress connection while the computation runs. Past 50 it
    // aborts the union partway through.
    onProgress = [](MeshBoolean*, int rate) {
        if (rate > 50)
            throw std::runtime_error("out of memory");
    };

    EXPECT_NO_THROW(manager->slotEndBooleanOperation(OperationManager::BooleanUnion, false));

    // The exception reaches neither the test nor the caller. The manager reports it once as a
    // failure and adds no record.
    EXPECT_EQ(messages, QStringList({QStringLiteral("boolean operation failed")}));
    EXPECT_TRUE(manager->undoList.isEmpty());
    EXPECT_EQ(modelObjects(), before);
    EXPECT_TRUE(present(a) && present(b));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(dialogs[0]->isVisible());
    // The dying record left no connection behind.
    EXPECT_NO_THROW(emit dialogs[0]->canceled());
}

// --- what the record leaves behind ---

TEST_F(BooleanRecordTest, OperandsReturnToTheirGroupAndClearingDeletesTheHiddenModels)
{
    Model3D* c = addCube(60.0, 0.0);
    // a and c are grouped; b is not.
    ModelGroupTree* node = makeGroup({a, c});
    select({a, b});
    manager->slotEndBooleanOperation(OperationManager::BooleanUnion, false);
    ASSERT_EQ(manager->undoList.size(), 1);
    QPointer<Model3D> result = newModels({c}).value(0);
    ASSERT_FALSE(result.isNull());
    // The operand a leaves its group while the result is shown, and undo puts it back. The result
    // is never placed in the group, and c keeps its group throughout.
    EXPECT_EQ(a->getGroup(), nullptr);

    manager->undo();
    EXPECT_EQ(a->getGroup(), node);
    EXPECT_EQ(result->getGroup(), nullptr);
    manager->redo();
    EXPECT_EQ(a->getGroup(), nullptr);
    EXPECT_EQ(c->getGroup(), node);

    QPointer<Model3D> pa = a, pb = b;
    // After undo the result is the hidden model. clearMemory deletes it, and a and b go with the
    // rest of the document.
    manager->undo();  // the result is now the hidden one
    manager->clearMemory();
    EXPECT_TRUE(result.isNull());
    EXPECT_TRUE(pa.isNull());  // cleared with the rest of the document
    EXPECT_TRUE(pb.isNull());
}

TEST_F(BooleanRecordTest, AnOpenOperandWarnsThatTheResultMayHaveHoles)
{
    // a loses its top: the union cannot be closed.
    OMesh& mesh = *a->mesh;
    OMesh::FaceHandle top;
    // Finds the first triangle whose three world vertices all lie above z = 19, which is on the
    // top of a cube spanning z 0..20.
    for (int f = 0; f < static_cast<int>(mesh.n_faces()); ++f) {
        const Vec<3, int> idx = mesh.faceVertexIndices(f);
        bool up = true;
        for (int i = 0; i < 3; ++i)
            up = up && a->worldVertex(idx.raw(i)).raw(2) > 19.0;
        if (up) {
            top = OMesh::FaceHandle(f);
            break;
        }
    }
    ASSERT_TRUE(top.is_valid());
    // Passing false leaves the face's vertices in place. garbage_collection then compacts the
    // mesh, so later index-based loops skip the deleted face.
    mesh.delete_face(top, false);
    mesh.garbage_collection();
    select({a, b});

    manager->slotEndBooleanOperation(OperationManager::BooleanUnion, false);

    // The open operand only adds a warning: the union is still recorded and still makes one model.
    EXPECT_EQ(messages, QStringList({kHolesText}));
    EXPECT_EQ(manager->undoList.size(), 1);
    EXPECT_EQ(newModels().size(), 1);
}
