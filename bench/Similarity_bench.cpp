// Similarity search and grouping on the fingerprints of Debian's NCI sample
// (first_5K.smi, with the fingerprint file's parameters) tiled to 10,000
// and 100,000 objects, each copy with 8 seeded bit flips.  Each engine runs
// in the same run as a loop doing only what it cannot avoid, on the same
// packed copy of the store (made before either is timed):
// - search: FingerprintNearest (r, 10) for 100 references, against
//   popcounting the common bits of each reference with every packed
//   fingerprint.  Target: at most 1.5x.
// - grouping: the leader scan of Pg_SimilarityGroups (threshold 70) over
//   every object, against popcounting the common bits of the same
//   n (n - 1) / 2 pairs.  Target: at most 1.5x.  The whole command (labels
//   written, journal and undo off) is reported beside it as wholeMs.
// From 10,000 to 100,000 the search should grow within 13x and the
// grouping within 130x (compare callMs of the two sizes).
// Counters: callMs (the engine), baseMs (the loop), ratio = callMs / baseMs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "NciFingerprints.h"
#include "NciSdFile.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/Fingerprints.h"
#include "Pg_RDKit/Similarity.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// n objects tiled with the sample's fingerprints, the packed copy made.
void Prepare(int n)
{
    bench::TiledFingerprints(n);
    FingerprintsPacked();
}

void Release()
{
    FingerprintStoreClear(0);
    PropListReset();
    ObjectTableFree();
    g_objAttribs.clear();
    bench::FreshMemory();
}

__attribute__((target("popcnt"))) int Common(const uint64_t* a, const uint64_t* b)
{
    int c = 0;
    for (int k = 0; k < kPackedWords; ++k) c += __builtin_popcountll(a[k] & b[k]);
    return c;
}

// The references of the search: 100 spread over the table.
std::vector<int> References(int n)
{
    std::vector<int> refs;
    for (int k = 0; k < 100; ++k) refs.push_back(int(int64_t(k) * n / 100));
    return refs;
}

__attribute__((target("popcnt"))) long SearchBaseline(const std::vector<int>& refs, int n)
{
    const uint64_t* words = FingerprintsPacked().words.data();
    long sum = 0;
    for (int r : refs) {
        const uint64_t* ref = words + size_t(r) * kPackedWords;
        for (int i = 0; i < n; ++i) sum += Common(ref, words + size_t(i) * kPackedWords);
    }
    return sum;
}

__attribute__((target("popcnt"))) long GroupingBaseline(int n)
{
    const uint64_t* words = FingerprintsPacked().words.data();
    long sum = 0;
    for (int i = 1; i < n; ++i) {
        const uint64_t* ref = words + size_t(i) * kPackedWords;
        for (int k = 0; k < i; ++k) sum += Common(ref, words + size_t(k) * kPackedWords);
    }
    return sum;
}

void Report(benchmark::State& state, double call, double base)
{
    bench::RatioCounters(state, call, base);
    state.counters["objects"] = double(state.range(0));
}

void BM_Search(benchmark::State& state)
{
    const int n = int(state.range(0));
    Prepare(n);
    const std::vector<int> refs = References(n);
    double call = 0, base = 0;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        for (int r : refs) benchmark::DoNotOptimize(FingerprintNearest(r, 10));
        call += Since(t0);
        t0 = Clock::now();
        benchmark::DoNotOptimize(SearchBaseline(refs, n));
        base += Since(t0);
    }
    Report(state, call / double(state.iterations()), base / double(state.iterations()));
    Release();
}

void BM_Grouping(benchmark::State& state)
{
    const int n = int(state.range(0));
    Prepare(n);
    double call = 0, base = 0, whole = 0;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        {
            SimilarityLeaderScan scan(70);
            double s = 0;
            for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(scan.Leader(i, &s));
        }
        call += Since(t0);
        t0 = Clock::now();
        benchmark::DoNotOptimize(GroupingBaseline(n));
        base += Since(t0);
        UndoRecordingOff();
        t0 = Clock::now();
        Pg_SimilarityGroups(70);
        whole += Since(t0);
        UndoRecordingRestore();
    }
    Report(state, call / double(state.iterations()), base / double(state.iterations()));
    state.counters["wholeMs"] = 1e3 * whole / double(state.iterations());
    Release();
}

}  // namespace

BENCHMARK(BM_Search)->Name("Similarity/nearest100")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Grouping)->Name("Similarity/grouping")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
