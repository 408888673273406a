// The group commands at scale.
// - Similarity grouping over 10,000 objects with fingerprints of Debian's
//   NCI sample (first_5K.smi, tiled, 8 seeded bit flips per copy), undo
//   recording off as the command runs it: ClusterGroupBySimilarity(70)
//   against, in the same run, the two steps it cannot avoid: the labels
//   (Pg_SimilarityGroups) and the regrouping by them (ObjectRecluster mode
//   0).  What is left is the group of lone objects, the packing and one
//   flight per object.  Target: at most 2x.
// - Next group, spatially, from a group in the middle of 10,000 groups on a
//   grid: ClusterGotoRight against one pass reading every group's centre
//   (what a nearest-neighbour search cannot avoid).  Target: at most 3x.
// Counters: callMs (the command), baseMs (the loop), ratio = callMs / baseMs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "NciFingerprints.h"
#include "NciSdFile.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/Fingerprints.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "opengl/ObjectMoves.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// n objects in one group, tiled with the sample's fingerprints.
void PrepareFingerprints(int n)
{
    bench::TiledFingerprints(n);
    ClusterDeleteAll();
    g_dOptions.noAnim = g_dOptions.noGroupAnim = false;
    ObjectRecluster(QStringLiteral("none"), 1);
}

void BM_SimilarityGrouping(benchmark::State& state)
{
    const int n = int(state.range(0));
    PrepareFingerprints(n);
    UndoRecordingOff();
    double call = 0, base = 0;
    int groups = 0;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        ClusterGroupBySimilarity(70);
        call += Since(t0);
        groups = g_clusterCount;
        g_animQueue->clear();
        t0 = Clock::now();
        Pg_SimilarityGroups(70);
        ObjectRecluster(QStringLiteral(" Similarity"), 0);
        base += Since(t0);
    }
    UndoRecordingRestore();
    bench::RatioCounters(state, call / double(state.iterations()), base / double(state.iterations()));
    state.counters["groups"] = groups;
    ClusterDeleteAll();
    UndoRemoveStacks();
    FingerprintStoreClear(0);
    PropListReset();
    ObjectTableFree();
    g_objAttribs.clear();
    g_animQueue->clear();
    bench::FreshMemory();
}

void BM_NextGroup(benchmark::State& state)
{
    const int groups = int(state.range(0));
    bench::SilenceTraces();
    bench::MakeEmptyTable(groups);
    ClusterDeleteAll();
    float w = 0, h = 0;
    bench::GroupGrid(groups, groups, 100, w, h);
    g_opt.indexOrder = true;
    const int from = groups / 2 + 50;  // a middle row, half way along it
    double call = 0, base = 0;
    for (auto _ : state) {
        g_curObjGroup = from;
        Clock::time_point t0 = Clock::now();
        ClusterGotoRight();
        call += Since(t0);
        benchmark::DoNotOptimize(g_curObjGroup);
        t0 = Clock::now();
        float sum = 0;
        for (int id = 0; id < g_clusterCount; ++id) {
            const ClusterClass* g = (*g_clusters)[size_t(id)];
            if (g->memberCount <= 0) continue;
            sum += g->position.x + (g->contentBox.minX + g->contentBox.maxX) / 2;
            sum += g->position.y + (g->contentBox.minY + g->contentBox.maxY) / 2;
        }
        benchmark::DoNotOptimize(sum);
        base += Since(t0);
    }
    bench::RatioCounters(state, call / double(state.iterations()), base / double(state.iterations()));
    state.counters["to"] = g_curObjGroup;
    g_curObjGroup = -1;
    ClusterDeleteAll();
    ObjectTableFree();
}

}  // namespace

BENCHMARK(BM_SimilarityGrouping)
    ->Name("ClusterGroupBySimilarity")
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_NextGroup)->Name("ClusterGotoRight")->Arg(10000)->Unit(benchmark::kMicrosecond)->Iterations(200);
