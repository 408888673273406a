// Objects with molecules for the drawing tests: a small table whose
// molecules come from SMILES (2D coordinates, optional hydrogens, Kekulé
// bonds and wedges) or from a real SD file, placed at the origin with unit
// scale.  GLEW's header comes first here.
#pragma once

#include <GL/glew.h>

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <GraphMol/Depictor/RDDepictor.h>
#include <GraphMol/FileParsers/MolFileStereochem.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>

#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolDisplayList.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/SDReader.h"
#include "Preferences/Options.h"
#include "molspecific/PgHooks.h"
#include "support/SdTestSupport.h"

namespace moltest {

// n objects without molecules: at the origin, unit scale, no rotation, no
// home group.
inline void MakeTable(int n)
{
    ObjectTableFree();
    MolStoreClear(0);
    g_objAttribs.assign(size_t(n), {});
    ObjectTableAlloc(n);
    g_objCount = n;
    MolStoreResize(n);
    for (int i = 0; i < n; ++i) g_objScale[i] = Vec3f(1, 1, 1);
}

struct SmilesOptions {
    bool hydrogens = false;  // explicit hydrogens added
    bool kekulize = false;   // aromatic rings as alternating single and double bonds
    bool wedge = false;      // stereo bonds wedged from the 2D coordinates
};

// Object obj's molecule from SMILES with 2D coordinates; its atom selection fits it.
inline RDKit::ROMol& SetSmiles(int obj, const std::string& smiles, SmilesOptions o = {})
{
    std::unique_ptr<RDKit::RWMol> mol(RDKit::SmilesToMol(smiles));
    EXPECT_TRUE(mol) << smiles;
    if (o.hydrogens) RDKit::MolOps::addHs(*mol, false, true);
    if (o.kekulize) RDKit::MolOps::Kekulize(*mol, true);
    RDDepict::compute2DCoords(*mol);
    if (o.wedge) RDKit::WedgeMolBonds(*mol, &mol->getConformer());
    delete g_molStore[size_t(obj)];
    g_molStore[size_t(obj)] = mol.release();
    ObjAtomSelectionRefit(obj);
    return *g_molStore[size_t(obj)];
}

inline Vec3f AtomPos(const RDKit::ROMol& mol, unsigned atom)
{
    const RDGeom::Point3D& p = mol.getConformer().getAtomPos(atom);
    return Vec3f(float(p.x), float(p.y), float(p.z));
}

// The molecule's coordinates turned by degrees about the x axis.
inline void TiltAboutX(RDKit::ROMol& mol, double degrees)
{
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    RDKit::Conformer& conf = mol.getConformer();
    for (unsigned i = 0; i < mol.getNumAtoms(); ++i) {
        RDGeom::Point3D& p = conf.getAtomPos(i);
        const double y = p.y * c - p.z * s, z = p.y * s + p.z * c;
        p.y = y;
        p.z = z;
    }
    conf.set3D(true);
}

// One SD file read into a fresh table as the set opener does; the count read.
inline int OpenSd(const QString& path) { return ReadSdIntoTable(path); }

inline bool Near(const Vec3f& a, const Vec3f& b, float tolerance = 1e-3f) { return (a - b).Length() <= tolerance; }

}  // namespace moltest
