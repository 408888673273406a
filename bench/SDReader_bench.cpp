// Opening one SD file as a new set the way the program opens one
// (Pg_OpenFiles' steps up to the property list: counted, table and store
// sized, every record read into an object, the property list rebuilt),
// headless and with the main window shown, against RDKit's bare supplier
// loop over the same file with the same settings that keeps every molecule
// and reads its properties, name and coordinates, as the program does.  The
// two run in turn, each from fresh memory, and are compared on time and on
// peak resident size.  Targets: time at most 1.15x (1.25x with the window
// shown), peak at most 1.1x.  The files are the NCI sample's (NciSdFile.h)
// repeated to 20,000 and 100,000 records.
// Also: one record of 100,000 data fields, read by the program against
// RDKit's own parse of it; and the state of the file a session journal
// names (its size and SHA-1, computed once the file is read), against the
// opening of the same file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <iostream>
#include <memory>
#include <vector>
#include <string>

#include <QApplication>

#include <GraphMol/FileParsers/MolSupplier.h>
#include <GraphMol/FileParsers/MolWriters.h>

#include "BenchSupport.h"
#include "NciSdFile.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/SDReader.h"
#include "PropListClass/PropList.h"
#include "sirelmain/SirelMain.h"
#include "tomove/JournalFileState.h"

namespace {

using bench::Folder;
using bench::FreshMemory;
using bench::OpenSdFile;
using bench::OpenSdSet;
using bench::PeakBytes;
using bench::ResetPeak;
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
    PropListReset();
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
        // The window sends std::cout to its log view; the benchmark's
        // report goes on to the console.
        std::streambuf* console = std::cout.rdbuf();
        auto* w = new SirelMain;
        std::cout.rdbuf(console);
        w->resize(1200, 800);
        w->show();
        QApplication::processEvents();
        return w;
    }();
    return window;
}

// RDKit alone over the file: the program's supplier settings, every molecule
// kept, its properties read as text, its name and coordinates read, as the
// program does.  The number of molecules.
int BareLoop(const std::string& path, std::vector<std::unique_ptr<RDKit::ROMol>>& kept)
{
    RDKit::SDMolSupplier supplier(path, false, false, true);
    size_t chars = 0;
    while (!supplier.atEnd()) {
        std::unique_ptr<RDKit::ROMol> mol(supplier.next());
        if (!mol) continue;
        std::string value;
        for (const std::string& name : mol->getPropList(false, false)) {
            value.clear();
            mol->getPropIfPresent(name, value);
            chars += value.size();
        }
        if (mol->getPropIfPresent(RDKit::common_properties::_Name, value)) chars += value.size();
        if (mol->getNumConformers())
            for (const RDGeom::Point3D& p : mol->getConformer().getPositions()) chars += p.x + p.y + p.z > 0;
        kept.push_back(std::move(mol));
    }
    benchmark::DoNotOptimize(chars);
    return int(kept.size());
}

struct Figures {
    double ms = 0;
    double cpuMs = 0;      // the process's CPU time: steadier than ms on a busy machine
    double peakBytes = 0;  // the peak resident size above where the run started
    double keptBytes = 0;  // resident size kept after the run
};

using Clock = std::chrono::steady_clock;

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

// One run from fresh memory: what was freed goes back first, the peak
// starts again from there.
template <class Run>
Figures Measure(Run run)
{
    FreshMemory();
    ResetPeak();
    const double before = ResidentBytes();
    const double cpu = ProcessCpuMs();
    const Clock::time_point t = Clock::now();
    run();
    Figures f;
    f.ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    f.cpuMs = ProcessCpuMs() - cpu;
    f.peakBytes = PeakBytes() - before;
    f.keptBytes = ResidentBytes() - before;
    return f;
}

// Each iteration opens the file as a new set the way the program does
// (Pg_OpenFiles' steps up to the property list) and runs the bare loop,
// in turn, each from fresh memory; the counters are both figures and their
// ratios (median over the repetitions).
void OpenAgainstBareLoop(benchmark::State& state, bool window)
{
    const QString path = SdFile(int(state.range(0)));
    const std::string file = path.toStdString();
    if (window) ShownWindow();
    CloseSet();
    Figures open, bare;
    int records = 0, bareRecords = 0;
    for (auto _ : state) {
        open = Measure([&] { records = OpenSdSet(path); });
        CloseSet();
        std::vector<std::unique_ptr<RDKit::ROMol>> kept;
        bare = Measure([&] { bareRecords = BareLoop(file, kept); });
        kept.clear();
        state.SetIterationTime(open.ms / 1000);
    }
    if (records != state.range(0) || bareRecords != state.range(0)) state.SkipWithError("records missing");
    state.counters["open_ms"] = open.ms;
    state.counters["bare_ms"] = bare.ms;
    state.counters["time_ratio"] = open.ms / bare.ms;
    state.counters["open_cpu_ms"] = open.cpuMs;
    state.counters["bare_cpu_ms"] = bare.cpuMs;
    state.counters["cpu_ratio"] = open.cpuMs / bare.cpuMs;
    state.counters["open_peak_MB"] = open.peakBytes / 1048576;
    state.counters["bare_peak_MB"] = bare.peakBytes / 1048576;
    state.counters["peak_ratio"] = open.peakBytes / bare.peakBytes;
    state.counters["open_kept_B_per_mol"] = open.keptBytes / records;
    state.counters["bare_kept_B_per_mol"] = bare.keptBytes / bareRecords;
    CloseSet();
    FreshMemory();
}

// The state an opening computes for its journal (LogFileStateOf), right
// after the opening of the same file, each from fresh memory: its time, the
// opening's and their ratio.
void BM_FileStateVsOpen(benchmark::State& state)
{
    const QString path = SdFile(int(state.range(0)));
    CloseSet();
    Figures open, hashed;
    LogFileState fileState;
    for (auto _ : state) {
        open = Measure([&] { OpenSdSet(path); });
        hashed = Measure([&] { fileState = LogFileStateOf(path); });
        CloseSet();
        state.SetIterationTime(hashed.ms / 1000);
    }
    if (!fileState.Known()) state.SkipWithError("not read");
    state.counters["state_ms"] = hashed.ms;
    state.counters["open_ms"] = open.ms;
    state.counters["state_share"] = hashed.ms / open.ms;
    state.counters["file_MB"] = double(fileState.size) / 1048576;
    CloseSet();
    FreshMemory();
}

void BM_OpenSetVsBareLoop(benchmark::State& state) { OpenAgainstBareLoop(state, false); }
void BM_OpenSetVsBareLoopWindowShown(benchmark::State& state) { OpenAgainstBareLoop(state, true); }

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

// The time is the opening's; the counters give both runs' figures and the
// ratios, and their medians over the repetitions.
BENCHMARK(BM_OpenSetVsBareLoop)
    ->Arg(20000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenSetVsBareLoopWindowShown)
    ->Arg(20000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_WideRecordRdkitParse)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_WideRecordOpen)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
// The time is the state's.
BENCHMARK(BM_FileStateVsOpen)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
