// The fast binary STL reader must build exactly the mesh the mesh library's
// own reader builds: same vertices in the same order, same connectivity,
// same non-manifold marks.

#include "ParserTestSupport.h"

#include "app/model/MeshGenerate.h"
#include "app/model/ParserOpenMeshIO.h"
#include "common/meshfile/StlReader.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

using namespace ZEL;
using namespace ParserTestSupport;

namespace {

StlReader::Result readBytes(const QByteArray& bytes, OMesh& mesh)
{
    return StlReader::read(reinterpret_cast<const unsigned char*>(bytes.constData()),
                           static_cast<std::size_t>(bytes.size()), mesh);
}

std::vector<Triangle> trianglesOf(const OMesh& m)
{
    std::vector<Triangle> out;
    for (int f = 0; f < static_cast<int>(m.n_faces()); ++f) {
        const Vec<3, int> c = m.faceVertexIndices(f);
        Triangle t;
        for (int k = 0; k < 3; ++k) {
            const Vec3 p = m.vertexPoint(c.raw(k));
            t[k] = {float(p.x()), float(p.y()), float(p.z())};
        }
        out.push_back(t);
    }
    return out;
}

// Triangles picked at random from a few lattice points: many repeat, are
// degenerate, share an edge with two or more others or meet it the wrong
// way round, so the library has to split many of them off.
std::vector<Triangle> soup(unsigned seed, int count)
{
    std::mt19937 rng(seed);
    auto coord = [&](int n) { return static_cast<float>(rng() % n) * 2.5f; };
    std::vector<Triangle> out;
    for (int i = 0; i < count; ++i) {
        Triangle t;
        for (Corner& c : t)
            c = {coord(4), coord(4), coord(3)};
        out.push_back(t);
    }
    return out;
}

// A closed torus with exact and reversed duplicates and degenerate
// triangles mixed in.
std::vector<Triangle> dirtyTorus()
{
    const std::vector<Triangle> clean = trianglesOf(*MeshGenerate::torus(24, 12, 10.0));
    std::vector<Triangle> out;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        out.push_back(clean[i]);
        if (i % 17 == 0)
            out.push_back(clean[i]);
        if (i % 23 == 0)
            out.push_back({clean[i][2], clean[i][1], clean[i][0]});
        if (i % 29 == 0)
            out.push_back({clean[i][0], clean[i][0], clean[i][1]});
    }
    return out;
}

class StlFiles : public ::testing::Test {
protected:
    QString put(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir + QLatin1Char('/') + name;
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    // The library's mesh of the file, our reader's mesh of the same bytes,
    // and the parser's mesh of the file must all be the same.
    void expectSameAsLibrary(const QString& path)
    {
        SCOPED_TRACE(path.toStdString());
        OMesh library;
        ASSERT_TRUE(readWithLibrary(path, library));
        ASSERT_GT(library.n_faces(), 0u);

        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        OMesh ours;
        ASSERT_EQ(readBytes(f.readAll(), ours), StlReader::Read);
        EXPECT_TRUE(sameMesh(library, ours));

        OMesh parsed;
        ASSERT_TRUE(ParserOpenMeshIO::readMesh(path, parsed));
        EXPECT_TRUE(sameMesh(library, parsed));
    }

    QString dir = TestPaths::freshDir(QStringLiteral("stl"));
};

}  // namespace

TEST_F(StlFiles, ClosedMeshesWrittenByTheLibraryReadAsTheLibraryReadsThem)
{
    const std::shared_ptr<OMesh> shapes[] = {MeshGenerate::sphere(64, 10.0), MeshGenerate::torus(64, 32, 10.0),
                                             MeshGenerate::cube(3)};
    int i = 0;
    for (const auto& shape : shapes) {
        const QString path = dir + QStringLiteral("/shape%1.stl").arg(i++);
        OpenMesh::IO::Options binary(OpenMesh::IO::Options::Binary);
        ASSERT_TRUE(OpenMesh::IO::write_mesh(*shape, QFile::encodeName(path).toStdString(), binary));
        expectSameAsLibrary(path);
        OMesh back;
        ASSERT_TRUE(ParserOpenMeshIO::readMesh(path, back));
        EXPECT_EQ(back.n_vertices(), shape->n_vertices());
        EXPECT_EQ(back.n_faces(), shape->n_faces());
    }
}

