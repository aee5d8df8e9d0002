// The one-pass OFF reader against the mesh library's own OFF reader, file
// by file: the same vertices, faces, connectivity and marks for every
// header form and value the library reads; a refusal where the counts are
// not backed by data. Also: number tokens against a stream read, and files
// swapped after their bytes were taken.

#include "ParserTestSupport.h"

#include "app/model/MeshGenerate.h"
#include "app/model/ParserOpenMeshIO.h"
#include "common/meshfile/MeshFileReader.h"
#include "common/meshfile/OffReader.h"
#include "common/meshfile/TextNumbers.h"

#include "support/TestPaths.h"
#include "support/WrittenFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cstdio>
#include <sstream>

using namespace ZEL;
using namespace ParserTestSupport;
using OpenMesh::IO::Options;

namespace {

// Runs the one-pass reader straight on an in-memory buffer, with no file involved, and returns its
// problem kind (None on success).
ReadProblem::Kind readOff(const QByteArray& bytes, OMesh& mesh)
{
    return OffReader::read(bytes.constData(), static_cast<std::size_t>(bytes.size()), mesh);
}

// The bytes of 32-bit little-endian words, floats by their bits.
QByteArray words(std::initializer_list<quint32> values)
{
    QByteArray out;
    char w[4];
    for (quint32 v : values) {
        // Writes little-endian whatever the host's byte order, so the binary OFF bodies below have
        // the same bytes on every machine.
        qToLittleEndian<quint32>(v, w);
        out.append(w, 4);
    }
    return out;
}

// Copies the float's bytes into an integer. Tests use this to write exact float bits into binary
// bodies and to compare floats bit for bit, so -0 and 0 count as different.
quint32 bits(float f)
{
    quint32 b;
    std::memcpy(&b, &f, 4);
    return b;
}

// A cube of six quads with normals, colours and texture coordinates set.
std::shared_ptr<OMesh> markedQuadCube()
{
    auto m = std::make_shared<OMesh>();
    std::vector<OMesh::VertexHandle> v;
    for (int i = 0; i < 8; ++i)
        v.push_back(m->add_vertex(Vec3(i & 1, (i >> 1) & 1, (i >> 2) & 1)));
    const int quads[6][4]
        = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads)
        m->add_face(std::vector<OMesh::VertexHandle> {v[q[0]], v[q[1]], v[q[2]], v[q[3]]});
    m->update_normals();
    for (OMesh::VertexHandle h : m->vertices()) {
        m->set_color(h, Vec4(0.25, 0.5, 0.75, 1.0));
        m->set_texcoord2D(h, OMesh::TexCoord2D(0.5, 0.25));
    }
    // Faces get their own colour, so flavours that write face colours have something other than
    // defaults to compare.
    for (OMesh::FaceHandle f : m->faces())
        m->set_color(f, Vec4(1.0, 0.0, 0.0, 1.0));
    return m;
}

// A fixture that gives each test a fresh directory and helpers to write files into it and to
// compare our reader with the library.
class OffFiles : public ::testing::Test {
protected:
    QString put(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir + QLatin1Char('/') + name;
        // A failed write is recorded without stopping the test. The path is returned either way.
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    // The file at path read by our reader from its bytes and by the
    // library from its path: the same mesh.
    void expectAsLibrary(const QString& path)
    {
        OMesh ours, library;
        const ReadProblem::Kind result = readOff(readTestFile(path), ours);
        ASSERT_EQ(result, ReadProblem::None);
        // The library reads from the path while ours reads from the bytes, so both see the same
        // file contents.
        ASSERT_TRUE(readWithLibrary(path, library));
        EXPECT_TRUE(sameMesh(ours, library));
    }

    // Initialised for every test object, so no two tests share a directory.
    QString dir = TestPaths::freshDir(QStringLiteral("off"));
};

}  // namespace

