// The group plot layout (ClusterPlot, numeric X by minimum, numeric Y by
// mean, groups animated, undo off, no journal open) over 10,000 objects in
// 100 groups and 100,000 objects in 1,000 groups, against a loop in the same
// run doing what the layout cannot avoid: reading both properties of every
// object into a value map, ordering each map by typed value
// (SortTypedValuesAxis), aggregating per group and computing each group's
// scaled target.  Target: at most 1.5x.  Every run of the layout starts
// from the groups' first places.
// Counters: callMs (the layout), baseMs (the loop), ratio = callMs / baseMs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include <QDateTime>
#include <QMultiMap>

#include "BenchSupport.h"
#include "Cluster/ClusterPlotLayout.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/TypedSort.h"
#include "Undo/UndoHelpers.h"
#include "sirelmain/ModalScript.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::vector<Vec3f> Prepare(int n, int groups)
{
    bench::SilenceTraces();
    ModalScript::Enable();
    bench::MakeEmptyTable(n);
    ClusterDeleteAll();
    for (int obj = 0; obj < n; ++obj) {
        auto& props = g_objAttribs[size_t(obj)];
        props["X"] = QString::number((obj * 7919) % 100003 / 7.0);
        props["Y"] = QString::number((obj * 104729) % 977);
        for (int k = 0; k < 8; ++k) props[QString("Field %1").arg(k)] = QString("v%1").arg(obj % (k + 3));
    }
    float w = 0, h = 0;
    bench::GroupGrid(n, groups, 40, w, h);
    g_dOptions.noAnim = false;
    g_dOptions.noGroupAnim = false;
    std::vector<Vec3f> places;
    for (int id = 0; id < g_clusterCount; ++id) places.push_back((*g_clusters)[size_t(id)]->position);
    return places;
}

void PutBack(const std::vector<Vec3f>& places)
{
    for (int id = 0; id < g_clusterCount; ++id) {
        ClusterClass* g = (*g_clusters)[size_t(id)];
        g->AnimateCancel();
        g->Place(places[size_t(id)], false, false);
    }
}

// One axis as the layout must read it: values, typed order, per-group aggregate.
std::vector<double> Axis(const QString& property, int mode, int groups)
{
    QMultiMap<QString, int> values;
    for (int obj = 0; obj < g_objCount; ++obj) {
        if (g_objDeleted[obj] || g_objHidden[obj] || g_objFiltered[obj]) continue;
        const auto& props = g_objAttribs[size_t(obj)];
        const auto it = props.constFind(property);
        if (it != props.cend()) values.insert(it.value(), obj);
    }
    std::vector<int> order, rest;
    std::vector<double> numbers;
    std::vector<QDateTime> dates;
    std::vector<QString> texts;
    SortTypedValuesAxis(values, order, rest, numbers, dates, texts);
    std::vector<double> v(size_t(groups), mode == 0 ? 1e30 : 0);
    std::vector<int> count(size_t(groups), 0);
    for (size_t k = 0; k < order.size(); ++k) {
        const int g = g_objGroup[order[k]];
        v[size_t(g)] = mode == 0 ? std::min(v[size_t(g)], numbers[k]) : v[size_t(g)] + numbers[k];
        ++count[size_t(g)];
    }
    for (int g = 0; g < groups; ++g) v[size_t(g)] = count[size_t(g)] ? (mode == 1 ? v[size_t(g)] / count[size_t(g)] : v[size_t(g)]) : 0;
    return v;
}

void BM_Plot(benchmark::State& state)
{
    const int n = int(state.range(0)), groups = int(state.range(1));
    const std::vector<Vec3f> places = Prepare(n, groups);
    UndoRecordingOff();
    double call = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PutBack(places);
        state.ResumeTiming();
        const Clock::time_point t0 = Clock::now();
        ClusterPlot("X", "Y", 0, 1, false);
        call += Since(t0);
    }
    call /= double(state.iterations());

    double base = 0;
    int runs = 0;
    while (runs < 5 || (base < 0.5 && runs < 100)) {
        const Clock::time_point t0 = Clock::now();
        const std::vector<double> x = Axis("X", 0, groups), y = Axis("Y", 1, groups);
        const auto [x0, x1] = std::minmax_element(x.begin(), x.end());
        const auto [y0, y1] = std::minmax_element(y.begin(), y.end());
        const double s = 2 * std::sqrt(double(n));
        std::vector<Vec3f> targets;
        for (int g = 0; g < groups; ++g)
            targets.emplace_back(float(s * g_cellWidth / (*x1 - *x0) * x[size_t(g)]),
                                 float(s * g_cellHeight / (*y1 - *y0) * y[size_t(g)]), 0.0f);
        benchmark::DoNotOptimize(targets);
        base += Since(t0);
        ++runs;
    }
    base /= runs;
    UndoRecordingRestore();

    bench::RatioCounters(state, call, base);
    state.SetItemsProcessed(state.iterations() * n);
    ClusterDeleteAll();
    g_plotSavedPositions.clear();
    g_plotSavedHidden.clear();
    g_clusterPlotOn = false;
    ObjectTableFree();
}

}  // namespace

BENCHMARK(BM_Plot)
    ->Name("ClusterPlot")
    ->Args({10000, 100})
    ->Args({100000, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
