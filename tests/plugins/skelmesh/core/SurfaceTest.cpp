#include "common/OMesh.h"
#include "plugins/skelmesh/core/IsoSurfaceGrid.h"
#include "plugins/skelmesh/core/MarchingCubes.h"
#include "plugins/skelmesh/core/ProgressTool.h"
#include "plugins/skelmesh/core/SkeletonBalls.h"
#include "plugins/skelmesh/core/SurfaceBuilder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>

using namespace ZEL;
using namespace ZEL::BMesh;

namespace {

// The surface's debug lines, which the tests read.
constexpr const char* kSurfaceDebug = "tarvo.skelmesh.surface.debug=true";

// Every edge has two faces and the half-edges pair up with opposite
// directions: closed, consistently oriented.
void expectClosedManifold(const OMesh& mesh)
{
    ASSERT_GT(mesh.n_faces(), 0u);
    for (auto eh : mesh.edges())
        EXPECT_FALSE(mesh.is_boundary(eh));
    for (auto vh : mesh.vertices())
        EXPECT_TRUE(mesh.is_manifold(vh));
}

// A chain of n nodes along x, radii varying, like a drawn limb.
void makeChain(SkeletonBalls& s, int n, double step)
{
    Node* prev = nullptr;
    for (int i = 0; i < n; ++i) {
        Node* node = s.addNode(Vec3(i * step, 0.3 * std::sin(i * 0.7), 0.2 * std::cos(i * 0.4)),
                               0.08 + 0.04 * std::sin(i * 1.3));
        if (prev)
            s.addEdge(prev, node);
        prev = node;
    }
}

}  // namespace

TEST(IsoSurfaceGrid, SingleBallGridAndField)
{
    SkeletonBalls s;
    s.addNode(Vec3(0, 0, 0), 0.1);
    IsoSurfaceGrid grid;
    LogCapture capture(kSurfaceDebug);
    ASSERT_TRUE(grid.setUp(s));
    const std::string out = capture.text();
    EXPECT_NE(out.find("slotGenerateMesh01:17 17 17\n"), std::string::npos) << out;
    EXPECT_DOUBLE_EQ(grid.cellSize, 0.02);
    EXPECT_FALSE(grid.cellEnlarged());

    const std::vector<Vec3> centres {Vec3(0, 0, 0)};
    const std::vector<double> radii {0.1};
    EXPECT_NEAR(IsoSurfaceGrid::fieldValue(Vec3(0, 0, 0), centres, radii), 0.9, 1e-15);
    EXPECT_NEAR(IsoSurfaceGrid::fieldValue(Vec3(0.15, 0, 0), centres, radii), -0.1, 1e-15);
    EXPECT_NEAR(IsoSurfaceGrid::fieldValue(Vec3(0, 0.3, 0), centres, radii), -0.1, 1e-15);
}

TEST(IsoSurfaceGrid, SplattingEqualsThePlainLoopSampleForSample)
{
    SkeletonBalls s;
    makeChain(s, 12, 0.15);
    s.nodes[3]->radius = 0.3;  // overlaps several neighbours
    IsoSurfaceGrid grid;
    ASSERT_TRUE(grid.setUp(s));
    const std::vector<float> splatted = grid.samples;
    grid.sampleByLoop(grid.centres, grid.radii);
    ASSERT_EQ(splatted.size(), grid.samples.size());
    size_t differing = 0;
    for (size_t i = 0; i < splatted.size(); ++i)
        differing += splatted[i] != grid.samples[i];
    EXPECT_EQ(differing, 0u);
}

TEST(IsoSurfaceGrid, CellGrowsOnlyWhenTheBudgetDemands)
{
    const std::vector<Vec3> centres {Vec3(0, 0, 0), Vec3(4, 0, 0)};
    const std::vector<double> radii {0.5, 0.5};
    IsoSurfaceGrid grid;
    ASSERT_TRUE(grid.plan(centres, radii));
    EXPECT_DOUBLE_EQ(grid.cellSize, 0.02);
    const size_t samples = grid.sampleCount();

    const size_t budget = samples * IsoSurfaceGrid::bytesPerSample / 5;
    ASSERT_TRUE(grid.plan(centres, radii, budget));
    EXPECT_TRUE(grid.cellEnlarged());
    EXPECT_LE(grid.sampleCount() * IsoSurfaceGrid::bytesPerSample, budget);
    // Just enough: a cell a little smaller would not fit.
    EXPECT_LT(grid.cellSize, 0.02 * std::cbrt(5.0) * 1.05);
}

