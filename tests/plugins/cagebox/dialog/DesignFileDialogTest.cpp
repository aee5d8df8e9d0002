/*
 * Tests the design Save and Load of the cage dialog's tool bar. It checks which folder the file
 * dialogs start in, that a refused or missing file leaves cage, history and redo list alone, how a
 * chosen picture name maps to the design text beside it, and which files and messages Save
 * produces. Answers replaces the bar's chooseFile and showMessage hooks so no real file dialog or
 * message box opens, and records every request. Load runs on a bare CageDesign with a
 * ToolBarWidget and needs no GL; the Save fixture needs an offscreen context and a shown dialog so
 * its view has a picture.
 */
#include "plugins/cagebox/dialog/CageModelingWidget.h"

#include "support/GLRequired.h"
#include "support/LogCapture.h"
#include "support/OffscreenGL.h"

#include "plugins/cagebox/DesignFileTestSupport.h"
#include "plugins/cagebox/ManagerTestSupport.h"
#include "plugins/cagebox/core/CageModelingNode.h"
#include "plugins/cagebox/core/OperationManager.h"
#include "plugins/cagebox/designfile/DesignFile.h"
#include "plugins/cagebox/dialog/ToolBarWidget.h"
#include "plugins/scenegraph/MainRenderWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>
#include <string>

using namespace ZEL;
using namespace ZEL::CageModeling;

namespace {

// Answers the panel's file dialogs with a fixed path and keeps its
// messages.
struct Answers {
    // The lambdas capture this, so the Answers must outlive every call the bar makes through them.
    explicit Answers(ToolBarWidget& bar)
    {
        bar.chooseFile
            = [this](const QString& title, const QString& folder, const QString&, bool forSaving) {
                  titles << title;
                  folders << folder;
                  saving << forSaving;
                  return path;
              };
        bar.showMessage = [this](const QString& text) { messages << text; };
    }

    // Returned for every chooseFile call; an empty path stands for a cancelled file dialog.
    QString path;
    QStringList titles;
    QStringList folders;
    QList<bool> saving;
    QStringList messages;
};

// Adds an e record with mode 0, pick type 1 and element 0, then a mode 1 record with the height as
// z. That second record's element is the cage's face count plus 3, so 9 on the six-face box, as in
// the "e 1 1/9" lines elsewhere. replayAll then applies both at once.
void extrudeOnce(OperationManager& manager, double height)
{
    manager.addRecord(makeRecord(0, 0, 1, 0));
    manager.addRecord(makeRecord(0, 1, 1, manager.cage->n_faces() + 3, 0, 0, height));
    manager.replayAll();
}

// The folder the file dialog that opens next starts in, canonical; the
// dialog is then cancelled.
QString folderOfNextFileDialog(const std::function<void()>& ask)
{
    // Kept as a marker when no file dialog is visible as the timer fires.
    QString started = QStringLiteral("<no file dialog>");
    QTimer answer;  // goes with this function, whether a dialog opened or not
    answer.setSingleShot(true);
    // A zero-delay timer fires inside the file dialog's own event loop, once the dialog is shown.
    // The folder is made canonical so links and dots compare equal, and reject lets ask return.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                started = QFileInfo(d->directory().absolutePath()).canonicalFilePath();
                d->reject();
            }
    });
    answer.start(0);
    ask();
    return started;
}

}  // namespace

// Save and Load start in the same folder, the one designs are saved in (in
// the application folder), whatever folder the program works in: a saved
// design is where Load looks.
TEST(CageDesignFolder, SaveAndLoadStartWhereDesignsAreSaved)
{
    CageDesign d;
    ToolBarWidget bar(&d.manager);
    // No chooseFile hook is set, so the bar opens real file dialogs, and any message it shows
    // fails the test.
    bar.showMessage = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
    const QString expected = QDir::cleanPath(QCoreApplication::applicationDirPath()
                                             + QStringLiteral("/saves/polycubes"));
    EXPECT_EQ(QDir::cleanPath(DesignFile::designFolder()).toStdString(), expected.toStdString());
    // The design folder must already exist before any save.
    EXPECT_TRUE(QFileInfo(expected).isDir());

    // The working folder is restored after each run, so later tests are not affected.
    const QString kept = QDir::currentPath();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const struct {
        const char* what;
        QString workingFolder;
    } runs[] = {{"working in the application folder", QCoreApplication::applicationDirPath()},
                {"working elsewhere", elsewhere.path()}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        ASSERT_TRUE(QDir::setCurrent(run.workingFolder));
        const QString load = folderOfNextFileDialog([&] { bar.slotLoad(); });
        const QString save = folderOfNextFileDialog([&] { bar.slotSave(); });
        QDir::setCurrent(kept);
        EXPECT_EQ(load.toStdString(), QFileInfo(expected).canonicalFilePath().toStdString());
        EXPECT_EQ(save.toStdString(), load.toStdString());
    }
}

