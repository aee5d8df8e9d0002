// A hover over a cage of about 100k faces (a 320 x 320 grid of quads on a
// box, seen from above): pick under the mouse, highlight change and
// repaint request, as a mouse move without a button does in the cage
// dialog. Reference in the same iterations: a bare loop intersecting the
// same ray with every fan triangle of the cage. A second figure is one
// extrude drag step on a 500-quad cage at 3 levels (move the face, rebuild
// the surface).
//
// Counters: hover_ms (target under 16), bare_ms, ratio (hover / bare;
// target at most 2), drag_ms (target under 33).

#include "common/Geometry.h"
#include "plugins/cagebox/core/CageModelingNode.h"
#include "plugins/cagebox/core/ExtrudeCage.h"
#include "plugins/cagebox/core/OperationExtrude.h"
#include "plugins/cagebox/core/OperationManager.h"
#include "plugins/cagebox/core/QMesh.h"
#include "plugins/scenegraph/Camera.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using ZEL::QMesh;
using ZEL::Vec3;

// An n x n grid of quads in the plane z = 0, spanning [-1, 1].
void buildGrid(QMesh& cage, int n)
{
    cage.clear();
    std::vector<QMesh::VertexHandle> v;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            v.push_back(cage.add_vertex(Vec3(-1.0 + 2.0 * i / n, -1.0 + 2.0 * j / n, 0.0)));
    auto at = [&](int i, int j) { return v[j * (n + 1) + i]; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            cage.addFaceChecked({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    for (auto vh : cage.vertices())
        cage.setVertexSmooth(vh.idx(), 1);
    for (auto h : cage.halfedges())
        cage.setEdgeSmooth(h.idx(), 1);
    cage.update_normals();
}

double msSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

void BM_CageHover(benchmark::State& state)
{
    ZEL::SceneGraph::CageModelingNode node;
    ZEL::CageModeling::OperationManager manager(&node);
    manager.levels = 1;  // the surface of the grid is built once, before timing
    buildGrid(*node.cage, 320);
    manager.subdivideSurface();
    manager.setPickMode(7);
    ZEL::SceneGraph::Camera& cam = *node.camera;
    cam.eye = Vec3(0.0, 0.0, 3.0);
    cam.center = Vec3();
    cam.up = Vec3(0.0, 1.0, 0.0);
    cam.rotationMatrix = ZEL::Matrix();
    cam.computeMatrices(1000, 590);
    ZEL::CageModeling::OperationExtrude op(&node, node.cage.get(), &manager);

    double hover = 0.0;
    double bare = 0.0;
    double pickOnly = 0.0;
    int x = 480;
    for (auto _ : state) {
        // Alternate between two faces so every move changes the highlight.
        x = x == 480 ? 520 : 480;
        auto start = std::chrono::steady_clock::now();
        op.mouseMove(x, 295);
        hover += msSince(start);

        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(op.pick(x, 295));
        pickOnly += msSince(start);

        start = std::chrono::steady_clock::now();
        Vec3 o;
        Vec3 d;
        cam.unprojectRay(x, 295, o, d);
        d.normalize();
        int hits = 0;
        const QMesh& cage = *node.cage;
        for (auto f : cage.faces()) {
            auto h = cage.halfedge_handle(f);
            const Vec3& a = cage.point(cage.to_vertex_handle(h));
            h = cage.next_halfedge_handle(h);
            const int n = static_cast<int>(cage.valence(f));
            for (int k = 0; k < n - 2; ++k) {
                const Vec3& b = cage.point(cage.to_vertex_handle(h));
                h = cage.next_halfedge_handle(h);
                Vec3 p;
                hits += ZEL::intersectLineTriangle(o, d, a, b, cage.point(cage.to_vertex_handle(h)),
                                                   p);
            }
        }
        benchmark::DoNotOptimize(hits);
        bare += msSince(start);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["faces"] = static_cast<double>(node.cage->n_faces());
    state.counters["hover_ms"] = hover / n;
    state.counters["bare_ms"] = bare / n;
    state.counters["ratio"] = hover / bare;
    state.counters["pick_ms"] = pickOnly / n;
}
BENCHMARK(BM_CageHover)->Unit(benchmark::kMillisecond);

void BM_ExtrudeDragStep(benchmark::State& state)
{
    ZEL::SceneGraph::CageModelingNode node;
    ZEL::CageModeling::OperationManager manager(&node);
    buildGrid(*node.cage, 22);  // 484 quads
    const int top = ZEL::CageModeling::ExtrudeCage().extrude(node.cage.get(), 200);
    manager.refresh();
    for (auto _ : state) {
        ZEL::CageModeling::ExtrudeCage().moveFace(node.cage.get(), top, Vec3(0.0, 0.0, 0.001));
        manager.refresh();
    }
    state.counters["surface_faces"] = static_cast<double>(node.surface->n_faces());
}
BENCHMARK(BM_ExtrudeDragStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
