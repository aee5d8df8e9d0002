/*
 * Checks MeshCorefinement::combine against reference solids that BooleanCgalCheck builds with
 * CGAL, and checks MeshBoolean::unite against a two-step CGAL union. The operands are crossing,
 * apart, nested, polygonal and coplanar-bottomed. Most tests compare the signed volume and then
 * require a closed result (no boundary half-edges) that does not intersect itself. Other tests
 * feed inputs that must be refused and must leave the output untouched, or check that progress
 * values only rise and that a callback returning false cancels the run. The helpers turned and
 * cgalOp make a rotated and shifted copy of a mesh and map the corefinement operation onto the
 * checker's operation.
 */
#include "support/cgalcheck/BooleanCgalCheck.h"
#include "BooleanTestMeshes.h"

#include "app/model/MeshBoolean.h"
#include "app/model/MeshCorefinement.h"
#include "app/model/MeshGenerate.h"

#include "common/Quaternion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace ZEL;
using BooleanTestMeshes::boundaryHalfedges;
using BooleanTestMeshes::cube;
using BooleanTestMeshes::signedVolume;
using BooleanTestMeshes::transformed;
using CoreOp = MeshCorefinement::Operation;
using Status = MeshCorefinement::Status;

namespace {

// Copies the mesh, turns every vertex by 0.7 rad about a fixed tilted axis and then adds the
// offset, so the copy's faces do not line up with those of an unturned operand.
std::shared_ptr<OMesh> turned(const OMesh& m, const Vec3& offset)
{
    // Works on a copy so the caller's mesh, which is often shared by several cases, keeps its
    // points.
    auto out = std::make_shared<OMesh>(m);
    const Quaternion q = Quaternion::fromAxisAngle(Vec3(0.3, -0.5, 0.8).normalized(), 0.7);
    for (auto v : out->vertices())
        out->point(v) = q.rotate(out->point(v)) + offset;
    return out;
}

// Anything that is neither Union nor Intersection maps to Difference, so any further operation
// value would be checked against a CGAL difference.
BooleanCgalCheck::Op cgalOp(CoreOp op)
{
    return op == CoreOp::Union ? BooleanCgalCheck::Op::Union
           : op == CoreOp::Intersection ? BooleanCgalCheck::Op::Intersection
                                           : BooleanCgalCheck::Op::Difference;
}

}  // namespace

// Every pair is run through all three operations, and each result is compared with CGAL's result
// for the same operands.
TEST(MeshCorefinement, CleanlyCrossingOrNestedOperandsGiveCgalsSolids)
{
    // Crossing (the cut curve), apart and nested (no cut at all: the
    // sides come from winding numbers).
    struct Pair {
        const char* name;
        std::shared_ptr<OMesh> a;
        std::shared_ptr<OMesh> b;
    };
    // One sphere object serves as operand a in three pairs; only the b operands are fresh turned
    // copies.
    const auto sphere = MeshGenerate::sphere(40, 10.0);
    const Pair pairs[] = {
        {"crossing spheres", sphere, turned(*sphere, Vec3(6.3, 2.1, 1.7))},
        {"torus through a turned cube", MeshGenerate::torus(48, 24, 10.0),
         turned(*MeshGenerate::cube(3), Vec3(7.1, 0.3, -0.4))},
        {"spheres apart", sphere, turned(*sphere, Vec3(30.5, 1.0, 0.5))},
        {"small sphere inside", sphere,
         transformed(*turned(*sphere, Vec3()), Vec3(1.1, 0.7, -0.3), Vec3(0.3, 0.3, 0.3))},
    };
    for (const Pair& p : pairs)
        for (CoreOp op : {CoreOp::Union, CoreOp::Intersection, CoreOp::Difference}) {
            // The enum is cast to int only to label failure messages.
            const int opIndex = static_cast<int>(op);
            std::shared_ptr<OMesh> out;
            // A null progress callback means no progress is reported and nothing can cancel the
            // run.
            ASSERT_EQ(MeshCorefinement::combine(*p.a, *p.b, op, out, nullptr), Status::Done)
                << p.name << " " << opIndex;
            ASSERT_TRUE(out);
            BooleanCgalCheck::CgalMesh expected;
            ASSERT_TRUE(BooleanCgalCheck::reference(*p.a, *p.b, cgalOp(op), expected));
            const double want = BooleanCgalCheck::volume(expected);
            // The tolerance is relative but never below 1e-9 absolute; for example, a wanted
            // volume of 4000 allows 4e-6, and an empty result (want 0) allows 1e-9.
            EXPECT_NEAR(signedVolume(*out), want, 1e-9 * std::max(1.0, want))
                << p.name << " " << opIndex;
            EXPECT_EQ(out->n_faces(), expected.number_of_faces()) << p.name << " " << opIndex;
            // An empty result, such as the intersection of the spheres that lie apart, has no
            // surface to test for holes or self-intersection.
            if (out->n_faces() == 0)
                continue;
            EXPECT_EQ(boundaryHalfedges(*out), 0) << p.name << " " << opIndex;
            EXPECT_FALSE(BooleanCgalCheck::selfIntersects(BooleanCgalCheck::toCgal(*out)))
                << p.name << " " << opIndex;
        }
}