TEST(IsoSurfaceGrid, ProgressReportsHundredStepsThenFinishes)
{
    SkeletonBalls s;
    makeChain(s, 5, 0.2);
    ProgressTool tool;
    std::vector<int> positions;
    int inits = 0, finishes = 0;
    QObject::connect(&tool, qOverload<int, std::string>(&ProgressTool::signalInitProgress),
                     [&](int max, std::string) { inits += max == 100; });
    QObject::connect(&tool, &ProgressTool::signalSetProgressPos, [&](int p) { positions.push_back(p); });
    QObject::connect(&tool, &ProgressTool::signalFinishProgress, [&] { ++finishes; });
    IsoSurfaceGrid grid;
    LogCapture capture(kSurfaceDebug);
    ASSERT_TRUE(grid.setUp(s));
    EXPECT_NE(capture.text().find("setData_default\n"), std::string::npos);
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(finishes, 1);
    ASSERT_EQ(positions.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(positions[size_t(i)], i + 1);
}

TEST(ProgressTool, CurrentIsTheNewestLiveSource)
{
    EXPECT_EQ(ProgressTool::current(), nullptr);
    {
        ProgressTool first;
        EXPECT_EQ(ProgressTool::current(), &first);
        {
            ProgressTool second;
            EXPECT_EQ(ProgressTool::current(), &second);
        }
        EXPECT_EQ(ProgressTool::current(), nullptr);
    }
    EXPECT_EQ(ProgressTool::current(), nullptr);
}

TEST(SkeletonSurface, SingleBallGivesAClosedSphereWithOutwardNormals)
{
    SkeletonBalls s;
    s.addNode(Vec3(0, 0, 0), 0.1);
    IsoSurfaceGrid grid;
    ASSERT_TRUE(grid.setUp(s));
    std::vector<double> xs, ys, zs;
    std::vector<int> indices;
    int triangles = 0;
    grid.extractMesh(xs, ys, zs, triangles, indices);
    ASSERT_GT(triangles, 0);
    const double expected = 1.5 * 0.1 * std::sqrt(1.0 - std::sqrt(0.1));
    for (size_t v = 0; v < xs.size(); ++v)
        EXPECT_NEAR(std::sqrt(xs[v] * xs[v] + ys[v] * ys[v] + zs[v] * zs[v]), expected, 0.01) << v;

    OMesh mesh;
    assembleSurface(xs.data(), ys.data(), zs.data(), xs.size(), indices.data(), size_t(triangles), mesh);
    // Faces are the polygoniser's triangles with the winding reversed.
    ASSERT_EQ(mesh.n_faces(), size_t(triangles));
    for (int f = 0; f < triangles; ++f) {
        const Vec3i face = mesh.faceVertexIndices(f);
        const int a = indices[3 * f], b = indices[3 * f + 1], c = indices[3 * f + 2];
        const std::vector<Vec3i> rotations {Vec3i(a, c, b), Vec3i(c, b, a), Vec3i(b, a, c)};
        EXPECT_NE(std::find(rotations.begin(), rotations.end(), face), rotations.end()) << f;
    }
    const SurfaceResult result = buildSkeletonSurface(s, mesh);
    ASSERT_TRUE(result.ok());
    expectClosedManifold(mesh);
    for (auto fh : mesh.faces()) {
        const Vec3 centre = mesh.calc_face_centroid(fh);
        EXPECT_GT(dot(mesh.normal(fh), centre), 0.0);
    }
}

TEST(SkeletonSurface, BranchedSkeletonIsClosedAndOutward)
{
    SkeletonBalls s;
    makeChain(s, 8, 0.12);
    Node* branch = s.addNode(Vec3(0.4, 0.4, 0.1), 0.06);
    s.addEdge(s.nodes[3].get(), branch);
    Node* far = s.addNode(Vec3(0.5, -0.5, 0.0), 0.1);  // a separate blob
    (void)far;
    s.refresh();
    OMesh mesh;
    const SurfaceResult result = buildSkeletonSurface(s, mesh);
    ASSERT_TRUE(result.ok());
    expectClosedManifold(mesh);
    // Outward: the signed volume is positive.
    double volume = 0.0;
    for (auto fh : mesh.faces()) {
        std::vector<Vec3> p;
        for (auto vh : mesh.fv_range(fh))
            p.push_back(mesh.point(vh));
        volume += dot(p[0], cross(p[1], p[2])) / 6.0;
    }
    EXPECT_GT(volume, 0.0);
}

TEST(MarchingCubes, RandomFieldsGiveClosedManifoldSurfaces)
{
    // Noisy fields hit every face and cube configuration, the ambiguous
    // ones included; the border is kept negative so every surface closes.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int round = 0; round < 20; ++round) {
        const int n = 7;
        std::vector<float> data(size_t(n * n * n));
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const bool border = i == 0 || j == 0 || k == 0 || i == n - 1 || j == n - 1 || k == n - 1;
                    data[size_t(i + n * (j + n * k))] = border ? -1.0f : value(random);
                }
        MarchingCubes cubes;
        const double origin[3] = {0, 0, 0};
        cubes.run(data.data(), n, n, n, origin, 1.0);
        // Each undirected edge is used once in each direction.
        std::map<std::pair<int, int>, int> directed;
        for (size_t t = 0; t < cubes.triangleCount(); ++t)
            for (int e = 0; e < 3; ++e) {
                const int a = cubes.triangles[3 * t + e], b = cubes.triangles[3 * t + (e + 1) % 3];
                ++directed[{a, b}];
            }
        for (const auto& [edge, count] : directed) {
            EXPECT_EQ(count, 1) << round;
            const auto opposite = directed.find({edge.second, edge.first});
            EXPECT_TRUE(opposite != directed.end() && opposite->second == 1) << round;
        }
    }
}

