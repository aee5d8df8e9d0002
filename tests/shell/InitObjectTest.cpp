#include "app/shell/InitObject.h"

#include "NoPasswordStore.h"
#include "PresetTestSupport.h"
#include "ShellTestSupport.h"
#include "support/TestPaths.h"

#include "app/editing/OperationManager.h"
#include "app/model/Model3D.h"
#include "app/online/LoginDlg.h"
#include "app/online/PasswordStore.h"
#include "app/online/UserInfoApi.h"
#include "app/shell/MainWindow.h"
#include "app/shell/QMessageDialog.h"
#include "app/shell/SceneSetup.h"
#include "app/view/ModelScene.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <cstdlib>
#include <memory>

namespace {

// The main window holds an OpenGL view; showing it needs an X display
// (the test command runs under Xvfb).
#define REQUIRE_DISPLAY()                                                   \
    do {                                                                    \
        if (qEnvironmentVariableIsEmpty("DISPLAY"))                         \
            GTEST_SKIP() << "showing the main window needs a display (Xvfb)"; \
    } while (0)

std::unique_ptr<ZEL::ModelScene> makeScene()
{
    auto scene = std::make_unique<ZEL::ModelScene>();
    ZEL::setUpModelScene(scene.get());
    return scene;
}

// Nothing else on screen, so that closing a window can be the last one.
void hideEveryWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
}

// A tetrahedron floating 10 mm above the plate, as an ASCII STL file.
QString floatingTetra(const QString& dir)
{
    const QString path = dir + QStringLiteral("/floating.stl");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    const char* facets[4][3] = {{"0 0 10", "10 0 10", "0 10 10"},
                                {"0 0 10", "0 0 20", "10 0 10"},
                                {"0 0 10", "0 10 10", "0 0 20"},
                                {"10 0 10", "0 0 20", "0 10 10"}};
    QByteArray text = "solid floating\n";
    for (const auto& f : facets) {
        text += "facet normal 0 0 0\nouter loop\n";
        for (const char* v : f)
            text += QByteArray("vertex ") + v + "\n";
        text += "endloop\nendfacet\n";
    }
    text += "endsolid floating\n";
    file.write(text);
    return path;
}

TEST(InitObjectTest, BuildsTitlesAndShowsTheMainWindow)
{
    REQUIRE_DISPLAY();
    auto scene = makeScene();
    InitObject init(nullptr, {QStringLiteral("Tarvo")}, scene.get());
    bool boxShown = false;
    init.setInfoBox([&](QWidget*, const QString&) { boxShown = true; });
    int finished = 0;
    QObject::connect(&init, &InitObject::signalFinishInit, [&] {
        // The window is up before the login dialog is told to close.
        ASSERT_NE(init.mainWindow(), nullptr);
        EXPECT_TRUE(init.mainWindow()->isVisible());
        ++finished;
    });
    init.slotBeginInitMainwindow();

    ZEL::MainWindow* window = init.mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(scene->mainWindow, window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("KORVI(TARVO)"));
    EXPECT_EQ(window->size(), QSize(1100, 700));
    EXPECT_TRUE(window->isVisible());
    // Centred on the screen's free area, its title bar on the screen.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed = window->geometry();
    EXPECT_TRUE(area.contains(placed.topLeft())) << placed.x() << "," << placed.y();
    if (area.width() >= placed.width()) {
        EXPECT_LE(std::abs((placed.left() - area.left()) - (area.right() - placed.right())), 1);
    }
    if (area.height() >= placed.height()) {
        EXPECT_LE(std::abs((placed.top() - area.top()) - (area.bottom() - placed.bottom())), 1);
    }
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    ASSERT_EQ(window->sideBarWidget()->count(), 3);
    EXPECT_EQ(window->sideBarWidget()->tabText(0), QStringLiteral("Design"));
    EXPECT_EQ(window->sideBarWidget()->tabText(1), QStringLiteral(" WareHouse"));
    EXPECT_EQ(window->sideBarWidget()->tabText(2), QStringLiteral("3DPrint"));

    // No argument: no box, no model. A second report builds nothing new.
    EXPECT_FALSE(boxShown);
    EXPECT_TRUE(scene->getModels(false).isEmpty());
    init.slotBeginInitMainwindow();
    EXPECT_EQ(init.mainWindow(), window);
    EXPECT_EQ(finished, 1);
}

