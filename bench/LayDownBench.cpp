// The rotating lay down of one model of about 1M triangles: the normal
// histogram over every face, the choice of the normal and the recorded
// rotation (which bakes the turn into the mesh). Target: under 0.5 s.
//
// Each iteration first tilts the model again (not timed), so that every
// lay down really turns it.

#include "app/model/LayDownGeometry.h"
#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"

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

std::unique_ptr<ZEL::Model3D> makeModel()
{
    auto model = std::make_unique<ZEL::Model3D>();
    model->setMesh(ZEL::MeshGenerate::cube(289), 50.0);
    model->computeBoundingBox();
    return model;
}

void BM_RotateLayDown(benchmark::State& state)
{
    QRandomGenerator random(42);
    // 6 sides x 289 x 289 cells x 2 triangles = 1,002,252 faces.
    auto owner = makeModel();
    ZEL::Model3D* model = owner.get();
    for (auto _ : state) {
        state.PauseTiming();
        tilt(model);
        state.ResumeTiming();
        // What the manager does: choose the turn, then the rotate record
        // turns and bakes the model.
        ZEL::Vec3 centre, axis;
        double angle = 0.0;
        if (ZEL::LayDownGeometry::downTurn({model}, random, centre, axis, angle)) {
            model->rotate(centre, axis, angle);
            model->bakeTransform();
            model->computeBoundingBox();
        }
    }
    state.counters["faces"] = model->faceCount();
}
BENCHMARK(BM_RotateLayDown)->Unit(benchmark::kMillisecond)->Iterations(5);

// The histogram alone, which is what grows with the number of faces.
void BM_NormalHistogram(benchmark::State& state)
{
    auto owner = makeModel();
    ZEL::Model3D* model = owner.get();
    tilt(model);
    for (auto _ : state) {
        std::vector<int> counts;
        ZEL::AABB box;
        ZEL::LayDownGeometry::normalHistogram(model, counts, box);
        benchmark::DoNotOptimize(counts.data());
    }
    state.counters["faces"] = model->faceCount();
}
BENCHMARK(BM_NormalHistogram)->Unit(benchmark::kMillisecond);

}  // namespace
