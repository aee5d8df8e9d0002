#include "app/shell/MainWindow.h"

#include "ShellTestSupport.h"
#include "support/BrowserStandIn.h"
#include "support/LogCapture.h"
#include "support/MessageRecorder.h"
#include "support/TerminalCapture.h"
#include "support/TestPaths.h"

#include "app/editing/ModelImporter.h"
#include "app/editing/OperationManager.h"
#include "app/model/Model3D.h"
#include "app/online/ServiceAddresses.h"
#include "app/online/ServicePaths.h"
#include "app/shell/AutoSaveRing.h"
#include "app/shell/ColorAction.h"
#include "app/shell/ColorDialog.h"
#include "app/shell/FileDialogs.h"
#include "app/shell/OptionsDialog.h"
#include "app/shell/QMessageDialog.h"
#include "app/shell/SceneSetup.h"
#include "app/shell/ThemedMessageSink.h"
#include "app/shell/WarehouseToolBox.h"
#include "app/view/ModelScene.h"
#include "common/messages/MessageSink.h"
#include "common/meshfile/ReadProblem.h"
#include "common/view/Camera.h"
#include "common/view/RenderWidget.h"
#include "support/WrittenFile.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>

using namespace ZEL;

namespace {

// A flat grid of 2 x n x n triangles.
std::shared_ptr<OMesh> gridMesh(int n)
{
    auto mesh = std::make_shared<OMesh>();
    std::vector<OMesh::VertexHandle> v;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            v.push_back(mesh->add_vertex(Vec3(x, y, 0)));
    auto at = [&](int x, int y) { return v[size_t(y * (n + 1) + x)]; };
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            mesh->add_face(at(x, y), at(x + 1, y), at(x + 1, y + 1));
            mesh->add_face(at(x, y), at(x + 1, y + 1), at(x, y + 1));
        }
    }
    return mesh;
}

// The model count stored in a project file (after its 80-byte header).
int projectModelCount(const QString& path)
{
    const QByteArray data = readTestFile(path, "<missing>");
    if (data.size() < 84 || !data.startsWith("Export By TARVO!"))
        return -1;
    qint32 n = 0;
    memcpy(&n, data.constData() + 80, 4);
    return n;
}

QMessageDialog* visibleMessageBox(const QString& text)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageDialog*>(w);
        if (box && box->isVisible() && (text.isEmpty() || box->messageLabel()->text() == text))
            return box;
    }
    return nullptr;
}

// Runs action on the message box showing text (any box for an empty text)
// as soon as it is open; gives up after two seconds.
void whenShown(const QString& text, std::function<void(QMessageDialog*)> action, int tries = 200)
{
    QTimer::singleShot(tries == 200 ? 0 : 10, [text, action, tries] {
        if (QMessageDialog* box = visibleMessageBox(text)) {
            action(box);
            return;
        }
        if (tries > 0)
            whenShown(text, action, tries - 1);
        else
            ADD_FAILURE() << "no message box showed " << text.toStdString();
    });
}

QPushButton* buttonNamed(QMessageDialog* box, const QString& text)
{
    for (QPushButton* b : box->buttons) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

const QString kClosePrompt =
    QStringLiteral("Do you want to save  Models before closing the window?");

// A scene with its operation manager and a main window around it, without
// a login (the ring lives in the "admin" folder), with an empty ring and
// scripted file dialogs.
class MainWindowFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ringDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                  + QStringLiteral("/TARVO/Warehouse/admin/autosave/");
        QDir(ringDir).removeRecursively();
        scene = std::make_unique<ModelScene>();
        setUpModelScene(scene.get());
        window = std::make_unique<MainWindow>(scene.get());
        scene->mainWindow = window.get();
        FileDialogs::setSaveChooser([this](QWidget*, const QString& caption, const QString& dir,
                                           const QString& filter, QString* selectedFilter) {
            saveRequests << QStringList{caption, dir, filter};
            *selectedFilter = saveFilter;
            return saveAnswer;
        });
        FileDialogs::setOpenChooser([this](QWidget*, const QString& caption, const QString& dir,
                                           const QString& filter) {
            openRequests << QStringList{caption, dir, filter};
            return openAnswer;
        });
        work = TestPaths::freshDir();
    }

    void TearDown() override
    {
        FileDialogs::setSaveChooser(FileDialogs::SaveChooser());
        FileDialogs::setOpenChooser(FileDialogs::Chooser());
        window.reset();
        scene.reset();
        QDir(ringDir).removeRecursively();
    }

    OperationManager* manager() const { return scene->operationManager.get(); }

    Model3D* addModel(std::shared_ptr<OMesh> mesh = triangleMesh())
    {
        return scene->createModel(mesh);
    }

    QList<Model3D*> importedModels() const
    {
        return manager()->importer ? manager()->importer->getModels() : QList<Model3D*>();
    }

    // A project file of n one-triangle models, written through the
    // manager; the models are then removed from view again.
    QString projectWith(int n, const QString& path)
    {
        QList<Model3D*> made;
        for (int i = 0; i < n; ++i)
            made << addModel();
        EXPECT_TRUE(manager()->slot_save_file(path, 0));
        for (Model3D* m : made)
            m->setVisible(false);
        return path;
    }

    bool sendClose()
    {
        QCloseEvent event;
        QCoreApplication::sendEvent(window.get(), &event);
        return event.isAccepted();
    }

    QString ringFile(int slot) const
    {
        const QStringList names =
            QDir(ringDir).entryList({QString::number(slot) + QStringLiteral("_*.tvm")}, QDir::Files);
        return names.size() == 1 ? ringDir + names.first() : QString();
    }

    QString ringDir;
    QString work;
    std::unique_ptr<ModelScene> scene;
    std::unique_ptr<MainWindow> window;
    QString saveAnswer;
    // The filter the scripted save dialog reports as chosen.
    QString saveFilter;
    QString openAnswer;
    QList<QStringList> saveRequests;
    QList<QStringList> openRequests;
};

// --- auto-save ring ---

