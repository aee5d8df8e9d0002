// One drag step of a scale handle on a model of about one million vertices:
// the mouse moves, the handle scales the model about its fixed point,
// recomputes the model's box from every vertex and re-places the handles.
// This is what the view waits for between two frames of a scale drag.
// Headless: the camera's matrices are computed without OpenGL. The time
// reported is that of one step.

#include "app/editing/OperationManager.h"
#include "app/editing/TransformerElement.h"
#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/print/Config.h"
#include "app/view/ModelScene.h"
#include "common/view/Camera.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

namespace {

using namespace ZEL;

// The +X side handle in the manager's list.
constexpr int kScalePlusX = 4;

QPoint windowPoint(const Camera& camera, const Vec3& p)
{
    const Vec3 w = camera.project(p);
    return QPoint(qRound(w.raw(0)), qRound(w.raw(1)));
}

void BM_ScaleDragStep(benchmark::State& state)
{
    auto scene = std::make_unique<ModelScene>();
    scene->camera->computeFrame(1000, 700);
    auto manager = std::make_shared<OperationManager>(scene.get());
    scene->operationManager = manager;

    // Cube of edge 20 with n x n cells per side: about 6 n^2 vertices.
    Model3D* model = scene->createModelSized(MeshGenerate::cube(static_cast<int>(state.range(0))),
                                             20.0, -1);
    model->setSelected(true);
    manager->updateTransformerElements();
    state.counters["vertices"] = static_cast<double>(model->mesh->n_vertices());

    Vec3 anchor;
    manager->elements.at(kScalePlusX)->center(anchor);
    const QPoint from = windowPoint(*scene->camera, anchor);
    manager->mousePress(from.x(), from.y(), Qt::LeftButton, 0);
    if (manager->activeElement != manager->elements.at(kScalePlusX).get()) {
        state.SkipWithError("the press did not take the scale handle");
        return;
    }
    // Two mouse positions, 1.5 and 1.25 times as wide, in turn: every step
    // changes the factor.
    const QPoint wide = windowPoint(*scene->camera, anchor + Vec3(10, 0, 0));
    const QPoint narrow = windowPoint(*scene->camera, anchor + Vec3(5, 0, 0));
    bool toWide = true;
    for (auto _ : state) {
        const QPoint& p = toWide ? wide : narrow;
        manager->mouseMove(p.x(), p.y());
        toWide = !toWide;
    }
    manager->mouseRelease(from.x(), from.y(), Qt::LeftButton, 0);
}

// 409 cells per side: 1,003,688 vertices.
BENCHMARK(BM_ScaleDragStep)->Arg(409)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Config::initSettings();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
