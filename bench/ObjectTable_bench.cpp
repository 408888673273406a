// The object table's bulk paths: writing " FocusTime" on every object against
// a plain loop that writes the same texts into the same maps, growth, and a
// deep grouping path written into new level columns against existing ones.
#include <benchmark/benchmark.h>

#include <cmath>

#include "BenchSupport.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "platform/Platform.h"
#include "PropListClass/PropList.h"
#include "Cluster/ClusterRegistry.h"

static void MakeTable(int n)
{
    bench::MakeEmptyTable(n);
    ProjectSrand(7);
    for (int i = 0; i < n; ++i) {
        g_objAttribs[size_t(i)]["Name"] = QString("M%1").arg(i);
        g_objAttribs[size_t(i)]["Cluster"] = QString::number(i % 50);
        g_objViewTime[size_t(i)] = float(ProjectRand()) * 3.7f;
    }
}

static void BM_ObjectViewTimeToProp(benchmark::State& state)
{
    MakeTable(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ObjectViewTimeToProp());
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ObjectTableFree();
}
BENCHMARK(BM_ObjectViewTimeToProp)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// The same texts into the same maps, without marks, labels or notifications.
static void BM_PlainFocusTimeLoop(benchmark::State& state)
{
    MakeTable(int(state.range(0)));
    const QString name = QStringLiteral(" FocusTime");
    for (auto _ : state) {
        for (int i = 0; i < g_objCount; ++i)
            g_objAttribs[size_t(i)][name] = QString::number(int(g_objViewTime[size_t(i)]));
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ObjectTableFree();
}
BENCHMARK(BM_PlainFocusTimeLoop)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// Growing a table of n rows to 2n rows.
static void BM_ObjectTableGrow(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        MakeTable(n);
        state.ResumeTiming();
        ObjectTableGrow(2 * n);
        g_objCount = 2 * n;
    }
    state.SetComplexityN(state.range(0));
    ObjectTableFree();
}
BENCHMARK(BM_ObjectTableGrow)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// A grouping path of n levels written with ObjectSetAttribFull: into a fresh
// property list, where every level column is new, against the same value
// written again over columns that exist.  One-letter parts keep the path
// texts (whose total length grows with n squared) small.
static QString LevelPath(int n)
{
    QString value;
    for (int level = 0; level < n; ++level) value += g_clusterNameSeparator + QString(QChar('a' + level % 26));
    return value + g_clusterNameSeparator + "leaf";
}

static void PathEdit(benchmark::State& state, bool columnsExist)
{
    bench::SilenceTraces();
    const QString value = LevelPath(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        bench::MakeEmptyTable(1);
        PropListRebuild();
        if (columnsExist) ObjectSetAttribFull(0, "Cluster", value, false, true);
        state.ResumeTiming();
        ObjectSetAttribFull(0, "Cluster", value, false, true);
    }
    state.SetComplexityN(state.range(0));
    ObjectTableFree();
    PropListReset();
}
static void BM_PathEditNewLevels(benchmark::State& state) { PathEdit(state, false); }
static void BM_PathEditExistingLevels(benchmark::State& state) { PathEdit(state, true); }
BENCHMARK(BM_PathEditExistingLevels)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_PathEditNewLevels)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();
