/*
 * Tests for ParserOpenMeshIO. It reads STL, OBJ, OFF and PLY files into one Model3D parented to a
 * scene, accepts only mesh suffixes, and refuses empty, damaged or oversized files without leaving
 * a model behind. On the writing side it puts models into every format in world coordinates,
 * splits polygons, and leaves hole models out. The MeshFiles fixture holds the scene, a parser
 * that adds models to that scene, and a fresh folder; readOne checks the read contract on every
 * call. Written files are checked with readWithLibrary or by reading the raw text, not only
 * through the parser itself.
 */
#include "ParserTestSupport.h"

#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/model/ParserOpenMeshIO.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QStandardPaths>

#include <cmath>

using namespace ZEL;
using namespace ParserTestSupport;

namespace {

// Path of a checked-in sample, e.g. "tetra.off" becomes TestPaths::data("meshes/tetra.off").
QString meshData(const char* name)
{
    return TestPaths::data(QStringLiteral("meshes/") + QLatin1String(name));
}

class MeshFiles : public ::testing::Test {
protected:
    // The one model read from path, or null.
    Model3D* readOne(const QString& path)
    {
        // Receives whatever models the parser produces.
        QList<Model3D*> out;
        // A failed read must leave the list empty, so no half-built model escapes a failure.
        if (!parser.read(path, out)) {
            EXPECT_TRUE(out.isEmpty());
            return nullptr;
        }
        // Success must yield exactly one model; value(0) returns null rather than crashing if the
        // list is empty.
        EXPECT_EQ(out.size(), 1);
        return out.value(0);
    }

