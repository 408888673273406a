// The descriptor batch on the first 1,000, 2,000 and 4,000 molecules of
// Debian's NCI sample (first_5K.smi, the SMILES that parse), for mask 61 (the
// 2D families) and 16381 (every family).
//
// One run per size and mask does, on the same stored molecules and from
// fresh memory each: the batch with W workers (the logical processors; this
// machine has no SMT, else physical cores), the batch with 1 worker, and a
// bare serial loop of what the batch cannot avoid per molecule: copy,
// sanitise, SMILES, DescriptorCompute.  Reported: the three times, mol/s of
// each, speedup = 1 worker / W workers (target at least 0.7 W for mask 61,
// 0.75 W for 16381), overhead = 1 worker / bare loop (target at most 1.15)
// and the process's peak resident size so far.  Beside them, bareSpeedup:
// the bare loop on W plain threads against the serial one, which is what the
// machine itself gives in parallel (other work on it lowers both).
//
//   scripts/build.sh bench && build/bench/bin/veldra_bench --benchmark_filter=Descriptor
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QThreadPool>

#include <GraphMol/MolOps.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <GraphMol/SmilesParse/SmilesWrite.h>
#include <RDGeneral/RDLog.h>

#include "BenchSupport.h"
#include "NciSdFile.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/Descriptors.h"
#include "Pg_RDKit/MolStore.h"
#include "molspecific/PgHooks.h"
#include "platform/Platform.h"
#include "sirelmain/ModalScript.h"
#include "support/GlTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// The first n SMILES of the sample that parse, one object each.
void LoadMolecules(int n)
{
    RDLog::InitLogs();
    boost::logging::disable_logs("rdApp.*");
    std::vector<RDKit::ROMol*> mols;
    std::ifstream in("/usr/share/RDKit/Data/NCI/first_5K.smi");
    std::string line;
    while (int(mols.size()) < n && std::getline(in, line)) {
        std::istringstream fields(line);
        std::string smiles;
        fields >> smiles;
        try {
            if (RDKit::ROMol* mol = RDKit::SmilesToMol(smiles)) mols.push_back(mol);
        } catch (...) {
        }
    }
    bench::MakeEmptyTable(int(mols.size()));
    MolStoreClear(g_objCount + 1);
    for (size_t i = 0; i < mols.size(); ++i) g_molStore[i] = mols[i];
}

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double Batch(int workers, int mask, const QString& output)
{
    QThreadPool::globalInstance()->setMaxThreadCount(workers);
    bench::FreshMemory();
    const Clock::time_point t0 = Clock::now();
    DescriptorBatchRun(output, mask, false);
    return Seconds(t0);
}

// What the bare loop does for one object: a copy sanitised, its SMILES
// written, the descriptors computed; a molecule RDKit refuses is passed
// over.
void BareObject(int obj, std::vector<double>& values, int mask)
{
    try {
        RDKit::RWMol copy(*g_molStore[size_t(obj)]);
        RDKit::MolOps::sanitizeMol(copy);
        const std::string smiles = RDKit::MolToSmiles(copy, false);
        benchmark::DoNotOptimize(smiles.data());
        values.clear();
        DescriptorCompute(copy, values, mask);
    } catch (...) {
    }
}

double BareLoop(int mask)
{
    bench::FreshMemory();
    const Clock::time_point t0 = Clock::now();
    std::vector<double> values;
    for (int obj = 0; obj < g_objCount; ++obj) {
        BareObject(obj, values, mask);
    }
    return Seconds(t0);
}

// The bare loop on W plain threads, object k on thread k mod W: what the
// machine gives in parallel without the ring, the file or the hand-out.
double ParallelBareLoop(int mask, int workers)
{
    bench::FreshMemory();
    const Clock::time_point t0 = Clock::now();
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([=] {
            std::vector<double> values;
            for (int obj = w; obj < g_objCount; obj += workers) {
                BareObject(obj, values, mask);
            }
        });
    for (std::thread& t : threads) t.join();
    return Seconds(t0);
}

void BM_DescriptorBatch(benchmark::State& state)
{
    bench::SilenceTraces();
    GlEnsureApplication();
    ModalScript::Enable();  // the result messages are recorded, not shown
    const int mask = int(state.range(0));
    const int n = int(state.range(1));
    const int workers = int(std::thread::hardware_concurrency());
    LoadMolecules(n);
    QTemporaryDir dir;
    g_dataFile = dir.path() + "/set.sdf";
    const QString output = dir.path() + "/out.csv";
    const int saved = QThreadPool::globalInstance()->maxThreadCount();
    double many = 0, one = 0, bare = 0, parallel = 0;
    for (auto _ : state) {
        many = Batch(workers, mask, output);
        one = Batch(1, mask, output);
        bare = BareLoop(mask);
        parallel = ParallelBareLoop(mask, workers);
        state.SetIterationTime(many);
    }
    QThreadPool::globalInstance()->setMaxThreadCount(saved);
    state.counters["molecules"] = g_objCount;
    state.counters["workers"] = workers;
    state.counters["manyS"] = many;
    state.counters["oneS"] = one;
    state.counters["bareS"] = bare;
    state.counters["molPerS"] = g_objCount / many;
    state.counters["molPerS1"] = g_objCount / one;
    state.counters["speedup"] = one / many;
    state.counters["bareSpeedup"] = bare / parallel;  // the machine's own parallel gain
    state.counters["overhead"] = one / bare;
    state.counters["peakMiB"] = double(PlatformPeakWorkingSet()) / (1024.0 * 1024.0);
    ModalScript::ClearShown();
    ObjectTableFree();
    MolStoreClear(1);
    bench::FreshMemory();
}

}  // namespace

BENCHMARK(BM_DescriptorBatch)
    ->ArgNames({"mask", "n"})
    ->Args({61, 1000})
    ->Args({61, 2000})
    ->Args({61, 4000})
    ->Args({16381, 1000})
    ->Args({16381, 2000})
    ->Args({16381, 4000})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
