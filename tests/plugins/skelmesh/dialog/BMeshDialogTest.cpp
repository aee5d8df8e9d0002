/*
 * Drives the ball-mesh editing dialog and its plug-in through Qt Test and GoogleTest, checking
 * keys, buttons, replay, mouse rows, OK, Cancel, Escape, New and SaveMesh, plus the plug-in's
 * create and edit paths. Most tests need an OpenGL context and go through SKIP_WITHOUT_GL first;
 * the plug-in tests that never get as far as the dialog do without it. Modal boxes and exec loops
 * are answered from inside their own event loop, either by a polling timer or by a zero-delay
 * single shot queued from the plug-in's beforeExec hook. The message and file-choice hooks on the
 * dialog and plug-in are replaced with lambdas, so the tests can read what would have been shown.
 */
#include "common/OMesh.h"
#include "common/plugin/ModelingPluginInterface.h"
#include "common/savedialog/SaveDialog.h"
#include "plugins/scenegraph/EventHandler.h"
#include "plugins/skelmesh/BMeshSectionPlguin.h"
#include "plugins/skelmesh/core/SkeletonBalls.h"
#include "plugins/skelmesh/core/SkeletonRecords.h"
#include "plugins/skelmesh/dialog/BMeshWidget.h"
#include "plugins/skelmesh/dialog/MainRenderWidget.h"
#include "plugins/skelmesh/editing/OperationManager.h"
#include "plugins/skelmesh/view/SkeletonBallsNode.h"
#include "support/EscapeDuringExec.h"
#include "support/GLRequired.h"
#include "support/MessageRecorder.h"
#include "support/OffscreenGL.h"
#include "support/QtWarningRecorder.h"
#include "support/TestPaths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPluginLoader>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace ZEL;
using namespace ZEL::BMesh;

namespace {

bool glAvailable()
{
    return OffscreenGL::available();
}

// Used as a statement at the top of a test: with no offscreen OpenGL context it hands the test to
// SKIP_OR_FAIL_WITHOUT_GL with a reason; the if has no braces, so the macro must stay a whole
// statement of its own.
#define SKIP_WITHOUT_GL()  \
    if (!glAvailable()) \
    SKIP_OR_FAIL_WITHOUT_GL("no OpenGL context")

// True only when every tool button and every button in the operation group has the enabled state
// asked for; it stops at the first mismatch, and an empty list counts as true.
bool allEnabled(BMeshWidget& dialog, bool enabled)
{
    for (auto* b : dialog.toolButtons())
        if (b->isEnabled() != enabled)
            return false;
    for (auto* b : dialog.operations()->buttons())
        if (b->isEnabled() != enabled)
            return false;
    return true;
}

// A skeleton of three balls drawn through the manager.
void drawSkeleton(BMeshWidget& dialog)
{
    OperationManager& m = dialog.operationManager();
    Node* root = m.skeleton().nodes[0].get();
    // With symmetry on under the root this adds a mirrored pair, as the manager tests show, so
    // with the head the skeleton holds four nodes, which the New test asserts.
    Node* arm = m.addNode(root, Vec3(0.25, 0.2, 0.0), 0.08, true);
    // Each node is added and then recorded by hand; these two records are what replay steps
    // through and what New must clear.
    m.addRecord({true, 0, arm->id, -1, OperationRecord::Add, arm->position, 0.08});
    // Symmetry off here, so the head is a single ball with no partner.
    Node* head = m.addNode(root, Vec3(0.0, 0.0, 0.3), 0.12, false);
    m.addRecord({false, 0, head->id, -1, OperationRecord::Add, head->position, 0.12});
    // Brings the skeleton up to date after the direct edits, before anything draws or builds from
    // it.
    m.skeleton().refresh();
}

// Once the next modal message box shows, notes its title and answers it
// with `answer`; gives up after two seconds without one.
void answerNextBox(const std::function<void(QMessageBox&)>& answer, QString* title)
{
    // The timer has no parent; it removes itself with deleteLater once it stops.
    auto* poll = new QTimer;
    // The lambda is not mutable, so the try count lives behind a shared pointer that every copy of
    // the lambda shares.
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, answer, title] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Polls every 10 ms for at most 200 tries, the two seconds; on the last try box may still
        // be null, and then the timer only stops and title is left as it was.
        if (!box && ++*tries < 200)
            return;
        poll->stop();
        poll->deleteLater();
        if (box) {
            *title = box->windowTitle();
            answer(*box);
        }
    });
    // Must be started before the call that opens the box, because that call blocks in the box's
    // own event loop, where this timer keeps firing.
    poll->start(10);
}

}  // namespace

