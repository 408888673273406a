// k-means++ on fingerprint-like rows: 1024 columns of bits drawn with the
// bit frequencies of the program's fingerprints of first_5K.smi, normalised
// as FingerprintFeatures normalises them, k = n / 10 + 1.
//
// BM_KmeansLloydStep/n (5,000, 10,000, 20,000): the bounded tree (vectors of
// nodes of 32 points or more within half the points' block) against the
// full layout (every node's vectors) on the same rows from the same seeds.
// Targets: boundedBytes <= 0.5 x pointsBytes (the full layout about 6x),
// stepRatio = boundedStepMs / fullStepMs <= 1.3 (stepCpuRatio: the same on
// the thread's processor time, steadier on a busy machine).
// BM_KmeansTreeAlone/100000: the bounded tree alone; its bytes, the
// process's peak resident memory, the seeding and the time of one step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <DataStructs/ExplicitBitVect.h>
#include <GraphMol/Fingerprints/Fingerprints.h>
#include <GraphMol/ROMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <RDGeneral/RDLog.h>

#include "BenchSupport.h"
#include "Kmeans/KmeansTree.h"
#include "NciSdFile.h"
#include "platform/Platform.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The thread's processor time: other builds on the machine stretch the
// wall clock, not this.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Per column, the share of first_5K.smi's fingerprints with the bit set.
const std::vector<double>& BitFrequencies()
{
    static const std::vector<double> frequencies = [] {
        RDLog::InitLogs();
        boost::logging::disable_logs("rdApp.*");
        std::vector<double> f(1024, 0.0);
        std::ifstream in("/usr/share/RDKit/Data/NCI/first_5K.smi");
        std::string line;
        int count = 0;
        while (std::getline(in, line)) {
            std::unique_ptr<RDKit::ROMol> mol;
            try {
                mol.reset(RDKit::SmilesToMol(line.substr(0, line.find_first_of(" \t"))));
            } catch (...) {
                continue;
            }
            if (!mol) continue;
            std::unique_ptr<ExplicitBitVect> fp(RDKit::RDKFingerprintMol(*mol, 1, 4, 1024, 2, true, 0.0, 128, true, true));
            for (unsigned b = 0; b < 1024; ++b)
                if (fp->getBit(b)) f[b] += 1;
            ++count;
        }
        for (double& x : f) x /= std::max(count, 1);
        return f;
    }();
    return frequencies;
}

// n rows of 1024 bits with those frequencies, each column then made
// w (x - m) / (d s) as the feature rows are (w = 1).
std::vector<float> FingerprintLikeRows(int n)
{
    const int d = 1024;
    const std::vector<double>& f = BitFrequencies();
    std::mt19937 random(static_cast<unsigned>(n));
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<float> rows(size_t(n) * d);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < d; ++j) rows[size_t(i) * d + size_t(j)] = uniform(random) < f[size_t(j)] ? 1.0f : 0.0f;
    for (int j = 0; j < d; ++j) {
        float mean = 0, deviation = 0;
        for (int i = 0; i < n; ++i) mean += rows[size_t(i) * d + size_t(j)];
        mean /= float(n);
        for (int i = 0; i < n; ++i) {
            const float x = rows[size_t(i) * d + size_t(j)] - mean;
            deviation += x * x;
        }
        const float s = std::sqrt(deviation / float(n));
        if (s == 0) continue;
        for (int i = 0; i < n; ++i) {
            float& x = rows[size_t(i) * d + size_t(j)];
            x = (x - mean) / (float(d) * s);
        }
    }
    return rows;
}

struct StepTiming {
    double seedSeconds = 0;
    double stepSeconds = 0;     // per step, wall clock
    double stepCpuSeconds = 0;  // per step, the thread's processor time
    size_t bytes = 0;
    int storedNodes = 0;
    int nodes = 0;
    int largeNodes = 0;  // of kKmeansMinStoredPoints points or more
    std::vector<float> centres;
};

