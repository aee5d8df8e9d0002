// The rotating lay down of one model of about 1M triangles: the normal
// histogram over every face, the choice of the normal and the recorded
// rotation (which bakes the turn into the mesh). Target: under 0.5 s.
//
// Each iteration first tilts the model again (not timed), so that every
// lay down really turns it.

#include "app/editing/OperationManager.h"
#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/view/ModelScene.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QRandomGenerator>

#include <memory>

namespace {

void tilt(ZEL::Model3D* m)
{
    m->computeBoundingBox();
    m->rotate(m->bbox.center(), ZEL::Vec3(1.0, 0.3, 0.0).normalized(), 0.5);
    m->bakeTransform();
    m->computeBoundingBox();
}

void BM_RotateLayDown(benchmark::State& state)
{
    ZEL::ModelScene scene;
    auto manager = std::make_shared<ZEL::OperationManager>(&scene);
    QRandomGenerator random(42);
    manager->setRandomSource(&random);
    // 6 sides x 289 x 289 cells x 2 triangles = 1,002,252 faces.
    ZEL::Model3D* model = scene.createModelSized(ZEL::MeshGenerate::cube(289), 50.0, -1);
    for (auto _ : state) {
        state.PauseTiming();
        tilt(model);
        manager->undoList.clear();
        state.ResumeTiming();
        manager->slotRotateLayDownModelList({model});
    }
    state.counters["faces"] = model->faceCount();
}
BENCHMARK(BM_RotateLayDown)->Unit(benchmark::kMillisecond)->Iterations(5);

// The histogram alone, which is what grows with the number of faces.
void BM_NormalHistogram(benchmark::State& state)
{
    ZEL::ModelScene scene;
    ZEL::Model3D* model = scene.createModelSized(ZEL::MeshGenerate::cube(289), 50.0, -1);
    tilt(model);
    for (auto _ : state) {
        std::vector<int> counts;
        ZEL::AABB box;
        ZEL::OperationManager::normalHistogram(model, counts, box);
        benchmark::DoNotOptimize(counts.data());
    }
    state.counters["faces"] = model->faceCount();
}
BENCHMARK(BM_NormalHistogram)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
