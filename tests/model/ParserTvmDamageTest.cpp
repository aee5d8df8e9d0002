// Damaged project files: cut short, with bad counts and indices, with a
// broken group code, or plain noise. A read gives false and creates nothing,
// or gives only the complete model records before the damage.

#include "TvmTestSupport.h"

#include "support/TestPaths.h"

#include <OpenMesh/Core/System/omstream.hh>

#include "common/meshfile/MeshFileReader.h"

#include <QDir>
#include <QFile>

#include <climits>
#include <random>

#include <unistd.h>

using namespace ZEL;
using namespace TvmTest;

namespace {

// Keeps the group-record debug lines and the mesh library's complaints
// about broken faces out of the test log while a test runs.
struct QuietLogs {
    QtMessageHandler previous;
    QuietLogs()
    {
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        ::omerr().disable();
    }
    ~QuietLogs()
    {
        qInstallMessageHandler(previous);
        ::omerr().enable();
    }
};

// Three models, two of them grouped, as written by the program:
//   records at 84 (tetra, 188 bytes), 272 (cube, 380), 652 (tetra, 188),
//   "m" at 840, ids from 841, group records T G 4, L M 1, R M 2 from 853.
struct Sample {
    Doc doc;
    QList<Model3D*> models;
    QList<Shape> shapes;
    QByteArray binary;
    QByteArray text;

    static constexpr int kRecordEnds[3] = {272, 652, 840};
    static constexpr int kGroupsAt = 853;

    Sample()
    {
        models = {doc.add(tetraMesh(2), Vec3(1, 2, 3), 1),
                  doc.add(cubeMesh(), Vec3(20, 0, 0), 2),
                  doc.add(tetraMesh(3), Vec3(-5, 0, 0), 3)};
        models[2]->setHole(true);
        doc.node(4)->addModels({models[0], models[1]});
        for (Model3D* m : models)
            shapes.append(Shape::of(*m));

        const QString path = TestPaths::freshDir() + QStringLiteral("/sample.tvm");
        ParserTvm(nullptr).write(path, models);
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        binary = f.readAll();

        // The same models in the older text form, grouped the same way.
        text = QByteArray::number(models.size()) + '\n';
        for (int i = 0; i < models.size(); ++i) {
            const Shape& s = shapes[i];
            text += QByteArray::number(i) + " 0.9 0.6 0.2 " + (i == 2 ? "0" : "1") + '\n';
            text += QByteArray::number(int(s.points.size())) + ' '
                    + QByteArray::number(int(s.faces.size())) + '\n';
            for (const Vec3& p : s.points)
                text += QByteArray::number(p.raw(0), 'g', 17) + ' '
                        + QByteArray::number(p.raw(1), 'g', 17) + ' '
                        + QByteArray::number(p.raw(2), 'g', 17) + '\n';
            for (int f = 0; f < int(s.faces.size()); ++f)
                text += (f ? "\n" : "") + QByteArray::number(s.faces[f].raw(0)) + ' '
                        + QByteArray::number(s.faces[f].raw(1)) + ' '
                        + QByteArray::number(s.faces[f].raw(2));
            if (i + 1 < models.size())
                text += '\n';
        }
        Bytes groups;
        groups.raw("n").group('T', 'G', 4).group('L', 'M', 0).group('R', 'M', 1);
        text += groups.data;
    }
};

struct ReadResult {
    bool ok = false;
    QList<Model3D*> out;
};

// Reads data into doc with a fresh parser; checks what every read must
// leave behind.
ReadResult readInto(Doc& doc, const QByteArray& data, int size = -1)
{
    ReadResult r;
    const int before = doc.nodes.size();
    ParserTvm parser(&doc.scene);
    r.ok = parser.readData(data.constData(), size < 0 ? data.size() : size, r.out, doc.nodes);
    expectConsistent(r.ok, r.out, doc, before);
    return r;
}

}  // namespace

TEST(ParserTvmDamage, SampleHasTheExpectedLayout)
{
    Sample s;
    ASSERT_EQ(s.binary.size(), Sample::kGroupsAt + 3 * 6);
    EXPECT_EQ(s.binary.at(Sample::kRecordEnds[2]), 'm');
    Doc doc;
    ReadResult r = readInto(doc, s.text);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.out.size(), 3);
    for (int i = 0; i < 3; ++i)
        expectSameShape(Shape::of(*r.out[i]), s.shapes[i]);
    EXPECT_EQ(r.out[0]->rootGroup(), r.out[1]->rootGroup());
    EXPECT_TRUE(r.out[2]->isHole());
}

