// The model operations of the operation manager: the rotating lay down,
// array copies and mirrors as their panels end, crack repair, re-editing in
// a plug-in and the checks of the boolean operations.

#include "EditingFixture.h"
#include "WorldGeometry.h"

#include "app/editing/CopyModelsDialog.h"
#include "app/editing/SymmetrizeModelDialog.h"
#include "app/model/MeshRepair.h"
#include "common/plugin/ModelingPluginInterface.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <tuple>
#include <vector>

using namespace editing_test;

namespace {

using world_geometry::signedVolume;
constexpr double kPi = 3.14159265358979323846;

struct Message {
    QString title;
    QString text;
    int width = 0;
    int height = 0;
    QString icon;
};

// The fixture with the message boxes recorded instead of shown.
class OperationsTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        OperationManager::setMessageHandler(
            [this](const QString& title, const QString& text, int w, int h, const QString& icon) {
                messages.push_back({title, text, w, h, icon});
            });
    }
    void TearDown() override
    {
        OperationManager::setMessageHandler({});
        OperationManager::setPluginLookup({});
        OperationManager::setBooleanRecordFactory({});
        EditingTest::TearDown();
    }

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const Message& m : messages)
            texts << m.text;
        return texts;
    }

    std::vector<Message> messages;
};

double minWorldZ(Model3D* m)
{
    double z = 1e300;
    for (int i = 0; i < static_cast<int>(m->mesh->n_vertices()); ++i)
        z = std::min(z, m->worldVertex(i).raw(2));
    return z;
}

int verticesAtZ(Model3D* m, double z)
{
    int n = 0;
    for (int i = 0; i < static_cast<int>(m->mesh->n_vertices()); ++i)
        n += std::fabs(m->worldVertex(i).raw(2) - z) < 1e-6 ? 1 : 0;
    return n;
}

}  // namespace

// --- rotating lay down ---

TEST_F(OperationsTest, NormalKeysNeverCollideAndKeepVerticalNormalsAtZero)
{
    std::set<int> keys;
    for (int ix = -20; ix <= 20; ++ix) {
        for (int iy = -20; iy <= 20; ++iy) {
            // A value inside the step of (ix, iy), away from its borders.
            const double nx = ix == 0 ? 0.0 : (ix + (ix > 0 ? 0.5 : -0.5)) / 20.0;
            const double ny = iy == 0 ? 0.0 : (iy + (iy > 0 ? 0.5 : -0.5)) / 20.0;
            keys.insert(OperationManager::normalKey(std::clamp(nx, -1.0, 1.0),
                                                    std::clamp(ny, -1.0, 1.0)));
        }
    }
    EXPECT_EQ(static_cast<int>(keys.size()), OperationManager::kNormalKeyCount);
    EXPECT_EQ(OperationManager::normalKey(0.0, 0.0), 0);
    EXPECT_EQ(OperationManager::normalKey(0.04, -0.04), 0);
    // A face leaning towards -y and a nearly upright one: different keys.
    EXPECT_NE(OperationManager::normalKey(0.07, -0.97), OperationManager::normalKey(0.0, 0.07));
    // x decides the order first.
    EXPECT_LT(OperationManager::normalKey(-1.0, 1.0), OperationManager::normalKey(0.0, -1.0));
    EXPECT_EQ(OperationManager::normalKey(std::nan(""), 0.5), OperationManager::normalKey(0.0, 0.5));
}

TEST_F(OperationsTest, RotatingLayDownPutsATiltedCubeOnAFace)
{
    QRandomGenerator random(1234);
    manager->setRandomSource(&random);
    Model3D* cube = addCube();
    // Tilt it about x and stand the tilted cube on the plate.
    manager->slotTransformerRotate({cube}, Vec3(0, 0, 10), Vec3(1, 0, 0), 30.0 * kPi / 180.0);
    manager->slotMoveLayDown();
    ASSERT_LT(verticesAtZ(cube, 0.0), 4);  // on an edge only
    select({cube});
    manager->publishSelection();
    const int records = manager->undoList.size();

    manager->slotRotateLaydown();

    // One rotation record; the lowest face is now level.
    ASSERT_EQ(manager->undoList.size(), records + 1);
    EXPECT_EQ(manager->undoList.last()->type(), OperationInfo::TypeTransform);
    EXPECT_GE(verticesAtZ(cube, minWorldZ(cube)), 4);

    // The move lay down puts that face onto the plate.
    select({cube});
    manager->slotMoveLayDown();
    EXPECT_NEAR(minWorldZ(cube), 0.0, 1e-9);
    EXPECT_GE(verticesAtZ(cube, 0.0), 4);

    // Undoing both brings the tilted cube back.
    manager->undo();
    manager->undo();
    EXPECT_LT(verticesAtZ(cube, minWorldZ(cube)), 4);
}