// Each case must come back Refused, and the output pointer must still name the very mesh it held
// before the call.
TEST(MeshCorefinement, RefusesWhatItCannotDecideAndLeavesTheResultAlone)
{
    const auto sphere = MeshGenerate::sphere(24, 10.0);
    auto open = std::make_shared<OMesh>(*sphere);
    // The false flag keeps the face's vertices, so the mesh keeps all its points but gains a hole;
    // garbage_collection then compacts the handles.
    open->delete_face(*open->faces_begin(), false);
    open->garbage_collection();
    // Rebuilds the sphere with each face's corner order reversed, so every normal points inward.
    auto insideOut = std::make_shared<OMesh>();
    {
        std::vector<OMesh::VertexHandle> v;
        // Vertices are added in the source order, so source index i maps to v[i] when the faces
        // are copied.
        for (auto vh : sphere->vertices())
            v.push_back(insideOut->add_vertex(sphere->point(vh)));
        for (auto f : sphere->faces()) {
            std::vector<OMesh::VertexHandle> c;
            for (auto fv : sphere->fv_range(f))
                c.push_back(v[static_cast<size_t>(fv.idx())]);
            std::reverse(c.begin(), c.end());
            insideOut->add_face(c);
        }
    }
    struct Case {
        const char* name;
        std::shared_ptr<OMesh> a;
        std::shared_ptr<OMesh> b;
    };
    const auto crossing = turned(*sphere, Vec3(5, 1, 2));
    const Case cases[] = {
        {"open operand", open, crossing},
        {"inside-out operand", crossing, insideOut},
        {"empty operand", std::make_shared<OMesh>(), crossing},
        {"cubes sharing face planes", cube(), cube(Vec3(10, 10, 0))},
        {"cubes touching along an edge", cube(), cube(Vec3(20, 20, 0))},
        {"the same sphere twice", sphere, std::make_shared<OMesh>(*sphere)},
    };
    for (const Case& c : cases) {
        // The output starts as a fresh non-null mesh, so the pointer check below can tell whether
        // combine replaced it.
        auto out = std::make_shared<OMesh>();
        const OMesh* before = out.get();
        EXPECT_EQ(MeshCorefinement::combine(*c.a, *c.b, CoreOp::Union, out, nullptr),
                  Status::Refused)
            << c.name;
        EXPECT_EQ(out.get(), before) << c.name;
    }
}

// The first run records every progress value, and the second run cancels from inside the callback.
TEST(MeshCorefinement, StopsWhenProgressSaysSoAndReportsInOrder)
{
    const auto a = MeshGenerate::sphere(64, 10.0);
    const auto b = turned(*a, Vec3(4, 3, 2));
    std::vector<double> parts;
    std::shared_ptr<OMesh> out;
    EXPECT_EQ(MeshCorefinement::combine(*a, *b, CoreOp::Union, out,
                                        [&](double part) {
                                            parts.push_back(part);
                                            return true;
                                        }),
              Status::Done);
    ASSERT_FALSE(parts.empty());
    EXPECT_TRUE(std::is_sorted(parts.begin(), parts.end()));
    // The last report must be exactly 1.0, not just close to it.
    EXPECT_EQ(parts.back(), 1.0);

    // Clears the result of the first run so the check after cancelling shows that nothing was
    // written.
    out.reset();
    int calls = 0;
    // The callback returns true on its first call and false on its second; combine must stop right
    // then (calls == 2) and leave out null.
    EXPECT_EQ(MeshCorefinement::combine(*a, *b, CoreOp::Union, out,
                                        [&](double) { return ++calls < 2; }),
              Status::Cancelled);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(out);
}

