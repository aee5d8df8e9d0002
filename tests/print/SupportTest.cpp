// The support generator: which models get poles, the written file, the
// bounded cell width, progress, and what a failed or stopped run leaves.

#include "app/print/Config.h"
#include "app/print/Setting.h"
#include "app/print/Support.h"
#include "common/OMesh.h"
#include "common/meshfile/StlReader.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/StlBoxes.h"
#include "tests/support/StlSphere.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtEndian>

#include <cmath>
#include <cstring>

using namespace ZEL;

namespace {

struct Facet {
    float normal[3];
    float corner[3][3];
};

class SupportRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        Config::instance();
        Config::initSettings();
        dir = TestPaths::freshDir("support");
        support.inputPath = dir + "/for_support_tmp.stl";
        support.outputPath = dir + "/s.stl";
    }
    void TearDown() override { delete Config::instance(); }

    static void set(const char* key, bool v) { Config::getSetting(key)->setBool(v); }

    void box(float x0, float y0, float z0, float x1, float y1, float z1)
    {
        ASSERT_TRUE(TestStl::writeBox(support.inputPath.toStdString(), x0, y0, z0, x1, y1, z1));
    }
    void floatingPlate() { box(-10, -10, 20, 10, 10, 22); }

    QByteArray output() const
    {
        QFile f(support.outputPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static std::vector<Facet> facets(const QByteArray& data)
    {
        std::vector<Facet> out;
        for (int at = 84; at + 50 <= data.size(); at += 50) {
            Facet f;
            std::memcpy(&f, data.constData() + at, 48);
            out.push_back(f);
        }
        return out;
    }

    // Pole count of a file written with division 8 and the base on.
    static int poles(const QByteArray& data) { return (int(data.size()) - 84 - 16 * 50) / (50 * 64); }

    QString dir;
    Support support;
};

TEST_F(SupportRun, CubeOnTheBedGetsOnlyTheBase)
{
    box(-10, -10, 0, 10, 10, 20);
    ASSERT_TRUE(support.generate()) << support.message().toStdString();
    QByteArray data = output();
    ASSERT_EQ(data.size(), 884);
    EXPECT_EQ(data.left(80), QByteArray(80, '-'));
    EXPECT_EQ(qFromLittleEndian<quint32>(data.constData() + 80), 16u);
    // The slab covers the model's rectangle, 1.25 mm high.
    for (const Facet& f : facets(data))
        for (const auto& c : f.corner) {
            EXPECT_LE(std::fabs(c[0]), 10.0f);
            EXPECT_GE(c[2], 0.0f);
            EXPECT_LE(c[2], 1.25f);
        }

    set("opt_generate_base", false);
    ASSERT_TRUE(support.generate());
    EXPECT_EQ(output().size(), 84);
}

TEST_F(SupportRun, FloatingPlateGetsThinnedPoles)
{
    floatingPlate();
    ASSERT_TRUE(support.generate()) << support.message().toStdString();
    const QByteArray data = output();
    const int P = poles(data);
    ASSERT_GT(P, 0);
    EXPECT_EQ(data.size(), 84 + 50 * (64 * P + 16));
    EXPECT_EQ(data.left(80), QByteArray(80, '-'));
    EXPECT_EQ(qFromLittleEndian<quint32>(data.constData() + 80), quint32(64 * P + 16));

    // The tip of each shaft (first corner of its first top-cap facet) is one
    // layer above its top cell; no two tips are closer than 7.5 mm.
    const std::vector<Facet> all = facets(data);
    std::vector<std::array<float, 3>> tips;
    for (int i = 0; i < P; ++i) {
        const Facet& cap = all[size_t(i) * 64 + 3];
        EXPECT_EQ(cap.normal[2], 1.0f);
        tips.push_back({cap.corner[0][0], cap.corner[0][1], cap.corner[0][2]});
        EXPECT_NEAR(cap.corner[0][2], 20.25f, 1e-4);  // underside cell 80, one layer up
    }
    for (size_t i = 0; i < tips.size(); ++i)
        for (size_t j = i + 1; j < tips.size(); ++j) {
            const float dx = tips[i][0] - tips[j][0], dy = tips[i][1] - tips[j][1];
            EXPECT_GE(std::sqrt(dx * dx + dy * dy), 7.5f - 1e-4f);
        }
}

TEST_F(SupportRun, StraightPolesWithoutOptimisation)
{
    floatingPlate();
    set("opt_step_1", false);
    set("opt_step_2", false);
    set("opt_generate_base", false);
    QSignalSpy steps(&support, &Support::signal_init);
    QSignalSpy positions(&support, &Support::signal_set_pos);
    QSignalSpy finished(&support, &Support::signal_finish);
    ASSERT_TRUE(support.generate());
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps.at(0).at(1).toString(), "Init_VoxelMap");
    EXPECT_EQ(steps.at(0).at(0).toInt(), 12);
    EXPECT_EQ(steps.at(1).at(1).toString(), "Init_Overhang_Voxels");
    EXPECT_EQ(finished.size(), 2);
    EXPECT_GE(positions.size(), 2);

    const std::vector<Facet> all = facets(output());
    ASSERT_EQ(all.size() % 64, 0u);
    for (size_t i = 0; i < all.size(); i += 64) {
        // Shaft bottom cap: centre on the bed, a 20 mm pole drawn 1.5 times
        // as thick as the 0.75 mm setting.
        const Facet& bottom = all[i];
        EXPECT_EQ(bottom.corner[0][2], 0.0f);
        const float dx = bottom.corner[1][0] - bottom.corner[0][0];
        const float dy = bottom.corner[1][1] - bottom.corner[0][1];
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 1.125f, 1e-4);
        // The foot segment below the knee is one layer high, flat.
        const Facet& footTop = all[i + 32 + 3];
        EXPECT_NEAR(footTop.corner[0][2], 0.25f, 1e-6);
    }
}