TEST_F(MainWindowFilesTest, FirstAutoSaveWritesSlotOneAndGrowsTheInterval)
{
    Model3D* model = addModel(gridMesh(100));  // 20000 faces
    ASSERT_EQ(model->faceCount(), 20000);
    const Vec3 before = model->translation;

    const QDateTime start = QDateTime::currentDateTime();
    window->autoSave();
    const QDateTime end = QDateTime::currentDateTime();

    const QString saved = ringFile(1);
    ASSERT_FALSE(saved.isEmpty());
    const QString name = QFileInfo(saved).fileName();
    EXPECT_TRUE(name == AutoSaveRing::fileName(1, start) || name == AutoSaveRing::fileName(1, end))
        << name.toStdString();
    EXPECT_EQ(readTestFile(ringDir + QStringLiteral("current_index.txt"), "<missing>"), QByteArray("1"));
    EXPECT_EQ(projectModelCount(saved), 1);
    // The live model is not touched by the save.
    EXPECT_EQ(model->translation, before);

    auto* timer = window->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 540000);
    EXPECT_TRUE(timer->isActive());

    // autoSave(false) does nothing.
    model->translation = Vec3(1.0, 2.0, 3.0);
    window->autoSave(false);
    EXPECT_EQ(readTestFile(ringDir + QStringLiteral("current_index.txt"), "<missing>"), QByteArray("1"));
}

TEST_F(MainWindowFilesTest, UnchangedSceneIsNotSavedAgain)
{
    // An idle, empty run leaves an earlier run's ring alone.
    QDir().mkpath(ringDir);
    QFile index(ringDir + QStringLiteral("current_index.txt"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("9");
    index.close();
    window->autoSave();
    window->autoSave();
    EXPECT_EQ(readTestFile(ringDir + QStringLiteral("current_index.txt"), "<missing>"), QByteArray("9"));
    EXPECT_TRUE(AutoSaveRing(ringDir).entries().isEmpty());
    EXPECT_EQ(window->findChild<QTimer*>()->interval(), 300000);

    // A model arrives: saved into slot 0 after 9; then nothing while idle.
    Model3D* model = addModel();
    window->autoSave();
    EXPECT_FALSE(ringFile(0).isEmpty());
    window->autoSave();
    EXPECT_EQ(readTestFile(ringDir + QStringLiteral("current_index.txt"), "<missing>"), QByteArray("0"));
    EXPECT_EQ(AutoSaveRing(ringDir).entries().size(), 1);

    // An undoable edit changes the scene: the next slot is written.
    model->setSelected(true);
    manager()->selectedModels();
    window->holeAction()->setEnabled(true);
    window->holeAction()->trigger();
    window->autoSave();
    EXPECT_EQ(readTestFile(ringDir + QStringLiteral("current_index.txt"), "<missing>"), QByteArray("1"));

    // Undo is a change too.
    manager()->undo();
    window->autoSave();
    EXPECT_EQ(readTestFile(ringDir + QStringLiteral("current_index.txt"), "<missing>"), QByteArray("2"));
    EXPECT_EQ(AutoSaveRing(ringDir).entries().size(), 3);
}

TEST_F(MainWindowFilesTest, FailedAutoSaveKeepsThePreviousSlotAndIsReported)
{
    QDir().mkpath(ringDir);
    QFile index(ringDir + QStringLiteral("current_index.txt"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("0");
    index.close();
    const QString previous = ringDir + QStringLiteral("1_2020_01_01_00_00.tvm");
    QFile old(previous);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous work");
    old.close();
    addModel();

    // Folders where this minute's and the next minute's slot-1 files
    // belong make the project writer fail.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList blockers;
    for (int m = 0; m < 3; ++m) {
        blockers << ringDir + AutoSaveRing::fileName(1, now.addSecs(60 * m));
        ASSERT_TRUE(QDir().mkpath(blockers.last()));
    }

    window->autoSave();
    EXPECT_EQ(readTestFile(previous, "<missing>"), QByteArray("previous work"));
    EXPECT_EQ(readTestFile(ringDir + QStringLiteral("current_index.txt"), "<missing>"), QByteArray("0"));
    // The failure is reported once, without a modal loop, however often
    // it happens.
    QList<QMessageDialog*> reports = window->findChildren<QMessageDialog*>(
        QStringLiteral("AutoSaveFailed"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.first()->isVisible());
    EXPECT_TRUE(reports.first()->messageLabel()->text().contains(QStringLiteral("1_")));
    window->autoSave();
    EXPECT_EQ(window->findChildren<QMessageDialog*>(QStringLiteral("AutoSaveFailed")).size(), 1);

    // Once the folder is writable again the same scene is saved after all.
    for (const QString& b : blockers)
        QDir(b).removeRecursively();
    window->autoSave();
    EXPECT_EQ(readTestFile(ringDir + QStringLiteral("current_index.txt"), "<missing>"), QByteArray("1"));
    EXPECT_FALSE(QFile::exists(previous));
    EXPECT_EQ(projectModelCount(ringFile(1)), 1);
}

TEST_F(MainWindowFilesTest, RestoreMenuListsTheRingNewestFirstAndEachEntryOpensItsOwnFile)
{
    window->slotShowFileMenu();
    EXPECT_FALSE(window->autoSaveEntries()->isEnabled());
    EXPECT_TRUE(window->autoSaveEntries()->actions().isEmpty());

    // A file of the ring's pattern whose name has too few parts makes no
    // entry, yet the menu is enabled (empty).
    QDir().mkpath(ringDir);
    projectWith(1, ringDir + QStringLiteral("3_notes.tvm"));
    window->slotShowFileMenu();
    EXPECT_TRUE(window->autoSaveEntries()->isEnabled());
    EXPECT_TRUE(window->autoSaveEntries()->actions().isEmpty());

    // Two files of slot 3 (one of them left over), one of slot 7, and
    // files that are not the ring's.
    const QString newer = projectWith(2, ringDir + QStringLiteral("3_2019_05_20_11_45.tvm"));
    const QString older = projectWith(1, ringDir + QStringLiteral("3_2019_05_20_10_30.tvm"));
    const QString other = projectWith(3, ringDir + QStringLiteral("7_2018_12_31_23_05.tvm"));
    const QDateTime now = QDateTime::currentDateTime();
    const QList<QPair<QString, int>> ages = {{newer, 10}, {older, 300}, {other, 100}};
    for (const auto& age : ages) {
        QFile file(age.first);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(now.addSecs(-age.second), QFileDevice::FileModificationTime));
    }

    window->slotShowFileMenu();
    QMenu* menu = window->autoSaveEntries();
    EXPECT_TRUE(menu->isEnabled());
    const QList<QAction*> entries = menu->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(0)->text(), QStringLiteral("2019year05month20day11:45"));
    EXPECT_EQ(entries.at(1)->text(), QStringLiteral("2018year12month31day23:05"));
    EXPECT_EQ(entries.at(2)->text(), QStringLiteral("2019year05month20day10:30"));
    EXPECT_EQ(entries.at(0)->property("index").toInt(), 3);
    EXPECT_EQ(entries.at(2)->property("index").toInt(), 3);

    // The older file of slot 3 opens itself, not its newer namesake.
    entries.at(2)->trigger();
    EXPECT_EQ(manager()->state, OperationManager::ImportPlacement);
    EXPECT_EQ(importedModels().size(), 1);
    entries.at(0)->trigger();
    EXPECT_EQ(importedModels().size(), 2);
    entries.at(1)->trigger();
    EXPECT_EQ(importedModels().size(), 3);

    // The menu is rebuilt each time, not appended to.
    window->slotShowFileMenu();
    EXPECT_EQ(window->autoSaveEntries()->actions().size(), 3);
}

// With no auto-saved file, the File panel's "auto saved" entry opens
// nothing, by a click on it or on its arrow, and the next click goes where
// it is aimed: here Help, whose menu opens at once. The clicks go through
// the window system's path, where an open popup takes them.
TEST_F(MainWindowFilesTest, AnEmptyRestoreMenuOpensNothingAndLetsTheNextClickThrough)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "showing the main window needs a display (Xvfb)";
    window->resize(1100, 700);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QToolButton* autoSaved = nullptr;
    QToolButton* help = nullptr;
    for (QToolButton* b : window->filePanelColumn()->findChildren<QToolButton*>()) {
        if (b->text() == QStringLiteral("auto saved"))
            autoSaved = b;
        if (b->text() == QStringLiteral("Help"))
            help = b;
    }
    ASSERT_TRUE(autoSaved && help);
    QWindow* handle = window->windowHandle();
    const auto at = [this](QWidget* w, QPoint p) { return w->mapTo(window.get(), p); };

    const struct {
        const char* what;
        bool arrow;
    } ways[] = {{"a click on the entry", false}, {"a press on its arrow", true}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        window->slotShowFileMenu();
        ASSERT_TRUE(autoSaved->isVisible());
        ASSERT_TRUE(window->autoSaveEntries()->actions().isEmpty());
        // The arrow opens the menu in a loop of its own; should it stay
        // open, this guard ends it rather than letting the test hang.
        bool held = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                held = true;
                popup->close();
            }
        });
        guard.start(5000);
        const QPoint target = way.arrow ? at(autoSaved, QPoint(autoSaved->width() - 3,
                                                                autoSaved->height() / 2))
                                        : at(autoSaved, QPoint(8, autoSaved->height() / 2));
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, target);
        QTest::qWaitFor([&] { return held || !QApplication::activePopupWidget(); }, 5000);
        guard.stop();
        EXPECT_FALSE(held) << "the empty menu held the mouse";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier,
                          at(help, QPoint(8, help->height() / 2)));
        EXPECT_TRUE(window->helpMenu()->isVisible());
        EXPECT_EQ(QApplication::activePopupWidget(), window->helpMenu());
        window->helpMenu()->close();
        QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 5000);
    }

    // With an entry the menu opens as before.
    QDir().mkpath(ringDir);
    projectWith(1, ringDir + QStringLiteral("1_2019_05_20_11_45.tvm"));
    window->slotShowFileMenu();
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier,
                      at(autoSaved, QPoint(8, autoSaved->height() / 2)));
    QTest::qWait(0);
    EXPECT_TRUE(window->autoSaveEntries()->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), window->autoSaveEntries());
    window->autoSaveEntries()->close();
}

