// Creating and naming sibling groups with distinct names, as a regrouping
// does (constructor, SetFullName, AddObjects of one object), against building
// the same groups without names.  Naming should add at most 2x, and 100,000
// groups should cost at most 12x 10,000 (a scan of the registry per name
// would be quadratic).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "Object/ObjectTable.h"

namespace {

void Prepare(int n, QStringList& names)
{
    bench::SilenceTraces();
    bench::MakeEmptyTable(n);
    g_groupByProperty = g_baseGroupProp = QStringLiteral("Cluster");
    g_baseGroupingShown = 0;
    names.clear();
    for (int i = 0; i < n; ++i) names << QString("Value %1").arg(i);
    names.sort();  // regroupings make the groups in key order
}

void Reset()
{
    ClusterDeleteAll();
}

void Build(int n, const QStringList* names)
{
    for (int i = 0; i < n; ++i) {
        auto* g = new ClusterClass(i, false);
        g_clusters->push_back(g);
        if (names) g->SetFullName((*names)[i], false);
        g->AddObjects({i});
        ++g_clusterCount;
    }
}

template <bool Named>
void BM_RegroupGroups(benchmark::State& state)
{
    const int n = int(state.range(0));
    QStringList names;
    Prepare(n, names);
    for (auto _ : state) {
        state.PauseTiming();
        Reset();
        state.ResumeTiming();
        Build(n, Named ? &names : nullptr);
    }
    Reset();
    ObjectTableFree();
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK_TEMPLATE(BM_RegroupGroups, false)->Name("BuildGroups")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RegroupGroups, true)
    ->Name("BuildAndNameGroups")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