TEST_F(StlFiles, DuplicateDegenerateAndNonManifoldTrianglesMatchTheLibrary)
{
    expectSameAsLibrary(put(QStringLiteral("dirty.stl"), binaryStl(dirtyTorus())));
    for (unsigned seed = 1; seed <= 4; ++seed)
        expectSameAsLibrary(put(QStringLiteral("soup%1.stl").arg(seed), binaryStl(soup(seed, 1500))));

    // The soups really exercise the split-off path.
    OMesh m;
    ASSERT_EQ(readBytes(binaryStl(soup(1, 1500)), m), StlReader::Read);
    int split = 0;
    for (int f = 0; f < static_cast<int>(m.n_faces()); ++f)
        split += m.status(OMesh::FaceHandle(f)).fixed_nonmanifold() ? 1 : 0;
    EXPECT_GT(split, 100);
}

TEST_F(StlFiles, TrianglesInAnyOrderMatchTheLibrary)
{
    // Shuffled triangles grow many separate patches that later meet, so
    // boundaries are joined, relinked and bridged in every way.
    std::vector<Triangle> grid;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            const Corner a{float(i), float(j), 0}, b{float(i + 1), float(j), 0};
            const Corner c{float(i + 1), float(j + 1), 0}, d{float(i), float(j + 1), 0};
            grid.push_back({a, b, c});
            grid.push_back({a, c, d});
        }
    std::vector<Triangle> sphere = trianglesOf(*MeshGenerate::sphere(24, 10.0));
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 rng(seed);
        for (std::vector<Triangle>* tris : {&grid, &sphere}) {
            for (std::size_t i = tris->size() - 1; i > 0; --i)
                std::swap((*tris)[i], (*tris)[rng() % (i + 1)]);
            expectSameAsLibrary(put(QStringLiteral("shuffled%1-%2.stl").arg(seed).arg(tris->size()), binaryStl(*tris)));
        }
    }
}

TEST_F(StlFiles, NegativeZeroJoinsZeroAndASolidHeaderDoesNotMatter)
{
    // A cube in the corner of the axes: every other triangle names the
    // corners on the axis planes with -0, its neighbours with +0.
    const auto cube = MeshGenerate::cube(2);
    std::vector<Triangle> tris = trianglesOf(*cube);
    int signs[2] = {0, 0};
    for (std::size_t i = 0; i < tris.size(); ++i)
        for (Corner& c : tris[i])
            for (float& v : c) {
                v += 10.0f;  // the cube's edge is 20
                if (v == 0.0f) {
                    v = i % 2 ? -0.0f : 0.0f;
                    ++signs[std::signbit(v) ? 1 : 0];
                }
            }
    ASSERT_GT(signs[0], 0);
    ASSERT_GT(signs[1], 0);
    for (const QByteArray& header : {QByteArray(), QByteArray("solid cube\nfacet normal 0 0 1")}) {
        const QString path = put(QStringLiteral("zero%1.stl").arg(header.size()), binaryStl(tris, header));
        expectSameAsLibrary(path);
        OMesh parsed;
        ASSERT_TRUE(ParserOpenMeshIO::readMesh(path, parsed));
        EXPECT_EQ(parsed.n_vertices(), cube->n_vertices());
        EXPECT_EQ(parsed.n_faces(), cube->n_faces());
        for (const auto h : parsed.halfedges())
            EXPECT_FALSE(parsed.is_boundary(h)) << "open at halfedge " << h.idx();
    }
}

