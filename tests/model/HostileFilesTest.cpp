// Files that are not what their names say, or that lie about their content:
// every reader refuses them with the reason the user is told, creates
// nothing, and returns.

#include "ParserTestSupport.h"

#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/model/Parsers.h"
#include "common/meshfile/ReadProblem.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QObject>

#include <cstring>
#include <limits>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace ZEL;
using namespace ParserTestSupport;

namespace {

// Each TEST_F gets a new fixture, so every test starts with its own directory, a scene with no
// children and a Parsers registry whose models would be parented to that scene.
class HostileFiles : public ::testing::Test {
protected:
    // Writes bytes into the fixture's directory and returns the path. A failed write only marks
    // the test failed, so the read that follows still runs and reports on whatever file is there.
    QString put(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir + QLatin1Char('/') + name;
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    // Reads path through the registry; the problem it reports, after
    // checking that a refusal leaves nothing behind.
    ReadProblem::Kind refusal(const QString& path)
    {
        QList<Model3D*> out;
        const bool ok = parsers.read(path, out);
        EXPECT_FALSE(ok) << path.toStdString();
        EXPECT_TRUE(out.isEmpty());
        // Frees any model a reader returned despite failing, so one bad case does not leak into
        // the next.
        qDeleteAll(out);
        // A reader that parents a model to the scene and then gives up would leave a child here
        // even with out empty.
        EXPECT_TRUE(scene.findChildren<Model3D*>().isEmpty());
        // Read only after read(), so it is the kind set by the call just made.
        return parsers.lastProblem();
    }

    QObject scene;
    Parsers parsers{&scene};
    QString dir = TestPaths::freshDir(QStringLiteral("hostile"));
};

// A one-facet ASCII STL whose third vertex line is `third` verbatim, e.g. "0 nan 0". The bad token
// sits in an otherwise well-formed file, so only that token can cause the refusal.
QByteArray asciiStl(const char* third)
{
    return QByteArray("solid t\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n   vertex ")
           + third + "\n  endloop\n endfacet\nendsolid t\n";
}

// One little-endian project record: int32 0, four doubles, the vertex and face counts, the
// coordinates, then the corner indices. The counts are written as given, not taken from the
// vectors, so a record can claim more than it holds. With kTriangle and {0, 1, 2} it is 4 + 32 + 8
// + 72 + 12 = 128 bytes.
QByteArray projectRecord(qint32 vertices, qint32 faces, const std::vector<double>& points,
                         const std::vector<qint32>& corners)
{
    QByteArray out;
    auto i32 = [&out](qint32 v) {
        char b[4];
        qToLittleEndian<qint32>(v, b);
        out.append(b, 4);
    };
    auto f64 = [&out](double v) {
        // The bits go through memcpy so NaN and infinity are stored exactly as they are.
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian<quint64>(bits, b);
        out.append(b, 8);
    };
    i32(0);
    for (double c : {0.5, 0.5, 0.5, 1.0})
        f64(c);
    i32(vertices);
    i32(faces);
    for (double p : points)
        f64(p);
    for (qint32 c : corners)
        i32(c);
    return out;
}

// Header padded with dashes to 80 bytes, an int32 record count, the records, then 'm' and one
// int32 index per record. One 128-byte record gives 80 + 4 + 128 + 1 + 4 = 217 bytes, so cut.tvm's
// 150 bytes stop 22 bytes into the coordinates.
QByteArray project(const QList<QByteArray>& records)
{
    QByteArray out("Export By TARVO!\n");
    out.append(QByteArray(80 - out.size(), '-'));
    char b[4];
    qToLittleEndian<qint32>(records.size(), b);
    out.append(b, 4);
    for (const QByteArray& r : records)
        out.append(r);
    out.append('m');
    for (int i = 0; i < records.size(); ++i) {
        qToLittleEndian<qint32>(i, b);
        out.append(b, 4);
    }
    return out;
}

// Nine coordinates: the corners (0,0,0), (1,0,0) and (0,1,0) of the one face a good record holds.
const std::vector<double> kTriangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};

}  // namespace

