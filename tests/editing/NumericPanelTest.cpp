// The numeric transform panel: typed values are previewed on the models at
// once, OK turns the preview into one undoable move, scale or rotation,
// Cancel takes it back without a record, and the title bar's close button and
// Escape only hide the panel, leaving the preview pending until it is
// recorded.

#include "EditingFixture.h"
#include "PanelTestSupport.h"

#include "app/editing/BasicOperationWidget.h"
#include "app/editing/OperationInfo.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QFont>
#include <QLayout>
#include <QPushButton>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace editing_test;
using namespace panel_test;

namespace {

class NumericPanelTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        host = std::make_unique<HostWindow>();
        panel = new BasicOperationWidget(scene.get(), host.get());
        panel->hide();
    }

    void TearDown() override
    {
        host.reset();
        EditingTest::TearDown();
    }

    QPushButton* pageButton(int page, const char* name)
    {
        return panel->pages[page]->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    Vec3 centre(const Model3D* m) const
    {
        return (m->boundingBox().min + m->boundingBox().max) / 2.0;
    }

    Vec3 extent(const Model3D* m) const { return m->boundingBox().max - m->boundingBox().min; }

    TransformerInfo* lastTransform() const
    {
        return manager->undoList.isEmpty()
                   ? nullptr
                   : dynamic_cast<TransformerInfo*>(manager->undoList.last().get());
    }

    std::unique_ptr<HostWindow> host;
    BasicOperationWidget* panel = nullptr;
};

TEST_F(NumericPanelTest, TypedMoveIsPreviewedAndOkRecordsItAsOneMove)
{
    Model3D* cube = addCube(10, 20);
    select({cube});
    const Placement start(cube);
    const Vec3 c0 = centre(cube);
    const int records = manager->undoList.size();

    panel->slotElementTypeChanged(2);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->pages[0]->isVisible());
    EXPECT_FALSE(panel->pages[1]->isVisible());
    EXPECT_DOUBLE_EQ(panel->centerBoxes[0]->value(), c0.raw(0));
    // Values the panel shows itself are not edits.
    EXPECT_FALSE(panel->pending);
    EXPECT_TRUE(samePlacement(cube, start));

    ASSERT_TRUE(typeInto(panel->distanceBoxes[0], QStringLiteral("10")));
    EXPECT_TRUE(near(cube->translation, start.translation + Vec3(10, 0, 0)));
    EXPECT_DOUBLE_EQ(panel->centerBoxes[0]->value(), c0.raw(0) + 10);
    EXPECT_TRUE(panel->pending);
    ASSERT_TRUE(typeInto(panel->distanceBoxes[0], QStringLiteral("4")));
    EXPECT_TRUE(near(cube->translation, start.translation + Vec3(4, 0, 0)));
    EXPECT_EQ(manager->undoList.size(), records) << "the preview makes no record";

    pageButton(0, "OK")->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->pending);
    ASSERT_EQ(manager->undoList.size(), records + 1);
    ASSERT_TRUE(lastTransform());
    EXPECT_EQ(lastTransform()->kind, TransformerInfo::KindMove);
    EXPECT_TRUE(near(lastTransform()->moveVector, Vec3(4, 0, 0)));
    EXPECT_TRUE(near(cube->translation, start.translation + Vec3(4, 0, 0)));

    manager->undo();
    EXPECT_TRUE(samePlacement(cube, start));
    manager->redo();
    EXPECT_TRUE(near(cube->translation, start.translation + Vec3(4, 0, 0)));
}

TEST_F(NumericPanelTest, TypedCentreMovesTheSelectionCentreThere)
{
    Model3D* cube = addCube(10, 20);
    select({cube});
    const Vec3 c0 = centre(cube);
    panel->slotElementTypeChanged(2);
    ASSERT_TRUE(typeInto(panel->centerBoxes[2], QStringLiteral("35")));
    EXPECT_NEAR(centre(cube).raw(2), 35.0, 1e-9);
    EXPECT_DOUBLE_EQ(panel->distanceBoxes[2]->value(), 35.0 - c0.raw(2));
    panel->slotFinish();
    ASSERT_TRUE(lastTransform());
    EXPECT_TRUE(near(lastTransform()->moveVector, Vec3(0, 0, 35.0 - c0.raw(2))));
}

// Each page with a typed preview pending: (element type, page, box, text).
struct PreviewEdit {
    int type;
    int page;
    std::function<QDoubleSpinBox*(BasicOperationWidget*)> box;
    const char* text;
};

