/*
 * Tests Model3D, which holds a shared mesh plus a rotation, translation and scale that place it in
 * world space. setMesh centres the mesh and either scales it to a requested size and stands it on
 * z = 0, or, with recentre, moves the offset into the translation. bakeTransform and copyWorldMesh
 * push parts of the transform into the vertices. Mirror and copy constructors share the plugin
 * information with their source but not the geometry.
 */
#include "app/model/Model3D.h"

#include "common/Quaternion.h"

#include "BooleanTestMeshes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZEL;

namespace {

using BooleanTestMeshes::signedVolume;
// An axis-aligned box mesh with outward triangles.
std::shared_ptr<OMesh> boxMesh(const Vec3& lo, const Vec3& hi)
{
    auto m = std::make_shared<OMesh>();
    OMesh::VertexHandle v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = m->add_vertex(Vec3((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(),
                                  (i & 4) ? hi.z() : lo.z()));
    // Corner i takes the high x, y or z for bits 0, 1 and 2 of i. Each quad is wound so its normal
    // points out of the box (the z = lo quad runs 0, 2, 3, 1, clockwise seen from above) and is
    // cut along its q0–q2 diagonal.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        m->add_face(v[q[0]], v[q[1]], v[q[2]]);
        m->add_face(v[q[0]], v[q[2]], v[q[3]]);
    }
    m->update_normals();
    return m;
}

void expectNear(const Vec3& a, const Vec3& b, double eps = 1e-9)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], eps) << "component " << i;
}

}  // namespace

TEST(Model3D, NewModelDefaults)
{
    Model3D m;
    EXPECT_TRUE(m.rotation.isIdentity());
    EXPECT_EQ(m.translation, Vec3());
    EXPECT_EQ(m.scale, Vec3(1, 1, 1));
    EXPECT_EQ(m.getColor(), Vec4(0.9, 0.6, 0.2, 1.0));
    EXPECT_TRUE(m.isVisible());
    EXPECT_TRUE(m.isShowEdges());
    EXPECT_FALSE(m.isHole());
    EXPECT_FALSE(m.isSelected());
    EXPECT_EQ(m.getId(), 0);
    EXPECT_EQ(m.getGroupId(), -1);
    EXPECT_EQ(m.getPluginInfo()->pluginId, -1);
    EXPECT_TRUE(m.needsRebuild);
    ASSERT_TRUE(m.getMesh());
    EXPECT_EQ(m.faceCount(), 0);
}

TEST(Model3D, SetMeshFitsAndStandsOnThePlate)
{
    Model3D m;
    // The longest side, 10, is scaled to the requested 20, which doubles every side to 20 x 4 x 2.
    // The box is centred on x and y and raised by half its height, 1, so its bottom rests on z =
    // 0.
    m.setMesh(boxMesh(Vec3(5, 0, 3), Vec3(15, 2, 4)), 20);
    expectNear(m.boundingBox().min, Vec3(-10, -2, 0));
    expectNear(m.boundingBox().max, Vec3(10, 2, 2));
    expectNear(m.translation, Vec3(0, 0, 1));
}

TEST(Model3D, SetMeshWithRecentreKeepsTheMeshInPlace)
{
    Model3D m;
    m.recentre = true;
    // With recentre the size is not applied; the mesh's own centre (10, 1, 3.5) moves into the
    // translation, so the world box equals the input box.
    m.setMesh(boxMesh(Vec3(5, 0, 3), Vec3(15, 2, 4)), 20);
    expectNear(m.translation, Vec3(10, 1, 3.5));
    expectNear(m.boundingBox().min, Vec3(5, 0, 3));
    expectNear(m.boundingBox().max, Vec3(15, 2, 4));

    // A mesh without vertices is taken without a crash.
    m.setMesh(std::make_shared<OMesh>(), 20);
    EXPECT_TRUE(m.boundingBox().empty);
}

TEST(Model3D, SetMeshIgnoresNullAndKeepsOwnSizeForNonPositiveSize)
{
    Model3D m;
    auto original = m.getMesh();
    m.setMesh(nullptr, 10);
    EXPECT_EQ(m.getMesh(), original);

    // A size of -1 leaves the 4 x 2 x 1 extent unscaled, yet the box is still set on z = 0.
    m.setMesh(boxMesh(Vec3(0, 0, 0), Vec3(4, 2, 1)), -1.0);
    expectNear(m.boundingBox().max - m.boundingBox().min, Vec3(4, 2, 1));
    EXPECT_NEAR(m.boundingBox().min.z(), 0, 1e-12);
}