TEST_F(OffFiles, EveryFlavourTheLibraryWritesReadsAsTheLibraryReadsIt)
{
    const auto torus = MeshGenerate::torus(24, 12, 10.0);
    torus->update_normals();
    for (OMesh::VertexHandle v : torus->vertices()) {
        torus->set_color(v, Vec4(0.2, 0.4, 0.6, 1.0));
        torus->set_texcoord2D(v, OMesh::TexCoord2D(0.1, 0.9));
    }
    const auto cube = markedQuadCube();
    const Options::Flag flavours[] = {
        Options::Default,
        Options::Binary,
        Options::VertexNormal,
        Options::VertexColor,
        Options::VertexTexCoord,
        Options::Flag(Options::VertexColor | Options::FaceColor),
        Options::Flag(Options::VertexNormal | Options::VertexColor | Options::VertexTexCoord),
        Options::Flag(Options::Binary | Options::VertexNormal),
        Options::Flag(Options::Binary | Options::VertexColor),
        Options::Flag(Options::Binary | Options::VertexTexCoord),
        Options::Flag(Options::Binary | Options::VertexNormal | Options::VertexColor
                      | Options::VertexTexCoord),
    };
    // One counter across both meshes keeps file names distinct: 11 flavours for each of 2 meshes
    // gives written0 to written21.
    int n = 0;
    for (const OMesh* mesh : {torus.get(), cube.get()}) {
        for (const Options::Flag flags : flavours) {
            const QString path = dir + QStringLiteral("/written%1.off").arg(n++);
            SCOPED_TRACE(path.toStdString() + " " + readTestFile(path).left(12).toStdString());
            Options options(flags);
            ASSERT_TRUE(
                OpenMesh::IO::write_mesh(*mesh, QFile::encodeName(path).toStdString(), options));
            // Every flavour is written by the library and must then read back exactly as the
            // library reads it.
            expectAsLibrary(path);
        }
    }
}

