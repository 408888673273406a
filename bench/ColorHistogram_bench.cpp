// myBarChartPlotter::loadValues of 100,000 and 1,000,000 values into 100
// bins, without painting, against a bare loop in the same run that finds the
// smallest and largest value and counts the same values into the same bins
// (keeping a fresh count vector, as the chart keeps its bins).
// Targets: at most 2x the loop, and 10x the values at most 12x the time
// (compare nsPerValue of the two sizes).
// Counters: callMs (the chart), baseMs (the loop), ratio = callMs / baseMs,
// nsPerValue (the chart).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <limits>
#include <vector>

#include <QVector>

#include "BenchSupport.h"
#include "Coloring/QtColorHistogram.h"
#include "support/GlTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBins = 100;

// Values spread unevenly over -50 .. 950, the same in every run.
QVector<float> Values(int n)
{
    QVector<float> v(n);
    uint32_t state = 12345;
    for (int i = 0; i < n; ++i) {
        state = state * 214013u + 2531011u;
        const float u = float((state >> 16) & 0x7fff) / 32767.0f;
        v[i] = u * u * 1000.0f - 50.0f;
    }
    return v;
}

void BM_LoadValues(benchmark::State& state)
{
    GlEnsureApplication();  // the chart is a widget
    const int n = int(state.range(0));
    const QVector<float> values = Values(n);
    malloc_trim(0);

    double call = 0, base = 0;
    int runs = 0;
    float sink = 0;
    for (auto _ : state) {
        // The chart as the dialog makes it, in fresh memory each time.
        state.PauseTiming();
        auto* chart = new myBarChartPlotter();
        malloc_trim(0);
        state.ResumeTiming();
        Clock::time_point t0 = Clock::now();
        chart->loadValues(kBins, values);
        call += std::chrono::duration<double>(Clock::now() - t0).count();
        sink += chart->counts[kBins - 1];
        state.PauseTiming();
        delete chart;
        malloc_trim(0);

        // The bare loop on the same values, in the same run.
        t0 = Clock::now();
        float lo = std::numeric_limits<float>::infinity(), hi = -lo;
        for (float v : values) {
            if (v < lo) lo = v;
            if (v > hi) hi = v;
        }
        std::vector<float> counts(kBins, 0.0f);
        float width = (hi - lo) / float(kBins);
        if (width == 0.0f) width = 1.0f;
        for (float v : values) {
            const float q = (v - lo) / width;
            counts[size_t(q < float(kBins) ? int(q) : kBins - 1)] += 1;
        }
        benchmark::DoNotOptimize(counts.data());
        base += std::chrono::duration<double>(Clock::now() - t0).count();
        sink += counts[kBins - 1];
        ++runs;
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(sink);
    call /= runs;
    base /= runs;
    bench::RatioCounters(state, call, base);
    state.counters["nsPerValue"] = 1e9 * call / n;
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_LoadValues)
    ->Name("myBarChartPlotter::loadValues")
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
