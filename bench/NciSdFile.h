// The SD files of the benchmarks, made from Debian's NCI sample: every SMILES
// that parses, with 2D coordinates, a name and the fields "ID", "MW" and
// "Series" (40 values), repeated to the record count asked for; and the set
// opener's reading of one such file.
#pragma once

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include <GraphMol/Depictor/RDDepictor.h>
#include <GraphMol/Descriptors/MolDescriptors.h>
#include <GraphMol/FileParsers/MolWriters.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <RDGeneral/RDLog.h>

#include "BenchSupport.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/SDReader.h"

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

// The file read as a new set: counted, table and store sized, read.
inline int OpenSdFile(const QString& path)
{
    SilenceTraces();
    const int records = SDFileCount(path);
    g_objAttribs.assign(size_t(records), {});
    ObjectTableAlloc(records);
    MolStoreResize(records);
    return Pg_ReadSDFile(path, false);
}

}  // namespace bench