TEST(Model3D, BakeTransform)
{
    Model3D m;
    m.setMesh(boxMesh(Vec3(0, 0, 0), Vec3(4, 2, 1)), -1.0);
    m.needsRebuild = false;
    m.bakeTransform();  // identity: nothing to do
    EXPECT_FALSE(m.needsRebuild);

    // A quarter turn about z through the model's own position; baking must keep this world box and
    // only swap the x and y extents.
    m.rotate(m.translation, Vec3(0, 0, 1), M_PI / 2);
    m.computeBoundingBox();
    const AABB before = m.boundingBox();
    m.bakeTransform();
    EXPECT_TRUE(m.rotation.isIdentity());
    EXPECT_TRUE(m.needsRebuild);
    m.computeBoundingBox();
    expectNear(m.boundingBox().min, before.min);
    expectNear(m.boundingBox().max, before.max);
    // The long side now runs along y.
    expectNear(m.boundingBox().max - m.boundingBox().min, Vec3(2, 4, 1));
}

TEST(Model3D, RotateAndScaleAbout)
{
    Model3D m;
    m.translation = Vec3(3, 0, 0);
    m.rotate(Vec3(3, 0, 0), Vec3(0, 0, 1), 1.0);
    expectNear(m.translation, Vec3(3, 0, 0));
    m.rotate(Vec3(0, 0, 0), Vec3(0, 0, 1), M_PI / 2);
    expectNear(m.translation, Vec3(0, 3, 0));

    Model3D s;
    s.translation = Vec3(1, 1, 0);
    s.scaleAbout(Vec3(), Vec3(2, 2, 2));
    EXPECT_EQ(s.translation, Vec3(2, 2, 0));
    EXPECT_EQ(s.scale, Vec3(2, 2, 2));
}

TEST(Model3D, WorldVertexAndCopyWorldMesh)
{
    Model3D m;
    m.setMesh(boxMesh(Vec3(0, 0, 0), Vec3(2, 2, 2)), -1.0);
    m.scale = Vec3(2, 1, 1);
    m.translation = Vec3(10, 0, 0);
    // Indices -1 and 8 lie outside the eight vertices and give the zero vector.
    EXPECT_EQ(m.worldVertex(-1), Vec3());
    EXPECT_EQ(m.worldVertex(8), Vec3());
    // setMesh centres the 2-unit box, so local vertex 0 is (-1, -1, -1); x scales by 2 to -2 and
    // then adds 10, giving (8, -1, -1).
    expectNear(m.worldVertex(0), Vec3(8, -1, -1));

    OMesh world;
    // The scale is baked into the model's own mesh, but the translation stays on the model, while
    // the output mesh holds world coordinates.
    m.copyWorldMesh(world);
    EXPECT_EQ(m.scale, Vec3(1, 1, 1));  // baked
    expectNear(world.vertexPoint(0), Vec3(8, -1, -1));
    EXPECT_EQ(m.translation, Vec3(10, 0, 0));
}

TEST(Model3D, MirrorReflectsInWorldAndKeepsOutwardFaces)
{
    Model3D source;
    source.setMesh(boxMesh(Vec3(0, 0, 0), Vec3(2, 1, 1)), -1.0);
    source.translation = Vec3(3, 0, 0);
    const double volume = signedVolume(*source.getMesh());
    ASSERT_GT(volume, 0);

    Model3D mirrored(source, QStringLiteral("YZ"), 5.0, nullptr);
    // Reflecting about x = 5 sends translation 3 to 2·5 − 3 = 7; an unchanged positive signed
    // volume shows the faces still point outward.
    EXPECT_EQ(mirrored.translation, Vec3(7, 0, 0));
    EXPECT_NEAR(signedVolume(*mirrored.getMesh()), volume, 1e-9);
    EXPECT_EQ(mirrored.getPluginInfo(), source.getPluginInfo());
    // World x of vertex 0 reflects about x = 5.
    EXPECT_NEAR(mirrored.worldVertex(0).x() - 5.0, 5.0 - source.worldVertex(0).x(), 1e-9);

    Model3D odd(source, QStringLiteral("XZ"), 5.0, nullptr);
    EXPECT_EQ(odd.getMesh()->n_faces(), source.getMesh()->n_faces());
    EXPECT_EQ(odd.getMesh()->n_vertices(), source.getMesh()->n_vertices());
}

TEST(Model3D, CopySharesProvenanceButNotGeometry)
{
    Model3D source;
    source.setMesh(boxMesh(Vec3(0, 0, 0), Vec3(1, 1, 1)), -1.0);
    source.setId(7);
    source.setSelected(true);
    Model3D copy(source, nullptr);
    EXPECT_EQ(copy.getId(), 0);
    EXPECT_FALSE(copy.isSelected());

    // The plugin information is one shared object, so a parameter added through the copy shows in
    // the source, while the mesh is a separate one.
    copy.getPluginInfo()->parameters << QStringLiteral("p");
    EXPECT_EQ(source.getPluginInfo()->parameters, QStringList{QStringLiteral("p")});

    copy.getMesh()->point(OMesh::VertexHandle(0)) = Vec3(100, 0, 0);
    EXPECT_NE(source.getMesh()->vertexPoint(0), Vec3(100, 0, 0));
}
