// The importers against a model scene without an OpenGL context: the
// camera's matrices are computed headless, as the view would capture them.

#include "app/model/MeshGenerate.h"
#include "app/editing/MeshModelImporter.h"
#include "app/model/Model3D.h"
#include "app/editing/ModelFileImporter.h"
#include "app/model/ModelGroupTree.h"
#include "app/editing/ModelImportInfo.h"
#include "app/editing/ModelImporter.h"
#include "app/editing/ModelListImporter.h"
#include "app/model/Parsers.h"
#include "app/view/ModelScene.h"
#include "common/Geometry.h"
#include "common/view/Camera.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <memory>

using namespace ZEL;

namespace {

// Scene size in pixels; every camera frame, projection and pick ray in these tests uses it.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

class Importers : public ::testing::Test {
protected:
    // Adsorb and its step are static settings shared by all importers. Each test therefore starts
    // with the snap off and a step of 1, and TearDown restores them, so a test that turns the snap
    // on does not carry it into later tests.
    void SetUp() override
    {
        ModelImporter::setAdsorb(false);
        ModelImporter::setAdsorbStep(1.0);
        scene = std::make_unique<ModelScene>();
        scene->width = kWidth;
        scene->height = kHeight;
        // The camera's matrices must be computed for this size before any projection or pick ray;
        // look() recomputes them after moving the eye.
        scene->camera->computeFrame(kWidth, kHeight);
    }

    void TearDown() override
    {
        ModelImporter::setAdsorb(false);
        ModelImporter::setAdsorbStep(1.0);
    }

    void look(const Vec3& eye)
    {
        scene->camera->eye = eye;
        scene->camera->computeFrame(kWidth, kHeight);
    }

    // The pixel (y from the bottom) where a world point shows.
    void windowOf(const Vec3& p, int& x, int& y) const
    {
        // project gives window coordinates; rounding to whole pixels costs up to half a pixel,
        // which the tolerances of the callers allow for.
        const Vec3 w = scene->camera->project(p);
        x = static_cast<int>(std::lround(w.raw(0)));
        y = static_cast<int>(std::lround(w.raw(1)));
    }

    // Where the mouse ray at (x, y) meets the bed plane, unclamped.
    Vec3 bedHit(int x, int y, double* along = nullptr) const
    {
        Vec3 o, r, hit;
        scene->camera->pickRay(x, y, o, r);
        // Intersects the pick ray with the plane z = 0 (normal (0, 0, 1)); the expectation fails
        // if the ray runs parallel to the bed.
        EXPECT_TRUE(intersectLinePlane(o, r, Vec3(0, 0, 0), Vec3(0, 0, 1), hit));
        if (along)
            *along = dot(hit - o, r);
        return hit;
    }

    ModelFileImporter probe()
    {
        // An importer with an empty path, used only for placementPoint; the tests never load
        // through it.
        return ModelFileImporter(QString(), Qt::white, scene.get());
    }

    // Counts every Model3D child of the scene, hidden or not, so removed-but-kept models still
    // count.
    static int modelCount(const ModelScene& s) { return s.findChildren<Model3D*>().size(); }

