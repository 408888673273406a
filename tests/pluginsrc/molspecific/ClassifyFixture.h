// Fingerprint sets for the classification tests: a table of objects whose
// fingerprints come from a real fingerprint file in a data directory of the
// test's own, read back as the commands read them.
#pragma once

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <DataStructs/ExplicitBitVect.h>
#include <GraphMol/Fingerprints/Fingerprints.h>
#include <GraphMol/ROMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>

#include "Object/ObjectTable.h"
#include "Pg_RDKit/Fingerprints.h"
#include "pluginsrc/Pg_RDKit/FingerprintFixture.h"

namespace classifytest {

// A table of objects (at least as many as fingerprints) whose fingerprint
// file holds the given ones, except for the objects listed in missing, whose
// slots stay null.  The fingerprints are ready.
inline void MakeFingerprintSet(const fptest::DataDir& dir, const std::vector<std::vector<int>>& bits,
                               const std::vector<int>& missing = {}, int objects = -1)
{
    const int n = std::max(objects, int(bits.size()));
    ObjectTableFree();
    g_objAttribs.assign(size_t(n), {});
    ObjectTableAlloc(n);
    g_objCount = n;
    QByteArray file;
    for (size_t i = 0; i < bits.size(); ++i) {
        if (std::find(missing.begin(), missing.end(), int(i)) != missing.end()) continue;
        ExplicitBitVect fp(kFingerprintBits);
        for (int b : bits[i]) fp.setBit(unsigned(b));
        file += fptest::Record(int(i), fp.toString());
    }
    dir.Write(file);
    FingerprintStoreClear(n);
    g_fingerprintsReady = true;
    g_fingerprintsLoaded = false;
    g_fingerprintsReload = true;
}

// The on-bits of the program's fingerprint of every SMILES of a file
// (first column), unreadable lines left out.
inline std::vector<std::vector<int>> FingerprintBitsOfSmiles(const std::string& path, int limit = 1 << 30)
{
    std::vector<std::vector<int>> out;
    std::ifstream in(path);
    std::string line;
    while (int(out.size()) < limit && std::getline(in, line)) {
        const std::string smiles = line.substr(0, line.find_first_of(" \t"));
        std::unique_ptr<RDKit::ROMol> mol;
        try {
            mol.reset(RDKit::SmilesToMol(smiles));
        } catch (...) {
            continue;
        }
        if (!mol) continue;
        std::unique_ptr<ExplicitBitVect> fp(
            RDKit::RDKFingerprintMol(*mol, 1, 4, kFingerprintBits, 2, true, 0.0, 128, true, true));
        std::vector<int> on;
        for (unsigned b = 0; b < fp->getNumBits(); ++b)
            if (fp->getBit(b)) on.push_back(int(b));
        out.push_back(on);
    }
    return out;
}

}  // namespace classifytest
