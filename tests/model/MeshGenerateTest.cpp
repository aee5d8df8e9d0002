/*
 * Tests the MeshGenerate shape generators and the MeshGenerate constructor that turns a path into
 * a model. The static generators (cube, cylinder, sphere, cone, paraboloid, torus) must give
 * closed, consistently wound triangle meshes with fixed vertex and face counts, Euler
 * characteristic, positive volume and coordinates that are exact float values. The constructor
 * must append one new Model3D, parented to the scene and standing centred on z = 0, when given one
 * of the exact built-in paths, and must leave the list and the scene untouched for any other
 * string. Further tables pin exact vertex positions, argument clamping and how addTriangle handles
 * repeated corners, using the checkers defined at the top of the file.
 */
#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"

#include "BooleanTestMeshes.h"

#include <gtest/gtest.h>

#include <QObject>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

using namespace ZEL;

namespace {

using BooleanTestMeshes::signedVolume;
using Generator = std::function<std::shared_ptr<OMesh>()>;

// Each undirected edge is used by exactly two triangles, once in each
// direction; every face is a triangle and every vertex is used.
::testing::AssertionResult isClosedTriangleMesh(const OMesh& m)
{
    // Counts each directed edge; a count above 1 means two faces wind the same way along that
    // edge.
    std::map<std::pair<int, int>, int> directed;
    // Marks each vertex that some face uses; an isolated vertex fails the check.
    std::vector<bool> used(m.n_vertices(), false);
    for (int f = 0; f < static_cast<int>(m.n_faces()); ++f) {
        // The valence of a face is its number of corners, so anything other than 3 is not a
        // triangle.
        if (m.valence(OMesh::FaceHandle(f)) != 3)
            return ::testing::AssertionFailure() << "face " << f << " is not a triangle";
        const Vec<3, int> v = m.faceVertexIndices(f);
        for (int k = 0; k < 3; ++k) {
            const int a = v.raw(k);
            const int b = v.raw((k + 1) % 3);
            // Each pass of k marks one corner, so all three corners are marked over the loop.
            used[a] = true;
            if (a == b)
                return ::testing::AssertionFailure() << "face " << f << " is degenerate";
            if (++directed[{a, b}] > 1)
                return ::testing::AssertionFailure()
                       << "edge " << a << "->" << b << " is used twice in the same direction";
        }
    }
    // Each direction is used at most once, so requiring the reverse means every undirected edge is
    // used exactly twice; for example, face (0, 1, 2) needs some face using 1→0.
    for (const auto& e : directed)
        if (directed.count({e.first.second, e.first.first}) == 0)
            return ::testing::AssertionFailure() << "edge " << e.first.first << "->"
                                                 << e.first.second << " has no opposite";
    for (size_t i = 0; i < used.size(); ++i)
        if (!used[i])
            return ::testing::AssertionFailure() << "vertex " << i << " is not used";
    return ::testing::AssertionSuccess();
}

// Euler characteristic V - E + F (2 for a closed sphere-like surface, 0 for a torus).
int eulerCharacteristic(const OMesh& m)
{
    // The counts are cast to int before subtracting so the sum cannot wrap; cube(1) gives 8 − 18 +
    // 12 = 2.
    return static_cast<int>(m.n_vertices()) - static_cast<int>(m.n_edges())
           + static_cast<int>(m.n_faces());
}

::testing::AssertionResult isSinglePrecision(const OMesh& m)
{
    // A component that survives a round trip through float unchanged is exactly a float value.
    for (int i = 0; i < static_cast<int>(m.n_vertices()); ++i) {
        const Vec3 p = m.vertexPoint(i);
        for (int k = 0; k < 3; ++k)
            if (static_cast<double>(static_cast<float>(p.raw(k))) != p.raw(k))
                return ::testing::AssertionFailure()
                       << "vertex " << i << " component " << k << " is not a float value";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameVerticesAndFaces(const OMesh& a, const OMesh& b)
{
    // Compares exactly, with no tolerance, so vertex order and face corner order must match as
    // well as the shape.
    if (a.n_vertices() != b.n_vertices() || a.n_faces() != b.n_faces())
        return ::testing::AssertionFailure()
               << "sizes differ: " << a.n_vertices() << "/" << a.n_faces() << " against "
               << b.n_vertices() << "/" << b.n_faces();
    for (int i = 0; i < static_cast<int>(a.n_vertices()); ++i)
        if (a.vertexPoint(i) != b.vertexPoint(i))
            return ::testing::AssertionFailure() << "vertex " << i << " differs";
    for (int f = 0; f < static_cast<int>(a.n_faces()); ++f)
        if (a.faceVertexIndices(f) != b.faceVertexIndices(f))
            return ::testing::AssertionFailure() << "face " << f << " differs";
    return ::testing::AssertionSuccess();
}

// The same triangle, whichever corner the cycle starts at.
bool sameCycle(const Vec<3, int>& got, const Vec<3, int>& want)
{
    // Tries all three starting corners; a reversed cycle never matches, so orientation is checked.
    for (int r = 0; r < 3; ++r)
        if (got.raw(r) == want.raw(0) && got.raw((r + 1) % 3) == want.raw(1)
            && got.raw((r + 2) % 3) == want.raw(2))
            return true;
    return false;
}

std::string str(const Vec3& v)
{
    std::ostringstream s;
    s << "(" << v.raw(0) << ", " << v.raw(1) << ", " << v.raw(2) << ")";
    return s.str();
}

// ---------------------------------------------------------------------------
// The six built-in shapes.

struct BuiltIn {
    // Expected results for one built-in shape, also used as the test parameter.
    const char* path;
    Generator generate;
    int vertices;
    int faces;
    int euler;
    double volume;  // signed volume, to within 1
    Vec3 size;      // box extent of the placed model
};

// Google Test prints a parameter with this function, showing only its path.
void PrintTo(const BuiltIn& b, std::ostream* os)
{
    *os << b.path;
}

const std::vector<BuiltIn>& builtIns()
{
    // Built once. Counts follow F = 2V − 4 for closed sphere-like meshes and F = 2V for the torus;
    // for example, the sphere has 64 meridians × 31 + 2 poles = 1986 vertices and 2·1986 − 4 =
    // 3968 faces.
    static const std::vector<BuiltIn> table = {
        {"data/Models/Geometric/0.stl", [] { return MeshGenerate::cube(1); }, 8, 12, 2, 8000.0,
         Vec3(20, 20, 20)},
        {"data/Models/Geometric/1.stl", [] { return MeshGenerate::cylinder(64, 1, 10.0); }, 130,
         256, 2, 6273.0, Vec3(20, 20, 20)},
        {"data/Models/Geometric/5.stl", [] { return MeshGenerate::sphere(64, 10.0); }, 1986, 3968,
         2, 4172.0, Vec3(20, 20, 20)},
        {"data/Models/Geometric/7.stl", [] { return MeshGenerate::cone(64, 2, 10.0, 20.0); }, 130,
         256, 2, 2091.0, Vec3(20, 20, 20)},
        {"data/Models/Geometric/10.stl", [] { return MeshGenerate::paraboloid(64, 20); }, 1218,
         2432, 2, 3126.0, Vec3(20, 20, 20)},
        {"data/Models/Geometric/12.stl", [] { return MeshGenerate::torus(64, 32, 10.0); }, 2048,
         4096, 0, 627.0, Vec3(20, 20, 4)},
    };
    return table;
}

class BuiltInShape : public ::testing::TestWithParam<BuiltIn> {};

TEST_P(BuiltInShape, GeneratorGivesAClosedOutwardMesh)
{
    const BuiltIn& b = GetParam();
    // Calls the generator alone, with no path lookup and no model involved.
    const auto mesh = b.generate();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(static_cast<int>(mesh->n_vertices()), b.vertices);
    EXPECT_EQ(static_cast<int>(mesh->n_faces()), b.faces);
    EXPECT_TRUE(isClosedTriangleMesh(*mesh));
    EXPECT_EQ(eulerCharacteristic(*mesh), b.euler);
    EXPECT_NEAR(signedVolume(*mesh), b.volume, 1.0);
    EXPECT_TRUE(isSinglePrecision(*mesh));
}

TEST_P(BuiltInShape, PathAppendsOneModelStandingOnThePlate)
{
    const BuiltIn& b = GetParam();
    QObject scene;
    // An existing model is placed first to show that the new model is appended and the earlier
    // entry is left in place.
    Model3D earlier(&scene);
    QList<Model3D*> models{&earlier};

    MeshGenerate gen(QString::fromLatin1(b.path), models, &scene);

    ASSERT_TRUE(gen.success);
    EXPECT_EQ(gen.parent, &scene);
    ASSERT_EQ(models.size(), 2);
    EXPECT_EQ(models[0], &earlier);
    Model3D* model = models[1];
    EXPECT_EQ(model->parent(), &scene);
    EXPECT_FALSE(model->recentre);

    const auto mesh = model->getMesh();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(static_cast<int>(mesh->n_vertices()), b.vertices);
    EXPECT_EQ(static_cast<int>(mesh->n_faces()), b.faces);
    EXPECT_TRUE(isClosedTriangleMesh(*mesh));

    // The shape keeps its own size, centred on the z axis, bottom on z = 0.
    model->computeBoundingBox();
    const AABB box = model->boundingBox();
    ASSERT_FALSE(box.empty);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(box.max.raw(k) - box.min.raw(k), b.size.raw(k), 1e-3) << "axis " << k;
    // min + max ≈ 0 on x and y means the shape is centred on the z axis.
    EXPECT_NEAR(box.min.x() + box.max.x(), 0.0, 1e-3);
    EXPECT_NEAR(box.min.y() + box.max.y(), 0.0, 1e-3);
    EXPECT_NEAR(box.min.z(), 0.0, 1e-9);
}

std::string builtInName(const ::testing::TestParamInfo<BuiltIn>& info)
{
    // These names are indexed by parameter position, so they must stay in the order of builtIns().
    static const char* const names[] = {"Cube", "Cylinder", "Sphere", "Cone", "Paraboloid", "Torus"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(MeshGenerate, BuiltInShape, ::testing::ValuesIn(builtIns()), builtInName);

TEST(MeshGenerate, SpherePathSpansTwentyAndStandsOnThePlate)
{
    QObject scene;
    QList<Model3D*> models;
    // The list starts empty here, so the new model is the only entry.
    MeshGenerate gen(QStringLiteral("data/Models/Geometric/5.stl"), models, &scene);
    ASSERT_TRUE(gen.success);
    ASSERT_EQ(models.size(), 1);
    models[0]->computeBoundingBox();
    const AABB box = models[0]->boundingBox();
    EXPECT_NEAR(box.min.z(), 0.0, 1e-9);
    EXPECT_NEAR(box.max.z(), 20.0, 1e-5);  // the poles are exact
    EXPECT_NEAR(box.max.x() - box.min.x(), 20.0, 1e-3);
    EXPECT_NEAR(box.max.y() - box.min.y(), 20.0, 1e-3);
}

// Two calls with the same path must give two separate models, each with its own mesh object.
TEST(MeshGenerate, EachCallBuildsItsOwnMesh)
{
    QObject scene;
    QList<Model3D*> models;
    MeshGenerate first(QStringLiteral("data/Models/Geometric/0.stl"), models, &scene);
    MeshGenerate second(QStringLiteral("data/Models/Geometric/0.stl"), models, &scene);
    ASSERT_EQ(models.size(), 2);
    EXPECT_NE(models[0], models[1]);
    EXPECT_NE(models[0]->getMesh(), models[1]->getMesh());
}

TEST(MeshGenerate, OnlyTheExactPathsMatch)
{
    const char* paths[] = {
        "data/Models/Geometric/5.STL",         // suffix in capitals
        "./data/Models/Geometric/5.stl",       // leading ./
        "Data/Models/Geometric/0.stl",         // case of the folder
        "data/Models/Geometric/5.stl ",        // trailing blank
        "/data/Models/Geometric/12.stl",       // absolute
        "x/data/Models/Geometric/12.stl",      // longer path ending the same
        "data\\Models\\Geometric\\1.stl",      // other separators
        "data/Models/Geometric/2.stl",         // a library shape that is read from disk
        "data/Models/Geometric/05.stl",
        "",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        QObject scene;
        Model3D earlier(&scene);
        QList<Model3D*> models{&earlier};
        MeshGenerate gen(QString::fromLatin1(path), models, &scene);
        EXPECT_FALSE(gen.success);
        EXPECT_EQ(gen.parent, &scene);
        ASSERT_EQ(models.size(), 1);
        EXPECT_EQ(models[0], &earlier);
        // Only the earlier model is a child of the scene, so any model created for an unknown path
        // would raise this count.
        EXPECT_EQ(scene.findChildren<Model3D*>().size(), 1);  // no stray model made
    }
}

// ---------------------------------------------------------------------------
// Exact layout.

TEST(MeshGenerate, CubeVerticesAndTrianglesInOrder)
{
    // Corners lie at ±10; faces are compared with sameCycle, so a face may start at any corner but
    // must keep its winding.
    const auto mesh = MeshGenerate::cube(1);
    const Vec3 vertices[] = {{10, 10, -10}, {-10, 10, -10}, {10, -10, -10}, {-10, -10, -10},
                             {-10, -10, 10}, {10, -10, 10}, {-10, 10, 10}, {10, 10, 10}};
    const Vec<3, int> faces[] = {{0, 2, 3}, {0, 3, 1}, {3, 2, 5}, {3, 5, 4},
                                 {2, 0, 7}, {2, 7, 5}, {0, 1, 6}, {0, 6, 7},
                                 {1, 3, 4}, {1, 4, 6}, {4, 5, 7}, {4, 7, 6}};
    ASSERT_EQ(mesh->n_vertices(), 8u);
    ASSERT_EQ(mesh->n_faces(), 12u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(mesh->vertexPoint(i), vertices[i]) << "vertex " << i;
    for (int f = 0; f < 12; ++f)
        EXPECT_TRUE(sameCycle(mesh->faceVertexIndices(f), faces[f])) << "face " << f;
}

struct Landmark {
    const char* what;
    Generator generate;
    int index;
    Vec3 point;
};

TEST(MeshGenerate, VerticesComeInTheDocumentedOrder)
{
    // The truncated π changes these points by far less than the 1e-5 tolerance used below.
    const double s1 = std::sin(2 * 3.1415926 / 64);
    const double c1 = std::cos(2 * 3.1415926 / 64);
    // Indices follow the stated layouts. The sphere has 31 vertices per meridian, so 16·31 + 15 is
    // the middle of the quarter-turn meridian, (10, 0, 0). A cone ring has 64 vertices; a
    // paraboloid meridian has 19 (10 down to the rim, 9 inward), giving 1216 before the apex. A
    // torus circle has 32 vertices.
    const std::vector<Landmark> table = {
        // sphere: meridian 0 runs down the +y side from next to the north pole
        {"sphere first", [] { return MeshGenerate::sphere(64, 10.0); }, 0,
         Vec3(0, 10 * s1, 10 * c1)},
        {"sphere meridian 16", [] { return MeshGenerate::sphere(64, 10.0); }, 16 * 31 + 15,
         Vec3(10, 0, 0)},
        {"sphere north", [] { return MeshGenerate::sphere(64, 10.0); }, 1984, Vec3(0, 0, 10)},
        {"sphere south", [] { return MeshGenerate::sphere(64, 10.0); }, 1985, Vec3(0, 0, -10)},
        // cylinder: bottom centre, bottom ring, top ring, top centre
        {"cylinder bottom centre", [] { return MeshGenerate::cylinder(64, 1, 10.0); }, 0,
         Vec3(0, 0, -10)},
        {"cylinder bottom ring", [] { return MeshGenerate::cylinder(64, 1, 10.0); }, 1,
         Vec3(10, 0, -10)},
        {"cylinder bottom ring 16", [] { return MeshGenerate::cylinder(64, 1, 10.0); }, 17,
         Vec3(0, 10, -10)},
        {"cylinder top ring", [] { return MeshGenerate::cylinder(64, 1, 10.0); }, 65,
         Vec3(10, 0, 10)},
        {"cylinder top centre", [] { return MeshGenerate::cylinder(64, 1, 10.0); }, 129,
         Vec3(0, 0, 10)},
        // cylinder with two rings per cap: inner bottom ring, outer bottom,
        // side ring at z = 0, outer top, inner top
        {"cylinder b=2 side ring", [] { return MeshGenerate::cylinder(8, 2, 10.0); }, 1 + 16,
         Vec3(10, 0, 0)},
        {"cylinder b=2 inner top", [] { return MeshGenerate::cylinder(8, 2, 10.0); }, 1 + 32,
         Vec3(5, 0, 10)},
        // cone: ring at z = 0 radius 10, ring at z = 10 radius 5, apex, base centre
        {"cone base ring", [] { return MeshGenerate::cone(64, 2, 10.0, 20.0); }, 0,
         Vec3(10, 0, 0)},
        {"cone upper ring", [] { return MeshGenerate::cone(64, 2, 10.0, 20.0); }, 64,
         Vec3(5, 0, 10)},
        {"cone apex", [] { return MeshGenerate::cone(64, 2, 10.0, 20.0); }, 128, Vec3(0, 0, 20)},
        {"cone base centre", [] { return MeshGenerate::cone(64, 2, 10.0, 20.0); }, 129,
         Vec3(0, 0, 0)},
        // paraboloid: meridian 0 from next to the apex down to the rim, then in
        {"paraboloid first", [] { return MeshGenerate::paraboloid(64, 20); }, 0,
         Vec3(1, 0, 19.8)},
        {"paraboloid rim", [] { return MeshGenerate::paraboloid(64, 20); }, 9, Vec3(10, 0, 0)},
        {"paraboloid base", [] { return MeshGenerate::paraboloid(64, 20); }, 10, Vec3(9, 0, 0)},
        {"paraboloid last base", [] { return MeshGenerate::paraboloid(64, 20); }, 18,
         Vec3(1, 0, 0)},
        {"paraboloid meridian 16", [] { return MeshGenerate::paraboloid(64, 20); }, 16 * 19 + 9,
         Vec3(0, 10, 0)},
        {"paraboloid apex", [] { return MeshGenerate::paraboloid(64, 20); }, 1216,
         Vec3(0, 0, 20)},
        {"paraboloid base centre", [] { return MeshGenerate::paraboloid(64, 20); }, 1217,
         Vec3(0, 0, 0)},
        // torus: tube circles one after the other, starting on the +y side at the top
        {"torus first", [] { return MeshGenerate::torus(64, 32, 10.0); }, 0, Vec3(0, 8, 2)},
        {"torus outer", [] { return MeshGenerate::torus(64, 32, 10.0); }, 8, Vec3(0, 10, 0)},
        {"torus second circle", [] { return MeshGenerate::torus(64, 32, 10.0); }, 16 * 32 + 24,
         Vec3(6, 0, 0)},
    };
    for (const Landmark& l : table) {
        const auto mesh = l.generate();
        // Checks the index bound first so an out-of-range landmark stops before the vertex is
        // read.
        ASSERT_LT(l.index, static_cast<int>(mesh->n_vertices())) << l.what;
        const Vec3 p = mesh->vertexPoint(l.index);
        EXPECT_LT((p - l.point).length(), 1e-5) << l.what << ": " << str(p);
    }
}

// ---------------------------------------------------------------------------
// Other arguments.

struct ResolutionCase {
    const char* what;
    Generator generate;
    int vertices;
    int faces;
    int euler;
};

TEST(MeshGenerate, OtherResolutionsAreClosedAndOutward)
{
    // Every entry with Euler characteristic 2 satisfies F = 2V − 4, and every torus entry
    // satisfies F = 2V; for example, torus(7, 5) has 35 vertices and 70 faces.
    const std::vector<ResolutionCase> table = {
        {"cube(2)", [] { return MeshGenerate::cube(2); }, 26, 48, 2},
        {"cube(3)", [] { return MeshGenerate::cube(3); }, 56, 108, 2},
        {"sphere(8, 2)", [] { return MeshGenerate::sphere(8, 2.0); }, 26, 48, 2},
        {"sphere(3, 10)", [] { return MeshGenerate::sphere(3, 10.0); }, 26, 48, 2},
        {"cylinder(3, 1, 4)", [] { return MeshGenerate::cylinder(3, 1, 4.0); }, 8, 12, 2},
        {"cylinder(8, 3, 5)", [] { return MeshGenerate::cylinder(8, 3, 5.0); }, 66, 128, 2},
        {"cone(3, 1, 4, 5)", [] { return MeshGenerate::cone(3, 1, 4.0, 5.0); }, 5, 6, 2},
        {"cone(5, 4, 3, 7)", [] { return MeshGenerate::cone(5, 4, 3.0, 7.0); }, 22, 40, 2},
        {"paraboloid(4, 2)", [] { return MeshGenerate::paraboloid(4, 2); }, 6, 8, 2},
        {"paraboloid(6, 7)", [] { return MeshGenerate::paraboloid(6, 7); }, 44, 84, 2},
        {"torus(3, 3)", [] { return MeshGenerate::torus(3, 3, 1.0); }, 9, 18, 0},
        {"torus(7, 5)", [] { return MeshGenerate::torus(7, 5, 1.0); }, 35, 70, 0},
    };
    for (const ResolutionCase& s : table) {
        SCOPED_TRACE(s.what);
        const auto mesh = s.generate();
        EXPECT_EQ(static_cast<int>(mesh->n_vertices()), s.vertices);
        EXPECT_EQ(static_cast<int>(mesh->n_faces()), s.faces);
        EXPECT_TRUE(isClosedTriangleMesh(*mesh));
        EXPECT_EQ(eulerCharacteristic(*mesh), s.euler);
        EXPECT_GT(signedVolume(*mesh), 0.0);
    }
}

TEST(MeshGenerate, FinerCubeStaysTheSameBox)
{
    const auto mesh = MeshGenerate::cube(4);
    EXPECT_TRUE(isClosedTriangleMesh(*mesh));
    EXPECT_NEAR(signedVolume(*mesh), 8000.0, 1e-6);
    EXPECT_TRUE(isSinglePrecision(*mesh));
    // Each coordinate stays within ±10, and the largest one equals 10 exactly, so every vertex
    // lies on the box surface and none is inside.
    for (int i = 0; i < static_cast<int>(mesh->n_vertices()); ++i) {
        const Vec3 p = mesh->vertexPoint(i);
        double outer = 0.0;
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(std::abs(p.raw(k)), 10.0);
            outer = std::max(outer, std::abs(p.raw(k)));
        }
        EXPECT_EQ(outer, 10.0) << "vertex " << i << " is not on the surface";
    }
}

TEST(MeshGenerate, ArgumentsAreClampedToTheSameMesh)
{
    // Each row pairs an out-of-range call with the call it must match exactly, vertex for vertex
    // and face for face.
    const std::vector<std::pair<const char*, std::pair<Generator, Generator>>> table = {
        {"sphere 60 segments are raised to 64",
         {[] { return MeshGenerate::sphere(60, 10.0); },
          [] { return MeshGenerate::sphere(64, 10.0); }}},
        {"sphere radius below 1 becomes 1",
         {[] { return MeshGenerate::sphere(64, 0.5); },
          [] { return MeshGenerate::sphere(64, 1.0); }}},
        {"sphere below 4 segments becomes 8",
         {[] { return MeshGenerate::sphere(0, 3.0); },
          [] { return MeshGenerate::sphere(8, 3.0); }}},
        {"torus size is not used",
         {[] { return MeshGenerate::torus(64, 32, 50.0); },
          [] { return MeshGenerate::torus(64, 32, 10.0); }}},
        {"torus below 3 segments becomes 3",
         {[] { return MeshGenerate::torus(1, -2, 10.0); },
          [] { return MeshGenerate::torus(3, 3, 10.0); }}},
        {"cube below 1 becomes 1",
         {[] { return MeshGenerate::cube(0); }, [] { return MeshGenerate::cube(1); }}},
        {"cylinder minimum",
         {[] { return MeshGenerate::cylinder(2, 0, 10.0); },
          [] { return MeshGenerate::cylinder(3, 1, 10.0); }}},
        {"cone minimum",
         {[] { return MeshGenerate::cone(1, 0, 10.0, 20.0); },
          [] { return MeshGenerate::cone(3, 1, 10.0, 20.0); }}},
        {"paraboloid odd steps are raised by one",
         {[] { return MeshGenerate::paraboloid(64, 19); },
          [] { return MeshGenerate::paraboloid(64, 20); }}},
        {"paraboloid minimum",
         {[] { return MeshGenerate::paraboloid(3, 1); },
          [] { return MeshGenerate::paraboloid(4, 2); }}},
    };
    for (const auto& row : table)
        EXPECT_TRUE(sameVerticesAndFaces(*row.second.first(), *row.second.second())) << row.first;
}

TEST(MeshGenerate, SmallSphereHasRadiusOne)
{
    // Every vertex of the clamped sphere must lie at distance 1 from the origin.
    const auto mesh = MeshGenerate::sphere(64, 0.5);
    for (int i = 0; i < static_cast<int>(mesh->n_vertices()); ++i)
        EXPECT_NEAR(mesh->vertexPoint(i).length(), 1.0, 1e-6) << "vertex " << i;
}

TEST(MeshGenerate, AddTriangleSkipsRepeatedCorners)
{
    OMesh mesh;
    // The booleans give the corners (0, 0, 0), (1, 0, 0) and (0, 1, 0).
    for (int i = 0; i < 3; ++i)
        mesh.add_vertex(Vec3(i == 1, i == 2, 0));
    // Each of these three calls repeats an index, so none of them may add a face.
    MeshGenerate::addTriangle(mesh, 0, 0, 1);
    MeshGenerate::addTriangle(mesh, 0, 1, 1);
    MeshGenerate::addTriangle(mesh, 2, 1, 2);
    EXPECT_EQ(mesh.n_faces(), 0u);
    MeshGenerate::addTriangle(mesh, 0, 1, 2);
    ASSERT_EQ(mesh.n_faces(), 1u);
    // The face that is added keeps the given corner order, which only sameCycle's choice of
    // starting corner may rotate.
    EXPECT_TRUE(sameCycle(mesh.faceVertexIndices(0), Vec<3, int>(0, 1, 2)));
}

}  // namespace