    // Writes bytes into the fixture's folder and returns the path, so a test can pass it straight
    // to readOne.
    QString put(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir + QLatin1Char('/') + name;
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    // findChildren searches recursively, so this counts every model hung anywhere under the scene;
    // tests use it to prove failed reads add none.
    int modelsInScene() const { return scene.findChildren<Model3D*>().size(); }

    // Declared before parser, so it is built first and destroyed last, and the parser's pointer to
    // it stays valid for the parser's whole life.
    QObject scene;
    // Models read by this parser become children of scene, which a later check confirms.
    ParserOpenMeshIO parser{&scene};
    // Each test gets its own new folder, so files from one test cannot satisfy another.
    QString dir = TestPaths::freshDir(QStringLiteral("meshes"));
};

// Turns the generated cube into a triangle list for binaryStl: each face's three corners, narrowed
// from double to float, the precision binary STL stores.
std::vector<Triangle> cubeTriangles()
{
    const auto cube = MeshGenerate::cube(1);
    std::vector<Triangle> out;
    for (int f = 0; f < static_cast<int>(cube->n_faces()); ++f) {
        const Vec<3, int> c = cube->faceVertexIndices(f);
        Triangle t;
        for (int k = 0; k < 3; ++k) {
            const Vec3 p = cube->vertexPoint(c.raw(k));
            t[k] = {float(p.x()), float(p.y()), float(p.z())};
        }
        out.push_back(t);
    }
    return out;
}

}  // namespace

TEST_F(MeshFiles, HandWrittenFilesReadWithTheirTriangleCounts)
{
    struct Case {
        const char* file;
        unsigned vertices, triangles;
        Vec3 size;
    };
    // Each case gives the expected vertex count, triangle count and bounding-box size after
    // reading.
    const Case cases[] = {
        {"cube_ascii.stl", 8, 12, {10, 10, 10}},
        {"cube_upper.stl", 8, 12, {10, 10, 10}},
        {"cube_quads.obj", 8, 12, {10, 10, 10}},    // quads split on reading
        {"prism_ngon.obj", 12, 20, {20, 17.320508, 5}},  // hexagons too
        {"tetra.off", 4, 4, {10, 10, 10}},
        {"cube_quads.off", 8, 12, {10, 10, 10}},
        {"cube_quads.ply", 8, 12, {10, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Model3D* model = readOne(meshData(c.file));
        ASSERT_NE(model, nullptr);
        // Read models must be parented to the scene given to the parser.
        EXPECT_EQ(model->parent(), &scene);
        const OMesh& m = *model->getMesh();
        EXPECT_EQ(m.n_vertices(), c.vertices);
        EXPECT_EQ(m.n_faces(), c.triangles);
        // Every face must be a triangle after reading, whatever polygons the file held.
        for (OMesh::FaceHandle f : m.faces())
            EXPECT_EQ(m.valence(f), 3u);
        // Own size, centred on the z axis, standing on the plate.
        const AABB box = model->boundingBox();
        // A minimum z of 0 means the model stands on the plate.
        EXPECT_NEAR(box.min.z(), 0.0, 1e-9);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(box.max.raw(i) - box.min.raw(i), c.size.raw(i), 1e-5);
        // Equal and opposite x and y extents mean the model is centred on the z axis.
        EXPECT_NEAR(box.min.x(), -box.max.x(), 1e-9);
        EXPECT_NEAR(box.min.y(), -box.max.y(), 1e-9);
    }
}

TEST_F(MeshFiles, BinaryStlFilesOfOtherWritersAreRead)
{
    // A header that does not begin with "solid", as other writers produce, leaves no doubt the
    // file is binary.
    Model3D* stl = readOne(put(QStringLiteral("cube.stl"), binaryStl(cubeTriangles(), "exported")));
    ASSERT_NE(stl, nullptr);
    EXPECT_EQ(stl->getMesh()->n_vertices(), 8u);
    EXPECT_EQ(stl->getMesh()->n_faces(), 12u);
}

// The suffix "omw" is taken, but no reader or writer goes by it: reading
// and writing fail and nothing is made or written. The library's own "om"
// is not taken at all.
TEST_F(MeshFiles, OmwPathsAreTakenButNeitherReadNorWritten)
{
    const QString om = dir + QStringLiteral("/sphere.om");
    const auto sphere = MeshGenerate::sphere(64, 10.0);
    // Writes a real library-format file, so only the suffix decides what happens.
    ASSERT_TRUE(OpenMesh::IO::write_mesh(*sphere, QFile::encodeName(om).toStdString()));
    const QString omw = dir + QStringLiteral("/sphere.omw");
    // Same bytes under the accepted suffix.
    ASSERT_TRUE(QFile::copy(om, omw));
    EXPECT_FALSE(parser.canRead(om));
    EXPECT_TRUE(parser.canRead(omw));
    for (const QString& path : {om, omw}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(readOne(path), nullptr);
        // Both paths must fail with UnknownType, whether or not canRead accepted the suffix.
        EXPECT_EQ(parser.problem, ReadProblem::UnknownType);
    }
    EXPECT_EQ(modelsInScene(), 0);

    Model3D model(&scene);
    model.setMesh(MeshGenerate::cube(1), -1.0);
    for (const char* name : {"/cube.omw", "/cube.om"}) {
        SCOPED_TRACE(name);
        const QString path = dir + QLatin1String(name);
        // Writing must fail under both suffixes, and no file may appear.
        EXPECT_FALSE(parser.write(path, {&model}));
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST_F(MeshFiles, BinaryStlTheLibraryTakesForAsciiIsReadAsBinary)
{
    // A "solid" header and bytes after the last record: the library reads it
    // as ASCII and finds nothing; the binary retry reads it.
    const QString path = put(QStringLiteral("padded.stl"), binaryStl(cubeTriangles(), "solid cube") + "\n\n\n");
    // Shows the library alone yields no faces for this file, so the parser's 12 faces must come
    // from its binary retry.
    OMesh library;
    readWithLibrary(path, library);
    EXPECT_EQ(library.n_faces(), 0u);

    Model3D* model = readOne(path);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getMesh()->n_faces(), 12u);
}

TEST_F(MeshFiles, WritingBackGivesTheSameGeometryInEveryFormat)
{
    const char* sources[] = {"prism_ngon.obj", "cube_quads.ply", "cube_ascii.stl"};
    const char* suffixes[] = {"stl", "obj", "off", "ply"};
    for (const char* source : sources) {
        // Each source is written in every format and read back, and its world triangles are
        // compared within 1e-4.
        Model3D* original = readOne(meshData(source));
        ASSERT_NE(original, nullptr);
        for (const char* suffix : suffixes) {
            SCOPED_TRACE(std::string(source) + " -> " + suffix);
            const QString path = dir + QStringLiteral("/back.") + QLatin1String(suffix);
            ASSERT_TRUE(parser.write(path, {original}));
            Model3D* back = readOne(path);
            ASSERT_NE(back, nullptr);
            EXPECT_TRUE(sameTriangles(worldTriangles(*original), worldTriangles(*back), 1e-4));
        }
    }
    // STL is written in the ASCII flavour.
    QFile stl(dir + QStringLiteral("/back.stl"));
    ASSERT_TRUE(stl.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stl.readAll().startsWith("solid"));
}

TEST_F(MeshFiles, MergedWriteKeepsEveryModelsVerticesInWorldCoordinates)
{
    Model3D first(&scene), second(&scene);
    first.setMesh(MeshGenerate::cube(1), -1.0);
    second.setMesh(MeshGenerate::cube(1), -1.0);
    second.translation = Vec3(30, 0, 0);
    second.scale = Vec3(1.5, 0.75, 2);  // three factors: a mix-up of two shows
    // A quarter turn about z through the model's own translation point, added to the offset and
    // the uneven scale.
    second.rotate(second.translation, Vec3(0, 0, 1), M_PI / 2);

    const QString path = dir + QStringLiteral("/two.obj");
    ASSERT_TRUE(parser.write(path, {&first, &second}));
    OMesh m;
    ASSERT_TRUE(readWithLibrary(path, m));
    // 8 + 8 vertices: the two cubes are written side by side, with no vertices merged between
    // them.
    ASSERT_EQ(m.n_vertices(), 16u);
    ASSERT_EQ(m.n_faces(), 24u);
    // The first 12 faces may use only indices 0–7 and the rest only 8–15, so each model's faces
    // stay on its own vertices.
    for (int f = 0; f < 24; ++f) {
        const Vec<3, int> c = m.faceVertexIndices(f);
        for (int k = 0; k < 3; ++k) {
            if (f < 12) {
                EXPECT_LT(c.raw(k), 8);
            } else {
                EXPECT_GE(c.raw(k), 8);
                EXPECT_LT(c.raw(k), 16);
            }
        }
    }
    // Vertex i of each model appears in order at offset 0 or 8, equal to that model's world
    // position.
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(near(m.vertexPoint(i), first.worldVertex(i), 1e-5));
        EXPECT_TRUE(near(m.vertexPoint(8 + i), second.worldVertex(i), 1e-5));
    }
}

TEST_F(MeshFiles, PolygonsAreSplitBeforeWriting)
{
    // A model whose mesh still holds quads (the STL writer would drop them).
    auto quads = std::make_shared<OMesh>();
    OMesh lib;
    ASSERT_TRUE(readWithLibrary(meshData("cube_quads.obj"), lib));
    ASSERT_EQ(lib.n_faces(), 6u);
    *quads = lib;
    Model3D model(&scene);
    model.setMesh(quads, -1.0);

    for (const char* name : {"quads.stl", "quads.off"}) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(parser.write(path, {&model}));
        Model3D* back = readOne(path);
        ASSERT_NE(back, nullptr);
        // 6 quads × 2 triangles each.
        EXPECT_EQ(back->getMesh()->n_faces(), 12u);
    }
    EXPECT_EQ(model.getMesh()->n_faces(), 6u);  // the model itself is unchanged
}

TEST_F(MeshFiles, SuffixesAreCaseBlindAndOnlyMeshFormatsAreAccepted)
{
    // Only the last suffix counts, in any case; a dot in a folder name such as "dir.x" does not.
    for (const char* path : {"a.stl", "a.STL", "a.Stl", "a.obj", "a.OBJ", "a.ply", "a.off", "a.omw", "a.OMW",
                             "dir.x/a.Off"})
        EXPECT_TRUE(parser.canRead(QLatin1String(path))) << path;
    // Near misses fail too: extra letters, a suffix that is not last, no dot at all, or a trailing
    // space.
    for (const char* path : {"a.stla", "a.stlb", "a.3mf", "a.om", "a.tvm", "a.txt", "a", "stl", "a.stl.bak", "a.stl "})
        EXPECT_FALSE(parser.canRead(QLatin1String(path))) << path;

    const QString upper = dir + QStringLiteral("/CUBE.STL");
    ASSERT_TRUE(QFile::copy(meshData("cube_ascii.stl"), upper));
    const QString mixed = dir + QStringLiteral("/Prism.Obj");
    ASSERT_TRUE(QFile::copy(meshData("prism_ngon.obj"), mixed));
    // Upper- and mixed-case names must also read, not just be accepted by canRead.
    ASSERT_NE(readOne(upper), nullptr);
    ASSERT_NE(readOne(mixed), nullptr);

    // Known content under an unknown suffix is not read, nor written.
    const QString text = dir + QStringLiteral("/cube.stl.txt");
    ASSERT_TRUE(QFile::copy(meshData("cube_ascii.stl"), text));
    // The content would read as STL, but the ".txt" suffix rejects it before any read.
    EXPECT_EQ(readOne(text), nullptr);
    Model3D* model = readOne(meshData("tetra.off"));
    ASSERT_NE(model, nullptr);
    // Writes to unaccepted suffixes fail and create no file.
    for (const char* name : {"/x.stla", "/x.3mf"}) {
        EXPECT_FALSE(parser.write(dir + QLatin1String(name), {model}));
        EXPECT_FALSE(QFileInfo::exists(dir + QLatin1String(name)));
    }
}

TEST_F(MeshFiles, NamesInsideAFileOpenNothingElse)
{
    // A material library reference may name any file; devices would never
    // end. The geometry is read and the reference ignored.
    const QByteArray obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const QByteArray names[] = {"mtllib ../../../../../../../../../../../../dev/zero\n", "  mtllib /dev/zero\n",
                                "mtllib\t/dev/urandom missing.mtl\n"};
    int i = 0;
    for (const QByteArray& name : names) {
        // Were the reference followed, the read would never return.
        const Watchdog watchdog("the OBJ read followed a material library reference into a device");
        // i++ gives each case its own file name, material0.obj onward.
        Model3D* model = readOne(put(QStringLiteral("material%1.obj").arg(i++), name + obj));
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->getMesh()->n_faces(), 1u);
    }

    // A name that leads to a device, or a folder, is no mesh file.
    const QString link = dir + QStringLiteral("/zero.stl");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), link));
    // A link named like an STL but pointing at a device must fail, not read without end.
    EXPECT_EQ(readOne(link), nullptr);
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("folder.obj")));
    // A folder with a mesh suffix must fail too.
    EXPECT_EQ(readOne(dir + QStringLiteral("/folder.obj")), nullptr);
}