const PreviewEdit kPreviewEdits[] = {
    {2, 0, [](BasicOperationWidget* p) { return p->distanceBoxes[1]; }, "7"},
    {4, 1, [](BasicOperationWidget* p) { return p->ratioBoxes[0]; }, "150"},
    {3, 2, [](BasicOperationWidget* p) { return p->angleBoxes[2]; }, "45"},
};

TEST_F(NumericPanelTest, CancelLeavesTheModelsUnchangedWithoutARecord)
{
    Model3D* cube = addCube(10, 20);
    cube->scale = Vec3(1.0, 0.5, 0.25);
    cube->computeBoundingBox();
    for (const PreviewEdit& edit : kPreviewEdits) {
        SCOPED_TRACE(testing::Message() << "page " << edit.page);
        select({cube});
        const Placement start(cube);
        const AABB box = cube->boundingBox();
        const int records = manager->undoList.size();
        panel->slotElementTypeChanged(edit.type);
        ASSERT_TRUE(typeInto(edit.box(panel), QString::fromLatin1(edit.text)));
        ASSERT_TRUE(panel->pending);
        ASSERT_FALSE(samePlacement(cube, start, 1e-3));

        pageButton(edit.page, "CANCEL")->click();
        EXPECT_TRUE(samePlacement(cube, start));
        EXPECT_TRUE(sameBox(cube->boundingBox(), box));
        EXPECT_EQ(manager->undoList.size(), records);
        EXPECT_FALSE(panel->pending);
        EXPECT_FALSE(panel->isVisible());
    }
}

// The title bar's close button and Escape reject the dialog: it hides, and a
// typed preview stays on the models, still pending and without a record,
// until the labels hide or the next handle press records it.
TEST_F(NumericPanelTest, CloseAndEscapeKeepThePreviewPendingUntilItIsRecorded)
{
    const std::pair<const char*, std::function<void(BasicOperationWidget*, int)>> ways[] = {
        {"title bar close", [](BasicOperationWidget* p, int page) {
             p->pages[page]->findChild<QPushButton*>(QStringLiteral("CLOSE"))->click();
         }},
        {"Escape", [](BasicOperationWidget* p, int page) {
             QWidget* focused = QApplication::focusWidget();
             pressKey(focused ? focused : p->pages[page], Qt::Key_Escape);
         }},
    };
    const std::pair<const char*, std::function<void(BasicOperationWidget*)>> commits[] = {
        {"labels hidden", [](BasicOperationWidget* p) { p->slotHide(); }},
        {"handle pressed", [](BasicOperationWidget* p) { p->slotElementTypeChanged(1); }},
    };
    Model3D* cube = addCube(10, 20);
    cube->scale = Vec3(1.0, 0.5, 0.25);
    cube->computeBoundingBox();
    for (const auto& way : ways) {
        for (const auto& commit : commits) {
            for (const PreviewEdit& edit : kPreviewEdits) {
                SCOPED_TRACE(testing::Message()
                             << way.first << ", " << commit.first << ", page " << edit.page);
                select({cube});
                const Placement start(cube);
                const AABB box = cube->boundingBox();
                const int records = manager->undoList.size();
                panel->slotElementTypeChanged(edit.type);
                ASSERT_TRUE(typeInto(edit.box(panel), QString::fromLatin1(edit.text)));
                ASSERT_TRUE(panel->pending);
                const Placement previewed(cube);
                const AABB previewedBox = cube->boundingBox();
                ASSERT_FALSE(samePlacement(cube, start, 1e-3));

                way.second(panel, edit.page);
                EXPECT_FALSE(panel->isVisible());
                EXPECT_EQ(panel->result(), int(QDialog::Rejected));
                EXPECT_TRUE(panel->pending);
                EXPECT_TRUE(samePlacement(cube, previewed));
                EXPECT_EQ(manager->undoList.size(), records);

                commit.second(panel);
                EXPECT_FALSE(panel->pending);
                ASSERT_EQ(manager->undoList.size(), records + 1);
                ASSERT_TRUE(lastTransform());
                EXPECT_TRUE(sameBox(cube->boundingBox(), previewedBox));

                manager->undo();
                EXPECT_TRUE(sameBox(cube->boundingBox(), box));
                panel->slotHide();
            }
        }
    }
}