TEST(SkeletonSurface, FailuresLeaveAnEmptyMesh)
{
    OMesh mesh;
    mesh.add_vertex(Vec3(1, 2, 3));
    SkeletonBalls empty;
    EXPECT_EQ(buildSkeletonSurface(empty, mesh).status, SurfaceResult::EmptySkeleton);
    EXPECT_EQ(mesh.n_vertices(), 0u);

    // Radius too small for the grid: no surface at all.
    SkeletonBalls tiny;
    tiny.addNode(Vec3(0.003, 0.003, 0.003), 0.001);
    EXPECT_EQ(buildSkeletonSurface(tiny, mesh).status, SurfaceResult::EmptySurface);
    EXPECT_EQ(mesh.n_faces(), 0u);
}

TEST(SkeletonSurface, EdgesTooLongForTheirBallsAreRefusedBeforeAnyWork)
{
    // Two balls ten million apart, and a thread of radius 1e-6 a thousand
    // long: each would give millions of inner balls to sample.
    struct Case {
        Vec3 far;
        double radius;
    };
    for (Case c : {Case{Vec3(1e7, 0, 0), 1.0}, Case{Vec3(0, 0, 1000), 1e-6}}) {
        SkeletonBalls s;
        s.addEdge(s.addNode(Vec3(0, 0, 0), c.radius), s.addNode(c.far, c.radius));
        ASSERT_FALSE(s.withinBallLimit()) << c.radius;
        s.refresh();
        OMesh mesh;
        mesh.add_vertex(Vec3(1, 2, 3));
        LogCapture capture(kSurfaceDebug);
        const SurfaceResult result = buildSkeletonSurface(s, mesh);
        const std::string out = capture.text();
        EXPECT_EQ(result.status, SurfaceResult::TooDetailed) << c.radius;
        EXPECT_EQ(mesh.n_vertices(), 0u) << c.radius;
        // Refused before the grid is even planned.
        EXPECT_EQ(out.find("slotGenerateMesh01"), std::string::npos) << out;
    }
}

