/*
 * Tests that the tool bar's option panel drives the live cage operation. It covers the smooth mode
 * and smart flag, merge's separate smart flag, and split's ratio, method and snapping. It also
 * covers the subdivision count, which goes to the manager, and OBJ export with file choice and
 * messages replaced by lambdas. After each button click, the active operation is read from the
 * node's handler named "CageModelingOperationBase" and downcast, so every check sees the object
 * the panel changed.
 */
#include "plugins/cagebox/dialog/ToolBarWidget.h"

#include "plugins/cagebox/DesignFileTestSupport.h"
#include "plugins/cagebox/ManagerTestSupport.h"
#include "plugins/cagebox/core/OperationMerge.h"
#include "plugins/cagebox/core/OperationSmooth.h"
#include "plugins/cagebox/core/OperationSplit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

using namespace ZEL;
using namespace ZEL::CageModeling;

namespace {

// Positions of the tools in operationButtons.
enum ButtonIndex { Smooth = 2, Split = 3, Merge = 4 };

// Returns null when no handler is active or it is a different operation, so ASSERT_TRUE on the
// result also checks which tool is on.
template <typename Operation> std::shared_ptr<Operation> active(const CageDesign& d)
{
    return std::dynamic_pointer_cast<Operation>(
        d.node->findEventHandler(QStringLiteral("CageModelingOperationBase")));
}

}  // namespace

TEST(CageToolPanel, SmoothAndMergeTakeTheirOptionsFromThePanel)
{
    CageDesign d;
    ToolBarWidget bar(&d.manager);
    bar.operationButtons[Smooth]->click();
    auto smooth = active<OperationSmooth>(d);
    ASSERT_TRUE(smooth);
    // A fresh smooth tool starts in mode 1 with smart on, and it shows the count panel.
    EXPECT_EQ(smooth->smoothMode, 1);
    EXPECT_TRUE(smooth->smart);
    EXPECT_FALSE(bar.countPanel->isHidden());

    // Sharpness button 0 sets mode 0. Toggling the smart box turns smart off and marks the
    // operation's settings as changed.
    bar.sharpnessButtons[0]->click();  // Sharp
    EXPECT_EQ(smooth->smoothMode, 0);
    bar.smoothSmartCheck->click();
    EXPECT_FALSE(smooth->smart);
    EXPECT_TRUE(smooth->settingsChanged);

    // The count box sets the subdivision levels.
    bar.countSpin->setValue(5);
    // The count goes to the manager's levels, not to the operation.
    EXPECT_EQ(d.manager.levels, 5);

    // A new smooth tool starts with what the panel shows; merge keeps its
    // own check box.
    bar.operationButtons[Merge]->click();
    // The count panel belongs to smooth only, so it hides for merge.
    EXPECT_TRUE(bar.countPanel->isHidden());
    auto merge = active<OperationMerge>(d);
    ASSERT_TRUE(merge);
    EXPECT_TRUE(merge->smart);
    bar.mergeSmartCheck->click();
    EXPECT_FALSE(merge->smart);
    // Re-selecting smooth builds a new operation that takes mode 0 and smart off from the panel.
    // Merge then still has the smart value set from its own check box.
    bar.operationButtons[Smooth]->click();
    smooth = active<OperationSmooth>(d);
    ASSERT_TRUE(smooth);
    EXPECT_EQ(smooth->smoothMode, 0);
    EXPECT_FALSE(smooth->smart);
    bar.operationButtons[Merge]->click();
    EXPECT_FALSE(active<OperationMerge>(d)->smart);
}