    std::unique_ptr<ModelScene> scene;
    QString dir = TestPaths::freshDir(QStringLiteral("import"));
};

::testing::AssertionResult near3(const Vec3& a, const Vec3& b, double tol)
{
    // Passes when the distance between the points is at most tol, and otherwise prints both
    // points.
    if (norm(a - b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.raw(0) << ", " << a.raw(1) << ", " << a.raw(2) << ") vs (" << b.raw(0)
           << ", " << b.raw(1) << ", " << b.raw(2) << ")";
}

// Writes a project of three cubes, the first two grouped, to path.
void writeProject(const QString& path)
{
    ModelScene source;
    QList<Model3D*> models;
    const Vec3 places[] = {{-30, 0, 10}, {0, 20, 10}, {45, -5, 10}};
    for (const Vec3& at : places) {
        Model3D* m = source.createModel(MeshGenerate::cube(1));
        m->translation = at;
        // The box is recomputed after moving the cube, so the saved project holds each cube at its
        // place.
        m->computeBoundingBox();
        models.append(m);
    }
    // The third cube is a hole and stays outside the group; the project import test checks both
    // through isHole and rootGroup.
    models[2]->setHole(true);
    ModelGroupTree group(nullptr, 3);
    group.addModel(models[0]);
    group.addModel(models[1]);
    ASSERT_TRUE(source.parsers->write(path, models));
}

}  // namespace

TEST_F(Importers, StartViewPlacesThePointOfTheBedUnderTheMouse)
{
    // The start camera looks down on the bed at 45 degrees.
    auto importer = probe();
    const Vec3 bed[] = {{0, 0, 0}, {30, -20, 0}, {-50, 40, 0}, {70, 60, 0}};
    for (const Vec3& p : bed) {
        int x = 0;
        int y = 0;
        windowOf(p, x, y);
        // Projecting a bed point and placing at its pixel must give the same point back, within
        // rounding.
        const Vec3 placed = importer.placementPoint(x, y);
        // Half a pixel is below 0.5 mm at this distance.
        EXPECT_TRUE(near3(placed, p, 0.5));
        // Under the start view, the placement is always exactly on the bed plane.
        EXPECT_NEAR(placed.raw(2), 0.0, 1e-9);
    }
}

TEST_F(Importers, NearlyLevelViewTakesTheMouseHeightForDepth)
{
    // 2 degrees above the bed, from the front: the view direction is
    // within 5 degrees of horizontal and points to -y, so h = (0, -1, 0).
    look(Vec3(0, -300, 10));
    auto importer = probe();
    const Vec3 h(0, -1, 0);
    const int ys[] = {kHeight / 2, kHeight / 2 + 10, kHeight / 2 - 40, 0, kHeight};
    for (int y : ys) {
        SCOPED_TRACE(y);
        const Vec3 p = importer.placementPoint(kWidth / 2, y);
        // Each pixel of mouse height moves the point 0.3 along h. For example, y = 250 gives
        // dot(p, h) = -(250 - 240) * 0.3 = -3, so p = (0, 3, 0), away from the viewer. The centre
        // row maps to the origin, and x and z stay 0.
        EXPECT_NEAR(dot(p, h), -(y - kHeight / 2) * 0.3, 1e-6);
        EXPECT_NEAR(p.raw(2), 0.0, 1e-12);
        EXPECT_NEAR(p.raw(0), 0.0, 1e-6);
    }
    // Ten pixels up: three millimetres away from the viewer.
    const Vec3 a = importer.placementPoint(kWidth / 2, kHeight / 2);
    const Vec3 b = importer.placementPoint(kWidth / 2, kHeight / 2 + 10);
    EXPECT_NEAR(b.raw(1) - a.raw(1), 3.0, 1e-6);
}

TEST_F(Importers, PointStaysWithinThreePlateWidths)
{
    // A low view (7.6 degrees down): rays above the middle reach the bed
    // far away.
    look(Vec3(0, -300, 40));
    scene->plateWidth = 215;
    auto importer = probe();
    // Three plate widths: 3 * 215 = 645.
    const double limit = 645.0;

    int farY = -1;
    int nearY = -1;
    // Walks up from the middle row until a ray meets the bed beyond 1500, remembering the last row
    // whose hit lies within 595 of the origin. The walk stops if a ray no longer meets the bed in
    // front of the eye.
    for (int y = kHeight / 2; y < kHeight && farY < 0; ++y) {
        double along = 0.0;
        const Vec3 hit = bedHit(kWidth / 2 + 37, y, &along);
        if (along <= 0.0)
            break;
        if (norm(hit) < limit - 50)
            nearY = y;
        else if (norm(hit) > 1500)
            farY = y;
    }
    ASSERT_GE(nearY, 0);
    ASSERT_GE(farY, 0);

    const Vec3 nearHit = bedHit(kWidth / 2 + 37, nearY);
    // Inside the limit, the placement is the plain bed hit.
    EXPECT_TRUE(near3(importer.placementPoint(kWidth / 2 + 37, nearY), nearHit, 1e-6));

    const Vec3 farHit = bedHit(kWidth / 2 + 37, farY);
    const Vec3 pulled = importer.placementPoint(kWidth / 2 + 37, farY);
    EXPECT_NEAR(norm(pulled), limit, 1e-6);
    // Beyond it, the hit is pulled back towards the origin along the same direction until its
    // length is exactly 645.
    EXPECT_TRUE(near3(pulled, farHit * (limit / norm(farHit)), 1e-6));
}

TEST_F(Importers, GridSnapCutsTowardZero)
{
    const struct {
        Vec3 in;
        double step;
        Vec3 out;
    } cases[] = {
        {{12.4, -7.9, 0}, 5.0, {10, -5, 0}},
        {{-2.7, 2.7, 0.9}, 1.0, {-2, 2, 0}},
        {{0.25, -0.74, 0}, 0.5, {0, -0.5, 0}},
        // No step: a zero or negative step leaves the point as it is
        // instead of making it NaN.
        {{3.3, -1.2, 0}, 0.0, {3.3, -1.2, 0}},
        {{3.3, -1.2, 0}, -2.0, {3.3, -1.2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_TRUE(near3(ModelImporter::snapToGrid(c.in, c.step), c.out, 1e-12));
    }
}

TEST_F(Importers, FileImportFollowsTheMouseAndIsRecorded)
{
    Model3D* existing = scene->createModel(MeshGenerate::cube(1));
    // A selected model already in the scene, to show that loading takes the selection away from
    // it.
    existing->setSelected(true);

    auto importer = ModelImporter::forFile(TestPaths::data(QStringLiteral("meshes/cube_ascii.stl")),
                                           QColor(255, 0, 51), scene.get());
    // A mesh suffix makes forFile build a ModelFileImporter.
    ASSERT_NE(dynamic_cast<ModelFileImporter*>(importer.get()), nullptr);
    importer->load();
    ASSERT_EQ(importer->getModels().size(), 1);
    Model3D* m = importer->getModels().first();
    EXPECT_EQ(m->parent(), scene.get());
    EXPECT_EQ(m->getId(), 1);
    // After load, the model belongs to the scene but is hidden and missing from getModels(false)
    // until the first follow.
    EXPECT_FALSE(m->isVisible());
    EXPECT_TRUE(m->isSelected());
    EXPECT_FALSE(existing->isSelected());
    // The colour (255, 0, 51) is stored as channels in 0..1, so (1, 0, 0.2), with alpha 0.99.
    EXPECT_TRUE(near3(Vec3(m->getColor().raw(0), m->getColor().raw(1), m->getColor().raw(2)),
                      Vec3(1.0, 0.0, 0.2), 1e-12));
    EXPECT_DOUBLE_EQ(m->getColor().raw(3), 0.99);
    EXPECT_FALSE(scene->getModels(false).contains(m));

    // The translation the load gave; follow keeps it as an offset and adds the placement point to
    // it.
    const Vec3 loaded = m->translation;
    const Vec3 boxLow = m->boundingBox().min - loaded;
    const Vec3 boxHigh = m->boundingBox().max - loaded;

    const Vec3 targets[] = {{40, 10, 0}, {-20, -35, 0}};
    for (const Vec3& target : targets) {
        int x = 0;
        int y = 0;
        windowOf(target, x, y);
        importer->follow(x, y);
        const Vec3 p = importer->placementPoint(x, y);
        EXPECT_TRUE(m->isVisible());
        // follow sets the translation to placementPoint + loaded. For example, target (40, 10, 0)
        // puts the model at loaded + (40, 10, 0), within half a pixel.
        EXPECT_TRUE(near3(m->translation, p + loaded, 1e-9));
        EXPECT_TRUE(near3(m->translation, target + loaded, 0.5));
        // The box glides with the model.
        EXPECT_TRUE(near3(m->boundingBox().min - m->translation, boxLow, 1e-9));
        EXPECT_TRUE(near3(m->boundingBox().max - m->translation, boxHigh, 1e-9));
    }
    const Vec3 placed = m->translation;

    // finish turns the placement into an import record and leaves the selection as the load set
    // it.
    std::shared_ptr<ModelImportInfo> record = importer->finish();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type(), OperationInfo::TypeImport);
    EXPECT_EQ(record->modelList(), QList<Model3D*>{m});
    EXPECT_TRUE(m->isSelected());
    EXPECT_FALSE(existing->isSelected());

    EXPECT_TRUE(record->undo());
    // Undo takes the model out of the visible list but keeps it parented to the scene, so redo can
    // bring it back.
    EXPECT_FALSE(scene->getModels(false).contains(m));
    EXPECT_EQ(m->parent(), scene.get());
    EXPECT_TRUE(record->redo());
    EXPECT_TRUE(scene->getModels(false).contains(m));
    // Redo restores the placed position exactly (tolerance 0), not a position recomputed from the
    // mouse.
    EXPECT_TRUE(near3(m->translation, placed, 0.0));
}

TEST_F(Importers, SnapPutsTheModelOnTheGrid)
{
    auto importer = std::make_shared<ModelFileImporter>(
        TestPaths::data(QStringLiteral("meshes/cube_ascii.stl")), Qt::white, scene.get());
    importer->load();
    ASSERT_EQ(importer->getModels().size(), 1);
    Model3D* m = importer->getModels().first();
    const Vec3 loaded = m->translation;

    ModelImporter::setAdsorb(true);
    // With a step of 5, the point (12.4, -7.9) snaps to (10, -5). This holds as long as the
    // rounded pixel lands in the same grid cell.
    ModelImporter::setAdsorbStep(5.0);
    int x = 0;
    int y = 0;
    windowOf(Vec3(12.4, -7.9, 0), x, y);
    importer->follow(x, y);
    const Vec3 moved = m->translation - loaded;
    EXPECT_TRUE(near3(moved, Vec3(10, -5, 0), 1e-9));

    // The snap off again: the model follows the mouse exactly.
    ModelImporter::setAdsorb(false);
    // The same pixel, unsnapped, gives the raw placement point.
    importer->follow(x, y);
    EXPECT_TRUE(near3(m->translation - loaded, importer->placementPoint(x, y), 1e-9));
}

TEST_F(Importers, UnreadableFileImportsNothing)
{
    const QString garbage = dir + QStringLiteral("/garbage.stl");
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a mesh\n");
    file.close();

    // A missing mesh, a file whose contents are no mesh, and a missing project.
    const QString paths[] = {dir + QStringLiteral("/missing.stl"), garbage,
                             dir + QStringLiteral("/missing.tvm")};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        auto importer = ModelImporter::forFile(path, Qt::white, scene.get());
        importer->load();
        EXPECT_TRUE(importer->getModels().isEmpty());
        // follow and finish on an importer without models do nothing; finish returns no record.
        importer->follow(10, 10);
        EXPECT_EQ(importer->finish(), nullptr);
    }
    EXPECT_EQ(modelCount(*scene), 0);
    // No model was created, and the id counter never moved.
    EXPECT_EQ(scene->idCounter, 0);
}

TEST_F(Importers, ProjectFilesAreToldByTheirSuffixInAnyCase)
{
    const struct {
        const char* path;
        bool project;
    } cases[] = {
        {"a.tvm", true},     {"dir/B.TVM", true}, {"c.Tvm", true},   {"d.stl", false},
        {"e.tvm.stl", false}, {"tvm", false},     {"f.tvmx", false}, {"g.STL", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QLatin1String(c.path);
        EXPECT_EQ(ModelImporter::isProjectFile(path), c.project);
        auto importer = ModelImporter::forFile(path, Qt::white, scene.get());
        if (c.project)
            EXPECT_NE(dynamic_cast<ModelListImporter*>(importer.get()), nullptr);
        else
            EXPECT_NE(dynamic_cast<ModelFileImporter*>(importer.get()), nullptr);
    }
}

TEST_F(Importers, ProjectImportBringsAllModelsWithTheirGroupsAndColours)
{
    // Upper-case suffix: still a project import of every model, not the
    // first model of a mesh file.
    const QString path = dir + QStringLiteral("/Set.TVM");
    writeProject(path);

    Model3D* existing = scene->createModel(MeshGenerate::cube(1));
    existing->setSelected(true);

    auto importer = ModelImporter::forFile(path, Qt::white, scene.get());
    importer->load();
    const QList<Model3D*> models = importer->getModels();
    ASSERT_EQ(models.size(), 3);
    EXPECT_FALSE(existing->isSelected());
    // Starts with the existing model's id, so four distinct ids prove that each of the three
    // imports got one of its own, different from it.
    QSet<int> ids{existing->getId()};
    for (Model3D* m : models) {
        EXPECT_FALSE(m->isVisible());
        EXPECT_TRUE(m->isSelected());
        EXPECT_EQ(m->parent(), scene.get());
        ids.insert(m->getId());
    }
    // Every model has a pick id of its own.
    EXPECT_EQ(ids.size(), 4);
    EXPECT_TRUE(models[2]->isHole());
    EXPECT_FALSE(models[0]->isHole());
    ASSERT_NE(models[0]->rootGroup(), nullptr);
    // The two grouped cubes share one root group; the hole cube has none.
    EXPECT_EQ(models[0]->rootGroup(), models[1]->rootGroup());
    EXPECT_EQ(models[2]->rootGroup(), nullptr);

    // Saved places, as loaded: the models keep their distances while they
    // follow the mouse.
    QList<Vec3> loaded;
    for (Model3D* m : models)
        loaded.append(m->translation);
    // Saved places (-30, 0, 10) and (0, 20, 10) differ by (30, 20, 0), so the loaded translations
    // keep them as written.
    EXPECT_TRUE(near3(loaded[1] - loaded[0], Vec3(30, 20, 0), 1e-9));

    const int xs[] = {200, 410};
    for (int x : xs) {
        importer->follow(x, 150);
        const Vec3 p = importer->placementPoint(x, 150);
        for (int i = 0; i < models.size(); ++i) {
            EXPECT_TRUE(models[i]->isVisible());
            // Every model moves by the same placement point, so the set keeps its layout.
            EXPECT_TRUE(near3(models[i]->translation, loaded[i] + p, 1e-9));
        }
    }

    std::shared_ptr<ModelImportInfo> record = importer->finish();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->modelList().size(), 3);
    EXPECT_TRUE(record->undo());
    // Undo hides all three imports, leaving only the model that was there before; redo brings the
    // count back to four.
    EXPECT_EQ(scene->getModels(false), QList<Model3D*>{existing});
    EXPECT_TRUE(record->redo());
    EXPECT_EQ(scene->getModels(false).size(), 4);
}

TEST_F(Importers, MeshFromAPluginIsSizedSharedAndSelected)
{
    auto info = std::make_shared<ModelPluginInfo>();
    info->pluginId = 6;
    Model3D* existing = scene->createModel(MeshGenerate::cube(1));
    existing->setSelected(true);

    // The mesh is scaled so that its x extent becomes 30 and its lowest point sits on the bed.
    MeshModelImporter importer(MeshGenerate::cube(1), info, QColor(0, 255, 0), 30.0, scene.get());
    importer.load();
    ASSERT_EQ(importer.getModels().size(), 1);
    Model3D* m = importer.getModels().first();
    // Unlike the file importers, the plug-in mesh is visible right after load.
    EXPECT_TRUE(m->isVisible());
    EXPECT_TRUE(m->isSelected());
    EXPECT_FALSE(existing->isSelected());
    EXPECT_EQ(m->getPluginInfo(), info);
    EXPECT_NEAR(m->boundingBox().size().raw(0), 30.0, 1e-9);
    EXPECT_NEAR(m->boundingBox().min.raw(2), 0.0, 1e-9);
    // The green channel of QColor(0, 255, 0) is stored as 1.0.
    EXPECT_DOUBLE_EQ(m->getColor().raw(1), 1.0);

    // Unlike the file importers, finishing a plug-in mesh selects it.
    m->setSelected(false);
    std::shared_ptr<ModelImportInfo> record = importer.finish();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(m->isSelected());

    MeshModelImporter empty(nullptr, info, Qt::white, 10.0, scene.get());
    empty.load();
    // A null mesh yields no model and no record. Only the existing model and m stay in the scene,
    // which makes two.
    EXPECT_EQ(empty.finish(), nullptr);
    EXPECT_EQ(modelCount(*scene), 2);
}
