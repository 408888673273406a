// Set-up shared by the benchmarks.
#pragma once

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <unistd.h>

#include <vector>

#include <benchmark/benchmark.h>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "Object/ObjectTable.h"

namespace bench {

// Seconds from a to b.
inline double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Seconds per run of the loop, run at least minRuns times and then until
// minSeconds have passed in all or maxRuns runs.
template <class Loop>
double SecondsPerRun(Loop loop, int minRuns, double minSeconds, int maxRuns)
{
    double seconds = 0;
    int runs = 0;
    while (runs < minRuns || (seconds < minSeconds && runs < maxRuns)) {
        const auto t0 = std::chrono::steady_clock::now();
        loop();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++runs;
    }
    return seconds / runs;
}

// The counters of a call timed against its baseline: callMs, baseMs and
// ratio = callMs / baseMs.
inline void RatioCounters(benchmark::State& state, double callSeconds, double baseSeconds)
{
    state.counters["callMs"] = 1e3 * callSeconds;
    state.counters["baseMs"] = 1e3 * baseSeconds;
    state.counters["ratio"] = baseSeconds > 0 ? callSeconds / baseSeconds : 0;
}

// Trace lines of the neighbours that are not built yet go to a null sink.
inline void SilenceTraces()
{
    static const bool done = [] {
        const int sink = open("/dev/null", O_WRONLY);
        if (sink >= 0) dup2(sink, 2);
        return true;
    }();
    (void)done;
}

// A fresh object table of n objects without properties.
inline void MakeEmptyTable(int n)
{
    ObjectTableFree();
    g_objAttribs.assign(size_t(n), {});
    ObjectTableAlloc(n);
    g_objCount = n;
}

// `groups` regular groups sharing the objects in index order (n / groups
// each), placed row by row `columns` wide with 10 units between them;
// width and height end as the largest content box's size.
inline void GroupGrid(int n, int groups, int columns, float& width, float& height)
{
    const int per = n / groups;
    width = height = 0;
    for (int i = 0; i < groups; ++i) {
        ClusterClass* g = (*g_clusters)[size_t(ClusterNew(false, false, false))];
        std::vector<int> members;
        for (int k = 0; k < per; ++k) members.push_back(i * per + k);
        g->AddObjects(members);
        for (int obj : members) g_objGroup[obj] = g->id;
        width = std::max(width, g->contentBox.maxX - g->contentBox.minX);
        height = std::max(height, g->contentBox.maxY - g->contentBox.minY);
        g->Place(Vec3f(float(i % columns) * (width + 10), -float(i / columns) * (height + 10), 0), false, false);
        g->moved = false;
    }
}

}  // namespace bench