TEST(BMeshDialog, OperationKeysAndButtonsStayInStep)
{
    SKIP_WITHOUT_GL();
    BMeshWidget dialog;
    dialog.show();
    struct Case {
        int key;
        int id;
        const char* type;
    };
    // W, E and R come first so the last key, Q, also shows switching back to the Add operation;
    // each key must check its button and leave exactly one handler of the matching type.
    for (Case c : {Case{Qt::Key_W, 2, "BMesh:OperationMove"}, Case{Qt::Key_E, 3, "BMesh:OperationScale"},
                   Case{Qt::Key_R, 4, "BMesh:OperationSymmetryRoot"}, Case{Qt::Key_Q, 1, "BMesh:OperationAdd"}}) {
        QTest::keyClick(dialog.view(), Qt::Key(c.key));
        EXPECT_TRUE(dialog.operations()->button(c.id)->isChecked()) << c.type;
        ASSERT_EQ(dialog.sceneNode().eventHandlers.size(), 1) << c.type;
        EXPECT_EQ(dialog.sceneNode().eventHandlers[0]->typeName(), c.type);
    }
    // Clicking a button works the other way round: the manager's operation and the view's status
    // text follow it.
    dialog.operations()->button(3)->click();
    EXPECT_EQ(dialog.operationManager().operation(), 3);
    EXPECT_TRUE(dialog.view()->text().startsWith("Operation: Scale Node"));
}

TEST(BMeshDialog, ReplayDisablesTheControlsUntilItEnds)
{
    SKIP_WITHOUT_GL();
    BMeshWidget dialog;
    dialog.show();
    drawSkeleton(dialog);
    // The loop below drives replayTick itself and stops after ten calls, so a replay that never
    // ends fails the count instead of hanging.
    dialog.slotReplay();
    EXPECT_TRUE(allEnabled(dialog, false));
    EXPECT_TRUE(dialog.view()->replayRunning());
    int ticks = 0;
    while (dialog.view()->replayRunning() && ticks < 10) {
        dialog.view()->replayTick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 4);  // two records: start, two steps, then the end
    EXPECT_TRUE(allEnabled(dialog, true));

    // The slot follows its argument alone: called with false it disables the controls again even
    // with no replay running.
    dialog.slotCheckOperationState(false, 0);
    EXPECT_TRUE(allEnabled(dialog, false));
}

TEST(BMeshDialog, MouseRowsReachTheNodeFlipped)
{
    SKIP_WITHOUT_GL();
    BMeshWidget dialog;
    dialog.show();
    // A recording handler sees what the view forwards.
    struct Recorder : SceneGraph::EventHandler {
        QString typeName() const override { return "Recorder"; }
        int mousePress(int, int y, int, int) override
        {
            ys.push_back(y);
            return 0;
        }
        std::vector<int> ys;
    };
    auto recorder = std::make_shared<Recorder>();
    dialog.sceneNode().addEventHandler(recorder);
    // The height is asserted first because the expected rows are derived from it: the node gets
    // height minus the widget row, so row 0 arrives as 620 - 0 = 620 and row 619 as 620 - 619 = 1.
    ASSERT_EQ(dialog.view()->height(), 620);
    // Each press is paired with a release so the second press starts with the button up.
    QTest::mousePress(dialog.view(), Qt::RightButton, {}, QPoint(10, 0));
    QTest::mouseRelease(dialog.view(), Qt::RightButton, {}, QPoint(10, 0));
    QTest::mousePress(dialog.view(), Qt::RightButton, {}, QPoint(10, 619));
    QTest::mouseRelease(dialog.view(), Qt::RightButton, {}, QPoint(10, 619));
    ASSERT_EQ(recorder->ys.size(), 2u);
    EXPECT_EQ(recorder->ys[0], 620);
    EXPECT_EQ(recorder->ys[1], 1);
}

