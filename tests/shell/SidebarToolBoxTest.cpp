/*
 * Tests the design side bar, a fixed-width scroll area whose TinkerToolBox holds a Models section
 * of presets and a Plugins section of buttons built from the loaded plug-ins. Each test starts
 * from a KeyScene with its own OperationManager, sets the working directory with WorkingDirectory,
 * loads plug-ins through a PluginManager and only then builds the SidebarToolBox, which reads them
 * as it lays out its buttons. Libraries are found by name in the test plug-in folder or in a fresh
 * folder of renamed copies. Deferred deletes are flushed at both ends of each test, so that
 * objects from one test never outlive it.
 */
#include "PresetTestSupport.h"
#include "ShellTestSupport.h"

#include "app/editing/MeshModelImporter.h"
#include "app/editing/OperationManager.h"
#include "app/model/Model3D.h"
#include "app/shell/PluginButton.h"
#include "app/shell/PluginManager.h"
#include "app/shell/PresetsButton.h"
#include "app/shell/PresetsWidget.h"
#include "app/shell/SidebarToolBox.h"
#include "app/shell/TinkerToolBox.h"
#include "app/shell/TinkerToolBoxItem.h"
#include "app/view/ModelScene.h"
#include "common/plugin/ModelingPluginInterface.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>

#include <memory>

using namespace ZEL;
using namespace preset_test;

namespace {

// Plug-in libraries built for the tests sit in a plugins folder beside the test program.
QString testPluginDir()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins");
}

QString testLibrary(const QString& name)
{
    // The pattern name + ".so*" also matches versioned names such as name.so.1; the first match is
    // used, and an empty string comes back when none exists.
    const QStringList found =
        QDir(testPluginDir()).entryList({name + QStringLiteral(".so*")}, QDir::Files);
    return found.isEmpty() ? QString() : testPluginDir() + QLatin1Char('/') + found.first();
}

// The model scene with the key releases it receives recorded.
class KeyScene : public ModelScene {
public:
    // The key and its modifiers are recorded before the call is passed on, so the scene still
    // handles the release.
    void keyRelease(int* key, int modifiers) override
    {
        keys << QList<int>{*key, modifiers};
        ModelScene::keyRelease(key, modifiers);
    }
    QList<QList<int>> keys;
};

// Counts the key presses that reach a widget.
class KeyCounter : public QObject {
public:
    int presses = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            ++presses;
        // Returning false lets the event go on to the widget; the filter only counts.
        return false;
    }
};

class SidebarToolBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Deletes left pending by earlier tests run before the new scene exists.
        runDeferredDeletes();
        scene = std::make_unique<KeyScene>();
        scene->operationManager = std::make_shared<OperationManager>(scene.get());
    }
    void TearDown() override
    {
        // The plug-in manager is released before the scene, and the deletes they post are run, so
        // nothing from this test lingers into the next.
        plugins.reset();
        scene.reset();
        runDeferredDeletes();
    }

    // Loads the test plug-ins: library names in the plug-in folder.
    void loadPlugins(const QStringList& names, const QString& folder = testPluginDir())
    {
        plugins = std::make_unique<PluginManager>();
        plugins->loadPlugins(folder, names);
    }

    static QStringList keys(const QList<PluginButton*>& buttons)
    {
        QStringList k;
        for (PluginButton* b : buttons)
            k << b->plugin()->pluginInfo().key;
        return k;
    }

    static QStringList tips(const QList<PluginButton*>& buttons)
    {
        QStringList t;
        for (PluginButton* b : buttons)
            t << b->toolTip();
        return t;
    }

    std::unique_ptr<KeyScene> scene;
    std::unique_ptr<PluginManager> plugins;
};

}  // namespace