TEST(ParserTvmDamage, BinaryCutAtEveryByteGivesOnlyCompleteRecords)
{
    QuietLogs quiet;
    Sample s;
    for (int k = 0; k < s.binary.size(); ++k) {
        SCOPED_TRACE(k);
        Doc doc;
        ReadResult r = readInto(doc, s.binary, k);
        int complete = 0;
        for (int end : Sample::kRecordEnds)
            complete += (k >= end) ? 1 : 0;
        ASSERT_EQ(r.ok, complete > 0);
        ASSERT_EQ(r.out.size(), complete);
        for (int i = 0; i < complete; ++i)
            expectSameShape(Shape::of(*r.out[i]), s.shapes[i]);
        if (!r.ok)
            continue;
        if (k < Sample::kGroupsAt) {
            // No usable group section: one group of all models.
            ASSERT_EQ(doc.nodes.size(), 1);
            EXPECT_EQ(doc.nodes.first()->models(), r.out);
        } else {
            // Only whole group records are decoded.
            EXPECT_EQ(doc.nodes.size(), k >= Sample::kGroupsAt + 6 ? 1 : 0);
        }
    }
}

TEST(ParserTvmDamage, TextCutAtEveryByteNeverGoesWrong)
{
    QuietLogs quiet;
    Sample s;
    for (int k = 0; k < s.text.size(); ++k) {
        SCOPED_TRACE(k);
        Doc doc;
        ReadResult r = readInto(doc, s.text, k);
        ASSERT_LE(r.out.size(), 3);
        // Records before the one that was cut are read exactly.
        for (int i = 0; i + 1 < r.out.size(); ++i)
            expectSameShape(Shape::of(*r.out[i]), s.shapes[i]);
    }
}

TEST(ParserTvmDamage, BadCountsAndIndices)
{
    QuietLogs quiet;
    struct Case {
        const char* what;
        int offset;
        qint32 value;
        int models;  // -1: any result, as long as it is consistent
    };
    // Record r starts at 84, 272, 652; its vertex count is at +36, its face
    // count at +40, its face indices after 44 + 24 V bytes.
    const Case cases[] = {
        {"model count 0", 80, 0, 0},
        {"model count negative", 80, -7, 0},
        {"model count larger than the file", 80, INT_MAX, 3},
        {"model count smaller than the file", 80, 2, 2},
        {"first vertex count huge", 120, INT_MAX, 0},
        {"first vertex count just too large", 120, 5, 0},
        {"second vertex count huge", 308, INT_MAX, 1},
        {"first face count huge", 124, INT_MAX, 0},
        {"first face count negative", 124, -1, 0},
        {"first face count past the end", 124, 70, 0},
        {"face index equal to the vertex count", 224, 4, 0},
        {"face index negative", 268, -1, 0},
        {"face index huge", 228, INT_MIN, 0},
        {"second record's face index out of range", 508, 8, 1},
        {"third record's face index out of range", 652 + 44 + 96 + 8, 99, 2},
        {"first vertex count negative", 120, -1, -1},
        {"second vertex count zero", 308, 0, -1},
    };
    Sample s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray data = s.binary;
        putI32(data, c.offset, c.value);
        Doc doc;
        ReadResult r = readInto(doc, data);
        if (c.models < 0)
            continue;
        EXPECT_EQ(r.ok, c.models > 0);
        ASSERT_EQ(r.out.size(), c.models);
        for (int i = 0; i < c.models; ++i)
            expectSameShape(Shape::of(*r.out[i]), s.shapes[i]);
    }
}

