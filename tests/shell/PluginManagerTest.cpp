/*
 * Loads the real test plug-in libraries that sit in a plugins folder next to the test program and
 * checks how PluginManager sorts them into its category lists 0 to 2. Each test switches the
 * working directory to the program's folder, so the relative default paths resolve as they do for
 * the application. SetUp and TearDown flush deferred deletes, so a plug-in object the manager
 * rejected and scheduled for deletion is gone before and after each test. The tests cover lookup
 * by id and by cast, rejected categories, custom folders and name lists, the translation installed
 * around plug-in calls, cleanup when the manager is destroyed, and the buttons built from the
 * lists.
 */
#include "ShellTestSupport.h"

#include "app/shell/PluginButton.h"
#include "app/shell/PluginManager.h"
#include "common/plugin/ModelingPluginInterface.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPluginLoader>
#include <QPointer>

using namespace ZEL;

namespace {

// The test program's folder holds the test plug-ins as the application
// folder holds the real ones: plugins/<name>.so and plugins/Trelsim/BMesh/.
QString appDir()
{
    return QCoreApplication::applicationDirPath();
}

QString pluginDir()
{
    // Absolute, so these helpers do not depend on the working directory.
    return appDir() + QStringLiteral("/plugins");
}

QStringList keysOf(const PluginManager& manager, int category)
{
    QStringList keys;
    for (int i = 0; i < manager.size(category); ++i)
        keys << manager.at(category, i)->pluginInfo().key;
    return keys;
}

QString libraryFile(const QString& name)
{
    // The ".so*" pattern also matches versioned library names; the first match is used.
    const QStringList found =
        QDir(pluginDir()).entryList({name + QStringLiteral(".so*")}, QDir::Files);
    return found.isEmpty() ? QString() : pluginDir() + QLatin1Char('/') + found.first();
}

// Like main: relative paths resolve against the application folder.
struct PluginManagerTest : ::testing::Test {
    // Member initializer, so the directory is already switched when SetUp runs.
    WorkingDirectory cwd{appDir()};

    void SetUp() override { runDeferredDeletes(); }
    void TearDown() override { runDeferredDeletes(); }
};

TEST_F(PluginManagerTest, LoadsTheFixedListIntoCategoryLists)
{
    PluginManager manager;
    EXPECT_EQ(PluginManager::instance, &manager);
    // A new manager has empty lists before loadPlugins.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(manager.size(c), 0);

    manager.loadPlugins();

    EXPECT_EQ(keysOf(manager, 0), QStringList());
    EXPECT_EQ(keysOf(manager, 1), (QStringList{"BMesh", "PolyCube"}));
    // "Relief" reports category 3 and is not kept.
    EXPECT_EQ(keysOf(manager, 2), (QStringList{"Text", "Vase"}));
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < manager.size(c); ++i)
            EXPECT_EQ(manager.at(c, i)->parent(), &manager);
    }

    // Out of range: no plug-in, no crash.
    EXPECT_EQ(manager.at(1, 2), nullptr);
    EXPECT_EQ(manager.at(1, -1), nullptr);
    // Category 3 is out of range for at() just as it is for loading.
    EXPECT_EQ(manager.at(3, 0), nullptr);
    EXPECT_EQ(manager.size(-1), 0);
    EXPECT_EQ(manager.size(3), 0);

    // A second call loads nothing more.
    manager.loadPlugins();
    EXPECT_EQ(manager.size(1), 2);
    // The sizes are unchanged, so a second load does not add duplicates.
    EXPECT_EQ(manager.size(2), 2);
}

