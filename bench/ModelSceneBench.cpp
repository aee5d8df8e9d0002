// Frame time of the model scene at 1000 x 700, empty and with a 100k and a
// 1M triangle model, against a bare draw of the same buffers, both timed in
// the same run so their ratio is comparable. The bare draw is the scene's
// solid pass alone: background clear, camera, the model lit by the scene's
// lighting program (LitModelProgram) with the faces that cannot show left
// out under the scene's rule (ModelDrawer::Faces::SeenOnly); no shadow
// pass, plate, axes, feature edges or outline. A third figure is the full
// frame with background and bed drawn in place instead of taken from the
// kept picture, which shows what the picture saves.
//
// Needs an X display (xvfb-run). Counters (each the mean of a run of
// frames; five runs, their median and min reported): full_ms, bare_ms,
// ratio (full / bare), in_place_ms, and shells_ms: the full frame with the
// selection outline drawn as shells (every model once more) instead of
// found on the screen. BM_SceneFrameHeld times the frames drawn while a
// mouse button is held (orbit, drag: no outline, plain plate).
//
// `model_scene_bench --samples N ...` draws into a framebuffer with N
// samples a pixel; the default is the program's view's
// (RenderWidget::kSamples), 0 draws without multisampling.
//
// Fresh processes: `model_scene_bench --fresh RUNS` starts one process per
// run, size and kind (full, bare), each after the same settling process
// (support/FreshRuns.h), the two kinds in alternating order; each builds
// its scene, paints it (buffers, shaders, the kept picture) and times five
// frames of its kind, each after an untimed frame of the other kind.
// The table gives min and median over the runs of each process's mean frame,
// full / bare of both, and the load average before and after.
//
// Every process of the bench starts as the program does, with the heap on
// huge pages where the system has them (common/HugePageHeap.h).

#include <GL/glew.h>

#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/print/Config.h"
#include "app/view/LitModelProgram.h"
#include "app/view/ModelDrawer.h"
#include "app/view/ModelMaterial.h"
#include "app/view/ModelScene.h"
#include "common/HugePageHeap.h"
#include "common/view/Camera.h"
#include "common/view/GlewSupport.h"
#include "common/view/RenderWidget.h"

#include "support/FreshRuns.h"
#include "support/OffscreenTarget.h"
#include "support/RunBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 700;
// Sphere segments of the three sizes: none (an empty scene), 320 x 320 =
// 102400 triangles, 1000 x 1000 = one million.
constexpr int kSizes[] = {0, 320, 1000};

OffscreenTarget* target = nullptr;

const char* const kNotLit = "the bare draw did not take the lighting program";

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A scene with a sphere of about segments^2 triangles, radius 40, standing
// on the bed and selected (none for 0 segments), painted once.
struct BenchScene {
    ZEL::ModelScene scene;
    ZEL::Model3D* model = nullptr;
    // The bare draw's own, as the scene keeps one for its passes.
    ZEL::LitModelProgram program;

    explicit BenchScene(int segments)
    {
        if (segments > 0) {
            model = scene.createModel(ZEL::MeshGenerate::sphere(segments, 40.0));
            model->translation = ZEL::Vec3(0, 0, 40);
            model->setSelected(true);
            model->computeBoundingBox();
        }
        scene.renderMode = 1;
        target->fbo->bind();
        scene.initializeGL();
        scene.resizeGL(kWidth, kHeight);
        scene.paintGL();  // builds the buffers, the shaders and the kept picture
        glFinish();
    }

    void fullFrame(bool kept, bool outlineOnScreen = true)
    {
        scene.useStaticLayer = kept;
        scene.outlineOnScreen = outlineOnScreen;
        target->fbo->bind();
        scene.paintGL();
        glFinish();
    }

    // As the scene draws while a mouse button is held (an orbit or a drag):
    // no outline, plain plate. The kept picture is made for that mode at the
    // first call.
    void heldFrame()
    {
        scene.useStaticLayer = true;
        scene.renderMode = 0;
        target->fbo->bind();
        scene.paintGL();
        glFinish();
    }