// A preview left pending by the close button is recorded before undo runs,
// so undo takes the preview back, and the record below it, a turn about the
// models' old centre, is undone where it was made: all the way down the
// models are back where they began.
TEST_F(NumericPanelTest, UndoAfterCloseTakesThePendingPreviewBackFirst)
{
    Model3D* cube = addCube(10, 20);
    select({cube});
    const AABB start = cube->boundingBox();
    const Vec3 c0 = centre(cube);
    manager->slotTransformerRotate({cube}, c0, Vec3(0, 0, 1), M_PI / 4);
    const AABB turned = cube->boundingBox();
    const int records = manager->undoList.size();

    select({cube});
    panel->slotElementTypeChanged(2);
    ASSERT_TRUE(typeInto(panel->distanceBoxes[0], QStringLiteral("30")));
    panel->pages[0]->findChild<QPushButton*>(QStringLiteral("CLOSE"))->click();
    ASSERT_TRUE(panel->pending);

    manager->undo();
    EXPECT_FALSE(panel->pending);
    EXPECT_EQ(manager->undoList.size(), records);
    EXPECT_TRUE(sameBox(cube->boundingBox(), turned));
    manager->undo();
    EXPECT_TRUE(sameBox(cube->boundingBox(), start));
}

TEST_F(NumericPanelTest, ScalePageScalesOneAxisOrAllAboutTheBottomCentre)
{
    Model3D* cube = addCube(10, 20);
    select({cube});
    const AABB box0 = cube->boundingBox();
    const Vec3 bottom0((box0.min.raw(0) + box0.max.raw(0)) / 2, (box0.min.raw(1) + box0.max.raw(1)) / 2,
                       box0.min.raw(2));
    const Placement start(cube);
    const int records = manager->undoList.size();

    panel->slotElementTypeChanged(4);
    EXPECT_TRUE(panel->pages[1]->isVisible());
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/toolbar/unlock")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/toolbar/lock")));
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(panel->sizeBoxes[i]->value(), 20.0);
        EXPECT_EQ(panel->ratioBoxes[i]->text(), QStringLiteral("100%"));
    }
    EXPECT_FALSE(panel->proportional);

    // Lock off: 50 % on Y halves Y alone.
    ASSERT_TRUE(typeInto(panel->ratioBoxes[1], QStringLiteral("50")));
    EXPECT_TRUE(near(extent(cube), Vec3(20, 10, 20)));
    EXPECT_DOUBLE_EQ(panel->sizeBoxes[1]->value(), 10.0);

    // Lock on: a size on X scales every axis by the same factor.
    panel->lockButton->click();
    EXPECT_TRUE(panel->proportional);
    ASSERT_TRUE(typeInto(panel->sizeBoxes[0], QStringLiteral("40")));
    EXPECT_TRUE(near(extent(cube), Vec3(40, 20, 40)));
    EXPECT_DOUBLE_EQ(panel->sizeBoxes[2]->value(), 40.0);
    EXPECT_EQ(panel->ratioBoxes[1]->text(), QStringLiteral("100%"));

    // The bottom centre stayed in place throughout.
    const AABB box1 = cube->boundingBox();
    EXPECT_TRUE(near(Vec3((box1.min.raw(0) + box1.max.raw(0)) / 2,
                          (box1.min.raw(1) + box1.max.raw(1)) / 2, box1.min.raw(2)),
                     bottom0));

    pageButton(1, "OK")->click();
    ASSERT_EQ(manager->undoList.size(), records + 1);
    ASSERT_TRUE(lastTransform());
    EXPECT_EQ(lastTransform()->kind, TransformerInfo::KindScale);
    EXPECT_TRUE(near(lastTransform()->scaleVector, Vec3(2, 1, 2)));
    EXPECT_TRUE(near(extent(cube), Vec3(40, 20, 40)));
    manager->undo();
    EXPECT_TRUE(samePlacement(cube, start));
    EXPECT_TRUE(sameBox(cube->boundingBox(), box0));
}

