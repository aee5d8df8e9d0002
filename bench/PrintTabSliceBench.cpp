// A slicing run of the print tab (printable check, STL written, slicer
// started with its arguments, progress lines handled) against running the
// slicer adapter directly on the same STL file with the same arguments,
// one after the other in every iteration.

#include "app/print/Config.h"
#include "app/print/PrintModelSource.h"
#include "app/print/SideBarGCodeWidget.h"
#include "tests/support/MessageRecorder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A 20 mm cube written as binary STL.
bool writeCube(const QString& path)
{
    // Corners of a 20 mm cube centred on x and y, standing on z = 0; the box returned by
    // visibleModelBoxes spans the same extent.
    const float c[8][3] = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0},
                           {-10, -10, 20}, {10, -10, 20}, {10, 10, 20}, {-10, 10, 20}};
    // Two triangles a face, each naming three corners of c.
    const int t[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!f)
        return false;
    // Binary STL layout: an 80-byte header (zeroed here), a 4-byte triangle count, then per
    // triangle 12 floats (normal and three corners) and a 2-byte attribute, so 84 + 12 × 50 = 684
    // bytes in all.
    char header[80] = {0};
    std::fwrite(header, 1, 80, f);
    const unsigned count = 12;
    std::fwrite(&count, 4, 1, f);
    for (const auto& tri : t) {
        // The facet normal is written as zeros.
        const float n[3] = {0, 0, 0};
        std::fwrite(n, 4, 3, f);
        for (int k : tri)
            std::fwrite(c[k], 4, 3, f);
        const unsigned short attribute = 0;
        std::fwrite(&attribute, 2, 1, f);
    }
    return std::fclose(f) == 0;
}

// The model source the tab slices: one cube-sized box, nothing selected, and writeModels writes
// the same cube to whatever path the tab asks for.
class CubeModels : public PrintModelSource {
public:
    QVector<ZEL::AABB> visibleModelBoxes() const override
    {
        ZEL::AABB box;
        box.extendPoint(ZEL::Vec3(-10, -10, 0));
        box.extendPoint(ZEL::Vec3(10, 10, 20));
        return {box};
    }
    int selectedModelCount() const override { return 0; }
    bool writeModels(const QString& path, bool) override { return writeCube(path); }
    void importModel(const QString&, const QColor&) override {}
};

void BM_TabSliceAgainstAdapter(benchmark::State& state)
{
    CubeModels models;
    SideBarGCodeWidget tab(&models);
    MessageRecorder messages;  // a failure is recorded, never a modal box
    tab.slicerProgram = QStringLiteral(TARVO_SLICER_EXE);
    QTemporaryDir direct;
    const QString stl = direct.path() + QStringLiteral("/cube.stl");
    writeCube(stl);
    // Each entry of Config::slicerArguments loses its first three characters and goes after -s; -o
    // names the G-code output, and the STL path comes last.
    QStringList args = {QStringLiteral("-v"), QStringLiteral("-p")};
    for (const QString& s : Config::slicerArguments())
        args << QStringLiteral("-s") << s.mid(3);
    args << QStringLiteral("-o") << direct.path() + QStringLiteral("/out.gcode") << stl;

    double tabMs = 0, adapterMs = 0;
    bool ok = true;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // A fresh loop each iteration, connected before the slicing starts, so loop.exec returns
        // once slicingEnded is emitted.
        QEventLoop loop;
        QObject::connect(&tab, &SideBarGCodeWidget::slicingEnded, &loop, &QEventLoop::quit);
        // ok only ever goes from true to false, so a single failed run marks the whole benchmark.
        ok = tab.slotRunSlicing() && ok;
        loop.exec();
        tabMs += double(timer.nsecsElapsed()) / 1e6;

        timer.restart();
        QProcess p;
        p.start(QStringLiteral(TARVO_SLICER_EXE), args);
        // -1 waits with no timeout.
        p.waitForFinished(-1);
        p.readAllStandardError();
        ok = ok && p.exitCode() == 0;
        adapterMs += double(timer.nsecsElapsed()) / 1e6;
    }
    if (!ok)
        state.SkipWithError("slicing failed");
    const double n = double(state.iterations());
    state.counters["tab_ms"] = tabMs / n;
    state.counters["adapter_ms"] = adapterMs / n;
    // Above 1 means the tab's run takes longer than the direct slicer run.
    state.counters["tab_over_adapter"] = tabMs / adapterMs;
}
BENCHMARK(BM_TabSliceAgainstAdapter)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    // The offscreen platform unless one is set, so the widget is built without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