TEST_F(PluginManagerTest, FindByIdSearchesLoadedPlugins)
{
    PluginManager manager;
    // Before loading there is nothing to find.
    EXPECT_EQ(manager.findById(3), nullptr);
    manager.loadPlugins();

    const struct {
        int id;
        const char* key;
    } cases[] = {{3, "BMesh"}, {4, "PolyCube"}, {5, "Text"}, {7, "Vase"},
                 {8, nullptr},  // dropped for its category
                 {9, nullptr},  // not in the list
                 {-1, nullptr}, {0, nullptr}};
    for (const auto& c : cases) {
        PluginInterface* found = manager.findById(c.id);
        if (!c.key) {
            EXPECT_EQ(found, nullptr) << c.id;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.id;
        EXPECT_EQ(found->pluginInfo().key, QString(c.key));
        // Every plug-in that can be found also casts to the modeling interface.
        EXPECT_NE(qobject_cast<ModelingPluginInterface*>(found), nullptr);
    }
}

TEST_F(PluginManagerTest, PluginObjectsAnswerCastsByNameAndIdentifier)
{
    PluginManager manager;
    manager.loadPlugins();
    PluginInterface* plugin = manager.findById(3);
    ASSERT_NE(plugin, nullptr);
    QObject* object = plugin;
    EXPECT_EQ(object->qt_metacast("ZEL::PluginInterface"), static_cast<void*>(plugin));
    // A cast by the interface identifier and one by the class name return the same pointer.
    EXPECT_EQ(object->qt_metacast("zel.tarvo.modelingplugininterface/1.0"),
              object->qt_metacast("ZEL::ModelingPluginInterface"));
    EXPECT_NE(object->qt_metacast("ZEL::ModelingPluginInterface"), nullptr);
    EXPECT_EQ(qobject_cast<PluginInterface*>(object), plugin);
}

TEST_F(PluginManagerTest, PluginWithoutValidCategoryIsDeletedLater)
{
    PluginManager manager;
    manager.loadPlugins();

    // The library's root object is the one the manager rejected.
    QPluginLoader loader(pluginDir() + QStringLiteral("/8_emboss_plugin"));
    // Qt gives every loader of the same library the same root object, so this is the one the
    // manager rejected.
    QPointer<QObject> rejected = loader.instance();
    ASSERT_FALSE(rejected.isNull());
    EXPECT_NE(rejected->parent(), &manager);
    EXPECT_EQ(manager.findById(8), nullptr);

    runDeferredDeletes();
    // Deleted only once deferred deletes are processed, so the rejection goes through deleteLater.
    EXPECT_TRUE(rejected.isNull());
}

TEST_F(PluginManagerTest, OtherCategoriesByName)
{
    PluginManager manager;
    // With an explicit folder and name list, only those libraries are tried: the negative-category
    // one is dropped and the community one lands in list 0.
    manager.loadPlugins(pluginDir(), {"negative_category_plugin", "6_community_plugin"});
    EXPECT_EQ(keysOf(manager, 0), QStringList{"Community"});
    EXPECT_EQ(manager.size(1), 0);
    EXPECT_EQ(manager.size(2), 0);
    EXPECT_EQ(manager.findById(11), nullptr);
    EXPECT_NE(manager.findById(6), nullptr);
}

TEST_F(PluginManagerTest, MissingBrokenAndForeignLibrariesAreSkipped)
{
    // The copies go into a fresh folder so that the missing, broken and foreign cases can be set
    // up without touching the real plug-in folder.
    const QString dir = TestPaths::freshDir(QStringLiteral("plugins"));
    for (const char* name : {"3_skelmesh_plugin", "7_lathe_plugin", "other_plugin"}) {
        const QString from = libraryFile(QString::fromLatin1(name));
        ASSERT_FALSE(from.isEmpty()) << name;
        ASSERT_TRUE(QFile::copy(from, dir + QLatin1Char('/') + QFileInfo(from).fileName()));
    }
    // Not a library at all.
    QFile garbage(dir + QStringLiteral("/5_lettering_plugin.so"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a library");
    garbage.close();

    PluginManager manager;
    // "4_cagebox_plugin" was never copied, so it is missing from this folder.
    manager.loadPlugins(dir, {"3_skelmesh_plugin", "4_cagebox_plugin", "5_lettering_plugin",
                              "other_plugin", "7_lathe_plugin"});
    // Only the copied skelmesh and lathe libraries remain, each in its own category.
    EXPECT_EQ(keysOf(manager, 1), QStringList{"BMesh"});
    EXPECT_EQ(keysOf(manager, 2), QStringList{"Vase"});
}

TEST_F(PluginManagerTest, TranslationIsInstalledOnlyWhilePluginTranslates)
{
    PluginManager manager;
    manager.loadPlugins();

    PluginInterface* bmesh = manager.at(1, 0);
    PluginInterface* polycube = manager.at(1, 1);
    ASSERT_NE(bmesh, nullptr);
    ASSERT_NE(polycube, nullptr);
    // The manager reads the info, has the plug-in retranslate, then reads the info again to pick
    // up the translated name.
    EXPECT_EQ(bmesh->property("calls").toStringList(),
              (QStringList{"pluginInfo", "retranslate", "pluginInfo"}));
    EXPECT_EQ(bmesh->pluginInfo().displayName, QStringLiteral("Pallorunko"));
    // BMesh's translation also knows "PolyCube"; loaded after it, PolyCube
    // must not see it.
    EXPECT_EQ(polycube->pluginInfo().displayName, QStringLiteral("PolyCube"));
    // With the translation removed, the source text comes back untranslated.
    EXPECT_EQ(QCoreApplication::translate("TestPlugin", "BMesh"), QStringLiteral("BMesh"));
}

TEST_F(PluginManagerTest, DestroyedManagerClearsInstanceAndDeletesPlugins)
{
    QPointer<PluginInterface> plugin;
    {
        PluginManager manager;
        manager.loadPlugins();
        plugin = manager.findById(5);
        ASSERT_FALSE(plugin.isNull());
    }
    // The plug-in is deleted together with the manager, and the static instance is cleared.
    EXPECT_TRUE(plugin.isNull());
    EXPECT_EQ(PluginManager::instance, nullptr);
}

// The side bar makes one button per plug-in of the lists.
TEST_F(PluginManagerTest, OneButtonPerLoadedPlugin)
{
    PluginManager manager;
    manager.loadPlugins();

    QWidget bar;
    QList<PluginButton*> buttons;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < manager.size(c); ++i) {
            auto* plugin = qobject_cast<ModelingPluginInterface*>(manager.at(c, i));
            ASSERT_NE(plugin, nullptr);
            // Built without a sink, since only the texts are checked.
            buttons << new PluginButton(plugin, nullptr, &bar);
        }
    }
    QStringList texts;
    for (PluginButton* b : buttons)
        texts << b->text();
    // Category order first, then list order; BMesh shows its translated name.
    EXPECT_EQ(texts, (QStringList{"Pallorunko", "PolyCube", "Text", "Vase"}));
}

TEST_F(PluginManagerTest, ButtonRunsLibraryPluginWithItsTranslation)
{
    PluginManager manager;
    manager.loadPlugins();
    auto* plugin = qobject_cast<ModelingPluginInterface*>(manager.findById(3));
    ASSERT_NE(plugin, nullptr);

    int added = 0;
    std::shared_ptr<ModelPluginInfo> addedInfo;
    PluginButton button(
        plugin,
        [&](std::shared_ptr<OMesh> mesh, std::shared_ptr<ModelPluginInfo> info, QColor color,
            double size) {
            ++added;
            addedInfo = info;
            EXPECT_EQ(mesh->n_faces(), 1u);
            EXPECT_EQ(color, QColor(10, 20, 30));
            EXPECT_EQ(size, 42.0);
        },
        nullptr);
    // Clears the calls recorded during loading, so only the click's calls remain.
    plugin->setProperty("calls", QStringList());
    button.click();

    EXPECT_EQ(added, 1);
    ASSERT_TRUE(addedInfo);
    EXPECT_EQ(addedInfo->pluginId, 3);
    EXPECT_EQ(addedInfo->parameters, QStringList{"size 1"});
    // The plug-in saw the translated name while creating the model, so the translation is
    // installed during createModel.
    EXPECT_EQ(plugin->property("textDuringCreate").toString(), QStringLiteral("Pallorunko"));
    // The translation is removed again once the click is over.
    EXPECT_EQ(QCoreApplication::translate("TestPlugin", "BMesh"), QStringLiteral("BMesh"));
    const QStringList calls = plugin->property("calls").toStringList();
    const int create = calls.indexOf("createModel");
    ASSERT_GE(create, 0);
    // Only the calls from createModel onward are checked; anything the click does before it is
    // not.
    EXPECT_EQ(calls.mid(create), (QStringList{"createModel", "modelSize", "modelColor"}));
}

}  // namespace
