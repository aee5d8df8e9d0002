/*
 * Checks how lettering meshes are placed. Generated text is fitted to four fifths of the pixel
 * size and centred. A support plate is added as an eight-vertex block under the letters. Meshes
 * are appended and flipped with their vertex order kept. Flat text is bent round a circle, lying
 * or standing, and text is put on a pen body read from a file. Refused designs and unreadable
 * pen-body files must leave an empty mesh, and generate must also give an error text.
 */
#include "plugins/lettering/text/TextLayouts.h"
#include "plugins/lettering/text/TextMeshBuilder.h"

#include "LetteringTestSupport.h"
#include "tests/support/NonRegularFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

using LetteringTest::boxOf;
using LetteringTest::plainFont;
using ZEL::OMesh;
using ZEL::Vec3;
using ZEL::Trelsim::TextDesign;
using ZEL::Trelsim::TextLayouts;

namespace {

OMesh unitBox()
{
    // A flat square at z = 0, extruded by 2: a closed box 10 x 10 x 2.
    OMesh m;
    auto a = m.add_vertex(Vec3(0, 0, 0));
    auto b = m.add_vertex(Vec3(10, 0, 0));
    auto c = m.add_vertex(Vec3(10, 10, 0));
    auto d = m.add_vertex(Vec3(0, 10, 0));
    m.add_face(a, b, c);
    m.add_face(a, c, d);
    // Extruding the four corners gives eight vertices; the append check below adds that 8 to each
    // index of the copied face.
    ZEL::Trelsim::TextMeshBuilder::extrudeMesh(m, 2);
    return m;
}

}  // namespace

TEST(TextLayouts, NormalFitsToFourFifthsOfThePixelSize)
{
    TextDesign design;
    design.text = QStringLiteral("TEXT");
    design.pixelSize = 25;
    OMesh mesh;
    QString error;
    ASSERT_TRUE(TextLayouts::generate(design, plainFont(), mesh, &error));
    EXPECT_TRUE(error.isEmpty());
    const auto box = boxOf(mesh);
    // The largest extent, 20, is 25 * 4 / 5, and the centre sits on the origin.
    EXPECT_NEAR(box.largest(), 20.0, 1e-9);
    EXPECT_NEAR(box.centre().length(), 0.0, 1e-9);
    EXPECT_EQ(LetteringTest::boundaryEdges(mesh), 0);
}

TEST(TextLayouts, SupportPlateUnderTheLetters)
{
    OMesh mesh = unitBox();
    const int before = static_cast<int>(mesh.n_vertices());
    // The plate is a block of eight vertices appended after the mesh's own, so boxOf from the old
    // vertex count measures the plate alone.
    TextLayouts::addSupportPlate(mesh, 6);
    ASSERT_EQ(static_cast<int>(mesh.n_vertices()), before + 8);
    const auto plate = boxOf(mesh, before);
    // The box's lowest point is z = 0.
    EXPECT_NEAR(plate.lo.z(), 0.1, 1e-12);
    // The plate starts 0.1 above the mesh's lowest point and is 6 thick, so its top is at 6.1; in
    // x and y it covers the mesh's extent, 0 to 10.
    EXPECT_NEAR(plate.hi.z(), 6.1, 1e-12);
    EXPECT_EQ(plate.lo.x(), 0.0);
    EXPECT_EQ(plate.hi.x(), 10.0);
    EXPECT_EQ(plate.hi.y(), 10.0);
    EXPECT_EQ(LetteringTest::boundaryEdges(mesh), 0);

    // With the text: thickness 31 gives letters 31 deep and a plate of 6.
    OMesh text;
    ASSERT_TRUE(TextLayouts::buildFlatText(QStringLiteral("T"), plainFont(), 31, text, false));
    const int letters = static_cast<int>(text.n_vertices());
    OMesh supported;
    // With support on, the letter vertices come first and in the same count as without it, so
    // indices 0 to letters are the text and the rest are the plate.
    ASSERT_TRUE(TextLayouts::buildFlatText(QStringLiteral("T"), plainFont(), 31, supported, true));
    EXPECT_NEAR(boxOf(supported, 0, letters).extent().z(), 31.0, 1e-9);
    const auto plateBox = boxOf(supported, letters);
    EXPECT_NEAR(plateBox.extent().z(), 6.0, 1e-9);
    // The plate's floor is 0.1 above the letters' lowest z, as with the box above.
    EXPECT_NEAR(plateBox.lo.z(), boxOf(supported, 0, letters).lo.z() + 0.1, 1e-9);
}