TEST(BMeshDialog, OkBuildsTheMeshCancelAndCloseLeaveNone)
{
    SKIP_WITHOUT_GL();
    {
        BMeshWidget dialog;
        dialog.show();
        drawSkeleton(dialog);
        // OK must build the mesh, mark the dialog accepted and hide it.
        dialog.slot_ok();
        EXPECT_TRUE(dialog.isAccepted());
        EXPECT_GT(dialog.sceneNode().mesh->n_faces(), 0u);
        EXPECT_FALSE(dialog.isVisible());
    }
    {
        BMeshWidget dialog;
        dialog.show();
        // A mesh generated without OK is dropped again when the dialog is closed.
        dialog.operationManager().slotGenerateMesh();
        ASSERT_GT(dialog.sceneNode().mesh->n_faces(), 0u);
        dialog.close();
        EXPECT_EQ(dialog.sceneNode().mesh->n_faces(), 0u);
        EXPECT_FALSE(dialog.isAccepted());
    }
    {
        // A skeleton too small for the grid: the dialog says so and stays.
        BMeshWidget dialog;
        QStringList messages;
        // The message hook is swapped for a lambda, so the refusal is counted instead of shown.
        dialog.showMessage = [&](const QString&, const QString& text) { messages << text; };
        dialog.show();
        // Radius and position are set straight on the root node, outside the manager, so no record
        // is added.
        dialog.sceneNode().skeleton->nodes[0]->radius = 0.001;
        dialog.sceneNode().skeleton->nodes[0]->position = Vec3(0.003, 0.003, 0.003);
        dialog.slot_ok();
        EXPECT_FALSE(dialog.isAccepted());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(messages.size(), 1);
    }
    {
        // A ball pulled ten million units away: refused at once, and why.
        BMeshWidget dialog;
        QStringList messages;
        dialog.showMessage = [&](const QString&, const QString& text) { messages << text; };
        dialog.show();
        drawSkeleton(dialog);
        dialog.sceneNode().skeleton->nodes[1]->position = Vec3(1e7, 0, 0);
        // The limit check already fails on the raw positions, before refresh runs.
        ASSERT_FALSE(dialog.sceneNode().skeleton->withinBallLimit());
        dialog.sceneNode().skeleton->refresh();
        dialog.slot_ok();
        EXPECT_FALSE(dialog.isAccepted());
        EXPECT_EQ(dialog.sceneNode().mesh->n_faces(), 0u);
        // Comparing the whole list proves there was exactly one message and that it was the
        // dialog's too-detailed text.
        EXPECT_EQ(messages, QStringList{BMeshWidget::tooDetailedMessage()});
    }
}

// Escape in the view, which takes the focus on a click, ends exec as Cancel
// does: also a mesh SaveMesh generated is not handed over.
TEST(BMeshDialog, EscapeInTheFocusedViewEndsExecWithoutAMesh)
{
    // The dialog is not shown here; the helper below runs exec itself.
    SKIP_WITHOUT_GL();
    BMeshWidget dialog;
    drawSkeleton(dialog);
    // Generated before exec so a Rejected end can be seen to empty the mesh.
    dialog.operationManager().slotGenerateMesh();
    ASSERT_GT(dialog.sceneNode().mesh->n_faces(), 0u);
    // The outcome reports three things checked separately: that the view held the focus, that
    // Escape itself closed the dialog, and exec's return code.
    const EscapeOutcome outcome = escapeDuringExec(dialog, dialog.view());
    EXPECT_TRUE(outcome.focusHeld);
    EXPECT_TRUE(outcome.closedByEscape);
    EXPECT_EQ(outcome.execResult, int(QDialog::Rejected));
    EXPECT_FALSE(dialog.isAccepted());
    EXPECT_EQ(dialog.sceneNode().mesh->n_faces(), 0u);
}