// Two plates side by side, the second's underside five layers below the
// first's: the second's poles can hang on the first's as branches. A
// negative optimisation height lets no pole take a branch, so the file is
// the one without the umbels step; a height of under one layer still
// bundles them.
TEST_F(SupportRun, ANegativeOptimisationHeightBundlesNoPoles)
{
    ASSERT_TRUE(TestStl::writeBoxes(support.inputPath.toStdString(),
                                    {{-3, -1, 20, -1, 1, 21}, {1, -1, 18.75f, 3, 1, 19.75f}}));
    Config::getSetting("opt_len_naive")->setFloat(0);
    set("opt_step_2", false);
    set("opt_step_1", false);
    ASSERT_TRUE(support.generate()) << support.message().toStdString();
    const QByteArray straight = output();
    set("opt_step_1", true);
    for (const float height : {-1.0f, -7.5f}) {
        SCOPED_TRACE(height);
        Config::getSetting("opt_height")->setFloat(height);
        ASSERT_TRUE(support.generate());
        EXPECT_EQ(output(), straight);
    }
    Config::getSetting("opt_height")->setFloat(0.1f);
    ASSERT_TRUE(support.generate());
    EXPECT_EQ(output().size(), straight.size());
    EXPECT_NE(output(), straight);
}

TEST_F(SupportRun, EveryStepReportsEachOfItsPositions)
{
    // A plate big enough for a few hundred units of (trunk, cell) pairs.
    box(-20, -20, 20, 20, 20, 22);
    struct Step {
        QString key;
        int number;
        std::vector<int> positions;
        bool finished = false;
    };
    std::vector<Step> steps;
    QObject::connect(&support, &Support::signal_init,
                     [&](int number, const QString& key) { steps.push_back({key, number, {}}); });
    QObject::connect(&support, &Support::signal_set_pos, [&](int data) {
        ASSERT_FALSE(steps.empty());
        steps.back().positions.push_back(data);
    });
    QObject::connect(&support, &Support::signal_finish, [&] {
        ASSERT_FALSE(steps.empty());
        steps.back().finished = true;
    });
    ASSERT_TRUE(support.generate());

    ASSERT_EQ(steps.size(), 4u);
    const char* keys[] = {"Init_VoxelMap", "Init_Overhang_Voxels", "Umbles_Optimization",
                          "Nearest_Base_Optimization"};
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(steps[i].key, keys[i]);
        EXPECT_TRUE(steps[i].finished);
    }
    // 12 faces: only face 0 is a multiple of 500.
    EXPECT_EQ(steps[0].positions, std::vector<int> {0});
    // Every 500th cell examined, none left out.
    const Step& cells = steps[1];
    ASSERT_FALSE(cells.positions.empty());
    for (size_t i = 0; i < cells.positions.size(); ++i)
        EXPECT_EQ(cells.positions[i], int(i) * 500);
    EXPECT_LT(cells.positions.back(), cells.number);
    // One position per round, from 0, until no pole is left to bundle.
    const Step& rounds = steps[2];
    ASSERT_FALSE(rounds.positions.empty());
    ASSERT_LE(rounds.positions.size(), size_t(rounds.number));
    for (size_t r = 0; r < rounds.positions.size(); ++r)
        EXPECT_EQ(rounds.positions[r], int(r));
    // Every unit of 500 pairs, a few hundred of them here.
    const Step& pairs = steps[3];
    ASSERT_GT(pairs.number, 200);
    ASSERT_GE(pairs.positions.size(), size_t(pairs.number));
    ASSERT_LE(pairs.positions.size(), size_t(pairs.number) + 1);
    for (size_t i = 0; i < pairs.positions.size(); ++i)
        EXPECT_EQ(pairs.positions[i], int(i));
}

