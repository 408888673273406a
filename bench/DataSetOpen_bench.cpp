// Opening the ~15,000-record NCI file (NciSdFile.h, three records per
// SMILES) as a new set with Pg_OpenFiles: a new journal each time, the
// grouping prompt answered "Series", no fingerprint worker (its pass is not
// counted).  Against RDKit's bare supplier loop over the same file that
// keeps every molecule and reads its properties.  Target: at most 1.5x.
// The same steps, timed one by one, give the split between counting,
// reading, the property list and grouping (data directory, journal, header,
// regrouping).  Every timed run starts from fresh memory.
#include <chrono>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>

#include "BenchSupport.h"
#include "Cluster/ClusterRegistry.h"
#include "ClusterPropSelector/ClusterPropSelector.h"
#include "NciSdFile.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/Fingerprints.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/SDReader.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/DataSetOpen.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/ModalScript.h"
#include "support/GlTestSupport.h"
#include "tomove/Journal.h"

namespace {

const QString kGrouping = QStringLiteral("Series");

QString OpenedFile()
{
    GlEnsureApplication();  // the grouping prompt is a dialog
    bench::SilenceTraces();
    LogKeywordsInit();
    ModalScript::Enable();
    return bench::SdFile(bench::ThreeCopies());
}

// The set closed, its data directory emptied: the next open starts a new journal.
void CloseSet(const QString& file)
{
    LogFileClose();
    ClusterDeleteAll();
    ClusterDropHome();
    UndoRemoveStacks();
    ObjectTableFree();
    g_objAttribs.clear();
    MolStoreClear(1);
    FingerprintStoreClear(0);
    PropListReset();
    QDir(QFileInfo(file).absolutePath() + "/" + QFileInfo(file).completeBaseName()).removeRecursively();
    bench::FreshMemory();
}

void QueueGrouping()
{
    ModalScript::Answer a;
    a.fill = [](QDialog* d) { static_cast<ClusterPropSelector*>(d)->chosenName = kGrouping; };
    ModalScript::Queue(a);
}

void BM_PgOpenFiles(benchmark::State& state)
{
    const QString file = OpenedFile();
    int records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CloseSet(file);
        QueueGrouping();
        state.ResumeTiming();
        records = Pg_OpenFiles({file});
        state.PauseTiming();
        if (g_groupByProperty != kGrouping || g_objCount != records) state.SkipWithError("not opened as asked");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["groups"] = g_clusterCount;
    CloseSet(file);
}

void BM_OpenBareSupplier(benchmark::State& state)
{
    const std::string path = bench::SdFile(bench::ThreeCopies()).toStdString();
    int records = 0;
    for (auto _ : state) records = bench::BareSupplierRun(state, path, nullptr);
    state.SetItemsProcessed(state.iterations() * records);
}

// Pg_OpenFiles's steps for one file, each timed on its own.
void BM_OpenSplit(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const QString file = OpenedFile();
    double ms[4] = {0, 0, 0, 0};
    auto lap = [](Clock::time_point& t) {
        const Clock::time_point now = Clock::now();
        const double d = std::chrono::duration<double, std::milli>(now - t).count();
        t = now;
        return d;
    };
    for (auto _ : state) {
        state.PauseTiming();
        CloseSet(file);
        QueueGrouping();
        state.ResumeTiming();
        Clock::time_point t = Clock::now();
        const int records = SDFileCount(file);
        ms[0] += lap(t);
        g_objAttribs.assign(size_t(records), {});
        ObjectTableAlloc(records);
        MolStoreResize(records);
        Pg_ReadSDFile(file, false);
        ms[1] += lap(t);
        PropListRebuild();
        ms[2] += lap(t);
        g_dataDir = Pg_PrepareDataDir(file);
        LogFileOpen(g_dataDir + "log.log");
        QString name, copyFrom;
        MainAskGroupingProperty(name, copyFrom, QStringLiteral("Cluster"));
        g_baseGroupProp = g_groupByProperty = name;
        LogWriteHeader({file}, name);
        UndoRecordingOff();
        ObjectRecluster(name, 3);
        UndoRecordingRestore();
        PropListAdd(name, false);
        ms[3] += lap(t);
    }
    const double n = double(state.iterations());
    state.counters["count_ms"] = ms[0] / n;
    state.counters["read_ms"] = ms[1] / n;
    state.counters["proplist_ms"] = ms[2] / n;
    state.counters["grouping_ms"] = ms[3] / n;
    CloseSet(file);
}

}  // namespace

BENCHMARK(BM_OpenBareSupplier)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_PgOpenFiles)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_OpenSplit)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