TEST_F(OperationsTest, RotatingLayDownTakesTheSmallerKeyOnATieAndIsRepeatable)
{
    // The tilted cube has six face directions of two triangles each; the
    // smallest key is the one of (-1, 0, 0), which is turned downwards.
    auto layDown = [this](quint32 seed) {
        QRandomGenerator random(seed);
        manager->setRandomSource(&random);
        Model3D* cube = addCube(100.0, 0.0);
        manager->slotTransformerRotate({cube}, cube->bbox.center(), Vec3(1, 0, 0),
                                       30.0 * kPi / 180.0);
        manager->slotRotateLayDownModelList({cube});
        manager->setRandomSource(nullptr);
        return cube;
    };
    Model3D* a = layDown(7);
    Model3D* b = layDown(7);
    ASSERT_EQ(a->mesh->n_vertices(), b->mesh->n_vertices());
    for (int i = 0; i < static_cast<int>(a->mesh->n_vertices()); ++i)
        EXPECT_LT((a->worldVertex(i) - b->worldVertex(i)).length(), 1e-9);

    auto* record = dynamic_cast<TransformerInfo*>(manager->undoList.last().get());
    ASSERT_NE(record, nullptr);
    EXPECT_NEAR(record->angle, kPi / 2.0, 1e-9);
    // axis = n x (0, 0, -1) for n = (-1, 0, 0)
    EXPECT_LT((record->axis - Vec3(0, -1, 0)).length(), 1e-9);
}

TEST_F(OperationsTest, LayingDownAnUprightCubeRecordsARotationByZero)
{
    Model3D* cube = addCube();
    const Vec3 before = cube->worldVertex(0);
    select({cube});
    manager->publishSelection();
    manager->slotRotateLaydown();
    ASSERT_EQ(manager->undoList.size(), 1);
    auto* record = dynamic_cast<TransformerInfo*>(manager->undoList.last().get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->angle, 0.0);
    EXPECT_LT((cube->worldVertex(0) - before).length(), 1e-12);
}

TEST_F(OperationsTest, RotatingLayDownTurnsAGroupAsOneBody)
{
    Model3D* a = addCube(0.0, 0.0);
    Model3D* b = addCube(50.0, 0.0);
    Model3D* c = addCube(-50.0, 0.0);
    makeGroup({a, b});
    select({a, b, c});
    manager->publishSelection();
    manager->slotRotateLaydown();
    // One record for the group, one for the ungrouped cube.
    EXPECT_EQ(manager->undoList.size(), 2);
    EXPECT_EQ(manager->undoList.first()->modelList().size(), 2);
}

// The bodies come from the latest selection analysis, as the group button
// leaves it; with nothing selected there is nothing to turn.
TEST_F(OperationsTest, RotatingLayDownTurnsTheGroupsTheGroupButtonChose)
{
    Model3D* a = addCube(0.0, 0.0);
    Model3D* b = addCube(50.0, 0.0);
    makeGroup({a, b});
    select({a});
    manager->publishSelection();
    ASSERT_EQ(manager->partlySelectedModels, QList<Model3D*>({a}));

    // The group button takes the group of the partly selected cube: it is
    // turned as one body, and the selected cube by itself after it.
    manager->groupSwitch();
    manager->slotRotateLaydown();
    ASSERT_EQ(manager->undoList.size(), 2);
    EXPECT_EQ(manager->undoList.at(0)->models(), QSet<Model3D*>({a, b}));
    EXPECT_EQ(manager->undoList.at(1)->models(), QSet<Model3D*>({a}));

    // A click on the background deselects: the analysis still names the
    // group, and nothing is turned.
    click(5, 5);
    ASSERT_TRUE(scene->getModels(true).isEmpty());
    ASSERT_FALSE(manager->selectedGroups.isEmpty());
    manager->slotRotateLaydown();
    EXPECT_EQ(manager->undoList.size(), 2);
}

// --- copy array and mirror ---

// A copy panel whose values, as the manager reads them, are offsets and
// counts; its boxes keep their starting values, which differ.
std::unique_ptr<CopyModelsDialog> copyPanel(OperationManager* manager, const Vec3& offsets,
                                            const Vec3i& counts)
{
    auto panel = std::make_unique<CopyModelsDialog>(nullptr, manager);
    panel->offsets = offsets;
    panel->counts = counts;
    return panel;
}

