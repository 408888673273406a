// Opening a workbook as the set opener reads a data file (Pg_ReadDataFile:
// the archive unpacked and parsed, the table and store sized, every row's
// SMILES made into a 2D molecule centred in its cell, three property
// columns read) against a bare loop in the same run over the same SMILES:
// RDKit's SmilesToMol with the reader's parameters and compute2DCoords,
// every molecule kept, as the program keeps them.  The SMILES are those of
// the NCI sample that RDKit reads, twice (10,000 rows; 1,000 rows take every
// tenth, the same mix of molecules); the workbook has the columns
// "SMILE", "ID", "MW" and "Series" and is written by the workbook class
// (shared strings, as spreadsheet programs write them).  Five runs of each,
// interleaved, each from freed memory; counters: callMs and baseMs (medians)
// and ratio = callMs / baseMs.  Targets: ratio at most 1.3, and the
// 10,000-row callMs within 12x the 1,000-row one.
// Pg_ReadXlsxFile/open: the same workbook of 20,000 rows opened as the user
// opens it, ObjectOpenFiles with the main window shown (its progress dialog
// and status fields live), the grouping prompt answered "Series" and a new
// journal each time; the fingerprint pass it starts is stopped after the
// clock.  Against the same bare loop in the same run.  Target: at most 1.3x.
// Pg_ReadXlsxFile/openOnce and Pg_ReadXlsxFile/rdkitOnce: the opening and
// the bare loop alone in a process each, for timing the two processes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <malloc.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <GraphMol/Depictor/RDDepictor.h>
#include <GraphMol/FileParsers/MolFileStereochem.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <RDGeneral/RDLog.h>

#include "BenchSupport.h"
#include "ClusterPropSelector/ClusterPropSelector.h"
#include "MainWindowBench.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "PropListClass/PropList.h"
#include "Xlsx/XlsxDocument.h"
#include "molspecific/DataSetOpen.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/ModalScript.h"
#include "tomove/Journal.h"

namespace {

using Clock = std::chrono::steady_clock;

// The sample's SMILES that RDKit reads, in file order.
const std::vector<std::string>& Smiles()
{
    static std::vector<std::string> out;
    if (!out.empty()) return out;
    boost::logging::disable_logs("rdApp.error");
    std::ifstream in("/usr/share/RDKit/Data/NCI/first_5K.smi");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string smiles;
        fields >> smiles;
        std::unique_ptr<RDKit::ROMol> mol;
        try {
            mol.reset(RDKit::SmilesToMol(smiles));
        } catch (...) {
        }
        if (mol) out.push_back(smiles);
    }
    boost::logging::enable_logs("rdApp.error");
    return out;
}

// Row r of a workbook of `rows` rows: every (10,000 / rows)-th SMILES of the
// 10,000 of the sample twice, so smaller workbooks hold the same mix of
// molecules and the growth measures the rows, not the molecules.
std::string SmilesAt(int row, int rows)
{
    const size_t step = size_t(std::max(1, 10000 / rows));
    return Smiles()[(size_t(row) * step) % Smiles().size()];
}

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString Workbook(int rows)
{
    static std::map<int, QString> made;
    auto it = made.find(rows);
    if (it != made.end()) return it->second;
    XlsxDocument book;
    const char* header[] = {"SMILE", "ID", "MW", "Series"};
    for (int c = 0; c < 4; ++c) book.Write(1, c + 1, header[c]);
    for (int r = 0; r < rows; ++r) {
        book.Write(r + 2, 1, QString::fromStdString(SmilesAt(r, rows)));
        book.Write(r + 2, 2, QString::number(r));
        book.Write(r + 2, 3, QString::number(150.0 + (r * 37) % 400 + 0.125));
        book.Write(r + 2, 4, QString("S%1").arg(r % 40));
    }
    const QString path = Folder().filePath(QString("nci_%1.xlsx").arg(rows));
    book.SaveAs(path);
    made[rows] = path;
    return path;
}

