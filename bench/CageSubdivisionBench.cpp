// The cage plug-in's surface rebuild: a copy of an all-smooth cage of 480
// quads (a 24 x 20 torus), then N levels of the sharp-edge subdivision,
// against OpenMesh's uniform Catmull-Clark subdivider on the same cage in
// a plain OpenMesh polygon mesh (copy, then N levels), both timed in the
// same iterations. Only time and face counts compare: the vertex rules
// differ, so the positions do too.
//
// Counters: cage_ms, openmesh_ms, ratio (cage / openmesh; target <= 0.6 at
// every level 1..5), faces of each. A second benchmark is the manager's
// rebuild at 3 levels, which an interactive drag pays per step (target:
// under 30 ms).
//
// Warm, in one process: the program as built (Google Benchmark flags).
// Cold: `--fresh [--runs N] [--levels 1,2,3,4,5]` runs each side in a
// process of its own per run, the two sides interleaved, and prints min and
// median time and peak resident growth of each, with the ratios, and the
// median count of page faults in the timed part. A child run is
// `--child cage|openmesh LEVELS` and prints "ms bytes faces faults".

#include "plugins/cagebox/core/CageModelingNode.h"
#include "plugins/cagebox/core/OperationManager.h"
#include "plugins/cagebox/core/QMesh.h"
#include "plugins/cagebox/core/Subdivision.h"

#include <OpenMesh/Core/Mesh/PolyMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Subdivider/Uniform/CatmullClarkT.hh>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using PlainMesh = OpenMesh::PolyMesh_ArrayKernelT<>;

constexpr int kAround = 24;
constexpr int kTube = 20;

ZEL::Vec3 torusPoint(int i, int j)
{
    const double a = 2.0 * M_PI * i / kAround;
    const double b = 2.0 * M_PI * j / kTube;
    const double r = 1.0 + 0.4 * std::cos(b);
    return ZEL::Vec3(r * std::cos(a), r * std::sin(a), 0.4 * std::sin(b));
}

