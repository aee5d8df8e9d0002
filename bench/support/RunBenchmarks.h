#pragma once

// The Google Benchmark run of a bench program's warm benchmarks, after the
// program has handled its own options: the benchmarks named on the command
// line, 1 for an option it does not know.

#include <benchmark/benchmark.h>

inline int runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