// Every ball counts toward the bound, the nodes too: a skeleton of many
// balls without a single edge is refused before any work, one ball fewer
// is not.
TEST(SkeletonSurface, ManyBallsWithoutEdgesAreRefusedBeforeAnyWork)
{
    const int limit = int(SkeletonBalls::maxBalls);
    SkeletonBalls s;
    for (int i = 0; i <= limit; ++i)
        s.addNode(Vec3(0.25 * (i % 100), 0.25 * (i / 100 % 100), 0.25 * (i / 10000)), 0.1);
    s.refresh();
    EXPECT_EQ(s.innerBallCount(), 0.0);
    EXPECT_EQ(s.ballCount(), double(limit + 1));
    ASSERT_FALSE(s.withinBallLimit());
    OMesh mesh;
    mesh.add_vertex(Vec3(1, 2, 3));
    testing::internal::CaptureStdout();
    const SurfaceResult result = buildSkeletonSurface(s, mesh);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result.status, SurfaceResult::TooDetailed);
    EXPECT_EQ(mesh.n_vertices(), 0u);
    EXPECT_EQ(out.find("slotGenerateMesh01"), std::string::npos) << out;

    // Nodes and inner balls add up: one node fewer, but an edge whose inner
    // balls make up for it, is still over.
    s.nodes.pop_back();
    ASSERT_TRUE(s.withinBallLimit());
    s.addEdge(s.nodes[0].get(), s.nodes[1].get());
    EXPECT_EQ(s.innerBallCount(), 2.0);
    EXPECT_FALSE(s.withinBallLimit());
}

namespace {

// Balls of one radius in rows along x, the rows `gap` apart along y, each
// ball `gap` from the next: `count` balls, `perRow` to a row, no edges.
void makeRows(SkeletonBalls& s, int count, int perRow, double radius, double gap)
{
    for (int i = 0; i < count; ++i)
        s.addNode(Vec3(gap * (i % perRow), gap * (i / perRow), 0.0), radius);
    s.refresh();
}

}  // namespace

