// Fingerprints of Debian's NCI sample (first_5K.smi, with the fingerprint
// file's parameters) tiled over a table of any size.
#pragma once

#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <DataStructs/ExplicitBitVect.h>
#include <GraphMol/Fingerprints/Fingerprints.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <RDGeneral/RDLog.h>

#include "BenchSupport.h"
#include "Pg_RDKit/Fingerprints.h"
#include "PropListClass/PropList.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/ModalScript.h"

namespace bench {

// The sample's fingerprints, made once.
inline const std::vector<std::unique_ptr<ExplicitBitVect>>& SampleFingerprints()
{
    static std::vector<std::unique_ptr<ExplicitBitVect>> fps;
    if (!fps.empty()) return fps;
    boost::logging::disable_logs("rdApp.*");
    std::ifstream in("/usr/share/RDKit/Data/NCI/first_5K.smi");
    std::string line;
    while (std::getline(in, line)) {
        std::unique_ptr<RDKit::ROMol> mol;
        try {
            mol.reset(RDKit::SmilesToMol(line.substr(0, line.find('\t'))));
        } catch (...) {
        }
        if (mol) fps.emplace_back(RDKit::RDKFingerprintMol(*mol, 1, 4, kFingerprintBits, 2, true, 0.0, 128, true, true));
    }
    return fps;
}

// A fresh table of n objects without properties, object i with sample
// fingerprint i mod the sample size and 8 bits flipped by a generator
// seeded with i; the store ready and loaded.
inline void TiledFingerprints(int n)
{
    SilenceTraces();
    ModalScript::Enable();
    const auto& sample = SampleFingerprints();
    MakeEmptyTable(n);
    PropListReset();
    FingerprintStoreClear(n);
    for (int i = 0; i < n; ++i) {
        auto* fp = new ExplicitBitVect(*sample[size_t(i) % sample.size()]);
        std::mt19937 random{unsigned(i)};
        for (int k = 0; k < 8; ++k) {
            const unsigned bit = random() % kFingerprintBits;
            if (fp->getBit(bit))
                fp->unsetBit(bit);
            else
                fp->setBit(bit);
        }
        g_fingerprints[size_t(i)] = fp;
    }
    g_fingerprintsReady = g_fingerprintsLoaded = true;
    g_fingerprintsReload = false;
}

}  // namespace bench
