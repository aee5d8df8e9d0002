/*
 * Drives the cage modelling dialog, and the plug-in library built from it, under an offscreen
 * OpenGL context; each fixture skips or fails when no such context exists. The dialog tests check
 * the fixed layout at 1000 by 700, the mesh OK hands over, Escape rejecting exec, tool buttons
 * raising no Qt warnings, the tool panel's distance and undo state, and Ctrl+Z during a replay.
 * The library tests check the loaded plug-in's description, its translation, and create, edit and
 * cancel. Modal dialogs opened by the plug-in are answered by a timer that looks for a button by
 * its text.
 */
#include "plugins/cagebox/dialog/CageModelingWidget.h"

#include "support/EscapeDuringExec.h"
#include "support/GLRequired.h"
#include "support/OffscreenGL.h"
#include "support/QtWarningRecorder.h"

#include "common/plugin/ModelingPluginInterface.h"
#include "plugins/cagebox/core/CageModelingNode.h"
#include "plugins/cagebox/core/OperationManager.h"
#include "plugins/cagebox/dialog/RulerDialog.h"
#include "plugins/cagebox/dialog/SideBarWidget.h"
#include "plugins/cagebox/dialog/ToolBarWidget.h"
#include "plugins/scenegraph/MainRenderWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QPluginLoader>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <functional>

using namespace ZEL;
using namespace ZEL::CageModeling;

namespace {

// Presses OK or Cancel on the next modal dialog that opens (the plug-in's
// own copy of the dialog class: found by its button texts).
void answerNextDialog(bool ok, int tries = 100)
{
    // Fires after 50 ms so the opening call is already inside its modal loop. While no matching
    // button is found it re-arms itself up to tries more times, then closes any active modal
    // widget so the test cannot hang.
    QTimer::singleShot(50, [ok, tries] {
        QWidget* dialog = QApplication::activeModalWidget();
        QToolButton* wanted = nullptr;
        if (dialog)
            for (QToolButton* b : dialog->findChildren<QToolButton*>())
                if (b->text() == (ok ? QStringLiteral("OK") : QStringLiteral("Cancel")))
                    wanted = b;
        if (wanted)
            wanted->click();
        else if (tries > 0)
            answerNextDialog(ok, tries - 1);
        else if (dialog)
            dialog->close();
    });
}

struct MeshBounds {
    Vec3 lower;
    Vec3 upper;
};

// Starts from vertex 0, so the mesh needs at least one vertex. Every vertex then widens the box
// component by component.
MeshBounds boundsOf(const OMesh& mesh)
{
    MeshBounds b {mesh.point(OMesh::VertexHandle(0)), mesh.point(OMesh::VertexHandle(0))};
    for (auto v : mesh.vertices()) {
        b.lower.minimize(mesh.point(v));
        b.upper.maximize(mesh.point(v));
    }
    return b;
}

class CageDialog : public testing::Test {
protected:
    // This also guards CagePluginLibrary, which derives from this fixture and calls this SetUp
    // first.
    void SetUp() override
    {
        if (!OffscreenGL::available())
            SKIP_OR_FAIL_WITHOUT_GL("no OpenGL context available");
    }
};

}  // namespace