TEST_F(NumericPanelTest, FlatSideIsNeverScaledIntoInvalidNumbers)
{
    Model3D* sheet = addCube(0, 0);
    sheet->scale = Vec3(1.0, 1.0, 0.0);  // a sheet without thickness
    sheet->computeBoundingBox();
    select({sheet});
    panel->slotElementTypeChanged(4);
    EXPECT_DOUBLE_EQ(panel->sizeBoxes[2]->value(), 0.0);
    ASSERT_TRUE(typeInto(panel->sizeBoxes[2], QStringLiteral("5")));
    EXPECT_FALSE(panel->pending) << "a flat side has no size to scale from";

    panel->lockButton->click();
    ASSERT_TRUE(typeInto(panel->sizeBoxes[0], QStringLiteral("30")));
    EXPECT_TRUE(panel->pending);
    panel->slotFinish();
    ASSERT_TRUE(lastTransform());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isfinite(lastTransform()->scaleVector.raw(i)));
        EXPECT_TRUE(std::isfinite(sheet->scale.raw(i)));
        EXPECT_TRUE(std::isfinite(sheet->translation.raw(i)));
    }
    EXPECT_TRUE(near(extent(sheet), Vec3(30, 30, 0)));
}

TEST_F(NumericPanelTest, RotatePageTurnsAboutOneAxisAndUndoRestoresExactly)
{
    // Three cubes in an L: the box centre of the selection moves as it
    // turns, yet the preview, OK, Cancel and undo all turn about one point.
    Model3D* a = addCube(0, 0);
    Model3D* b = addCube(60, 0);
    Model3D* c = addCube(0, 60);
    select({a, b, c});
    const Placement pa(a), pb(b), pc(c);
    const int records = manager->undoList.size();

    panel->slotElementTypeChanged(3);
    EXPECT_TRUE(panel->pages[2]->isVisible());
    ASSERT_TRUE(typeInto(panel->angleBoxes[2], QStringLiteral("90")));
    EXPECT_TRUE(panel->angleBoxes[2]->isEnabled());
    EXPECT_FALSE(panel->angleBoxes[0]->isEnabled());
    EXPECT_FALSE(panel->angleBoxes[1]->isEnabled());
    // Typed as 9, then 90: both steps turn about Z through the selection
    // centre (30, 30) as it was when the preview began, so b at (60, 0)
    // ends at (60, 60).
    EXPECT_TRUE(near(centre(b), Vec3(60, 60, centre(b).raw(2)), 1e-6));
    ASSERT_TRUE(typeInto(panel->angleBoxes[2], QStringLiteral("30")));

    pageButton(2, "OK")->click();
    ASSERT_EQ(manager->undoList.size(), records + 1);
    ASSERT_TRUE(lastTransform());
    EXPECT_EQ(lastTransform()->kind, TransformerInfo::KindRotate);
    EXPECT_NEAR(lastTransform()->angle, M_PI / 6, 1e-9);
    manager->undo();
    EXPECT_TRUE(samePlacement(a, pa));
    EXPECT_TRUE(samePlacement(b, pb));
    EXPECT_TRUE(samePlacement(c, pc));
}

TEST_F(NumericPanelTest, PendingPreviewIsRecordedWhenAHandleIsPressedOrTheLabelsHide)
{
    Model3D* cube = addCube(10, 20);
    select({cube});
    const Placement start(cube);
    const int records = manager->undoList.size();

    // A handle press opens another page: the preview becomes a record first.
    panel->slotElementTypeChanged(2);
    ASSERT_TRUE(typeInto(panel->distanceBoxes[0], QStringLiteral("10")));
    emit manager->signalElementTypeChanged(4);
    EXPECT_EQ(manager->undoList.size(), records + 1);
    EXPECT_TRUE(panel->pages[1]->isVisible());
    EXPECT_DOUBLE_EQ(panel->sizeBoxes[0]->value(), 20.0);
    EXPECT_TRUE(near(cube->translation, start.translation + Vec3(10, 0, 0)));

    // The manager hides the labels (nothing left selected): recorded too.
    ASSERT_TRUE(typeInto(panel->ratioBoxes[2], QStringLiteral("200")));
    emit manager->signalHideLabels();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(manager->undoList.size(), records + 2);

    // Another tool button: recorded, and the panel stays shut for align.
    panel->slotElementTypeChanged(2);
    ASSERT_TRUE(typeInto(panel->distanceBoxes[1], QStringLiteral("3")));
    emit manager->signalButtonClicked(true);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(manager->undoList.size(), records + 3);
    EXPECT_TRUE(panel->suppressed);
    panel->slotElementTypeChanged(2);
    EXPECT_FALSE(panel->isVisible());

    // Undoing all three brings the cube back.
    manager->undo();
    manager->undo();
    manager->undo();
    EXPECT_TRUE(samePlacement(cube, start));
}