TEST_F(OffFiles, HandWrittenHeadersValuesAndFacesReadAsTheLibraryReadsThem)
{
    // The counts line and body of one triangle. Cases prepend different header lines to it.
    const QByteArray triangle = "3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Each case must read to the same mesh the library makes from the file, including cases where
    // the library drops faces or corners. In the binary bodies, counts and indices are written as
    // plain integers and coordinates through bits(); an integer 0 has the same bits as 0.0f.
    const Case cases[] = {
        {"plain", "OFF\n" + triangle},
        {"header with more on its line", "OFF 99 99 99\n" + triangle},
        {"crlf", "OFF\r\n3 1 0\r\n0 0 0\r\n1 0 0\r\n0 1 0\r\n3 0 1 2\r\n"},
        {"no final line end", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2"},
        {"values across lines", "OFF\n3\n1 0\n0 0\n0\n1 0 0\n0 1 0\n3 0\n1 2\n"},
        {"tabs and blank lines", "OFF\n\n3\t1\t0\n\n0\t0\t0\n1 0 0\n0 1 0\n\n3\t0 1 2\n"},
        {"vertex colours",
         "COFF\n3 1 0\n0 0 0 255 0 0\n1 0 0 0 255 0 255\n0 1 0 0.5 0.5 0.5\n3 0 1 2\n"},
        {"face colours",
         "COFF\n3 2 0\n0 0 0 1 2 3\n1 0 0\n0 1 0\n3 0 1 2 255 0 0\n3 2 1 0 0.1 0.2 0.3 1\n"},
        {"normals", "NOFF\n3 1 0\n0 0 0 0 0 1\n1 0 0 0 0 1\n0 1 0 0 0 1\n3 0 1 2\n"},
        {"texture coordinates", "STOFF\n3 1 0\n0 0 0 0.5 0.5\n1 0 0 1 0\n0 1 0 0 1\n3 0 1 2\n"},
        {"everything",
         "STCNOFF\n3 1 0\n0 0 0 0 0 1 9 9 9 0 0\n1 0 0 0 0 1 9 9 9 1 0\n0 1 0 0 0 1 9 9 9 0 1\n"
         "3 0 1 2 1 1 1\n"},
        {"extra values on vertex lines", "OFF\n3 1 0\n0 0 0 7 7\n1 0 0 x\n0 1 0\n3 0 1 2\n"},
        {"number forms",
         "OFF\n3 1 0\n+0.5 -0 .25\n1e2 1.E-2 -3.5e+1\n0.1 1e-50 1e-40\n3 +0 1 0002\n"},
        {"long mantissa",
         "OFF\n3 1 0\n0.10000000149011611938953494350 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"},
        {"extreme floats",
         "OFF\n3 1 0\n3.4028234e38 -3.4028234e38 1.17549435e-38\n1 0 0\n0 1 0\n3 0 1 2\n"},
        {"quads and triangles",
         "OFF\n5 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n2 2 0\n4 0 1 2 3\n3 1 4 2\n"},
        {"pentagon", "OFF\n5 1 0\n0 0 0\n1 0 0\n2 1 0\n1 2 0\n0 1 0\n5 0 1 2 3 4\n"},
        {"small faces dropped", "OFF\n3 4 0\n0 0 0\n1 0 0\n0 1 0\n0\n1 0\n2 0 1\n3 0 1 2\n"},
        {"bad corners dropped",
         "OFF\n3 5 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n3 0 -1 2\n3 0 0 2\n3 2147483647 0 1\n"
         "3 0 1 2\n"},
        {"third face on an edge",
         "OFF\n5 3 0\n0 0 0\n1 0 0\n0 1 0\n0 -1 0\n0 0 1\n3 0 1 2\n3 1 0 3\n3 0 1 4\n"},
        {"flipped neighbour", "OFF\n4 2 0\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n3 0 1 2\n3 0 1 3\n"},
        {"corners on split-off copies", "OFF\n4 4 0\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n3 0 1 2\n3 0 1 3\n"
                                        "3 4 6 2\n3 5 4 2\n"},
        {"non-manifold quad", "OFF\n6 3 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n4 0 1 2 3\n"
                              "4 1 0 4 5\n4 0 1 5 4\n"},
        {"complex vertex",
         "OFF\n7 3 0\n0 0 0\n1 0 0\n0 1 0\n-1 0 0\n0 -1 0\n1 1 1\n2 2 2\n3 0 1 2\n"
         "3 0 3 4\n3 0 5 6\n"},
        {"faces then anything", "OFF\n" + triangle + "# trailing words are never read\n"},
        {"no faces", "OFF\n3 0 0\n0 0 0\n1 0 0\n0 1 0\n"},
        {"binary", "OFF BINARY\n"
                       + words({3, 1, 0, bits(0), bits(0), bits(0), bits(1), bits(0), bits(0),
                                bits(0), bits(1), bits(0.5f), 3, 0, 1, 2})},
        {"binary after any fifth character",
         "OFF_BINARY\n" + words({3, 1, 0, 0, 0, 0, bits(1), 0, 0, 0, bits(1), 0, 3, 2, 1, 0})},
        {"binary everything",
         "STCNOFF BINARY\n" + words({3,       1, 0, 0, 0, 0,   1, 2,   3, 255, 0, 0, 7,       7,
                                     bits(1), 0, 0, 1, 2, 3,   0, 255, 0, 7,   7, 0, bits(1), 0,
                                     1,       2, 3, 0, 0, 255, 7, 7,   3, 0,   1, 2})},
        {"binary quad and bad corners",
         "OFF BINARY\n"
             + words({4, 3, 0, 0, 0, 0, bits(1), 0, 0,           bits(1), bits(1), 0, 0, bits(1),
                      0, 4, 0, 1, 2, 3, 3,       0, 0xffffffffu, 2,       2,       0, 1})},
    };
    // Numbers the file names hand0, hand1 and so on, one per case.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case file is written into the fixture directory before the comparison runs.
        expectAsLibrary(put(QStringLiteral("hand%1.off").arg(n++), c.bytes));
    }
}

