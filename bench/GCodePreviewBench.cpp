// The G-code preview: one frame of a 250k-segment tool path at 1000 x 700
// (background, bed and every segment, as the panel draws it) against a bare
// draw of the same vertex arrays; and the text view opening a 50 MB file
// against reading that file whole. Run under xvfb-run (Mesa llvmpipe).

#include <GL/glew.h>

#include "app/print/Config.h"
#include "app/print/GCodeEditor.h"
#include "app/print/GCodePath.h"
#include "app/print/GCodeScene.h"
#include "common/view/Camera.h"
#include "common/view/GlewSupport.h"
#include "support/OffscreenTarget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QScrollBar>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The scene is resized to this frame and the bare draw sets the same viewport, so both draws fill
// the same 1000 x 700 pixels and their times compare like for like.
constexpr int kWidth = 1000;
constexpr int kHeight = 700;

// Made once in main before any benchmark runs; when it is null or not ok, BM_PreviewFrame skips
// instead of drawing.
OffscreenTarget* target = nullptr;

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// 250 layers of 1000 wall points on circles: 250k segments.
ZEL::GCodePath* makePath()
{
    auto* path = new ZEL::GCodePath(160, 160);
    for (int layer = 0; layer < 250; ++layer)
        for (int i = 0; i < 1000; ++i) {
            const double t = 2 * M_PI * i / 1000;
            path->addPoint(ZEL::Vec3(80 + 30 * std::cos(t), 80 + 30 * std::sin(t), 0.2 * layer),
                           layer, ZEL::GCodePoint3D::OuterWall);
        }
    // The layer range covers every layer added above, 0 through 249.
    path->minLayer = 0;
    path->maxLayer = 249;
    return path;
}

void BM_PreviewFrame(benchmark::State& state)
{
    if (!target || !target->ok) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    // One untimed frame first, so GL setup and the first upload stay out of the timed loop; the
    // segment count is read after that frame.
    GCodeScene scene;
    scene.setPath(makePath());
    target->fbo->bind();
    scene.initializeGL();
    scene.resizeGL(kWidth, kHeight);
    scene.paintGL();
    glFinish();
    const int segments = scene.shownSegmentCount();

    // The same vertices and colours, drawn with nothing around them.
    std::vector<float> positions;
    std::vector<unsigned char> colours;
    const ZEL::GCodePath* path = scene.currentPath();
    // Each segment from point i to i+1 becomes two vertices, end first, both in the end point's
    // colour: 250000 points give 249999 segments, 499998 vertices, 1499994 floats and 1999992
    // colour bytes.
    for (int i = 0; i + 1 < path->size(); ++i)
        for (int k : {i + 1, i}) {
            for (int c = 0; c < 3; ++c)
                positions.push_back(float(path->at(k).position.raw(c)));
            for (int c = 0; c < 4; ++c)
                colours.push_back((unsigned char)(path->at(i + 1).colour().raw(c) * 255));
        }
    // Client arrays drawn from host memory each call, with the scene's camera pushed and popped
    // around them; glFinish makes the time include the rasteriser's work.
    auto bare = [&] {
        target->fbo->bind();
        glViewport(0, 0, kWidth, kHeight);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.camera->apply();
        glEnable(GL_LINE_SMOOTH);  // as the scene draws them
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
        glLineWidth(3.0f);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, positions.data());
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours.data());
        glDrawArrays(GL_LINES, 0, GLsizei(positions.size() / 3));
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        scene.camera->popMatrix();
        glDisable(GL_LINE_SMOOTH);
        glFinish();
    };

    double full = 0, bareTime = 0;
    // Only the full frame goes to manual time; the bare draw follows it in the same iteration and
    // is summed apart, so ratio above 1 is what the panel costs beyond the bare draw.
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        target->fbo->bind();
        scene.alternateBackground = 1;
        scene.paintGL();
        glFinish();
        const double f = seconds(t0);
        t0 = std::chrono::steady_clock::now();
        bare();
        bareTime += seconds(t0);
        full += f;
        state.SetIterationTime(f);
    }
    const double n = double(state.iterations());
    state.counters["segments"] = segments;
    state.counters["frames_per_s"] = n / full;
    state.counters["bare_frames_per_s"] = n / bareTime;
    state.counters["ratio"] = full / bareTime;
}
// With manual time, the summed full-frame times must reach 2 seconds.
BENCHMARK(BM_PreviewFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// About 50 MB of G-code lines.
const QString& bigFile()
{
    static QTemporaryDir dir;
    static QString path;
    // Kept in statics, so the file is written once per process and its folder lasts until exit.
    if (!path.isEmpty())
        return path;
    path = dir.path() + QStringLiteral("/big.gcode");
    FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb");
    long long bytes = 0;
    char line[96];
    // Writing stops at the first line that reaches 50,000,000 bytes, so the file may pass that by
    // one line; X repeats every 400 lines and Y every 397, so an X/Y pair repeats only after
    // 158800 lines.
    for (long long i = 0; bytes < 50LL * 1000 * 1000; ++i) {
        const int n = std::snprintf(line, sizeof line, "G1 X%.3f Y%.3f E%.5f\n",
                                    60 + (i % 400) * 0.1, 60 + (i % 397) * 0.1, i * 0.00123);
        std::fwrite(line, 1, size_t(n), f);
        bytes += n;
    }
    std::fclose(f);
    return path;
}

void BM_TextViewOpen(benchmark::State& state)
{
    const QString& file = bigFile();
    // The parent owns both scroll bars and the editor, so all three go when it leaves scope.
    QWidget parent;
    auto* v = new QScrollBar(Qt::Vertical, &parent);
    auto* h = new QScrollBar(Qt::Horizontal, &parent);
    auto* editor = new GCodeEditor(&parent, v, h);
    editor->resize(268, 400);
    double open = 0, read = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // Opening counts the load and one painted screen; reading the file whole is timed after it
        // as the reference and kept out of manual time.
        editor->loadFile(file);
        editor->grab();  // one painted screen
        const double o = seconds(t0);
        t0 = std::chrono::steady_clock::now();
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.readAll().size());
        read += seconds(t0);
        open += o;
        state.SetIterationTime(o);
    }
    const double n = double(state.iterations());
    // The line count is taken from the last load.
    state.counters["lines"] = editor->lineCount();
    state.counters["open_ms"] = 1000 * open / n;
    state.counters["read_whole_file_ms"] = 1000 * read / n;
}
BENCHMARK(BM_TextViewOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    // A platform the caller set, such as xcb under xvfb-run, is kept; otherwise Qt runs offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Settings are set up before any scene or editor is made.
    Config::instance();
    Config::initSettings();
    // Made after QApplication and before the benchmarks run, so every GL benchmark shares one
    // context.
    target = new OffscreenTarget(kWidth, kHeight);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
