/*
 * Tests of the Parsers registry that show which parser sits first in its list, how built-in shapes
 * are made without files, when readFirst returns a model or null, how a failed read leaves its
 * output list alone, and how writing picks a parser by suffix. Each test gets a fresh Parsers
 * bound to the fixture's scene object. Models that are read become children of that scene, so
 * counting them shows that failed reads leave nothing behind.
 */
#include "ParserTestSupport.h"

#include "app/model/Model3D.h"
#include "app/model/Parser.h"
#include "app/model/ParserOpenMeshIO.h"
#include "app/model/Parsers.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

using namespace ZEL;

namespace {

class Registry : public ::testing::Test {
protected:
    // Counts every Model3D under the scene at any depth, including ones made by successful reads
    // and any made by hand.
    int modelsInScene() const { return scene.findChildren<Model3D*>().size(); }

    QObject scene;
    Parsers parsers{&scene};
    // Each fixture gets a fresh directory for the files a test writes.
    QString dir = TestPaths::freshDir(QStringLiteral("registry"));
};

}  // namespace

TEST_F(Registry, MeshFilesGoToTheMeshParser)
{
    const QList<Parser*> list = parsers.parserList();
    ASSERT_GE(list.size(), 1);
    EXPECT_NE(qobject_cast<ParserOpenMeshIO*>(list[0]), nullptr);
    // The parser has no QObject parent, but it still points at the scene it reads into.
    EXPECT_EQ(list[0]->parent(), nullptr);
    EXPECT_EQ(list[0]->scene, &scene);
    EXPECT_FALSE(list[0]->abortRequested);
    // abort() only raises the flag; nothing is reading at this point.
    list[0]->abort();
    EXPECT_TRUE(list[0]->abortRequested);
}

TEST_F(Registry, BuiltInShapesAreMadeWithoutAFile)
{
    // With no data directory present, the shapes below cannot come from disk.
    ASSERT_FALSE(QDir(QStringLiteral("data")).exists());
    const std::pair<const char*, unsigned> shapes[] = {
        {"data/Models/Geometric/0.stl", 12},   {"data/Models/Geometric/1.stl", 256},
        {"data/Models/Geometric/5.stl", 3968}, {"data/Models/Geometric/7.stl", 256},
        {"data/Models/Geometric/10.stl", 2432}, {"data/Models/Geometric/12.stl", 4096},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.first);
        QList<Model3D*> out;
        // A built-in read gives exactly one model, parented to the scene, with the face count
        // listed for its path.
        ASSERT_TRUE(parsers.read(QLatin1String(shape.first), out));
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(out[0]->parent(), &scene);
        EXPECT_EQ(out[0]->getMesh()->n_faces(), shape.second);
    }
    // Only the exact paths: these are looked for on disk and not found.
    for (const char* path : {"./data/Models/Geometric/5.stl", "data/Models/Geometric/5.STL",
                             "data/Models/Geometric/2.stl"})
        EXPECT_EQ(parsers.readFirst(QLatin1String(path)), nullptr) << path;
    // Six models come from the built-in reads, and the three misses add none.
    EXPECT_EQ(modelsInScene(), 6);
}

TEST_F(Registry, ReadFirstGivesTheModelOrNull)
{
    Model3D* model = parsers.readFirst(TestPaths::data(QStringLiteral("meshes/tetra.off")));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->parent(), &scene);
    EXPECT_EQ(model->getMesh()->n_faces(), 4u);

    const QString garbage = dir + QStringLiteral("/garbage.stl");
    ASSERT_TRUE(ParserTestSupport::writeFile(garbage, "solid\nnot really\n"));
    const QString wrongSuffix = dir + QStringLiteral("/tetra.3mf");
    // The file holds an OFF mesh but ends in .3mf, so it is still not read.
    ASSERT_TRUE(QFile::copy(TestPaths::data(QStringLiteral("meshes/tetra.off")), wrongSuffix));
    for (const QString& path : {garbage, wrongSuffix, dir + QStringLiteral("/missing.obj")})
        EXPECT_EQ(parsers.readFirst(path), nullptr) << path.toStdString();
    // Only the tetrahedron from the first read is in the scene.
    EXPECT_EQ(modelsInScene(), 1);
}

TEST_F(Registry, AFailedReadLeavesTheListAsItWas)
{
    Model3D kept(&scene);
    QList<Model3D*> out{&kept};
    // A missing file fails for both the mesh suffix and the project suffix.
    EXPECT_FALSE(parsers.read(dir + QStringLiteral("/missing.stl"), out));
    EXPECT_FALSE(parsers.read(dir + QStringLiteral("/missing.tvm"), out));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0], &kept);

    // A successful read appends to the list and does not replace it: 1 + 1 = 2.
    EXPECT_TRUE(parsers.read(TestPaths::data(QStringLiteral("meshes/cube_ascii.stl")), out));
    EXPECT_EQ(out.size(), 2);
}

TEST_F(Registry, WriteChoosesTheParserByTheSuffix)
{
    Model3D* model = parsers.readFirst(TestPaths::data(QStringLiteral("meshes/cube_quads.ply")));
    ASSERT_NE(model, nullptr);
    const QList<Model3D*> models{model};
    EXPECT_TRUE(parsers.write(dir + QStringLiteral("/out.STL"), models));
    EXPECT_TRUE(parsers.write(dir + QStringLiteral("/out.obj"), models));
    // An unknown suffix, or none at all, fails without creating a file.
    for (const char* name : {"/out.3mf", "/out.stla", "/out"}) {
        EXPECT_FALSE(parsers.write(dir + QLatin1String(name), models)) << name;
        EXPECT_FALSE(QFileInfo::exists(dir + QLatin1String(name))) << name;
    }
    // The upper-case .STL file reads back with 12 faces, because STL stores the quad cube's six
    // sides as triangles.
    Model3D* back = parsers.readFirst(dir + QStringLiteral("/out.STL"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getMesh()->n_faces(), 12u);
}
