// The SD files of the benchmarks, made from Debian's NCI sample: every SMILES
// that parses, with 2D coordinates, a name and the fields "ID", "MW" and
// "Series" (40 values), repeated to the record count asked for; the set
// opener's reading of one such file; and the baseline such files are read
// against, RDKit's bare supplier loop, from fresh memory.
#pragma once

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <GraphMol/Depictor/RDDepictor.h>
#include <GraphMol/Descriptors/MolDescriptors.h>
#include <GraphMol/FileParsers/MolSupplier.h>
#include <GraphMol/FileParsers/MolWriters.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <RDGeneral/RDLog.h>

#include "BenchSupport.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/SDReader.h"
#include "molspecific/DataSetOpen.h"

namespace bench {

struct Source {
    std::unique_ptr<RDKit::ROMol> mol;
    std::string id;
    std::string mw;
};

// The sample's molecules with 2D coordinates, made once.
inline const std::vector<Source>& Sources()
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

// Three records per SMILES: about 15,000.
inline int ThreeCopies() { return 3 * int(Sources().size()); }

inline QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The SD file of the first `records` records of the repeated sample.
inline QString SdFile(int records)
{
    static std::map<int, QString> made;
    auto it = made.find(records);
    if (it != made.end()) return it->second;
    const QString path = Folder().filePath(QString("nci_%1.sdf").arg(records));
    RDKit::SDWriter writer(path.toStdString());
    const std::vector<Source>& sources = Sources();
    for (int record = 0; record < records; ++record) {
        const size_t i = size_t(record) % sources.size();
        RDKit::ROMol& mol = *sources[i].mol;
        mol.setProp(RDKit::common_properties::_Name,
                    "NCI " + sources[i].id + "/" + std::to_string(record / int(sources.size())));
        mol.setProp("ID", std::to_string(record));
        mol.setProp("MW", sources[i].mw);
        mol.setProp("Series", "S" + std::to_string(i % 40));
        writer.write(mol);
    }
    writer.close();
    made[records] = path;
    return path;
}

// The file read as a new set, as the openers read each file: counted,
// table and store sized, read.
inline int OpenSdFile(const QString& path)
{
    SilenceTraces();
    return Pg_ReadDataFile(path, false);
}

// The file opened as a new set the way the program opens one: Pg_OpenFiles'
// steps up to the property list.
inline int OpenSdSet(const QString& path)
{
    SilenceTraces();
    return Pg_ReadDataSet({path});
}

// What freed memory the allocator still holds goes back first, so a run
// starts as a fresh process would.
inline void FreshMemory() { malloc_trim(0); }

// Resident memory now, in bytes.
inline double ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// The process's peak resident size (VmHWM), in bytes; ResetPeak starts it
// again from the resident size now.
inline double PeakBytes()
{
    double kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %lf", &kb) == 1) break;
        std::fclose(f);
    }
    return kb * 1024;
}
inline void ResetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// One timed run of RDKit alone over the file: the program's supplier
// settings, every molecule kept, every property read as text, as the
// program does; from fresh memory.  The number of molecules; the resident
// bytes per molecule go to *rssPerMol.
inline int BareSupplierRun(benchmark::State& state, const std::string& path, double* rssPerMol)
{
    std::vector<std::unique_ptr<RDKit::ROMol>> kept;
    state.PauseTiming();
    FreshMemory();
    const double before = ResidentBytes();
    state.ResumeTiming();
    RDKit::SDMolSupplier supplier(path, false, false, true);
    size_t chars = 0;
    while (!supplier.atEnd()) {
        std::unique_ptr<RDKit::ROMol> mol(supplier.next());
        if (!mol) continue;
        for (const std::string& name : mol->getPropList(false, false)) {
            std::string value;
            mol->getPropIfPresent(name, value);
            chars += value.size();
        }
        // The name and every coordinate, as the program reads them too.
        std::string name;
        if (mol->getPropIfPresent(RDKit::common_properties::_Name, name)) chars += name.size();
        if (mol->getNumConformers())
            for (const RDGeom::Point3D& p : mol->getConformer().getPositions()) chars += p.x + p.y + p.z > 0;
        kept.push_back(std::move(mol));
    }
    benchmark::DoNotOptimize(chars);
    const int records = int(kept.size());
    state.PauseTiming();
    if (rssPerMol) *rssPerMol = (ResidentBytes() - before) / records;
    kept.clear();
    FreshMemory();
    state.ResumeTiming();
    return records;
}

}  // namespace bench