TEST(ParserTvmDamage, TextWithBadCountsAndIndices)
{
    QuietLogs quiet;
    const struct {
        const char* text;
        int models;
    } cases[] = {
        {"", 0},
        {"   \n", 0},
        {"0\n", 0},
        {"-3\n", 0},
        {"x\n", 0},
        {"99999999999999999999\n", 0},
        {"1\n0 1 1 1 1\n2147483647 1\n0 0 0\n", 0},
        {"1\n0 1 1 1 1\n3 2147483647\n0 0 0\n1 0 0\n0 1 0\n0 1 2\n", 0},
        {"1\n0 1 1 1 1\n3 -1\n0 0 0\n1 0 0\n0 1 0\n", 0},
        {"1\n0 1 1 1 1\n3 1\n0 0 0\n1 0 0\n0 1 0\n0 1 3\n", 0},
        {"1\n0 1 1 1 1\n3 1\n0 0 0\n1 0 0\n0 1 0\n0 -1 2\n", 0},
        {"1\n0 1 1 1 1\n3 1\n0 0 0\n1,5 0 0\n0 1 0\n0 1 2\n", 0},
        {"1\n0 1 1 1 1\n3 1\n0 0 0\n+-1 0 0\n0 1 0\n0 1 2\n", 0},
        {"2\n0 1 1 1 1\n3 1\n0 0 0\n1 0 0\n0 1 0\n0 1 2\n1 1 1 1 1\n3 1\n0 0", 1},
        {"5\n0 1 1 1 1\n3 1\n0 0 0\n1 0 0\n0 1 0\n0 1 2", 1},
        // A triangle with a corner used twice is left out, not the model.
        {"1\n0 1 1 1 1\n3 2\n0 0 0\n1 0 0\n0 1 0\n0 1 1\n0 1 2", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Doc doc;
        ReadResult r = readInto(doc, QByteArray(c.text));
        EXPECT_EQ(r.ok, c.models > 0);
        EXPECT_EQ(r.out.size(), c.models);
    }
}

TEST(ParserTvmDamage, BrokenGroupCodes)
{
    QuietLogs quiet;
    // One tetrahedron with id 5, then the given group records.
    auto file = [](const Bytes& groups) {
        Bytes b;
        b.raw(header()).i32(1).i32(0).f64(1).f64(1).f64(1).f64(1).i32(4).i32(1);
        b.f64(0).f64(0).f64(0).f64(1).f64(0).f64(0).f64(0).f64(1).f64(0).f64(0).f64(0).f64(1);
        b.i32(0).i32(1).i32(2).raw("m").i32(5);
        return b.data + groups.data;
    };

    {
        SCOPED_TRACE("one model named by two groups");
        Bytes g;
        g.group('T', 'G', 0).group('O', 'M', 5).group('T', 'G', 1).group('O', 'M', 5);
        Doc doc;
        ReadResult r = readInto(doc, file(g));
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(doc.nodes.size(), 2);
        EXPECT_TRUE(doc.nodes[0]->models().isEmpty());
        EXPECT_EQ(doc.nodes[1]->models(), r.out);
    }
    {
        SCOPED_TRACE("items without an open group, unknown letters, a cut record");
        Bytes g;
        g.group('R', 'M', 5).group('N', 'G', 3).group('X', 'Q', 7).group('L', 'M', 5);
        g.raw(QByteArray("TG\x01", 3));
        Doc doc;
        ReadResult r = readInto(doc, file(g));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(doc.nodes.size(), 1);
    }
    for (qint32 id : {-1, INT_MIN, INT_MAX, INT_MAX / 2}) {
        SCOPED_TRACE("a group id no program wrote: the code is not used");
        Bytes g;
        g.group('T', 'G', 0).group('O', 'G', id).group('O', 'M', 5);
        Doc doc;
        doc.node(7);
        ReadResult r = readInto(doc, file(g));
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(doc.nodes.size(), 2);
        EXPECT_EQ(doc.nodes[1]->id, 8);
        EXPECT_EQ(doc.nodes[1]->models(), r.out);
    }
    {
        SCOPED_TRACE("ids of models that were not saved, deep nesting");
        Bytes g;
        g.group('T', 'G', 0);
        for (int depth = 0; depth < 200; ++depth)
            g.group('L', 'G', depth + 1);
        g.group('R', 'M', 77).group('R', 'M', 5);
        Doc doc;
        ReadResult r = readInto(doc, file(g));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(doc.nodes.size(), 201);
    }
}

TEST(ParserTvmDamage, NoiseAndMutations)
{
    QuietLogs quiet;
    Sample s;
    std::mt19937 rng(20240611);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    for (int round = 0; round < 3000; ++round) {
        QByteArray data;
        switch (round % 4) {
        case 0:  // noise, half of it in the binary form
            data.resize(pick(0, 400));
            for (char& c : data)
                c = char(pick(0, 255));
            if (!data.isEmpty() && round % 8 == 0)
                data[0] = 'E';
            break;
        case 1:  // a real file with bytes changed
            data = s.binary;
            for (int n = pick(1, 8); n > 0; --n)
                data[pick(0, data.size() - 1)] = char(pick(0, 255));
            break;
        case 2:  // a real text file with characters changed
            data = s.text;
            for (int n = pick(1, 4); n > 0; --n)
                data[pick(0, data.size() - 1)] = "0123456789 -+.eE\nnmx"[pick(0, 19)];
            break;
        default:  // small counts and indices as text
            data = QByteArray::number(pick(-1, 3));
            for (int n = pick(0, 60); n > 0; --n)
                data += ' ' + QByteArray::number(pick(-2, 6));
            break;
        }
        SCOPED_TRACE(round);
        Doc doc;
        readInto(doc, data);
        if (testing::Test::HasFatalFailure())
            return;
    }
}

// A project file larger than the mesh files' budget is refused on its size,
// as a mesh file is, before its bytes are taken: a sparse file far over a
// small budget reads as too large, not as damaged after it was read whole.
TEST(ParserTvmDamage, FileOverTheBudgetIsRefusedOnItsSize)
{
    const QString path
        = QDir(TestPaths::freshDir(QStringLiteral("tvm-budget"))).filePath(QStringLiteral("huge.tvm"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(::ftruncate(file.handle(), qint64(64) << 20), 0);
    }
    MeshFileReader::setByteBudget(std::size_t(1) << 20);
    Doc doc;
    QList<Model3D*> out;
    ParserTvm parser(&doc.scene);
    const bool ok = parser.read(path, out, doc.nodes);
    MeshFileReader::setByteBudget(0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(parser.problem, ReadProblem::TooLarge);
    EXPECT_TRUE(out.isEmpty());
    QFile::remove(path);
}
