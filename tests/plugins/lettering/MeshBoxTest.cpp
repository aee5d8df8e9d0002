#include "plugins/lettering/text/MeshBox.h"

#include <gtest/gtest.h>

using namespace ZEL;

// Vertices deleted but not yet collected are no longer part of the mesh:
// the box and its extent leave them out.
TEST(MeshBox, CountsOnlyLiveVertices)
{
    struct Case {
        const char* name;
        std::vector<int> deleted;  // indices into the four points below
        bool empty;
        double extent;
    } cases[] = {
        {"none deleted", {}, false, 100},
        {"the far one deleted", {3}, false, 2},
        {"all deleted", {0, 1, 2, 3}, true, 0},
    };
    for (const Case& c : cases) {
        OMesh mesh;
        mesh.request_vertex_status();
        mesh.request_edge_status();
        mesh.request_face_status();
        const OMesh::VertexHandle v[4] = {
            mesh.add_vertex(Vec3(0, 0, 0)), mesh.add_vertex(Vec3(2, 0, 0)),
            mesh.add_vertex(Vec3(0, 1, 0)), mesh.add_vertex(Vec3(0, 0, 100))};
        for (int i : c.deleted)
            mesh.delete_vertex(v[i], false);
        ASSERT_EQ(mesh.n_vertices(), 4u) << c.name;  // not collected
        const AABB box = Trelsim::meshBox(mesh);
        EXPECT_EQ(box.empty, c.empty) << c.name;
        EXPECT_DOUBLE_EQ(Trelsim::largestExtent(box), c.extent) << c.name;
    }
}