struct DropOutcome {
    bool entered = false;
    bool dropped = false;
};

DropOutcome dragAndDrop(QWidget* target, const QList<QUrl>& urls, bool asUriList = true)
{
    QMimeData mime;
    if (asUriList)
        mime.setUrls(urls);
    else
        mime.setText(urls.value(0).toString());
    DropOutcome out;
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(target, &enter);
    out.entered = enter.isAccepted();
    if (out.entered) {
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QCoreApplication::sendEvent(target, &drop);
        out.dropped = drop.isAccepted();
    }
    return out;
}

// Every way a file comes in starts an interactive import: the new models
// stay unseen until the pointer moves over the view, then follow it until a
// click places them.
TEST_F(MainWindowFilesTest, OpenedFilesAppearWithThePointerOverTheView)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "showing the main window needs a display (Xvfb)";
    QDir().mkpath(ringDir);
    const QString restored = projectWith(2, ringDir + QStringLiteral("1_2019_05_20_11_45.tvm"));
    const QString cube = work + QStringLiteral("/cube.stl");
    ASSERT_TRUE(QFile::copy(TestPaths::data(QStringLiteral("meshes/cube_ascii.stl")), cube));
    window->resize(1100, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* warehouse = window->findChild<WarehouseToolBox*>();
    ASSERT_NE(warehouse, nullptr);

    struct Way {
        const char* name;
        int models;
        std::function<void()> open;
    };
    const Way ways[] = {
        {"import dialog", 1,
         [&] {
             openAnswer = cube;
             window->slotOpenFileDialog();
         }},
        {"drop", 1, [&] { dragAndDrop(window.get(), {QUrl::fromLocalFile(cube)}); }},
        {"warehouse", 1, [&] { emit warehouse->openModel(cube); }},
        {"restore menu", 2,
         [&] {
             window->slotShowFileMenu();
             ASSERT_EQ(window->autoSaveEntries()->actions().size(), 1);
             window->autoSaveEntries()->actions().first()->trigger();
         }},
    };
    for (const Way& way : ways) {
        way.open();
        const QList<Model3D*> opened = importedModels();
        ASSERT_EQ(opened.size(), way.models) << way.name;
        EXPECT_EQ(manager()->state, OperationManager::ImportPlacement) << way.name;
        for (Model3D* m : opened)
            EXPECT_FALSE(m->isVisible()) << way.name;
        manager()->mouseMove(300, 300);
        for (Model3D* m : opened)
            EXPECT_TRUE(m->isVisible()) << way.name;
        manager()->mouseRelease(300, 300, 0, 0);
        EXPECT_NE(manager()->state, OperationManager::ImportPlacement) << way.name;
    }
}