TEST(MeshBoolean, FoldsExactAndTreeStepsInTurn)
{
    // a and b cross cleanly; c shares face planes with what is left of a,
    // so the second step goes through the trees. Progress still only rises.
    const auto a = cube();
    const auto b = turned(*cube(), Vec3(9.1, 3.3, -2.2));
    const auto c = cube(Vec3(-15, 0, 0));
    BooleanCgalCheck::CgalMesh ab;
    BooleanCgalCheck::CgalMesh abc;
    ASSERT_TRUE(BooleanCgalCheck::reference(*a, *b, BooleanCgalCheck::Op::Union, ab));
    BooleanCgalCheck::CgalMesh cc = BooleanCgalCheck::toCgal(*c);
    // The expected solid is built in two CGAL steps, (a ∪ b) ∪ c, which matches the order in which
    // unite folds its operands.
    ASSERT_TRUE(BooleanCgalCheck::compute(ab, cc, BooleanCgalCheck::Op::Union, abc));

    MeshBoolean engine;
    std::vector<int> rates;
    // The lambda is connected without a context object, so it runs directly, while unite executes,
    // and collects each rate in emission order.
    QObject::connect(&engine, &MeshBoolean::signalProgressRate,
                     [&](int rate) { rates.push_back(rate); });
    const auto result = engine.unite(a.get(), {b.get(), c.get()}, 0, 100);
    ASSERT_TRUE(result);
    EXPECT_EQ(boundaryHalfedges(*result), 0);
    EXPECT_EQ(engine.openEdges(), 0);
    // This uses an absolute tolerance of 1e-3, much looser than the relative 1e-9 used for single
    // corefinement steps.
    EXPECT_NEAR(signedVolume(*result), BooleanCgalCheck::volume(abc), 1e-3);
    ASSERT_FALSE(rates.empty());
    EXPECT_TRUE(std::is_sorted(rates.begin(), rates.end()));
    EXPECT_EQ(rates.back(), 100);
}