TEST_F(SidebarToolBoxTest, BuildsModelsOverPluginsWithOneButtonPerPlugin)
{
    // Runs with the build's application folder as the working directory, which holds the copied
    // shape library.
    WorkingDirectory cwd(programDir());
    // The fixed list plus a category-0 and a category-(-1) plug-in; the
    // emboss stand-in reports category 3.
    loadPlugins(PluginManager::libraryNames() +
                QStringList{"6_community_plugin", "negative_category_plugin"});
    // The category-0 plug-in did load, so its absence from the buttons below comes from the side
    // bar's filter, not from a failed load.
    ASSERT_EQ(plugins->size(0), 1);
    QWidget parent;
    SidebarToolBox sidebar(scene.get(), &parent);

    EXPECT_EQ(sidebar.objectName(), QStringLiteral("sidebar tool box"));
    EXPECT_EQ(SidebarToolBox::sidebarWidth, 300);
    EXPECT_EQ(sidebar.minimumWidth(), 300);
    EXPECT_EQ(sidebar.maximumWidth(), 300);
    EXPECT_EQ(sidebar.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(sidebar.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(sidebar.viewport()->backgroundRole(), QPalette::Light);
    EXPECT_TRUE(sidebar.viewport()->autoFillBackground());
    ASSERT_NE(sidebar.toolBox(), nullptr);
    EXPECT_EQ(sidebar.widget(), sidebar.toolBox());
    EXPECT_EQ(sidebar.toolBox()->width(), 300);

    const QList<TinkerToolBoxItem*> items = sidebar.toolBox()->items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->title(), QStringLiteral("Models"));
    EXPECT_EQ(items[0]->getWidget(), sidebar.presetsWidget());
    EXPECT_EQ(items[1]->title(), QStringLiteral("Plugins"));
    EXPECT_EQ(items[1]->getWidget(), sidebar.pluginsWidget());
    // Five preset entries come from the shipped library.
    EXPECT_EQ(sidebar.presetsWidget()->items().size(), 5);

    // Categories 1 and 2 only, each in load order; the two category-1
    // buttons get their tool tips, two category-2 buttons none.
    EXPECT_EQ(keys(sidebar.categoryOneButtons()), (QStringList{"BMesh", "PolyCube"}));
    EXPECT_EQ(keys(sidebar.categoryTwoButtons()), (QStringList{"Text", "Vase"}));
    EXPECT_EQ(tips(sidebar.categoryOneButtons()),
              (QStringList{"bmesh tooltip", "polycube tooltip"}));
    EXPECT_EQ(tips(sidebar.categoryTwoButtons()), (QStringList{"", ""}));

    // Two a row, the second list continuing after the first.
    const QList<PluginButton*> all =
        sidebar.categoryOneButtons() + sidebar.categoryTwoButtons();
    auto* box = all.first()->parentWidget();
    ASSERT_NE(qobject_cast<QGroupBox*>(box), nullptr);
    EXPECT_EQ(box->parentWidget(), sidebar.pluginsWidget());
    EXPECT_EQ(box->pos(), QPoint(0, 10));
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->count(), 4);
    for (int k = 0; k < all.size(); ++k) {
        EXPECT_EQ(all[k]->parentWidget(), box);
        int row = -1, column = -1, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(all[k]), &row, &column, &rs, &cs);
        EXPECT_EQ(row, k / 2) << k;
        EXPECT_EQ(column, k % 2) << k;
    }
    // (4 + 1) / 2 rows of 150 pixels.
    EXPECT_EQ(sidebar.pluginsWidget()->height(), 300);
    // The Plugins section's open height equals its content height of 300.
    EXPECT_EQ(items[1]->expandedHeight(), 300);
    EXPECT_EQ(sidebar.pluginsWidget()->width(), 300);
}

TEST_F(SidebarToolBoxTest, ToolTipsNeedTheShippedNumberOfPlugins)
{
    // Copies of the test libraries under other names load as further
    // plug-ins of the same category.
    const QString dir = TestPaths::freshDir();
    // Renamed copies of three test libraries, loaded from a fresh folder, give plug-in sets other
    // than the shipped one.
    const struct {
        const char* copy;
        const char* of;
    } copies[] = {{"a_text", "5_lettering_plugin"}, {"b_vase", "7_lathe_plugin"},
                  {"c_text", "5_lettering_plugin"}, {"d_vase", "7_lathe_plugin"},
                  {"e_bmesh", "3_skelmesh_plugin"}};
    for (const auto& c : copies)
        ASSERT_TRUE(QFile::copy(testLibrary(c.of), dir + "/" + c.copy + ".so")) << c.copy;

    // Tool tips follow the button's position, not the library: with four category-2 buttons the
    // alternating text and vase copies get the four tips in order, with three they get none, and a
    // lone category-1 button gets none either. Heights: four or three buttons make two rows (300),
    // two buttons make one row (150).
    const struct {
        QStringList names;
        QStringList tipsOne;
        QStringList tipsTwo;
        int height;
    } cases[] = {
        {{"a_text", "b_vase", "c_text", "d_vase"},
         {},
         {"3D text", "rotate models", "relief modles", "2d to 3d"},
         300},
        {{"a_text", "b_vase", "c_text"}, {}, {"", "", ""}, 300},
        {{"e_bmesh", "a_text"}, {""}, {""}, 150},
    };
    WorkingDirectory cwd(dir);
    for (const auto& c : cases) {
        // The previous manager and anything it posted for deletion are gone before the next set
        // loads.
        plugins.reset();
        runDeferredDeletes();
        loadPlugins(c.names, dir);
        SidebarToolBox sidebar(scene.get(), nullptr);
        EXPECT_EQ(tips(sidebar.categoryOneButtons()), c.tipsOne);
        EXPECT_EQ(tips(sidebar.categoryTwoButtons()), c.tipsTwo);
        EXPECT_EQ(sidebar.pluginsWidget()->height(), c.height);
    }
}