// --- drag and drop ---

const char kOneTriangleStl[] =
    "solid one\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
    "   vertex 0 1 0\n  endloop\n endfacet\nendsolid one\n";

TEST_F(MainWindowFilesTest, DroppedModelFilesWithOddNamesOpenThroughTheManager)
{
    const QStringList names = {
        QStringLiteral("plain.stl"),
        QStringLiteral("with space #1 %41 &?.stl"),
        QStringLiteral("ünïcødé 模型.stl"),
        QStringLiteral("dots.in.name.obj"),
        QStringLiteral(".stl"),
    };
    for (const QString& name : names) {
        const QString path = work + QLatin1Char('/') + name;
        const QString source = name.endsWith(QLatin1String("obj"))
                                   ? TestPaths::data(QStringLiteral("meshes/cube_quads.obj"))
                                   : TestPaths::data(QStringLiteral("meshes/cube_ascii.stl"));
        ASSERT_TRUE(QFile::copy(source, path)) << name.toStdString();

        const DropOutcome out = dragAndDrop(window.get(), {QUrl::fromLocalFile(path)});
        EXPECT_TRUE(out.entered) << name.toStdString();
        EXPECT_TRUE(out.dropped) << name.toStdString();
        const QList<Model3D*> models = importedModels();
        ASSERT_EQ(models.size(), 1) << name.toStdString();
        // Dropped models come in grey and follow the mouse until placed.
        EXPECT_NEAR(models.first()->getColor().raw(0), 150.0 / 255.0, 1e-9);
        EXPECT_EQ(manager()->state, OperationManager::ImportPlacement);
        manager()->mouseRelease(0, 0, 0, 0);
    }

    // A project file brings all of its models.
    for (Model3D* m : scene->getModels(false))
        m->setVisible(false);
    const QString project = projectWith(2, work + QStringLiteral("/two models.tvm"));
    EXPECT_TRUE(dragAndDrop(window.get(), {QUrl::fromLocalFile(project)}).dropped);
    EXPECT_EQ(importedModels().size(), 2);
}

// A file that cannot be opened says which file and why, whichever way it
// came in; a project read only in part says so too.
TEST_F(MainWindowFilesTest, FilesThatCannotBeOpenedAreReportedWithTheirReason)
{
    auto put = [this](const QString& name, const QByteArray& bytes) {
        const QString path = work + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return path;
    };
    auto report = [this]() -> QString {
        QCoreApplication::processEvents();
        QMessageDialog* box = window->findChild<QMessageDialog*>(QStringLiteral("FileProblem"));
        if (!box || !box->isVisible())
            return QString();
        const QString text = box->messageLabel()->text();
        box->close();
        QCoreApplication::processEvents();
        return text;
    };
    const QString empty = put(QStringLiteral("empty.stl"), QByteArray());
    const QString noise = put(QStringLiteral("noise.stl"), QByteArray(3000, '\x9c'));
    const QString points = put(QStringLiteral("points.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\n");
    const QString cut = put(QStringLiteral("cut.stl"), QByteArray(kOneTriangleStl).left(60));

    struct Way {
        const char* name;
        std::function<void(const QString&)> open;
    };
    const Way ways[] = {
        {"import", [this](const QString& path) { manager()->slotOpenFile(path, Qt::white, 0); }},
        {"command line", [this](const QString& path) { manager()->slotOpenFile(path, Qt::white, 1); }},
        {"drop", [this](const QString& path) { dragAndDrop(window.get(), {QUrl::fromLocalFile(path)}); }},
    };
    const struct {
        QString path;
        ReadProblem::Kind problem;
    } files[] = {{empty, ReadProblem::Empty},
                 {noise, ReadProblem::Damaged},
                 {points, ReadProblem::NoFaces},
                 {cut, ReadProblem::Damaged}};
    for (const Way& way : ways) {
        for (const auto& file : files) {
            SCOPED_TRACE(std::string(way.name) + " " + file.path.toStdString());
            way.open(file.path);
            const QString text = report();
            EXPECT_TRUE(text.contains(QFileInfo(file.path).fileName())) << text.toStdString();
            EXPECT_TRUE(text.contains(ReadProblem::text(file.problem))) << text.toStdString();
            EXPECT_TRUE(importedModels().isEmpty());
        }
    }

    // A good file says nothing; a project with a damaged model keeps the
    // rest and says that part was left out.
    manager()->slotOpenFile(TestPaths::data(QStringLiteral("meshes/cube_ascii.stl")), Qt::white, 1);
    EXPECT_TRUE(report().isEmpty());
    for (Model3D* m : scene->getModels(false))
        m->setVisible(false);
    const QString project = projectWith(2, work + QStringLiteral("/two.tvm"));
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The second record's first coordinate (after its index, colour,
    // solidity and counts) becomes NaN.
    const int record = 84 + 4 + 8 * 4 + 8 + 3 * 3 * 8 + 3 * 4;
    const int firstX = record + 4 + 8 * 4 + 8;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(bytes.data() + firstX, &nan, 8);
    file.seek(0);
    file.write(bytes);
    file.close();
    manager()->slotOpenFile(project, Qt::white, 0);
    EXPECT_EQ(importedModels().size(), 1);
    const QString text = report();
    EXPECT_TRUE(text.contains(ReadProblem::text(ReadProblem::PartlyRead))) << text.toStdString();
}

// A box's text reaches the terminal only through the log category
// tarvo.messages, which is off by default: the window's own reports (a file
// that cannot be opened, a failed auto-save) and the themed boxes and
// questions that the libraries below the shell show.
TEST_F(MainWindowFilesTest, BoxTextsReachTheTerminalOnlyThroughTheMessagesCategory)
{
    const QString empty = work + QStringLiteral("/empty.stl");
    ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
    QDir().mkpath(ringDir);
    addModel();
    installThemedMessageSink();
    // Each shows its box, takes the text and closes it again.
    auto closeNamed = [this](const QString& name) {
        QCoreApplication::processEvents();
        QMessageDialog* box = window->findChild<QMessageDialog*>(name);
        if (!box || !box->isVisible())
            return QString();
        const QString text = box->messageLabel()->text();
        box->close();
        runDeferredDeletes();
        return text;
    };
    const struct {
        const char* what;
        std::function<QString()> show;
    } boxes[] = {
        {"file that cannot be opened",
         [&] {
             manager()->slotOpenFile(empty, Qt::white, 0);
             return closeNamed(QStringLiteral("FileProblem"));
         }},
        {"failed auto-save",
         [&] {
             // Folders where this minute's and the next minutes' files
             // belong make the project writer fail.
             QStringList blockers;
             const QDateTime now = QDateTime::currentDateTime();
             for (int m = 0; m < 3; ++m) {
                 blockers << ringDir + AutoSaveRing::fileName(1, now.addSecs(60 * m));
                 QDir().mkpath(blockers.last());
             }
             window->autoSave();
             for (const QString& b : blockers)
                 QDir(b).removeRecursively();
             return closeNamed(QStringLiteral("AutoSaveFailed"));
         }},
        {"themed message",
         [] {
             const QString text = QStringLiteral("The settings could not be saved.");
             QString shown;
             whenShown(text, [&shown](QMessageDialog* box) {
                 shown = box->messageLabel()->text();
                 box->buttons.first()->click();
             });
             MessageSink::show(QStringLiteral("Hint"), text);
             runDeferredDeletes();
             return shown;
         }},
        {"themed question",
         [] {
             const QString text = QStringLiteral("Delete the design and its files?");
             QString shown;
             whenShown(text, [&shown](QMessageDialog* box) {
                 shown = box->messageLabel()->text();
                 box->buttons.first()->click();
             });
             MessageSink::ask(QStringLiteral("TARVO"), text);
             runDeferredDeletes();
             return shown;
         }},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.what);
        {
            const TerminalCapture terminal;
            const QString text = box.show();
            ASSERT_FALSE(text.isEmpty()) << "no box shown";
            EXPECT_FALSE(terminal.text().contains(text.section(QLatin1Char('\n'), 0, 0)))
                << terminal.text().toStdString();
        }
        const LogCapture log("tarvo.messages.info=true");
        const QString text = box.show();
        EXPECT_TRUE(QString::fromStdString(log.text()).contains(text)) << log.text();
    }
    MessageSink::setHandler(nullptr);
    MessageSink::setAsker(nullptr);
}

