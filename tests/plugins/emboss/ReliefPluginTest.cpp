/*
 * Loads the built emboss plug-in with QPluginLoader and drives its modal dialogs through scripted
 * DialogDriver actions. The loader and the interface pointer are static, set once for the suite
 * and shared by every test, and SetUp stops any test whose load failed, showing the loader's
 * message. The tests check the plug-in's description of itself, a create followed by an in-place
 * edit, edits that must leave everything untouched, and a cancelled create. The edited mesh is
 * compared against a CylinderModel written to binary STL and read back.
 */
#include "ReliefFixtures.h"

#include "common/meshfile/OMeshColorCast.h"
#include "common/plugin/ModelingPluginInterface.h"
#include "plugins/emboss/relief/CylinderModel.h"
#include "plugins/emboss/relief/MeshHandOver.h"
#include "support/TestPaths.h"
#include "tools/plugin-probe/DialogDriver.h"

#include <OpenMesh/Core/IO/MeshIO.hh>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPluginLoader>

#include <cmath>

using namespace ZEL;

namespace {

// The built plug-in library, loaded as the program loads it, with its
// dialog driven by a script.
class ReliefPluginLibrary : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        loader = new QPluginLoader(QStringLiteral(EMBOSS_PLUGIN_FILE));
        // qobject_cast gives null when the root object lacks the interface, and SetUp then reports
        // the failure.
        plugin = qobject_cast<ModelingPluginInterface*>(loader->instance());
    }

    void SetUp() override { ASSERT_TRUE(plugin) << loader->errorString().toStdString(); }

    // Runs call while the driver plays actions on the dialogs it opens;
    // returns the driver's report lines.
    QStringList driven(const QStringList& actions, const std::function<void()>& call)
    {
        QStringList lines;
        Probe::DialogDriver driver(actions, [&](const QString& line) { lines << line; });
        // The driver is started before call, which opens the dialogs the driver acts on.
        driver.start();
        call();
        // Each scripted action must have been used.
        EXPECT_TRUE(driver.remaining().isEmpty());
        return lines;
    }

    static QPluginLoader* loader;
    static ModelingPluginInterface* plugin;
};

QPluginLoader* ReliefPluginLibrary::loader = nullptr;
ModelingPluginInterface* ReliefPluginLibrary::plugin = nullptr;

QString squarePicture()
{
    return ReliefFixtures::savePicture(ReliefFixtures::speckled(20, 20));
}

Vec3 boxCentre(const OMesh& mesh, double& halfDiagonal)
{
    // The box starts from vertex 0, so the mesh must not be empty; halfDiagonal returns half the
    // box's diagonal.
    Vec3 lower = mesh.vertexPoint(0), upper = lower;
    for (const auto v : mesh.vertices()) {
        lower.minimize(mesh.point(v));
        upper.maximize(mesh.point(v));
    }
    halfDiagonal = norm(upper - lower) / 2;
    return (lower + upper) * 0.5;
}

}  // namespace

TEST_F(ReliefPluginLibrary, DescribesItself)
{
    plugin->retranslate();
    const PluginDescriptor d = plugin->pluginInfo();
    EXPECT_EQ(d.author, "TARVO");
    EXPECT_EQ(d.displayName, "Relief");
    EXPECT_EQ(d.key, "Relief");
    EXPECT_EQ(d.category, 2);
    EXPECT_EQ(d.id, 8);
    EXPECT_EQ(plugin->modelColor(), QColor(255, 125, 55, 255));
    EXPECT_EQ(plugin->pluginFlag(), 0);
    EXPECT_EQ(loader->metaData().value("className").toString(), "ReliefPlugin");
    EXPECT_EQ(loader->metaData().value("IID").toString(), ZEL_MODELING_PLUGIN_IID);
}