TEST_F(HostileFiles, EveryFormatRefusesWithTheReason)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Triangle t{Corner{0, 0, 0}, Corner{1, 0, 0}, Corner{0, 1, 0}};
    // Two facets, so cutting 7 bytes leaves the first facet whole and the second short.
    const QByteArray stl = binaryStl({t, {Corner{0, 0, 0}, Corner{0, 1, 0}, Corner{0, 0, 1}}});
    const QByteArray text = asciiStl("0 1 0");
    QByteArray noise;
    // Computed, not random, so a failing case reproduces byte for byte on every run.
    for (int i = 0; i < 2000; ++i)
        noise.append(static_cast<char>((i * 7919) % 251));

    struct Case {
        const char* name;
        QByteArray bytes;
        ReadProblem::Kind problem;
    };
    // The suffix picks the reader, so the same bytes can be expected to fail differently: "PK"
    // named .3mf gives UnknownType. Note the contrasts: an OBJ index past the int range gives
    // NoFaces, while one past the vertex list gives Damaged. A NaN in a project record gives
    // NoFaces, not NotFinite.
    const Case cases[] = {
        {"empty.stl", "", ReadProblem::Empty},
        {"empty.tvm", "", ReadProblem::Empty},
        {"noise.stl", noise, ReadProblem::Damaged},
        {"cut-binary.stl", stl.left(stl.size() - 7), ReadProblem::Damaged},
        {"cut-ascii.stl", text.left(text.indexOf("endloop")), ReadProblem::Damaged},
        {"cut-in-corner.stl", text.left(text.indexOf("vertex 1")), ReadProblem::Damaged},
        {"nan-ascii.stl", asciiStl("0 nan 0"), ReadProblem::NotFinite},
        {"inf-ascii.stl", asciiStl("-inf 1 0"), ReadProblem::NotFinite},
        {"huge-ascii.stl", asciiStl("1e39 1 0"), ReadProblem::NotFinite},
        {"word-ascii.stl", asciiStl("zero 1 0"), ReadProblem::Damaged},
        {"no-facet.stl", "solid nothing\nendsolid nothing\n", ReadProblem::NoFaces},
        // OBJ: a corner without its vertex made the library stop the program
        {"slash.obj", "f /1", ReadProblem::Damaged},
        {"texture-only.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf /1 /2 /3\n", ReadProblem::Damaged},
        {"zero-index.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", ReadProblem::Damaged},
        {"past-end.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", ReadProblem::Damaged},
        {"before-start.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -1 -2 -4\n", ReadProblem::Damaged},
        {"minus-zero.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -0 1 2\n", ReadProblem::Damaged},
        {"word-index.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 x/1\n", ReadProblem::Damaged},
        {"huge-index.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99999999999\n", ReadProblem::NoFaces},
        {"nan.obj", "v 0 0 0\nv 1 0 nan\nv 0 1 0\nf 1 2 3\n", ReadProblem::NotFinite},
        {"short-vertex.obj", "v 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", ReadProblem::Damaged},
        {"points.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", ReadProblem::NoFaces},
        {"points.off", "OFF\n3 0 0\n0 0 0\n1 0 0\n0 1 0\n", ReadProblem::NoFaces},
        {"face-colours.off", "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2 255 0 0\n3 2 1 0 0 255 0\n",
         ReadProblem::FaceColours},
        {"lying.off", "OFF\n3 100000000 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", ReadProblem::Damaged},
        {"nan-binary.off", "OFF BINARY\n" + QByteArray::fromHex("03000000" "01000000" "00000000")
                               + QByteArray(20, '\0') + QByteArray::fromHex("0000c07f") + QByteArray(12, '\0')
                               + QByteArray::fromHex("03000000" "00000000" "01000000" "02000000"),
         ReadProblem::NotFinite},
        {"model.3mf", "PK", ReadProblem::UnknownType},
        // projects
        {"noise.tvm", "E" + noise, ReadProblem::Damaged},
        {"no-models.tvm", project({}), ReadProblem::NoFaces},
        {"faceless.tvm", project({projectRecord(3, 0, kTriangle, {})}), ReadProblem::NoFaces},
        {"nan.tvm", project({projectRecord(3, 1, {0, 0, 0, nan, 0, 0, 0, 1, 0}, {0, 1, 2})}),
         ReadProblem::NoFaces},
        {"lying.tvm", project({projectRecord(3, 100000000, kTriangle, {0, 1, 2})}), ReadProblem::Damaged},
        {"cut.tvm", project({projectRecord(3, 1, kTriangle, {0, 1, 2})}).left(150), ReadProblem::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(put(QLatin1String(c.name), c.bytes)), c.problem);
    }
    // Never written, so the read finds no file at all.
    EXPECT_EQ(refusal(dir + QStringLiteral("/missing.obj")), ReadProblem::Missing);
    // Every refusal has a sentence for the user that names the file.
    const QString message = ReadProblem::message(dir + QStringLiteral("/x.stl"), ReadProblem::NotFinite);
    // The sentence built for a refusal must contain the file's name.
    EXPECT_TRUE(message.contains(QStringLiteral("x.stl")));
    EXPECT_FALSE(ReadProblem::text(ReadProblem::NotFinite).isEmpty());
}

