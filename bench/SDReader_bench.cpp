// Opening one SD file as the set opener does (count, table and store sized,
// every record read into an object), headless and with the main window
// shown, against RDKit's bare supplier loop over the same file with the same
// settings that keeps every molecule and reads its properties, as the
// program does.  Every timed run starts from freed memory.  The files are
// the NCI sample's (NciSdFile.h) repeated to 20,000 and 100,000 records.
// Also: one record of 100,000 data fields, read by the program against
// RDKit's own parse of it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <QApplication>

#include <GraphMol/FileParsers/MolSupplier.h>
#include <GraphMol/FileParsers/MolWriters.h>

#include "BenchSupport.h"
#include "NciSdFile.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/SDReader.h"
#include "sirelmain/SirelMain.h"

namespace {

using bench::Folder;
using bench::FreshMemory;
using bench::OpenSdFile;
using bench::ResidentBytes;
using bench::SdFile;
using bench::Sources;

// One record (the first sample molecule) carrying 100,000 data fields.
QString WideRecordFile()
{
    static QString path;
    if (!path.isEmpty()) return path;
    path = Folder().filePath("wide.sdf");
    RDKit::ROMol mol(*Sources().front().mol);
    for (int f = 0; f < 100000; ++f) mol.setProp("F" + std::to_string(f), std::to_string(f * 7));
    RDKit::SDWriter writer(path.toStdString());
    writer.write(mol);
    writer.close();
    return path;
}

void CloseSet()
{
    ObjectTableFree();
    g_objAttribs.clear();
    MolStoreClear(1);
}

// The main window shown, as a user opening a file sees it.
SirelMain* ShownWindow()
{
    static int argc = 1;
    static char name[] = "veldra_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    static SirelMain* window = [] {
        auto* w = new SirelMain;
        w->resize(1200, 800);
        w->show();
        QApplication::processEvents();
        return w;
    }();
    return window;
}

void Counters(benchmark::State& state, int records, double rssPerMol)
{
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["records"] = records;
    state.counters["us_per_record"] = benchmark::Counter(
        double(records) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["rss_bytes_per_mol"] = rssPerMol;
}

// One file opened as a new set: counted, table and store sized, read.
void OpenBenchmark(benchmark::State& state, bool window)
{
    const QString path = SdFile(int(state.range(0)));
    if (window) ShownWindow();
    int records = 0;
    double rss = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CloseSet();
        FreshMemory();
        const double before = ResidentBytes();
        state.ResumeTiming();
        records = OpenSdFile(path);
        state.PauseTiming();
        rss = (ResidentBytes() - before) / records;
        state.ResumeTiming();
    }
    Counters(state, records, rss);
    CloseSet();
    FreshMemory();
}

void BM_OpenSdFile(benchmark::State& state) { OpenBenchmark(state, false); }
void BM_OpenSdFileWindowShown(benchmark::State& state) { OpenBenchmark(state, true); }

// RDKit alone: the same supplier settings, every molecule kept, every
// property read as text.
void BM_BareSupplier(benchmark::State& state)
{
    const std::string path = SdFile(int(state.range(0))).toStdString();
    int records = 0;
    double rss = 0;
    for (auto _ : state) records = bench::BareSupplierRun(state, path, &rss);
    Counters(state, records, rss);
}

// The record of 100,000 fields: RDKit's parse of it, and the program's reading.
void BM_WideRecordRdkitParse(benchmark::State& state)
{
    const std::string path = WideRecordFile().toStdString();
    for (auto _ : state) {
        RDKit::SDMolSupplier supplier(path, false, false, true);
        std::unique_ptr<RDKit::ROMol> mol(supplier.next());
        if (!mol) state.SkipWithError("not read");
    }
}

void BM_WideRecordOpen(benchmark::State& state)
{
    const QString path = WideRecordFile();
    for (auto _ : state) {
        state.PauseTiming();
        CloseSet();
        state.ResumeTiming();
        if (OpenSdFile(path) != 1 || g_objAttribs[0].size() < 100000) state.SkipWithError("not read");
    }
    CloseSet();
}

}  // namespace

BENCHMARK(BM_BareSupplier)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_OpenSdFile)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_OpenSdFileWindowShown)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK(BM_WideRecordRdkitParse)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_WideRecordOpen)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
