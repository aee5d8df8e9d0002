#include "plugins/cagebox/dialog/ToolBarWidget.h"

#include "plugins/cagebox/ManagerTestSupport.h"
#include "plugins/cagebox/ScriptedDesign.h"
#include "plugins/cagebox/core/QMesh.h"

#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QToolButton>

using namespace ZEL;
using namespace ZEL::CageModeling;

namespace {

enum MainButton { Undo = 3, Redo = 4 };

}  // namespace

// An extrusion applied from the tool bar is undone by its Undo button as one
// step (both records, the box back) and brought back by Redo; each button
// is enabled exactly while it has something to do.
TEST(CageToolBar, UndoAndRedoAfterAnAppliedExtrusion)
{
    PickScene s;
    ToolBarWidget bar(&s.manager);
    const QMesh box = *s.node->cage;
    EXPECT_FALSE(bar.mainButtons[Undo]->isEnabled());
    EXPECT_FALSE(bar.mainButtons[Redo]->isEnabled());

    bar.operationButtons[0]->click();  // Extrude
    // The +X face, dragged out by the distance box, then applied.
    s.node->dispatchMousePress(200, 200, 1, 0);
    s.node->dispatchMouseRelease(200, 200, 1, 0);
    bar.distanceSpin->setValue(5.0);
    bar.applyButton->click();
    ASSERT_EQ(s.manager.historySize(), 2);
    const QMesh extruded = *s.node->cage;
    EXPECT_EQ(extruded.n_faces(), 10u);
    EXPECT_GT(boxOf(extruded).upper[0], boxOf(box).upper[0] + 0.2);
    EXPECT_TRUE(bar.mainButtons[Undo]->isEnabled());
    EXPECT_FALSE(bar.mainButtons[Redo]->isEnabled());

    bar.mainButtons[Undo]->click();
    EXPECT_EQ(s.manager.historySize(), 0);
    expectSameCage(*s.node->cage, box);
    EXPECT_FALSE(bar.mainButtons[Undo]->isEnabled());
    EXPECT_TRUE(bar.mainButtons[Redo]->isEnabled());

    bar.mainButtons[Redo]->click();
    EXPECT_EQ(s.manager.historySize(), 2);
    expectSameCage(*s.node->cage, extruded);
    EXPECT_TRUE(bar.mainButtons[Undo]->isEnabled());
    EXPECT_FALSE(bar.mainButtons[Redo]->isEnabled());
}

// Undo with an extrusion still pending (dragged out, not applied) applies
// it first and then takes it back: the box again, nothing left to undo, the
// extrusion ready for Redo, and the distance box back at zero.
TEST(CageToolBar, UndoOfAPendingExtrusionAppliesItAndTakesItBack)
{
    PickScene s;
    ToolBarWidget bar(&s.manager);
    const QMesh box = *s.node->cage;

    bar.operationButtons[0]->click();  // Extrude
    s.node->dispatchMousePress(200, 200, 1, 0);
    s.node->dispatchMouseRelease(200, 200, 1, 0);
    bar.distanceSpin->setValue(5.0);
    ASSERT_EQ(s.manager.historySize(), 0);  // not applied yet
    const QMesh pending = *s.node->cage;
    ASSERT_EQ(pending.n_faces(), 10u);
    EXPECT_TRUE(bar.mainButtons[Undo]->isEnabled());
    EXPECT_FALSE(bar.mainButtons[Redo]->isEnabled());

    bar.mainButtons[Undo]->click();
    EXPECT_EQ(s.manager.historySize(), 0);
    expectSameCage(*s.node->cage, box);
    EXPECT_EQ(bar.distanceSpin->value(), 0.0);
    EXPECT_FALSE(bar.mainButtons[Undo]->isEnabled());
    EXPECT_TRUE(bar.mainButtons[Redo]->isEnabled());

    bar.mainButtons[Redo]->click();
    EXPECT_EQ(s.manager.historySize(), 2);
    expectSameCage(*s.node->cage, pending);
    EXPECT_TRUE(bar.mainButtons[Undo]->isEnabled());
    EXPECT_FALSE(bar.mainButtons[Redo]->isEnabled());
}