TEST_F(MainWindowFilesTest, TheFirstModelUrlOfADropCountsAndOnlyExactSuffixes)
{
    const QString one = work + QStringLiteral("/one.stl");
    QFile file(one);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kOneTriangleStl);
    file.close();
    const QString cube = work + QStringLiteral("/cube.stl");
    ASSERT_TRUE(QFile::copy(TestPaths::data(QStringLiteral("meshes/cube_ascii.stl")), cube));

    // Several files: only the first opens.
    EXPECT_TRUE(
        dragAndDrop(window.get(), {QUrl::fromLocalFile(one), QUrl::fromLocalFile(cube)}).dropped);
    ASSERT_EQ(importedModels().size(), 1);
    EXPECT_EQ(importedModels().first()->faceCount(), 1);
    manager()->mouseRelease(0, 0, 0, 0);

    // A first URL that is no model file is passed over for the next one.
    EXPECT_TRUE(dragAndDrop(window.get(), {QUrl::fromLocalFile(work + QStringLiteral("/notes.txt")),
                                           QUrl::fromLocalFile(cube)})
                    .dropped);
    ASSERT_EQ(importedModels().size(), 1);
    EXPECT_EQ(importedModels().first()->faceCount(), 12);
    manager()->mouseRelease(0, 0, 0, 0);
    const int modelsBefore = scene->getModels(false).size();

    struct Refused {
        QList<QUrl> urls;
        const char* why;
    };
    const QString upper = work + QStringLiteral("/upper.STL");
    QFile::copy(cube, upper);
    const QList<Refused> refused = {
        {{QUrl::fromLocalFile(upper)}, "upper-case suffix"},
        {{QUrl::fromLocalFile(work + QStringLiteral("/model.stl.zip"))}, "other suffix"},
        {{QUrl::fromLocalFile(work + QStringLiteral("/stl"))}, "no suffix"},
        {{QUrl::fromLocalFile(work + QStringLiteral("/model.stlb"))}, "stlb is not dropped"},
        {{QUrl::fromLocalFile(work + QStringLiteral("/notes.txt"))}, "no model file at all"},
        {{QUrl(QStringLiteral("http://example.com/remote.stl"))}, "not a local file"},
        {{}, "no files"},
    };
    for (const Refused& r : refused) {
        const DropOutcome out = dragAndDrop(window.get(), r.urls);
        EXPECT_FALSE(out.entered) << r.why;
    }
    // Plain text that looks like a path is no file drop.
    EXPECT_FALSE(dragAndDrop(window.get(), {QUrl::fromLocalFile(cube)}, false).entered);

    // A drop that arrives without an accepted enter is checked as well.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(upper)});
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QCoreApplication::sendEvent(window.get(), &drop);
    EXPECT_FALSE(drop.isAccepted());

    EXPECT_EQ(manager()->importer, nullptr);
    EXPECT_EQ(scene->getModels(false).size(), modelsBefore);
}

// --- closing ---

TEST_F(MainWindowFilesTest, EmptySceneClosesWithoutAQuestion)
{
    EXPECT_TRUE(sendClose());
    EXPECT_TRUE(saveRequests.isEmpty());
}

TEST_F(MainWindowFilesTest, CloseQuestionTextAndButtons)
{
    addModel();
    QStringList texts;
    QStringList names;
    QString title;
    whenShown(kClosePrompt, [&](QMessageDialog* box) {
        for (QPushButton* b : box->buttons) {
            texts << b->text();
            names << b->objectName();
        }
        title = box->findChild<QLabel*>(QStringLiteral("TitleLabel"))->text();
        buttonNamed(box, QStringLiteral("Cancel"))->click();
    });
    EXPECT_FALSE(sendClose());
    EXPECT_EQ(title, QStringLiteral("Hint"));
    EXPECT_EQ(texts, (QStringList{"Cancel", "Yes", "No"}));
    EXPECT_EQ(names, (QStringList{"DEFAULT", "OK", "CANCEL"}));
}

