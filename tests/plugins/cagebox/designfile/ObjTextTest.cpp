/*
 * Checks that ObjText::write emits one "v" line per vertex in six-significant-digit form, then one
 * "f" line per face of 1-based vertex numbers, and that ObjText::save stores those exact bytes or
 * fails with an error naming the file.
 */
#include "plugins/cagebox/designfile/ObjText.h"

#include "plugins/cagebox/DesignFileTestSupport.h"

#include "common/OMesh.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace ZEL;

TEST(CageObjText, WritesVerticesThenFacesWithOneBasedCorners)
{
    OMesh mesh;
    const OMesh::VertexHandle v[]
        = {mesh.add_vertex(Vec3(0, 0, 0)), mesh.add_vertex(Vec3(1.5, 0, 0)),
           mesh.add_vertex(Vec3(1.5, 1.0 / 3.0, 0)), mesh.add_vertex(Vec3(0, 1, -1e-7)),
           mesh.add_vertex(Vec3(0.75, 2, 0))};
    mesh.add_face(v[0], v[1], v[2], v[3]);
    mesh.add_face(v[3], v[2], v[4]);
    // 1/3 prints as 0.333333 and -1e-7 as -1e-07; the quad keeps its four corners, so the faces
    // are written as built.
    EXPECT_EQ(ObjText::write(mesh), QByteArray("v 0 0 0\nv 1.5 0 0\nv 1.5 0.333333 0\n"
                                               "v 0 1 -1e-07\nv 0.75 2 0\nf 1 2 3 4\nf 4 3 5\n"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    ASSERT_TRUE(ObjText::save(dir.filePath("m.obj"), mesh, error));
    EXPECT_EQ(contentsOf(dir.filePath("m.obj")), ObjText::write(mesh));
    // A plain file named plain leaves no folder in which plain/m.obj could be created.
    writeFile(dir.filePath("plain"), "x");
    EXPECT_FALSE(ObjText::save(dir.filePath("plain/m.obj"), mesh, error));
    EXPECT_TRUE(error.contains("m.obj")) << error.toStdString();
}
