/*
 * Checks the project-file parser on whole files. It covers the suffix test, the exact bytes of a
 * written cube, what a read builds (ids from the pick-id callback, opaque colour, hole flag, mesh
 * centred on its box, group nodes renumbered above the caller's node list), the older text form,
 * progress signals and abort, open and write failures, the parser registry, and faces the mesh
 * refuses. Files are made either by ParserTvm::write from models in a Doc or byte by byte with
 * Bytes. They are read into a fresh Doc and compared through Shape and expectSameShape. Across the
 * tests, a file's group id g comes back as g plus one more than the highest id already in the node
 * list (or g + 1 on an empty list). For example, with 1, 5 and 4 present, group 3 becomes 9.
 */
#include "TvmTestSupport.h"

#include "app/model/MeshGenerate.h"
#include "app/model/Parser.h"
#include "app/model/Parsers.h"

#include "support/TestPaths.h"

#include <QDir>
#include <QFile>

#include <array>
#include <cmath>
#include <random>
#include <vector>

using namespace ZEL;
using namespace TvmTest;

namespace {

// An unopenable file gives an empty array, so the test fails later on size or content instead of
// stopping here.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// These are ASSERTs in a void helper: a failure ends only this helper, and the calling test goes
// on with the failure recorded.
void writeBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
}

// A parser whose pick ids count up from first, like the scene's counter.
struct CountingParser : ParserTvm {
    // Each model the read creates takes the current value of next, and next is then incremented.
    // With first = 7, one model gets id 7 and next ends at 8. The lambda captures this, so the
    // parser must live as long as any read it runs.
    explicit CountingParser(QObject* scene, int first = 100) : ParserTvm(scene), next(first)
    {
        takePickId = [this] { return next++; };
    }
    int next;
};

}  // namespace

TEST(ParserTvm, AcceptsTheSuffixInAnyCase)
{
    ParserTvm parser(nullptr);
    EXPECT_TRUE(parser.canRead(QStringLiteral("a/b/plate.tvm")));
    EXPECT_TRUE(parser.canRead(QStringLiteral("PLATE.TVM")));
    EXPECT_TRUE(parser.canRead(QStringLiteral("plate.Tvm")));
    // The suffix must be exactly tvm in any letter case. A longer suffix, another suffix, or a
    // bare name without a dot are all refused.
    EXPECT_FALSE(parser.canRead(QStringLiteral("plate.tvmx")));
    EXPECT_FALSE(parser.canRead(QStringLiteral("plate.stl")));
    EXPECT_FALSE(parser.canRead(QStringLiteral("tvm")));
}

TEST(ParserTvm, OneCubeIsTheDocumentedFileByteForByte)
{
    Doc doc;
    Model3D* cube = doc.add(cubeMesh(), Vec3(5, -2, 1), 42);
    cube->setColor(Vec4(0.25, 0.5, 0.75, 0.3));

    const QString path = TestPaths::freshDir() + QStringLiteral("/cube.tvm");
    ParserTvm parser(&doc.scene);
    ASSERT_TRUE(parser.write(path, {cube}));

    Bytes expected;
    expected.raw(header()).i32(1);
    // Each record has a leading int, then four doubles: red, green and blue, then a solidity value
    // written as 1.0 for this solid cube, even though its alpha is 0.3. Then come the vertex count
    // 8 and the face count 12.
    expected.i32(0).f64(0.25).f64(0.5).f64(0.75).f64(1.0).i32(8).i32(12);
    // Vertices are stored in world coordinates, meaning the cube's corners shifted by its
    // translation (5, -2, 1).
    for (const auto& v : kCubeVertices)
        expected.f64(v[0] + 5).f64(v[1] - 2).f64(v[2] + 1);
    for (const auto& f : kCubeFaces)
        expected.i32(f[0]).i32(f[1]).i32(f[2]);
    // After the records come "m" and one int32 per saved model, which here is its id 42.
    expected.raw("m").i32(42);

    const QByteArray written = fileBytes(path);
    // 84 header bytes including the count, + 44 record head + 8*24 vertex bytes + 12*12 face bytes
    // + 1 for "m" + 4 for the id = 469.
    EXPECT_EQ(written.size(), 469);
    EXPECT_EQ(written.toHex(), expected.data.toHex());
}