TEST_F(NumericPanelTest, PreviewStaysWithItsModelsWhenTheSelectionChanges)
{
    Model3D* typed = addCube(0, 0);
    Model3D* other = addCube(60, 0);
    select({typed});
    const Placement start(typed);
    const Placement otherStart(other);
    const int records = manager->undoList.size();
    panel->slotElementTypeChanged(2);
    ASSERT_TRUE(typeInto(panel->distanceBoxes[1], QStringLiteral("12")));

    // A click selects the other model; the manager tells the panel.
    select({other});
    emit scene->signalUpateFloatWidgetModels();
    EXPECT_EQ(manager->undoList.size(), records + 1);
    EXPECT_FALSE(panel->pending);
    EXPECT_EQ(panel->models, QList<Model3D*>{other});
    EXPECT_TRUE(near(typed->translation, start.translation + Vec3(0, 12, 0)));
    EXPECT_TRUE(samePlacement(other, otherStart));
    manager->undo();
    EXPECT_TRUE(samePlacement(typed, start));
    EXPECT_TRUE(samePlacement(other, otherStart));
}

TEST_F(NumericPanelTest, OpenPanelFollowsTheSelectionAndGoesWithIt)
{
    Model3D* first = addCube(0, 0);
    Model3D* second = addCube(60, 0);
    select({first});
    panel->slotElementTypeChanged(2);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_DOUBLE_EQ(panel->centerBoxes[0]->value(), centre(first).raw(0));

    // Another selection: the open page shows its values, not the old ones.
    select({second});
    emit manager->signalModelsSelected(true);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->models, QList<Model3D*>{second});
    EXPECT_DOUBLE_EQ(panel->centerBoxes[0]->value(), centre(second).raw(0));
    EXPECT_DOUBLE_EQ(panel->distanceBoxes[0]->value(), 0.0);

    // The selection is removed: the panel goes, and its OK has nothing left
    // to record.
    const int records = manager->undoList.size();
    manager->remove();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(panel->models.isEmpty());
    pageButton(0, "OK")->click();
    EXPECT_EQ(manager->undoList.size(), records + 1) << "the removal only";
}

TEST_F(NumericPanelTest, PreviewIsRecordedBeforeItsModelsAreRemoved)
{
    Model3D* cube = addCube(10, 20);
    select({cube});
    const Placement start(cube);
    const int records = manager->undoList.size();
    panel->slotElementTypeChanged(2);
    ASSERT_TRUE(typeInto(panel->distanceBoxes[0], QStringLiteral("10")));

    manager->remove();
    EXPECT_FALSE(panel->isVisible());
    ASSERT_EQ(manager->undoList.size(), records + 2);
    EXPECT_NE(dynamic_cast<TransformerInfo*>(manager->undoList.at(records).get()), nullptr);
    EXPECT_EQ(manager->undoList.at(records + 1)->modelList(), QList<Model3D*>{cube});
    EXPECT_FALSE(cube->isVisible());

    // Undo brings the model back where it was moved, then where it began.
    manager->undo();
    EXPECT_TRUE(cube->isVisible());
    EXPECT_TRUE(near(cube->translation, start.translation + Vec3(10, 0, 0)));
    manager->undo();
    EXPECT_TRUE(samePlacement(cube, start));
}

TEST_F(NumericPanelTest, HandleDragValuesBecomeTheNewBaseline)
{
    Model3D* cube = addCube(10, 20);
    select({cube});
    panel->slotElementTypeChanged(4);
    // A drag of the handle at code 4 (min x, min y) reports size and factors.
    emit manager->signalElementValueChanged(4, 4, 30, 20, 20, 1.5, 1, 1);
    EXPECT_DOUBLE_EQ(panel->sizeBoxes[0]->value(), 30.0);
    EXPECT_EQ(panel->ratioBoxes[0]->text(), QStringLiteral("150%"));
    const AABB b = manager->selectionBox();
    EXPECT_TRUE(near(panel->fixedPoint, Vec3(b.min.raw(0), b.min.raw(1), b.min.raw(2))));
    EXPECT_FALSE(panel->pending);

    panel->slotElementTypeChanged(3);
    emit manager->signalElementValueChanged(3, 1, 25, 0, 0, 0, 0, 0);
    EXPECT_DOUBLE_EQ(panel->angleBoxes[1]->value(), 25.0);
    EXPECT_TRUE(panel->angleBoxes[1]->isEnabled());
    EXPECT_FALSE(panel->angleBoxes[0]->isEnabled());
    EXPECT_DOUBLE_EQ(panel->startAngle, 25.0);
}

