// Opening a mesh file in the running program, from the chosen file to the
// model standing on the bed with the program quiet again, against the plain
// file read of the same file (the program's reader into a mesh: parse,
// weld, halfedges) as the reference.
//
// The open takes the program's own path: the operation manager imports the
// file as the file dialog has it do (read, model, normals, hidden until the
// pointer is over the view), the pointer moves over the view and clicks
// there (the model follows and is placed), and the view paints after each
// event that the scene reports as a possible change, as the view widget
// does, and then on its timer ticks until the scene reports nothing left to
// draw (buffers built and uploaded, shadow picture, selection outline). The
// frames are drawn into an offscreen framebuffer of the program's view size
// and multisampling (or --samples N); the empty scene has been painted
// before, as in a program that is up.
//
// Needs an X display (xvfb-run) for the GL part; without one the open is
// timed headless, up to the first paint.
//
//   open_file_bench --make FILE TRIANGLES [shuffled]
//   open_file_bench [--samples N] MODE ...   frames drawn with N samples a
//                                         pixel; by default as many as the
//                                         program's view has
//   open_file_bench --fresh RUNS FILE     one process per run and case,
//                                         interleaved in alternating order,
//                                         each after the same settling
//                                         process (support/FreshRuns.h)
//   open_file_bench --warm RUNS FILE      both cases RUNS times in this one
//                                         process, interleaved
//   open_file_bench --rest FILE           one open, then a minute's worth of
//                                         the view's timer ticks: how many
//                                         repaint, what a tick costs
//
// OPEN_FILE_BENCH_STEPS=1 in the environment has each open print the wall
// and CPU time of its steps (import, each input with the frame after it,
// each tick) on the error output.
//
// Every process of the bench starts as the program does, with the heap on
// huge pages where the system has them (common/HugePageHeap.h), the read
// of the reference included.
//
// Each table gives min and median wall time of both cases, open / read of
// both, the CPU time of the open (all threads, the rasteriser's included),
// its import step (read, model, normals) and what that takes beyond the
// read, the frames it painted, and the load average.

#include <GL/glew.h>

#include "app/editing/ModelImporter.h"
#include "app/editing/OperationManager.h"
#include "app/model/Model3D.h"
#include "app/model/ParserOpenMeshIO.h"
#include "app/print/Config.h"
#include "app/view/ModelScene.h"
#include "common/HugePageHeap.h"
#include "common/OMesh.h"
#include "common/view/GlewSupport.h"
#include "common/view/RenderWidget.h"
#include "common/widgets3d/GlutSupport.h"

#include "support/FreshRuns.h"
#include "support/OffscreenTarget.h"
#include "support/TorusStl.h"

#include <QApplication>
#include <QFileInfo>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFramebufferObjectFormat>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The program's view at its start-up window size, give or take the panels.
constexpr int kWidth = 1000;
constexpr int kHeight = 700;
// The timer ticks the view may take to settle; a scene that still wants to
// paint after them counts as never quiet.
constexpr int kMaxTicks = 20;

OffscreenTarget* target = nullptr;
// Samples a pixel of the frames (--samples).
int samples = ZEL::RenderWidget::kSamples;

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
        .count();
}