// A mirror panel on plane with the plane at position on its normal axis,
// seen from a selection centred at center; planeName is set as OK sets it.
std::unique_ptr<SymmetrizeModelDialog> mirrorPanel(OperationManager* manager, const QString& plane,
                                                   double position,
                                                   const Vec3& center = Vec3(0.0, 0.0, 0.0))
{
    auto panel = std::make_unique<SymmetrizeModelDialog>(nullptr, manager);
    panel->setPlaneCenter(center);
    const int index = panel->planeCombo->findData(plane);
    panel->planeCombo->setCurrentIndex(std::max(index, 0));
    panel->slotPlaneChange(panel->planeIndex());
    panel->distanceBox->setValue(position - center.raw(2 - panel->planeIndex()));
    panel->planeName = plane;
    return panel;
}

TEST_F(OperationsTest, CopyArrayMakesTheGridOfCopies)
{
    Model3D* source = addCube(0.0, 0.0);
    select({source});
    manager->setParameterDialogOpen(true);
    events->clear();

    // X count 2 and Y count 1 on the panel: (3, 2, 1) cells.
    const auto panel = copyPanel(manager.get(), Vec3(25.0, 15.0, 1.0), Vec3i(2, 1, 1));
    manager->slotCopyModels(true, panel.get());

    std::vector<std::tuple<long, long, long>> offsets;
    for (Model3D* m : scene->getModels(false)) {
        if (m == source)
            continue;
        const Vec3 d = m->translation - source->translation;
        offsets.emplace_back(std::lround(d.raw(0)), std::lround(d.raw(1)), std::lround(d.raw(2)));
        EXPECT_FALSE(m->isSelected());
    }
    std::sort(offsets.begin(), offsets.end());
    const std::vector<std::tuple<long, long, long>> expected = {
        {0, 15, 0}, {25, 0, 0}, {25, 15, 0}, {50, 0, 0}, {50, 15, 0}};
    EXPECT_EQ(offsets, expected);
    EXPECT_FALSE(manager->dialogOpen);
    EXPECT_EQ(manager->undoList.size(), 1);
    EXPECT_EQ(events->log.filter("undoable(true)").size(), 2);

    manager->undo();
    EXPECT_EQ(visibleCount(), 1);
}