TEST_F(CageDialog, LaysOutPanelsViewAndButtonsAt1000By700)
{
    CageModelingWidget dialog;
    dialog.resize(1000, 700);
    dialog.show();
    QApplication::processEvents();
    // The tool bar is 110 high over the left 948 columns and the view takes the remaining 590
    // rows. The side bar holds the last 52 columns, with the two 52-pixel dialog buttons stacked
    // at its foot: 596 + 52 = 648 and 648 + 52 = 700.
    EXPECT_EQ(dialog.toolBar->geometry(), QRect(0, 0, 948, 110));
    EXPECT_EQ(dialog.renderWidget->geometry(), QRect(0, 110, 948, 590));
    EXPECT_EQ(dialog.sideBar->x(), 948);
    EXPECT_EQ(dialog.sideBar->width(), 52);
    EXPECT_EQ(dialog.dialogButtons[0]->geometry(), QRect(948, 596, 52, 52));
    EXPECT_EQ(dialog.dialogButtons[1]->geometry(), QRect(948, 648, 52, 52));
    // Setting TARVO_CAGE_SCREENSHOT to a path also saves the whole dialog there and the view's own
    // image at the same path with .view.png appended.
    const QString shot = qEnvironmentVariable("TARVO_CAGE_SCREENSHOT");
    if (!shot.isEmpty()) {
        dialog.renderWidget->update();
        QApplication::processEvents();
        dialog.grab().save(shot);
        dialog.renderWidget->saveViewImage(shot + QStringLiteral(".view.png"));
    }
}

TEST_F(CageDialog, OkOnAnUneditedBoxHandsOverATwentyMillimetreCube)
{
    CageModelingWidget dialog;
    dialog.manager->initType = 0;
    dialog.manager->newDesign();
    OMesh out;
    // resultMesh stays false until OK has been handled.
    EXPECT_FALSE(dialog.resultMesh(out));  // nothing accepted yet
    dialog.slotOk();
    ASSERT_TRUE(dialog.resultMesh(out));
    // 768 triangles are six box faces of 64 quads, two triangles each; bounds of ±10 make a 20 mm
    // cube centred on the origin.
    EXPECT_EQ(out.n_faces(), 768u);
    for (auto f : out.faces())
        EXPECT_EQ(out.valence(f), 3u);
    const MeshBounds b = boundsOf(out);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(b.lower[i], -10.0, 1e-9);
        EXPECT_NEAR(b.upper[i], 10.0, 1e-9);
    }
}

TEST_F(CageDialog, EscapeInTheFocusedViewEndsExecWithoutAResult)
{
    CageModelingWidget dialog;
    dialog.manager->initType = 0;
    dialog.manager->newDesign();
    const EscapeOutcome outcome = escapeDuringExec(dialog, dialog.renderWidget);
    // The view takes the keyboard focus as the dialog opens, and passes
    // Escape on to the dialog.
    EXPECT_TRUE(outcome.windowActive);
    EXPECT_TRUE(outcome.focusOnOpen);
    EXPECT_TRUE(outcome.focusHeld);
    EXPECT_TRUE(outcome.closedByEscape);
    // Escape rejects, so exec returns Rejected and no mesh is kept.
    EXPECT_EQ(outcome.execResult, int(QDialog::Rejected));
    OMesh out;
    EXPECT_FALSE(dialog.resultMesh(out));
}

// Styling the dialog, its panels and every tool's options (the ruler's
// window included) says nothing on the terminal.
TEST_F(CageDialog, OpensAndShowsEachToolWithoutQtWarnings)
{
    QtWarningRecorder recorder;
    {
        // The braces end the dialog's life before the check, so warnings raised while it is torn
        // down are recorded too.
        CageModelingWidget dialog;
        dialog.manager->initType = 0;
        dialog.manager->newDesign();
        dialog.show();
        QApplication::processEvents();
        for (QToolButton* tool : dialog.toolBar->operationButtons) {
            tool->click();
            QApplication::processEvents();
        }
        dialog.toolBar->resetOperationTools();
    }
    EXPECT_TRUE(recorder.warnings().isEmpty()) << recorder.text();
}

