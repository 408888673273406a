// Colouring by property over 10,000 and 100,000 objects with the types known,
// each against what the same run spends on work it cannot avoid:
// - ColoredDispApplySlot on one property (a ramp of three stops and two
//   bars) against PropNumericValues of that property, which reads the same
//   cached values.  Target: at most 3x, and 10x the objects at most 12x the
//   time (compare nsPerObject of the two sizes).
// - ColoredDispApply with four slots shown, each with its ramp on, against
//   the 4 x N ObjectSetPropDisplay calls of its label refresh alone.
//   Target: at most 2x.
// Counters: callMs, baseMs, ratio = callMs / baseMs, nsPerObject (the call).
#include <benchmark/benchmark.h>

#include <chrono>

#include "BenchSupport.h"
#include "Coloring/ColoredDispOptions.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"

namespace {

using Clock = std::chrono::steady_clock;

// Four numeric properties P0..P3 and a few text ones; one object in ten
// without P0, one in twenty filtered out.
void Prepare(int n)
{
    bench::SilenceTraces();
    bench::MakeEmptyTable(n);
    PropListReset();
    for (int obj = 0; obj < n; ++obj) {
        auto& props = g_objAttribs[size_t(obj)];
        for (int k = 0; k < 4; ++k)
            if (k > 0 || obj % 10) props[QString("P%1").arg(k)] = QString::number((obj * (7919 + k)) % 1000 / 10.0);
        for (int k = 0; k < 6; ++k) props[QString("Field %1").arg(k)] = QString("v%1").arg(obj % (k + 3));
        g_objFiltered[obj] = obj % 20 == 0;
    }
    PropListRebuild();
    g_port = nullptr;
    g_colorOpts = ColoredDispOptions();
    for (int k = 0; k < 4; ++k) {
        g_colorOpts.property[k] = QString("P%1").arg(k);
        g_colorOpts.vmin[k] = 5;
        g_colorOpts.vmax[k] = 95;
        g_colorOpts.rampStops[k] = {RampStop{0, Qt::red}, RampStop{0.5, Qt::yellow}, RampStop{1, Qt::blue}};
        g_colorOpts.barColors[k] = {BarColorRange{20, 30, Qt::green}, BarColorRange{60, 62.5, Qt::cyan}};
        // The types as the slot asks for them (filtered objects left out).
        g_propList.GetType(g_colorOpts.property[k], true);
    }
}

template <class Loop>
double BaselineSeconds(Loop loop)
{
    return bench::SecondsPerRun(loop, 5, 0.5, 200);
}

template <class Call>
double CallSeconds(benchmark::State& state, Call call)
{
    double seconds = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        call();
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    return seconds / double(state.iterations());
}

void Report(benchmark::State& state, double callSeconds, double baseSeconds)
{
    const int n = int(state.range(0));
    bench::RatioCounters(state, callSeconds, baseSeconds);
    state.counters["nsPerObject"] = 1e9 * callSeconds / n;
    state.SetItemsProcessed(state.iterations() * n);
    PropListReset();
    ObjectTableFree();
    g_colorOpts = ColoredDispOptions();
}

void BM_Slot(benchmark::State& state)
{
    Prepare(int(state.range(0)));
    g_colorOpts.colorRamp[0] = true;
    const double call = CallSeconds(state, [] { ColoredDispApplySlot(0); });
    const double base = BaselineSeconds([] { benchmark::DoNotOptimize(PropNumericValues("P0", false, false)); });
    Report(state, call, base);
}

void BM_Apply(benchmark::State& state)
{
    const int n = int(state.range(0));
    Prepare(n);
    for (int k = 0; k < 4; ++k) g_colorOpts.active[k] = g_colorOpts.colorRamp[k] = true;
    const double call = CallSeconds(state, [] { ColoredDispApply(nullptr); });
    const double base = BaselineSeconds([n] {
        for (int k = 0; k < 4; ++k)
            for (int obj = 0; obj < n; ++obj) ObjectSetPropDisplay(k, obj, g_colorOpts.property[k]);
        benchmark::DoNotOptimize(g_objLabel[3][n - 1]);
    });
    Report(state, call, base);
}

}  // namespace

BENCHMARK(BM_Slot)->Name("ColoredDispApplySlot")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_Apply)->Name("ColoredDispApply/four")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);
