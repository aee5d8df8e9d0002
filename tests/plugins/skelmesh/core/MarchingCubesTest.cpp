#include "plugins/skelmesh/core/MarchingCubes.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace ZEL::BMesh;

namespace {

// Corner p of a cube at (p & 1 ^ (p >> 1) & 1, (p >> 1) & 1, p >> 2): the
// tables' corner order 0 (0,0,0), 1 (1,0,0), 2 (1,1,0), 3 (0,1,0), then the
// same at z = 1.
constexpr int kCornerOffset[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                     {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

struct Grid {
    int n;
    std::vector<float> data;
    explicit Grid(int size, float fill) : n(size), data(size_t(size * size * size), fill) {}
    float& at(int i, int j, int k) { return data[size_t(i + n * (j + n * k))]; }
};

// Runs `cubes` on the grid with its printing captured; the captured text is
// returned in `printed`. A loop of many small runs passes one polygoniser,
// whose buffers every run empties and reuses, rather than allocating the
// initial buffers for each.
const MarchingCubes& extract(MarchingCubes& cubes, const Grid& grid, std::string& printed)
{
    const double origin[3] = {0, 0, 0};
    LogCapture capture("tarvo.skelmesh.surface.debug=true");
    cubes.run(grid.data.data(), grid.n, grid.n, grid.n, origin, 1.0);
    printed = capture.text();
    return cubes;
}

MarchingCubes extract(const Grid& grid, std::string& printed)
{
    MarchingCubes cubes;
    extract(cubes, grid, printed);
    return cubes;
}

// What the surface is made of, for checks.
struct Shape {
    std::string fault;      // empty when closed, manifold and outward
    int components = 0;     // connected pieces of surface
};

// Closed: every directed edge once, its opposite once. Manifold: the link of
// every vertex is one cycle. Outward (where no piece can be a cavity's
// wall): every piece encloses a negative signed volume in the polygoniser's
// winding (clockwise seen from outside).
Shape inspect(const MarchingCubes& cubes, bool outward = true)
{
    Shape shape;
    const auto& t = cubes.triangles;
    const size_t nt = cubes.triangleCount();
    if (nt == 0)
        return shape;
    std::map<std::pair<int, int>, int> directed;
    std::vector<std::map<int, int>> link(cubes.vertexCount());
    for (size_t f = 0; f < nt; ++f)
        for (int e = 0; e < 3; ++e) {
            const int a = t[3 * f + e], b = t[3 * f + (e + 1) % 3], c = t[3 * f + (e + 2) % 3];
            if (a < 0 || b < 0 || c < 0 || a == b) {
                shape.fault = "missing or repeated vertex in triangle " + std::to_string(f);
                return shape;
            }
            if (++directed[{a, b}] > 1) {
                shape.fault = "edge used twice in one direction";
                return shape;
            }
            link[size_t(a)][b] = c;
        }
    for (const auto& entry : directed)
        if (!directed.count({entry.first.second, entry.first.first})) {
            shape.fault = "open edge";
            return shape;
        }
    for (size_t v = 0; v < link.size(); ++v) {
        if (link[v].empty())
            continue;
        int steps = 0;
        const int start = link[v].begin()->first;
        int cur = start;
        do {
            const auto next = link[v].find(cur);
            if (next == link[v].end())
                break;
            cur = next->second;
            ++steps;
        } while (cur != start && steps <= int(link[v].size()));
        if (cur != start || steps != int(link[v].size())) {
            shape.fault = "non-manifold vertex " + std::to_string(v);
            return shape;
        }
    }
    // Pieces by shared vertices, and their signed volumes.
    std::vector<int> parent(cubes.vertexCount());
    std::iota(parent.begin(), parent.end(), 0);
    std::function<int(int)> root = [&](int v) { return parent[v] == v ? v : parent[v] = root(parent[v]); };
    for (size_t f = 0; f < nt; ++f) {
        parent[root(t[3 * f])] = root(t[3 * f + 1]);
        parent[root(t[3 * f + 1])] = root(t[3 * f + 2]);
    }
    std::map<int, double> volume;
    const auto& p = cubes.vertices;
    for (size_t f = 0; f < nt; ++f) {
        const float* a = &p[3 * size_t(t[3 * f])];
        const float* b = &p[3 * size_t(t[3 * f + 1])];
        const float* c = &p[3 * size_t(t[3 * f + 2])];
        const double cx = double(b[1]) * c[2] - double(b[2]) * c[1];
        const double cy = double(b[2]) * c[0] - double(b[0]) * c[2];
        const double cz = double(b[0]) * c[1] - double(b[1]) * c[0];
        volume[root(t[3 * f])] += (a[0] * cx + a[1] * cy + a[2] * cz) / 6.0;
    }
    shape.components = int(volume.size());
    for (const auto& piece : volume)
        if (outward && !(piece.second < 0.0))
            shape.fault = "a piece is not oriented outward";
    return shape;
}

bool printedTrouble(const std::string& printed)
{
    for (const char* word : {"invalid", "Invalid", "Impossible"})
        if (printed.find(word) != std::string::npos)
            return true;
    return false;
}

// A 4 x 4 x 4 grid, negative on its border, whose centre cube has the
// configuration `index` with corner magnitudes from `magnitude`.
template <class Magnitude>
Grid centreCube(int index, Magnitude&& magnitude, float cube[8])
{
    Grid grid(4, 0.0f);
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                grid.at(i, j, k) = -magnitude();
    for (int p = 0; p < 8; ++p) {
        const float m = magnitude();
        cube[p] = (index >> p) & 1 ? m : -m;
        grid.at(1 + kCornerOffset[p][0], 1 + kCornerOffset[p][1], 1 + kCornerOffset[p][2]) = cube[p];
    }
    return grid;
}

// Whether a tiling keeps every triangle edge that lies in a cube face on
// the face's contour (used by one triangle only): a sheet inside a face
// would meet the neighbouring cube's.
bool noSheetInAFace(const MarchingCubes::CubeTiling& t)
{
    static const std::set<int> faces[6] = {{0, 4, 8, 9}, {1, 5, 9, 10}, {2, 6, 10, 11},
                                           {3, 7, 8, 11}, {0, 1, 2, 3}, {4, 5, 6, 7}};
    std::map<std::pair<int, int>, int> uses;
    for (int e = 0; e < 3 * t.triangleCount; ++e) {
        const int a = t.edges[e], b = t.edges[e - e % 3 + (e + 1) % 3];
        ++uses[{std::min(a, b), std::max(a, b)}];
    }
    for (const auto& [edge, count] : uses)
        for (const auto& face : faces)
            if (face.count(edge.first) && face.count(edge.second) && count != 1)
                return false;
    return true;
}

MarchingCubes::Tiling tilingOf(const float cube[8])
{
    float v[8];
    for (int p = 0; p < 8; ++p)
        v[p] = MarchingCubes::cornerValue(cube[p]);
    return MarchingCubes::tileCube(v).tiling;
}

}  // namespace

TEST(MarchingCubes, EveryCubeConfigurationAndSubCaseClosesWithItsNeighbours)
{
    // Each of the 256 configurations sits in the centre of a small grid with
    // random magnitudes at every sample, so the face and interior tests take
    // both ways; equal magnitudes put every ambiguous face's saddle exactly
    // on the level, where both cubes sharing the face must still agree.
    std::mt19937 random(33);
    std::uniform_real_distribution<float> exponent(-2.0f, 0.5f);
    auto logUniform = [&] { return std::pow(10.0f, exponent(random)); };
    auto one = [] { return 1.0f; };
    std::set<MarchingCubes::Tiling> seen;
    MarchingCubes cubes;
    for (int index = 1; index < 255; ++index) {
        for (int draw = 0; draw < 80; ++draw) {
            float cube[8];
            const Grid grid = draw == 0 ? centreCube(index, one, cube) : centreCube(index, logUniform, cube);
            float v[8];
            for (int p = 0; p < 8; ++p)
                v[p] = MarchingCubes::cornerValue(cube[p]);
            const MarchingCubes::CubeTiling tiling = MarchingCubes::tileCube(v);
            seen.insert(tiling.tiling);
            ASSERT_TRUE(noSheetInAFace(tiling)) << "configuration " << index << " tiling " << tiling.tiling;
            std::string printed;
            const Shape shape = inspect(extract(cubes, grid, printed));
            ASSERT_EQ(shape.fault, "") << "configuration " << index << " draw " << draw;
            ASSERT_GT(shape.components, 0) << index;
            ASSERT_FALSE(printedTrouble(printed)) << printed;
        }
    }
    // The interior test from a reference edge (cases 6, 7, 12 and 13) asks
    // for the tunnel only with extreme value ratios: this cube takes 6.1.2;
    // the next asks for 7.4.2, whose tunnel cannot be built without a sheet
    // in a face, and gets 7.4.1. 12.1.2 never came up in ten million random
    // cubes, and 13.5.2 is never used, like 7.4.2.
    struct Rare {
        float cube[8];
        MarchingCubes::Tiling tiling;
    };
    const Rare rare[] = {
        {{0.833f, -0.001f, 0.006f, 0.007f, 2.991f, 0.003f, -0.018f, -3.297f}, MarchingCubes::T6_1_2},
        {{-0.012f, 0.002f, -0.135f, 0.81f, 1.438f, -0.045f, -0.079f, -0.359f}, MarchingCubes::T7_4_1}};
    for (const Rare& r : rare) {
        ASSERT_EQ(tilingOf(r.cube), r.tiling);
        seen.insert(r.tiling);
        Grid grid(4, -1.0f);
        for (int p = 0; p < 8; ++p)
            grid.at(1 + kCornerOffset[p][0], 1 + kCornerOffset[p][1], 1 + kCornerOffset[p][2]) = r.cube[p];
        std::string printed;
        EXPECT_EQ(inspect(extract(grid, printed)).fault, "") << r.tiling;
    }
    const std::set<MarchingCubes::Tiling> unused = {MarchingCubes::T7_4_2, MarchingCubes::T12_1_2,
                                                    MarchingCubes::T13_5_2};
    for (int t = MarchingCubes::T1; t < MarchingCubes::TilingCount; ++t) {
        if (!unused.count(MarchingCubes::Tiling(t))) {
            EXPECT_TRUE(seen.count(MarchingCubes::Tiling(t))) << "tiling " << t << " never taken";
        }
    }
}

TEST(MarchingCubes, RandomGridsWithTiesAndTinyValuesAreClosed)
{
    // Few distinct values make saddles exactly on the level common, on the
    // faces and inside the cubes, where neighbouring tunnels meet; values
    // near zero are lifted to the smallest positive value on both sides.
    std::mt19937 random(5);
    const std::vector<float> signs = {-1.0f, 1.0f};
    const std::vector<float> mixed = {-2.0f, -1.0f, -1e-9f, 0.0f, 1.0f, 2.0f};
    for (int round = 0; round < 200; ++round) {
        const std::vector<float>& values = round % 2 ? mixed : signs;
        std::uniform_int_distribution<size_t> pick(0, values.size() - 1);
        Grid grid(8, -1.0f);
        for (int k = 1; k < 7; ++k)
            for (int j = 1; j < 7; ++j)
                for (int i = 1; i < 7; ++i)
                    grid.at(i, j, k) = values[pick(random)];
        std::string printed;
        // Random grids may hold cavities, whose walls face inward.
        const Shape shape = inspect(extract(grid, printed), false);
        EXPECT_EQ(shape.fault, "") << round;
        EXPECT_FALSE(printedTrouble(printed)) << printed;
    }
}

TEST(MarchingCubes, InteriorTestOfCaseFourJoinsDiagonalCornersOnlyThroughAPositiveCentre)
{
    // Corners 0 and 6 positive, the rest negative. The trilinear value at the
    // cube's centre is the mean of the corners: positive joins the two
    // corners by a tube (one piece of surface), negative leaves two caps.
    struct Row {
        float positive, negative;
        MarchingCubes::Tiling tiling;
        int pieces;
    };
    const Row rows[] = {{1.0f, -0.1f, MarchingCubes::T4_1_2, 1}, {0.1f, -1.0f, MarchingCubes::T4_1_1, 2},
                        {0.6f, -0.15f, MarchingCubes::T4_1_2, 1}, {0.3f, -0.15f, MarchingCubes::T4_1_1, 2}};
    for (const Row& row : rows) {
        Grid grid(4, -1.0f);
        float cube[8];
        for (int p = 0; p < 8; ++p) {
            cube[p] = (p == 0 || p == 6) ? row.positive : row.negative;
            grid.at(1 + kCornerOffset[p][0], 1 + kCornerOffset[p][1], 1 + kCornerOffset[p][2]) = cube[p];
        }
        EXPECT_EQ(tilingOf(cube), row.tiling) << row.positive;
        std::string printed;
        const Shape shape = inspect(extract(grid, printed));
        EXPECT_EQ(shape.fault, "");
        EXPECT_EQ(shape.components, row.pieces) << row.positive;
    }
}

TEST(MarchingCubes, CaseThirteenSubCasesFollowTheFaceSaddles)
{
    // Corners 0, 2, 5 and 7 positive: every face is ambiguous. The number of
    // faces whose positive corners are joined (saddle above the level)
    // decides the family: none 13.1, one 13.2, two 13.3, three 13.4 or 13.5,
    // four 13.3 seen from the other side, five 13.2', six 13.1'.
    const int faces[6][4] = {{0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}, {0, 3, 2, 1}, {4, 7, 6, 5}};
    using T = MarchingCubes::Tiling;
    const std::map<int, std::set<T>> family = {
        {0, {T::T13_1}},   {1, {T::T13_2}},   {2, {T::T13_3}},  {3, {T::T13_4, T::T13_5_1, T::T13_5_2}},
        {4, {T::T13_3_}}, {5, {T::T13_2_}}, {6, {T::T13_1_}}};
    std::mt19937 random(13);
    std::uniform_real_distribution<float> exponent(-2.0f, 0.0f);
    auto magnitude = [&] { return std::pow(10.0f, exponent(random)); };
    std::set<T> seen;
    MarchingCubes cubes;
    for (int draw = 0; draw < 20000; ++draw) {
        float cube[8];
        const Grid grid = centreCube(0xA5, magnitude, cube);
        int joined = 0;
        for (const auto& f : faces) {
            const double a = cube[f[0]], b = cube[f[1]], c = cube[f[2]], d = cube[f[3]];
            joined += (a * c - b * d) / (a + c - b - d) > 0.0 ? 1 : 0;
        }
        const T t = tilingOf(cube);
        seen.insert(t);
        ASSERT_TRUE(family.at(joined).count(t)) << joined << " joined faces gave tiling " << t;
        if (draw < 2000) {
            std::string printed;
            ASSERT_EQ(inspect(extract(cubes, grid, printed)).fault, "") << draw;
        }
    }
    // Every family, 13.5 with its interior test's "no tunnel" answer.
    EXPECT_EQ(seen, std::set<T>({T::T13_1, T::T13_1_, T::T13_2, T::T13_2_, T::T13_3, T::T13_3_, T::T13_4,
                                 T::T13_5_1}));
}

TEST(MarchingCubes, ExtraVertexIsTheMeanOfTheCubesEdgeVertices)
{
    // One cube whose tiling uses the vertex inside it: every other vertex of
    // the run lies on one of its crossed edges.
    std::mt19937 random(12);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    int found = 0;
    for (int draw = 0; found < 5 && draw < 100000; ++draw) {
        Grid grid(2, 0.0f);
        float cube[8];
        for (int p = 0; p < 8; ++p)
            cube[p] = grid.at(kCornerOffset[p][0], kCornerOffset[p][1], kCornerOffset[p][2]) = value(random);
        const MarchingCubes::Tiling t = tilingOf(cube);
        if (t != MarchingCubes::T7_3 && t != MarchingCubes::T13_3 && t != MarchingCubes::T10_2 &&
            t != MarchingCubes::T12_2 && t != MarchingCubes::T13_4)
            continue;
        ++found;
        std::string printed;
        const MarchingCubes cubes = extract(grid, printed);
        const size_t n = cubes.vertexCount();
        ASSERT_GE(n, 2u);
        // The extra vertex is made once all edge vertices exist, so it is
        // the one no other vertex follows.
        for (int a = 0; a < 3; ++a) {
            double mean = 0.0;
            for (size_t v = 0; v + 1 < n; ++v)
                mean += cubes.vertices[3 * v + a];
            EXPECT_NEAR(cubes.vertices[3 * (n - 1) + a], mean / double(n - 1), 1e-6) << t;
        }
    }
    EXPECT_EQ(found, 5);
}

namespace {

// A noisy 48^3 grid: it crosses well over 65536 edges.
Grid noisyGrid()
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    Grid grid(48, -1.0f);
    for (float& v : grid.data)
        v = value(random);
    return grid;
}

}  // namespace

TEST(MarchingCubes, RunReportsBufferGrowthAndItsEnd)
{
    const Grid grid = noisyGrid();
    std::string printed;
    const MarchingCubes cubes = extract(grid, printed);
    ASSERT_GT(cubes.vertexCount(), 65536u);
    ASSERT_GT(cubes.triangleCount(), 131072u);
    EXPECT_NE(printed.find("65536 allocated vertices\n"), std::string::npos);
    EXPECT_NE(printed.find("65536 allocated triangles\n131072 allocated triangles\n"), std::string::npos);
    const size_t end = printed.rfind("Marching Cubes end: cpu ");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(printed.find('\n', end), printed.size() - 1);
    EXPECT_FALSE(printedTrouble(printed));
}

// A run stops at the first cube whose triangles would pass its bound: what
// it made up to there is what a whole run makes first, never more than the
// bound, in buffers no larger than the bound; a bound the surface reaches
// exactly lets it end whole.
TEST(MarchingCubes, RunStopsAtItsTriangleBound)
{
    const Grid grid = noisyGrid();
    std::string printed;
    const MarchingCubes whole = extract(grid, printed);
    const size_t made = whole.triangleCount();
    ASSERT_GT(made, 131072u);

    struct Case {
        size_t bound;
        bool ends;
    };
    for (const Case c : {Case{made, true}, Case{made + 1, true}, Case{made - 1, false},
                         Case{100000, false}, Case{1000, false}, Case{0, false}}) {
        SCOPED_TRACE(c.bound);
        MarchingCubes cubes;
        const double origin[3] = {0, 0, 0};
        LogCapture capture("tarvo.skelmesh.surface.debug=true");
        EXPECT_EQ(cubes.run(grid.data.data(), grid.n, grid.n, grid.n, origin, 1.0, c.bound), c.ends);
        const std::string out = capture.text();
        EXPECT_EQ(out.find("Marching Cubes end") != std::string::npos, c.ends) << out;
        if (c.ends) {
            EXPECT_EQ(cubes.triangles, whole.triangles);
            continue;
        }
        EXPECT_LE(cubes.triangleCount(), c.bound);
        // Stopped at the cube that would pass: it has at most 12 triangles.
        EXPECT_GT(cubes.triangleCount() + 12, c.bound);
        EXPECT_LE(cubes.triangles.capacity(), 3 * std::max<size_t>(c.bound, 1));
        EXPECT_TRUE(std::equal(cubes.triangles.begin(), cubes.triangles.end(), whole.triangles.begin()));
    }
}