TEST_F(SidebarToolBoxTest, WithoutPluginsThePluginsSectionIsEmpty)
{
    const QString dir = TestPaths::freshDir();
    WorkingDirectory cwd(dir);
    // No manager at all, then a manager with nothing loaded.
    for (bool withManager : {false, true}) {
        if (withManager)
            loadPlugins({});
        SidebarToolBox sidebar(scene.get(), nullptr);
        EXPECT_TRUE(sidebar.categoryOneButtons().isEmpty());
        EXPECT_TRUE(sidebar.categoryTwoButtons().isEmpty());
        // With no buttons, (0 + 1) / 2 = 0 rows, so the section's content is 0 high.
        EXPECT_EQ(sidebar.pluginsWidget()->height(), 0);
        // The header alone: no content to show.
        TinkerToolBoxItem* item = sidebar.toolBox()->items().at(1);
        // Opening the section then shows only its header, so the item is exactly as high as its
        // button.
        item->slotClicked();
        EXPECT_EQ(item->itemHeight(), item->getbutton()->height());
    }
}

TEST_F(SidebarToolBoxTest, PluginButtonHandsItsMeshToTheScenesOperationManager)
{
    WorkingDirectory cwd(programDir());
    // This plug-in adds one category-1 button; clicking it passes the plug-in's mesh to the
    // scene's operation manager, which starts placing one new model whose red channel is 10/255.
    loadPlugins({"4_cagebox_plugin"});
    SidebarToolBox sidebar(scene.get(), nullptr);
    ASSERT_EQ(sidebar.categoryOneButtons().size(), 1);
    sidebar.categoryOneButtons().first()->click();

    OperationManager* manager = scene->operationManager.get();
    ASSERT_NE(manager->importer, nullptr);
    EXPECT_NE(dynamic_cast<MeshModelImporter*>(manager->importer.get()), nullptr);
    EXPECT_EQ(manager->state, OperationManager::ImportPlacement);
    const QList<Model3D*> models = scene->findChildren<Model3D*>();
    ASSERT_EQ(models.size(), 1);
    EXPECT_NEAR(models.first()->getColor()[0], 10 / 255.0, 1e-6);

    // A manager that went away takes no meshes.
    scene->operationManager.reset();
    sidebar.categoryOneButtons().first()->click();
    EXPECT_EQ(scene->findChildren<Model3D*>().size(), 1);
}

TEST_F(SidebarToolBoxTest, SwallowsKeyPressesAndHandsKeyReleasesToTheScene)
{
    WorkingDirectory cwd(programDir());
    QWidget parent;
    KeyCounter counter;
    parent.installEventFilter(&counter);
    // The side bar is owned by its parent widget, which deletes it.
    auto* sidebar = new SidebarToolBox(scene.get(), &parent);
    sidebar->resize(300, 200);
    // Open a long section so that the side bar can scroll.
    sidebar->toolBox()->items().at(0)->slotClicked();
    sidebar->presetsWidget()->items().at(2)->slotClicked();
    parent.show();
    QApplication::processEvents();
    QScrollBar* bar = sidebar->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Starting halfway lets both up and down keys move the bar if they were not swallowed.
    bar->setValue(bar->maximum() / 2);
    const int value = bar->value();

    // Keys pressed on the side bar itself, on one of its buttons (which
    // would move the focus) and on its scroll bar.
    QWidget* targets[] = {sidebar, sidebar->presetsWidget()->buttons().at(30), bar};
    for (QWidget* target : targets) {
        for (int key : {int(Qt::Key_Down), int(Qt::Key_Up), int(Qt::Key_PageDown), int(Qt::Key_End),
                        int(Qt::Key_Space)}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
        }
    }
    // The scroll position is unchanged and the parent's filter saw no presses: the presses were
    // neither used for scrolling nor passed up to the parent.
    EXPECT_EQ(bar->value(), value);
    EXPECT_EQ(counter.presses, 0);

    scene->keys.clear();
    // Releases on the side bar and on one of its buttons both reach the scene's keyRelease with
    // their key and modifiers.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::ShiftModifier);
    QApplication::sendEvent(sidebar, &release);
    QKeyEvent fromButton(QEvent::KeyRelease, Qt::Key_Left, Qt::ControlModifier);
    QApplication::sendEvent(sidebar->presetsWidget()->buttons().at(30), &fromButton);
    EXPECT_EQ(scene->keys, (QList<QList<int>>{{int(Qt::Key_Delete), int(Qt::ShiftModifier)},
                                              {int(Qt::Key_Left), int(Qt::ControlModifier)}}));
}