// Loading needs no view: the panel on its own, without GL.
TEST(CageDesignLoad, ARefusedFileLeavesCageHistoryAndRedoAsTheyWere)
{
    CageDesign d;
    ToolBarWidget bar(&d.manager);
    Answers answers(bar);
    // State worth protecting: one extrusion, one t step, then an undo so the redo list is not
    // empty.
    extrudeOnce(d.manager, 0.5);
    d.manager.addRecord(makeRecord(1, 0, 4, 0, 0.1, 0, 0));
    d.manager.replayAll();
    d.manager.undo();  // something to redo
    const QStringList before = d.written();
    const QMesh cage = *d.node->cage;

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Type 3 is refused by the reader, the empty file has no first line, and missing.txt does not
    // exist. Each must give exactly one message and change nothing.
    writeFile(dir.filePath("other.txt"), "3 20\n~beginInfo\n~endInfo\n");
    writeFile(dir.filePath("empty.txt"), "");
    for (const char* name : {"other.txt", "empty.txt", "missing.txt"}) {
        answers.path = dir.filePath(name);
        answers.messages.clear();
        bar.slotLoad();
        EXPECT_EQ(answers.messages.size(), 1) << name;
        EXPECT_EQ(d.written(), before) << name;
        EXPECT_FALSE(d.manager.isRedoEmpty()) << name;
        expectSameCage(cage, *d.node->cage);
    }
    EXPECT_EQ(answers.titles.last(), "Load Design");
    EXPECT_FALSE(answers.saving.last());
    // Load asks under the title Load Design, not for saving, starting in the design folder.
    EXPECT_EQ(answers.folders.last(), DesignFile::designFolder());

    // Giving up in the file dialog changes nothing and says nothing.
    answers.path.clear();
    answers.messages.clear();
    bar.slotLoad();
    EXPECT_TRUE(answers.messages.isEmpty());
    EXPECT_EQ(d.written(), before);
}

TEST(CageDesignLoad, AChosenPictureNameLoadsTheDesignBesideIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("My.Designs"));
    // Windows line ends, no line end after the last line.
    writeFile(dir.filePath("My.Designs/robot.txt"),
              "0 20\r\n~beginInfo\r\ne 0 1/0 0/0/0\r\ne 1 1/9 0/0/0.5\r\n~endInfo");

    CageDesign d;
    ToolBarWidget bar(&d.manager);
    Answers answers(bar);
    // A .png name loads robot.txt from the same folder. The dot in My.Designs shows the extension
    // is replaced in the file name only.
    answers.path = dir.filePath("My.Designs/robot.png");
    bar.slotLoad();
    EXPECT_TRUE(answers.messages.isEmpty()) << answers.messages.join("\n").toStdString();
    // The history as the manager writes it back, fields separated by spaces. The box's 6 faces
    // lose one and gain a top and 4 sides: 6 - 1 + 1 + 4 = 10.
    EXPECT_EQ(d.written(), QStringList({"0 2 20", "e 0 1 0 0 0 0", "e 1 1 9 0 0 0.5"}));
    EXPECT_EQ(d.node->cage->n_faces(), 10u);
    EXPECT_TRUE(bar.mainButtons[3]->isEnabled());  // Undo

    // Steps that do not fit the cage are loaded, left out of the cage and
    // reported.
    writeFile(dir.filePath("My.Designs/bad.txt"), "0 20\n~beginInfo\nd 1/99\n~endInfo\n");
    answers.path = dir.filePath("My.Designs/bad.txt");
    bar.slotLoad();
    ASSERT_EQ(answers.messages.size(), 1);
    // The d step on element 99 stays in the history, yet the cage remains the six-face box, and
    // one message reports it.
    EXPECT_EQ(d.manager.historySize(), 1);
    EXPECT_EQ(d.node->cage->n_faces(), 6u);
}

namespace {

class CageDesignSave : public testing::Test {
protected:
    // Makes My.Designs after the GL check, so every saved name below sits in a folder whose name
    // contains a dot.
    void SetUp() override
    {
        if (!OffscreenGL::available())
            SKIP_OR_FAIL_WITHOUT_GL("no OpenGL context available");
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("My.Designs"));
    }

    // A dialog on screen, so its view has a picture to save.
    void show(CageModelingWidget& dialog)
    {
        dialog.resize(800, 600);
        dialog.show();
        QApplication::processEvents();
    }