TEST_F(MainWindowFilesTest, CloseQuestionAnswers)
{
    addModel();
    addModel();
    struct Case {
        const char* name;
        std::function<void(QMessageDialog*)> answer;
        QString chosenFile;  // the export dialog's answer
        bool closes;
        bool saved;
    };
    const QString target = work + QStringLiteral("/closing.tvm");
    const QString unwritable = work + QStringLiteral("/no such folder/closing.tvm");
    auto click = [](const char* text) {
        return [text](QMessageDialog* box) { buttonNamed(box, QString::fromUtf8(text))->click(); };
    };
    const QList<Case> cases = {
        {"Cancel", click("Cancel"), QString(), false, false},
        {"No", click("No"), QString(), true, false},
        {"Yes, export cancelled", click("Yes"), QString(), false, false},
        {"Yes, file chosen", click("Yes"), target, true, true},
        {"Escape", [](QMessageDialog* box) { QTest::keyClick(box, Qt::Key_Escape); }, QString(),
         false, false},
        // Enter answers nothing (no button is the default): the question
        // stays until a click.
        {"Enter, then Cancel",
         [](QMessageDialog* box) {
             QTest::keyClick(box, Qt::Key_Return);
             EXPECT_TRUE(box->isVisible());
             buttonNamed(box, QStringLiteral("Cancel"))->click();
         },
         target, false, false},
        {"title-bar close",
         [](QMessageDialog* box) {
             box->findChild<QPushButton*>(QStringLiteral("CLOSE"))->click();
         },
         QString(), false, false},
    };
    for (const Case& c : cases) {
        QFile::remove(target);
        saveRequests.clear();
        saveAnswer = c.chosenFile;
        whenShown(kClosePrompt, c.answer);
        EXPECT_EQ(sendClose(), c.closes) << c.name;
        EXPECT_EQ(QFile::exists(target), c.saved) << c.name;
        if (c.saved) {
            EXPECT_EQ(projectModelCount(target), 2) << c.name;
        }
        // Only "Yes" asks for a file.
        EXPECT_EQ(saveRequests.size(), QString::fromUtf8(c.name).startsWith("Yes") ? 1 : 0)
            << c.name;
        EXPECT_EQ(visibleMessageBox(QString()), nullptr) << c.name;
    }

    // A save that fails is reported and the window stays.
    saveAnswer = unwritable;
    bool reported = false;
    whenShown(kClosePrompt, [&](QMessageDialog* box) {
        whenShown(QStringLiteral("The models could not be saved to %1.")
                      .arg(QDir::toNativeSeparators(unwritable)),
                  [&](QMessageDialog* report) {
                      reported = true;
                      report->buttons.first()->click();
                  });
        buttonNamed(box, QStringLiteral("Yes"))->click();
    });
    EXPECT_FALSE(sendClose());
    EXPECT_TRUE(reported);
}

// Saving does not spare the question: with models present every close asks,
// also right after the whole scene went into a project file, and after the
// close question's own save.
TEST_F(MainWindowFilesTest, CloseAsksWhileModelsArePresentAlsoAfterASave)
{
    addModel();
    addModel();
    // Closes the window, answering a close question with button; returns
    // whether the window closed and sets *asked when the question came.
    auto closeAnswering = [this](const QString& button, bool* asked) {
        *asked = false;
        whenShown(kClosePrompt, [button, asked](QMessageDialog* box) {
            *asked = true;
            buttonNamed(box, button)->click();
        });
        return sendClose();
    };
    bool asked = false;

    saveAnswer = work + QStringLiteral("/scene.tvm");
    window->slotSaveFileDialog();
    ASSERT_EQ(projectModelCount(saveAnswer), 2);
    EXPECT_FALSE(closeAnswering(QStringLiteral("Cancel"), &asked)) << "saved, unchanged";
    EXPECT_TRUE(asked) << "saved, unchanged";

    saveAnswer = work + QStringLiteral("/closing.tvm");
    EXPECT_TRUE(closeAnswering(QStringLiteral("Yes"), &asked));
    EXPECT_TRUE(asked);
    EXPECT_EQ(projectModelCount(saveAnswer), 2);
    EXPECT_FALSE(closeAnswering(QStringLiteral("Cancel"), &asked)) << "saved while closing";
    EXPECT_TRUE(asked) << "saved while closing";
}

// --- import and export ---

TEST_F(MainWindowFilesTest, ImportDialogOpensTheChosenFileInWhite)
{
    QSignalSpy buttonClicked(manager(), &OperationManager::signalButtonClicked);
    const QString documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);

    // Cancelled: nothing happens.
    window->slotOpenFileDialog();
    ASSERT_EQ(openRequests.size(), 1);
    EXPECT_EQ(openRequests.at(0),
              (QStringList{"Import Model...", documents, "3d model (*tvm *stl *stlb *obj)"}));
    EXPECT_EQ(manager()->importer, nullptr);
    ASSERT_GE(buttonClicked.size(), 1);
    EXPECT_FALSE(buttonClicked.first().at(0).toBool());

    const QString sub = work + QStringLiteral("/models");
    QDir().mkpath(sub);
    openAnswer = sub + QStringLiteral("/cube.stl");
    ASSERT_TRUE(QFile::copy(TestPaths::data(QStringLiteral("meshes/cube_ascii.stl")), openAnswer));
    window->slotOpenFileDialog();
    ASSERT_EQ(importedModels().size(), 1);
    EXPECT_NEAR(importedModels().first()->getColor().raw(1), 1.0, 1e-9);
    EXPECT_EQ(manager()->state, OperationManager::ImportPlacement);
    // The next dialog starts in the file's folder.
    manager()->mouseRelease(0, 0, 0, 0);
    openAnswer.clear();
    window->slotOpenFileDialog();
    EXPECT_EQ(openRequests.last().at(1), sub);
}