TEST_F(CageDialog, ToolPanelShowsDistancesAndKeepsUndoForPendingEdits)
{
    CageModelingWidget dialog;
    ToolBarWidget& bar = *dialog.toolBar;
    // The spin box shows the emitted 0.5 as 10, a factor of twenty.
    dialog.manager->emitDistance(0.5f);
    EXPECT_DOUBLE_EQ(bar.distanceSpin->value(), 10.0);
    // Undo stays off until the manager is marked changed; Redo stays off because nothing has been
    // undone.
    EXPECT_FALSE(bar.mainButtons[3]->isEnabled());
    dialog.manager->markChanged(true);
    EXPECT_TRUE(bar.mainButtons[3]->isEnabled());  // Undo
    EXPECT_FALSE(bar.mainButtons[4]->isEnabled());  // Redo

    // Extrude turns the pick panel to faces only.
    bar.operationButtons[0]->click();
    // Extrude sets pick mode 1 and disables the first pick button; the second tool sets mode 7 and
    // enables the third.
    EXPECT_EQ(dialog.manager->pickMode(), 1);
    EXPECT_FALSE(dialog.sideBar->pickButtons[0]->isEnabled());
    bar.operationButtons[1]->click();
    EXPECT_EQ(dialog.manager->pickMode(), 7);
    EXPECT_TRUE(dialog.sideBar->pickButtons[2]->isEnabled());
    bar.resetOperationTools();
    // After the reset no operation handler remains on the node.
    EXPECT_FALSE(dialog.node->findEventHandler("CageModelingOperationBase"));
}

// Ctrl+Z undoes the last step and nothing else: the ruler keeps its
// window and its picks. While a replay runs it does nothing.
TEST_F(CageDialog, CtrlZUndoesTheLastStepButNotDuringAReplay)
{
    CageModelingWidget dialog;
    ToolBarWidget& bar = *dialog.toolBar;
    // Two t records after the first line, so one Ctrl+Z leaves one step in the history and one on
    // the redo list.
    ASSERT_TRUE(dialog.manager->readDesignRecords({QStringLiteral("0 2 20"),
                                                   QStringLiteral("t 1 3 0 0 0.5"),
                                                   QStringLiteral("t 1 3 0 0 0.25")}));
    bar.operationButtons[5]->click();  // Ruler
    ASSERT_TRUE(bar.rulerDialog->isVisible());
    dialog.manager->addRulerPick(4, 0);
    auto ctrlZ = [&dialog] {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier);
        QApplication::sendEvent(&dialog, &release);
    };

    ctrlZ();
    EXPECT_EQ(dialog.manager->historySize(), 1);
    EXPECT_EQ(dialog.manager->redoList.size(), 1);
    EXPECT_TRUE(bar.rulerDialog->isVisible());
    EXPECT_EQ(dialog.manager->rulerPicks.size(), 1);

    // While the replay runs, Ctrl+Z is ignored and the history still holds one step; stopping the
    // replay and closing the ruler leave the dialog idle for destruction.
    bar.slotReplay();
    ctrlZ();
    EXPECT_EQ(dialog.manager->historySize(), 1);
    bar.stopReplay();
    bar.rulerDialog->close();
}

namespace {

class CagePluginLibrary : public CageDialog {
protected:
    // The library is loaded once for the whole suite. plugin stays null if loading or the cast
    // fails, and SetUp then stops each test with the loader's error.
    static void SetUpTestSuite()
    {
        loader = new QPluginLoader(QStringLiteral(CAGEBOX_PLUGIN_FILE));
        plugin = qobject_cast<ModelingPluginInterface*>(loader->instance());
    }
    void SetUp() override
    {
        CageDialog::SetUp();
        ASSERT_TRUE(plugin) << loader->errorString().toStdString();
    }

    static QPluginLoader* loader;
    static ModelingPluginInterface* plugin;
};

QPluginLoader* CagePluginLibrary::loader = nullptr;
ModelingPluginInterface* CagePluginLibrary::plugin = nullptr;

}  // namespace