TEST_F(OffFiles, HeadersAndCountsTheLibraryCannotTakeAreRefused)
{
    // Headers the library refuses by itself pass the check (the library
    // would stop at them); counts without data do not.
    constexpr bool Header = true;
    constexpr bool Data = false;
    struct Case {
        const char* name;
        QByteArray bytes;
        ReadProblem::Kind problem;
        bool header;
    };
    const Case cases[] = {
        {"four dimensions", "4OFF\n3 1 0\n0 0 0 1\n1 0 0 1\n0 1 0 1\n3 0 1 2\n",
         ReadProblem::Damaged, Header},
        {"dimension line", "nOFF\n3\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", ReadProblem::Damaged,
         Header},
        {"no keyword", "3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", ReadProblem::Damaged, Header},
        {"keyword after a space", " OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
         ReadProblem::Damaged, Header},
        {"comment", "OFF\n# made by hand\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
         ReadProblem::Damaged, Data},
        {"missing vertex", "OFF\n4 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", ReadProblem::Damaged,
         Data},
        {"missing corner", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1\n", ReadProblem::Damaged, Data},
        {"huge vertex count", "OFF\n100000000 1 0\n0 0 0\n", ReadProblem::Damaged, Data},
        {"huge corner count", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n2000000000 0 1 2\n",
         ReadProblem::Damaged, Data},
        {"negative corner count", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n-3 0 1 2\n",
         ReadProblem::Damaged, Data},
        {"not a number", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 zero\n3 0 1 2\n", ReadProblem::Damaged,
         Data},
        {"half a number", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0.5x\n3 0 1 2\n", ReadProblem::Damaged,
         Data},
        {"nan", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 nan\n3 0 1 2\n", ReadProblem::Damaged, Data},
        {"beyond float range", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 1e39\n3 0 1 2\n",
         ReadProblem::Damaged, Data},
        {"fractional corner", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2.5\n", ReadProblem::Damaged,
         Data},
        {"corner beyond int", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2147483648\n",
         ReadProblem::Damaged, Data},
        {"face colours without the keyword",
         "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2 255 0 0\n3 2 1 0 0 255 0\n",
         ReadProblem::FaceColours, Data},
        {"binary short", "OFF BINARY\n" + words({3, 1, 0, 0, 0, 0}), ReadProblem::Damaged, Data},
        {"binary huge corner count",
         "OFF BINARY\n" + words({3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1000000, 0, 1, 2}),
         ReadProblem::Damaged, Data},
        {"empty", "", ReadProblem::Damaged, Data},
    };
    // Each case must return its problem kind and leave the mesh with no vertices, while
    // plausible() gives the header flag.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OMesh mesh;
        // The reader's verdict must be the listed kind, Damaged for most cases and FaceColours for
        // one.
        EXPECT_EQ(readOff(c.bytes, mesh), c.problem);
        EXPECT_EQ(mesh.n_vertices(), 0u);
        EXPECT_EQ(
            OffReader::plausible(c.bytes.constData(), static_cast<std::size_t>(c.bytes.size())),
            c.header);
    }
}

// Compares the number-token readers with what a standard stream extraction does on the same text.
TEST(TextNumbers, TokensAreTakenExactlyWhenAStreamReadTakesThemWhole)
{
    const char* tokens[] = {"0",
                            "-0",
                            "+1",
                            "1.",
                            ".5",
                            "-.5",
                            "1e5",
                            "1E+5",
                            "1e-5",
                            "00012.5000",
                            "3.4028234e38",
                            "3.4028236e38",
                            "1e39",
                            "-1e39",
                            "1e-38",
                            "1e-45",
                            "1e-46",
                            "1e-50",
                            "0.1",
                            "0.30000001192092896",
                            "16777217",
                            "123456789012345678901234567890",
                            "1.0000000596046447753906250000000001",
                            "nan",
                            "inf",
                            "-inf",
                            "0x10",
                            "1e",
                            "1e+",
                            "e5",
                            ".",
                            "-",
                            "+-1",
                            "1.2.3",
                            "1,5",
                            "1e5.0",
                            "--1"};
    for (const char* t : tokens) {
        SCOPED_TRACE(t);
        std::istringstream in(t);
        float expected = 0;
        in >> expected;
        // A token counts as whole only if the stream did not fail and has nothing left. For
        // example, "1,5" reads 1 and leaves ",5", so it is not whole and readFloat must refuse it.
        const bool whole = !in.fail() && in.peek() == std::char_traits<char>::eof();
        float ours = -7;
        const bool taken = TextNumbers::readFloat(t, t + std::strlen(t), ours);
        // The stream turns values beyond the range into the largest float
        // and fails; anything it takes whole is taken with its value.
        EXPECT_EQ(taken, whole);
        // Values are compared only for tokens both sides accept, since taken and whole are
        // expected to match.
        if (taken && whole) {
            // A bit comparison also checks the sign of zero: "-0" must give negative zero, as the
            // stream does.
            EXPECT_EQ(bits(ours), bits(expected));
        }
    }

    // The stream fails on values beyond int, such as "2147483648" and "-2147483649". "1.0" leaves
    // ".0" unread, and the empty string fails, so none of these is whole.
    const char* integers[]
        = {"0",          "+7",  "-7",  "2147483647", "-2147483648", "2147483648", "-2147483649",
           "4294967295", "007", "1.0", "",           "-",           "+"};
    for (const char* t : integers) {
        SCOPED_TRACE(t);
        std::istringstream in(t);
        int expected = 0;
        in >> expected;
        const bool whole = !in.fail() && in.peek() == std::char_traits<char>::eof();
        std::int32_t ours = 0;
        // readInt must accept exactly what the stream takes whole, and give the same value.
        EXPECT_EQ(TextNumbers::readInt(t, t + std::strlen(t), ours), whole);
        if (whole) {
            EXPECT_EQ(ours, expected);
        }
    }

    // Counts: no sign but '+', up to 2^32 - 1.
    struct Count {
        const char* token;
        bool taken;
        std::uint32_t value;
    };
    // Expected verdicts are listed by hand, not taken from a stream. Only a '+' sign is allowed,
    // so "-0" is refused even though its value is zero.
    const Count counts[]
        = {{"0", true, 0},           {"+3", true, 3},  {"4294967295", true, 4294967295u},
           {"4294967296", false, 0}, {"-1", false, 0}, {"-0", false, 0},
           {"3.0", false, 0},        {"", false, 0},   {"99999999999999999999", false, 0}};
    for (const Count& c : counts) {
        SCOPED_TRACE(c.token);
        std::uint32_t value = 0;
        // A count too big for 32 bits, such as "4294967296", must be refused, not wrapped.
        EXPECT_EQ(TextNumbers::readCount(c.token, c.token + std::strlen(c.token), value), c.taken);
        if (c.taken) {
            EXPECT_EQ(value, c.value);
        }
    }
}

namespace {

// Replaces the file behind the name by another one, as a program saving
// over it would.
QString swapTarget;
// The bytes the hook puts in place of the file. Each case sets them before reading.
QByteArray swapBytes;
void swapFile(const QString& path)
{
    const QString other = path + QStringLiteral(".new");
    // The new contents go to a side file first and are then renamed over the original name, so the
    // name points at new contents all at once.
    writeFile(other, swapBytes);
    std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData());
    // Records which path was swapped, so the test can tell the hook really ran.
    swapTarget = path;
}

}  // namespace