TEST(TextLayouts, AppendAndFlipKeepVertexOrder)
{
    OMesh target = unitBox();
    const OMesh source = unitBox();
    TextLayouts::appendMesh(source, target);
    EXPECT_EQ(target.n_vertices(), 2 * source.n_vertices());
    EXPECT_EQ(target.n_faces(), 2 * source.n_faces());
    // Appended faces keep their vertex order, with each index shifted by the target's earlier
    // vertex count, 8.
    EXPECT_EQ(target.faceVertexIndices(static_cast<int>(source.n_faces())),
              source.faceVertexIndices(0) + ZEL::Vec3i(8, 8, 8));

    OMesh flipped = unitBox();
    TextLayouts::flipFaces(flipped);
    const auto before = unitBox().faceVertexIndices(0);
    // Flipping reverses each face's indices, from (a, b, c) to (c, b, a), and moves no point.
    EXPECT_EQ(flipped.faceVertexIndices(0), ZEL::Vec3i(before.raw(2), before.raw(1), before.raw(0)));
    EXPECT_EQ(flipped.vertexPoint(3), unitBox().vertexPoint(3));
}

TEST(TextLayouts, LayCircleSpansTheArcAroundMinusY)
{
    for (bool inner : {false, true}) {
        OMesh mesh;
        ASSERT_TRUE(TextLayouts::buildFlatText(QStringLiteral("TEXT"), plainFont(), 30, mesh, false));
        // 100 degrees in radians; the height passed below is 25 * 4 / 5 = 20 and the radius is 60.
        const double arc = 100 * 3.141592653 / 180;
        TextLayouts::bendLayCircle(mesh, 25 * 4 / 5.0, 60, arc, inner);
        // Each point is turned by its own share of the arc, -50 to +50
        // degrees about -y; its offset along x adds up to atan(12 / 60).
        double lowest = 360;
        double highest = -360;
        for (auto v : mesh.vertices()) {
            const Vec3 p = mesh.point(v);
            const double r = std::hypot(p.x(), p.y());
            // The angle is measured from the -y axis, positive toward +x, in degrees.
            const double angle = std::atan2(p.x(), -p.y()) * 180 / M_PI;
            // Every point stays within 15 of the radius 60.
            EXPECT_GT(r, 45.0);
            EXPECT_LT(r, 75.0);
            lowest = std::min(lowest, angle);
            highest = std::max(highest, angle);
        }
        EXPECT_GT(lowest, -51.0);
        EXPECT_LT(highest, 50.0 + 12.0);
        // The text must fill nearly the whole 100-degree arc on either side, inner or outer.
        EXPECT_GT(highest - lowest, 95.0);
    }
}

TEST(TextLayouts, StraightCircleStandsTheLettersUp)
{
    OMesh mesh;
    ASSERT_TRUE(TextLayouts::buildFlatText(QStringLiteral("TEXT"), plainFont(), 30, mesh, false));
    TextLayouts::flipFaces(mesh);
    TextLayouts::bendStraightCircle(mesh, 20.0, 60, 100 * 3.141592653 / 180, false);
    const auto box = boxOf(mesh);
    // Standing: the letters' height (50 of 30 deep before the scaling)
    // lies along z, their depth across the radius 60.
    const auto flat = boxOf(mesh);
    // Standing letters are centred on z = 0 and stay within 5 of the radius 60, since their depth
    // runs across it.
    EXPECT_NEAR(box.centre().z(), 0.0, 1e-9);
    EXPECT_GT(flat.extent().z(), 5.0);
    for (auto v : mesh.vertices()) {
        const Vec3 p = mesh.point(v);
        const double r = std::hypot(p.x(), p.y());
        EXPECT_GT(r, 55.0);
        EXPECT_LT(r, 65.0);
    }
}

