// ClusterPacking of 1,000, 10,000 and 40,000 top-level groups (fixed seed),
// against one PackFreeRects pass over the same sizes at the bin size the
// packing settles on, measured in the same run.  Targets: at 10,000 groups
// the whole call costs at most 10x that pass, and 40,000 groups at most 10x
// 10,000.  Counters: tries (packer runs), s (settled size), callMs, passMs,
// ratio = callMs / passMs.
//
// Footprints: shape 0 draws width and height of 1..30 cells each; shape 1
// draws footprints of 1..30 cells in all (width 1..30, height up to 30 /
// width), closer to real groups of a few members.  The object count is the
// footprints' total area, so the search starts near the size that fits;
// with shape 0 from 10,000 groups no bin of s <= 1000 holds everything.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "BenchSupport.h"
#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPacking.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectTable.h"
#include "Packers/FreeRectPacker.h"
#include "Preferences/Options.h"
#include "Undo/UndoHelpers.h"
#include "platform/Platform.h"

namespace {

using Clock = std::chrono::steady_clock;

// n groups standing in a row far from the origin; sizes receives the cell
// sizes ClusterPacking hands to its packer.
void Build(int n, int shape, std::vector<int>& sizes, std::vector<Vec3f>& start)
{
    // There is no object table: only the count is set, for the packing's start size.
    g_objCount = 0;
    ClusterDeleteAll();
    g_clusterCount = 0;
    ProjectSrand(20240611);
    sizes.clear();
    start.clear();
    int total = 0;
    for (int i = 0; i < n; ++i) {
        const int w = 1 + ProjectRand() % 30;
        const int h = shape == 0 ? 1 + ProjectRand() % 30 : 1 + ProjectRand() % (30 / w);
        auto* g = new ClusterClass(i, false);
        g_clusters->push_back(g);
        g->SetFullName(QString("G%1").arg(i), false);
        g->slotArea = g->contentBox = Box3f(-float(w - 1) * g_cellWidth, -float(h - 1) * g_cellHeight, 0, 0, 0, 0);
        g->titleBox = Box3f();
        g->memberCount = w * h;
        g->position = Vec3f(1e5f + float(i), 0, 0);
        start.push_back(g->position);
        sizes.push_back(w);
        sizes.push_back(h);
        total += w * h;
        ++g_clusterCount;
    }
    g_objCount = total;
}

void BM_ClusterPacking(benchmark::State& state)
{
    bench::SilenceTraces();
    const int n = int(state.range(0));
    const int shape = int(state.range(1));
    g_camera.aspect = 1;
    g_packRandomOrder = false;
    g_dOptions.noAnim = false;
    g_dOptions.noGroupAnim = false;
    g_dOptions.displayHidden = false;
    g_groupPlotOn = false;
    g_undoRecording = true;
    std::vector<int> sizes;
    std::vector<Vec3f> start;
    Build(n, shape, sizes, start);

    double callSeconds = 0;
    int calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < n; ++i) {
            ClusterClass* g = (*g_clusters)[size_t(i)];
            g->AnimateCancel();
            g->position = start[size_t(i)];
        }
        UndoRemoveStacks();
        UndoStackActivate(QStringLiteral("Cluster"));
        state.ResumeTiming();
        const Clock::time_point t0 = Clock::now();
        ClusterPacking(10);
        callSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        ++calls;
    }

    // One full pass at the settled bin, in the same run.
    const int s = g_clusterPackingStats.size;
    FreeRectPacker packer;
    std::vector<std::vector<int>> result;
    double passSeconds = 0;
    int passes = 0;
    while (passes < 5 || (passSeconds < 0.5 && passes < 100)) {
        const Clock::time_point t0 = Clock::now();
        PackFreeRects(packer, sizes, result, s, s, false);
        passSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        ++passes;
    }
    const double callMs = calls ? 1e3 * callSeconds / calls : 0;
    const double passMs = 1e3 * passSeconds / passes;
    state.counters["tries"] = g_clusterPackingStats.tries;
    state.counters["s"] = s;
    state.counters["bins"] = double(result.size());
    state.counters["callMs"] = callMs;
    state.counters["passMs"] = passMs;
    state.counters["ratio"] = passMs > 0 ? callMs / passMs : 0;

    UndoRemoveStacks();
    g_objCount = 0;
    ClusterDeleteAll();
}
BENCHMARK(BM_ClusterPacking)
    ->ArgsProduct({{1000, 10000, 40000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// "Reorganize groups fixed": 100 fixed groups of 20..120 units scattered
// over 8,000 x 8,000 units (a free-space grid of about 4,000^2 half units)
// and 400 others of 1..8 cells to fill the holes and surround the block.
void BM_ClusterPackingFixed(benchmark::State& state)
{
    bench::SilenceTraces();
    g_camera.aspect = 1;
    g_packRandomOrder = false;
    g_dOptions.noAnim = true;
    g_dOptions.displayHidden = false;
    g_groupPlotOn = false;
    g_undoRecording = true;
    const int fixedCount = int(state.range(0));
    const float spread = float(state.range(1));
    const int others = 400;
    for (auto _ : state) {
        state.PauseTiming();
        ClusterDeleteAll();
        g_clusterCount = 0;
        ProjectSrand(20240612);
        int total = 0;
        for (int i = 0; i < fixedCount + others; ++i) {
            const bool fixed = i < fixedCount;
            const float w = fixed ? float(20 + ProjectRand() % 101) : float(ProjectRand() % 8) * g_cellWidth;
            const float h = fixed ? float(20 + ProjectRand() % 101) : float(ProjectRand() % 8) * g_cellHeight;
            auto* g = new ClusterClass(i, false);
            g_clusters->push_back(g);
            g->SetFullName(QString("G%1").arg(i), false);
            g->slotArea = g->contentBox = Box3f(-w, -h, 0, 0, 0, 0);
            g->titleBox = Box3f();
            g->memberCount = 1;
            g->position = fixed ? Vec3f(-float(ProjectRand() % 32768) / 32768.0f * (spread - w),
                                        -float(ProjectRand() % 32768) / 32768.0f * (spread - h), 0)
                                : Vec3f(1e5f + float(i), 0, 0);
            g->fixed = fixed;
            total += int(w * h / (g_cellWidth * g_cellHeight)) + 1;
            ++g_clusterCount;
        }
        g_objCount = total;
        UndoRemoveStacks();
        UndoStackActivate(QStringLiteral("Cluster"));
        state.ResumeTiming();
        ClusterPackingFixed();
    }
    UndoRemoveStacks();
    g_objCount = 0;
    g_dOptions.noAnim = false;
    ClusterDeleteAll();
}
BENCHMARK(BM_ClusterPackingFixed)->Args({100, 8000})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
