#include "support/cgalcheck/BooleanCgalCheck.h"
#include "BooleanTestMeshes.h"

#include "app/model/MeshBoolean.h"
#include "app/model/MeshGenerate.h"

#include "common/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>

using namespace ZEL;
using BooleanCgalCheck::Op;
using BooleanTestMeshes::boundaryHalfedges;
using BooleanTestMeshes::signedVolume;

namespace {

enum class PairShape { Sphere, Torus, Cube };

// The shapes at two resolutions: about 4k faces, and 65k-110k.
std::shared_ptr<OMesh> makeShape(PairShape s, bool fine)
{
    switch (s) {
    case PairShape::Sphere:
        return MeshGenerate::sphere(fine ? 296 : 64, 10.0);  // 87320 / 3968 faces
    case PairShape::Torus:
        return fine ? MeshGenerate::torus(320, 160, 1.0)     // 102400 faces
                    : MeshGenerate::torus(64, 32, 1.0);      // 4096
    case PairShape::Cube:
        return MeshGenerate::cube(fine ? 80 : 18);           // 76800 / 3888
    }
    return nullptr;
}

const char* shapeName(PairShape s)
{
    return s == PairShape::Sphere ? "sphere" : (s == PairShape::Torus ? "torus" : "cube");
}

// The mesh turned about a random axis by a random angle, then moved.
void place(OMesh& m, std::mt19937& rng, const Vec3& offset)
{
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    Vec3 axis(unit(rng), unit(rng), unit(rng));
    if (axis.length() < 1e-3)
        axis = Vec3(0, 0, 1);
    axis.normalize();
    const Quaternion q = Quaternion::fromAxisAngle(axis, M_PI * unit(rng));
    for (auto v : m.vertices())
        m.point(v) = q.rotate(m.point(v)) + offset;
}

struct PairCase {
    PairShape a;
    PairShape b;
    unsigned seed;
};

std::string describe(const PairCase& c, bool fine, Op op)
{
    std::ostringstream s;
    s << shapeName(c.a) << " " << (op == Op::Union ? "+" : (op == Op::Intersection ? "*" : "-"))
      << " " << shapeName(c.b) << (fine ? " (fine)" : " (coarse)") << ", seed " << c.seed;
    return s.str();
}

std::shared_ptr<OMesh> run(MeshBoolean& engine, Op op, OMesh& a, OMesh& b)
{
    const QList<OMesh*> others{&b};
    switch (op) {
    case Op::Union:
        return engine.unite(&a, others, 0, 100);
    case Op::Intersection:
        return engine.intersection(&a, others, 0, 100);
    case Op::Difference:
        return engine.subtraction(&a, others, 0, 100);
    }
    return nullptr;
}

// The result of one operation: closed, consistently oriented (OpenMesh
// takes only faces that agree with their neighbours, and nothing was
// detached) and of the expected volume, to 1e-6 of it.
void checkResult(MeshBoolean& engine, const std::shared_ptr<OMesh>& result, double want,
                 const std::string& name)
{
    ASSERT_TRUE(result) << name;
    EXPECT_EQ(engine.openEdges(), 0) << name;
    EXPECT_EQ(boundaryHalfedges(*result), 0) << name;
    EXPECT_EQ(engine.detachedFaces(), 0) << name;
    EXPECT_NEAR(signedVolume(*result), want, 1e-6 * std::max(1.0, std::fabs(want))) << name;
}

// Beyond checkResult, for operands that cross cleanly: no faces crossing
// each other (CGAL's exact test), and about as many faces as CGAL's result
// of the same solid.
void checkCleanResult(MeshBoolean& engine, const std::shared_ptr<OMesh>& result,
                      const BooleanCgalCheck::CgalMesh& expected, const std::string& name)
{
    checkResult(engine, result, BooleanCgalCheck::volume(expected), name);
    if (!result || result->n_faces() == 0)
        return;
    EXPECT_FALSE(BooleanCgalCheck::selfIntersects(BooleanCgalCheck::toCgal(*result))) << name;
    const double faces = static_cast<double>(result->n_faces());
    const double cgalFaces = static_cast<double>(expected.number_of_faces());
    EXPECT_LE(faces, 1.2 * cgalFaces) << name;
    EXPECT_GE(faces, 0.8 * cgalFaces) << name;
}

// Every operation on the pair, against CGAL's volumes.
void checkPair(const PairCase& c, bool fine)
{
    std::mt19937 rng(c.seed);
    const auto a = makeShape(c.a, fine);
    const auto b = makeShape(c.b, fine);
    std::uniform_real_distribution<double> offset(-6.0, 6.0);
    place(*a, rng, Vec3());
    place(*b, rng, Vec3(offset(rng), offset(rng), offset(rng)));
    for (Op op : {Op::Union, Op::Intersection, Op::Difference}) {
        const std::string name = describe(c, fine, op);
        BooleanCgalCheck::CgalMesh expected;
        ASSERT_TRUE(BooleanCgalCheck::reference(*a, *b, op, expected)) << name;
        MeshBoolean engine;
        checkCleanResult(engine, run(engine, op, *a, *b), expected, name);
    }
}

const PairCase kPairs[] = {
    {PairShape::Sphere, PairShape::Sphere, 11}, {PairShape::Sphere, PairShape::Torus, 12},
    {PairShape::Torus, PairShape::Torus, 13},   {PairShape::Cube, PairShape::Sphere, 14},
    {PairShape::Cube, PairShape::Torus, 15},    {PairShape::Cube, PairShape::Cube, 16},
    {PairShape::Torus, PairShape::Sphere, 17},  {PairShape::Sphere, PairShape::Cube, 18},
};

}  // namespace

