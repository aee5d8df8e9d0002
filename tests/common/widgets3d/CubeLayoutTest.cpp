// The shipped cube file: the generator's output, its layout of regions and
// the corner order that keeps the face labels upright.

#include "common/widgets3d/CubeWidget.h"

#include "WidgetsTestUtil.h"

#include "tests/support/NonRegularFiles.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WrittenFile.h"
#include "tools/cubegen/CubeStl.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <set>

using namespace widgets3d_test;
using ZEL::CubeWidget;
using ZEL::OMesh;
using ZEL::Vec3;

namespace {

Vec3 corner(const OMesh& mesh, int face, int k)
{
    return mesh.vertexPoint(mesh.faceVertexIndices(face).raw(k));
}

Vec3 unit(double x, double y, double z)
{
    return Vec3(x, y, z).normalized();
}

// Where each triangle must face, in file coordinates: every part lies on
// the side opposite to its name (right at -x, front at +y, top at -z).
std::vector<Vec3> expectedOutward()
{
    std::vector<Vec3> out;
    const Vec3 faces[6] = {Vec3(0, -1, 0), Vec3(0, 1, 0), Vec3(-1, 0, 0),
                           Vec3(1, 0, 0),  Vec3(0, 0, 1), Vec3(0, 0, -1)};
    for (const Vec3& f : faces) {
        out.push_back(f);
        out.push_back(f);
    }
    const Vec3 corners[8] = {
        unit(-1, -1, 1),  // right-back-bottom
        unit(1, -1, 1),   // left-back-bottom
        unit(1, -1, -1),  // left-back-top
        unit(-1, -1, -1), // right-back-top
        unit(-1, 1, 1),   // right-front-bottom
        unit(1, 1, 1),    // left-front-bottom
        unit(1, 1, -1),   // left-front-top
        unit(-1, 1, -1),  // right-front-top
    };
    for (const Vec3& c : corners)
        out.push_back(c);
    const Vec3 strips[12] = {
        unit(-1, -1, 0), unit(1, -1, 0), unit(1, 1, 0),  unit(-1, 1, 0),
        unit(-1, 0, 1),  unit(1, 0, 1),  unit(1, 0, -1), unit(-1, 0, -1),
        unit(0, -1, 1),  unit(0, -1, -1), unit(0, 1, -1), unit(0, 1, 1),
    };
    for (const Vec3& s : strips) {
        out.push_back(s);
        out.push_back(s);
    }
    return out;
}

class CubeLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mesh = CubeWidget::loadMesh(QStringLiteral(TARVO_SHIPPED_CUBE_FILE));
        ASSERT_TRUE(mesh);
    }
    std::shared_ptr<OMesh> mesh;
};

}  // namespace

TEST(CubeFileTest, ShippedFileIsTheGeneratorsOutputAndTheBuildCopiesIt)
{
    const QByteArray shipped = readTestFile(QStringLiteral(TARVO_SHIPPED_CUBE_FILE));
    ASSERT_FALSE(shipped.isEmpty());
    EXPECT_EQ(shipped.toStdString(), ZEL::CubeGen::cubeStlText());
    EXPECT_EQ(readTestFile(cubeFile()), shipped);
}

TEST(CubeFileTest, ProgramFindsTheCubeBesideItself)
{
    // The program runs in its own folder and reads ./data/Models/Cube/cube.stl.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral(TARVO_APP_DIR)));
    BareScene scene;
    CubeWidget cube(&scene);
    QDir::setCurrent(before);
    EXPECT_EQ(CubeWidget::defaultFile(), QStringLiteral("./data/Models/Cube/cube.stl"));
    EXPECT_EQ(cube.mesh->n_faces(), 44u);
}

TEST(CubeFileTest, MissingOrEmptyFileGivesAnEmptyMesh)
{
    EXPECT_EQ(CubeWidget::loadMesh(QStringLiteral("no/such/cube.stl"))->n_vertices(), 0u);
    for (const auto& other : nonRegularFiles(TestPaths::freshDir(), QStringLiteral("stl")))
        EXPECT_EQ(CubeWidget::loadMesh(other.second)->n_vertices(), 0u) << other.first.toStdString();

    const QString empty = QDir::temp().filePath(QStringLiteral("widgets3d-empty.stl"));
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("solid nothing\nendsolid nothing\n");
    }
    const auto mesh = CubeWidget::loadMesh(empty);
    EXPECT_EQ(mesh->n_faces(), 0u);
    EXPECT_EQ(mesh->n_vertices(), 0u);
    QFile::remove(empty);
}

TEST_F(CubeLayoutTest, HasTwentyFourCornersAndFortyFourTrianglesFittedToSize)
{
    ASSERT_EQ(mesh->n_vertices(), 24u);
    ASSERT_EQ(mesh->n_faces(), 44u);

    // Distinct corners, centred, largest extent 0.3.
    std::set<std::tuple<double, double, double>> seen;
    Vec3 lo(1e9, 1e9, 1e9), hi(-1e9, -1e9, -1e9);
    for (int i = 0; i < 24; ++i) {
        const Vec3 p = mesh->vertexPoint(i);
        seen.insert({p.raw(0), p.raw(1), p.raw(2)});
        lo.minimize(p);
        hi.maximize(p);
    }
    EXPECT_EQ(seen.size(), 24u);
    EXPECT_TRUE(vecNear(lo, Vec3(-0.15, -0.15, -0.15), 1e-9));
    EXPECT_TRUE(vecNear(hi, Vec3(0.15, 0.15, 0.15), 1e-9));

    // A closed surface: no boundary.
    for (const auto& h : mesh->halfedges())
        EXPECT_FALSE(mesh->is_boundary(h));
}