// Styling and showing the dialog says nothing on the terminal.
TEST(BMeshDialog, OpensWithoutQtWarnings)
{
    SKIP_WITHOUT_GL();
    // The recorder is made before the dialog's scope and read after it, so warnings from
    // construction, showing, queued events and destruction all count.
    QtWarningRecorder recorder;
    {
        BMeshWidget dialog;
        dialog.show();
        // Lets queued show and paint events run while the dialog is still alive.
        QApplication::processEvents();
    }
    EXPECT_TRUE(recorder.warnings().isEmpty()) << recorder.text();
}

// The New button asks first: Yes starts a new project with the single first
// ball and no history; No, and closing the question, keep the skeleton.
TEST(BMeshDialog, NewProjectStartsAnewOnlyOnYes)
{
    SKIP_WITHOUT_GL();
    struct Case {
        const char* what;
        std::function<void(QMessageBox&)> answer;
        bool startsAnew;
    };
    // Escape on the box must act as No: the skeleton and the two-record history stay.
    const Case cases[] = {
        {"yes", [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); }, true},
        {"no", [](QMessageBox& box) { box.button(QMessageBox::No)->click(); }, false},
        {"escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BMeshWidget dialog;
        dialog.show();
        drawSkeleton(dialog);
        // The drawn skeleton's written records are kept to compare against after a refused New.
        const QStringList drawn = SkeletonRecords::write(*dialog.sceneNode().skeleton);
        ASSERT_EQ(dialog.sceneNode().skeleton->nodes.size(), 4u);
        QString asked;
        // Queued before the click because the click blocks inside the modal box until it is
        // answered.
        answerNextBox(c.answer, &asked);
        // The New button is found by position, so its text is asserted before it is used.
        QAbstractButton* newButton = dialog.toolButtons().at(1);
        ASSERT_EQ(newButton->text(), "New");
        newButton->click();
        // asked is only written when a box appeared, so this also proves the question was put.
        EXPECT_EQ(asked, "New Project");
        if (c.startsAnew) {
            EXPECT_EQ(dialog.sceneNode().skeleton->nodes.size(), 1u);
            EXPECT_TRUE(dialog.operationManager().history().isEmpty());
        } else {
            EXPECT_EQ(SkeletonRecords::write(*dialog.sceneNode().skeleton), drawn);
            EXPECT_EQ(dialog.operationManager().history().size(), 2);
        }
    }
}

