// Saving and loading the layout file of n groups, one in four with 3
// members (their records carry the slot order), the others with one; the
// object numbers stay below 65,536, all a layout file can hold.  Targets:
// loading 10,000 groups at most 3x saving them, and loading 40,000 groups at
// most 5x loading 10,000 (a search of the records per group would be
// quadratic).  TouchGroups is the least any load does per group (its name,
// flags, colours and position), to tell the cost of memory from the
// loader's own when the groups outgrow the cache.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "BenchSupport.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterLayout.h"
#include "Cluster/ClusterRegistry.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "molspecific/PgHooks.h"

namespace {

void Prepare(int groups, QTemporaryDir& dir)
{
    bench::SilenceTraces();
    bench::MakeEmptyTable(groups / 4 * 3 + groups - groups / 4);
    ClusterDeleteAll();
    g_groupByProperty = g_baseGroupProp = QStringLiteral("Cluster");
    g_baseGroupingShown = 0;
    g_logSuspended = false;
    g_dOptions.noAnim = true;
    g_dataDir = dir.path() + "/";
    int obj = 0;
    for (int i = 0; i < groups; ++i) {
        auto* g = new ClusterClass(i, false);
        g_clusters->push_back(g);
        g->SetFullName(QString("Group %1").arg(i), false);
        if (i % 4 == 0) {
            g->AddObjects({obj + 2, obj, obj + 1});
            obj += 3;
        } else {
            g->AddObjects({obj++});
        }
        g->Place(Vec3f(float(i % 200) * 35.5f, float(i / 200) * -40.25f, 0), false, false);
        ++g_clusterCount;
    }
}

void Release()
{
    ClusterDeleteAll();
    ObjectTableFree();
    g_dataDir.clear();
}

void BM_SaveLayout(benchmark::State& state)
{
    QTemporaryDir dir;
    Prepare(int(state.range(0)), dir);
    for (auto _ : state) ClusterSaveLayout();
    Release();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoadLayout(benchmark::State& state)
{
    QTemporaryDir dir;
    Prepare(int(state.range(0)), dir);
    ClusterSaveLayout();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ClusterLoadLayout());
        state.PauseTiming();
        state.ResumeTiming();
    }
    Release();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TouchGroups(benchmark::State& state)
{
    QTemporaryDir dir;
    Prepare(int(state.range(0)), dir);
    for (auto _ : state) {
        uint sum = 0;
        for (int id = 0; id < g_clusterCount; ++id) {
            ClusterClass* g = (*g_clusters)[size_t(id)];
            sum += qHash(g->FullName()) + uint(g->fixed) + uint(g->hidden) + uint(g->done);
            g->colour[0] = g->savedColour[0];
            g->position.x += 0.0f;
        }
        benchmark::DoNotOptimize(sum);
    }
    Release();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_TouchGroups)->Name("TouchGroups")->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveLayout)->Name("SaveLayout")->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLayout)->Name("LoadLayout")->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