// Seeds from the same generator state, then times `steps` Lloyd steps.
StepTiming TimeSteps(KmeansTree& tree, int k, int steps)
{
    StepTiming t;
    t.bytes = tree.Bytes();
    t.storedNodes = tree.StoredNodes();
    t.nodes = int(tree.Nodes().size());
    for (const KmeansTreeNode& node : tree.Nodes()) t.largeNodes += node.count >= kKmeansMinStoredPoints ? 1 : 0;
    t.centres.assign(size_t(k) * size_t(tree.Dimension()), 0.0f);
    ProjectSrand(7);
    Clock::time_point t0 = Clock::now();
    tree.SeedPlusPlus(k, t.centres.data());
    t.seedSeconds = Seconds(t0);
    t0 = Clock::now();
    const double cpu0 = CpuSeconds();
    for (int s = 0; s < steps; ++s) benchmark::DoNotOptimize(tree.KmeansStep(k, t.centres.data(), nullptr));
    t.stepCpuSeconds = (CpuSeconds() - cpu0) / steps;
    t.stepSeconds = Seconds(t0) / steps;
    return t;
}

void BM_KmeansLloydStep(benchmark::State& state)
{
    bench::SilenceTraces();
    const int n = int(state.range(0));
    const int k = n / 10 + 1;
    const int steps = 2;
    const std::vector<float> rows = FingerprintLikeRows(n);
    const double pointsBytes = double(rows.size()) * sizeof(float);
    StepTiming full, bounded;
    for (auto _ : state) {
        bench::FreshMemory();
        {
            KmeansTree tree(n, 1024, rows.data(), 1, kKmeansUnboundedFloats);
            full = TimeSteps(tree, k, steps);
        }
        bench::FreshMemory();
        {
            KmeansTree tree(n, 1024, rows.data());
            bounded = TimeSteps(tree, k, steps);
        }
    }
    if (full.centres != bounded.centres) state.SkipWithError("the layouts' centres differ");
    state.counters["fullStepMs"] = full.stepSeconds * 1000;
    state.counters["boundedStepMs"] = bounded.stepSeconds * 1000;
    state.counters["stepRatio"] = bounded.stepSeconds / full.stepSeconds;
    state.counters["fullStepCpuMs"] = full.stepCpuSeconds * 1000;
    state.counters["boundedStepCpuMs"] = bounded.stepCpuSeconds * 1000;
    state.counters["stepCpuRatio"] = bounded.stepCpuSeconds / full.stepCpuSeconds;
    state.counters["storedNodes"] = bounded.storedNodes;
    state.counters["nodes"] = bounded.nodes;
    state.counters["largeNodes"] = bounded.largeNodes;
    state.counters["fullBytes/points"] = double(full.bytes) / pointsBytes;
    state.counters["boundedBytes/points"] = double(bounded.bytes) / pointsBytes;
    state.counters["fullSeedMs"] = full.seedSeconds * 1000;
    state.counters["boundedSeedMs"] = bounded.seedSeconds * 1000;
}
BENCHMARK(BM_KmeansLloydStep)->Arg(5000)->Arg(10000)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond);

void BM_KmeansTreeAlone(benchmark::State& state)
{
    bench::SilenceTraces();
    const int n = int(state.range(0));
    const int k = n / 10 + 1;
    const std::vector<float> rows = FingerprintLikeRows(n);
    const double pointsBytes = double(rows.size()) * sizeof(float);
    StepTiming bounded;
    double buildSeconds = 0;
    for (auto _ : state) {
        bench::FreshMemory();
        const Clock::time_point t0 = Clock::now();
        KmeansTree tree(n, 1024, rows.data());
        buildSeconds = Seconds(t0);
        bounded = TimeSteps(tree, k, 1);
    }
    state.counters["buildMs"] = buildSeconds * 1000;
    state.counters["seedMs"] = bounded.seedSeconds * 1000;
    state.counters["stepMs"] = bounded.stepSeconds * 1000;
    state.counters["stepCpuMs"] = bounded.stepCpuSeconds * 1000;
    state.counters["treeMB"] = double(bounded.bytes) / 1048576.0;
    state.counters["pointsMB"] = pointsBytes / 1048576.0;
    state.counters["peakMB"] = double(PlatformPeakWorkingSet()) / 1048576.0;
}
BENCHMARK(BM_KmeansTreeAlone)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