TEST_F(OffFiles, AFileSwappedAfterItsBytesWereTakenIsNotRead)
{
    // A valid file is taken; then the name is given to a hostile file that
    // the checks would refuse (counts without data). What is read is the
    // file that was checked.
    const QByteArray tetra
        = "OFF\n4 4 0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n3 0 1 3\n3 1 2 3\n3 0 3 2\n";
    // The same four-triangle tetrahedron as the OFF file above, written as an ASCII PLY file.
    const QByteArray tetraPly
        = "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
          "property float z\nelement face 4\nproperty list uchar int vertex_indices\n"
          "end_header\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n3 0 1 3\n3 1 2 3\n3 0 3 2\n";
    struct Case {
        const char* name;
        QByteArray good;
        QByteArray hostile;
    };
    const Case cases[] = {
        {"tetra.off", tetra, "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n2000000000 0 1 2\n"},
        {"tetra.ply", tetraPly,
         "ply\nformat binary_little_endian 1.0\nelement vertex 100000000\nproperty float "
         "x\nproperty float y\n"
         "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"},
    };
    // The hook is process-wide. The reader calls it with the path once it has taken the file's
    // bytes, so each swap happens after the good file was taken.
    MeshFileReader::setBytesTakenHook(swapFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = put(QLatin1String(c.name), c.good);
        // Set before the read because the hook copies these bytes when it runs.
        swapBytes = c.hostile;
        // Cleared so a path left from the previous case cannot satisfy the check that the swap
        // happened.
        swapTarget.clear();
        OMesh mesh;
        // Starts at a failure kind so the message on a failed read has something to print even if
        // the reader does not set it.
        ReadProblem::Kind problem = ReadProblem::Damaged;
        const bool read = MeshFileReader::read(path, mesh, &problem);
        EXPECT_EQ(swapTarget, path);  // the swap happened
        // The name now holds the hostile file, which the checks would refuse.
        EXPECT_EQ(readTestFile(path), c.hostile);
        ASSERT_TRUE(read) << ReadProblem::text(problem).toStdString();
        // Four vertices and four faces are the tetrahedron's, so the mesh came from the bytes
        // taken before the swap.
        EXPECT_EQ(mesh.n_vertices(), 4u);
        EXPECT_EQ(mesh.n_faces(), 4u);
    }
    // Removed so reads later in the same process are not swapped.
    MeshFileReader::setBytesTakenHook(nullptr);
}