TEST_F(ReliefPluginLibrary, CreateThenEditInPlace)
{
    const QString path = squarePicture();
    auto info = std::make_shared<ModelPluginInfo>();
    std::shared_ptr<OMesh> mesh;
    driven({"load:" + path, "press:finish"}, [&] { mesh = plugin->createModel(info); });
    ASSERT_TRUE(mesh);
    // The 20 x 20 picture vertices plus 8, as on the plane.
    EXPECT_EQ(mesh->n_vertices(), 20u * 20u + 8u);
    EXPECT_EQ(info->pluginId, 8);
    // Nine entries: the picture path, then the dialog's values as text.
    EXPECT_EQ(info->parameters, QStringList({path, "1", "1", "300", "300", "20", "4", "0", "0"}));
    // 20 columns 15 tenths apart: 285 tenths.
    EXPECT_NEAR(plugin->modelSize(), 28.5, 1e-9);

    // Re-edit into a cup with the relief inside.
    const OMesh* object = mesh.get();
    // These two settings turn entries 1 and 2 of the parameters from 1 to 0.
    driven({"set:baseModel=1", "set:reliefFace=1", "press:finish"},
           [&] { plugin->editModel(mesh, info); });
    // Editing rebuilds into the same OMesh object rather than replacing it.
    ASSERT_EQ(mesh.get(), object);
    EXPECT_EQ(info->parameters, QStringList({path, "0", "0", "300", "300", "20", "4", "0", "0"}));
    double halfDiagonal = 0;
    const Vec3 centre = boxCentre(*mesh, halfDiagonal);
    // After the edit, the mesh is centred on the origin and its half diagonal equals modelSize.
    EXPECT_NEAR(norm(centre), 0.0, 1e-9);
    EXPECT_NEAR(halfDiagonal, plugin->modelSize(), 1e-9);

    // The same relief through a real binary STL file gives the same mesh.
    CylinderModel cup(1.0);
    cup.setImage(std::make_shared<QImage>(QImage(path)));
    cup.setWidth(300);
    cup.setHeight(300);
    cup.setBase(20);
    cup.setDepth(4);
    cup.setImageOutside(false);
    cup.setDarkerIsHigher(true);
    cup.build();
    cup.computeHeights();
    const std::string file =
        QDir(TestPaths::freshDir()).filePath(QStringLiteral("text.stl")).toStdString();
    // Silences OpenMesh's log while the file is written and read.
    omlog().disable();
    ASSERT_TRUE(OpenMesh::IO::write_mesh(*cup.mesh(), file, OpenMesh::IO::Options::Binary));
    OMesh expected;
    ASSERT_TRUE(OpenMesh::IO::read_mesh(expected, file));
    EXPECT_DOUBLE_EQ(plugin->modelSize(), largestExtent(*cup.mesh()) / 10);
    // The read mesh is scaled to the plug-in's size and then compared exactly, vertex by vertex
    // and face by face.
    scaleToSize(expected, plugin->modelSize());
    ASSERT_EQ(mesh->n_vertices(), expected.n_vertices());
    ASSERT_EQ(mesh->n_faces(), expected.n_faces());
    for (int i = 0; i < static_cast<int>(expected.n_vertices()); ++i)
        ASSERT_EQ(mesh->vertexPoint(i), expected.vertexPoint(i)) << i;
    for (int f = 0; f < static_cast<int>(expected.n_faces()); ++f)
        ASSERT_EQ(mesh->faceVertexIndices(f), expected.faceVertexIndices(f)) << f;
}

TEST_F(ReliefPluginLibrary, EditsThatBuildNothingChangeNothing)
{
    const QString gone = QDir(TestPaths::freshDir()).filePath(QStringLiteral("gone.png"));
    struct Case {
        const char* what;
        int id;
        QStringList parameters;
        QStringList actions;
        bool dialog;
    } cases[] = {
        {"another plug-in's model", 5, {"", "1", "1", "300", "300", "20", "4", "0", "0"}, {}, false},
        {"eight entries", 8, {"", "1", "1", "300", "300", "20", "4", "0"}, {}, false},
        {"cancelled, picture gone", 8, {gone, "0", "1", "300", "300", "20", "4", "1", "1"},
         {"press:cancel"}, true},
        {"finished, picture gone", 8, {gone, "1", "1", "300", "300", "20", "4", "0", "0"},
         {"press:finish"}, true},
    };
    // Each case starts from a lone triangle and must end with that triangle, the parameters, the
    // plug-in id and modelSize as they were; only the two cases with a missing picture open a
    // dialog.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto mesh = std::make_shared<OMesh>();
        const auto a = mesh->add_vertex(Vec3(0, 0, 0));
        const auto b = mesh->add_vertex(Vec3(1, 0, 0));
        const auto d = mesh->add_vertex(Vec3(0, 1, 0));
        mesh->add_face(a, b, d);
        auto info = std::make_shared<ModelPluginInfo>();
        info->pluginId = c.id;
        info->parameters = c.parameters;
        bool dialogSeen = false;
        QStringList actions = c.actions;
        // A dialog that should not open would be closed by the driver's
        // script running out; record whether one showed at all.
        QTimer watch;
        // The timer polls every 5 ms for an active modal widget.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget())
                dialogSeen = true;
        });
        watch.start(5);
        const double sizeBefore = plugin->modelSize();
        driven(actions, [&] { plugin->editModel(mesh, info); });
        EXPECT_EQ(dialogSeen, c.dialog);
        EXPECT_EQ(mesh->n_vertices(), 3u);
        EXPECT_EQ(mesh->vertexPoint(1), Vec3(1, 0, 0));
        EXPECT_EQ(info->pluginId, c.id);
        EXPECT_EQ(info->parameters, c.parameters);
        EXPECT_EQ(plugin->modelSize(), sizeBefore);
    }
}

TEST_F(ReliefPluginLibrary, CancelledCreateGivesAnEmptyMesh)
{
    auto info = std::make_shared<ModelPluginInfo>();
    std::shared_ptr<OMesh> mesh;
    // Cancelling still returns a mesh, with no faces, and fills info with plug-in id 8 and the
    // defaults: an empty path followed by the values seen at creation.
    driven({"press:cancel"}, [&] { mesh = plugin->createModel(info); });
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->n_faces(), 0u);
    EXPECT_EQ(info->pluginId, 8);
    EXPECT_EQ(info->parameters, QStringList({"", "1", "1", "300", "300", "20", "4", "0", "0"}));
}
