#include "common/MeshNormals.h"

#include "model/FeatureTestMeshes.h"
#include "support/NormalBits.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ZEL;

namespace {

using VH = OMesh::VertexHandle;

// An open surface of mixed polygons: a quad, a pentagon, triangles, one
// of them without area (three points on a line), and a vertex on no face.
std::shared_ptr<OMesh> mixedPolygons()
{
    auto m = std::make_shared<OMesh>();
    std::vector<VH> v;
    const double pts[][3] = {{0, 0, 0},     {1, 0, 0.1},  {1, 1, 0.3},  {0, 1, 0},
                             {2, 0.5, 0.7}, {2.1, 1.6, 1}, {1.3, 2.2, 0.4}, {0.5, 0.5, 3},
                             {3, 3, 3}};
    for (const auto& p : pts)
        v.push_back(m->add_vertex(Vec3(p[0], p[1], p[2])));
    m->add_face(std::vector<VH>{v[0], v[1], v[2], v[3]});
    m->add_face(std::vector<VH>{v[1], v[4], v[5], v[6], v[2]});
    m->add_face(v[3], v[2], v[7]);
    // Collinear corners: a face without area.
    const VH a = m->add_vertex(Vec3(-1, -1, -1));
    const VH b = m->add_vertex(Vec3(-2, -2, -2));
    const VH c = m->add_vertex(Vec3(-3, -3, -3));
    m->add_face(a, b, c);
    return m;
}

// A sphere with one face deleted and not yet collected: its stale normal
// stays, but still counts for its corners, as OpenMesh has it.
std::shared_ptr<OMesh> sphereWithDeletedFace()
{
    auto m = FeatureTestMeshes::sphere(16);
    m->delete_face(OMesh::FaceHandle(5), false);
    return m;
}

struct Case {
    std::string name;
    std::function<std::shared_ptr<OMesh>()> make;
};

}  // namespace

TEST(MeshNormals, EqualOpenMeshsUpdateBitForBit)
{
    const std::vector<Case> cases = {
        {"cube", [] { return FeatureTestMeshes::cube(3); }},
        {"sphere", [] { return FeatureTestMeshes::sphere(24); }},
        {"cylinder", [] { return FeatureTestMeshes::cylinder(17); }},
        {"mixed polygons", mixedPolygons},
        {"deleted face", sphereWithDeletedFace},
        // Large enough to be split over several threads.
        {"large sphere", [] { return FeatureTestMeshes::sphere(600); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<OMesh> ours = c.make();
        OMesh reference = *ours;
        // Stale normals in both, so that every normal must be written.
        for (const auto f : ours->all_faces()) {
            ours->set_normal(f, Vec3(3, 3, 3));
            reference.set_normal(f, Vec3(3, 3, 3));
        }
        for (const auto v : ours->all_vertices()) {
            ours->set_normal(v, Vec3(3, 3, 3));
            reference.set_normal(v, Vec3(3, 3, 3));
        }
        updateMeshNormals(*ours);
        reference.update_normals();
        EXPECT_EQ(NormalBits::of(*ours), NormalBits::of(reference));
    }
}

TEST(MeshNormals, WithoutFaceNormalsTheMeshIsLeftAlone)
{
    auto mesh = FeatureTestMeshes::cube(1);
    mesh->set_normal(VH(0), Vec3(3, 3, 3));
    mesh->release_face_normals();
    updateMeshNormals(*mesh);
    EXPECT_EQ(mesh->normal(VH(0)), Vec3(3, 3, 3));
}
