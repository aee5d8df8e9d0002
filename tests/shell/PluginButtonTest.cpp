/*
 * Tests PluginButton against a FakePlugin whose descriptor the fixture fills, with a sink lambda
 * that stores every mesh the button hands on in added. A click asks the plug-in to create a model
 * from a fresh info record; only a mesh with faces goes on, together with the info, colour and
 * size the button then reads from the plug-in, in the call order asserted below. Other tests cover
 * the folder path that the icon is read from, the one display name that gets a special style
 * sheet, a sink set after construction, and a plug-in deleted while the button still exists.
 */
#include "ShellTestSupport.h"

#include "app/editing/OperationManager.h"
#include "app/shell/PluginButton.h"
#include "app/view/ModelScene.h"
#include "common/plugin/PluginFolderPath.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>

using namespace ZEL;

namespace {

struct Added {
    // Each field keeps one argument of a sink call, so the assertions can check what arrived.
    std::shared_ptr<OMesh> mesh;
    std::shared_ptr<ModelPluginInfo> info;
    QColor color;
    double size = 0;
};

struct PluginButtonTest : ::testing::Test {
    FakePlugin plugin;
    QList<Added> added;

    PluginButtonTest()
    {
        plugin.descriptor.key = QStringLiteral("Fake");
        plugin.descriptor.displayName = QStringLiteral("Fake tool");
        // Category 2 maps to the Tarvo folder, which the icon test builds by hand.
        plugin.descriptor.category = 2;
        plugin.descriptor.id = 5;
    }

    PluginButton::MeshSink sink()
    {
        // Captures this, so the returned sink must not be called after the fixture is gone.
        return [this](std::shared_ptr<OMesh> mesh, std::shared_ptr<ModelPluginInfo> info,
                      QColor color, double size) { added.append({mesh, info, color, size}); };
    }
};

TEST(PluginFolderPathTest, FolderWordFollowsCategory)
{
    // Category 0 gives Community and 1 gives Trelsim; 2, 3 and -1 all give Tarvo, so anything
    // other than 0 or 1 falls through to Tarvo. The key appears twice: folder and file stem.
    const struct {
        int category;
        const char* path;
    } cases[] = {{0, "./plugins/Community/Key/Key"}, {1, "./plugins/Trelsim/Key/Key"},
                 {2, "./plugins/Tarvo/Key/Key"},     {3, "./plugins/Tarvo/Key/Key"},
                 {-1, "./plugins/Tarvo/Key/Key"}};
    for (const auto& c : cases) {
        FakePlugin plugin;
        plugin.descriptor.key = QStringLiteral("Key");
        plugin.descriptor.category = c.category;
        EXPECT_EQ(pluginFolderPath(&plugin), QString(c.path)) << c.category;
    }
    QObject notAPlugin;
    // A QObject that is not a plug-in, or null, gives an empty path rather than a crash.
    EXPECT_EQ(pluginFolderPath(&notAPlugin), QString());
    EXPECT_EQ(pluginFolderPath(static_cast<QObject*>(nullptr)), QString());
}

TEST_F(PluginButtonTest, ShowsNameAndIconFromPluginFolder)
{
    const QString dir = TestPaths::freshDir();
    WorkingDirectory cwd(dir);
    QDir(dir).mkpath(QStringLiteral("plugins/Tarvo/Fake"));
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    // The icon is read from the relative folder path plus ".png", resolved against the working
    // directory set above.
    ASSERT_TRUE(icon.save(QStringLiteral("plugins/Tarvo/Fake/Fake.png")));

    PluginButton button(&plugin, sink(), nullptr);
    EXPECT_EQ(button.text(), QStringLiteral("Fake tool"));
    EXPECT_FALSE(button.icon().isNull());
    EXPECT_EQ(button.iconSize(), QSize(100, 100));
    EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_TRUE(button.autoRaise());

    // Without the picture the button has no icon.
    plugin.descriptor.key = QStringLiteral("Missing");
    // With the key "Missing" the derived folder does not exist, so the icon stays null while the
    // text still comes from displayName.
    PluginButton bare(&plugin, sink(), nullptr);
    EXPECT_TRUE(bare.icon().isNull());
    EXPECT_EQ(bare.text(), QStringLiteral("Fake tool"));
}

TEST_F(PluginButtonTest, OnlyOneExactNameGetsTheSmallBoldFont)
{
    const struct {
        QString name;
        // Both spellings of the first name must compare equal; a name that differs only in case or
        // by a trailing space, or one that holds just part of the name, gets no style sheet.
        bool small;
    } cases[] = {{QStringLiteral("Ruru-Vevez\u5EFA\u6A21"), true},
                 {QString::fromUtf8("Ruru-Vevez建模"), true},
                 {QStringLiteral("Ruru-Vevez"), false},
                 {QStringLiteral("ruru-vevez\u5EFA\u6A21"), false},
                 {QStringLiteral("Ruru-Vevez\u5EFA\u6A21 "), false},
                 {QStringLiteral("\u5EFA\u6A21"), false}};
    for (const auto& c : cases) {
        plugin.descriptor.displayName = c.name;
        PluginButton button(&plugin, sink(), nullptr);
        EXPECT_EQ(button.styleSheet(),
                  c.small ? QStringLiteral("font-size : 5px;font-weight:bold;") : QString())
            << c.name.toStdString();
    }
}

TEST_F(PluginButtonTest, ClickHandsTheNewMeshOn)
{
    const auto mesh = triangleMesh();
    // The button passes a fresh record with pluginId -1 and no parameters; whatever the plug-in
    // writes into it is what reaches the sink.
    plugin.create = [&](std::shared_ptr<ModelPluginInfo>& info) {
        EXPECT_EQ(info->pluginId, -1);
        EXPECT_TRUE(info->parameters.isEmpty());
        info->pluginId = 5;
        info->parameters = QStringList{"a", "b"};
        return mesh;
    };
    PluginButton button(&plugin, sink(), nullptr);
    button.click();

    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0].mesh, mesh);
    EXPECT_EQ(added[0].info->pluginId, 5);
    EXPECT_EQ(added[0].info->parameters, (QStringList{"a", "b"}));
    EXPECT_EQ(added[0].color, QColor(1, 2, 3));
    EXPECT_EQ(added[0].size, 7.5);
    // modelSize and modelColor are only called after createModel has returned a mesh that is
    // handed on.
    EXPECT_EQ(plugin.calls, (QStringList{"createModel", "modelSize", "modelColor"}));

    // Every click starts from a fresh record.
    button.click();
    ASSERT_EQ(added.size(), 2);
    // Distinct pointers show that the second click did not reuse the first click's record.
    EXPECT_NE(added[0].info, added[1].info);
}