TEST(ParserTvm, CubeReadsBackInvisibleSelectedAndUngrouped)
{
    Doc writer;
    Model3D* cube = writer.add(cubeMesh(), Vec3(5, -2, 1), 42);
    cube->setColor(Vec4(0.25, 0.5, 0.75, 0.3));
    const QString path = TestPaths::freshDir() + QStringLiteral("/cube.tvm");
    ASSERT_TRUE(ParserTvm(nullptr).write(path, {cube}));

    Doc doc;
    // Ids come from the counting callback, not from the file. The file says 42, yet the model gets
    // 7.
    CountingParser parser(&doc.scene, 7);
    QList<Model3D*> out;
    ASSERT_TRUE(parser.read(path, out, doc.nodes));
    ASSERT_EQ(out.size(), 1);
    Model3D* m = out.first();
    EXPECT_EQ(m->parent(), &doc.scene);
    // A fresh read leaves models hidden and selected.
    EXPECT_FALSE(m->isVisible());
    EXPECT_TRUE(m->isSelected());
    EXPECT_FALSE(m->isHole());
    EXPECT_EQ(m->getId(), 7);
    EXPECT_EQ(parser.next, 8);
    // The solidity slot is not alpha: the 0.3 that was set comes back as 1.0.
    EXPECT_EQ(m->getColor(), Vec4(0.25, 0.5, 0.75, 1.0));
    // The file has "m" and the id but no group records, so the model stays ungrouped and no node
    // is made. Dropping "m" altogether gives one group of all models instead (see
    // FileWithoutGroupSectionLoadsAsOneGroup).
    EXPECT_EQ(m->getGroup(), nullptr);
    EXPECT_TRUE(doc.nodes.isEmpty());
    EXPECT_EQ(m->getPluginInfo()->pluginId, -1);
    // The world position is kept: the mesh is centred on its box and the
    // box centre moved into the translation.
    EXPECT_EQ(m->translation, Vec3(10, 3, 6));
    EXPECT_EQ(m->boundingBox().min, Vec3(5, -2, 1));
    EXPECT_EQ(m->boundingBox().max, Vec3(15, 8, 11));
    EXPECT_TRUE(m->needsRebuild);
    expectSameShape(Shape::of(*m), Shape::of(*cube));
    // Normals are ready for drawing.
    EXPECT_NEAR(m->getMesh()->normal(OMesh::FaceHandle(0)).length(), 1.0, 1e-12);
}

TEST(ParserTvm, WritingLeavesLiveModelsUntouched)
{
    Doc doc;
    Model3D* m = doc.add(tetraMesh(4), Vec3(1, 2, 3), 1);
    // Rotation and a non-uniform scale make the write bake a full transform into world
    // coordinates. needsRebuild is cleared so that any write that marks the model for rebuilding
    // would show below.
    m->rotate(m->translation, Vec3(0, 0, 1), M_PI / 3);
    m->scaleAbout(m->translation, Vec3(2, 1, 0.5));
    m->needsRebuild = false;
    const Matrix rotation = m->rotation;
    const Vec3 scale = m->scale;
    const Vec3 translation = m->translation;
    const std::shared_ptr<OMesh> mesh = m->getMesh();
    const Vec3 local = mesh->vertexPoint(1);
    const Shape world = Shape::of(*m);

    const QString path = TestPaths::freshDir() + QStringLiteral("/drag.tvm");
    ParserTvm parser(&doc.scene);
    ASSERT_TRUE(parser.write(path, {m}));
    // Saving twice checks that the first write left no baked transform on the model for the second
    // write to apply again.
    ASSERT_TRUE(parser.write(path, {m}));  // a second save must not scale twice

    // All 16 entries are compared, with i % 4 as the row and i / 4 as the column.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m->rotation.at(i % 4, i / 4), rotation.at(i % 4, i / 4));
    EXPECT_EQ(m->scale, scale);
    EXPECT_EQ(m->translation, translation);
    // The same shared pointer and the same local vertex prove that the write neither swapped nor
    // edited the live mesh.
    EXPECT_EQ(m->getMesh(), mesh);
    EXPECT_EQ(mesh->vertexPoint(1), local);
    EXPECT_FALSE(m->needsRebuild);

    Doc back;
    QList<Model3D*> out;
    ASSERT_TRUE(ParserTvm(&back.scene).read(path, out, back.nodes));
    ASSERT_EQ(out.size(), 1);
    // Read back, the world shape matches the rotated and scaled original to within 1e-12.
    expectSameShape(Shape::of(*out.first()), world, 1e-12);
}