// The triangle estimate, made without sampling, follows the count the
// polygoniser gives: never far below it (a surface past the bound would get
// through) and not far above it (an honest skeleton would be refused).
TEST(IsoSurfaceGrid, TriangleEstimateFollowsTheRealCount)
{
    struct Case {
        const char* what;
        std::function<void(SkeletonBalls&)> make;
    };
    const Case cases[] = {
        {"one ball", [](SkeletonBalls& s) { s.addNode(Vec3(0, 0, 0), 0.5); }},
        {"a tiny ball", [](SkeletonBalls& s) { s.addNode(Vec3(0, 0, 0), 0.03); }},
        {"a drawn limb", [](SkeletonBalls& s) { makeChain(s, 12, 0.15); }},
        {"a long thin edge",
         [](SkeletonBalls& s) {
             s.addEdge(s.addNode(Vec3(0, 0, 0), 0.05), s.addNode(Vec3(3, 1, 0.5), 0.05));
         }},
        {"a cone",
         [](SkeletonBalls& s) {
             s.addEdge(s.addNode(Vec3(0, 0, 0), 0.4), s.addNode(Vec3(0, 2, 0), 0.1));
         }},
        {"rows of balls", [](SkeletonBalls& s) { makeRows(s, 200, 40, 0.3, 0.5); }},
        {"balls apart", [](SkeletonBalls& s) { makeRows(s, 100, 10, 0.1, 0.6); }},
        // Grids of more than two million samples: the estimate's coarse
        // cells are several grid cells wide.
        {"a large ball", [](SkeletonBalls& s) { s.addNode(Vec3(0, 0, 0), 1.5); }},
        {"a large limb",
         [](SkeletonBalls& s) {
             makeChain(s, 12, 0.15);
             for (auto& node : s.nodes) {
                 node->position *= 8.0;
                 node->radius *= 8.0;
             }
         }},
        {"small balls far apart", [](SkeletonBalls& s) { makeRows(s, 400, 20, 0.05, 0.3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkeletonBalls s;
        c.make(s);
        s.refresh();
        IsoSurfaceGrid grid;
        ASSERT_TRUE(grid.setUp(s));
        const double estimate = grid.estimatedTriangles();
        std::vector<double> xs, ys, zs;
        std::vector<int> indices;
        int triangles = 0;
        grid.extractMesh(xs, ys, zs, triangles, indices);
        ASSERT_GT(triangles, 0);
        EXPECT_GE(estimate, 0.9 * triangles);
        EXPECT_LE(estimate, 1.5 * triangles);
    }
}

// 9,999 balls in rows across 500 units pass the ball bound, but their
// surface would have some 18 million triangles: refused before the field is
// sampled, with the grid planned and nothing else built.
TEST(SkeletonSurface, SurfacesOfTooManyTrianglesAreRefusedBeforeSampling)
{
    SkeletonBalls s;
    makeRows(s, 9999, 1000, 0.3, 0.5);
    ASSERT_TRUE(s.withinBallLimit());
    OMesh mesh;
    mesh.add_vertex(Vec3(1, 2, 3));
    LogCapture capture(kSurfaceDebug);
    const SurfaceResult result = buildSkeletonSurface(s, mesh);
    const std::string out = capture.text();
    EXPECT_EQ(result.status, SurfaceResult::TooDetailed);
    EXPECT_EQ(mesh.n_vertices(), 0u);
    EXPECT_NE(out.find("slotGenerateMesh01"), std::string::npos) << out;
    EXPECT_EQ(out.find("setData_default"), std::string::npos) << out;

    // The same rows, shorter, build.
    SkeletonBalls shorter;
    makeRows(shorter, 100, 20, 0.3, 0.5);
    EXPECT_EQ(buildSkeletonSurface(shorter, mesh).status, SurfaceResult::Ok);
    EXPECT_GT(mesh.n_faces(), 0u);
}

// The triangle bound holds on the triangles actually made: a plate of balls
// gives some 5 % more triangles than its estimate, so with a bound between
// the two the estimate lets the skeleton through and the count stops it,
// after sampling and before the polygoniser ends. The same message follows
// (TooDetailed) and the mesh stays empty; a bound the surface reaches
// exactly builds it whole.
TEST(SkeletonSurface, SurfacesPastTheBoundAsTheyAreMadeAreRefused)
{
    SkeletonBalls s;
    makeRows(s, 100, 10, 0.08, 0.24);
    IsoSurfaceGrid grid;
    ASSERT_TRUE(grid.setUp(s));
    std::vector<double> xs, ys, zs;
    std::vector<int> indices;
    int triangles = 0;
    ASSERT_TRUE(grid.extractMesh(xs, ys, zs, triangles, indices));
    const size_t made = size_t(triangles);
    const double estimate = grid.estimatedTriangles();
    ASSERT_LT(estimate + 1000, double(made));

    struct Case {
        const char* what;
        size_t bound;
        SurfaceResult::Status status;
    };
    const Case cases[] = {
        {"bound between the estimate and the count", size_t(estimate) + (made - size_t(estimate)) / 2,
         SurfaceResult::TooDetailed},
        {"bound one below the count", made - 1, SurfaceResult::TooDetailed},
        {"bound at the count", made, SurfaceResult::Ok},
        {"bound at the estimate", size_t(estimate), SurfaceResult::TooDetailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OMesh mesh;
        mesh.add_vertex(Vec3(1, 2, 3));
        LogCapture capture(kSurfaceDebug);
        const SurfaceResult result = buildSkeletonSurface(s, mesh, IsoSurfaceGrid::defaultBudgetBytes, c.bound);
        const std::string out = capture.text();
        EXPECT_EQ(result.status, c.status);
        // Past the estimate: the field was sampled.
        EXPECT_NE(out.find("setData_default"), std::string::npos) << out;
        if (c.status == SurfaceResult::Ok) {
            EXPECT_EQ(mesh.n_faces(), made);
            expectClosedManifold(mesh);
        } else {
            EXPECT_EQ(mesh.n_vertices(), 0u);
            EXPECT_EQ(out.find("Marching Cubes end"), std::string::npos) << out;
        }
    }
}