// The plug-in's dialog runs over the program as it is: the button does not
// ask the editing tools to close (no signalButtonClicked), whether the
// plug-in makes a mesh or not.
TEST_F(PluginButtonTest, TheDialogLeavesTheEditingToolsAsTheyAre)
{
    ModelScene scene;
    auto manager = std::make_shared<OperationManager>(&scene);
    scene.operationManager = manager;
    // Constructing an OperationManager registers it as the instance, so the spy below watches the
    // object the button would reach.
    ASSERT_EQ(OperationManager::instance, manager.get());
    QSignalSpy toolsClosed(manager.get(), &OperationManager::signalButtonClicked);
    PluginButton button(&plugin, sink(), nullptr);
    plugin.create = [](std::shared_ptr<ModelPluginInfo>&) { return triangleMesh(); };
    button.click();
    plugin.create = [](std::shared_ptr<ModelPluginInfo>&) { return std::shared_ptr<OMesh>(); };
    button.click();
    // Only the first click's mesh arrives; the null result of the second is dropped.
    EXPECT_EQ(added.size(), 1);
    EXPECT_EQ(toolsClosed.count(), 0);
}

TEST_F(PluginButtonTest, CancelledCreateAddsNothing)
{
    // A null mesh, an empty mesh and a mesh with a vertex but no face are all treated as a
    // cancelled create.
    const std::function<std::shared_ptr<OMesh>()> results[] = {
        [] { return std::shared_ptr<OMesh>(); },
        [] { return std::make_shared<OMesh>(); },
        [] {
            // Points but no face.
            auto mesh = std::make_shared<OMesh>();
            mesh->add_vertex(Vec3(0, 0, 0));
            return mesh;
        }};
    for (const auto& result : results) {
        plugin.calls.clear();
        plugin.create = [&](std::shared_ptr<ModelPluginInfo>&) { return result(); };
        PluginButton button(&plugin, sink(), nullptr);
        button.click();
        EXPECT_TRUE(added.isEmpty());
        // With no mesh handed on, neither size nor colour is asked for.
        EXPECT_EQ(plugin.calls, QStringList{"createModel"});
    }
}

TEST_F(PluginButtonTest, SinkCanBeSetLaterAndPluginMayBeGone)
{
    auto* transient = new FakePlugin;
    transient->descriptor = plugin.descriptor;
    transient->create = [](std::shared_ptr<ModelPluginInfo>&) { return triangleMesh(); };

    // Built with no sink and no parent widget; the sink can be supplied later.
    PluginButton button(transient, nullptr, nullptr);
    button.click();  // no sink yet: nothing to hand the mesh to, no crash
    button.setMeshSink(sink());
    button.click();
    EXPECT_EQ(added.size(), 1);

    delete transient;
    // The button tracks the plug-in's destruction, so its pointer becomes null rather than left
    // dangling.
    EXPECT_EQ(button.plugin(), nullptr);
    button.click();
    // A click with the plug-in gone adds nothing.
    EXPECT_EQ(added.size(), 1);
}

}  // namespace