TEST(ParserTvm, RealMeshesWithGroupsAndHolesRoundTrip)
{
    Doc doc;
    Model3D* sphere = doc.add(MeshGenerate::sphere(32, 10.0), Vec3(-30, 0, 10), 11);
    Model3D* torus = doc.add(MeshGenerate::torus(24, 12, 0.0), Vec3(0, 25, 2), 12);
    Model3D* cube = doc.add(MeshGenerate::cube(3), Vec3(30, 0, 10), 13);
    Model3D* hole = doc.add(MeshGenerate::cylinder(16, 1, 3.0), Vec3(30, 0, 10), 14);
    Model3D* loose = doc.add(tetraMesh(5), Vec3(0, -40, 0), 15);
    hole->setHole(true);
    hole->setColor(Vec4(0.1, 0.2, 0.3, 0.4));
    torus->setColor(Vec4(0.3, 0.6, 0.9, 1.0));
    // root 3 { child 1 { sphere, torus }, cube }, and root 2 { hole }
    ModelGroupTree* root = doc.node(3);
    ModelGroupTree* child = doc.node(1);
    root->addChild(child);
    child->addModel(sphere);
    child->addModel(torus);
    root->addModel(cube);
    doc.node(2)->addModel(hole);

    const QList<Model3D*> saved = {sphere, torus, cube, hole, loose};
    const QString path = TestPaths::freshDir() + QStringLiteral("/plate.tvm");
    ASSERT_TRUE(ParserTvm(&doc.scene).write(path, saved));

    Doc back;
    // A node with id 5 already exists, so every group id in the file is shifted by 6.
    back.node(5);
    // Counting from 1 gives the models ids 1 to 5 in file order, which the loop checks.
    CountingParser parser(&back.scene, 1);
    QList<Model3D*> out;
    ASSERT_TRUE(parser.read(path, out, back.nodes));
    ASSERT_EQ(out.size(), saved.size());
    for (int i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(i);
        expectSameShape(Shape::of(*out[i]), Shape::of(*saved[i]));
        EXPECT_EQ(out[i]->isHole(), saved[i]->isHole());
        const Vec4 c = saved[i]->getColor();
        // Only the alpha slot differs: every colour comes back opaque.
        EXPECT_EQ(out[i]->getColor(), Vec4(c.raw(0), c.raw(1), c.raw(2), 1.0));
        EXPECT_EQ(out[i]->getId(), i + 1);
    }

    // Node ids are shifted past the 5 already in the list: 3 -> 9, 1 -> 7,
    // 2 -> 8.
    ASSERT_NE(out[0]->getGroup(), nullptr);
    EXPECT_EQ(out[0]->getGroupId(), 7);
    EXPECT_EQ(out[1]->getGroup(), out[0]->getGroup());
    EXPECT_EQ(out[2]->getGroupId(), 9);
    EXPECT_EQ(out[0]->rootGroup(), out[2]->getGroup());
    EXPECT_EQ(out[2]->getGroup()->children(), QList<ModelGroupTree*>{out[0]->getGroup()});
    EXPECT_EQ(out[3]->getGroupId(), 8);
    EXPECT_EQ(out[3]->rootGroup(), out[3]->getGroup());
    EXPECT_EQ(out[4]->getGroup(), nullptr);
    // The list gains all three new nodes, the nested child included, next to the one already
    // there.
    EXPECT_EQ(back.nodes.size(), 1 + 3);
    expectConsistent(true, out, back, 1);
}

TEST(ParserTvm, GroupIdsAreShiftedAboveTheExistingNodes)
{
    Doc doc;
    Model3D* a = doc.add(tetraMesh(2), Vec3(), 1);
    Model3D* b = doc.add(tetraMesh(3), Vec3(9, 0, 0), 2);
    doc.node(3)->addModels({a, b});
    const QString path = TestPaths::freshDir() + QStringLiteral("/pair.tvm");
    // Writing works with a null scene: only reading needs a parent for the created models.
    ASSERT_TRUE(ParserTvm(nullptr).write(path, {a, b}));

    Doc back;
    for (int id : {1, 5, 4})
        back.node(id);
    QList<Model3D*> out;
    ASSERT_TRUE(ParserTvm(&back.scene).read(path, out, back.nodes));
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0]->getGroupId(), 9);
    EXPECT_EQ(out[1]->getGroupId(), 9);
    EXPECT_EQ(back.nodes.size(), 4);
    EXPECT_EQ(back.nodes.last()->id, 9);

    // Reading the same file again stacks the next group above that one.
    QList<Model3D*> again;
    ASSERT_TRUE(ParserTvm(&back.scene).read(path, again, back.nodes));
    // Node 9 now exists, so the shift becomes 10 and group 3 becomes 13.
    EXPECT_EQ(again[0]->getGroupId(), 13);
}