TEST_F(CubeLayoutTest, EveryTriangleFacesOutwardOnTheSideOppositeToItsName)
{
    const std::vector<Vec3> outward = expectedOutward();
    ASSERT_EQ(outward.size(), 44u);
    for (int t = 0; t < 44; ++t) {
        const Vec3 a = corner(*mesh, t, 0), b = corner(*mesh, t, 1), c = corner(*mesh, t, 2);
        const Vec3 n = ZEL::cross(b - a, c - a).normalized();
        EXPECT_TRUE(vecNear(n, outward[t], 1e-6)) << "triangle " << t;
        // Counter-clockwise seen from outside: the normal points away from
        // the centre.
        EXPECT_GT(ZEL::dot(n, (a + b + c) / 3.0), 0.0) << "triangle " << t;
        // The mesh's own face normal agrees (the labels are lifted along it).
        EXPECT_TRUE(vecNear(mesh->normal(OMesh::FaceHandle(t)), outward[t], 1e-6));
    }
}

TEST_F(CubeLayoutTest, SquareFaceCIsMadeOfVertices4cTo4cPlus3)
{
    for (int c = 0; c < 6; ++c) {
        std::set<int> used;
        for (int t : {2 * c, 2 * c + 1})
            for (int k = 0; k < 3; ++k)
                used.insert(mesh->faceVertexIndices(t).raw(k));
        EXPECT_EQ(used, (std::set<int>{4 * c, 4 * c + 1, 4 * c + 2, 4 * c + 3})) << "face " << c;
        // In order of first appearance: the first triangle brings V0, V1, V2.
        const auto first = mesh->faceVertexIndices(2 * c);
        EXPECT_EQ(std::set<int>({first.raw(0), first.raw(1), first.raw(2)}),
                  (std::set<int>{4 * c, 4 * c + 1, 4 * c + 2}));
    }
}

TEST_F(CubeLayoutTest, HalvesOfFacesAndStripsAreTheOnlyPairsOfEqualSizeSharingAnEdge)
{
    auto doubledArea = [&](int t) {
        return ZEL::cross(corner(*mesh, t, 1) - corner(*mesh, t, 0),
                          corner(*mesh, t, 2) - corner(*mesh, t, 0))
            .length();
    };
    auto sharedCorners = [&](int s, int t) {
        int n = 0;
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                if ((corner(*mesh, s, i) - corner(*mesh, t, k)).length() < 1e-7)
                    ++n;
        return n;
    };
    for (int s = 0; s < 44; ++s)
        for (int t = s + 1; t < 44; ++t) {
            const bool pair = sharedCorners(s, t) == 2 &&
                              std::fabs(doubledArea(s) - doubledArea(t)) < 1e-4;
            const bool halves = (s < 12 || s >= 20) && t == s + 1 && s % 2 == 0;
            EXPECT_EQ(pair, halves) << s << " and " << t;
        }
}

TEST_F(CubeLayoutTest, FaceCornersKeepTheLabelUprightInTheFacesOwnView)
{
    // Corner order of the label quad: faces 0-3 top-right, bottom-right,
    // bottom-left, top-left; faces 4-5 bottom-left, top-left, top-right,
    // bottom-right (as seen on screen).
    BareScene scene;
    CubeWidget cube(&scene, QStringLiteral(TARVO_SHIPPED_CUBE_FILE));
    scene.camera->computeFrame(1000, 700);
    for (int c = 0; c < 6; ++c) {
        cube.region = c;
        cube.setOrientation();
        cube.updateTransform();
        Vec3 screen[4];
        for (int k = 0; k < 4; ++k)
            screen[k] = cube.matrix.rotateVector(cube.mesh->vertexPoint(4 * c + k));
        const int tl = c <= 3 ? 3 : 1, bl = c <= 3 ? 2 : 0, br = c <= 3 ? 1 : 3,
                  tr = c <= 3 ? 0 : 2;
        const double e = 1e-9;
        EXPECT_NEAR(screen[tl].raw(0), screen[bl].raw(0), e) << "face " << c;
        EXPECT_NEAR(screen[tr].raw(0), screen[br].raw(0), e) << "face " << c;
        EXPECT_NEAR(screen[tl].raw(1), screen[tr].raw(1), e) << "face " << c;
        EXPECT_NEAR(screen[bl].raw(1), screen[br].raw(1), e) << "face " << c;
        EXPECT_LT(screen[tl].raw(0), screen[tr].raw(0)) << "face " << c;
        EXPECT_GT(screen[tl].raw(1), screen[bl].raw(1)) << "face " << c;
        // The face is the one the cube shows: nearest to the viewer, who
        // looks along +z with the identity projection.
        const Vec3 n = cube.matrix.rotateVector(cube.mesh->normal(OMesh::FaceHandle(2 * c)));
        EXPECT_NEAR(n.raw(2), -1.0, 1e-9) << "face " << c;
    }
}