// CPU time of the whole process so far (every thread), in ms.
double cpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return 1000.0 * (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// The reference: the file read into a mesh by the program's reader.
bool readFile(const QString& path)
{
    ZEL::OMesh mesh;
    return ZEL::ParserOpenMeshIO::readMesh(path, mesh) && mesh.n_faces() > 0;
}

// The wall and CPU time of each step of an open, since the last step; with
// OPEN_FILE_BENCH_STEPS set, also on the error output.
class Steps {
public:
    struct Step {
        double ms = 0;
        double cpu = 0;
    };

    Step done(const char* what)
    {
        const double cpu = cpuMs();
        const Step step {msSince(t0), cpu - cpu0};
        if (show)
            std::fprintf(stderr, "  %-16s %8.1f ms %8.1f ms CPU\n", what, step.ms, step.cpu);
        t0 = std::chrono::steady_clock::now();
        cpu0 = cpu;
        return step;
    }

private:
    bool show = !qEnvironmentVariableIsEmpty("OPEN_FILE_BENCH_STEPS");
    std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
    double cpu0 = cpuMs();
};

// The program with an empty scene, ready for an open: painted twice, as a
// program that is up has painted its view (the first frame at a new size is
// drawn in place; the next makes the kept picture of the background).
class Program {
public:
    Program()
    {
        scene = std::make_unique<ZEL::ModelScene>();
        manager = std::make_shared<ZEL::OperationManager>(scene.get());
        scene->operationManager = manager;
        if (gl()) {
            target->fbo->bind();
            scene->initializeGL();
            scene->resizeGL(kWidth, kHeight);
        }
        scene->renderMode = 1;
        paint();
        paint();
    }

    ~Program()
    {
        if (gl())
            target->context.makeCurrent(&target->surface);
        scene->operationManager.reset();
        manager.reset();
        scene.reset();
    }

    static bool gl() { return target && target->ok; }

    // One frame, as the view's paint does; false without GL.
    bool paint()
    {
        if (!gl())
            return false;
        target->fbo->bind();
        scene->paintGL();
        glFinish();
        ++frames;
        return true;
    }

    // The frame after an input, painted when the scene asks for it as the
    // view widget paints it; without GL, false.
    bool paintAfterInput()
    {
        return gl() && (!scene->repaintAfterInput() || paint());
    }

    // The open of path: import, pointer over the view, click, then the
    // timer ticks until the scene is quiet. False when no model came of
    // the file or the scene never settled.
    bool open(const QString& path)
    {
        frames = 0;
        const int x = kWidth / 2, y = kHeight / 2;
        Steps steps;
        manager->slotOpenFile(path, QColor(255, 255, 255), 0);
        import = steps.done("import");
        if (!manager->importer || manager->importer->getModels().isEmpty())
            return false;
        scene->mouseMove(x, y);
        paintAfterInput();
        steps.done("move");
        scene->mousePress(x, y, Qt::LeftButton, Qt::NoModifier);
        paintAfterInput();
        steps.done("press");
        scene->mouseRelease(x, y, Qt::LeftButton, Qt::NoModifier);
        const bool painted = paintAfterInput();
        steps.done("release");
        if (!painted)
            return true;
        for (int tick = 0; tick < kMaxTicks; ++tick) {
            scene->timerTick();
            if (!scene->needsRepaint())
                return true;
            paint();
            steps.done("tick + paint");
        }
        return false;
    }

    std::unique_ptr<ZEL::ModelScene> scene;
    std::shared_ptr<ZEL::OperationManager> manager;
    int frames = 0;
    // The import step of the last open: the read, the model and its
    // normals.
    Steps::Step import;
};

struct Timing {
    double ms = 0;
    double cpu = 0;
    int frames = 0;
    // Of an open, its import step.
    double importMs = 0;
    double importCpu = 0;
};

bool timeOpen(const QString& path, Timing& out)
{
    Program program;
    const double cpu0 = cpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = program.open(path);
    out.ms = msSince(t0);
    out.cpu = cpuMs() - cpu0;
    out.frames = program.frames;
    out.importMs = program.import.ms;
    out.importCpu = program.import.cpu;
    return ok;
}

bool timeRead(const QString& path, Timing& out)
{
    const double cpu0 = cpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = readFile(path);
    out.ms = msSince(t0);
    out.cpu = cpuMs() - cpu0;
    return ok;
}

void printTable(const char* title, const std::vector<Timing>& open,
                const std::vector<Timing>& read)
{
    auto pick = [](const std::vector<Timing>& v, double Timing::*field) {
        std::vector<double> out;
        for (const Timing& t : v)
            out.push_back(t.*field);
        return out;
    };
    const std::vector<double> openMs = pick(open, &Timing::ms), readMs = pick(read, &Timing::ms);
    const std::vector<double> openCpu = pick(open, &Timing::cpu);
    const std::vector<double> readCpu = pick(read, &Timing::cpu);
    const std::vector<double> importMs = pick(open, &Timing::importMs);
    const std::vector<double> importCpu = pick(open, &Timing::importCpu);
    std::printf("%s, %zu runs per case, interleaved%s\n", title, open.size(),
                Program::gl() ? "" : " (no GL: open timed without painting)");
    std::printf("%-24s %10s %10s %10s %10s\n", "", "min ms", "median ms", "cpu min", "cpu med");
    std::printf("%-24s %10.1f %10.1f %10.1f %10.1f\n", "open (whole)",
                FreshRuns::minimum(openMs), FreshRuns::median(openMs),
                FreshRuns::minimum(openCpu), FreshRuns::median(openCpu));
    std::printf("%-24s %10.1f %10.1f %10.1f %10.1f\n", "  of it the import",
                FreshRuns::minimum(importMs), FreshRuns::median(importMs),
                FreshRuns::minimum(importCpu), FreshRuns::median(importCpu));
    std::printf("%-24s %10.1f %10.1f %10.1f %10.1f\n", "file read (reference)",
                FreshRuns::minimum(readMs), FreshRuns::median(readMs),
                FreshRuns::minimum(readCpu), FreshRuns::median(readCpu));
    std::printf("import beyond the read (the model and its normals): min %.1f ms (%.1f ms CPU), "
                "median %.1f ms (%.1f ms CPU)\n",
                FreshRuns::minimum(importMs) - FreshRuns::minimum(readMs),
                FreshRuns::minimum(importCpu) - FreshRuns::minimum(readCpu),
                FreshRuns::median(importMs) - FreshRuns::median(readMs),
                FreshRuns::median(importCpu) - FreshRuns::median(readCpu));
    std::printf("open / read: min %.2f, median %.2f; frames painted per open %d, %d samples "
                "a pixel\n",
                FreshRuns::minimum(openMs) / FreshRuns::minimum(readMs),
                FreshRuns::median(openMs) / FreshRuns::median(readMs),
                open.empty() ? 0 : open.front().frames, samples);
    std::printf("CPU time open / read: min %.2f, median %.2f\n",
                FreshRuns::minimum(openCpu) / FreshRuns::minimum(readCpu),
                FreshRuns::median(openCpu) / FreshRuns::median(readCpu));
    FreshRuns::printLoad();
}

// --- fresh processes ---

int freshChild(const char* kind, const QString& path)
{
    Timing t;
    const bool open = std::strcmp(kind, "open") == 0;
    if (!(open ? timeOpen(path, t) : timeRead(path, t)))
        return 2;
    std::printf("%.3f %.3f %d %.3f %.3f\n", t.ms, t.cpu, t.frames, t.importMs, t.importCpu);
    return 0;
}

// What the settling child before every measured one touches and frees: at
// least what an open takes at its peak (the mesh, its buffers and the
// rasteriser's bins: about 8 times the size of a binary STL file), and no
// less than 256 MB.
long settleMegabytes(const QString& path)
{
    return std::max(256L, long(QFileInfo(path).size() * 10 >> 20));
}

int freshParent(int runs, const QString& path)
{
    std::vector<Timing> open, read;
    const long settle = settleMegabytes(path);
    FreshRuns::printLoad();
    for (int r = 0; r < runs; ++r)
        for (int side = 0; side < 2; ++side) {
            // Alternate which side goes first.
            const bool isOpen = (side + r) % 2 == 0;
            const char* kind = isOpen ? "open" : "read";
            const std::vector<double> v = FreshRuns::runSettled(
                {QStringLiteral("--samples"), QString::number(samples),
                 QStringLiteral("--fresh-child"), QString::fromLatin1(kind), path},
                settle);
            if (v.size() != 5) {
                std::fprintf(stderr, "%s failed\n", kind);
                return 1;
            }
            (isOpen ? open : read).push_back(Timing {v[0], v[1], static_cast<int>(v[2]), v[3], v[4]});
        }
    printTable("fresh processes", open, read);
    std::printf("each process after the same settling run (%ld MB), sides in alternating "
                "order\n", settle);
    return 0;
}

// --- at rest after an open ---

// One open, then a minute of the view's timer ticks (every 300 ms in the
// program; here back to back): how many of them repaint and what a tick
// costs, against the open itself.
int rest(const QString& path)
{
    Program program;
    if (!program.open(path))
        return 2;
    const int interval = program.scene->timerInterval();
    const int ticks = interval > 0 ? 60000 / interval : 200;
    program.frames = 0;
    const double cpu0 = cpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < ticks; ++i) {
        program.scene->timerTick();
        if (program.scene->needsRepaint())
            program.paint();
    }
    const double ms = msSince(t0), cpu = cpuMs() - cpu0;
    std::printf("%d ticks at rest (a minute of the program's %d ms timer): %d repainted, "
                "%.3f ms wall and %.3f ms CPU a tick, %.3f %% of a core\n",
                ticks, interval, program.frames, ms / ticks, cpu / ticks,
                100.0 * cpu / 60000.0);
    return 0;
}

