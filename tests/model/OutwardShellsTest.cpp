/*
 * Checks OutwardShells::check against meshes whose answer is set by hand. Closed shells that face
 * outward pass, including two cubes apart and a torus far from the origin. An empty mesh, an open
 * cube, an inside-out cube, a pair with one inside-out part, a hollow cube and a cube of quads
 * fail. Each case builds its mesh only when the table is walked.
 */
#include "app/model/OutwardShells.h"

#include "common/BasicShapes.h"

#include "support/JoinedMeshes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace ZEL;

namespace {

using TestMeshes::join;

// A cube of edge 20 made of six quads.
std::shared_ptr<OMesh> quadCube()
{
    auto m = std::make_shared<OMesh>();
    OMesh::VertexHandle v[8];
    // Bit 0 of i picks x, bit 1 picks y and bit 2 picks z. For example, vertex 5 (binary 101) lies
    // at (10, -10, 10).
    for (int i = 0; i < 8; ++i)
        v[i] = m->add_vertex(Vec3((i & 1) ? 10 : -10, (i & 2) ? 10 : -10, (i & 4) ? 10 : -10));
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads)
        m->add_face(std::vector<OMesh::VertexHandle>{v[q[0]], v[q[1]], v[q[2]], v[q[3]]});
    return m;
}

}  // namespace

TEST(OutwardShells, TellsClosedOutwardMeshesFromTheRest)
{
    // Both cubes are shared by the lambdas below, which capture them by reference and build a
    // fresh joined mesh on every call.
    const auto cube = BasicShapes::cube(2);
    const auto small = BasicShapes::cube(1);
    struct Case {
        const char* name;
        std::function<std::shared_ptr<OMesh>()> mesh;
        bool outward;
    };
    const Case cases[] = {
        {"cube", [&] { return join({{cube, Vec3()}}); }, true},
        {"sphere", [] { return BasicShapes::sphere(16, 5.0); }, true},
        {"torus, far from the origin",
         [] { return join({{BasicShapes::torus(24, 12, 0.0), Vec3(1e5, -2e5, 3e4)}}); }, true},
        {"two cubes apart", [&] { return join({{cube, Vec3()}, {small, Vec3(50, 0, 0)}}); }, true},
        {"no faces", [] { return std::make_shared<OMesh>(); }, false},
        {"an open cube",
         [&] { return join({{cube, Vec3()}}, [](const Vec3& c) { return c.raw(2) < 9.0; }); },
         false},
        {"a cube inside out", [&] { return join({{cube, Vec3(), true}}); }, false},
        {"a cube beside one inside out",
         [&] { return join({{cube, Vec3()}, {small, Vec3(50, 0, 0), true}}); }, false},
        {"a hollow cube (its inner wall faces in)",
         [&] { return join({{cube, Vec3()}, {small, Vec3(), true, 0.5}}); }, false},
        {"a cube of quads", [] { return quadCube(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mesh is built inside the call, so each case checks a mesh no other case has touched.
        EXPECT_EQ(OutwardShells::check(*c.mesh()), c.outward);
    }
}