void buildCage(ZEL::QMesh& cage)
{
    cage.clear();
    std::vector<ZEL::QMesh::VertexHandle> v;
    for (int i = 0; i < kAround; ++i)
        for (int j = 0; j < kTube; ++j)
            v.push_back(cage.add_vertex(torusPoint(i, j)));
    auto at = [&](int i, int j) { return v[(i % kAround) * kTube + (j % kTube)]; };
    for (int i = 0; i < kAround; ++i)
        for (int j = 0; j < kTube; ++j)
            cage.addFaceChecked({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    for (auto vh : cage.vertices())
        cage.setVertexSmooth(vh.idx(), 1);
    for (auto h : cage.halfedges())
        cage.setEdgeSmooth(h.idx(), 1);
    for (auto f : cage.faces())
        cage.setFaceSmooth(f.idx(), 1);
}

void buildPlain(const ZEL::QMesh& cage, PlainMesh& plain)
{
    plain.clear();
    for (auto vh : cage.vertices()) {
        const ZEL::Vec3& p = cage.point(vh);
        plain.add_vertex(PlainMesh::Point(float(p[0]), float(p[1]), float(p[2])));
    }
    std::vector<PlainMesh::VertexHandle> corners;
    for (auto f : cage.faces()) {
        corners.clear();
        for (auto fv : cage.fv_range(f))
            corners.push_back(PlainMesh::VertexHandle(fv.idx()));
        plain.add_face(corners);
    }
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void BM_CageSubdivisionAgainstOpenMesh(benchmark::State& state)
{
    // Ours as the dialog runs it: the manager copies its cage into the
    // surface it keeps and subdivides that.
    ZEL::SceneGraph::CageModelingNode node;
    ZEL::CageModeling::OperationManager manager(&node);
    buildCage(*node.cage);
    manager.levels = static_cast<int>(state.range(0));
    PlainMesh plainCage;
    buildPlain(*node.cage, plainCage);
    double ours = 0.0;
    double reference = 0.0;
    std::size_t referenceFaces = 0;
    for (auto _ : state) {
        manager.invalidateSurface();
        auto start = std::chrono::steady_clock::now();
        manager.subdivideSurface();
        benchmark::DoNotOptimize(node.surface->n_vertices());
        ours += millisecondsSince(start);

        start = std::chrono::steady_clock::now();
        {
            PlainMesh surface = plainCage;
            OpenMesh::Subdivider::Uniform::CatmullClarkT<PlainMesh> subdivider;
            subdivider.attach(surface);
            subdivider(manager.levels);
            subdivider.detach();
            referenceFaces = surface.n_faces();
            benchmark::DoNotOptimize(surface.n_vertices());
        }
        reference += millisecondsSince(start);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cage_ms"] = ours / n;
    state.counters["openmesh_ms"] = reference / n;
    state.counters["ratio"] = ours / reference;
    state.counters["cage_faces"] = static_cast<double>(node.surface->n_faces());
    state.counters["openmesh_faces"] = static_cast<double>(referenceFaces);
}
BENCHMARK(BM_CageSubdivisionAgainstOpenMesh)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

void BM_ManagerRebuildThreeLevels(benchmark::State& state)
{
    ZEL::SceneGraph::CageModelingNode node;
    ZEL::CageModeling::OperationManager manager(&node);
    buildCage(*node.cage);
    for (auto _ : state) {
        manager.invalidateSurface();
        manager.subdivideSurface();
    }
    state.counters["faces"] = static_cast<double>(node.surface->n_faces());
}
BENCHMARK(BM_ManagerRebuildThreeLevels)->Unit(benchmark::kMillisecond);

// ---- Fresh processes --------------------------------------------------------

long long statusKilobytes(const char* key)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long long value = -1;
    const size_t length = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, length) == 0 && line[length] == ':')
            value = std::atoll(line + length + 1);
    std::fclose(f);
    return value;
}

// Resets the peak resident size to the current one.
void resetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

struct Sample {
    double ms = 0;
    double peakBytes = 0;
    double faces = 0;
    double faults = 0;
};

// One timed rebuild in this process: setup untimed, then the same work as
// one iteration of the warm benchmark.
int childMain(bool cage, int levels)
{
    ZEL::SceneGraph::CageModelingNode node;
    ZEL::CageModeling::OperationManager manager(&node);
    buildCage(*node.cage);
    manager.levels = levels;
    PlainMesh plainCage;
    buildPlain(*node.cage, plainCage);
    resetPeak();
    const long long before = statusKilobytes("VmRSS");
    const long faultsBefore = minorFaults();
    std::size_t faces = 0;
    double ms = 0;
    if (cage) {
        manager.invalidateSurface();
        const auto start = std::chrono::steady_clock::now();
        manager.subdivideSurface();
        ms = millisecondsSince(start);
        faces = node.surface->n_faces();
    } else {
        const auto start = std::chrono::steady_clock::now();
        PlainMesh surface = plainCage;
        OpenMesh::Subdivider::Uniform::CatmullClarkT<PlainMesh> subdivider;
        subdivider.attach(surface);
        subdivider(levels);
        subdivider.detach();
        ms = millisecondsSince(start);
        faces = surface.n_faces();
    }
    const long faults = minorFaults() - faultsBefore;
    const long long peak = statusKilobytes("VmHWM");
    std::printf("%.6f %lld %zu %ld\n", ms, (peak - before) * 1024, faces, faults);
    return 0;
}

bool runChild(const QString& self, bool cage, int levels, Sample& out)
{
    QProcess p;
    p.start(self,
            {QStringLiteral("--child"), cage ? QStringLiteral("cage") : QStringLiteral("openmesh"),
             QString::number(levels)});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return false;
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
    if (f.size() != 4)
        return false;
    out.faults = f[3].toDouble();
    out.ms = f[0].toDouble();
    out.peakBytes = f[1].toDouble();
    out.faces = f[2].toDouble();
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double minimum(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

int freshMain(const QStringList& args)
{
    int runs = 7;
    QList<int> levelList = {1, 2, 3, 4, 5};
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) {
            runs = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--levels") && i + 1 < args.size()) {
            levelList.clear();
            for (const QString& l : args[++i].split(','))
                levelList << l.toInt();
        }
    }
    const QString self = QCoreApplication::applicationFilePath();
    std::printf("fresh process per run, %d runs per side, sides interleaved\n", runs);
    std::printf("%6s %8s %10s %10s %10s %10s %8s %8s %10s %10s %10s %10s\n", "levels", "faces",
                "cage min", "cage med", "om min", "om med", "min x", "med x", "cage MB", "om MB",
                "cage flt", "om flt");
    for (int levels : levelList) {
        std::vector<double> ms[2], mb[2], faults[2];
        double faces = 0;
        for (int r = 0; r < runs; ++r) {
            for (int side = 0; side < 2; ++side) {
                // Alternate which side goes first.
                const bool cage = (side + r) % 2 == 0;
                Sample s;
                if (!runChild(self, cage, levels, s)) {
                    std::fprintf(stderr, "child run failed\n");
                    return 1;
                }
                ms[cage ? 0 : 1].push_back(s.ms);
                mb[cage ? 0 : 1].push_back(s.peakBytes / (1024.0 * 1024.0));
                faults[cage ? 0 : 1].push_back(s.faults);
                faces = s.faces;
            }
        }
        std::printf("%6d %8.0f %10.2f %10.2f %10.2f %10.2f %8.2f %8.2f %10.1f %10.1f %10.0f "
                    "%10.0f\n",
                    levels, faces, minimum(ms[0]), median(ms[0]), minimum(ms[1]), median(ms[1]),
                    minimum(ms[0]) / minimum(ms[1]), median(ms[0]) / median(ms[1]), median(mb[0]),
                    median(mb[1]), median(faults[0]), median(faults[1]));
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--child") == 0 && i + 2 < argc)
            return childMain(std::strcmp(argv[i + 1], "cage") == 0, std::atoi(argv[i + 2]));
        if (std::strcmp(argv[i], "--fresh") == 0) {
            QCoreApplication app(argc, argv);
            return freshMain(app.arguments());
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