    // The scene's solid pass alone over the same buffers: lit by the same
    // program, without the faces that cannot show, in the same samples.
    // False when the lighting program was not taken (the fixed pipeline
    // drew instead, and a ratio against it would mean nothing).
    bool bareFrame()
    {
        target->fbo->bind();
        glViewport(0, 0, kWidth, kHeight);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_MULTISAMPLE);
        glEnable(GL_LIGHTING);
        scene.applyLightModel();
        scene.camera->apply();
        bool lit = true;
        if (model) {
            glDisable(GL_CULL_FACE);
            glDisable(GL_COLOR_MATERIAL);
            ZEL::ModelMaterial::solid(model->getColor(), model->isSelected()).apply();
            lit = program.bind();
            ZEL::ModelDrawer::draw(*model, scene.renderType, ZEL::ModelDrawer::Faces::SeenOnly);
            program.release();
        }
        scene.camera->popMatrix();
        glDisable(GL_MULTISAMPLE);
        glFinish();
        return lit;
    }
};

void BM_SceneFrame(benchmark::State& state)
{
    if (!target || !target->ok) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    BenchScene s(static_cast<int>(state.range(0)));
    if (!s.bareFrame()) {
        state.SkipWithError(kNotLit);
        return;
    }

    double full = 0, bare = 0, inPlace = 0, shells = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        s.fullFrame(true);
        const double f = seconds(t0);
        t0 = std::chrono::steady_clock::now();
        s.bareFrame();
        const double b = seconds(t0);
        t0 = std::chrono::steady_clock::now();
        s.fullFrame(false);
        const double p = seconds(t0);
        t0 = std::chrono::steady_clock::now();
        s.fullFrame(true, false);
        const double o = seconds(t0);
        full += f;
        bare += b;
        inPlace += p;
        shells += o;
        state.SetIterationTime(f);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["triangles"] = s.model ? static_cast<double>(s.model->faceCount()) : 0.0;
    state.counters["full_ms"] = 1000.0 * full / n;
    state.counters["bare_ms"] = 1000.0 * bare / n;
    state.counters["ratio"] = full / bare;
    state.counters["in_place_ms"] = 1000.0 * inPlace / n;
    state.counters["shells_ms"] = 1000.0 * shells / n;
}

// Frames while a mouse button is held, against the same bare draw.
// Counters: held_ms, bare_ms, ratio (held / bare).
void BM_SceneFrameHeld(benchmark::State& state)
{
    if (!target || !target->ok) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    BenchScene s(static_cast<int>(state.range(0)));
    s.heldFrame();
    if (!s.bareFrame()) {
        state.SkipWithError(kNotLit);
        return;
    }

    double held = 0, bare = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        s.heldFrame();
        const double h = seconds(t0);
        t0 = std::chrono::steady_clock::now();
        s.bareFrame();
        bare += seconds(t0);
        held += h;
        state.SetIterationTime(h);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["held_ms"] = 1000.0 * held / n;
    state.counters["bare_ms"] = 1000.0 * bare / n;
    state.counters["ratio"] = held / bare;
}

// Every frame benchmark: the three scene sizes, timed by hand, five times
// each; reported are the median and the min of the five.
void frameRuns(benchmark::internal::Benchmark* b)
{
    for (const int segments : kSizes)
        b->Arg(segments);
    b->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5);
    b->ComputeStatistics("min", [](const std::vector<double>& v) {
        return FreshRuns::minimum(v);
    });
    b->ReportAggregatesOnly(true);
}

BENCHMARK(BM_SceneFrame)->Apply(frameRuns);
BENCHMARK(BM_SceneFrameHeld)->Apply(frameRuns);

// --- fresh processes ---

constexpr int kFreshFrames = 5;

