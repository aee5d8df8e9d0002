/*
 * Tests PaperModelScene, which loads a mesh file, rescales and centres it, unfolds it into nets,
 * and records a net per face and a class per edge. The STL and OBJ loads are checked for scale and
 * centre. Failed loads are checked for their reason code and for leaving the earlier model and its
 * unfolding intact. A successful load is checked for dropping the per-face and per-edge marks
 * while keeping the nets. The last test draws the scene in a RenderWidget through OpenGL and
 * counts coloured pixels to see that the net picked by selectedPart is painted orange. The inputs
 * come from PaperTestFiles, each written into a fresh folder.
 */
#include "PaperTestFiles.h"

#include "plugins/unfold/scene/PaperModelScene.h"
#include "plugins/unfold/view/RenderWidget.h"
#include "support/GLRequired.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

using namespace ZEL;
using PaperTestFiles::boxOf;

TEST(PaperModelScene, LoadsMeshesCentredWithALargestExtentOfAHundred)
{
    const struct {
        const char* name;
        QByteArray text;
        int faces;
    } files[] = {
        {"box.stl", PaperTestFiles::boxStl(5, 2), 12},
        // Quads are split into triangles.
        {"box.obj",
         "v 0 0 0\nv 4 0 0\nv 4 4 0\nv 0 4 0\nv 0 0 4\nv 4 0 4\nv 4 4 4\nv 0 4 4\n"
         "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n",
         12},
    };
    // Each file gets its own scene, so nothing carries over between cases.
    for (const auto& file : files) {
        PaperModelScene scene;
        EXPECT_EQ(scene.loadMesh(PaperTestFiles::write(file.name, file.text)), ReadProblem::None)
            << file.name;
        EXPECT_EQ(static_cast<int>(scene.mesh().n_faces()), file.faces) << file.name;
        const PaperTestFiles::Box box = boxOf(scene.mesh());
        // The STL box spans 5 to 7, so it must be scaled by 50 and shifted so that its centre at 6
        // lands on 0.
        EXPECT_NEAR(box.extent, 100.0, 1e-9) << file.name;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(box.centre.raw(axis), 0.0, 1e-9) << file.name;
    }
}

TEST(PaperModelScene, UnreadableOrSizelessFilesLeaveTheModelAsItWas)
{
    // The header announces 100000000 vertices and faces but supplies a single point, which must be
    // reported as Damaged.
    QByteArray hugeOff = "OFF\n100000000 100000000 0\n0 0 0\n";
    QByteArray samePoint = "solid p\n";
    // Four STL facets whose three corners coincide; such faces carry no area, so the load reports
    // NoFaces.
    for (int i = 0; i < 4; ++i)
        samePoint += "facet normal 0 0 1\nouter loop\nvertex 1 1 1\nvertex 1 1 1\nvertex 1 1 1\n"
                     "endloop\nendfacet\n";
    samePoint += "endsolid p\n";
    // Two faces whose corners all lie at one point, as a mesh library keeps
    // them in OBJ.
    const QByteArray samePointObj = "v 3 3 3\nv 3 3 3\nv 3 3 3\nv 3 3 3\nf 1 2 3\nf 1 3 4\n";
    const struct {
        QString path;
        ReadProblem::Kind expected;
    } cases[] = {
        {QString(), ReadProblem::Missing},
        {QStringLiteral("/no/such/folder/model.stl"), ReadProblem::Missing},
        {PaperTestFiles::write("empty.stl", ""), ReadProblem::Empty},
        {PaperTestFiles::write("garbage.stl", "this is no model at all\n"), ReadProblem::Damaged},
        {PaperTestFiles::write("huge.off", hugeOff), ReadProblem::Damaged},
        {PaperTestFiles::write("point.stl", samePoint), ReadProblem::NoFaces},
        {PaperTestFiles::write("point.obj", samePointObj), ReadProblem::NoFaces},
    };
    // Each case runs twice: once on an empty scene, which must stay empty, and once on a scene
    // holding an unfolded box, whose mesh, marks and nets must survive the failed load unchanged.
    for (const auto& c : cases) {
        PaperModelScene scene;
        EXPECT_EQ(scene.loadMesh(c.path), c.expected) << c.path.toStdString();
        EXPECT_EQ(scene.mesh().n_vertices(), 0u) << c.path.toStdString();

        // boxStl(0, 1) is a unit box at the origin; after loading it spans 100.
        ASSERT_EQ(scene.loadMesh(PaperTestFiles::write("box.stl", PaperTestFiles::boxStl(0, 1))),
                  ReadProblem::None);
        scene.unfold();
        const std::vector<int> faceNets = scene.faceNets();
        const std::vector<int> edgeClasses = scene.edgeClasses();
        ASSERT_EQ(faceNets.size(), 12u);
        // nets() returns pointers, so comparing the vectors checks that the very same net records
        // are kept, not equal copies.
        const std::vector<NetRecord*> nets = scene.nets();
        EXPECT_EQ(scene.loadMesh(c.path), c.expected) << c.path.toStdString();
        EXPECT_EQ(scene.mesh().n_vertices(), 8u) << c.path.toStdString();
        EXPECT_EQ(scene.mesh().n_faces(), 12u) << c.path.toStdString();
        EXPECT_NEAR(PaperTestFiles::boxOf(scene.mesh()).extent, 100.0, 1e-9);
        EXPECT_EQ(scene.faceNets(), faceNets) << c.path.toStdString();
        EXPECT_EQ(scene.edgeClasses(), edgeClasses) << c.path.toStdString();
        EXPECT_EQ(scene.nets(), nets) << c.path.toStdString();
    }
}