// SaveMesh writes the surface where the user says, the dialog starting at
// "../../" every time (the user's documents); success shows the program's
// box, a failed write or a skeleton that gives no surface the dialog's own
// message, and nothing is saved then.
TEST(BMeshDialog, SaveMeshWritesTheSurfaceAndSaysHowItWent)
{
    SKIP_WITHOUT_GL();
    // The recorder catches the program's message boxes, kept apart from the dialog's showMessage
    // hook, which collects problems below.
    MessageRecorder recorder;
    BMeshWidget dialog;
    QStringList problems;
    dialog.showMessage = [&](const QString&, const QString& text) { problems << text; };
    QStringList folders;
    QString answer;
    // Replaces the file chooser: it logs the folder the chooser would open in and returns whatever
    // path answer holds at that moment.
    dialog.chooseMeshFile = [&](const QString& folder) {
        folders << folder;
        return answer;
    };
    dialog.show();
    drawSkeleton(dialog);
    const QString dir = TestPaths::freshDir("skelmesh-save");

    answer = dir + "/figure.obj";
    // The third tool button is used as the save button throughout this test.
    dialog.toolButtons().at(2)->click();
    QFile saved(answer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray obj = saved.readAll();
    // The vertex check allows a first line starting with v; the face check needs a line break
    // before it.
    EXPECT_TRUE(obj.contains("\nv ") || obj.startsWith("v "));
    EXPECT_TRUE(obj.contains("\nf "));
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.shown[0].title, "Save Mesh");
    EXPECT_EQ(recorder.shown[0].text, "Succesful!");
    EXPECT_EQ(recorder.shown[0].icon, MessageSink::informationIcon());

    // Ctrl+S saves the same way, starting at the same place again.
    answer = dir + "/again.obj";
    // Ctrl+S is sent to the view, a second way into the same save.
    QTest::keyClick(dialog.view(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(answer));
    // Both saves asked for the same folder, so the start is not carried over from the last save.
    EXPECT_EQ(folders, QStringList({"../../", "../../"}));
    // SaveDialog::startFolder must turn that relative text into the user's documents folder.
    EXPECT_EQ(SaveDialog::startFolder(folders[0]),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(recorder.shown.size(), 2);

    // A write that fails is told.
    answer = dir + "/missing/figure.obj";
    // The missing subfolder does not exist under the fresh directory, so the write fails.
    dialog.toolButtons().at(2)->click();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0], "Error!");
    EXPECT_FALSE(QFile::exists(answer));
    // The program's box count stays at 2: a failure goes only through showMessage.
    EXPECT_EQ(recorder.shown.size(), 2);

    // A skeleton too detailed to build: why, and no file asked for.
    folders.clear();
    dialog.sceneNode().skeleton->nodes[1]->position = Vec3(1e7, 0, 0);
    dialog.sceneNode().skeleton->refresh();
    dialog.toolButtons().at(2)->click();
    // folders was cleared just before, so an empty list shows no file was asked for.
    EXPECT_TRUE(folders.isEmpty());
    ASSERT_EQ(problems.size(), 2);
    EXPECT_EQ(problems[1], BMeshWidget::tooDetailedMessage());
    EXPECT_EQ(recorder.shown.size(), 2);

    // A skeleton too small for the grid gives no faces: generate first.
    dialog.operationManager().newProject();
    dialog.sceneNode().skeleton->nodes[0]->radius = 0.001;
    dialog.sceneNode().skeleton->nodes[0]->position = Vec3(0.003, 0.003, 0.003);
    dialog.toolButtons().at(2)->click();
    EXPECT_TRUE(folders.isEmpty());
    ASSERT_EQ(problems.size(), 3);
    EXPECT_EQ(problems[2], "Please Generate Mesh First!");
    EXPECT_EQ(recorder.shown.size(), 2);
}

TEST(BMeshDialog, ScreenshotOfADrawnSkeleton)
{
    SKIP_WITHOUT_GL();
    BMeshWidget dialog;
    // A fixed size keeps the two images the same size on every run.
    dialog.setFixedSize(1050, 700);
    dialog.show();
    drawSkeleton(dialog);
    // The short wait lets the view paint before the grab.
    QTest::qWait(50);
    const QImage shot = dialog.grab().toImage();
    // mkpath makes the configured screenshot folder if needed; the saves are expectations, so a
    // failed write is reported without stopping the test.
    QDir().mkpath(TARVO_SCREENSHOT_DIR);
    EXPECT_TRUE(shot.save(TARVO_SCREENSHOT_DIR "/skelmesh_dialog.png"));
    // The manager's drawing state is set to false before the surface is generated for the second
    // image.
    dialog.operationManager().slotDrawingStateChanged(false);
    dialog.operationManager().slotGenerateMesh();
    QTest::qWait(50);
    EXPECT_TRUE(dialog.grab().toImage().save(TARVO_SCREENSHOT_DIR "/skelmesh_surface.png"));
}