// --- one warm process ---

int warm(int runs, const QString& path)
{
    // One untimed round first: the file in the page cache, the heap grown.
    Timing t;
    if (!timeOpen(path, t) || !timeRead(path, t))
        return 2;
    FreshRuns::printLoad();
    std::vector<Timing> open, read;
    for (int r = 0; r < runs; ++r) {
        if (!timeOpen(path, t))
            return 2;
        open.push_back(t);
        if (!timeRead(path, t))
            return 2;
        read.push_back(t);
    }
    printTable("one warm process", open, read);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const int settled = FreshRuns::settleDispatch(argc, argv); settled >= 0)
        return settled;
    // As the program starts; the file read of the reference runs in such a
    // process too.
    ZEL::HugePageHeap::restartWithHugePages(argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const int made = TorusStl::makeFromArguments(argc, argv); made >= 0)
        return made;
    Config::initSettings();
    char* self = argv[0];
    if (argc >= 3 && std::strcmp(argv[1], "--samples") == 0) {
        samples = std::max(0, std::atoi(argv[2]));
        argc -= 2;
        argv += 2;
        argv[0] = self;
    }
    // The context is left to the process exit: it must not outlive the
    // application object in an orderly teardown.
    target = new OffscreenTarget(kWidth, kHeight, samples);
    if (target->ok && !ZEL::ensureGlut())
        target->ok = false;
    if (argc == 4 && std::strcmp(argv[1], "--fresh-child") == 0)
        return freshChild(argv[2], QString::fromLocal8Bit(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "--fresh") == 0)
        return freshParent(std::max(1, std::atoi(argv[2])), QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "--rest") == 0)
        return rest(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && std::strcmp(argv[1], "--warm") == 0)
        return warm(std::max(1, std::atoi(argv[2])), QString::fromLocal8Bit(argv[3]));
    std::fprintf(stderr,
                 "usage: %s --make FILE TRIANGLES [shuffled] | [--samples N] --fresh RUNS FILE | "
                 "[--samples N] --warm RUNS FILE | [--samples N] --rest FILE\n",
                 self);
    return 1;
}