TEST(InitObjectTest, TheMainWindowIsCentredWithItsTitleBarOnTheScreen)
{
    struct Case {
        const char* name;
        QSize window;
        QRect area;
        QPoint topLeft;
    };
    const Case cases[] = {
        {"fits", {1100, 700}, {0, 0, 1920, 1080}, {410, 190}},
        {"below a panel", {1100, 700}, {0, 30, 1920, 1050}, {410, 205}},
        {"second screen", {1100, 700}, {1920, 0, 1280, 1024}, {2010, 162}},
        {"wider than the screen", {1100, 700}, {0, 0, 800, 600}, {0, 0}},
        {"taller only", {700, 1100}, {100, 50, 1280, 1000}, {390, 50}},
        {"same size", {1280, 1000}, {0, 0, 1280, 1000}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InitObject::placeOnScreen(c.window, c.area), c.topLeft) << c.name;
}

TEST(InitObjectTest, CommandLineModelOpensLaidDownAfterTheBox)
{
    REQUIRE_DISPLAY();
    const QString dir = TestPaths::freshDir(QStringLiteral("cmdline"));
    floatingTetra(dir);
    auto scene = makeScene();
    // Relative to the folder the program was started in; later arguments
    // are ignored.
    InitObject init(nullptr,
                    {QStringLiteral("Tarvo"), QStringLiteral("floating.stl"),
                     QStringLiteral("other.stl")},
                    scene.get(), dir);
    QStringList shown;
    int modelsWhenShown = -1;
    init.setInfoBox([&](QWidget* parent, const QString& text) {
        EXPECT_EQ(parent, init.mainWindow());
        EXPECT_TRUE(parent->isVisible());
        shown << text;
        modelsWhenShown = scene->getModels(false).size();
    });
    init.slotBeginInitMainwindow();

    // The box shows the path exactly as given, before anything is opened.
    EXPECT_EQ(shown, QStringList{QStringLiteral("floating.stl")});
    EXPECT_EQ(modelsWhenShown, 0);

    const QList<ZEL::Model3D*> models = scene->getModels(false);
    ASSERT_EQ(models.size(), 1);
    const ZEL::Vec4 c = models.first()->getColor();
    EXPECT_NEAR(c.raw(0), 220.0 / 255.0, 1e-6);
    EXPECT_NEAR(c.raw(1), 220.0 / 255.0, 1e-6);
    EXPECT_NEAR(c.raw(2), 220.0 / 255.0, 1e-6);
    // Laid down at once: it rests on the plate and does not follow the
    // mouse.
    EXPECT_NEAR(models.first()->boundingBox().min.raw(2), 0.0, 1e-6);
    EXPECT_NE(scene->operationManager->state, ZEL::OperationManager::ImportPlacement);
    // Nothing is being dragged: the view draws in full.
    EXPECT_EQ(scene->renderMode, 1);
}

TEST(InitObjectTest, AbsoluteCommandLinePathIsKept)
{
    REQUIRE_DISPLAY();
    const QString path = floatingTetra(TestPaths::freshDir(QStringLiteral("abs")));
    auto scene = makeScene();
    InitObject init(nullptr, {QStringLiteral("Tarvo"), path}, scene.get(),
                    TestPaths::freshDir(QStringLiteral("elsewhere")));
    init.setInfoBox([](QWidget*, const QString&) {});
    init.slotBeginInitMainwindow();
    EXPECT_EQ(scene->getModels(false).size(), 1);
}

// The path is shown in a standard information box over the main window:
// no title, one OK button, the path as plain text (it may only break after
// its separators), and the model opens once the box is closed.
TEST(InitObjectTest, TheInformationBoxIsAStandardBoxOverTheMainWindow)
{
    REQUIRE_DISPLAY();
    const QString dir = TestPaths::freshDir(QStringLiteral("info_box"));
    QDir(dir).mkpath(QStringLiteral("<b>odd</b>"));
    const QString path = dir + QStringLiteral("/<b>odd</b>/floating.stl");
    ASSERT_TRUE(QFile::rename(floatingTetra(dir), path));
    auto scene = makeScene();
    InitObject init(nullptr, {QStringLiteral("Tarvo"), path}, scene.get(), dir);
    // The box waits in its own event loop: read it there, then press OK.
    int boxes = 0;
    QString title = QStringLiteral("unset");
    QString shown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
    QWidget* parent = nullptr;
    int modelsWhenShown = -1;
    bool overTheWindow = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            ++boxes;
            title = box->windowTitle();
            shown = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            format = box->textFormat();
            parent = box->parentWidget();
            modelsWhenShown = scene->getModels(false).size();
            overTheWindow = init.mainWindow()->frameGeometry().contains(
                box->frameGeometry().center());
            box->button(QMessageBox::Ok)->click();
        }
    });
    init.slotBeginInitMainwindow();

    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(title, QString());
    EXPECT_EQ(QString(shown).remove(QChar(0x200B)), path);
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(parent, init.mainWindow());
    EXPECT_TRUE(overTheWindow);
    EXPECT_EQ(modelsWhenShown, 0);
    EXPECT_EQ(scene->getModels(false).size(), 1);
}