TEST(MeshBooleanRandomPairs, CoarsePairsMatchCgal)
{
    for (const PairCase& c : kPairs)
        checkPair(c, false);
}

// Large: 65k-110k faces per operand. Runs in Release builds only (see
// tests/model/CMakeLists.txt), where it takes some seconds.
TEST(MeshBooleanRandomPairs, FinePairsMatchCgal_Large)
{
#ifndef TARVO_LARGE_TESTS
    GTEST_SKIP() << "large case: Release builds only";
#else
    for (const PairCase& c : kPairs)
        checkPair(c, true);
#endif
}

TEST(MeshBooleanRandomPairs, CubesWithCommonFacesEdgesAndCornersCloseUp)
{
    // Subdivided cubes of edge 20 whose faces lie in common planes, or
    // that touch along faces, an edge or a corner; both turned the same
    // way, so the common planes hold only up to rounding, or left on the
    // axes. Volumes: union, intersection, difference.
    struct Case {
        const char* name;
        Vec3 offset;
        double volumes[3];
    };
    const Case cases[] = {
        {"same cube", Vec3(0, 0, 0), {8000, 8000, 0}},
        {"common top and bottom", Vec3(10, 10, 0), {14000, 2000, 6000}},
        {"common sides", Vec3(10, 0, 0), {12000, 4000, 4000}},
        {"touching faces", Vec3(20, 0, 0), {16000, 0, 8000}},
        {"sharing an edge", Vec3(20, 20, 0), {16000, 0, 8000}},
        {"sharing a corner", Vec3(20, 20, 20), {16000, 0, 8000}},
    };
    for (const Case& c : cases) {
        for (unsigned seed : {0u, 21u}) {
            const auto a = makeShape(PairShape::Cube, false);
            const auto b = makeShape(PairShape::Cube, false);
            for (auto v : b->vertices())
                b->point(v) += c.offset;
            if (seed != 0) {
                std::mt19937 rng(seed);
                std::mt19937 same(seed);
                place(*a, rng, Vec3());
                place(*b, same, Vec3());
            }
            const Op ops[] = {Op::Union, Op::Intersection, Op::Difference};
            for (int i = 0; i < 3; ++i) {
                std::ostringstream name;
                name << c.name << (seed ? ", turned" : "") << ", operation " << i;
                MeshBoolean engine;
                const auto result = run(engine, ops[i], *a, *b);
                if (c.volumes[i] == 0.0) {
                    ASSERT_TRUE(result) << name.str();
                    EXPECT_EQ(result->n_faces(), 0u) << name.str();
                    continue;
                }
                checkResult(engine, result, c.volumes[i], name.str());
            }
        }
    }
}
