// What memory the program holds after large models came and went, and what
// the memory clean-up gives back, with the heap as the program sets it up,
// beside the heap that keeps freed blocks of up to 8 MiB for reuse (and
// 32 MiB free at its top), with and without the clean-up giving the freed
// heap back.
//
// Each run is a fresh process of this probe, the sides interleaved in
// turning order: it opens FILE through the operation manager (laid on
// the bed at once) and removes it, three times, then runs the memory
// clean-up (clearMemory), and opens FILE once more. It reports its resident
// memory after the three opens, right after the clean-up, once the
// clean-up's next turn of the event loop gave the freed heap back, after
// the view's next frame (which deletes the models' GL buffers) and after
// the last open, and how long giving the heap back took. With an X display
// (xvfb-run) the view draws each step into an offscreen framebuffer of the
// program's view size until it is quiet, as the program does, so the GL
// buffers and the software rasteriser's memory count too; without one the
// figures are those of the models and the heap alone.
//
//   heap_trim_probe --make FILE TRIANGLES      a torus STL to open
//   heap_trim_probe --fresh RUNS FILE          RUNS rounds of both sides
//
// The table gives min and median of each figure in MiB, and the load.

#include <GL/glew.h>

#include "app/editing/OperationManager.h"
#include "app/print/Config.h"
#include "app/view/ModelScene.h"
#include "common/HeapTrim.h"
#include "common/HugePageHeap.h"
#include "common/view/RenderWidget.h"
#include "common/widgets3d/GlutSupport.h"

#include "support/Figures.h"
#include "support/FreshRuns.h"
#include "support/OffscreenTarget.h"
#include "support/TorusStl.h"

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The program as it is; its heap keeping freed blocks of up to 8 MiB; and
// that heap without the clean-up giving anything back (the program before
// it did).
constexpr const char* kSides[] = {"program", "kept-8MiB", "kept-only"};
constexpr int kSideCount = 3;
constexpr const char* kFigures[]
    = {"after 3 opens", "cleaned, held", "given back", "next frame", "next open"};
constexpr int kValues = 6;  // the figures and the ms giving back took

// The program's view at its start-up size, and the most timer ticks it may
// take to be quiet after a change.
constexpr int kWidth = 1000;
constexpr int kHeight = 700;
constexpr int kMaxTicks = 20;

OffscreenTarget* target = nullptr;

double residentMiB()
{
    return FreshRuns::statusBytes("VmRSS") / double(1 << 20);
}

void settleEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The heap of the compared side, set before anything is allocated.
void keepMediumBlocks()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 8 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
#endif
}

int child(const QString& file, bool giveBack)
{
    Config::initSettings();
    auto scene = std::make_unique<ZEL::ModelScene>();
    auto manager = std::make_shared<ZEL::OperationManager>(scene.get());
    scene->operationManager = manager;
    const bool gl = target && target->ok;
    if (gl) {
        target->fbo->bind();
        scene->initializeGL();
        scene->resizeGL(kWidth, kHeight);
    }
    // The view drawn until it is quiet, as its timer would.
    const auto draw = [&] {
        if (!gl)
            return;
        target->fbo->bind();
        scene->paintGL();
        for (int tick = 0; tick < kMaxTicks; ++tick) {
            scene->timerTick();
            if (!scene->needsRepaint())
                break;
            scene->paintGL();
        }
        glFinish();
    };
    draw();
    const auto open = [&] {
        manager->slotOpenFile(file, QColor(255, 255, 255), 1);
        settleEvents();
        draw();
        return !scene->getModels(false).isEmpty();
    };
    for (int i = 0; i < 3; ++i) {
        if (!open())
            return 1;
        manager->selectAllModels();
        manager->remove();
        settleEvents();
        draw();
    }
    const double opened = residentMiB();
    manager->clearMemory();
    if (!giveBack)
        QCoreApplication::removePostedEvents(manager.get(), QEvent::MetaCall);
    const double held = residentMiB();
    // The clean-up gives the heap back on its next turn; timed alone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::sendPostedEvents();
    const double trimMs = clock.nsecsElapsed() / 1e6;
    const double givenBack = residentMiB();
    // The view's next frame deletes the removed models' buffers.
    draw();
    const double drawn = residentMiB();
    if (!open())
        return 1;
    const double next = residentMiB();
    std::printf("%.1f %.1f %.1f %.1f %.1f %.2f\n", opened, held, givenBack, drawn, next, trimMs);
    if (gl)
        target->context.makeCurrent(&target->surface);
    scene->operationManager.reset();
    manager.reset();
    scene.reset();
    return 0;
}

int parent(int runs, const QString& file)
{
    FreshRuns::printLoad();
    std::map<std::string, std::vector<std::vector<double>>> figures;
    int failed = 0;
    for (int run = 0; run < runs; ++run) {
        for (int k = 0; k < kSideCount; ++k) {
            const char* side = kSides[(run + k) % kSideCount];
            const std::vector<double> v
                = FreshRuns::runSelf({QStringLiteral("--child"), QString::fromLatin1(side), file});
            if (v.size() != kValues) {
                ++failed;
                continue;
            }
            auto& f = figures[side];
            f.resize(kValues);
            for (int i = 0; i < kValues; ++i)
                f[i].push_back(v[i]);
        }
    }
    std::printf("resident MiB, min/median of %d fresh runs a side%s\n", runs,
                failed ? " (some failed)" : "");
    std::printf("%-10s", "side");
    for (const char* name : kFigures)
        std::printf(" %17s", name);
    std::printf(" %15s\n", "give back ms");
    for (const char* side : kSides) {
        std::printf("%-10s", side);
        for (int i = 0; i < kValues; ++i) {
            const auto& v = figures[side].empty() ? std::vector<double>() : figures[side][i];
            std::printf(i < kValues - 1 ? " %8.1f/%-8.1f" : " %7.2f/%-7.2f",
                        BenchFigures::minimum(v), BenchFigures::median(v));
        }
        std::printf("\n");
    }
    FreshRuns::printLoad();
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // As the program starts.
    ZEL::HugePageHeap::restartWithHugePages(argv);
    const bool isChild = argc == 4 && std::strcmp(argv[1], "--child") == 0;
    if (isChild && std::strcmp(argv[2], kSides[0]) != 0)
        keepMediumBlocks();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const int made = TorusStl::makeFromArguments(argc, argv); made >= 0)
        return made;
    if (isChild) {
        // The context is left to the process exit, as in the other GL
        // benches.
        target = new OffscreenTarget(kWidth, kHeight, ZEL::RenderWidget::kSamples);
        if (target->ok && !ZEL::ensureGlut())
            target->ok = false;
        return child(QString::fromLocal8Bit(argv[3]), std::strcmp(argv[2], kSides[2]) != 0);
    }
    if (argc == 4 && std::strcmp(argv[1], "--fresh") == 0)
        return parent(std::max(1, std::atoi(argv[2])), QString::fromLocal8Bit(argv[3]));
    std::fprintf(stderr, "usage: %s --make FILE TRIANGLES [shuffled] | --fresh RUNS FILE\n",
                 argv[0]);
    return 1;
}