TEST_F(CagePluginLibrary, DescribesItselfAsThePolyCubePlugin)
{
    EXPECT_EQ(loader->metaData().value("IID").toString(),
              QStringLiteral("zel.tarvo.modelingplugininterface/1.0"));
    const PluginDescriptor d = plugin->pluginInfo();
    EXPECT_EQ(d.author, QStringLiteral("TARVO"));
    EXPECT_EQ(d.key, QStringLiteral("PolyCube"));
    EXPECT_EQ(d.category, 1);
    EXPECT_EQ(d.id, 4);
    // With no translator installed, retranslate gives the English display name.
    plugin->retranslate();
    EXPECT_EQ(plugin->pluginInfo().displayName, QStringLiteral("PolyCube"));
    EXPECT_EQ(plugin->modelColor(), QColor(255, 125, 80, 255));
    EXPECT_EQ(plugin->modelSize(), -1.0);
}

// The plug-in list shows the name the plug-in's own translation gives it,
// installed from its folder while it retranslates, as the host does.
TEST_F(CagePluginLibrary, ChineseTranslationNamesThePluginAndItsWindows)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(CAGEBOX_TRANSLATION_FILE)));
    const QString chinese = QStringLiteral("方块笼");
    // The same source text "PolyCube" must be translated in all three contexts: the plug-in class,
    // its dialog and its tool bar.
    for (const char* context :
         {"ZEL::Trelsim::PolycubePlugin", "ZEL::CageModeling::CageModelingWidget",
          "ZEL::CageModeling::ToolBarWidget"})
        EXPECT_EQ(translator.translate(context, "PolyCube"), chinese) << context;

    // The translator must be installed while retranslate runs, since that call sets the display
    // name. Removing it and retranslating again restores the English name.
    QCoreApplication::installTranslator(&translator);
    plugin->retranslate();
    const QString shown = plugin->pluginInfo().displayName;
    QCoreApplication::removeTranslator(&translator);
    plugin->retranslate();
    EXPECT_EQ(shown, chinese);
    EXPECT_EQ(plugin->pluginInfo().displayName, QStringLiteral("PolyCube"));
}

TEST_F(CagePluginLibrary, CreatesEditsAndCancelsInPlace)
{
    auto info = std::make_shared<ModelPluginInfo>();
    // The answer is armed before createModel opens its modal dialog. Pressing OK yields the
    // unedited 768-face box, plug-in id 4 and a one-line parameter list.
    answerNextDialog(true);
    std::shared_ptr<OMesh> mesh = plugin->createModel(info);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->n_faces(), 768u);
    EXPECT_EQ(info->pluginId, 4);
    EXPECT_EQ(info->parameters, QStringList({"1 0 20"}));

    // Another plug-in's model is not touched.
    auto foreign = std::make_shared<ModelPluginInfo>();
    foreign->pluginId = 7;
    foreign->parameters = QStringList({"1 0 20"});
    // No answer is armed here, as no dialog is expected for another plug-in's model.
    plugin->editModel(mesh, foreign);
    EXPECT_EQ(foreign->parameters, QStringList({"1 0 20"}));

    // A stored extrusion: OK refills the same mesh object.
    info->parameters = QStringList({"0 2 20", "e 0 1 0 0 0 0", "e 1 1 9 0 0 0.5"});
    OMesh* const object = mesh.get();
    answerNextDialog(true);
    plugin->editModel(mesh, info);
    // The mesh is refilled in place rather than replaced, so every holder of the shared pointer
    // sees the new faces.
    EXPECT_EQ(mesh.get(), object);
    EXPECT_EQ(info->parameters, QStringList({"0 2 20", "e 0 1 0 0 0 0", "e 1 1 9 0 0 0.5"}));
    const std::size_t faces = mesh->n_faces();
    EXPECT_EQ(faces, 1280u);  // 10 quads x 64 x 2

    // Cancel leaves mesh and list as they were.
    answerNextDialog(false);
    plugin->editModel(mesh, info);
    EXPECT_EQ(mesh->n_faces(), faces);
    EXPECT_EQ(info->parameters, QStringList({"0 2 20", "e 0 1 0 0 0 0", "e 1 1 9 0 0 0.5"}));
}