    QString pathOf(const char* name) const { return dir.filePath("My.Designs/" + QString(name)); }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(CageDesignSave, APictureNameWritesDesignAndPictureAndAFreshDialogLoadsIt)
{
    CageModelingWidget dialog;
    show(dialog);
    Answers answers(*dialog.toolBar);
    dialog.manager->initType = 2;
    // Type 2 and size 25 are set before newDesign, so the written first line reads "2 25".
    dialog.manager->setInitSize(25.0);
    dialog.manager->newDesign();
    extrudeOnce(*dialog.manager, 0.75);

    answers.path = pathOf("robot.png");
    {
        // Stdout must name the picture and give size = 2; the debug log must count 2 operations
        // and 0 point blocks.
        const LogCapture log("tarvo.cagebox.debug=true");
        testing::internal::CaptureStdout();
        dialog.toolBar->slotSave();
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string named = "image name " + pathOf("robot.png").toStdString() + "\n";
        EXPECT_NE(out.find(named + "size = 2\n"), std::string::npos) << out;
        EXPECT_NE(log.text().find("num of operation 2\nnum of spoints_map 0\n"), std::string::npos)
            << log.text();
    }
    EXPECT_TRUE(answers.messages.isEmpty()) << answers.messages.join("\n").toStdString();
    EXPECT_EQ(answers.titles.last(), "Save Design");
    EXPECT_TRUE(answers.saving.last());
    EXPECT_EQ(answers.folders.last(), DesignFile::designFolder());
    // The design goes to robot.txt beside the chosen picture name.
    const QByteArray text = contentsOf(pathOf("robot.txt"));
    EXPECT_TRUE(text.startsWith("2 25\n~beginInfo\ne 0 1/0 0.0000000000000000e+00/"))
        << text.constData();
    EXPECT_TRUE(text.endsWith("~endInfo\n")) << text.constData();
    const QImage picture(pathOf("robot.png"));
    EXPECT_FALSE(picture.isNull());
    // The picture is the view's image, as wide as the view.
    EXPECT_EQ(picture.width(), dialog.renderWidget->width());

    // A second dialog loading by the same picture name must rebuild identical records, cage and
    // surface, and its OK must hand over a mesh.
    CageModelingWidget fresh;
    Answers freshAnswers(*fresh.toolBar);
    freshAnswers.path = pathOf("robot.png");
    fresh.toolBar->slotLoad();
    EXPECT_TRUE(freshAnswers.messages.isEmpty());
    QStringList a, b;
    dialog.manager->writeDesignRecords(a);
    fresh.manager->writeDesignRecords(b);
    EXPECT_EQ(a, b);
    expectSameCage(*dialog.node->cage, *fresh.node->cage);
    expectSameCage(*dialog.node->surface, *fresh.node->surface);
    fresh.slotOk();
    OMesh out;
    EXPECT_TRUE(fresh.resultMesh(out));
}

TEST_F(CageDesignSave, OtherNamesWriteTheDesignOnlyAndFailuresAreReported)
{
    CageModelingWidget dialog;
    show(dialog);
    Answers answers(*dialog.toolBar);
    // plain.txt is used as given, while bare gets .txt appended. Neither name writes a picture, so
    // the folder ends up with two files.
    for (const char* name : {"plain.txt", "bare"}) {
        answers.path = pathOf(name);
        dialog.toolBar->slotSave();
    }
    EXPECT_TRUE(answers.messages.isEmpty()) << answers.messages.join("\n").toStdString();
    // An untouched dialog writes type 1, size 20 and an empty history section.
    EXPECT_EQ(contentsOf(pathOf("plain.txt")), QByteArray("1 20\n~beginInfo\n~endInfo\n"));
    EXPECT_EQ(contentsOf(pathOf("bare.txt")), QByteArray("1 20\n~beginInfo\n~endInfo\n"));
    EXPECT_EQ(QDir(dir.filePath("My.Designs")).entryList(QDir::Files).size(), 2);

    // The picture's name is taken by a folder: the design is written, the
    // picture reported.
    ASSERT_TRUE(QDir(dir.path()).mkpath("My.Designs/taken.png"));
    answers.path = pathOf("taken.png");
    dialog.toolBar->slotSave();
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages[0].contains("taken.png")) << answers.messages[0].toStdString();
    EXPECT_TRUE(contentsOf(pathOf("taken.txt")).startsWith("1 20\n"));

    // The design's name is taken by a folder: reported, and the picture
    // still written.
    ASSERT_TRUE(QDir(dir.path()).mkpath("My.Designs/held.txt"));
    answers.messages.clear();
    answers.path = pathOf("held.png");
    dialog.toolBar->slotSave();
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages[0].contains("held.txt")) << answers.messages[0].toStdString();
    // Although held.txt failed, the picture held.png was still written.
    EXPECT_FALSE(QImage(pathOf("held.png")).isNull());

    // Giving up in the file dialog writes nothing.
    answers.messages.clear();
    // An empty path writes nothing and reports nothing.
    answers.path.clear();
    dialog.toolBar->slotSave();
    EXPECT_TRUE(answers.messages.isEmpty());
}
