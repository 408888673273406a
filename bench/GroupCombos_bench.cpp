// GroupCombosRefresh over 1,000, 10,000 and 50,000 groups, run after every
// change of the groups, against building its two name-to-id maps alone
// (ordered by QString::localeAwareCompare, as the combos' lookups need) from
// the same names in the same run.  Target: at most 1.5x, growing no faster
// than n log n.  Beside them, a plain QComboBox filled with the same names
// shows what the lazy combos save.
// Counters: callMs (the refresh), baseMs (the two maps), ratio = callMs /
// baseMs, plainComboMs (one plain combo filled), eventsMs (the window's
// repaint and layout after a call, not in callMs), nlognNs = callMs /
// (n log2 n) in nanoseconds, flat when the growth is n log n, and
// baseNlognNs the same for the baseline (the maps' own cache misses make
// both rise a little with n).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include <QApplication>
#include <QComboBox>

#include "BenchSupport.h"
#include "MainWindowBench.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "Object/ObjectTable.h"
#include "sirelmain/MainServices.h"
#include "sirelmain/MainState.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"

namespace {

using Clock = std::chrono::steady_clock;

// The main window shown, with its toolbars, as the user has it.
SirelMain* Window()
{
    const bool made = !g_mainWindow;
    SirelMain* window = bench::MainWindow();
    if (made) {
        window->resize(1200, 800);
        window->show();
        QApplication::processEvents();
    }
    return window;
}

// n groups of one object each, named like data values in no order
// ("CPD-" and a scrambled number), some names twice.
void MakeGroups(int n, QStringList& names, std::vector<int>& ids)
{
    bench::SilenceTraces();
    ModalScript::Enable();
    ClusterDeleteAll();
    bench::MakeEmptyTable(n);
    g_clusterCount = 0;
    names.clear();
    ids.clear();
    uint32_t state = 12345;
    for (int i = 0; i < n; ++i) {
        state = state * 214013u + 2531011u;
        const QString value = QStringLiteral("CPD-%1").arg((state >> 8) % uint32_t(n * 3 / 4 + 1), 6, 10, QChar('0'));
        ClusterClass* g = (*g_clusters)[size_t(ClusterNew(false, false, false))];
        g->shortName = value;  // equal names stay equal, as regrouped values do
        g->AddObjects({i});
        g_objGroup[i] = g->id;
        names << value;
        ids.push_back(g->id);
    }
    ClusterNameIndexInvalidate();
    g_baseGroupingShown = 1;  // both lists over every group
}

double MedianOf(std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    return seconds.empty() ? 0 : seconds[seconds.size() / 2];
}

// Median seconds of the runs.
template <class Work>
double Median(int runs, Work work)
{
    std::vector<double> seconds;
    for (int r = 0; r < runs; ++r) {
        const Clock::time_point t0 = Clock::now();
        work();
        seconds.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return MedianOf(seconds);
}

void BM_GroupCombosRefresh(benchmark::State& state)
{
    const int n = int(state.range(0));
    Window();
    QStringList names;
    std::vector<int> ids;
    MakeGroups(n, names, ids);
    const int runs = n >= 50000 ? 7 : n >= 10000 ? 15 : 31;

    // The call as the frame makes it, each run followed by the baseline, so
    // both see the same load; the window's repaint and layout after a call
    // run outside its timing and are reported apart.
    std::vector<double> calls, bases, events;
    const auto seconds = [](Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); };
    for (auto _ : state) {
        for (int r = 0; r < runs; ++r) {
            Clock::time_point t0 = Clock::now();
            GroupCombosRefresh();
            calls.push_back(seconds(t0));
            t0 = Clock::now();
            QApplication::processEvents();
            events.push_back(seconds(t0));
            t0 = Clock::now();
            {
                GroupNameMap dest, focus;
                for (int i = 0; i < names.size(); ++i) dest.emplace(names[i], ids[size_t(i)]);
                for (int i = 0; i < names.size(); ++i) focus.emplace(names[i], ids[size_t(i)]);
                benchmark::DoNotOptimize(dest.size() + focus.size());
            }
            bases.push_back(seconds(t0));
        }
    }
    const double call = MedianOf(calls);
    const double base = MedianOf(bases);

    QComboBox plain;
    const double combo = Median(runs, [&] {
        plain.clear();
        plain.addItems(names);
    });

    bench::RatioCounters(state, call, base);
    state.counters["plainComboMs"] = 1e3 * combo;
    state.counters["eventsMs"] = 1e3 * MedianOf(events);
    state.counters["nlognNs"] = 1e9 * call / (double(n) * std::log2(double(n)));
    state.counters["baseNlognNs"] = 1e9 * base / (double(n) * std::log2(double(n)));
    ClusterDeleteAll();
    ObjectTableFree();
}

}  // namespace

BENCHMARK(BM_GroupCombosRefresh)
    ->Name("GroupCombosRefresh")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