// Saving b alone still writes a's member record in the group code, but a's id is not in the file's
// id table. On reading, the group holds b only.
TEST(ParserTvm, SavingOneMemberOfAGroupSkipsTheOther)
{
    Doc doc;
    Model3D* a = doc.add(tetraMesh(2), Vec3(), 1);
    Model3D* b = doc.add(tetraMesh(3), Vec3(9, 0, 0), 2);
    doc.node(3)->addModels({a, b});
    const QString path = TestPaths::freshDir() + QStringLiteral("/one.tvm");
    ASSERT_TRUE(ParserTvm(nullptr).write(path, {b}));
    // The whole group's code is written: T G, L M, R M.
    EXPECT_EQ(fileBytes(path).size(), 84 + 44 + 4 * 24 + 4 * 12 + 1 + 4 + 3 * 6);

    Doc back;
    QList<Model3D*> out;
    ASSERT_TRUE(ParserTvm(&back.scene).read(path, out, back.nodes));
    ASSERT_EQ(out.size(), 1);
    ASSERT_NE(out[0]->getGroup(), nullptr);
    // The node list is empty, so the shift is 1 and group 3 becomes 4.
    EXPECT_EQ(out[0]->getGroupId(), 4);
    EXPECT_EQ(out[0]->getGroup()->models(), QList<Model3D*>{out[0]});
}

TEST(ParserTvm, FileWithoutGroupSectionLoadsAsOneGroup)
{
    Doc doc;
    Model3D* a = doc.add(tetraMesh(2), Vec3(), 1);
    Model3D* b = doc.add(cubeMesh(), Vec3(20, 0, 0), 2);
    const QString path = TestPaths::freshDir() + QStringLiteral("/old.tvm");
    ASSERT_TRUE(ParserTvm(nullptr).write(path, {a, b}));
    QByteArray data = fileBytes(path);
    // One byte for "m" and 4 per model id: with both removed, the file ends right after the last
    // record.
    data.chop(1 + 2 * 4);  // drop "m" and the id table
    writeBytes(path, data);

    Doc back;
    // With node 2 present, the single group that is made gets id 3 and holds both models in file
    // order.
    back.node(2);
    QList<Model3D*> out;
    ASSERT_TRUE(ParserTvm(&back.scene).read(path, out, back.nodes));
    ASSERT_EQ(out.size(), 2);
    ASSERT_EQ(back.nodes.size(), 2);
    EXPECT_EQ(back.nodes.last()->id, 3);
    EXPECT_EQ(back.nodes.last()->models(), out);
    EXPECT_EQ(out[1]->getGroupId(), 3);
}

TEST(ParserTvm, HoleAndSolidityBecomeFlagAndOpaqueColour)
{
    Doc doc;
    Model3D* hole = doc.add(tetraMesh(2), Vec3(), 1);
    hole->setHole(true);
    hole->setColor(Vec4(0.2, 0.4, 0.6, 0.5));
    Model3D* solid = doc.add(tetraMesh(2), Vec3(), 2);
    solid->setColor(Vec4(0.7, 0.8, 0.9, 0.25));
    const QString path = TestPaths::freshDir() + QStringLiteral("/holes.tvm");
    ASSERT_TRUE(ParserTvm(nullptr).write(path, {hole, solid}));

    Doc back;
    QList<Model3D*> out;
    ASSERT_TRUE(ParserTvm(&back.scene).read(path, out, back.nodes));
    ASSERT_EQ(out.size(), 2);
    EXPECT_TRUE(out[0]->isHole());
    EXPECT_EQ(out[0]->getColor(), Vec4(0.2, 0.4, 0.6, 1.0));
    EXPECT_FALSE(out[1]->isHole());
    EXPECT_EQ(out[1]->getColor(), Vec4(0.7, 0.8, 0.9, 1.0));
}