// Once the window is up, a program folder without its own data files says
// which cannot be opened; a complete one says nothing.
TEST(InitObjectTest, MissingDataFilesAreToldInTheWindow)
{
    REQUIRE_DISPLAY();
    const struct {
        QString folder;
        bool complete;
    } cases[] = {{preset_test::programDir(), true},
                 {TestPaths::freshDir(QStringLiteral("no_data")), false}};
    for (const auto& c : cases) {
        WorkingDirectory cwd(c.folder);
        auto scene = makeScene();
        InitObject init(nullptr, {QStringLiteral("Tarvo")}, scene.get(), c.folder);
        init.slotBeginInitMainwindow();
        QCoreApplication::processEvents();
        auto* box = init.mainWindow()->findChild<QMessageDialog*>(QStringLiteral("FileProblem"));
        const bool told = box && box->isVisible();
        EXPECT_EQ(told, !c.complete) << c.folder.toStdString();
        if (told) {
            const QString text = box->messageLabel()->text();
            EXPECT_TRUE(text.contains(QDir(c.folder).absoluteFilePath("data/Models/Cube/cube.stl")))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QDir(c.folder).absoluteFilePath("data/Models")))
                << text.toStdString();
            box->close();
        }
    }
}

// The switch from the login dialog to the main window, inside a running
// event loop with the quit on the last closed window in force.
class LoginSwitchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hideEveryWindow();
        ASSERT_TRUE(QApplication::quitOnLastWindowClosed());
        dialog = std::make_unique<ZEL::LoginDlg>(nullptr, std::make_shared<NoPasswordStore>());
        // No service answers there: the window must come up all the same.
        dialog->accountClient()->setAddresses(
            ZEL::ServiceAddresses::allAt(QStringLiteral("http://127.0.0.1:1")));
        dialog->show();
    }

    // Runs the event loop until something quits it or 400 ms pass (then
    // the result is 42). The bound goes with the loop: left armed, it would
    // end an event loop of a later test (a dialog's, a wait's), and every
    // one after it, since nothing but the application's own loop clears an
    // exit once asked for.
    int runLoop()
    {
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(42); });
        bound.start(400);
        return QApplication::exec();
    }

    std::unique_ptr<ZEL::LoginDlg> dialog;
};

TEST_F(LoginSwitchTest, ClosingTheOnlyWindowQuits)
{
    // The control: this is what the switch must avoid.
    QTimer::singleShot(0, dialog.get(), [this] { dialog->close(); });
    EXPECT_EQ(runLoop(), 0);
}

TEST_F(LoginSwitchTest, FinishedLoginSwitchesWithoutQuitting)
{
    REQUIRE_DISPLAY();
    auto scene = makeScene();
    InitObject init(dialog.get(), {QStringLiteral("Tarvo")}, scene.get());
    QTimer::singleShot(0, dialog.get(), [this] { emit dialog->signalFinishLogin(); });
    EXPECT_EQ(runLoop(), 42);
    ASSERT_NE(init.mainWindow(), nullptr);
    EXPECT_TRUE(init.mainWindow()->isVisible());
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
