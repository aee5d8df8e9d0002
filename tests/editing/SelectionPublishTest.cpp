// Every operation that changes the model list or the selection ends by
// showing the scene's true selection: the manager's selection list, the
// handles' box, the full drawing with its outline rings, the selection
// signal that the tool bar follows, and an open numeric panel.

#include "EditingFixture.h"
#include "PanelTestSupport.h"

#include "app/editing/BasicOperationWidget.h"
#include "app/editing/BooleanModelsInfo.h"
#include "app/editing/CopyModelsDialog.h"
#include "support/StlBoxes.h"
#include "support/TestPaths.h"

#include <QDoubleSpinBox>
#include <QProgressDialog>

#include <functional>
#include <memory>
#include <vector>

using namespace editing_test;
using namespace panel_test;

namespace {

class SelectionPublishTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        OperationManager::setMessageHandler(
            [](const QString&, const QString&, int, int, const QString&) {});
        OperationManager::setBooleanRecordFactory(&BooleanModelsInfo::create);
        // The host owns the dialogs, so none outlives the test.
        BooleanModelsInfo::setProgressDialogProvider([this](int maximum) {
            auto* d = new QProgressDialog(QStringLiteral("boolean operation..."),
                                          QStringLiteral("abort"), 0, maximum, host.get());
            d->setMinimumDuration(500);
            return d;
        });
        host = std::make_unique<HostWindow>();
        panel = new BasicOperationWidget(scene.get(), host.get());
        panel->hide();
        a = addCube(0.0, 0.0);
        b = addCube(10.0, 10.0);
    }

    void TearDown() override
    {
        host.reset();
        OperationManager::setMessageHandler({});
        OperationManager::setBooleanRecordFactory({});
        BooleanModelsInfo::setProgressDialogProvider({});
        EditingTest::TearDown();
    }

    // What the last signal named name said, or "none".
    QString lastSignal(const QString& name) const
    {
        for (int i = events->log.size() - 1; i >= 0; --i) {
            if (events->log.at(i).startsWith(name + QLatin1Char('(')))
                return events->log.at(i);
        }
        return QStringLiteral("none");
    }
    QString lastSelectionSignal() const { return lastSignal(QStringLiteral("selected")); }

    // The selection shown everywhere is the scene's.
    void expectTrueSelectionShown()
    {
        const QList<Model3D*> selected = scene->getModels(true);
        EXPECT_EQ(manager->selection, selected);
        AABB box;
        for (Model3D* m : selected)
            box.extend(m->boundingBox());
        EXPECT_EQ(manager->selectionBox().empty, selected.isEmpty());
        if (!selected.isEmpty())
            EXPECT_TRUE(sameBox(manager->selectionBox(), box));
        EXPECT_EQ(scene->renderMode, 1) << "the outline rings are drawn";
        EXPECT_EQ(lastSelectionSignal(),
                  selected.isEmpty() ? QStringLiteral("selected(false)")
                                     : QStringLiteral("selected(true)"));
        // Group follows as well: it takes two or more models (none of these
        // cases groups any).
        EXPECT_EQ(lastSignal(QStringLiteral("group")),
                  selected.size() >= 2 ? QStringLiteral("group(true)")
                                       : QStringLiteral("group(false)"));
        // The move panel, open before the operation, goes when nothing is
        // selected; while open (an import ends it as another tool), it
        // shows the selection's centre.
        if (selected.isEmpty())
            EXPECT_FALSE(panel->isVisible());
        if (panel->isVisible()) {
            const Vec3 centre = (box.min + box.max) / 2.0;
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(panel->centerBoxes[i]->value(), centre.raw(i), 0.006) << i;
        }
    }

    std::unique_ptr<HostWindow> host;
    BasicOperationWidget* panel = nullptr;
    Model3D* a = nullptr;
    Model3D* b = nullptr;
};

}  // namespace

TEST_F(SelectionPublishTest, EveryOperationEndsShowingTheTrueSelection)
{
    const QString stl = TestPaths::freshDir() + QStringLiteral("/support.stl");
    ASSERT_TRUE(TestStl::writeBox(stl.toStdString(), 40, 40, 0, 44, 46, 12));

    struct Case {
        const char* name;
        QList<int> selected;  // 0: a, 1: b
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"boolean union", {0, 1},
         [this] {
             manager->slotEndBooleanOperation(OperationManager::BooleanUnion, false);
         }},
        {"boolean difference", {0, 1},
         [this] {
             b->setHole(true);
             manager->slotEndBooleanOperation(OperationManager::BooleanSubtraction, false);
         }},
        {"boolean difference in the minus mode", {0},
         [this] {
             manager->slotBeginBooleanMinusOperation(true);
             b->setSelected(true);
             manager->slotEndBooleanMinusOperation();
         }},
        {"support", {0},
         [this, &stl] { manager->slot_load_file(stl, QColor(Qt::gray)); }},
        {"copy array", {0, 1},
         [this] {
             manager->setParameterDialogOpen(true);
             CopyModelsDialog copy(host.get(), manager.get());
             copy.offsets = Vec3(30, 30, 0);
             copy.counts = Vec3i(1, 1, 1);
             manager->slotCopyModels(true, &copy);
         }},
        {"redo of a copy array", {0},
         [this] {
             CopyModelsDialog copy(host.get(), manager.get());
             copy.offsets = Vec3(30, 30, 0);
             copy.counts = Vec3i(1, 0, 1);
             manager->slotCopyModels(true, &copy);
             manager->undo();
             select({a, b});
             manager->redo();
         }},
        {"model from the command line", {0},
         [this, &stl] {
             manager->slotOpenFile(stl, QColor(220, 220, 220), 1);
         }},
        {"select all", {0},
         [this] { key(Qt::Key_A, Qt::ControlModifier); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Model3D*> chosen;
        for (int i : c.selected)
            chosen << (i == 0 ? a : b);
        select(chosen);
        panel->slotElementTypeChanged(1);
        ASSERT_TRUE(panel->isVisible());
        scene->renderMode = 1;
        events->clear();

        c.run();
        expectTrueSelectionShown();

        TearDown();
        SetUp();
    }
}

// A model of a plug-in is selected as it arrives, before it is placed: the
// tool bar follows at once, not only after the placing click.
TEST_F(SelectionPublishTest, PluginModelEnablesTheToolsAsItArrives)
{
    select({});
    events->clear();
    manager->slotAddMesh(MeshGenerate::cube(1), std::make_shared<ModelPluginInfo>(),
                         QColor(Qt::red), 30.0);
    ASSERT_EQ(manager->state, OperationManager::ImportPlacement);
    EXPECT_EQ(lastSelectionSignal(), QStringLiteral("selected(true)"));
    ASSERT_EQ(scene->getModels(true).size(), 1);
    EXPECT_EQ(manager->selection, scene->getModels(true));
    // It follows the mouse in the fast drawing until it is placed.
    EXPECT_EQ(scene->renderMode, 0);
    manager->mouseRelease(300, 200, Qt::LeftButton, 0);
    EXPECT_EQ(scene->renderMode, 1);
    EXPECT_EQ(lastSelectionSignal(), QStringLiteral("selected(true)"));
}