TEST_F(SupportRun, CellWidthFollowsTheAngleWithinBounds)
{
    box(-2, -2, 0, 2, 2, 2);
    struct Case {
        float angle;
        double width;
    };
    for (const Case c : {Case{45, 0.25}, Case{0, 0.25}, Case{1, Support::minCellWidth},
                         Case{90, Support::maxCellWidth}, Case{120, 0.25}, Case{60, 0.25 * std::sqrt(3.0)}}) {
        SCOPED_TRACE(c.angle);
        Config::getSetting("support_angle")->setFloat(c.angle);
        ASSERT_TRUE(support.generate());
        EXPECT_NEAR(support.cellWidth(), c.width, 1e-9);
    }
}

TEST_F(SupportRun, BadInputOrStopWritesNothing)
{
    struct Case {
        const char* name;
        QByteArray content;  // null: no file at all
        QString other;       // else: this in place of the file
    };
    QByteArray empty(80, ' ');
    empty.append(4, '\0');
    QList<Case> cases = {
        {"missing", QByteArray(), QString()},
        {"empty stl", empty, QString()},
        {"garbage", QByteArray("this is not a mesh\n"), QString()},
    };
    // Not waited on nor read without end.
    const auto others = nonRegularFiles(TestPaths::freshDir(), QStringLiteral("stl"));
    for (const auto& other : others)
        cases.append({"not a regular file", QByteArray(), other.second});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + c.other.toStdString());
        QFile::remove(support.inputPath);
        QDir(support.inputPath).removeRecursively();
        if (!c.other.isEmpty())
            ASSERT_TRUE(QFile::rename(c.other, support.inputPath));
        if (!c.content.isNull()) {
            QFile f(support.inputPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        // A result of an earlier run must not survive a failed one.
        QFile stale(support.outputPath);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("old");
        stale.close();
        EXPECT_FALSE(support.generate());
        EXPECT_FALSE(support.message().isEmpty());
        EXPECT_FALSE(QFile::exists(support.outputPath));
    }
    QDir(support.inputPath).removeRecursively();

    floatingPlate();
    support.abort();
    EXPECT_FALSE(support.generate());
    EXPECT_FALSE(QFile::exists(support.outputPath));
    support.clearAbort();
    EXPECT_TRUE(support.generate());
}

// Poles of a model floating beside the bed centre: they stand under it, and
// the file reads back as one mesh of closed parts that never share a point
// (branch feet meeting on one trunk used to make corners that the reader
// had to split off).
TEST_F(SupportRun, FloatingSphereGetsPolesUnderItThatReadBackWhole)
{
    ASSERT_TRUE(TestStl::writeSphere(support.inputPath.toStdString(), -61, 25, 25, 10));
    struct Case {
        const char* what;
        bool umbels, nearestBase, base;
    };
    const Case cases[] = {
        {"all steps", true, true, true},
        {"umbels only", true, false, false},
        {"straight poles on a base", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set("opt_step_1", c.umbels);
        set("opt_step_2", c.nearestBase);
        set("opt_generate_base", c.base);
        ASSERT_TRUE(support.generate()) << support.message().toStdString();
        const QByteArray data = output();
        const std::vector<Facet> all = facets(data);
        ASSERT_GT(all.size(), 64u);

        // Under the sphere: from the bed up to its underside at z = 15.
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (const Facet& f : all)
            for (const auto& corner : f.corner)
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], corner[k]);
                    hi[k] = std::max(hi[k], corner[k]);
                }
        EXPECT_GE(lo[0], -72.0f);
        EXPECT_LE(hi[0], -50.0f);
        EXPECT_GE(lo[1], 14.0f);
        EXPECT_LE(hi[1], 36.0f);
        EXPECT_GE(lo[2], 0.0f);
        EXPECT_LT(lo[2], 0.01f);
        EXPECT_LT(hi[2], 20.0f);
        EXPECT_GT(hi[2], 15.0f);

        // Every facet is kept as a face of the mesh on shared corners.
        OMesh mesh;
        mesh.request_face_status();
        ASSERT_EQ(StlReader::read(reinterpret_cast<const unsigned char*>(data.constData()),
                                  size_t(data.size()), mesh),
                  StlReader::Read);
        EXPECT_EQ(mesh.n_faces(), all.size());
        size_t splitOff = 0;
        for (const auto face : mesh.faces())
            splitOff += mesh.status(face).fixed_nonmanifold() ? 1 : 0;
        EXPECT_EQ(splitOff, 0u);
    }
}

TEST(SupportScratch, FilesLiveInAUserFolder)
{
    const QString dir = Support::scratchDir();
    EXPECT_TRUE(dir.endsWith("/support/"));
    EXPECT_TRUE(dir.startsWith(TestPaths::home())) << dir.toStdString();
    EXPECT_EQ(Support::defaultInputPath(), dir + "for_support_tmp.stl");
    EXPECT_EQ(Support::defaultOutputPath(), dir + "s.stl");

    Config::instance();
    Config::initSettings();
    EXPECT_TRUE(Config::saveSupportConfig(dir + "configs.txt"));
    QFile f(dir + "configs.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("45.000000\n7.500000\n15.000000\n7.500000\n1\n1\n1\n"));
    delete Config::instance();
}

}  // namespace
