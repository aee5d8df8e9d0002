// Checks made before the mesh library reads an OFF, PLY or OM file: they
// must pass everything the library writes and stop counts that no data
// backs.

#include "ParserTestSupport.h"

#include "app/model/MeshGenerate.h"
#include "app/model/ParserOpenMeshIO.h"
#include "common/meshfile/MeshFileCheck.h"

#include "support/TestPaths.h"
#include "support/WrittenFile.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace ZEL;
using OpenMesh::IO::Options;

namespace {

bool plausible(const char* suffix, const QByteArray& bytes)
{
    return MeshFileCheck::plausible(QLatin1String(suffix), bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

TEST(ParserFileCheck, EveryFlavourTheLibraryWritesIsReadBack)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("check"));
    const auto torus = MeshGenerate::torus(24, 12, 10.0);
    torus->update_normals();
    for (OMesh::VertexHandle v : torus->vertices())
        torus->set_color(v, Vec4(0.2, 0.4, 0.6, 1.0));

    struct Case {
        const char* name;
        Options::Flag flags;
    };
    const Case cases[] = {
        {"ascii.off", Options::Default},
        {"binary.off", Options::Binary},
        {"normals.off", Options::VertexNormal},
        {"colours.off", Options::VertexColor},
        {"binary-normals.off", Options::Flag(Options::Binary | Options::VertexNormal)},
        {"ascii.ply", Options::Default},
        {"binary.ply", Options::Binary},
        {"binary-big.ply", Options::Flag(Options::Binary | Options::MSB)},
        {"attributes.ply", Options::Flag(Options::VertexNormal | Options::VertexColor)},
        {"binary-attributes.ply", Options::Flag(Options::Binary | Options::VertexNormal | Options::VertexColor)},
        {"mesh.om", Options::Default},
        {"ascii.obj", Options::Default},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + QLatin1Char('/') + QLatin1String(c.name);
        Options options(c.flags);
        ASSERT_TRUE(OpenMesh::IO::write_mesh(*torus, QFile::encodeName(path).toStdString(), options));
        const QString suffix = QString::fromLatin1(c.name).section(QLatin1Char('.'), -1);
        EXPECT_TRUE(plausible(suffix.toLatin1().constData(), readTestFile(path)));
        OMesh m;
        ASSERT_TRUE(ParserOpenMeshIO::readMesh(path, m));
        EXPECT_EQ(m.n_vertices(), torus->n_vertices());
        EXPECT_EQ(m.n_faces(), torus->n_faces());
    }
}

TEST(ParserFileCheck, CountsWithoutDataAreStopped)
{
    const QByteArray ply = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                           "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                           "end_header\n";
    struct Case {
        const char* suffix;
        QByteArray bytes;
        bool ok;
    };
    const Case cases[] = {
        {"off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", true},
        {"off", "OFF\n# comment lines are not allowed after the keyword\n3 1 0\n", false},
        {"off", "OFF\n3 1 0\n0 0 0 9 9 9\n1\n0 0\n0 1 0\n3 0 1 2\n", true},  // as the library reads them
        {"off", "COFF\n3 1 0\n0 0 0 255 0 0\n1 0 0 255 0 0\n0 1 0 255 0 0\n3 0 1 2 9 9 9\n", true},
        {"off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2 9 9 9\n", true},  // colours read as the next face
        {"off", "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2 255 0 0\n", false},
        {"off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 nan\n3 0 1 2\n", false},
        {"off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2.5\n", false},
        {"off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1\n", false},
        {"off", "OFF\n3 1\n", false},
        {"off", "4OFF\n100000000 1 0\n", true},  // the library refuses it by itself
        {"off", "not an off file", true},
        {"ply", ply + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", true},
        {"ply", ply + "0 0 0\n1 0 0\n0 1 0\n3 0 1\n", false},
        {"ply", ply + "0 0 0\n1 0 0\n0 1 0\n-1 0 1 2\n", false},
        {"ply", QByteArray(ply).replace("end_header", "element edge 1\nproperty list uchar int vertex1\nend_header")
                    + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n1 0\n", false},
        {"ply", QByteArray(ply).replace("element face 1", "element face 0\nelement extra 100000000"), false},
        {"ply", QByteArray(ply).replace("end_header\n", ""), false},
        {"ply", QByteArray(ply).replace("float x", "quad x"), false},
        // header tokens the library cannot read would keep it waiting for
        // the end of the header for ever
        {"ply", QByteArray(ply).replace("ascii 1.0", "ascii \xff.0") + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", false},
        {"ply", QByteArray(ply).replace("vertex 3", "vertex three") + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", false},
        {"ply", ply.left(60), false},
        {"ply", QByteArray(ply).replace("float x", "x float") + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", true},
        {"ply", QByteArray(ply).replace("property list", "property uchar flag\nproperty list")
                    + "0 0 0\n1 0 0\n0 1 0\n1 3 0 1 2\n", false},  // dropped by the library
        {"ply", "ply\nformat binary_little_endian 1.0\nelement vertex 1\nproperty uchar x\nproperty uchar y\n"
                "property uchar z\nend_header\n\1\2\3", false},  // integer coordinates it would not consume
        {"om", "OM", false},
        {"om", QByteArray("OMTB\0\0\0\0\0\0\0\0\0\0\0\0\x1c\0", 18), true},   // empty, end marker
        {"om", QByteArray("OMTC\0\0\0\0\0\0\0\0\0\0\0\0\x1c\0", 18), false},  // a later version
        {"om", QByteArray("OMXB\0\0\0\0\0\0\0\0\0\0\0\0\x1c\0", 18), false},  // no such mesh kind
        {"om", QByteArray("OMTB\3\0\0\0\1\0\0\0\3\0\0\0", 16) + QByteArray(60, '\0'), false},  // 1D points
        {"obj", "anything", true},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(plausible(c.suffix, c.bytes), c.ok) << c.bytes.left(60).toStdString();
    }
}

// Every truncation and every single damaged byte of an OM file the library
// wrote either fails or reads a sound mesh.
TEST(ParserFileCheck, DamagedOmFilesFailOrReadSoundMeshes)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("om"));
    const QString good = dir + QStringLiteral("/good.om");
    OMesh quad;
    const auto a = quad.add_vertex(Vec3(0, 0, 0)), b = quad.add_vertex(Vec3(1, 0, 0));
    const auto c = quad.add_vertex(Vec3(1, 1, 0)), d = quad.add_vertex(Vec3(0, 1, 0));
    quad.add_face(a, b, c, d);
    quad.add_face(a, d, quad.add_vertex(Vec3(0, 0, 1)));
    ASSERT_TRUE(OpenMesh::IO::write_mesh(quad, QFile::encodeName(good).toStdString()));
    const QByteArray bytes = readTestFile(good);
    ASSERT_TRUE(plausible("om", bytes));
    OMesh m;
    ASSERT_TRUE(ParserOpenMeshIO::readMesh(good, m));
    EXPECT_EQ(m.n_faces(), 3u);  // the quad split in two

    const QString bad = dir + QStringLiteral("/bad.om");
    auto survives = [&](const QByteArray& damaged) {
        ParserTestSupport::writeFile(bad, damaged);
        OMesh out;
        if (!ParserOpenMeshIO::readMesh(bad, out))
            return out.n_vertices() == 0;
        return MeshFileCheck::soundConnectivity(out) && out.n_faces() > 0;
    };
    for (int n = 0; n < bytes.size(); ++n)
        EXPECT_TRUE(survives(bytes.left(n))) << "cut at " << n;
    for (int i = 0; i < bytes.size(); ++i)
        for (char v : {'\x00', '\x01', '\x7f', '\x80', '\xff'}) {
            QByteArray damaged = bytes;
            damaged[i] = v;
            EXPECT_TRUE(survives(damaged)) << "byte " << i << " = " << int(v);
        }
}

namespace {

// Where the connectivity indices of an OM file the library wrote lie: the
// offsets of the first value of each index field, its stride, its width and
// the count its values must stay below.
struct OmField {
    const char* name;
    std::size_t first = 0;
    std::size_t stride = 0;
    int width = 0;
    std::int64_t count = 0;
    std::int64_t entries = 0;
};

// Walks the chunks of a file with positions, status and topology only;
// false on any other chunk.
bool omFields(const QByteArray& bytes, std::vector<OmField>& fields)
{
    auto u = [&](std::size_t at, int width) {
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i)
            v |= std::uint64_t(static_cast<unsigned char>(bytes[int(at) + i])) << (8 * i);
        return v;
    };
    const std::int64_t nV = std::int64_t(u(4, 4)), nF = std::int64_t(u(8, 4)), nE = std::int64_t(u(12, 4));
    std::size_t pos = 16;
    while (pos + 2 <= std::size_t(bytes.size())) {
        const std::uint64_t header = u(pos, 2);
        pos += 2;
        const int entity = int((header >> 2) & 7), type = int((header >> 5) & 15);
        const int bits = int((header >> 14) & 3);
        const int intSize = 1 << bits;
        if ((header >> 1) & 1)
            return false;  // named: a custom property
        const std::int64_t n = entity == 0 ? nV : entity == 2 ? nF : entity == 4 ? nE : entity == 6 ? 2 * nE : 0;
        if (entity == 7)
            return true;
        if (type == 0 && entity == 0) {
            pos += std::size_t(n) * (bits == 0 ? 12 : 24);
        } else if (type == 3) {
            pos += std::size_t(n) * 4;
        } else if (type == 7 && entity == 0) {
            fields.push_back({"vertex halfedge", pos, std::size_t(intSize), intSize, 2 * nE, n});
            pos += std::size_t(n * intSize);
        } else if (type == 7 && entity == 2) {
            fields.push_back({"face halfedge", pos, std::size_t(intSize), intSize, 2 * nE, n});
            pos += std::size_t(n * intSize);
        } else if (type == 7 && entity == 6) {
            const std::size_t stride = 3 * std::size_t(intSize);
            fields.push_back({"next halfedge", pos, stride, intSize, 2 * nE, n});
            fields.push_back({"to vertex", pos + std::size_t(intSize), stride, intSize, nV, n});
            fields.push_back({"halfedge face", pos + 2 * std::size_t(intSize), stride, intSize, nF, n});
            pos += std::size_t(n) * stride;
        } else {
            return false;
        }
    }
    return false;
}

}  // namespace

// Each index field the check or the connectivity test guards, set to the
// last valid index, the count and one past it, in one entry at a time: the
// count and beyond are refused, and whatever is read is sound.
TEST(ParserFileCheck, OmIndexBoundariesAreGuarded)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("om-bounds"));
    const QString good = dir + QStringLiteral("/good.om");
    const auto cube = MeshGenerate::cube(1);
    ASSERT_TRUE(OpenMesh::IO::write_mesh(*cube, QFile::encodeName(good).toStdString()));
    const QByteArray bytes = readTestFile(good);
    std::vector<OmField> fields;
    ASSERT_TRUE(omFields(bytes, fields)) << "unexpected chunk in the library's OM file";
    ASSERT_EQ(fields.size(), 5u);

    const QString bad = dir + QStringLiteral("/bad.om");
    for (const OmField& field : fields) {
        // The first entry, one in the middle and the last one.
        for (std::int64_t entry : {std::int64_t(0), field.entries / 2, field.entries - 1}) {
            for (std::int64_t value : {field.count - 1, field.count, field.count + 1}) {
                SCOPED_TRACE(std::string(field.name) + " entry " + std::to_string(entry) + " = "
                             + std::to_string(value) + " of " + std::to_string(field.count));
                QByteArray damaged = bytes;
                const std::size_t at = field.first + std::size_t(entry) * field.stride;
                for (int i = 0; i < field.width; ++i)
                    damaged[int(at) + i] = char((std::uint64_t(value) >> (8 * i)) & 0xff);
                const bool inside = value < field.count;
                if (std::string(field.name) == "next halfedge")
                    EXPECT_EQ(plausible("om", damaged), inside);
                ASSERT_TRUE(ParserTestSupport::writeFile(bad, damaged));
                OMesh m;
                const bool read = ParserOpenMeshIO::readMesh(bad, m);
                if (!inside)
                    EXPECT_FALSE(read);
                if (read)
                    EXPECT_TRUE(MeshFileCheck::soundConnectivity(m));
            }
        }
    }
}