TEST(BMeshPlugin, DescribesItselfAndLoads)
{
    // Loaded as a real library from the application's plugins folder; there is no GL check, since
    // only the descriptor and model settings are read.
    QPluginLoader loader(QStringLiteral(TARVO_APP_DIR "/plugins/3_skelmesh_plugin"));
    ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
    auto* plugin = qobject_cast<ModelingPluginInterface*>(loader.instance());
    ASSERT_TRUE(plugin);
    plugin->retranslate();
    const PluginDescriptor info = plugin->pluginInfo();
    EXPECT_EQ(info.author, "TARVO");
    EXPECT_EQ(info.displayName, "Ball Mesh");
    EXPECT_EQ(info.key, "BMesh");
    EXPECT_EQ(info.category, 1);
    EXPECT_EQ(info.id, 3);
    EXPECT_EQ(plugin->modelColor(), QColor(36, 163, 0, 255));
    EXPECT_EQ(plugin->modelSize(), 60.0);
    // inherits matches the Qt class name, spelled as the class is.
    EXPECT_TRUE(plugin->inherits("ZEL::BMeshSectionPlguin"));
}

TEST(BMeshPlugin, CreateThenEditInPlace)
{
    SKIP_WITHOUT_GL();
    BMeshSectionPlguin plugin;
    // beforeExec runs before the dialog's exec; the zero-delay single shot then fires inside
    // exec's loop, so the lambda can draw and press OK while the dialog is modal.
    plugin.beforeExec = [](BMeshWidget& dialog) {
        QTimer::singleShot(0, &dialog, [&dialog] {
            // Only a fresh one-ball dialog is drawn on, so the drawing is never added to a loaded
            // skeleton.
            if (dialog.sceneNode().skeleton->nodes.size() == 1)
                drawSkeleton(dialog);
            dialog.slot_ok();
        });
    };
    auto info = std::make_shared<ModelPluginInfo>();
    std::shared_ptr<OMesh> mesh = plugin.createModel(info);
    ASSERT_TRUE(mesh);
    EXPECT_GT(mesh->n_faces(), 0u);
    EXPECT_EQ(info->pluginId, 3);
    SkeletonBalls stored;
    // The stored parameters must read back into a skeleton of four nodes, the drawn design.
    ASSERT_TRUE(SkeletonRecords::read(info->parameters, stored));
    EXPECT_EQ(stored.nodes.size(), 4u);

    // Edit: the same mesh object, new content, largest extent 60.
    OMesh* before = mesh.get();
    plugin.beforeExec = [](BMeshWidget& dialog) {
        QTimer::singleShot(0, &dialog, [&dialog] {
            EXPECT_EQ(dialog.sceneNode().skeleton->nodes.size(), 4u);
            // Undo right after loading keeps the loaded design.
            dialog.slotUndo();
            EXPECT_EQ(dialog.sceneNode().skeleton->nodes.size(), 4u);
            dialog.slot_ok();
        });
    };
    // editModel must load the stored list into the dialog, which the hook checks as four nodes.
    plugin.editModel(mesh, info);
    EXPECT_EQ(mesh.get(), before);
    // The bounding box starts inverted at plus and minus 1e9, so the first vertex sets both
    // corners.
    Vec3 lo(1e9, 1e9, 1e9), hi(-1e9, -1e9, -1e9);
    for (auto vh : mesh->vertices()) {
        lo.minimize(mesh->point(vh));
        hi.maximize(mesh->point(vh));
    }
    const Vec3 size = hi - lo;
    // The largest side must come out as 60, the plug-in's modelSize.
    EXPECT_NEAR(std::max({size[0], size[1], size[2]}), 60.0, 1e-6);
}