TEST_F(OperationsTest, CancelledCopyAndMirrorRecordNothingButEndTheDialog)
{
    Model3D* source = addCube();
    select({source});
    const auto copy = copyPanel(manager.get(), Vec3(25, 15, 1), Vec3i(2, 1, 1));
    const auto mirror = mirrorPanel(manager.get(), QStringLiteral("XY"), 0.0);
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"copy cancelled", [&] { manager->slotCopyModels(false, copy.get()); }},
        {"mirror cancelled", [&] { manager->slotSymmetrizeModels(false, mirror.get()); }},
        // No panel to read from: taken as cancelled, not as a crash.
        {"copy confirmed without a panel", [&] { manager->slotCopyModels(true, nullptr); }},
        {"mirror confirmed without a panel",
         [&] { manager->slotSymmetrizeModels(true, nullptr); }},
        {"copy cancelled without a panel", [&] { manager->slotCopyModels(false, nullptr); }},
        {"mirror cancelled without a panel",
         [&] { manager->slotSymmetrizeModels(false, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->setParameterDialogOpen(true);
        events->clear();
        c.run();
        EXPECT_FALSE(manager->dialogOpen);
        EXPECT_EQ(events->log, QStringList({"undoable(true)", "redoable(false)"}));
        EXPECT_TRUE(manager->undoList.isEmpty());
        EXPECT_EQ(visibleCount(), 1);
        EXPECT_EQ(scene->getModels(true), QList<Model3D*>({source}));
    }
    // OK with an empty plane name (as the panel has it after Cancel): no
    // record either.
    mirror->planeName.clear();
    manager->setParameterDialogOpen(true);
    manager->slotSymmetrizeModels(true, mirror.get());
    EXPECT_TRUE(manager->undoList.isEmpty());
    EXPECT_EQ(visibleCount(), 1);
    EXPECT_FALSE(manager->dialogOpen);
}

TEST_F(OperationsTest, MirrorAboutEachPlaneKeepsThePositiveVolume)
{
    struct Case {
        const char* plane;
        int axis;
        double position;  // of the plane on its normal axis
        Vec3 center;      // of the selection, as the panel was given it
    };
    const Case cases[] = {
        {"XY", 2, 0.0, Vec3(0.0, 0.0, 0.0)},
        {"ZX", 1, 7.5, Vec3(30.0, 40.0, 10.0)},
        {"YZ", 0, -12.5, Vec3(30.0, 40.0, 10.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plane);
        Model3D* source = addCube(30.0, 40.0);
        // A turned and unevenly scaled source, so that the mirror is no
        // symmetry of it.
        manager->slotTransformerRotate({source}, source->bbox.center(), Vec3(1, 1, 1), 0.4);
        manager->slotTransformerScale({source}, source->bbox.center(), Vec3(1.0, 1.5, 0.5));
        select({source});
        const double volume = signedVolume(source);
        ASSERT_GT(volume, 0.0);
        const QList<Model3D*> before = scene->getModels(false);

        const auto panel =
            mirrorPanel(manager.get(), QString::fromLatin1(c.plane), c.position, c.center);
        ASSERT_DOUBLE_EQ(panel->planePosition(), c.position);
        manager->slotSymmetrizeModels(true, panel.get());

        Model3D* mirror = nullptr;
        for (Model3D* m : scene->getModels(false))
            if (!before.contains(m))
                mirror = m;
        ASSERT_NE(mirror, nullptr);
        EXPECT_NEAR(signedVolume(mirror), volume, 1e-6 * volume);
        // The mirror lies on the other side of the plane at the panel's
        // position.
        for (int i = 0; i < static_cast<int>(source->mesh->n_vertices()); i += 7) {
            const Vec3 p = source->worldVertex(i);
            bool matched = false;
            for (int j = 0; j < static_cast<int>(mirror->mesh->n_vertices()) && !matched; ++j) {
                Vec3 q = mirror->worldVertex(j);
                q.raw(c.axis) = 2.0 * c.position - q.raw(c.axis);
                matched = (q - p).length() < 1e-6;
            }
            EXPECT_TRUE(matched) << "vertex " << i;
        }
        EXPECT_TRUE(mirror->isSelected());
        manager->remove();
    }
}

// --- repair ---

namespace {

// Two unit squares side by side in the plane z = 0: the left one of two
// triangles, the right one of three that use an extra vertex in the middle
// of the shared side, so the shared side is a crack.
std::shared_ptr<OMesh> crackedSquares()
{
    auto mesh = std::make_shared<OMesh>();
    const Vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                           {2, 0, 0}, {2, 1, 0}, {1, 0.5, 0}};
    std::vector<OMesh::VertexHandle> v;
    for (const Vec3& p : points)
        v.push_back(mesh->add_vertex(p));
    mesh->add_face(v[0], v[1], v[2]);
    mesh->add_face(v[0], v[2], v[3]);
    mesh->add_face(v[1], v[4], v[6]);
    mesh->add_face(v[4], v[5], v[6]);
    mesh->add_face(v[6], v[5], v[2]);
    mesh->update_normals();
    return mesh;
}

int boundaryOnSharedSide(const OMesh& mesh, const std::vector<int>& boundary)
{
    int n = 0;
    for (int h : boundary) {
        const auto he = OMesh::HalfedgeHandle(h);
        const Vec3 a = mesh.point(mesh.from_vertex_handle(he));
        const Vec3 b = mesh.point(mesh.to_vertex_handle(he));
        n += (std::fabs(a.raw(0) - 1.0) < 1e-9 && std::fabs(b.raw(0) - 1.0) < 1e-9) ? 1 : 0;
    }
    return n;
}

}  // namespace

TEST_F(OperationsTest, RepairClosesTheCrackAndStopsWhenNothingChanges)
{
    auto mesh = crackedSquares();
    std::vector<int> boundary;
    findBoundaryHalfedges(*mesh, boundary);
    ASSERT_EQ(boundary.size(), 9u);
    ASSERT_EQ(boundaryOnSharedSide(*mesh, boundary), 3);

    auto* model = new Model3D(scene.get());
    model->mesh = mesh;
    model->computeBoundingBox();
    model->needsRebuild = false;
    // The outer rim stays open: the first pass closes the crack, the second
    // changes nothing and ends the repair.
    EXPECT_EQ(OperationManager::repairModel(model), 2);
    findBoundaryHalfedges(*mesh, boundary);
    EXPECT_EQ(boundary.size(), 6u);
    EXPECT_EQ(boundaryOnSharedSide(*mesh, boundary), 0);
    EXPECT_TRUE(model->needsRebuild);
    for (int f = 0; f < static_cast<int>(mesh->n_faces()); ++f)
        EXPECT_NEAR(mesh->normal(OMesh::FaceHandle(f)).raw(2), 1.0, 1e-12);
}

TEST_F(OperationsTest, RepairCommandWorksOnTheSelectionWithoutARecord)
{
    auto* cracked = new Model3D(scene.get());
    cracked->mesh = crackedSquares();
    cracked->computeBoundingBox();
    auto* other = new Model3D(scene.get());
    other->mesh = crackedSquares();
    other->computeBoundingBox();
    Model3D* closed = addCube();
    select({cracked, closed});
    events->clear();

    manager->slotFixModel();

    std::vector<int> boundary;
    findBoundaryHalfedges(*cracked->mesh, boundary);
    EXPECT_EQ(boundary.size(), 6u);
    findBoundaryHalfedges(*other->mesh, boundary);
    EXPECT_EQ(boundary.size(), 9u);  // not selected
    EXPECT_EQ(OperationManager::repairModel(closed), 0);
    EXPECT_TRUE(manager->undoList.isEmpty());
    EXPECT_TRUE(events->log.isEmpty());
    EXPECT_TRUE(messages.empty());
}

// --- re-editing in a plug-in ---

namespace {

// A modelling plug-in whose dialog turns the model into a box of 10 x 20 x 40
// and notes the edit in the parameters.
class EditPlugin : public ModelingPluginInterface {
    Q_OBJECT
    Q_INTERFACES(ZEL::ModelingPluginInterface)

public:
    int pluginFlag() override { return 0; }
    PluginDescriptor pluginInfo() override
    {
        PluginDescriptor d;
        d.key = QStringLiteral("boxmaker");
        d.category = 2;
        d.id = 42;
        return d;
    }
    std::shared_ptr<OMesh> createModel(std::shared_ptr<ModelPluginInfo>&) override
    {
        return nullptr;
    }
    void editModel(std::shared_ptr<OMesh>& mesh, std::shared_ptr<ModelPluginInfo>& info) override
    {
        ++edits;
        if (onEdit)
            onEdit();
        if (throwInEdit)
            throw std::runtime_error("dialog failed");
        if (cancel || !info || info->pluginId != 42)
            return;
        OMesh box = *MeshGenerate::cube(1);
        for (auto v : box.vertices()) {
            Vec3& p = box.point(v);
            p = Vec3(p.raw(0) * 0.5, p.raw(1), p.raw(2) * 2.0);
        }
        *mesh = box;  // in place: the model keeps its mesh object
        info->parameters = QStringList({QStringLiteral("edited")});
    }
    QColor modelColor() override { return Qt::red; }
    double modelSize() override { return size; }

    double size = 30.0;
    int edits = 0;
    bool throwInEdit = false;
    bool cancel = false;           // the user gives up: nothing changes
    std::function<void()> onEdit;  // runs while the "dialog" is open
};

}  // namespace

TEST_F(OperationsTest, PluginReEditRebuildsTheMeshInPlaceAndResizesIt)
{
    EditPlugin plugin;
    OperationManager::setPluginLookup(
        [&plugin](int id) -> QObject* { return id == 42 ? &plugin : nullptr; });
    EXPECT_EQ(OperationManager::pluginFolderPath(&plugin),
              QStringLiteral("./plugins/Tarvo/boxmaker/boxmaker"));

    Model3D* m = addCube(40.0, 10.0);
    auto info = std::make_shared<ModelPluginInfo>();
    info->pluginId = 42;
    info->parameters = QStringList({QStringLiteral("old")});
    m->setPluginInfo(info);
    m->translation += Vec3(0, 0, 7);
    m->computeBoundingBox();
    m->setShowEdges(false);
    m->needsRebuild = false;
    const OMesh* meshBefore = m->mesh.get();
    select({m});
    events->clear();

    key(Qt::Key_Space);

    EXPECT_EQ(plugin.edits, 1);
    EXPECT_EQ(m->mesh.get(), meshBefore);
    EXPECT_EQ(m->getPluginInfo()->parameters, QStringList({QStringLiteral("edited")}));
    const Vec3 size = m->boundingBox().size();
    EXPECT_NEAR(size.raw(2), 30.0, 1e-9);  // the plug-in's size
    EXPECT_NEAR(size.raw(0), 7.5, 1e-9);
    EXPECT_NEAR(size.raw(1), 15.0, 1e-9);
    EXPECT_NEAR(m->boundingBox().min.raw(2), 0.0, 1e-9);
    EXPECT_NEAR(minWorldZ(m), 0.0, 1e-9);
    EXPECT_TRUE(m->isShowEdges());
    EXPECT_TRUE(m->needsRebuild);
    EXPECT_TRUE(manager->undoList.isEmpty());

    // Without a size of its own the plug-in's mesh keeps its largest extent.
    plugin.size = 0.0;
    manager->slotUpdatePluginModel();
    EXPECT_NEAR(m->boundingBox().size().raw(2), 40.0, 1e-9);
}

TEST_F(OperationsTest, PluginReEditNeedsOneSelectedModelOfALoadedPlugin)
{
    EditPlugin plugin;
    OperationManager::setPluginLookup(
        [&plugin](int id) -> QObject* { return id == 42 ? &plugin : nullptr; });
    Model3D* a = addCube();
    Model3D* b = addCube(50.0, 0.0);
    auto info = std::make_shared<ModelPluginInfo>();
    info->pluginId = 42;
    a->setPluginInfo(info);
    auto unknown = std::make_shared<ModelPluginInfo>();
    unknown->pluginId = 7;
    b->setPluginInfo(unknown);

    select({a, b});
    manager->slotUpdatePluginModel();
    select({b});
    manager->slotUpdatePluginModel();
    Model3D* plain = addCube(-50.0, 0.0);
    select({plain});
    manager->slotUpdatePluginModel();
    // Plug-in editing switched off: Space does nothing.
    select({a});
    manager->change_plugin_enable_state(false);
    key(Qt::Key_Space);
    EXPECT_EQ(plugin.edits, 0);

    // No lookup installed: nothing is found.
    OperationManager::setPluginLookup({});
    manager->slotUpdatePluginModel();
    EXPECT_EQ(plugin.edits, 0);
}

// The re-edit is no tool change: the open panels are left as they are.
TEST_F(OperationsTest, ThePluginDialogLeavesTheOpenToolsAlone)
{
    EditPlugin plugin;
    OperationManager::setPluginLookup(
        [&plugin](int id) -> QObject* { return id == 42 ? &plugin : nullptr; });
    Model3D* m = addCube();
    auto info = std::make_shared<ModelPluginInfo>();
    info->pluginId = 42;
    m->setPluginInfo(info);
    select({m});
    events->clear();
    QStringList whileOpen;
    plugin.onEdit = [&] { whileOpen = events->log; };
    manager->slotUpdatePluginModel();
    EXPECT_EQ(plugin.edits, 1);
    EXPECT_FALSE(whileOpen.contains(QStringLiteral("button(false)")))
        << whileOpen.join(' ').toStdString();
    EXPECT_FALSE(events->log.contains(QStringLiteral("button(false)")))
        << events->log.join(' ').toStdString();
}

TEST_F(OperationsTest, AFailingPluginEditLeavesTheModelUsable)
{
    EditPlugin plugin;
    plugin.throwInEdit = true;
    OperationManager::setPluginLookup(
        [&plugin](int id) -> QObject* { return id == 42 ? &plugin : nullptr; });
    Model3D* m = addCube();
    auto info = std::make_shared<ModelPluginInfo>();
    info->pluginId = 42;
    m->setPluginInfo(info);
    select({m});
    EXPECT_NO_THROW(manager->slotUpdatePluginModel());
    EXPECT_EQ(plugin.edits, 1);
    // The failed dialog changed nothing, and neither does the host.
    EXPECT_NEAR(m->boundingBox().size().raw(2), 20.0, 1e-9);
    EXPECT_NEAR(m->boundingBox().min.raw(2), 0.0, 1e-9);
    EXPECT_TRUE(m->isVisible());
}

// Cancel in the plug-in's dialog leaves the mesh and design alone; the host
// must not fit the model to the plug-in's size or move it either.
TEST_F(OperationsTest, ACancelledReEditNeverChangesTheModel)
{
    EditPlugin plugin;
    plugin.cancel = true;
    plugin.size = 72.5;
    OperationManager::setPluginLookup(
        [&plugin](int id) -> QObject* { return id == 42 ? &plugin : nullptr; });
    Model3D* m = addCube(10.0, 5.0);
    auto info = std::make_shared<ModelPluginInfo>();
    info->pluginId = 42;
    info->parameters = QStringList({QStringLiteral("vase")});
    m->setPluginInfo(info);
    m->translation += Vec3(0, 0, 4);
    m->computeBoundingBox();
    m->needsRebuild = false;
    const AABB before = m->boundingBox();
    const Vec3 translation = m->translation;
    select({m});

    key(Qt::Key_Space);
    EXPECT_EQ(plugin.edits, 1);
    EXPECT_EQ(m->boundingBox().min, before.min);
    EXPECT_EQ(m->boundingBox().max, before.max);
    EXPECT_EQ(m->translation, translation);
    EXPECT_FALSE(m->needsRebuild);
    EXPECT_EQ(info->parameters, QStringList({QStringLiteral("vase")}));
    EXPECT_TRUE(manager->undoList.isEmpty());

    // Accepted, the edit takes effect as before.
    plugin.cancel = false;
    key(Qt::Key_Space);
    EXPECT_EQ(plugin.edits, 2);
    EXPECT_NEAR(m->boundingBox().size().raw(2), 72.5, 1e-9);
}

// Space while a new plug-in model still follows the mouse: neither that
// model nor the one selected before it is edited; once placed, Space edits
// the new one.
TEST_F(OperationsTest, SpaceDuringAPlacementEditsNothingUntilTheModelIsPlaced)
{
    EditPlugin plugin;
    OperationManager::setPluginLookup(
        [&plugin](int id) -> QObject* { return id == 42 ? &plugin : nullptr; });
    Model3D* earlier = addCube();
    auto earlierInfo = std::make_shared<ModelPluginInfo>();
    earlierInfo->pluginId = 42;
    earlierInfo->parameters = QStringList({QStringLiteral("earlier")});
    earlier->setPluginInfo(earlierInfo);
    select({earlier});

    auto newInfo = std::make_shared<ModelPluginInfo>();
    newInfo->pluginId = 42;
    newInfo->parameters = QStringList({QStringLiteral("new")});
    manager->slotAddMesh(MeshGenerate::cube(1), newInfo, QColor(Qt::red), 30.0);
    ASSERT_EQ(manager->state, OperationManager::ImportPlacement);
    manager->mouseMove(300, 200);
    key(Qt::Key_Space);
    EXPECT_EQ(plugin.edits, 0);
    EXPECT_EQ(earlierInfo->parameters, QStringList({QStringLiteral("earlier")}));
    EXPECT_EQ(newInfo->parameters, QStringList({QStringLiteral("new")}));

    manager->mouseRelease(300, 200, Qt::LeftButton, 0);
    key(Qt::Key_Space);
    EXPECT_EQ(plugin.edits, 1);
    EXPECT_EQ(earlierInfo->parameters, QStringList({QStringLiteral("earlier")}));
    EXPECT_EQ(newInfo->parameters, QStringList({QStringLiteral("edited")}));
}

// --- booleans ---

namespace {

// Stands in for the boolean record: its redo removes the operands and the
// extra holes, as the real one does.
class FakeBooleanRecord : public OperationInfo {
public:
    FakeBooleanRecord(ModelScene* scene, QList<Model3D*> models)
        : OperationInfo(scene), models(std::move(models))
    {
    }
    bool redo() override
    {
        for (Model3D* m : models)
            m->setVisible(false);
        return true;
    }
    bool undo() override
    {
        for (Model3D* m : models)
            m->setVisible(true);
        return true;
    }
    QList<Model3D*> models;
};

struct BooleanCall {
    QList<Model3D*> operands;
    QList<Model3D*> extraHoles;
    int type = -1;
    int operation = -1;
};

}  // namespace

class BooleanOperationsTest : public OperationsTest {
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        OperationManager::setBooleanRecordFactory(
            [this](ModelScene* s, const QList<Model3D*>& operands,
                   const QList<Model3D*>& extraHoles, int type,
                   int operation) -> std::shared_ptr<OperationInfo> {
                calls.push_back({operands, extraHoles, type, operation});
                if (throwInRecord)
                    throw std::runtime_error("out of memory");
                auto record = std::make_shared<FakeBooleanRecord>(s, operands + extraHoles);
                record->setType(type);
                return record;
            });
        a = addCube(0.0, 0.0);
        b = addCube(10.0, 0.0);
        c = addCube(50.0, 0.0);
    }

    std::vector<BooleanCall> calls;
    bool throwInRecord = false;
    Model3D* a = nullptr;
    Model3D* b = nullptr;
    Model3D* c = nullptr;
};

