// The fingerprint file and its worker, on the NCI sample (NciSdFile.h).
//
// The worker's pass over the ~15,000-record set (three records per SMILES),
// timed from its start to its end, against a bare RDKFingerprintMol loop
// with the same parameters over the same molecules that keeps the vectors,
// as the pass does.  Target: at most 1.2x.
//
// FingerprintOpen on files of about 15,000, 60,000 and 240,000 records
// (the table sized to match), against a loop that builds the same bit
// vectors from the same bytes held in memory into a store of the same size.
// Targets: each read at most 1.5x its loop; the throughput at 240,000
// records at least 0.8x that at 15,000.
//
// Every timed run starts from fresh memory.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

#include <DataStructs/ExplicitBitVect.h>
#include <GraphMol/Fingerprints/Fingerprints.h>

#include "BenchSupport.h"
#include "NciSdFile.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/Fingerprints.h"
#include "Pg_RDKit/MolStore.h"
#include "molspecific/PgHooks.h"
#include "molspecific/WorkerThreads.h"
#include "support/GlTestSupport.h"

namespace {

// The ~15,000-record set, read as the openers read it.
void LoadSet()
{
    ObjectTableFree();
    MolStoreClear(1);
    bench::OpenSdFile(bench::SdFile(bench::ThreeCopies()));
}

void ReleaseSet()
{
    FingerprintStoreClear(0);
    ObjectTableFree();
    g_objAttribs.clear();
    MolStoreClear(1);
    bench::FreshMemory();
}

ExplicitBitVect* Fingerprint(const RDKit::ROMol& mol)
{
    return RDKit::RDKFingerprintMol(mol, 1, 4, kFingerprintBits, 2, true, 0.0, 128, true, true);
}

// The baselines' store: n vectors, deleted with the store, made in fresh
// memory for each run.
class Vectors {
public:
    ~Vectors() { Release(); }
    std::vector<ExplicitBitVect*>& Fresh(benchmark::State& state, int n)
    {
        state.PauseTiming();
        Release();
        bench::FreshMemory();
        state.ResumeTiming();
        m_vectors.assign(size_t(n), nullptr);
        return m_vectors;
    }

private:
    void Release()
    {
        for (ExplicitBitVect* fp : m_vectors) delete fp;
        std::vector<ExplicitBitVect*>().swap(m_vectors);
    }
    std::vector<ExplicitBitVect*> m_vectors;
};

void BM_FingerprintPass(benchmark::State& state)
{
    GlEnsureApplication();  // the pass's end arrives through the event queue
    LoadSet();
    QTemporaryDir dir;
    g_dataDir = dir.path() + "/";
    BgThreadClass* worker = new BgThreadClass(&g_bgThread, nullptr);
    g_bgThread = worker;
    for (auto _ : state) {
        state.PauseTiming();
        FingerprintStoreClear(0);
        bench::FreshMemory();
        state.ResumeTiming();
        WorkerThreadStart(worker, g_dataDir + "FingerPrints", g_objCount);
        worker->wait();
        QCoreApplication::sendPostedEvents(worker);
        if (!g_fingerprintsReady) state.SkipWithError("the pass did not end");
    }
    state.SetItemsProcessed(state.iterations() * g_objCount);
    state.counters["objects"] = g_objCount;
    delete worker;
    ReleaseSet();
}

void BM_FingerprintBareLoop(benchmark::State& state)
{
    LoadSet();
    {
        Vectors vectors;
        for (auto _ : state) {
            std::vector<ExplicitBitVect*>& kept = vectors.Fresh(state, g_objCount);
            for (int i = 0; i < g_objCount; ++i)
                if (const RDKit::ROMol* mol = g_molStore[size_t(i)]) kept[size_t(i)] = Fingerprint(*mol);
        }
    }
    state.SetItemsProcessed(state.iterations() * g_objCount);
    ReleaseSet();
}

// A fingerprint file of copies x the sample: record i holds the
// fingerprint of sample molecule i modulo the sample size.
QString FingerprintFile(int copies)
{
    static std::vector<std::string> pickles;
    if (pickles.empty())
        for (const bench::Source& s : bench::Sources()) {
            std::unique_ptr<ExplicitBitVect> fp(Fingerprint(*s.mol));
            pickles.push_back(fp->toString());
        }
    const QString path = bench::Folder().filePath(QString("fp_%1.Rfp").arg(copies));
    if (QFile::exists(path)) return path;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return QString();
    const int n = copies * int(pickles.size());
    for (int i = 0; i < n; ++i) {
        const std::string& p = pickles[size_t(i) % pickles.size()];
        f.write(QByteArray::number(i) + ' ' + QByteArray::number(int(p.size())));
        f.write(p.data(), qint64(p.size()));
    }
    return path;
}

void ReadCounters(benchmark::State& state, int records, qint64 bytes)
{
    state.SetItemsProcessed(state.iterations() * records);
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["records"] = records;
}

void BM_FingerprintOpen(benchmark::State& state)
{
    bench::SilenceTraces();
    const int copies = int(state.range(0));
    g_fingerprintPath = FingerprintFile(copies);
    const int n = copies * int(bench::Sources().size());
    bench::MakeEmptyTable(n);
    for (auto _ : state) {
        state.PauseTiming();
        FingerprintStoreClear(0);
        bench::FreshMemory();
        g_fingerprintsReady = true;
        state.ResumeTiming();
        FingerprintOpen();
    }
    if (!g_fingerprintsLoaded || !g_fingerprints[size_t(n - 1)]) state.SkipWithError("not read whole");
    ReadCounters(state, n, QFile(g_fingerprintPath).size());
    ReleaseSet();
}

// The same records parsed from memory, each vector built by RDKit from its bytes.
void BM_FingerprintsFromMemory(benchmark::State& state)
{
    const int copies = int(state.range(0));
    QFile f(FingerprintFile(copies));
    if (!f.open(QIODevice::ReadOnly)) state.SkipWithError("no file");
    const QByteArray bytes = f.readAll();
    const int n = copies * int(bench::Sources().size());
    Vectors vectors;
    for (auto _ : state) {
        std::vector<ExplicitBitVect*>& store = vectors.Fresh(state, n);
        const char* p = bytes.constData();
        const char* end = p + bytes.size();
        while (p < end) {
            char* next = nullptr;
            const long index = std::strtol(p, &next, 10);
            const unsigned long length = std::strtoul(next, &next, 10);
            store[size_t(index)] = new ExplicitBitVect(next, unsigned(length));
            p = next + length;
        }
    }
    ReadCounters(state, n, bytes.size());
}

}  // namespace

BENCHMARK(BM_FingerprintBareLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_FingerprintPass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_FingerprintsFromMemory)->Arg(3)->Arg(12)->Arg(48)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FingerprintOpen)->Arg(3)->Arg(12)->Arg(48)->Unit(benchmark::kMillisecond)->Iterations(3);
