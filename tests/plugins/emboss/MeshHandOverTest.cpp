/*
 * Checks moveAsStlInto against OpenMesh's own binary STL write and read-back. It does this for
 * plane and cylinder reliefs, with the picture inside or outside, and compares vertex and face
 * order as well as counts. It also checks that scaleToSize centres and scales by half the
 * bounding-box diagonal, and that largestExtent returns the longest side of that box. relief()
 * builds a model from a speckled picture at fixed sizes; throughStlFile provides the reference
 * mesh.
 */
#include "ReliefFixtures.h"

// The file route is the reference; the plug-in itself never writes files.
#include "common/meshfile/OMeshColorCast.h"
#include "plugins/emboss/relief/BiPlaneModel.h"
#include "plugins/emboss/relief/CylinderModel.h"
#include "plugins/emboss/relief/MeshHandOver.h"
#include "support/TestPaths.h"

#include <OpenMesh/Core/IO/MeshIO.hh>
#include <gtest/gtest.h>

#include <QDir>

#include <cmath>

using namespace ZEL;

namespace {

std::shared_ptr<OMesh> relief(bool cylinder, bool outside, int w, int h)
{
    std::unique_ptr<MeshModel> model;
    if (cylinder)
        model = std::make_unique<CylinderModel>(1.0);
    else
        model = std::make_unique<BiPlaneModel>(1.0);
    model->setImage(std::make_shared<QImage>(ReliefFixtures::speckled(w, h)));
    // Fixed sizes, so every case differs only in model kind, side and picture size.
    model->setWidth(313);
    model->setHeight(171);
    model->setBase(23);
    model->setDepth(7);
    model->setImageOutside(outside);
    // Heights are computed after the build, on the mesh it produced.
    model->build();
    model->computeHeights();
    return model->mesh();
}

// The mesh a binary STL file of source reads back as.
OMesh throughStlFile(const OMesh& source)
{
    const std::string path =
        QDir(TestPaths::freshDir(QStringLiteral("stl"))).filePath(QStringLiteral("m.stl")).toStdString();
    OpenMesh::IO::Options options(OpenMesh::IO::Options::Binary);
    // Silences OpenMesh's log so the file round trip prints nothing.
    omlog().disable();
    EXPECT_TRUE(OpenMesh::IO::write_mesh(source, path, options));
    OMesh read;
    EXPECT_TRUE(OpenMesh::IO::read_mesh(read, path));
    return read;
}

}  // namespace

TEST(MeshHandOver, EqualsABinaryStlWriteAndRead)
{
    struct Case {
        bool cylinder, outside;
        int w, h;
    } cases[] = {{false, true, 6, 4}, {false, false, 5, 5}, {true, true, 7, 3}, {true, false, 130, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cylinder << c.outside << c.w);
        const auto source = relief(c.cylinder, c.outside, c.w, c.h);
        const OMesh expected = throughStlFile(*source);
        OMesh target;
        // This stray vertex must disappear: equal counts below prove the target was replaced.
        target.add_vertex(Vec3(9, 9, 9));  // replaced, not appended to
        moveAsStlInto(*source, target);
        ASSERT_EQ(target.n_vertices(), expected.n_vertices());
        ASSERT_EQ(target.n_faces(), expected.n_faces());
        // Positions and face index lists are compared in order, so the hand-over must reproduce
        // the reader's vertex numbering, not just the same shape.
        for (int i = 0; i < static_cast<int>(expected.n_vertices()); ++i)
            ASSERT_EQ(target.vertexPoint(i), expected.vertexPoint(i)) << i;
        for (int f = 0; f < static_cast<int>(expected.n_faces()); ++f)
            ASSERT_EQ(target.faceVertexIndices(f), expected.faceVertexIndices(f)) << f;
        // The plaque's corner copies came back as single vertices.
        if (!c.cylinder) {
            // Reading back the STL merges vertices at equal positions, so a plane relief comes
            // back with 4 fewer vertices.
            EXPECT_EQ(target.n_vertices(), source->n_vertices() - 4);
        }
    }
}

TEST(MeshHandOver, ScaleToSizeCentresOnHalfTheDiagonal)
{
    OMesh mesh;
    mesh.add_vertex(Vec3(1, 2, 3));
    mesh.add_vertex(Vec3(5, 2, 3));
    mesh.add_vertex(Vec3(1, 5, 3));
    // The centre is (3, 3.5, 3) and the factor is 10 / 2.5 = 4. Vertex (1,2,3) therefore becomes
    // ((1-3)*4, (2-3.5)*4, 0) = (-8,-6,0).
    scaleToSize(mesh, 10);
    // Box 4 x 3 x 0: half diagonal 2.5 becomes 10.
    EXPECT_EQ(mesh.vertexPoint(0), Vec3(-8, -6, 0));
    EXPECT_EQ(mesh.vertexPoint(1), Vec3(8, -6, 0));
    EXPECT_EQ(mesh.vertexPoint(2), Vec3(-8, 6, 0));

    OMesh point;
    point.add_vertex(Vec3(4, 4, 4));
    point.add_vertex(Vec3(4, 4, 4));
    // Two equal points give a zero diagonal, and the mesh is left unscaled.
    scaleToSize(point, 10);  // no extent: left as it is
    EXPECT_EQ(point.vertexPoint(0), Vec3(4, 4, 4));
    OMesh empty;
    scaleToSize(empty, 10);
    EXPECT_EQ(empty.n_vertices(), 0u);
}

TEST(MeshHandOver, LargestExtent)
{
    OMesh mesh;
    EXPECT_EQ(largestExtent(mesh), 0.0);
    mesh.add_vertex(Vec3(0, 0, 0));
    mesh.add_vertex(Vec3(-3, 7, 1));
    mesh.add_vertex(Vec3(2, 1, -1));
    // Spans are x 5 (-3..2), y 7 (0..7) and z 2 (-1..1); the largest is 7. An empty mesh gives 0.
    EXPECT_DOUBLE_EQ(largestExtent(mesh), 7.0);
}
