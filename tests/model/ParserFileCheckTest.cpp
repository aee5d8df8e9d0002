// Checks made before the mesh library reads an OFF, PLY or OM file: they
// must pass everything the library writes and stop counts that no data
// backs.

#include "ParserTestSupport.h"

#include "app/model/MeshFileCheck.h"
#include "app/model/MeshGenerate.h"
#include "app/model/ParserOpenMeshIO.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace ZEL;
using OpenMesh::IO::Options;

namespace {

bool plausible(const char* suffix, const QByteArray& bytes)
{
    return MeshFileCheck::plausible(QLatin1String(suffix), bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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
        EXPECT_TRUE(plausible(suffix.toLatin1().constData(), readAll(path)));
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
        {"ply", "ply\nformat binary_little_endian 1.0\nelement vertex 1\nproperty uchar x\nproperty uchar y\n"
                "property uchar z\nend_header\n\1\2\3", false},  // integer coordinates it would not consume
        {"om", "OM", false},
        {"om", QByteArray("OMT\x02\3\0\0\0\1\0\0\0\3\0\0\0", 16) + QByteArray(60, '\0'), true},
        {"om", QByteArray("OMT\x02\3\0\0\0\1\0\0\0\3\0\0\0", 16) + QByteArray(30, '\0'), false},
        {"obj", "anything", true},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(plausible(c.suffix, c.bytes), c.ok) << c.bytes.left(60).toStdString();
    }
}