void CloseSet()
{
    ObjectTableFree();
    g_objAttribs.clear();
    MolStoreClear(1);
    PropListReset();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// callMs and baseMs, the medians of the runs, their ratio and the rows.
void ReportMedians(benchmark::State& state, const std::vector<double>& call, const std::vector<double>& base, int rows)
{
    const double callMs = 1e3 * Median(call), baseMs = 1e3 * Median(base);
    state.counters["callMs"] = callMs;
    state.counters["baseMs"] = baseMs;
    state.counters["ratio"] = baseMs > 0 ? callMs / baseMs : 0;
    state.counters["rows"] = rows;
}

// RDKit's own loop over the SMILES: parse with the reader's parameters,
// depict as the reader does (open double bonds found first, wedges chosen
// from the drawing), keep every molecule.  Its seconds.
double BareLoopSeconds(const std::vector<std::string>& smiles)
{
    const Clock::time_point t0 = Clock::now();
    std::vector<std::unique_ptr<RDKit::RWMol>> kept;
    kept.reserve(smiles.size());
    for (const std::string& s : smiles) {
        RDKit::SmilesParserParams params;
        params.sanitize = true;
        params.removeHs = true;
        params.allowCXSMILES = true;
        params.parseName = true;
        std::unique_ptr<RDKit::RWMol> mol(RDKit::SmilesToMol(s, params));
        if (mol) {
            RDKit::MolOps::findPotentialStereoBonds(*mol, false);
            RDDepict::compute2DCoords(*mol);
            RDKit::DetectBondStereoChemistry(*mol, &mol->getConformer());
            RDKit::WedgeMolBonds(*mol, &mol->getConformer());
        }
        kept.push_back(std::move(mol));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    benchmark::DoNotOptimize(kept.data());
    kept.clear();
    malloc_trim(0);
    return seconds;
}

std::vector<std::string> SmilesOf(int rows)
{
    std::vector<std::string> smiles;
    for (int r = 0; r < rows; ++r) smiles.push_back(SmilesAt(r, rows));
    return smiles;
}

void BM_ReadWorkbook(benchmark::State& state)
{
    bench::SilenceTraces();
    ModalScript::Enable();
    const int rows = int(state.range(0));
    const QString path = Workbook(rows);
    const std::vector<std::string> smiles = SmilesOf(rows);
    std::vector<double> call, base;
    for (auto _ : state) {
        for (int run = 0; run < 5; ++run) {
            CloseSet();
            malloc_trim(0);
            Clock::time_point t0 = Clock::now();
            const int read = Pg_ReadDataFile(path, false);
            call.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
            if (read != rows || g_objCount != rows) state.SkipWithError("rows not read");
            CloseSet();
            malloc_trim(0);

            base.push_back(BareLoopSeconds(smiles));
        }
    }
    ReportMedians(state, call, base, rows);
    CloseSet();
}

// The set closed as an open of nothing closes it, its molecules freed as a
// first opening finds them, its data directory gone: the next open starts a
// new journal.
void CloseOpened(const QString& path)
{
    WorkerThreadsAbort();
    WorkerThreadsWait();
    ObjectOpenFiles({});
    MolStoreClear(1);
    const QFileInfo file(path);
    QDir(file.absolutePath() + "/" + file.completeBaseName()).removeRecursively();
    malloc_trim(0);
}

// The main window as the program starts it, its scene view made and shown.
void ShowWindow()
{
    bench::SilenceTraces();
    ModalScript::Enable();
    SirelMain* window = bench::MainWindow();
    if (!window->view) window->CreateGLView();
    window->show();
    QCoreApplication::processEvents();
    LogKeywordsInit();
}

// ObjectOpenFiles on the workbook, the grouping prompt answered "Series".
// Its seconds; false when the set is not opened as asked.
bool OpenSeconds(const QString& path, int rows, double& seconds)
{
    ModalScript::Answer grouping;
    grouping.fill = [](QDialog* d) { static_cast<ClusterPropSelector*>(d)->chosenName = "Series"; };
    ModalScript::Queue(grouping);
    const Clock::time_point t0 = Clock::now();
    const int read = ObjectOpenFiles({path});
    seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    return read == rows && g_groupByProperty == "Series";
}

void BM_OpenWorkbook(benchmark::State& state)
{
    ShowWindow();
    const int rows = int(state.range(0));
    const QString path = Workbook(rows);
    const std::vector<std::string> smiles = SmilesOf(rows);
    std::vector<double> call, base;
    for (auto _ : state) {
        for (int run = 0; run < 5; ++run) {
            CloseOpened(path);
            double seconds = 0;
            if (!OpenSeconds(path, rows, seconds)) state.SkipWithError("not opened as asked");
            call.push_back(seconds);
            CloseOpened(path);
            base.push_back(BareLoopSeconds(smiles));
        }
    }
    ReportMedians(state, call, base, rows);
    CloseOpened(path);
}

// One of the two alone in a process, after the same preparation (the window
// shown, the workbook written, its SMILES listed): whole processes of the
// two, timed in pairs from outside, compare from fresh memory.
void BM_OpenOnce(benchmark::State& state)
{
    ShowWindow();
    const int rows = int(state.range(0));
    const QString path = Workbook(rows);
    const std::vector<std::string> smiles = SmilesOf(rows);
    const bool program = state.range(1) != 0;
    double seconds = 0;
    for (auto _ : state) {
        if (!program)
            seconds = BareLoopSeconds(smiles);
        else if (!OpenSeconds(path, rows, seconds))
            state.SkipWithError("not opened as asked");
    }
    state.counters[program ? "callMs" : "baseMs"] = 1e3 * seconds;
    // The process ends here: the fingerprint pass the opening started stops.
    WorkerThreadsAbort();
    WorkerThreadsWait();
}

}  // namespace

BENCHMARK(BM_OpenWorkbook)->Name("Pg_ReadXlsxFile/open")->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenOnce)->Name("Pg_ReadXlsxFile/openOnce")->Args({20000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenOnce)->Name("Pg_ReadXlsxFile/rdkitOnce")->Args({20000, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadWorkbook)->Name("Pg_ReadXlsxFile")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