// The empty mesh is still written with its id, but reading makes no model for it. Its entry in the
// group code therefore matches nothing, and the group holds only the other model.
TEST(ParserTvm, EmptyMeshRecordMakesNoModelAndItsIdIsSkipped)
{
    Doc doc;
    Model3D* empty = doc.add(std::make_shared<OMesh>(), Vec3(), 1);
    Model3D* full = doc.add(tetraMesh(2), Vec3(), 2);
    doc.node(0)->addModels({empty, full});
    const QString path = TestPaths::freshDir() + QStringLiteral("/empty.tvm");
    ASSERT_TRUE(ParserTvm(nullptr).write(path, {empty, full}));

    Doc back;
    QList<Model3D*> out;
    ASSERT_TRUE(ParserTvm(&back.scene).read(path, out, back.nodes));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0]->getGroup()->models(), QList<Model3D*>{out[0]});
}

TEST(ParserTvm, ReportsProgressAndStopsOnAbort)
{
    Doc doc;
    // 128 segments give more than 10000 faces, which the checks below need: per model there is one
    // report at face 0 and one at face 10000.
    Model3D* a = doc.add(MeshGenerate::sphere(128, 10.0), Vec3(), 1);  // > 10000 faces
    Model3D* b = doc.add(MeshGenerate::sphere(128, 5.0), Vec3(30, 0, 0), 2);
    ASSERT_GT(a->faceCount(), 10000);
    const QString path = TestPaths::freshDir() + QStringLiteral("/big.tvm");
    ASSERT_TRUE(ParserTvm(nullptr).write(path, {a, b}));

    {
        Doc back;
        ParserTvm parser(&back.scene);
        QList<int> sums, rates;
        QObject::connect(&parser, &Parser::signalTransmitImportSum, [&](int v) { sums << v; });
        QObject::connect(&parser, &Parser::signalTransmitImportRate, [&](int v) { rates << v; });
        QList<Model3D*> out;
        ASSERT_TRUE(parser.read(path, out, back.nodes));
        // The total is announced once, as 100.
        EXPECT_EQ(sums, QList<int>{100});
        // Each model reports at faces 0 and 10000, then the end.
        EXPECT_EQ(rates.size(), 5);
        EXPECT_EQ(rates.first(), 0);
        EXPECT_EQ(rates.at(2), 50);
        EXPECT_EQ(rates.last(), 100);
        EXPECT_TRUE(std::is_sorted(rates.begin(), rates.end()));
    }
    {
        Doc back;
        back.node(1);
        ParserTvm parser(&back.scene);
        // An abort requested before reading must not stop the read, so it is cleared when the read
        // starts.
        parser.abort();  // a stale request is cleared when a read starts
        int reports = 0;
        QObject::connect(&parser, &Parser::signalTransmitImportRate, [&](int) {
            // The third report is the second model's first report (rate 50), so the abort lands
            // partway through the file.
            if (++reports == 3)
                parser.abort();  // the cancel button, during the second model
        });
        QList<Model3D*> out;
        // An aborted read returns false, keeps no models and no new nodes, and clears the abort
        // flag. The node that was already there is left alone.
        EXPECT_FALSE(parser.read(path, out, back.nodes));
        EXPECT_EQ(reports, 3);
        EXPECT_TRUE(out.isEmpty());
        EXPECT_FALSE(parser.abortRequested);
        EXPECT_EQ(back.modelChildren(), 0);
        EXPECT_EQ(back.nodes.size(), 1);
    }
}