TEST(MeshCorefinement, FacesOfMoreCornersAreFannedIntoTriangles)
{
    // A turned box of quads and a prism with hexagonal caps, each crossing
    // a sphere: the same solids as their copies split into triangles.
    auto box = std::make_shared<OMesh>();
    {
        std::vector<OMesh::VertexHandle> v;
        for (int i = 0; i < 8; ++i)
            v.push_back(box->add_vertex(Vec3(i & 1 ? 6 : -6, i & 2 ? 5 : -5, i & 4 ? 7 : -7)));
        const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& q : quads)
            box->add_face({v[q[0]], v[q[1]], v[q[2]], v[q[3]]});
    }
    auto prism = std::make_shared<OMesh>();
    {
        std::vector<OMesh::VertexHandle> bottom;
        std::vector<OMesh::VertexHandle> top;
        for (int i = 0; i < 6; ++i) {
            const double angle = M_PI / 3 * i;
            bottom.push_back(prism->add_vertex(Vec3(8 * std::cos(angle), 8 * std::sin(angle), -4)));
            top.push_back(prism->add_vertex(Vec3(8 * std::cos(angle), 8 * std::sin(angle), 4)));
        }
        // The bottom cap runs through the hexagon in reverse, so it faces down, while the top cap
        // faces up.
        prism->add_face({bottom[5], bottom[4], bottom[3], bottom[2], bottom[1], bottom[0]});
        prism->add_face({top[0], top[1], top[2], top[3], top[4], top[5]});
        for (int i = 0; i < 6; ++i) {
            const int j = (i + 1) % 6;
            // Going bottom i, bottom j, top j, top i makes the side normal point outward; at angle
            // 0 the edge direction (0, 1, 0) crossed with up (0, 0, 1) gives +x.
            prism->add_face({bottom[i], bottom[j], top[j], top[i]});
        }
    }
    const auto sphere = MeshGenerate::sphere(40, 10.0);
    for (const auto& polygonal : {turned(*box, Vec3(5.3, -2.2, 3.1)), turned(*prism, Vec3(-4.4, 1.7, 6.2))}) {
        // Confirms that the hand-built faces wind outward before they are used as an operand.
        ASSERT_GT(signedVolume(*polygonal), 0.0);
        // The reference is computed from a triangulated copy, so combine's handling of the
        // polygonal faces must give the same solid as these fixed triangles.
        auto fanned = std::make_shared<OMesh>(*polygonal);
        fanned->triangulate();
        for (CoreOp op : {CoreOp::Union, CoreOp::Intersection, CoreOp::Difference}) {
            // Both operand orders are run because Difference is not symmetric.
            for (bool polygonalFirst : {true, false}) {
                const OMesh& a = polygonalFirst ? *polygonal : *sphere;
                const OMesh& b = polygonalFirst ? *sphere : *polygonal;
                std::shared_ptr<OMesh> out;
                ASSERT_EQ(MeshCorefinement::combine(a, b, op, out, nullptr), Status::Done);
                BooleanCgalCheck::CgalMesh expected;
                ASSERT_TRUE(BooleanCgalCheck::reference(polygonalFirst ? *fanned : *sphere,
                                                        polygonalFirst ? *sphere : *fanned,
                                                        cgalOp(op), expected));
                const double want = BooleanCgalCheck::volume(expected);
                EXPECT_NEAR(signedVolume(*out), want, 1e-9 * std::max(1.0, want));
                EXPECT_EQ(boundaryHalfedges(*out), 0);
                EXPECT_FALSE(BooleanCgalCheck::selfIntersects(BooleanCgalCheck::toCgal(*out)));
            }
        }
    }
}

TEST(MeshCorefinement, OperandsStandingOnOnePlaneAreMovedOffItByAHairsBreadth)
{
    // Both operands stand on z = -10 (faces in one plane, facing the same
    // way): the second is moved down out of that plane by 1e-7 of the
    // scene, so union, intersection and difference still cut exactly.
    const auto cylinder = MeshGenerate::cylinder(48, 4, 6.0);
    struct Pair {
        const char* name;
        std::shared_ptr<OMesh> b;
    };
    // The rotation is about z alone, so it leaves every z value unchanged, and the scaling below
    // decides the final heights.
    const Quaternion q = Quaternion::fromAxisAngle(Vec3(0, 0, 1), 0.37);
    // Turned about z, moved across and made lower (so the tops lie apart),
    // the bottom left on z = -10.
    auto standing = [&q](const OMesh& m, const Vec3& offset) {
        auto out = std::make_shared<OMesh>(m);
        for (auto v : out->vertices()) {
            Vec3 p = q.rotate(out->point(v)) + offset;
            p.raw(2) = p.raw(2) * 0.6 - 4.0;
            out->point(v) = p;
        }
        return out;
    };
    const Pair pairs[] = {
        {"cylinder and cube", standing(*MeshGenerate::cube(5), Vec3(7.3, 2.1, 0))},
        {"two cylinders", standing(*MeshGenerate::cylinder(40, 3, 5.0), Vec3(-4.2, 3.3, 0))},
    };
    for (const Pair& p : pairs)
        for (CoreOp op : {CoreOp::Union, CoreOp::Intersection, CoreOp::Difference}) {
            const int opIndex = static_cast<int>(op);
            std::shared_ptr<OMesh> out;
            ASSERT_EQ(MeshCorefinement::combine(*cylinder, *p.b, op, out, nullptr), Status::Done)
                << p.name << " " << opIndex;
            BooleanCgalCheck::CgalMesh expected;
            ASSERT_TRUE(BooleanCgalCheck::reference(*cylinder, *p.b, cgalOp(op), expected));
            const double want = BooleanCgalCheck::volume(expected);
            // The relative tolerance is 1e-6 instead of 1e-9, which leaves room for the small
            // shift applied to the second operand.
            EXPECT_NEAR(signedVolume(*out), want, 1e-6 * want) << p.name << " " << opIndex;
            EXPECT_EQ(boundaryHalfedges(*out), 0) << p.name << " " << opIndex;
            EXPECT_FALSE(BooleanCgalCheck::selfIntersects(BooleanCgalCheck::toCgal(*out)))
                << p.name << " " << opIndex;
            // Starting at 0 means only negative heights are recorded; every operand here reaches
            // down to about -10.
            double lowest = 0.0;
            for (auto v : out->vertices())
                lowest = std::min(lowest, out->point(v).raw(2));
            // Only the union keeps the moved bottom; the cut leaves the
            // first operand's bottom where it was.
            if (op == CoreOp::Union)
                EXPECT_NEAR(lowest, -10.0, 1e-5) << p.name;
            else
                EXPECT_NEAR(lowest, -10.0, 1e-9) << p.name << " " << opIndex;
        }
}