// The panel has a fixed height, so its grid rows only get what the title and
// button strips leave; every number box must still be tall enough for a line
// of text in the program's 14 pixel font.
TEST_F(NumericPanelTest, NumberBoxesKeepRoomForTheirTextOnEveryPage)
{
    QFont font = panel->font();
    font.setPixelSize(14);
    panel->setFont(font);
    Model3D* cube = addCube(10, 20);
    select({cube});

    const int kinds[3] = {2, 4, 3};  // move, scale and rotate handles
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        panel->slotElementTypeChanged(kinds[page]);
        ASSERT_TRUE(panel->pages[page]->isVisible());
        panel->pages[page]->layout()->activate();
        const auto boxes = panel->pages[page]->findChildren<QDoubleSpinBox*>();
        ASSERT_FALSE(boxes.isEmpty());
        for (QDoubleSpinBox* box : boxes) {
            EXPECT_GE(box->height(), box->fontMetrics().height() + 2);
            EXPECT_LE(box->geometry().bottom(), panel->height());
        }
    }
}

// After a click on a model the panel holds the keyboard focus; keys meant
// for the view (Delete here, Space for a plug-in model) still reach it,
// while keys typed into the panel's boxes stay in the boxes.
TEST_F(NumericPanelTest, ViewKeysPassThroughThePanelButNotThroughItsBoxes)
{
    Model3D* typedOver = addCube(10, 20);
    Model3D* removedByKey = addCube(10, 60);
    const auto removed = [](Model3D* m) { return !m->isVisible() && m->isPickExcluded(); };

    select({typedOver});
    panel->slotElementTypeChanged(2);
    QWidget* box = panel->distanceBoxes[0];
    box->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(box->hasFocus());
    pressKey(box, Qt::Key_Delete);
    EXPECT_FALSE(removed(typedOver));

    select({removedByKey});
    panel->slotElementValueChanged(2, 0, 0, 0, 0, 1, 1, 1);
    ASSERT_EQ(QApplication::focusWidget(), panel);
    pressKey(panel, Qt::Key_Delete);
    EXPECT_TRUE(removed(removedByKey));
    EXPECT_FALSE(removed(typedOver));

    // Space reaches the view's keys as well.
    select({typedOver});
    panel->slotElementTypeChanged(1);
    ASSERT_EQ(QApplication::focusWidget(), panel);
    events->clear();
    pressKey(panel, Qt::Key_Space);
    EXPECT_TRUE(events->has("pressed"));
}

// However the panel closes, the keyboard focus it held goes back to the
// view, so that Delete and Space act at once without another click.
TEST_F(NumericPanelTest, TheViewTakesTheKeysBackWheneverThePanelCloses)
{
    auto* view = new QWidget(host.get());
    view->setGeometry(0, 0, 600, 500);
    view->show();
    scene->setRenderWidget(view);
    Model3D* m = addCube(10, 20);

    const std::vector<std::pair<const char*, std::function<void()>>> endings = {
        {"OK", [this] { pageButton(0, "OK")->click(); }},
        {"Cancel", [this] { pageButton(0, "CANCEL")->click(); }},
        {"close button", [this] { panel->close(); }},
        {"Escape", [this] { pressKey(panel, Qt::Key_Escape); }},
        {"Escape in a box", [this] { pressKey(panel->distanceBoxes[1], Qt::Key_Escape); }},
        {"another tool", [this] { emit manager->signalButtonClicked(false); }},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.first);
        view->setFocus(Qt::OtherFocusReason);
        select({m});
        panel->slotElementTypeChanged(1);
        ASSERT_TRUE(panel->isVisible());
        if (std::string(ending.first) == "Escape in a box")
            panel->distanceBoxes[1]->setFocus(Qt::OtherFocusReason);
        ASSERT_NE(QApplication::focusWidget(), view);
        ending.second();
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), view);
    }

    // A panel hidden while the user works elsewhere leaves the focus there.
    auto* elsewhere = new QDoubleSpinBox(host.get());
    elsewhere->show();
    panel->slotElementTypeChanged(1);
    elsewhere->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), elsewhere);
    panel->slotHide();
    EXPECT_EQ(QApplication::focusWidget(), elsewhere);
}

}  // namespace
