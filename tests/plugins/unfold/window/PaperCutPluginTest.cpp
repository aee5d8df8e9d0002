/*
 * Loads the built unfold plug-in once for the whole suite through QPluginLoader and checks it from
 * outside, the way a host would. The checks cover its metadata, its descriptor before and after
 * retranslation, and the modal windows that createModel and editModel open. closingWindows closes
 * each modal window as it appears and records its title, so these blocking calls return and the
 * test knows which windows ran. The loader and plugin pointers are static, so every test shares
 * one plug-in instance and any state it keeps.
 */
#include "common/plugin/ModelingPluginInterface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QJsonObject>
#include <QPluginLoader>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

using namespace ZEL;

namespace {

// The built library, loaded as a host loads it.
class UnfoldPluginLibrary : public testing::Test {
protected:
    // Runs once before the first test. The loader stays in a static pointer, so the library stays
    // loaded across all tests.
    static void SetUpTestSuite()
    {
        loader = new QPluginLoader(QStringLiteral(UNFOLD_PLUGIN_FILE));
        // qobject_cast gives null if the library fails to load or its root object does not
        // implement the interface; SetUp then fails each test with the loader's error text.
        plugin = qobject_cast<ModelingPluginInterface*>(loader->instance());
    }

    // An ASSERT in SetUp stops the test before its body runs, so no test body uses a null plugin.
    void SetUp() override { ASSERT_TRUE(plugin) << loader->errorString().toStdString(); }

    // Runs call and closes every modal window it opens; returns their
    // titles.
    static QStringList closingWindows(const std::function<void()>& call)
    {
        QStringList titles;
        // The timer fires only while an event loop runs, such as the exec of a dialog opened by
        // call(). It polls every 20 ms, so a call that opens no window returns an empty list.
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&titles] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                titles << modal->windowTitle();
                // Closing the modal widget ends its local event loop so call() can return; without
                // it the test would block forever.
                modal->close();
            }
        });
        watch.start();
        call();
        return titles;
    }

    static QPluginLoader* loader;
    static ModelingPluginInterface* plugin;
};

QPluginLoader* UnfoldPluginLibrary::loader = nullptr;
ModelingPluginInterface* UnfoldPluginLibrary::plugin = nullptr;

}  // namespace

TEST_F(UnfoldPluginLibrary, DescribesItselfInTheInstalledLanguage)
{
    const QJsonObject meta = loader->metaData();
    EXPECT_EQ(meta.value("IID").toString(), "zel.tarvo.modelingplugininterface/1.0");
    EXPECT_EQ(meta.value("className").toString(), "PaperCutPlugin");
    // The display name stays empty until retranslate() fills it, so a host must call retranslate
    // before showing the descriptor.
    EXPECT_EQ(plugin->pluginInfo().displayName, QString());  // until retranslated
    plugin->retranslate();
    const PluginDescriptor d = plugin->pluginInfo();
    EXPECT_EQ(d.author, "TARVO");
    EXPECT_EQ(d.displayName, " PaperCut");
    EXPECT_EQ(d.key, "PaperCut");
    EXPECT_EQ(d.category, 2);
    EXPECT_EQ(d.id, 9);
    EXPECT_EQ(plugin->modelColor(), QColor(36, 163, 0, 255));
    EXPECT_EQ(plugin->modelSize(), 0.0);

    // The translation in the plug-in's folder, and the copy in the library.
    for (const QString& qm : {QStringLiteral(TARVO_APP_DIR "/plugins/Tarvo/PaperCut/PaperCut.qm"),
                              QStringLiteral(":/qm/PaperCut.qm")}) {
        QTranslator translator;
        ASSERT_TRUE(translator.load(qm)) << qm.toStdString();
        QApplication::installTranslator(&translator);
        plugin->retranslate();
        EXPECT_EQ(plugin->pluginInfo().displayName, QString::fromUtf8(" 纸模"));
        // The translator is removed before the next pass, so the retranslate below falls back to
        // the untranslated name.
        QApplication::removeTranslator(&translator);
    }
    plugin->retranslate();
    EXPECT_EQ(plugin->pluginInfo().displayName, " PaperCut");
    // The toolbar icons are resources compiled into the library and must resolve once it is
    // loaded.
    for (const char* icon : {":/toolbar/file", ":/toolbar/expand", ":/toolbar/print",
                             ":/toolbar/save_file", ":/toolbar/delete"})
        EXPECT_TRUE(QFile::exists(QString::fromLatin1(icon))) << icon;
}

TEST_F(UnfoldPluginLibrary, CreateRunsTheWindowAndHandsBackNoModel)
{
    auto info = std::make_shared<ModelPluginInfo>();
    // pluginId and parameters start with stale values to show that createModel overwrites both.
    info->pluginId = -1;
    info->parameters = QStringList({"left", "over"});
    std::shared_ptr<OMesh> mesh;
    const QStringList windows = closingWindows([&] { mesh = plugin->createModel(info); });
    EXPECT_EQ(windows, QStringList({"PaperCut"}));
    // Closing the window without unfolding still returns a non-null empty mesh, sets pluginId to
    // the plug-in's id (9) and clears the parameters.
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->n_faces(), 0u);
    EXPECT_EQ(info->pluginId, 9);
    EXPECT_TRUE(info->parameters.isEmpty());
    EXPECT_EQ(plugin->modelSize(), 0.0);
}

TEST_F(UnfoldPluginLibrary, EditOpensTheWindowOnlyForItsOwnModels)
{
    auto mesh = std::make_shared<OMesh>();
    const OMesh::VertexHandle a = mesh->add_vertex(Vec3(0, 0, 0));
    const OMesh::VertexHandle b = mesh->add_vertex(Vec3(1, 0, 0));
    const OMesh::VertexHandle c = mesh->add_vertex(Vec3(0, 1, 0));
    mesh->add_face(a, b, c);
    const OMesh* before = mesh.get();
    auto info = std::make_shared<ModelPluginInfo>();
    info->pluginId = 5;
    info->parameters = QStringList({"kept"});

    // With a foreign pluginId of 5, editModel opens nothing; with its own id of 9 it opens a
    // window whose title differs from the create window's.
    EXPECT_TRUE(closingWindows([&] { plugin->editModel(mesh, info); }).isEmpty());
    info->pluginId = 9;
    EXPECT_EQ(closingWindows([&] { plugin->editModel(mesh, info); }), QStringList({"TARVO"}));
    // Editing keeps the same mesh object, its one face and the parameters unchanged.
    EXPECT_EQ(mesh.get(), before);
    EXPECT_EQ(mesh->n_faces(), 1u);
    EXPECT_EQ(info->parameters, QStringList({"kept"}));
}
