// The print tab in the main window: it replaces the placeholder, sees the
// scene's models, and a support run on a selected floating plate adds one
// pink model with one undo record; its messages show in the program's own
// message box.

#include "ShellTestSupport.h"

#include "app/editing/OperationManager.h"
#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/print/SideBarGCodeWidget.h"
#include "app/shell/MainWindow.h"
#include "app/shell/QMessageDialog.h"
#include "app/shell/SceneSetup.h"
#include "app/shell/ShellPrintModels.h"
#include "app/shell/ThemedMessageSink.h"
#include "app/view/ModelScene.h"
#include "common/messages/MessageSink.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>

using namespace ZEL;

namespace {

// Each test gets a fresh scene and main window: the scene is prepared before the window is built
// over it, and the window is then stored back in the scene's mainWindow.
class PrintTabWiring : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = std::make_unique<ModelScene>();
        setUpModelScene(scene.get());
        window = std::make_unique<MainWindow>(scene.get());
        scene->mainWindow = window.get();
    }
    void TearDown() override
    {
        // The window goes first because it was built holding a raw pointer to the scene.
        window.reset();
        scene.reset();
    }

    // A 20 x 20 x 2 mm plate whose underside is at z = 20.
    Model3D* floatingPlate()
    {
        // With a 2 mm thickness, moving to z = 21 leaves the underside at 21 - 1 = 20, so the
        // plate floats above the bed.
        Model3D* plate = scene->createModel(MeshGenerate::cube(1));
        plate->scale = Vec3(1, 1, 0.1);
        plate->moveTo(Vec3(0, 0, 21));
        // The box is recomputed after the scale and the move, so that boxes read afterwards, such
        // as the minimum z of 20 checked in the first test, describe the plate where it now is.
        plate->computeBoundingBox();
        return plate;
    }

    std::unique_ptr<ModelScene> scene;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(PrintTabWiring, TheTabSeesTheScenesModels)
{
    auto* tab = window->findChild<SideBarGCodeWidget*>();
    ASSERT_NE(tab, nullptr);
    auto* bar = window->findChild<QTabWidget*>(QStringLiteral("SIDEBAR"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->tabText(bar->indexOf(tab)), QStringLiteral("3DPrint"));

    // The adapter reads the scene live: the same object reports no boxes before the plate exists
    // and one after, without being rebuilt.
    ShellPrintModels models(scene.get());
    EXPECT_TRUE(models.visibleModelBoxes().isEmpty());
    Model3D* plate = floatingPlate();
    ASSERT_EQ(models.visibleModelBoxes().size(), 1);
    EXPECT_NEAR(models.visibleModelBoxes().at(0).min.raw(2), 20.0, 1e-6);
    EXPECT_EQ(models.selectedModelCount(), 0);
    plate->setSelected(true);
    EXPECT_EQ(models.selectedModelCount(), 1);
    const QString file = TestPaths::freshDir("wiring") + "/plate.stl";
    // A binary STL is an 84-byte header and count plus 50 bytes per triangle, so a size above 84
    // means at least one triangle was written.
    ASSERT_TRUE(models.writeModels(file, true));
    EXPECT_GT(QFile(file).size(), 84);
}

TEST_F(PrintTabWiring, SupportRunAddsOnePinkModelWithOneUndoRecord)
{
    auto* tab = window->findChild<SideBarGCodeWidget*>();
    ASSERT_NE(tab, nullptr);
    MessageRecorder messages;
    floatingPlate()->setSelected(true);
    OperationManager* manager = scene->operationManager.get();
    const int modelsBefore = scene->getModels(false).size();
    // Both counts are taken before the run, so that its effect is measured as one added model and
    // one added undo entry.
    const int undoBefore = manager->undoList.size();

    QSignalSpy ended(tab, &SideBarGCodeWidget::supportEnded);
    // The call only starts the run; the result arrives through supportEnded, whose first argument
    // is success, waited for up to 30 seconds, with the tab's last message shown if it fails.
    ASSERT_TRUE(tab->slotGenerateSupport());
    ASSERT_TRUE(ended.wait(30000));
    ASSERT_TRUE(ended.at(0).at(0).toBool()) << tab->lastMessage.toStdString();

    const QList<Model3D*> after = scene->getModels(false);
    ASSERT_EQ(after.size(), modelsBefore + 1);
    EXPECT_EQ(manager->undoList.size(), undoBefore + 1);
    // The support model is the last one in the list, coloured (1, 200/255, 200/255).
    const Vec4 colour = after.last()->getColor();
    EXPECT_NEAR(colour.raw(0), 1.0, 1e-6);
    EXPECT_NEAR(colour.raw(1), 200 / 255.0, 1e-6);
    EXPECT_NEAR(colour.raw(2), 200 / 255.0, 1e-6);
}

TEST_F(PrintTabWiring, PrintMessagesShowInTheThemedBox)
{
    auto* tab = window->findChild<SideBarGCodeWidget*>();
    ASSERT_NE(tab, nullptr);
    // Messages now go to the program's own dialog; the handler is cleared again once the check
    // returns.
    installThemedMessageSink();
    Model3D* plate = floatingPlate();
    plate->moveTo(Vec3(200, 0, 21));  // far beyond the bed's edge
    plate->computeBoundingBox();

    QString title;
    QString text;
    QStringList buttons;
    // The zero-delay timer fires from the event loop that runs while the message box shows during
    // checkPrintable; it records the visible box's title, text and buttons, then clicks the first
    // button so that the check can return.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageDialog*>(w);
            if (!box || !box->isVisible())
                continue;
            title = box->findChild<QLabel*>(QStringLiteral("TitleLabel"))->text();
            text = box->messageLabel()->text();
            for (QPushButton* b : box->buttons)
                buttons << b->objectName();
            box->buttons.first()->click();
        }
    });
    EXPECT_FALSE(tab->checkPrintable());
    MessageSink::setHandler(nullptr);

    EXPECT_EQ(title, QStringLiteral("Slicing"));
    EXPECT_EQ(text, QStringLiteral("Out of boundary,It is not printable. "));
    EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});
}
