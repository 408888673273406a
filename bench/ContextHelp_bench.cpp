// The context-help overlay and the group tree, each against what it cannot
// avoid, in the same run:
// - UpdateState with an unchanged state against computing the 29-bit mask
//   alone.  Target: at most 1.5x.
// - one state change with the shipped tables (rows added, removed, laid
//   out) against a Rebuild of the same rows.  Target: at most 1.2x.
// - TreeModel::Rebuild at 3,000 groups against a bare loop over the same
//   groups reading the same fields.  Target: at most 3x.
// Counters: callMs (the code), baseMs (the baseline), ratio = callMs / baseMs.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "BenchSupport.h"
#include "MainWindowBench.h"
#include "ContextHelp/ContextHelp.h"
#include "GroupTree/GroupTree.h"
#include "opengl/Picking.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "sirelmain/Startup.h"

namespace {

// A main window, so the tables' command names find their actions and keys.
void Window()
{
    bench::MainWindow();
    bench::SilenceTraces();
    ModalScript::Enable();
    g_installDataDir = QCoreApplication::applicationDirPath() + "/Data/";
}

template <class Loop>
double Seconds(Loop loop, int minRuns = 5)
{
    return bench::SecondsPerRun(loop, minRuns, 0.3, 100000);
}

void BM_ContextHelpUnchangedState(benchmark::State& state)
{
    Window();
    ContextHelp help(nullptr);
    help.UpdateState(true, false);
    constexpr int kCalls = 10000;
    double call = 0;
    for (auto _ : state)
        call += Seconds([&] {
            for (int i = 0; i < kCalls; ++i) help.UpdateState(false, false);
        });
    call /= double(state.iterations());
    const double base = Seconds([&] {
        uint32_t sum = 0;
        for (int i = 0; i < kCalls; ++i) {
            sum += ContextHelpStateMask();
            benchmark::DoNotOptimize(sum);
        }
    });
    bench::RatioCounters(state, call / kCalls, base / kCalls);
}

void BM_ContextHelpStateChange(benchmark::State& state)
{
    Window();
    ContextHelp help(nullptr);
    const int savedObj = ObjSelect;
    // Idle and over an object: the shipped tables swap most rows between them.
    auto setState = [](bool overObject) { ObjSelect = overObject ? 0 : -1; };
    setState(false);
    help.UpdateState(true, false);
    bool over = false;
    double call = 0;
    for (auto _ : state)
        call += Seconds([&] {
            over = !over;
            setState(over);
            help.UpdateState(false, false);
        });
    call /= double(state.iterations());
    const double base = Seconds([&] {
        over = !over;
        setState(over);
        help.Rebuild();
    });
    ObjSelect = savedObj;
    bench::RatioCounters(state, call, base);
}

void BM_TreeModelRebuild(benchmark::State& state)
{
    Window();
    const int n = int(state.range(0));
    ClusterDeleteAll();
    g_clusterCount = 0;
    for (int i = 0; i < n; ++i) ClusterNew(false, false, false);
    TreeModel model;
    double call = 0;
    for (auto _ : state) call += Seconds([&] { model.Rebuild(); });
    call /= double(state.iterations());
    // The same pass with nothing kept but the row numbers and the top rows.
    std::vector<int> top;
    const double base = Seconds([&] {
        top.clear();
        for (int i = 0; i < g_clusterCount; ++i) {
            ClusterClass* g = ClusterGroupAt(i);
            if (!g) continue;
            g->treeRow = -1;
            if (g->memberCount < 0) continue;
            if (g->parentId < 0) {
                g->treeRow = int(top.size());
                top.push_back(i);
            } else if (g->parent) {
                const auto& subs = g->parent->subGroups;
                for (size_t k = 0; k < subs.size(); ++k)
                    if (subs[k] == g) g->treeRow = int(k);
            }
        }
        benchmark::DoNotOptimize(top.data());
    });
    bench::RatioCounters(state, call, base);
    ClusterDeleteAll();
}

}  // namespace

BENCHMARK(BM_ContextHelpUnchangedState)->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(BM_ContextHelpStateChange)->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(BM_TreeModelRebuild)->Arg(3000)->Unit(benchmark::kMicrosecond)->Iterations(5);
