// Unfolding a smooth and a sharp-edged mesh of about 2k and 10k faces: the
// unfolder (undo log, segment grid) against its direct form (a copy of the
// net per attempt, a scan of the whole outline per segment), the oracle of
// its tests. The sharp mesh is a sphere with its vertices pushed in and out
// at random, so nearly every face is a tied part of its own.

#include "LiteralScissor.h"
#include "UnfoldMeshes.h"

#include "plugins/unfold/unfolder/Scissor.h"

#include <benchmark/benchmark.h>

namespace {

ZEL::OMesh smooth(int faces)
{
    // rings x segments sphere: 2 * segments * (rings - 1) faces.
    return faces > 5000 ? UnfoldMeshes::sphere(71, 72) : UnfoldMeshes::sphere(32, 32);
}

ZEL::OMesh sharp(int faces)
{
    return faces > 5000 ? UnfoldMeshes::rough(71, 72, 0.25) : UnfoldMeshes::rough(32, 32, 0.25);
}

template <typename Unfolder>
void unfold(benchmark::State& state, const ZEL::OMesh& mesh)
{
    std::vector<ZEL::NetRecord*> records;
    std::vector<int> faceNet, edgeClass;
    size_t nets = 0;
    for (auto _ : state) {
        Unfolder unfolder;
        unfolder.setMesh(mesh);
        unfolder.initialize();
        unfolder.unfoldAll();
        unfolder.exportNets(records, faceNet, edgeClass);
        nets = records.size();
    }
    state.counters["faces"] = static_cast<double>(mesh.n_faces());
    state.counters["nets"] = static_cast<double>(nets);
}

void BM_UnfoldSmooth(benchmark::State& state)
{
    unfold<ZEL::Scissor>(state, smooth(static_cast<int>(state.range(0))));
}

void BM_UnfoldSmooth_Direct(benchmark::State& state)
{
    unfold<ZEL::LiteralScissor>(state, smooth(static_cast<int>(state.range(0))));
}

void BM_UnfoldSharp(benchmark::State& state)
{
    unfold<ZEL::Scissor>(state, sharp(static_cast<int>(state.range(0))));
}

void BM_UnfoldSharp_Direct(benchmark::State& state)
{
    unfold<ZEL::LiteralScissor>(state, sharp(static_cast<int>(state.range(0))));
}

}  // namespace

BENCHMARK(BM_UnfoldSmooth)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UnfoldSmooth_Direct)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UnfoldSharp)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
// The direct form needs minutes for the sharp 10k mesh: 2k only.
BENCHMARK(BM_UnfoldSharp_Direct)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
