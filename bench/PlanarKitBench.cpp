// The planar geometry kit, each subject timed beside a reference in the same
// run (counters *_ms and ratio = subject / reference):
// - the triangulator on a 3,000-point outline with ten holes, and on the
//   traced outlines of a 1000 x 600 drawing, against a bare call of
//   Triangle's triangulate on the same projected arrays with the same
//   switches (target: ratio at most 1.2); the wrapper's share is its plane
//   fit, projection, merging of repeated points, hull test of the hole
//   markers and the copies back;
// - tracing a 1000 x 600 drawing full of strokes (target: under 100 ms),
//   against one conversion of the same picture to 24-bit RGB;
// - a revolution into about 1M triangles with normals (target: under 1 s),
//   against a copy of the finished mesh; peak_rss_MB is the process's peak
//   resident size so far (run the case alone for its own figure);
// - the hole marker of a 3,000-point outline (target: under 50 ms), against
//   the same search without its box rejection.

#include "plugins/lathe/geometry/OutlineTracer.h"
#include "plugins/lathe/geometry/RotationMeshGenerator.h"
#include "plugins/triwrap/FilledShapeMesh.h"
#include "plugins/triwrap/PlanarTriangulator.h"

#include "support/RunBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include <triangle.h>
}

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double peakRssMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void report(benchmark::State& state, const char* subject, double s, const char* reference,
            double r)
{
    const double n = static_cast<double>(state.iterations());
    state.counters[subject] = 1000.0 * s / n;
    state.counters[reference] = 1000.0 * r / n;
    state.counters["ratio"] = s / r;
}

// A circle of n points walked in either direction.
ZEL::Outline circle(double cx, double cy, double radius, int n, bool anticlockwise)
{
    ZEL::Outline o;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * k / n * (anticlockwise ? 1 : -1);
        o.append(ZEL::Vec3(cx + radius * std::cos(a), cy + radius * std::sin(a), 0));
    }
    return o;
}

// 2,000 outer points and ten holes of 100.
ZEL::OutlineList outlineWithHoles()
{
    ZEL::OutlineList list = {circle(0, 0, 1000, 2000, false)};
    for (int h = 0; h < 10; ++h) {
        const double a = 2 * M_PI * h / 10;
        list.append(circle(600 * std::cos(a), 600 * std::sin(a), 120, 100, true));
    }
    return list;
}

// 1000 x 600, white, with 80 random strokes 3 pixels wide.
QImage drawing()
{
    QImage image(1000, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 3));
    QRandomGenerator random(2026);
    auto point = [&] {
        return QPointF(random.bounded(20, 980), random.bounded(20, 580));
    };
    for (int s = 0; s < 80; ++s) {
        QPainterPath path(point());
        path.cubicTo(point(), point(), point());
        p.drawPath(path);
    }
    return image;
}

struct TriangulatorInput {
    ZEL::PointList points;
    ZEL::SegmentList segments;
    ZEL::PointList holes;
};

TriangulatorInput inputOf(const ZEL::OutlineList& outlines)
{
    TriangulatorInput in;
    for (const auto& o : outlines) {
        const int first = in.points.size();
        in.points += o;
        for (int k = 1; k <= o.size(); ++k)
            in.segments.append(qMakePair(first + k - 1, first + (k % o.size())));
        ZEL::Vec3 marker;
        if (ZEL::FilledShapeMesh::findInteriorPoint(o, marker))
            in.holes.append(marker);
    }
    return in;
}

void BM_Triangulate(benchmark::State& state, const TriangulatorInput& in)
{
    ZEL::PlanarTriangulator t;
    // The reference gets exactly the arrays the wrapper hands to Triangle.
    ZEL::PlanarTriangulator::ProjectedInput projected;
    t.projectInput(in.points, in.segments, in.holes, projected);
    std::vector<double>& xy = projected.points;
    std::vector<int>& segs = projected.segments;
    std::vector<double>& holes = projected.holes;
    const QByteArray switches = t.switchString().toLatin1();
    auto bare = [&] {
        triangulateio inIo;
        triangulateio outIo;
        std::memset(&inIo, 0, sizeof inIo);
        std::memset(&outIo, 0, sizeof outIo);
        inIo.pointlist = xy.data();
        inIo.numberofpoints = static_cast<int>(xy.size() / 2);
        inIo.segmentlist = segs.data();
        inIo.numberofsegments = static_cast<int>(segs.size() / 2);
        inIo.holelist = holes.empty() ? nullptr : holes.data();
        inIo.numberofholes = static_cast<int>(holes.size() / 2);
        QByteArray sw = switches;
        triangulate(sw.data(), &inIo, &outIo, nullptr);
        const int count = outIo.numberoftriangles;
        void* arrays[] = {outIo.pointlist, outIo.pointmarkerlist, outIo.trianglelist,
                          outIo.segmentlist, outIo.segmentmarkerlist};
        for (void* p : arrays)
            if (p)
                trifree(p);
        return count;
    };

    double wrapped = 0;
    double reference = 0;
    int triangles = 0;
    int bareTriangles = 0;
    for (auto _ : state) {
        ZEL::PointList outPoints;
        ZEL::TriangleList outTriangles;
        auto t0 = Clock::now();
        t.triangulate(in.points, in.segments, in.holes, outPoints, outTriangles);
        wrapped += since(t0);
        triangles = outTriangles.size();
        t0 = Clock::now();
        bareTriangles = bare();
        reference += since(t0);
    }
    report(state, "wrapper_ms", wrapped, "triangle_ms", reference);
    state.counters["points"] = in.points.size();
    state.counters["triangles"] = triangles;
    state.counters["same_result"] = triangles == bareTriangles;
}