TEST_F(BooleanOperationsTest, KindsMapToRecordTypesAndOperations)
{
    struct Case {
        int kind;
        bool bHole;
        int type;
    };
    for (const Case& k : {Case{OperationManager::BooleanUnion, false, 7},
                          Case{OperationManager::BooleanIntersection, false, 6},
                          Case{OperationManager::BooleanSubtraction, true, 8}}) {
        SCOPED_TRACE(k.kind);
        calls.clear();
        a->setVisible(true);
        b->setVisible(true);
        b->setHole(k.bHole);
        select({a, b});
        manager->slotEndBooleanOperation(k.kind, false);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].type, k.type);
        EXPECT_EQ(calls[0].operation, k.kind);
        EXPECT_EQ(calls[0].operands, QList<Model3D*>({a, b}));
        EXPECT_EQ(manager->undoList.last()->type(), k.type);
        EXPECT_FALSE(a->isVisible());
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(BooleanOperationsTest, UnknownKindIsRefusedWithAMessage)
{
    select({a, b});
    EXPECT_NO_THROW(manager->slotEndBooleanOperation(3, false));
    EXPECT_NO_THROW(manager->slotEndBooleanOperation(-1, false));
    EXPECT_EQ(messageTexts(), QStringList({"unkown boolean type", "unkown boolean type"}));
    EXPECT_EQ(messages[0].title, QStringLiteral("Hint"));
    EXPECT_EQ(messages[0].icon, QStringLiteral(":/toolbar/fix"));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(manager->undoList.isEmpty());
    EXPECT_EQ(visibleCount(), 3);
}