TEST(CageToolPanel, SplitTakesRatioMethodAndSnapping)
{
    CageDesign d;
    ToolBarWidget bar(&d.manager);
    // Pick mode 1 is set before split is chosen; the panel shows the method-dependent controls for
    // this mode, while mode 2 later shows only the ratio.
    d.manager.setPickMode(1);
    bar.operationButtons[Split]->click();
    auto split = active<OperationSplit>(d);
    ASSERT_TRUE(split);
    // Split starts at ratio 0.5 with the fixed method, which shows the ratio panel and hides the
    // snapping box.
    EXPECT_FLOAT_EQ(split->ratio, 0.5f);
    EXPECT_FALSE(split->freeMethod);
    EXPECT_FALSE(bar.splitRatioPanel->isHidden());
    EXPECT_TRUE(bar.adsorbCheck->isHidden());

    // The spin box is in percent: 100 gives 1.0 and 25 gives 0.25.
    bar.splitRatioSpin->setValue(100);
    EXPECT_EQ(split->ratio, 1.0f);
    bar.splitRatioSpin->setValue(25);
    EXPECT_EQ(split->ratio, 0.25f);

    bar.splitMethodCombo->setCurrentIndex(1);  // free
    // Calls the method slot with the same index the combo now shows, so the operation switches to
    // the free method, which swaps the ratio panel for the snapping box.
    bar.slotSplitMethodChanged(1);
    EXPECT_TRUE(split->freeMethod);
    EXPECT_TRUE(bar.splitRatioPanel->isHidden());
    EXPECT_FALSE(bar.adsorbCheck->isHidden());
    EXPECT_TRUE(bar.adsorbCombo->isHidden());

    // Turning snapping on starts at 2 divisions and reveals the type combo. Turning it off hides
    // the combo again.
    bar.adsorbCheck->click();
    EXPECT_TRUE(split->adsorb);
    EXPECT_EQ(split->adsorbDivisions, 2);
    EXPECT_FALSE(bar.adsorbCombo->isHidden());
    bar.adsorbCombo->setCurrentIndex(1);
    bar.slotAdsorbTypeChanged(1);  // trisect
    EXPECT_EQ(split->adsorbDivisions, 3);
    bar.adsorbCheck->click();
    EXPECT_FALSE(split->adsorb);
    EXPECT_TRUE(bar.adsorbCombo->isHidden());

    // Without faces to pick only the ratio applies.
    d.manager.setPickMode(2);
    // Recomputes the split panel after the pick mode change.
    bar.updateSplitFaceUI();
    EXPECT_FALSE(bar.splitRatioPanel->isHidden());
    EXPECT_TRUE(bar.adsorbCheck->isHidden());

    // Another tool hides the split options.
    bar.operationButtons[Smooth]->click();
    // Leaving split hides its method and ratio panels and the apply button.
    EXPECT_TRUE(bar.splitMethodPanel->isHidden());
    EXPECT_TRUE(bar.splitRatioPanel->isHidden());
    EXPECT_TRUE(bar.applyButton->isHidden());
}

TEST(CageToolPanel, ExportWritesTheSurfaceAsObjAndReportsAFailure)
{
    CageDesign d;
    ToolBarWidget bar(&d.manager);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString path = dir.filePath("surface.obj");
    QStringList messages;
    // File choice and messages are replaced so the export runs without dialogs, writing to
    // whatever path currently holds.
    bar.chooseFile = [&path](const QString&, const QString&, const QString&, bool) { return path; };
    bar.showMessage = [&messages](const QString& text) { messages << text; };
    bar.slotExport();
    EXPECT_TRUE(messages.isEmpty());
    const QList<QByteArray> lines = contentsOf(path).split('\n');
    const int vertices = static_cast<int>(d.node->surface->n_vertices());
    const int faces = static_cast<int>(d.node->surface->n_faces());
    // One "v" line per vertex, then one "f" line per face, plus one empty piece after the final
    // newline. For example, 8 vertices and 6 faces split into 15 pieces.
    ASSERT_EQ(lines.size(), vertices + faces + 1);
    EXPECT_TRUE(lines[0].startsWith("v "));
    EXPECT_TRUE(lines[vertices].startsWith("f "));

    // A plain file named "plain" makes "plain/surface.obj" impossible to create, so export fails
    // and reports exactly one message.
    writeFile(dir.filePath("plain"), "x");
    path = dir.filePath("plain/surface.obj");
    bar.slotExport();
    EXPECT_EQ(messages.size(), 1);
}