TEST(ParserTvm, LegacyTextFormWithGroups)
{
    // Two tetrahedra; the second is a hole. After the last number directly:
    // "n" and a group code whose model values are positions in the file.
    QByteArray text =
        "2\n"
        "0 0.5 0.25 1e-1 1.0\n4 4\n"
        "0 0 0\n10 0 0\n0 10 0\n0 0 10\n"
        "0 2 1\n0 1 3\n1 2 3\n0 3 2\n"
        "1\t+0.75 .5 0.125 0\r\n4 4\n"
        "20 0 0\n  30 0 0\n20 10 0\n20 0 -1.5E1\n"
        "0 2 1\n0 1 3\n1 2 3\n0 3 2";
    Bytes groups;
    // In the text form, L M 1 and R M 0 name the second and the first model. Group 2 becomes 7
    // because node 4 already exists (a shift of 5).
    groups.raw("n").group('T', 'G', 2).group('L', 'M', 1).group('R', 'M', 0);
    text += groups.data;

    const QString path = TestPaths::freshDir() + QStringLiteral("/legacy.tvm");
    writeBytes(path, text);

    Doc back;
    back.node(4);
    QList<Model3D*> out;
    ASSERT_TRUE(ParserTvm(&back.scene).read(path, out, back.nodes));
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0]->getColor(), Vec4(0.5, 0.25, 0.1, 1.0));
    EXPECT_EQ(out[1]->getColor(), Vec4(0.75, 0.5, 0.125, 1.0));
    EXPECT_FALSE(out[0]->isHole());
    EXPECT_TRUE(out[1]->isHole());
    EXPECT_EQ(out[1]->worldVertex(3), Vec3(20, 0, -15));
    // The second tetrahedron spans x 20..30, y 0..10 and z -15..0, so its box centre is (25, 5,
    // -7.5).
    EXPECT_EQ(out[1]->translation, Vec3(25, 5, -7.5));
    EXPECT_EQ(out[0]->getMesh()->n_faces(), 4u);
    // The text reader leaves the buffers to the first draw.
    EXPECT_TRUE(out[0]->needsRebuild);
    ASSERT_EQ(back.nodes.size(), 2);
    EXPECT_EQ(back.nodes.last()->id, 7);
    // Members keep the order of the group records, so the second model comes first.
    EXPECT_EQ(back.nodes.last()->models(), (QList<Model3D*>{out[1], out[0]}));
}

TEST(ParserTvm, LegacyTextWithTrailingLineEndLoadsAsOneGroup)
{
    // The newline before "n" means it does not follow the last number directly, so it is not read
    // as a group section. The one model gets a new group with id 1.
    const QByteArray text =
        "1\n0 1 1 1 1\n3 1\n0 0 0\n1 0 0\n0 1 0\n0 1 2\n"
        "n";  // not directly after the last number: no group section
    const QString path = TestPaths::freshDir() + QStringLiteral("/legacy.tvm");
    writeBytes(path, text);

    Doc back;
    QList<Model3D*> out;
    ASSERT_TRUE(ParserTvm(&back.scene).read(path, out, back.nodes));
    ASSERT_EQ(out.size(), 1);
    ASSERT_EQ(back.nodes.size(), 1);
    EXPECT_EQ(back.nodes.first()->id, 1);
    EXPECT_EQ(out[0]->getGroup(), back.nodes.first());
}

TEST(ParserTvm, OpenAndWriteFailuresAreReported)
{
    const QString dir = TestPaths::freshDir();
    Doc doc;
    QList<Model3D*> out;
    ParserTvm parser(&doc.scene);
    // Each failure to open says so on standard output.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(parser.read(dir + QStringLiteral("/missing.tvm"), out, doc.nodes));
    // The read message starts with a space and the write message does not. The test compares both
    // strings exactly.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " file read failed...\n");

    // A plain file named "file" makes "file/sub.tvm" impossible to open for writing.
    writeBytes(dir + QStringLiteral("/file"), "x");
    Model3D* m = doc.add(tetraMesh(1), Vec3(), 1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(parser.write(dir + QStringLiteral("/file/sub.tvm"), {m}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "file open failed...\n");

    // A save replaces an older, longer file whole and leaves no temporary
    // file behind.
    const QString path = dir + QStringLiteral("/plate.tvm");
    writeBytes(path, QByteArray(5000, 'x'));
    ASSERT_TRUE(parser.write(path, {m}));
    // 84 + 44 + 4 * 24 + 4 * 12 + 1 + 4 = 277 bytes for one ungrouped tetrahedron. All 5000 old
    // bytes are gone, so the file was replaced, not overwritten in place.
    EXPECT_EQ(fileBytes(path).size(), 84 + 44 + 4 * 24 + 4 * 12 + 1 + 4);
    // Only these two entries remain, so no temporary file from the save is left in the folder.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files),
              (QStringList{QStringLiteral("file"), QStringLiteral("plate.tvm")}));
}

TEST(ParserTvm, RegistryReadsProjectsAsItsSecondParser)
{
    Doc doc;
    Model3D* a = doc.add(tetraMesh(2), Vec3(), 1);
    doc.node(0)->addModel(a);
    const QString path = TestPaths::freshDir() + QStringLiteral("/UPPER.TVM");

    QObject scene;
    Parsers parsers(&scene);
    ASSERT_EQ(parsers.parserList().size(), 2);
    auto* tvm = qobject_cast<ParserTvm*>(parsers.parserList().at(1));
    ASSERT_NE(tvm, nullptr);
    QList<ModelGroupTree*> groups;
    // Parsers::read takes no node list, so the project parser is given this list through its
    // groups pointer. The test then deletes the nodes the read put there.
    tvm->groups = &groups;

    ASSERT_TRUE(parsers.write(path, {a}));
    QList<Model3D*> out;
    ASSERT_TRUE(parsers.read(path, out));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0]->parent(), &scene);
    expectSameShape(Shape::of(*out[0]), Shape::of(*a));
    // The group nodes go to the document's list.
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(out[0]->getGroup(), groups.first());
    qDeleteAll(groups);
}

