// Regrouping n objects by a property with k distinct values, laid out
// (ObjectRecluster(P, 1), P not the base grouping property), against the
// ordered multimap of the same grouping keys read from the same objects,
// built in fresh memory each run.  Target: at most 10x the multimap at
// 100,000 objects and 1,000 values.
//
// An undo step that changes the list of groups in the base grouping saves
// the home groups again afterwards: an object moved into a new group and the
// step undone there, against the same step in another grouping, which saves
// nothing.
#include <benchmark/benchmark.h>

#include <QMultiMap>

#include "BenchSupport.h"
#include "Cluster/ClusterRegistry.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "Undo/UndoHelpers.h"

namespace {

const QString kProperty = QStringLiteral("P");

void Prepare(int n, int k)
{
    bench::SilenceTraces();
    bench::MakeEmptyTable(n);
    ClusterDeleteAll();
    ClusterDropHome();
    g_groupByProperty = g_baseGroupProp = QStringLiteral("Base");
    // Values in no particular order, so the keys are sorted for real.
    for (int obj = 0; obj < n; ++obj)
        g_objAttribs[size_t(obj)][kProperty] = QString("value %1").arg((obj * 7919) % k);
}

void Release()
{
    ClusterDeleteAll();
    ClusterDropHome();
    UndoRemoveStacks();
    ObjectTableFree();
}

void BM_Recluster(benchmark::State& state)
{
    const int n = int(state.range(0));
    Prepare(n, int(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        state.ResumeTiming();
        ObjectRecluster(kProperty, 1);
    }
    state.counters["groups"] = g_clusterCount;
    Release();
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_KeyMultimap(benchmark::State& state)
{
    const int n = int(state.range(0));
    Prepare(n, int(state.range(1)));
    for (auto _ : state) {
        QMultiMap<QString, int> keys;
        for (int obj = 0; obj < g_objCount; ++obj) {
            if (g_objDeleted[obj] || g_objHidden[obj]) continue;
            const auto& props = g_objAttribs[size_t(obj)];
            const auto it = props.constFind(kProperty);
            keys.insert(it == props.cend() ? QString() : it.value(), obj);
        }
        benchmark::DoNotOptimize(keys);
    }
    Release();
    state.SetItemsProcessed(state.iterations() * n);
}

// range(2): 1 regroups by the base grouping property, 0 by another one.
void BM_NewGroupAndUndo(benchmark::State& state)
{
    const int n = int(state.range(0));
    Prepare(n, int(state.range(1)));
    if (state.range(2)) g_baseGroupProp = kProperty;
    ObjectRecluster(kProperty, 1);
    for (auto _ : state) {
        UndoMacroBegin("new group");
        const int to = ClusterNew(false, true, false);
        ObjectSetClusterWithSpace(0, to, false, false, true);
        UndoMacroEnd();
        UndoGroupUndo();
    }
    state.counters["base"] = double(g_baseGroupingShown);
    Release();
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int n : {10000, 100000})
        for (int k : {10, 1000}) b->Args({n, k});
    b->Args({100000, 100000});
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_Recluster)->Name("ObjectRecluster")->Apply(Sizes);
BENCHMARK(BM_KeyMultimap)->Name("KeyMultimap")->Apply(Sizes);
BENCHMARK(BM_NewGroupAndUndo)
    ->Name("NewGroupAndUndo")
    ->Args({100000, 1000, 0})
    ->Args({100000, 1000, 1})
    ->Unit(benchmark::kMillisecond);