TEST_F(StlFiles, ValuesTheLibraryJoinsByToleranceAreLeftToTheLibrary)
{
    const float tiny = std::numeric_limits<float>::denorm_min();
    const std::vector<Triangle> cases[] = {
        {{Corner{tiny, 0, 0}, Corner{1, 0, 0}, Corner{0, 1, 0}}, {Corner{0, 0, 0}, Corner{0, 1, 0}, Corner{0, 0, 1}}},
        {{Corner{1e-35f, 0, 0}, Corner{1, 0, 0}, Corner{0, 1, 0}}, {Corner{0, 0, 0}, Corner{1, 0, 0}, Corner{0, 0, 1}}},
    };
    int i = 0;
    for (const auto& tris : cases) {
        SCOPED_TRACE(i);
        const QByteArray bytes = binaryStl(tris);
        OMesh ours;
        EXPECT_EQ(readBytes(bytes, ours), StlReader::Unsupported);
        EXPECT_EQ(ours.n_vertices(), 0u);

        const QString path = put(QStringLiteral("tolerant%1.stl").arg(i++), bytes);
        OMesh library, parsed;
        ASSERT_TRUE(readWithLibrary(path, library));
        ASSERT_GT(library.n_faces(), 0u);
        ASSERT_TRUE(ParserOpenMeshIO::readMesh(path, parsed));
        EXPECT_TRUE(sameMesh(library, parsed));
    }
    // From 2^-99 (about 1.6e-30) up the library compares exactly too.
    expectSameAsLibrary(put(QStringLiteral("small.stl"),
                            binaryStl({{Corner{1e-29f, 0, 0}, Corner{1, 0, 0}, Corner{0, 1, 0}},
                                       {Corner{0, 0, 0}, Corner{0, 1, 0}, Corner{0, 0, 1}}})));
}

// A NaN or infinite corner is refused by the fast reader and never handed
// on to the library (which would drop or rewrite it), also when a value the
// library must weld comes first.
TEST_F(StlFiles, CoordinatesThatAreNotFiniteAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const Triangle good{Corner{0, 0, 0}, Corner{1, 0, 0}, Corner{0, 1, 0}};
    const std::vector<Triangle> cases[] = {
        {{Corner{nan, 0, 0}, Corner{1, 0, 0}, Corner{0, 1, 0}}, good},
        {good, {Corner{0, 0, 0}, Corner{1, 0, 0}, Corner{0, 0, -inf}}},
        {{Corner{tiny, 0, 0}, Corner{1, 0, 0}, Corner{0, 1, 0}}, {Corner{0, inf, 0}, Corner{1, 0, 0}, Corner{0, 0, 1}}},
    };
    int i = 0;
    for (const auto& tris : cases) {
        SCOPED_TRACE(i);
        const QByteArray bytes = binaryStl(tris);
        OMesh ours;
        EXPECT_EQ(readBytes(bytes, ours), StlReader::NotFinite);
        EXPECT_EQ(ours.n_vertices(), 0u);
        OMesh parsed;
        ReadProblem::Kind problem = ReadProblem::None;
        EXPECT_FALSE(ParserOpenMeshIO::readMesh(put(QStringLiteral("nan%1.stl").arg(i++), bytes), parsed, &problem));
        EXPECT_EQ(problem, ReadProblem::NotFinite);
        EXPECT_EQ(parsed.n_vertices(), 0u);
    }
}

TEST(StlReader, SizesDecideWhatIsBinaryAndWhatIsDamaged)
{
    const Triangle t{Corner{0, 0, 0}, Corner{1, 0, 0}, Corner{0, 1, 0}};
    const QByteArray two = binaryStl({t, t});
    struct Case {
        QByteArray bytes;
        bool exact, holds;
        StlReader::Result result;
    };
    const Case cases[] = {
        {QByteArray(), false, false, StlReader::Damaged},
        {QByteArray(83, 's'), false, false, StlReader::Damaged},
        {binaryStl({}), true, false, StlReader::Damaged},               // no triangle
        {two, true, true, StlReader::Read},
        {two + QByteArray(7, '\0'), false, true, StlReader::Read},      // trailing bytes
        {two.left(two.size() - 1), false, false, StlReader::Damaged},   // truncated
        {binaryStl({t, t}, QByteArray(), 4000000000u), false, false, StlReader::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        const auto* data = reinterpret_cast<const unsigned char*>(c.bytes.constData());
        const auto size = static_cast<std::size_t>(c.bytes.size());
        EXPECT_EQ(StlReader::hasExactSize(data, size), c.exact);
        EXPECT_EQ(StlReader::holdsTriangles(data, size), c.holds);
        OMesh m;
        EXPECT_EQ(StlReader::read(data, size, m), c.result);
        if (c.result == StlReader::Read) {
            EXPECT_EQ(m.n_vertices(), 6u);  // the repeated triangle is split off
            EXPECT_EQ(m.n_faces(), 2u);
        }
    }
}