// One process: the mean of kFreshFrames frames of one kind, in ms.
int freshChild(bool full, int segments)
{
    if (!target->ok)
        return 2;
    BenchScene s(segments);
    // The scene's first paint was the first at its size and so drew in
    // place: one more full frame makes the kept picture. Then each timed
    // frame follows an untimed frame of the other kind, as in the warm
    // loop: back to back, bare draws were seen to take twice as long in
    // most processes (the software rasteriser's threads scheduled badly),
    // which would flatter the ratio.
    s.fullFrame(true);
    if (!s.bareFrame()) {
        std::fprintf(stderr, "%s\n", kNotLit);
        return 3;
    }
    double total = 0.0;
    for (int i = 0; i < kFreshFrames; ++i) {
        if (full)
            s.bareFrame();
        else
            s.fullFrame(true);
        const auto t0 = std::chrono::steady_clock::now();
        if (full)
            s.fullFrame(true);
        else
            s.bareFrame();
        total += seconds(t0);
    }
    std::printf("%.4f\n", 1000.0 * total / kFreshFrames);
    return 0;
}

// What the settling process before each measured one touches and frees: at
// least what a process of the largest scene takes at its peak (mesh,
// buffers, the rasteriser's bins).
constexpr long kSettleMegabytes = 1024;

int freshParent(int runs, int samples)
{
    const int sizes = static_cast<int>(std::size(kSizes));
    const char* const kinds[2] = {"full", "bare"};
    // [size][kind]: kind 0 full, 1 bare.
    std::vector<std::vector<std::vector<double>>> ms(
        sizes, std::vector<std::vector<double>>(2));
    FreshRuns::printLoad();
    for (int r = 0; r < runs; ++r)
        for (int i = 0; i < sizes; ++i)
            for (int k = 0; k < 2; ++k) {
                // Alternate which kind goes first.
                const int kind = (k + r) % 2;
                const std::vector<double> v = FreshRuns::runSettled(
                    {QStringLiteral("--samples"), QString::number(samples),
                     QStringLiteral("--fresh-child"), QString::fromLatin1(kinds[kind]),
                     QString::number(kSizes[i])},
                    kSettleMegabytes);
                if (v.size() != 1) {
                    std::fprintf(stderr, "fresh %s run failed\n", kinds[kind]);
                    return 1;
                }
                ms[i][kind].push_back(v[0]);
            }
    std::printf("%-10s %12s %12s %12s %12s %10s %10s\n", "segments", "full min", "full med",
                "bare min", "bare med", "min/min", "med/med");
    for (int i = 0; i < sizes; ++i) {
        const double fMin = FreshRuns::minimum(ms[i][0]);
        const double bMin = FreshRuns::minimum(ms[i][1]);
        const double fMed = FreshRuns::median(ms[i][0]);
        const double bMed = FreshRuns::median(ms[i][1]);
        std::printf("%-10d %12.2f %12.2f %12.2f %12.2f %10.2f %10.2f\n", kSizes[i], fMin, fMed,
                    bMin, bMed, fMin / bMin, fMed / bMed);
    }
    std::printf("ms per frame, mean of %d frames, each after one of the other kind; %d runs "
                "per case, interleaved in alternating order, each after the same settling "
                "run; %d samples a pixel\n",
                kFreshFrames, runs, samples);
    FreshRuns::printLoad();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const int settled = FreshRuns::settleDispatch(argc, argv); settled >= 0)
        return settled;
    // As the program starts.
    ZEL::HugePageHeap::restartWithHugePages(argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Config::initSettings();
    // --samples N first: frames drawn with N samples a pixel; by default as
    // many as the program's view has.
    int samples = ZEL::RenderWidget::kSamples;
    if (argc >= 3 && std::strcmp(argv[1], "--samples") == 0) {
        samples = std::max(0, std::atoi(argv[2]));
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    target = new OffscreenTarget(kWidth, kHeight, samples);
    // The context is left to the process exit: it must not outlive the
    // application object in an orderly teardown.
    if (argc == 4 && std::strcmp(argv[1], "--fresh-child") == 0)
        return freshChild(std::strcmp(argv[2], "full") == 0, std::atoi(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "--fresh") == 0)
        return freshParent(std::max(1, std::atoi(argv[2])), samples);
    return runBenchmarks(argc, argv);
}