// Names that lead to something other than a regular file are refused
// before a byte is read: a pipe without a writer would block the program,
// a device would feed it without end.
TEST_F(HostileFiles, OnlyRegularFilesAreRead)
{
    // One suffix per reader, so the regular-file check is shown for each format.
    const QStringList suffixes = {QStringLiteral("stl"), QStringLiteral("obj"), QStringLiteral("off"),
                                  QStringLiteral("ply"), QStringLiteral("tvm")};
    for (const QString& suffix : suffixes) {
        SCOPED_TRACE(suffix.toStdString());
        const QString pipe = dir + QStringLiteral("/pipe.") + suffix;
        // A pipe with no writer blocks on open, so reaching refusal's result at all shows the
        // check comes before opening.
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        EXPECT_EQ(refusal(pipe), ReadProblem::NotRegular);

        const QString device = dir + QStringLiteral("/zero.") + suffix;
        // The name carries a model suffix but resolves to a device that never ends.
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
        EXPECT_EQ(refusal(device), ReadProblem::NotRegular);

        const QString folder = dir + QStringLiteral("/folder.") + suffix;
        // A directory named like a model file.
        ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("folder.") + suffix));
        EXPECT_EQ(refusal(folder), ReadProblem::NotRegular);
    }
    // A socket cannot even be opened.
    const QByteArray socketPath = QFile::encodeName(dir + QStringLiteral("/socket.stl"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // address was zeroed and the copy stays strictly shorter than sun_path, so the path keeps its
    // closing zero byte.
    ASSERT_LT(std::size_t(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
    // bind creates the socket file at the path.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(refusal(QFile::decodeName(socketPath)), ReadProblem::NotRegular);
    ::close(fd);
}

// A project whose damage lies in some records keeps the others and says
// that part of it was left out.
TEST_F(HostileFiles, ProjectsWithDamagedRecordsKeepTheRestAndSaySo)
{
    const double inf = std::numeric_limits<double>::infinity();
    // One face, so every model kept from these projects has exactly one.
    const QByteArray good = projectRecord(3, 1, kTriangle, {0, 1, 2});
    struct Case {
        const char* name;
        QByteArray bytes;
        int models;
        ReadProblem::Kind problem;
    };
    // A record with no vertices and no faces is dropped silently (None), but one with vertices and
    // no faces counts as damage (PartlyRead). In cut.tvm, 84 + 128 + 20 bytes keep the first
    // record whole and stop 20 bytes into the second.
    const Case cases[] = {
        {"clean.tvm", project({good, good}), 2, ReadProblem::None},
        {"empty-mesh.tvm", project({good, projectRecord(0, 0, {}, {})}), 1, ReadProblem::None},
        {"faceless.tvm", project({projectRecord(3, 0, kTriangle, {}), good}), 1, ReadProblem::PartlyRead},
        {"infinite.tvm", project({good, projectRecord(3, 1, {0, 0, inf, 1, 0, 0, 0, 1, 0}, {0, 1, 2}), good}), 2,
         ReadProblem::PartlyRead},
        {"cut.tvm", project({good, good}).left(84 + good.size() + 20), 1, ReadProblem::PartlyRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Model3D*> out;
        // A project that is only partly damaged still reads successfully; only the reported
        // problem tells the user.
        ASSERT_TRUE(parsers.read(put(QLatin1String(c.name), c.bytes), out));
        EXPECT_EQ(out.size(), c.models);
        EXPECT_EQ(parsers.lastProblem(), c.problem);
        // Only the good records become models, one face each.
        for (Model3D* model : out)
            EXPECT_EQ(model->faceCount(), 1);
    }
}