TEST(TextLayouts, PenBodyCarriesTheText)
{
    // The pen-body path is resolved from the working directory, as the missing-file case below
    // shows, so this test runs in the application folder.
    LetteringTest::InAppFolder appFolder;
    OMesh penBody;
    ASSERT_TRUE(TextLayouts::readPenBody(TextLayouts::penBodyPath(), penBody));
    const auto body = boxOf(penBody);
    // The body stands on z = 0 and is centred on the z axis; its x and z extents set the bounds
    // the text is checked against.
    EXPECT_NEAR(body.lo.z(), 0.0, 1e-5);
    EXPECT_NEAR(body.centre().x(), 0.0, 1e-5);
    EXPECT_NEAR(body.centre().y(), 0.0, 1e-5);
    const double w = body.extent().x();
    const double h = body.extent().z();

    TextDesign design;
    design.text = QStringLiteral("Ab");
    design.textType = TextDesign::PenBody;
    OMesh mesh;
    QString error;
    ASSERT_TRUE(TextLayouts::generate(design, plainFont(), mesh, &error)) << error.toStdString();
    ASSERT_GT(mesh.n_faces(), penBody.n_faces());
    // The pen body comes last, unchanged.
    const int first = static_cast<int>(mesh.n_vertices() - penBody.n_vertices());
    for (int i = 0; i < static_cast<int>(penBody.n_vertices()); ++i)
        ASSERT_EQ(mesh.vertexPoint(first + i), penBody.vertexPoint(i));
    // The text starts 8 units from the body's end.
    EXPECT_NEAR(boxOf(mesh, 0, first).lo.x(), static_cast<int>(-0.5 * w) + 8, 1e-6);
    // The text may not rise above twice the body's height.
    EXPECT_LE(boxOf(mesh, 0, first).hi.z(), 2.0 * h);
    EXPECT_TRUE(LetteringTest::allFinite(mesh));
}

TEST(TextLayouts, RefusedDesignsSayWhy)
{
    TextDesign design;
    // Generate refuses 600 letters; it must say why and leave no faces.
    design.text = QString(600, QLatin1Char('W'));
    OMesh mesh;
    QString error;
    EXPECT_FALSE(TextLayouts::generate(design, plainFont(), mesh, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(mesh.n_faces(), 0u);

    // No pen body where the program looks for it.
    QTemporaryDir empty;
    const QString previous = QDir::currentPath();
    // Generate looks for pen_body.stl from the working directory, so an empty folder makes it
    // fail; the folder is restored before the checks run.
    QDir::setCurrent(empty.path());
    design.text = QStringLiteral("A");
    design.textType = TextDesign::PenBody;
    error.clear();
    EXPECT_FALSE(TextLayouts::generate(design, plainFont(), mesh, &error));
    QDir::setCurrent(previous);
    EXPECT_TRUE(error.contains(QStringLiteral("pen_body.stl")));
    EXPECT_EQ(mesh.n_faces(), 0u);
    EXPECT_TRUE(LetteringTest::allFinite(mesh));

    // A broken file: not a mesh.
    QFile broken(empty.filePath(QStringLiteral("broken.stl")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // An STL header with no facets: readPenBody refuses it and leaves the mesh empty.
    broken.write("solid nothing here\n");
    broken.close();
    OMesh penBody;
    EXPECT_FALSE(TextLayouts::readPenBody(broken.fileName(), penBody));
    EXPECT_EQ(penBody.n_vertices(), 0u);
    // Something else in place of the file: refused without waiting on it.
    for (const auto& other : nonRegularFiles(empty.path(), QStringLiteral("stl"))) {
        EXPECT_FALSE(TextLayouts::readPenBody(other.second, penBody)) << other.first.toStdString();
        EXPECT_EQ(penBody.n_vertices(), 0u);
    }
}