TEST_F(MeshFiles, DamagedAndHostileFilesGiveFalseAndNoModel)
{
    const Triangle t{Corner{0, 0, 0}, Corner{1, 0, 0}, Corner{0, 1, 0}};
    const QByteArray stl = binaryStl(cubeTriangles());
    QByteArray noise;
    // A fixed byte pattern, the same on every run, so a failure here can be repeated.
    for (int i = 0; i < 3000; ++i)
        noise.append(static_cast<char>((i * 7919) % 251));

    // A well-formed ASCII PLY header and three vertices, with no face line; the cases below
    // inflate its counts or list type, or use it bare.
    const QByteArray plyHeader = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                                 "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                                 "end_header\n0 0 0\n1 0 0\n0 1 0\n";
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Each file is empty, noise, or promises far more data than follows; every one must give null
    // and no model. The ".om" cases fail on suffix alone.
    const Case cases[] = {
        {"empty.stl", ""},
        {"empty.obj", ""},
        {"empty.off", ""},
        {"empty.ply", ""},
        {"empty.om", ""},
        {"noise.stl", noise},
        {"noise.obj", noise},
        {"noise.off", "OFF\n" + noise},
        {"noise.ply", noise},
        {"noise.om", "OM" + noise},
        {"words.obj", "this is not a mesh\nat all\n"},
        {"solid.stl", "solid nothing\nendsolid nothing\n"},
        {"degenerate.stl", binaryStl({{t[0], t[0], t[1]}, {t[1], t[1], t[1]}})},
        {"truncated.stl", stl.left(stl.size() - 20)},
        {"header-only.stl", stl.left(84)},
        {"huge-count.stl", binaryStl({t}, QByteArray(), 4000000000u)},
        {"stl-as.obj", stl},
        {"huge-vertices.off", "OFF\n100000000 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"},
        {"huge-faces.off", "OFF\n3 100000000 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"},
        {"huge-corners.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n2000000000 0 1 2\n"},
        {"negative-corners.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n-5 0 1 2\n"},
        {"short.off", "OFF\n4 2 0\n0 0 0\n1 0 0\n0 1 0\n"},
        {"huge.off", "OFF BINARY\n" + QByteArray::fromHex("00e1f505" "01000000" "00000000") + QByteArray(40, '\0')},
        {"huge-vertices.ply", QByteArray(plyHeader).replace("vertex 3", "vertex 100000000") + "3 0 1 2\n"},
        {"huge-faces.ply", QByteArray(plyHeader).replace("face 1", "face 100000000") + "3 0 1 2\n"},
        {"huge-list.ply", QByteArray(plyHeader).replace("uchar int", "int int") + "2000000000 0 1 2\n"},
        {"short.ply", plyHeader},
        {"huge.om", QByteArray("OMT\x02", 4) + QByteArray::fromHex("00e1f505" "00e1f505" "00e1f505") + noise},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readOne(put(QLatin1String(c.name), c.bytes)), nullptr);
    }
    // A file that does not exist fails the same way.
    EXPECT_EQ(readOne(dir + QStringLiteral("/missing.stl")), nullptr);
    EXPECT_EQ(modelsInScene(), 0);

    // Retries never leave copies in the user's folders.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The Documents subfolder checked here must contain no files after all these failures.
    EXPECT_TRUE(QDir(documents + QStringLiteral("/TARVO")).entryList(QDir::Files).isEmpty());
}