TEST(MeshCorefinement, RefusesAPairWhoseCutRegionsGiveContradictorySides)
{
    // b is two nested shells facing the same way (closed, positive volume,
    // but the space between them counts as inside once and the inner ball
    // twice). a crosses both shells cleanly; the band of a's surface
    // between the two cut circles then lies inside the outer shell by one
    // cut and outside the inner shell by the other. That cannot be
    // decided: the pair is refused when the sides are weighed (the
    // progress reaches the cut, 0.75, but never the sides, 0.85), and the
    // result stays as it was.
    const auto outer = turned(*MeshGenerate::sphere(24, 10.0), Vec3());
    // The inner shell is a turned sphere run through transformed with a 0.45 vector, and it lies
    // inside the outer shell.
    const auto inner = transformed(*turned(*MeshGenerate::sphere(24, 10.0), Vec3(0.2, -0.1, 0.3)),
                                   Vec3(), Vec3(0.45, 0.45, 0.45));
    auto nested = std::make_shared<OMesh>();
    // Both shells are appended into one mesh with their winding kept, and each shell uses its own
    // index map into the new vertices.
    for (const OMesh* shell : {outer.get(), inner.get()}) {
        std::vector<OMesh::VertexHandle> v;
        for (auto vh : shell->vertices())
            v.push_back(nested->add_vertex(shell->point(vh)));
        for (auto f : shell->faces()) {
            std::vector<OMesh::VertexHandle> c;
            for (auto fv : shell->fv_range(f))
                c.push_back(v[static_cast<size_t>(fv.idx())]);
            nested->add_face(c);
        }
    }
    const auto a = transformed(*MeshGenerate::sphere(32, 10.0), Vec3(8.3, 1.1, 0.7));

    // Each shell alone is cut and decided.
    for (const OMesh* shell : {outer.get(), inner.get()}) {
        // Each shell on its own must be combined into a closed result, so the later refusal comes
        // from putting the two shells together.
        std::shared_ptr<OMesh> out;
        ASSERT_EQ(MeshCorefinement::combine(*a, *shell, CoreOp::Union, out, nullptr),
                  Status::Done);
        ASSERT_TRUE(out);
        EXPECT_EQ(boundaryHalfedges(*out), 0);
    }
    for (CoreOp op : {CoreOp::Union, CoreOp::Intersection, CoreOp::Difference}) {
        const int opIndex = static_cast<int>(op);
        auto out = std::make_shared<OMesh>();
        const OMesh* before = out.get();
        std::vector<double> parts;
        EXPECT_EQ(MeshCorefinement::combine(*a, *nested, op, out,
                                            [&parts](double part) {
                                                parts.push_back(part);
                                                return true;
                                            }),
                  Status::Refused)
            << opIndex;
        // The exact value 0.75 must appear among the reports, and no reported value may reach
        // 0.85.
        EXPECT_NE(std::find(parts.begin(), parts.end(), 0.75), parts.end()) << opIndex;
        EXPECT_LT(*std::max_element(parts.begin(), parts.end()), 0.85) << opIndex;
        EXPECT_EQ(out.get(), before) << opIndex;
        // The fresh output mesh must still be empty after the refusal.
        EXPECT_EQ(out->n_faces(), 0u) << opIndex;
    }
}
