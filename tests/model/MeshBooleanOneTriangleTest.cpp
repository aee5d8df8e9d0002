#include "app/model/MeshBoolean.h"

#include "BooleanTestMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace ZEL;

namespace {

const std::vector<Vec3> corners {Vec3(-2, -1, 0.5), Vec3(3, -1, 0.5), Vec3(0, 4, 0.5)};

// Whether the mesh is exactly the triangle: one face with its three
// corners in its turning order, from any start.
::testing::AssertionResult isTheTriangle(const std::shared_ptr<OMesh>& mesh)
{
    if (!mesh)
        return ::testing::AssertionFailure() << "no mesh";
    if (mesh->n_faces() != 1 || mesh->n_vertices() != 3)
        return ::testing::AssertionFailure()
               << mesh->n_faces() << " faces, " << mesh->n_vertices() << " vertices";
    std::vector<Vec3> got;
    for (auto vh : mesh->fv_range(OMesh::FaceHandle(0)))
        got.push_back(mesh->point(vh));
    const auto start = std::find(got.begin(), got.end(), corners[0]);
    if (start == got.end())
        return ::testing::AssertionFailure() << "the first corner is missing";
    std::rotate(got.begin(), start, got.end());
    if (got != corners)
        return ::testing::AssertionFailure() << "other corners or another winding";
    return ::testing::AssertionSuccess();
}

}  // namespace

// A boolean whose result is exactly one triangle returns that triangle, not
// an empty mesh: a lone triangle united with, or minus, a mesh without
// faces; minus a cube standing over its front side, which the trees clip
// it against and which leaves nothing of its own; and the mesh built from
// that one polygon.
TEST(MeshBoolean, AResultOfExactlyOneTriangleIsThatTriangle)
{
    using Operation = std::shared_ptr<OMesh> (MeshBoolean::*)(OMesh*, const QList<OMesh*>&,
                                                                double, double);
    const OMesh nothing;
    const std::shared_ptr<OMesh> over = BooleanTestMeshes::cube(Vec3(0, 0, 20));
    struct Case {
        const char* name;
        Operation op;
        const OMesh* other;
    };
    const Case cases[] = {
        {"united with nothing", &MeshBoolean::unite, &nothing},
        {"minus nothing", &MeshBoolean::subtraction, &nothing},
        {"minus a cube over it", &MeshBoolean::subtraction, over.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OMesh triangle;
        std::vector<OMesh::VertexHandle> v;
        for (const Vec3& p : corners)
            v.push_back(triangle.add_vertex(p));
        triangle.add_face(v);
        OMesh other = *c.other;
        MeshBoolean engine;
        EXPECT_TRUE(isTheTriangle((engine.*c.op)(&triangle, {&other}, 0.0, 100.0)));
        EXPECT_EQ(triangle.n_faces(), 1u);  // the input is left alone
    }
    MeshBoolean engine;
    EXPECT_TRUE(isTheTriangle(
        engine.polygonsToMesh({std::make_shared<CSG::Polygon>(corners)})));
}
