// Opening one SD file as the set opener does (count, table and store sized,
// every record read into an object) against RDKit's bare supplier loop over
// the same file with the same settings.  The files are made here from the
// NCI sample: every SMILES that parses, with 2D coordinates, a name and the
// fields "ID", "MW" and "Series" (40 values), written 3 times (about 15,000
// records) or 12 times (4x larger).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <GraphMol/Depictor/RDDepictor.h>
#include <GraphMol/Descriptors/MolDescriptors.h>
#include <GraphMol/FileParsers/MolSupplier.h>
#include <GraphMol/FileParsers/MolWriters.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <RDGeneral/RDLog.h>

#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/SDReader.h"
#include "platform/Platform.h"

namespace {

struct Source {
    std::unique_ptr<RDKit::ROMol> mol;
    std::string id;
    std::string mw;
};

// The sample's molecules with 2D coordinates, made once.
const std::vector<Source>& Sources()
{
    static std::vector<Source> sources;
    if (!sources.empty()) return sources;
    boost::logging::disable_logs("rdApp.error");  // a few SMILES of the sample do not parse
    std::ifstream in("/usr/share/RDKit/Data/NCI/first_5K.smi");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string smiles, id;
        fields >> smiles >> id;
        std::unique_ptr<RDKit::ROMol> mol;
        try {
            mol.reset(RDKit::SmilesToMol(smiles));
        } catch (...) {
        }
        if (!mol) continue;
        RDDepict::compute2DCoords(*mol);
        char mw[32];
        std::snprintf(mw, sizeof mw, "%.3f", RDKit::Descriptors::calcAMW(*mol));
        sources.push_back({std::move(mol), id, mw});
    }
    boost::logging::enable_logs("rdApp.error");
    return sources;
}

// The SD file with every source molecule written copies times.
QString SdFile(int copies)
{
    static QTemporaryDir dir;
    static std::map<int, QString> made;
    auto it = made.find(copies);
    if (it != made.end()) return it->second;
    const QString path = dir.filePath(QString("nci_x%1.sdf").arg(copies));
    RDKit::SDWriter writer(path.toStdString());
    const std::vector<Source>& sources = Sources();
    int record = 0;
    for (int c = 0; c < copies; ++c) {
        for (size_t i = 0; i < sources.size(); ++i) {
            RDKit::ROMol& mol = *sources[i].mol;
            mol.setProp(RDKit::common_properties::_Name, "NCI " + sources[i].id + "/" + std::to_string(c));
            mol.setProp("ID", std::to_string(record++));
            mol.setProp("MW", sources[i].mw);
            mol.setProp("Series", "S" + std::to_string(i % 40));
            writer.write(mol);
        }
    }
    writer.close();
    made[copies] = path;
    return path;
}

void CloseSet()
{
    ObjectTableFree();
    g_objAttribs.clear();
    MolStoreClear(1);
}

// Resident memory now, in bytes.
uint64_t ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return uint64_t(resident) * uint64_t(sysconf(_SC_PAGESIZE));
}

int OpenSdFile(const QString& path)
{
    const int records = SDFileCount(path);
    g_objAttribs.assign(size_t(records), {});
    ObjectTableAlloc(records);
    MolStoreResize(records);
    return Pg_ReadSDFile(path, false);
}

// Resident memory a set of the file takes, per molecule, and the process's
// peak per molecule, from the first opening of each file size.
std::map<int, std::pair<double, double>>& MemoryPerMolecule()
{
    static std::map<int, std::pair<double, double>> perMol;
    return perMol;
}

// One file opened as a new set: counted, table and store sized, read.  The
// first opening of each size, which also maps the heap the set needs, is
// measured for memory and left out of the timing.
void BM_OpenSdFile(benchmark::State& state)
{
    const int copies = int(state.range(0));
    const QString path = SdFile(copies);
    if (!MemoryPerMolecule().count(copies)) {
        CloseSet();
        malloc_trim(0);  // what earlier sets freed goes back first
        const uint64_t before = ResidentBytes();
        const int n = OpenSdFile(path);
        MemoryPerMolecule()[copies] = {double(ResidentBytes() - before) / n, double(PlatformPeakWorkingSet()) / n};
    }
    int records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CloseSet();
        state.ResumeTiming();
        records = OpenSdFile(path);
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["records"] = records;
    state.counters["us_per_record"] =
        benchmark::Counter(double(records) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    state.counters["set_rss_bytes_per_mol"] = MemoryPerMolecule()[copies].first;
    state.counters["peak_rss_bytes_per_mol"] = MemoryPerMolecule()[copies].second;
    CloseSet();
}

// RDKit alone: the same supplier settings, next() and delete.
void BM_BareSupplier(benchmark::State& state)
{
    const std::string path = SdFile(int(state.range(0))).toStdString();
    int records = 0;
    for (auto _ : state) {
        RDKit::SDMolSupplier supplier(path, false, false, true);
        records = 0;
        while (!supplier.atEnd()) {
            delete supplier.next();
            ++records;
        }
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["records"] = records;
    state.counters["us_per_record"] =
        benchmark::Counter(double(records) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_BareSupplier)->Arg(3)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);
BENCHMARK(BM_OpenSdFile)->Arg(3)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);