TEST(ParserTvm, FacesTheMeshCannotTakeAreLeftOutAsAddFaceLeavesThem)
{
    // A soup of triangles over few vertices: edges with a third face,
    // vertices already surrounded, flipped neighbours and boundary patches
    // that must be relinked. The model's mesh has exactly the connectivity
    // that adding the same faces one by one gives.
    constexpr int vertices = 10;
    std::mt19937 random(7);
    std::vector<std::array<int, 3>> faces;
    // Faces with a repeated corner are drawn again, so all 80 faces have three distinct indices
    // out of 10 vertices.
    while (faces.size() < 80) {
        const std::array<int, 3> f = {int(random() % vertices), int(random() % vertices),
                                      int(random() % vertices)};
        if (f[0] != f[1] && f[1] != f[2] && f[0] != f[2])
            faces.push_back(f);
    }
    Bytes file;
    file.raw(header()).i32(1);
    file.i32(0).f64(0.5).f64(0.5).f64(0.5).f64(1.0).i32(vertices).i32(int(faces.size()));
    OMesh expected;
    for (int v = 0; v < vertices; ++v) {
        const Vec3 p(std::cos(v), std::sin(v), 0.3 * v);
        file.f64(p.raw(0)).f64(p.raw(1)).f64(p.raw(2));
        expected.add_vertex(p);
    }
    for (const auto& f : faces) {
        file.i32(f[0]).i32(f[1]).i32(f[2]);
        // The expected mesh adds the same faces in the same order. Any face that add_face refuses
        // is simply not present in it.
        expected.add_face(OMesh::VertexHandle(f[0]), OMesh::VertexHandle(f[1]),
                          OMesh::VertexHandle(f[2]));
    }
    ASSERT_GT(expected.n_faces(), 10u);
    // The count checks guard the test itself: the soup must be large enough to matter, and some
    // faces must actually be refused.
    ASSERT_LT(expected.n_faces(), faces.size());  // some were refused

    Doc back;
    QList<Model3D*> out;
    ParserTvm parser(&back.scene);
    // Reading from memory bypasses the file path and runs the same record decoding on the bytes
    // built above.
    ASSERT_TRUE(parser.readData(file.data.constData(), std::size_t(file.data.size()), out,
                                back.nodes));
    ASSERT_EQ(out.size(), 1);
    const OMesh& got = *out[0]->getMesh();
    ASSERT_EQ(got.n_vertices(), expected.n_vertices());
    ASSERT_EQ(got.n_edges(), expected.n_edges());
    ASSERT_EQ(got.n_faces(), expected.n_faces());
    for (auto v : expected.vertices())
        EXPECT_EQ(got.halfedge_handle(v), expected.halfedge_handle(v)) << v.idx();
    for (auto h : expected.halfedges()) {
        EXPECT_EQ(got.to_vertex_handle(h), expected.to_vertex_handle(h)) << h.idx();
        EXPECT_EQ(got.next_halfedge_handle(h), expected.next_halfedge_handle(h)) << h.idx();
        EXPECT_EQ(got.prev_halfedge_handle(h), expected.prev_halfedge_handle(h)) << h.idx();
        EXPECT_EQ(got.face_handle(h), expected.face_handle(h)) << h.idx();
    }
    for (auto f : expected.faces())
        EXPECT_EQ(got.halfedge_handle(f), expected.halfedge_handle(f)) << f.idx();
    qDeleteAll(out);
}
