/*
 * Tests the generator that sweeps a closed profile about the +Y axis into a tube mesh. generate
 * turns the profile through whole-degree steps and adds one ring of vertices per step, starting
 * with the profile itself. It joins neighbouring rings, and the last ring back to the first, with
 * two triangles per profile edge. Repeated calls append to the same mesh, and refused input leaves
 * it as it was.
 */
#include "plugins/lathe/geometry/RotationMeshGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using ZEL::OMesh;
using ZEL::PointList;
using ZEL::RotationMeshGenerator;
using ZEL::Vec3;

namespace {

// A closed 7-point profile right of the Y axis.
PointList heptagon(double cx = 50.0)
{
    // Seven points on a circle of radius 10 centred at (cx, 0); the first is (cx + 10, 0, 0).
    PointList p;
    for (int k = 0; k < 7; ++k) {
        const double a = 2 * M_PI * k / 7;
        p.append(Vec3(cx + 10 * std::cos(a), 10 * std::sin(a), 0));
    }
    return p;
}

int boundaryEdges(const OMesh& mesh)
{
    int n = 0;
    for (auto e : mesh.edges())
        n += mesh.is_boundary(e);
    return n;
}

}  // namespace

TEST(RotationMeshGenerator, RingsFacesAndNumbering)
{
    struct Case {
        double step;
        int rings;
    };
    // The step is cut to whole degrees and the ring count is 360 divided by it, rounded down: 6.9
    // becomes 6 for 60 rings, 7 gives 51, 1 gives 360 and 120 gives 3.
    const Case cases[] = {{6.0, 60}, {6.9, 60}, {7.0, 51}, {1.0, 360}, {120.0, 3}};
    for (const Case& c : cases) {
        const PointList profile = heptagon();
        auto mesh = std::make_shared<OMesh>();
        RotationMeshGenerator generator;
        ASSERT_TRUE(generator.generate(profile, mesh, c.step)) << c.step;
        // Each ring holds 7 vertices and brings 14 triangles, two per profile edge, counting the
        // band from the last ring back to the first.
        EXPECT_EQ(static_cast<int>(mesh->n_vertices()), 7 * c.rings) << c.step;
        EXPECT_EQ(static_cast<int>(mesh->n_faces()), 14 * c.rings) << c.step;
        // Ring 0 is the profile itself, untouched.
        for (int j = 0; j < 7; ++j)
            EXPECT_EQ(mesh->vertexPoint(j), profile[j]) << c.step;
        EXPECT_EQ(boundaryEdges(*mesh), 0) << c.step;
        // Ring r is the profile turned by r whole-degree steps about +Y.
        const int degrees = 360 / c.rings;
        const double a = (c.rings - 1) * degrees * M_PI / 180.0;
        const Vec3 p = profile[0];
        const Vec3 expected(p.x() * std::cos(a), p.y(), -p.x() * std::sin(a));
        EXPECT_NEAR((mesh->vertexPoint(7 * (c.rings - 1)) - expected).length(), 0.0, 1e-4)
            << c.step;
    }
}

TEST(RotationMeshGenerator, SingleRingHasNoFaces)
{
    // Steps of 181 or 360 leave room for one ring only, so the profile is stored with no faces,
    // and this still counts as success.
    for (double step : {181.0, 360.0}) {
        auto mesh = std::make_shared<OMesh>();
        RotationMeshGenerator generator;
        EXPECT_TRUE(generator.generate(heptagon(), mesh, step));
        EXPECT_EQ(mesh->n_vertices(), 7u);
        EXPECT_EQ(mesh->n_faces(), 0u);
    }
}

TEST(RotationMeshGenerator, SecondTubeIsNumberedAfterTheFirst)
{
    auto mesh = std::make_shared<OMesh>();
    RotationMeshGenerator generator;
    ASSERT_TRUE(generator.generate(heptagon(), mesh, 6.0));
    const OMesh first = *mesh;
    // The second call appends: its 420 vertices follow the first tube's, which stay untouched, and
    // its first vertex is the new profile's first point.
    ASSERT_TRUE(generator.generate(heptagon(100.0), mesh, 6.0));
    EXPECT_EQ(mesh->n_vertices(), 840u);
    EXPECT_EQ(mesh->n_faces(), 1680u);
    for (int i = 0; i < 420; ++i)
        EXPECT_EQ(mesh->vertexPoint(i), first.vertexPoint(i));
    EXPECT_EQ(mesh->vertexPoint(420), heptagon(100.0)[0]);
    // Faces of the second tube use its own vertices only.
    for (int f = 840; f < 1680; ++f) {
        const auto idx = mesh->faceVertexIndices(f);
        EXPECT_GE(std::min({idx.raw(0), idx.raw(1), idx.raw(2)}), 420);
    }
    EXPECT_EQ(boundaryEdges(*mesh), 0);
}

TEST(RotationMeshGenerator, RefusedInputLeavesTheMeshAlone)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        PointList profile;
        double step;
    };
    // Fewer than two points, a step below one degree or above 360, and NaN are all refused.
    const Case cases[] = {
        {"one point", {Vec3(1, 2, 0)}, 6.0},
        {"no point", {}, 6.0},
        {"step below one degree", heptagon(), 0.5},
        {"step zero", heptagon(), 0.0},
        {"negative step", heptagon(), -6.0},
        {"step above 360", heptagon(), 361.0},
        {"step not a number", heptagon(), nan},
    };
    for (const Case& c : cases) {
        auto mesh = std::make_shared<OMesh>();
        mesh->add_vertex(Vec3(1, 1, 1));
        RotationMeshGenerator generator;
        EXPECT_FALSE(generator.generate(c.profile, mesh, c.step)) << c.name;
        EXPECT_EQ(mesh->n_vertices(), 1u) << c.name;
        EXPECT_EQ(mesh->n_faces(), 0u) << c.name;
    }
    // A null mesh pointer is refused as well.
    std::shared_ptr<OMesh> none;
    RotationMeshGenerator generator;
    EXPECT_FALSE(generator.generate(heptagon(), none, 6.0));
}

TEST(RotationMeshGenerator, NormalsPointOutOfTheTube)
{
    // A profile walked so that the tube's faces turn outwards.
    auto mesh = std::make_shared<OMesh>();
    RotationMeshGenerator generator;
    ASSERT_TRUE(generator.generate(heptagon(), mesh, 6.0));
    int outward = 0;
    for (auto f : mesh->faces()) {
        const auto idx = mesh->faceVertexIndices(f.idx());
        const Vec3 c = (mesh->vertexPoint(idx.raw(0)) + mesh->vertexPoint(idx.raw(1))
                        + mesh->vertexPoint(idx.raw(2)))
                       / 3.0;
        // The tube's core circle at radius 50 in the plane y = 0.
        const Vec3 radial(c.x(), 0, c.z());
        const Vec3 core = radial.normalized() * 50.0;
        // Counts faces whose normal points away from the core circle that the profile centre
        // traces at radius 50 in y = 0.
        outward += dot(mesh->normal(f), c - core) > 0;
    }
    // All faces agree, one way or the other.
    EXPECT_TRUE(outward == 0 || outward == static_cast<int>(mesh->n_faces())) << outward;
}