// Mesh files hold what is printed: hole models are left out (and counted),
// and every STL facet carries the unit normal of its triangle.
TEST_F(MeshFiles, MeshExportsLeaveHolesOutAndWriteFacetNormals)
{
    Model3D body(&scene), hole(&scene);
    body.setMesh(MeshGenerate::cube(1), -1.0);
    body.scale = Vec3(1.5, 0.75, 2);
    hole.setMesh(MeshGenerate::cube(1), -1.0);
    hole.setHole(true);

    for (const char* name : {"/design.stl", "/design.obj"}) {
        SCOPED_TRACE(name);
        const QString path = dir + QLatin1String(name);
        // The STL and OBJ writers must both succeed with the hole present.
        ASSERT_TRUE(parser.write(path, {&body, &hole}));
        // leftOut counts the hole model that was skipped.
        EXPECT_EQ(parser.leftOut, 1);
        OMesh m;
        ASSERT_TRUE(readWithLibrary(path, m));
        // Only the body's faces reach the file.
        EXPECT_EQ(m.n_faces(), body.getMesh()->n_faces());
    }

    // Facet normals as written, against the triangles' own.
    QFile stl(dir + QStringLiteral("/design.stl"));
    ASSERT_TRUE(stl.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = stl.readAll().split('\n');
    int facets = 0;
    // An ASCII STL facet is "facet normal x y z", then "outer loop", then three "vertex x y z"
    // lines; the bound i + 4 keeps those three lines within the file.
    for (int i = 0; i + 4 < lines.size(); ++i) {
        const QList<QByteArray> words = lines[i].simplified().split(' ');
        if (words.size() != 5 || words[0] != "facet")
            continue;
        ++facets;
        const Vec3 n(words[2].toDouble(), words[3].toDouble(), words[4].toDouble());
        Vec3 corner[3];
        for (int k = 0; k < 3; ++k) {
            const QList<QByteArray> v = lines[i + 2 + k].simplified().split(' ');
            ASSERT_EQ(v.size(), 4);
            corner[k] = Vec3(v[1].toDouble(), v[2].toDouble(), v[3].toDouble());
        }
        // Right-hand rule over the corners in file order gives the normal the facet line must
        // carry.
        const Vec3 expected = cross(corner[1] - corner[0], corner[2] - corner[0]).normalized();
        EXPECT_NEAR(n.length(), 1.0, 1e-4) << "facet " << facets;
        EXPECT_TRUE(near(n, expected, 1e-4)) << "facet " << facets;
    }
    // One facet per body face, and none from the hole.
    EXPECT_EQ(facets, int(body.getMesh()->n_faces()));

    // A design of holes only writes an empty file and says so.
    EXPECT_TRUE(parser.write(dir + QStringLiteral("/only-holes.stl"), {&hole}));
    EXPECT_EQ(parser.leftOut, 1);
}
