// Rectangle packers and the free-space finder on many items.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Packers/FreeRectPacker.h"
#include "Packers/FreeSpace.h"
#include "Packers/PackTree.h"
#include "platform/Platform.h"

namespace {

// Footprints of 1..30 cells, as group packing hands them over.
std::vector<int> Sizes(int count, uint32_t seed)
{
    ProjectSrand(seed);
    std::vector<int> sizes;
    // Each item adds two values, read later as a pair (k, k+1) whose product is its area, so the
    // vector holds 2 * count entries, each from 1 to 30.
    for (int k = 0; k < count; ++k) {
        sizes.push_back(1 + ProjectRand() % 30);
        sizes.push_back(1 + ProjectRand() % 30);
    }
    return sizes;
}

// The smallest square bin side (by bisection) that holds everything in one bin.
int OneBinSide(const std::vector<int>& sizes)
{
    double area = 0;
    for (size_t k = 0; k + 1 < sizes.size(); k += 2) area += double(sizes[k]) * sizes[k + 1];
    FreeRectPacker packer;
    std::vector<std::vector<int>> result;
    // A square of side int(sqrt(area)) - 1 has less area than the items, so lo starts at a side
    // that cannot hold them all; for an area of 10,000, lo is 99 and hi is 228.
    int lo = int(std::sqrt(area)) - 1;
    int hi = 2 * lo + 30;
    // Bisection keeps lo at a side that failed and moves hi down to each side that packed, until
    // the two are adjacent; if no tried side fits, the starting hi is returned.
    while (lo + 1 < hi) {
        const int mid = (lo + hi) / 2;
        if (PackFreeRects(packer, sizes, result, mid, mid, false, 1)) hi = mid;
        else lo = mid;
    }
    return hi;
}

void BM_PackFreeRectsOneBin(benchmark::State& state)
{
    const std::vector<int> sizes = Sizes(int(state.range(0)), 20240611);
    // The bisection runs once before timing, so only packing at the found side is measured.
    const int side = OneBinSide(sizes);
    FreeRectPacker packer;
    // The packer and result are reused by every iteration.
    std::vector<std::vector<int>> result;
    for (auto _ : state) {
        PackFreeRects(packer, sizes, result, side, side, false);
        benchmark::DoNotOptimize(result.data());
    }
    // Both counters come from the last iteration's packing.
    state.counters["bin"] = side;
    state.counters["bins"] = double(result.size());
}
BENCHMARK(BM_PackFreeRectsOneBin)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// A bin far too small: every item opens or fills one of many bins.
void BM_PackFreeRectsManyBins(benchmark::State& state)
{
    const std::vector<int> sizes = Sizes(int(state.range(0)), 7);
    FreeRectPacker packer;
    std::vector<std::vector<int>> result;
    for (auto _ : state) {
        PackFreeRects(packer, sizes, result, 100, 100, true);
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["bins"] = double(result.size());
}
BENCHMARK(BM_PackFreeRectsManyBins)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_PackTreeGrow(benchmark::State& state)
{
    const std::vector<int> sizes = Sizes(int(state.range(0)), 11);
    const bool randomOrder = state.range(1) != 0;
    std::vector<std::vector<int>> result;
    for (auto _ : state) {
        // Reseeding each iteration gives the random order the same sequence, so iterations do
        // identical work.
        ProjectSrand(1);
        result.clear();
        benchmark::DoNotOptimize(PackTreeGrow(sizes, result, 1.6f, randomOrder, false));
    }
}
// Each pair is the item count and whether the order is random.
BENCHMARK(BM_PackTreeGrow)
    ->Args({250, 0})
    ->Args({250, 1})
    ->Args({2000, 0})
    ->Args({20000, 0})
    ->Args({2000, 1})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_PackTreeFixed(benchmark::State& state)
{
    const std::vector<int> sizes = Sizes(int(state.range(0)), 13);
    std::vector<std::vector<int>> result;
    for (auto _ : state) {
        result.clear();
        benchmark::DoNotOptimize(PackTreeFixed(sizes, result, 200, 150, false));
    }
}
BENCHMARK(BM_PackTreeFixed)->Arg(250)->Arg(2000)->Unit(benchmark::kMillisecond);

// Fixed boxes scattered over a field of side range (grid units).
void BM_FindFreeSpace(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int range = int(state.range(1));
    ProjectSrand(3);
    std::vector<FloatBox> boxes;
    for (int k = 0; k < count; ++k) {
        const float x = float(ProjectRand() % range), y = float(ProjectRand() % range);
        // Each box spans 3 to 42 units on x and y and is flat in z.
        boxes.push_back(FloatBox{x, y, 0.0f, x + float(3 + ProjectRand() % 40), y + float(3 + ProjectRand() % 40), 0.0f});
    }
    size_t found = 0;
    // Only the count of free rectangles is kept, for the counter.
    for (auto _ : state) found = FindFreeSpace(boxes).size();
    state.counters["rects"] = double(found);
}
BENCHMARK(BM_FindFreeSpace)
    ->Args({2, 400})
    ->Args({8, 400})
    ->Args({40, 1000})
    ->Args({300, 3800})
    ->Unit(benchmark::kMillisecond);

}  // namespace