// The operands' transforms are baked into their meshes once two are
// selected, before the kind and the holes are checked.
TEST_F(BooleanOperationsTest, OperandChecksRefuseWithoutRemovingAnything)
{
    struct Case {
        QList<Model3D*> selected;
        QList<Model3D*> holes;
        int kind;
        const char* message;
        bool baked;
    };
    const std::vector<Case> cases = {
        {{a}, {}, OperationManager::BooleanUnion, "there are at least two selected models", false},
        {{a, b}, {b}, OperationManager::BooleanUnion, "hole model is not permitted", true},
        {{a, b}, {a}, OperationManager::BooleanIntersection, "hole model is not permitted", true},
        {{a, b}, {}, OperationManager::BooleanSubtraction, "At least a hole model is required",
         true},
        {{a, b}, {a, b}, OperationManager::BooleanSubtraction,
         "At least a solid model is required", true},
        {{a, b}, {}, 3, "unkown boolean type", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        messages.clear();
        for (Model3D* m : {a, b, c}) {
            m->setHole(k.holes.contains(m));
            m->scale = Vec3(2.0, 1.0, 1.0);
        }
        select(k.selected);
        manager->slotEndBooleanOperation(k.kind, false);
        EXPECT_EQ(messageTexts(), QStringList({k.message}));
        for (Model3D* m : k.selected)
            EXPECT_EQ(m->scale.raw(0) == 1.0, k.baked);
        EXPECT_EQ(c->scale.raw(0), 2.0);
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(manager->undoList.isEmpty());
    EXPECT_EQ(visibleCount(), 3);
}

TEST_F(BooleanOperationsTest, MinusModeSubtractsTheLaterSelection)
{
    QList<int> cursors;
    QList<bool> ends;
    QObject::connect(manager.get(), &OperationManager::signalSetCursor,
                     [&cursors](int i) { cursors << i; });
    QObject::connect(manager.get(), &OperationManager::signalBooleanOperationEnd,
                     [&ends](bool t) { ends << t; });
    select({a});
    manager->slotBeginBooleanMinusOperation(true);
    EXPECT_TRUE(manager->booleanMinusMode);

    // Only the captured model selected: refused, the mode stays on. The
    // captured model's transform is baked first all the same.
    a->scale = Vec3(2.0, 1.0, 1.0);
    manager->slotEndBooleanMinusOperation();
    EXPECT_EQ(messageTexts(), QStringList({"Selected valid Model List is Empty!"}));
    EXPECT_TRUE(manager->booleanMinusMode);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(a->scale.raw(0), 1.0);

    select({a, b});
    manager->slotEndBooleanMinusOperation();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operands, QList<Model3D*>({a}));
    EXPECT_EQ(calls[0].extraHoles, QList<Model3D*>({b}));
    EXPECT_EQ(calls[0].type, 8);
    EXPECT_EQ(calls[0].operation, OperationManager::BooleanSubtraction);
    EXPECT_EQ(manager->undoList.size(), 1);
    EXPECT_FALSE(manager->booleanMinusMode);
    EXPECT_EQ(cursors, QList<int>({13, 0}));
    EXPECT_EQ(ends, QList<bool>({false}));
}

// Without a solid to subtract from, the subtraction still runs: the record
// (whose computation leaves nothing) is made and pushed, and the mode ends.
TEST_F(BooleanOperationsTest, MinusModeWithoutASolidStillRunsTheSubtraction)
{
    a->setHole(true);
    select({a});
    manager->slotBeginBooleanMinusOperation(true);
    select({a, b});
    manager->slotEndBooleanMinusOperation();

    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operands, QList<Model3D*>({a}));
    EXPECT_EQ(calls[0].extraHoles, QList<Model3D*>({b}));
    EXPECT_EQ(calls[0].operation, OperationManager::BooleanSubtraction);
    EXPECT_EQ(manager->undoList.size(), 1);
    EXPECT_FALSE(manager->booleanMinusMode);

    // A mode begun with nothing selected has no base models at all.
    calls.clear();
    select({});
    manager->slotBeginBooleanMinusOperation(true);
    select({c});
    manager->slotEndBooleanMinusOperation();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].operands.isEmpty());
    EXPECT_EQ(calls[0].extraHoles, QList<Model3D*>({c}));
    EXPECT_EQ(manager->undoList.size(), 2);
    EXPECT_FALSE(manager->booleanMinusMode);
}

TEST_F(BooleanOperationsTest, AFailureInsideTheRecordLeavesNoRecordAndNoException)
{
    throwInRecord = true;
    select({a, b});
    EXPECT_NO_THROW(manager->slotEndBooleanOperation(OperationManager::BooleanUnion, false));
    EXPECT_EQ(messageTexts(), QStringList({"boolean operation failed"}));
    EXPECT_TRUE(manager->undoList.isEmpty());
    EXPECT_EQ(visibleCount(), 3);
}

#include "ModelOperationsTest.moc"