TEST(BMeshPlugin, BadStoredListsChangeNothing)
{
    BMeshSectionPlguin plugin;
    QStringList messages;
    // No GL check: the list is refused before any dialog opens.
    plugin.showMessage = [&](const QString& text) { messages << text; };
    bool dialogOpened = false;
    plugin.beforeExec = [&](BMeshWidget&) { dialogOpened = true; };
    auto mesh = std::make_shared<OMesh>();
    mesh->add_vertex(Vec3(1, 2, 3));
    auto info = std::make_shared<ModelPluginInfo>();
    info->pluginId = 3;
    // A five-entry list that the plug-in cannot read as a skeleton.
    info->parameters = QStringList {"3", "0", "0", "0", "0.1"};
    // The refusal must leave the mesh with its one vertex, leave the list as it was, and report
    // one message.
    plugin.editModel(mesh, info);
    EXPECT_FALSE(dialogOpened);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(mesh->n_vertices(), 1u);
    EXPECT_EQ(info->parameters.size(), 5);

    info->pluginId = 5;  // another plug-in's model: not even a message
    plugin.editModel(mesh, info);
    EXPECT_EQ(messages.size(), 1);
}

TEST(BMeshPlugin, StoredSkeletonTooLongForItsBallsIsRefused)
{
    struct Case {
        Vec3 far;
        double radius;
    };
    // Two ways past the limit: a far ball at an ordinary radius, and a shorter bone with tiny
    // balls.
    for (Case c : {Case{Vec3(1e7, 0, 0), 1.0}, Case{Vec3(0, 1000, 0), 1e-6}}) {
        SkeletonBalls skeleton;
        // The list is written from a real two-node skeleton, so it reads back and only the ball
        // limit refuses it.
        skeleton.addEdge(skeleton.addNode(Vec3(0, 0, 0), c.radius),
                         skeleton.addNode(c.far, c.radius));
        ASSERT_FALSE(skeleton.withinBallLimit()) << c.radius;
        BMeshSectionPlguin plugin;
        QStringList messages;
        plugin.showMessage = [&](const QString& text) { messages << text; };
        bool dialogOpened = false;
        plugin.beforeExec = [&](BMeshWidget&) { dialogOpened = true; };
        auto mesh = std::make_shared<OMesh>();
        mesh->add_vertex(Vec3(1, 2, 3));
        auto info = std::make_shared<ModelPluginInfo>();
        info->pluginId = 3;
        info->parameters = SkeletonRecords::write(skeleton);
        const QStringList stored = info->parameters;
        plugin.editModel(mesh, info);
        EXPECT_FALSE(dialogOpened) << c.radius;
        EXPECT_EQ(messages, QStringList{BMeshWidget::tooDetailedMessage()}) << c.radius;
        EXPECT_EQ(mesh->n_vertices(), 1u);
        EXPECT_EQ(info->parameters, stored);
    }
}

TEST(BMeshPlugin, CancelReturnsAnEmptyMeshButStillWritesTheList)
{
    SKIP_WITHOUT_GL();
    BMeshSectionPlguin plugin;
    plugin.beforeExec = [](BMeshWidget& dialog) {
        QTimer::singleShot(0, &dialog, [&dialog] {
            dialog.operationManager().slotGenerateMesh();  // a mesh made, then cancelled
            dialog.slot_cancel();
        });
    };
    auto info = std::make_shared<ModelPluginInfo>();
    const std::shared_ptr<OMesh> mesh = plugin.createModel(info);
    ASSERT_TRUE(mesh);
    // Cancel still returns a mesh object, only without faces, and pluginId and the list are still
    // written.
    EXPECT_EQ(mesh->n_faces(), 0u);
    EXPECT_EQ(info->pluginId, 3);
    // The whole list is compared as one joined string.
    EXPECT_EQ(info->parameters.join(","), QString("1,0,0,0,0.1,0,0,0,0,1,0,1,0,0"));

    // An edit cancelled leaves mesh and list alone.
    auto model = std::make_shared<OMesh>();
    model->add_vertex(Vec3(1, 1, 1));
    const QStringList before = info->parameters;
    // stdout is captured because the cancelled edit's only sign is a printed Error line.
    testing::internal::CaptureStdout();
    // beforeExec still holds the generate-then-cancel hook, so this edit's dialog is cancelled
    // too.
    plugin.editModel(model, info);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Error\n"), std::string::npos);
    EXPECT_EQ(model->n_vertices(), 1u);
    EXPECT_EQ(info->parameters, before);
}