TEST(PaperModelScene, ALoadDropsTheMarksOfTheLastUnfoldingButKeepsItsNets)
{
    PaperModelScene scene;
    // Unfolding with no mesh must be harmless and must create no nets.
    scene.unfold();  // nothing to unfold yet
    EXPECT_TRUE(scene.nets().empty());

    const QString box = PaperTestFiles::write("box.stl", PaperTestFiles::boxStl(0, 2));
    ASSERT_EQ(scene.loadMesh(box), ReadProblem::None);
    scene.unfold();
    ASSERT_FALSE(scene.nets().empty());
    ASSERT_EQ(scene.faceNets().size(), 12u);
    // A closed triangulated box has 8 vertices and 12 faces; Euler's 8 - E + 12 = 2 gives E = 18
    // edges.
    EXPECT_EQ(scene.edgeClasses().size(), 18u);
    // After unfolding every face belongs to some net; a negative index would mean a face left
    // unplaced.
    for (int net : scene.faceNets())
        EXPECT_GE(net, 0);
    // The nets are those of a box of side 100.
    double width = 0;
    // Flattened faces keep their size, so the box of side 100 must put some net point beyond 99
    // along x.
    for (const Vec3& p : scene.nets()[0]->points)
        width = std::max(width, std::abs(p.raw(0)));
    EXPECT_GT(width, 99.0);

    const std::vector<NetRecord*> nets = scene.nets();
    // Reloading clears the face and edge marks, which describe the old mesh, but leaves the nets.
    ASSERT_EQ(scene.loadMesh(box), ReadProblem::None);
    EXPECT_TRUE(scene.faceNets().empty());
    EXPECT_TRUE(scene.edgeClasses().empty());
    EXPECT_EQ(scene.nets(), nets);

    // clearMesh empties only the mesh, and unfolding the empty mesh afterwards leaves the earlier
    // nets as they were.
    scene.clearMesh();
    EXPECT_EQ(scene.mesh().n_faces(), 0u);
    EXPECT_EQ(scene.nets(), nets);
    scene.unfold();
    EXPECT_EQ(scene.nets(), nets);
}

namespace {

// Counts its paintings, so the test knows when the view is up.
class CountingScene : public PaperModelScene {
public:
    void draw() override
    {
        // The count rises before the scene is drawn, so the test can wait until the widget has
        // painted at least once.
        ++draws;
        PaperModelScene::draw();
    }
    int draws = 0;
};

// Counts pixels where red exceeds green and green exceeds blue, each by more than 30, which keeps
// greys and blue shades out.
int orangePixels(const QImage& frame)
{
    int count = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            if (c.red() > c.green() + 30 && c.green() > c.blue() + 30)
                ++count;
        }
    return count;
}

// Counts pixels whose blue exceeds red by more than 60, the colour of the unselected model.
int bluePixels(const QImage& frame)
{
    int count = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            if (c.blue() > c.red() + 60)
                ++count;
        }
    return count;
}

}  // namespace

TEST(PaperModelScene, TheSelectedNetShowsOrange)
{
    // Without an X display there can be no GL context, so the test is skipped rather than failed.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no display for OpenGL (run under Xvfb)";
    auto scene = std::make_shared<CountingScene>();
    ASSERT_EQ(scene->loadMesh(PaperTestFiles::write("box.stl", PaperTestFiles::boxStl(0, 1))),
              ReadProblem::None);
    RenderWidget widget(scene);
    widget.slot_changeText(QString());
    widget.resize(240, 200);
    widget.show();
    // Painted once the window is exposed; give up after a bounded wait.
    if (!waitFor([&] { return scene->draws > 0; }) || !widget.isValid())
        SKIP_OR_FAIL_WITHOUT_GL("the GL widget got no OpenGL context");

    // updateGL repaints at once, so grabFrameBuffer reads the new frame.
    widget.updateGL();
    const QImage plain = widget.grabFrameBuffer();
    // Before unfolding, the model shows plenty of blue and no orange.
    EXPECT_GT(bluePixels(plain), 1000);
    EXPECT_EQ(orangePixels(plain), 0);

    scene->unfold();
    ASSERT_EQ(scene->nets().size(), 1u);  // a box unfolds into one net
    // A selectedPart of -1 picks no net, so nothing turns orange.
    scene->selectedPart = -1;
    widget.updateGL();
    EXPECT_EQ(orangePixels(widget.grabFrameBuffer()), 0);
    scene->selectedPart = 0;
    widget.updateGL();
    const QImage selected = widget.grabFrameBuffer();
    // With net 0 selected the whole box turns orange and almost no blue is left.
    EXPECT_GT(orangePixels(selected), 1000);
    EXPECT_LT(bluePixels(selected), 100);
    // A net index no face has: nothing orange.
    scene->selectedPart = 3;
    widget.updateGL();
    EXPECT_EQ(orangePixels(widget.grabFrameBuffer()), 0);
}
