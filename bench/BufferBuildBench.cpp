// Time to compute the vertex-buffer data of a model (positions, three
// normal sets, texture coordinates, feature edges) for a 1M-triangle mesh,
// and the feature-edge pass on its own.

#include "app/model/FeatureEdges.h"
#include "app/model/ModelBufferData.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Closed torus of ring radius 8 and tube radius 2 with a x b quads cut into
// 2ab triangles; a = 1000, b = 500 gives exactly one million faces.
std::shared_ptr<ZEL::OMesh> torus(int a, int b)
{
    auto m = std::make_shared<ZEL::OMesh>();
    m->reserve(static_cast<size_t>(a) * b, 3 * static_cast<size_t>(a) * b,
               2 * static_cast<size_t>(a) * b);
    std::vector<ZEL::OMesh::VertexHandle> v;
    v.reserve(static_cast<size_t>(a) * b);
    for (int i = 0; i < a; ++i) {
        const double u = 2 * M_PI * i / a;
        for (int j = 0; j < b; ++j) {
            const double w = 2 * M_PI * j / b;
            const double r = 8 + 2 * std::cos(w);
            v.push_back(m->add_vertex(ZEL::Vec3(r * std::cos(u), r * std::sin(u), 2 * std::sin(w))));
        }
    }
    auto at = [&](int i, int j) { return v[static_cast<size_t>((i % a) * b + (j % b))]; };
    for (int i = 0; i < a; ++i)
        for (int j = 0; j < b; ++j) {
            m->add_face(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            m->add_face(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    m->update_normals();
    return m;
}

const ZEL::OMesh& millionFaces()
{
    static const std::shared_ptr<ZEL::OMesh> mesh = torus(1000, 500);
    return *mesh;
}

void BM_BufferData1M(benchmark::State& state)
{
    const ZEL::OMesh& mesh = millionFaces();
    for (auto _ : state) {
        ZEL::ModelBufferData data = ZEL::ModelBufferData::build(mesh);
        benchmark::DoNotOptimize(data.positions.data());
        benchmark::ClobberMemory();
    }
    state.counters["faces"] = static_cast<double>(mesh.n_faces());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mesh.n_faces()));
}
BENCHMARK(BM_BufferData1M)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FeatureEdges1M(benchmark::State& state)
{
    const ZEL::OMesh& mesh = millionFaces();
    std::vector<ZEL::Vec3> corners;
    std::vector<int> edges;
    for (auto _ : state) {
        edges.clear();
        ZEL::featureEdges(mesh, ZEL::ModelBufferData::kFeatureAngle, corners, edges);
        benchmark::DoNotOptimize(corners.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mesh.n_faces()));
}
BENCHMARK(BM_FeatureEdges1M)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