void BM_TriangulateOutlineWithHoles(benchmark::State& state)
{
    static const TriangulatorInput in = inputOf(outlineWithHoles());
    BM_Triangulate(state, in);
}
BENCHMARK(BM_TriangulateOutlineWithHoles)->Unit(benchmark::kMillisecond);

void BM_TriangulateTracedDrawing(benchmark::State& state)
{
    static const TriangulatorInput in = [] {
        ZEL::OutlineTracer tracer;
        ZEL::OutlineList contours;
        tracer.traceOutlines(contours, drawing());
        return inputOf(contours);
    }();
    BM_Triangulate(state, in);
}
BENCHMARK(BM_TriangulateTracedDrawing)->Unit(benchmark::kMillisecond);

void BM_TraceDrawing(benchmark::State& state)
{
    const QImage image = drawing();
    ZEL::OutlineTracer tracer;
    double trace = 0;
    double copy = 0;
    int contours = 0;
    int points = 0;
    for (auto _ : state) {
        ZEL::OutlineList list;
        auto t0 = Clock::now();
        const QImage bw = tracer.traceOutlines(list, image);
        trace += since(t0);
        t0 = Clock::now();
        const QImage converted = image.convertToFormat(QImage::Format_RGB888);
        copy += since(t0);
        benchmark::DoNotOptimize(bw.constBits());
        benchmark::DoNotOptimize(converted.constBits());
        contours = list.size();
        points = 0;
        for (const auto& c : list)
            points += c.size();
    }
    report(state, "trace_ms", trace, "convert_ms", copy);
    state.counters["contours"] = contours;
    state.counters["points"] = points;
}
BENCHMARK(BM_TraceDrawing)->Unit(benchmark::kMillisecond);

void BM_Revolution1M(benchmark::State& state)
{
    // 8,334 points x 60 rings x 2 = 1,000,080 triangles.
    const ZEL::Outline profile = circle(300, 0, 100, 8334, true);
    double revolve = 0;
    double copy = 0;
    size_t faces = 0;
    for (auto _ : state) {
        auto mesh = std::make_shared<ZEL::OMesh>();
        ZEL::RotationMeshGenerator generator;
        auto t0 = Clock::now();
        generator.generate(profile, mesh, 6.0);
        revolve += since(t0);
        t0 = Clock::now();
        ZEL::OMesh copied = *mesh;
        copy += since(t0);
        faces = copied.n_faces();
    }
    report(state, "revolve_ms", revolve, "copy_ms", copy);
    state.counters["faces"] = static_cast<double>(faces);
    state.counters["peak_rss_MB"] = peakRssMB();
}
BENCHMARK(BM_Revolution1M)->Unit(benchmark::kMillisecond)->Iterations(3);

// The marker search without box rejection, as a reference.
bool plainInteriorPoint(const ZEL::Outline& p, ZEL::Vec3& point)
{
    const int n = p.size();
    double best = -1;
    for (int i = 0; i < n; ++i) {
        const ZEL::Vec3 a = p[i];
        const ZEL::Vec3 b = p[(i + 1) % n];
        const ZEL::Vec3 m = (a + b) / 2.0;
        ZEL::Vec3 e = b - a;
        const double len = e.length();
        e.normalize();
        ZEL::Vec3 side(-e.y(), e.x(), 0.0);
        side.normalize();
        ZEL::Vec3 f = m + side * std::sqrt(0.25 * len);
        for (int j = 0; j < n; ++j) {
            ZEL::Vec3 x;
            if (j != i && ZEL::FilledShapeMesh::segmentCrossing(m, f, p[j], p[(j + 1) % n], x))
                f = (x + m) / 2.0;
        }
        if ((f - m).length() > best) {
            best = (f - m).length();
            point = f;
        }
    }
    return true;
}

void BM_FindInteriorPoint3000(benchmark::State& state)
{
    // A wavy ring, so that many probes meet other edges.
    ZEL::Outline outline;
    for (int k = 0; k < 3000; ++k) {
        const double a = 2 * M_PI * k / 3000;
        const double r = 500 + 40 * std::sin(37 * a);
        outline.append(ZEL::Vec3(r * std::cos(a), r * std::sin(a), 0));
    }
    double fast = 0;
    double plain = 0;
    bool same = true;
    for (auto _ : state) {
        ZEL::Vec3 p1;
        ZEL::Vec3 p2;
        auto t0 = Clock::now();
        ZEL::FilledShapeMesh::findInteriorPoint(outline, p1);
        fast += since(t0);
        t0 = Clock::now();
        plainInteriorPoint(outline, p2);
        plain += since(t0);
        same = same && p1 == p2;
    }
    report(state, "marker_ms", fast, "plain_ms", plain);
    state.counters["same_marker"] = same;
}
BENCHMARK(BM_FindInteriorPoint3000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