TEST_F(MainWindowFilesTest, ExportAsksOnlyWhenItMatters)
{
    // No models: a hint, and no file dialog.
    bool hinted = false;
    whenShown(QStringLiteral("Please Load Models..."), [&](QMessageDialog* box) {
        hinted = true;
        QStringList names;
        for (QPushButton* b : box->buttons)
            names << b->text() + QLatin1Char('/') + b->objectName();
        EXPECT_EQ(names, (QStringList{"OK/OK", "Cancel/CANCEL"}));
        buttonNamed(box, QStringLiteral("OK"))->click();
    });
    window->slotSaveFileDialog();
    EXPECT_TRUE(hinted);
    EXPECT_TRUE(saveRequests.isEmpty());

    // Models, none selected: all are saved at once.
    Model3D* a = addModel();
    addModel();
    const QString sub = work + QStringLiteral("/exports");
    QDir().mkpath(sub);
    saveAnswer = sub + QStringLiteral("/all.tvm");
    window->slotSaveFileDialog();
    ASSERT_EQ(saveRequests.size(), 1);
    EXPECT_EQ(saveRequests.at(0).at(0), QStringLiteral("Export Model..."));
    EXPECT_EQ(saveRequests.at(0).at(2),
              QStringLiteral("TVM Files (*.tvm);;OBJ Files (*.obj);;STL Files (*.stl);;"));
    EXPECT_EQ(projectModelCount(saveAnswer), 2);

    // With a selection the user chooses; the dialog then starts where the
    // last export went.
    a->setSelected(true);
    struct Choice {
        const char* button;
        const char* file;
        int savedModels;  // -1: no file
    };
    const Choice choices[] = {
        {"Cancel,Only save selected", "selected.tvm", 1},
        {"OK", "everything.tvm", 2},
        {"Cancel", "nothing.tvm", -1},
        {"Enter", "entered.tvm", -1},  // Enter answers nothing: no button is the default
    };
    for (const Choice& c : choices) {
        saveAnswer = sub + QLatin1Char('/') + QLatin1String(c.file);
        const int requests = saveRequests.size();
        whenShown(QStringLiteral("Do you want to save all?"), [&](QMessageDialog* box) {
            QStringList names;
            for (QPushButton* b : box->buttons)
                names << b->objectName();
            EXPECT_EQ(names, (QStringList{"DEFAULT", "OK", "CANCEL"}));
            if (QByteArray(c.button) == "Enter") {
                QTest::keyClick(box, Qt::Key_Return);
                EXPECT_TRUE(box->isVisible());
                buttonNamed(box, QStringLiteral("Cancel"))->click();
            } else
                buttonNamed(box, QString::fromUtf8(c.button))->click();
        });
        window->slotSaveFileDialog();
        EXPECT_EQ(projectModelCount(saveAnswer), c.savedModels) << c.button;
        if (c.savedModels >= 0) {
            ASSERT_EQ(saveRequests.size(), requests + 1);
            EXPECT_EQ(saveRequests.last().at(1), sub) << c.button;
        } else {
            EXPECT_EQ(saveRequests.size(), requests);
        }
    }
}

TEST_F(MainWindowFilesTest, NameWithoutSuffixTakesTheChosenFormats)
{
    addModel();
    addModel();
    const QString sub = work + QStringLiteral("/typed");
    QDir().mkpath(sub);

    // A failed save reports in a modal box: each one is noted and closed.
    QStringList failures;
    QTimer boxCloser;
    QObject::connect(&boxCloser, &QTimer::timeout, [&failures] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageDialog*>(w);
            if (box && box->isVisible()
                && box->messageLabel()->text().startsWith(QStringLiteral("The models could not"))) {
                failures << box->messageLabel()->text();
                box->buttons.first()->click();
            }
        }
    });
    boxCloser.start(10);

    // "Yes" when closing, a name without ".tvm": the project is saved and
    // the window closes.
    saveAnswer = sub + QStringLiteral("/closing");
    saveFilter = QStringLiteral("TVM Files (*.tvm)");
    whenShown(kClosePrompt,
              [](QMessageDialog* box) { buttonNamed(box, QStringLiteral("Yes"))->click(); });
    EXPECT_TRUE(sendClose());
    EXPECT_EQ(projectModelCount(sub + QStringLiteral("/closing.tvm")), 2);

    // Export with STL chosen and no suffix typed: an STL file.
    saveAnswer = sub + QStringLiteral("/export_all");
    saveFilter = QStringLiteral("STL Files (*.stl)");
    window->slotSaveFileDialog();
    EXPECT_TRUE(readTestFile(sub + QStringLiteral("/export_all.stl"), "<missing>").startsWith("solid"));
    EXPECT_FALSE(QFile::exists(saveAnswer));

    // A typed suffix is kept.
    saveAnswer = sub + QStringLiteral("/kept.obj");
    saveFilter = QStringLiteral("STL Files (*.stl)");
    window->slotSaveFileDialog();
    EXPECT_TRUE(QFile::exists(saveAnswer));
    EXPECT_FALSE(QFile::exists(saveAnswer + QStringLiteral(".stl")));
    EXPECT_EQ(failures.join(QLatin1Char('\n')).toStdString(), "");
}

// --- help and about ---

TEST_F(MainWindowFilesTest, HelpOpensTheHelpPageAndAboutShowsTheVersion)
{
    QList<QUrl> opened;
    {
        const BrowserStandIn browser;
        window->helpMenu()->actions().at(0)->trigger();
        opened = browser.urls;
    }
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().toString().endsWith(
        QStringLiteral("/index.php?s=/Home/Software/index.html")))
        << opened.first().toString().toStdString();

    QString title;
    QString text;
    whenShown(QString(), [&](QMessageDialog* box) {
        title = box->findChild<QLabel*>(QStringLiteral("TitleLabel"))->text();
        text = box->messageLabel()->text();
        EXPECT_EQ(box->messageLabel()->textFormat(), Qt::RichText);
        box->buttons.first()->click();
    });
    window->helpMenu()->actions().at(1)->trigger();
    EXPECT_EQ(title, QStringLiteral("About TARVO"));
    EXPECT_TRUE(text.contains(QStringLiteral("Version:")));
    EXPECT_TRUE(text.contains(QStringLiteral("<b>2019.05.20</b>")));
    // The version, the maker and the address stand apart: two breaks each.
    QTextDocument shown;
    shown.setHtml(text);
    const QStringList lines = shown.toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5) << text.toStdString();
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral("2019.05.20")));
    EXPECT_TRUE(lines.at(1).isEmpty());
    EXPECT_FALSE(lines.at(2).isEmpty());
    EXPECT_TRUE(lines.at(3).isEmpty());
    EXPECT_TRUE(lines.at(4).contains(QStringLiteral("://")));
    EXPECT_TRUE(text.contains(QStringLiteral("<a href=\"")
                              + ServiceAddresses::join(ServiceAddresses::fromEnvironment().web,
                                                       QLatin1String(ServicePaths::HomePage))
                              + QStringLiteral("\">")))
        << text.toStdString();
}

