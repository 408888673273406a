/*
 * Times one ProjectRand call after seeding with 1: the generator's bare cost.
 */
#include <benchmark/benchmark.h>

#include "platform/Platform.h"

static void BM_ProjectRand(benchmark::State& state)
{
    ProjectSrand(1);
    for (auto _ : state) benchmark::DoNotOptimize(ProjectRand());
}
BENCHMARK(BM_ProjectRand);