// F1 and F2 work from the window itself, not only while the Help menu is
// open: one key opens the help page, the other the about box.
TEST_F(MainWindowFilesTest, HelpKeysWorkFromTheWindow)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "showing the main window needs a display (Xvfb)";
    window->resize(1100, 700);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_FALSE(window->helpMenu()->isVisible());

    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
    {
        const BrowserStandIn browser;
        QTest::keyClick(focus, Qt::Key_F1);
        EXPECT_EQ(browser.urls.size(), 1);
    }

    QString title;
    whenShown(QString(), [&](QMessageDialog* box) {
        title = box->findChild<QLabel*>(QStringLiteral("TitleLabel"))->text();
        box->buttons.first()->click();
    });
    focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
    QTest::keyClick(focus, Qt::Key_F2);
    if (title.isEmpty()) {
        // whenShown is still polling: let it give up and report.
        QTest::qWait(2500);
    }
    EXPECT_EQ(title, QStringLiteral("About TARVO"));
}

// Ctrl+A from the window selects every model as the keys go down, so a
// user who lets Ctrl go before A still gets it.
TEST_F(MainWindowFilesTest, ControlASelectsEveryModelAsTheKeysGoDown)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "showing the main window needs a display (Xvfb)";
    addModel();
    addModel();
    window->resize(1100, 700);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(scene->getModels(true).isEmpty());
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
    QTest::keyPress(focus, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(scene->getModels(true).size(), 2);
    EXPECT_EQ(manager()->selection.size(), 2);
}

// A click on Help with no browser to take the page tells the user so and
// gives the page's address.
TEST_F(MainWindowFilesTest, HelpWithoutABrowserShowsTheAddress)
{
    MessageRecorder messages;
    {
        const BrowserStandIn noBrowser(BrowserStandIn::Missing);
        window->helpMenu()->actions().at(0)->trigger();
    }
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Help"));
    const QString text = messages.shown[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("No web browser"))) << text.toStdString();
    // The address on a line of its own, breakable at its slashes.
    EXPECT_TRUE(text.section(QLatin1Char('\n'), 1)
                    .remove(QChar(0x200B))
                    .endsWith(QStringLiteral("/index.php?s=/Home/Software/index.html")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("/\u200B"))) << text.toStdString();
}

TEST_F(MainWindowFilesTest, TheAboutBoxShowsEveryLineWhole)
{
    // Words may wrap; the box must hold every line, and the address, which
    // cannot wrap, must fit across.
    int needed = 0;
    int shown = -1;
    int address = 0;
    int width = -1;
    whenShown(QString(), [&](QMessageDialog* box) {
        QLabel* label = box->messageLabel();
        needed = label->heightForWidth(label->width());
        shown = label->height();
        QTextDocument text;
        text.setHtml(label->text());
        for (const QString& line : text.toPlainText().split(QLatin1Char('\n'))) {
            if (line.contains(QStringLiteral("://")))
                address = label->fontMetrics().horizontalAdvance(line);
        }
        width = label->width();
        box->buttons.first()->click();
    });
    window->helpMenu()->actions().at(1)->trigger();
    EXPECT_LE(needed, shown) << "lines cut off at the bottom";
    EXPECT_GT(address, 0);
    EXPECT_LE(address, width) << "the address cut off at the side";
}

// --- hole action, colour picker and view options ---

TEST_F(MainWindowFilesTest, HoleActionMakesOneUndoableRecordPerUse)
{
    Model3D* solid = addModel();
    Model3D* hole = addModel();
    Model3D* untouched = addModel();
    solid->setColor(Vec4(0.1, 0.2, 0.3, 1.0));
    hole->setHole(true);
    solid->setSelected(true);
    hole->setSelected(true);
    manager()->selectedModels();
    QAction* action = window->holeAction();
    action->setEnabled(true);

    const int before = manager()->undoList.size();
    action->trigger();
    EXPECT_EQ(manager()->undoList.size(), before + 1);
    EXPECT_TRUE(manager()->redoList.isEmpty());
    EXPECT_TRUE(solid->isHole());
    EXPECT_TRUE(hole->isHole());
    EXPECT_FALSE(untouched->isHole());
    // Making a hole keeps the colour.
    EXPECT_EQ(solid->getColor(), Vec4(0.1, 0.2, 0.3, 1.0));

    // Twice on the same selection: two records, still holes.
    action->trigger();
    EXPECT_EQ(manager()->undoList.size(), before + 2);
    EXPECT_TRUE(solid->isHole());

    manager()->undo();
    manager()->undo();
    EXPECT_FALSE(solid->isHole());
    EXPECT_TRUE(hole->isHole());
    EXPECT_EQ(solid->getColor(), Vec4(0.1, 0.2, 0.3, 1.0));
    manager()->redo();
    EXPECT_TRUE(solid->isHole());
}

TEST_F(MainWindowFilesTest, ViewOptionsAndColourPickerReachTheSceneAndTheManager)
{
    OptionsDialog* options = window->viewOptions();
    emit options->signalProjectView(true);
    EXPECT_TRUE(scene->camera->orthographic);
    emit options->signalProjectView(false);
    EXPECT_FALSE(scene->camera->orthographic);
    emit options->signalRenderView(0);
    EXPECT_EQ(scene->renderType, 0);
    emit options->signalAdsorbEnabled(true);
    EXPECT_TRUE(manager()->adsorbEnabled);
    emit options->signalAdsorbStep(5.0);
    EXPECT_EQ(manager()->adsorbStep, 5.0);
    EXPECT_TRUE(ModelImporter::isAdsorb());
    // The placement snap is process-wide: back to the defaults.
    emit options->signalAdsorbEnabled(false);
    emit options->signalAdsorbStep(1.0);
    EXPECT_FALSE(ModelImporter::isAdsorb());

    Model3D* model = addModel();
    model->setColor(Vec4(0.0, 0.0, 1.0, 1.0));
    model->setSelected(true);
    manager()->selectedModels();
    scene->slotInitChangeColor();
    const int before = manager()->undoList.size();
    emit window->colorPicker()->signalCurrentColor(QColor(255, 0, 0));
    EXPECT_EQ(model->getColor(), Vec4(1.0, 0.0, 0.0, 1.0));
    EXPECT_EQ(manager()->undoList.size(), before + 1);
    emit window->colorPicker()->signalCancelChange();
    EXPECT_EQ(model->getColor(), Vec4(0.0, 0.0, 1.0, 1.0));
}

}  // namespace
