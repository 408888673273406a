// The molecule store beside the object table and the per-object arrays only
// chemistry code reads.  The arrays are indexed by object; the table's
// allocation, growth and release reach them through Pg_ObjectsAlloc,
// Pg_GrowObjects and Pg_FreeObjects (molspecific/PgHooks.h).
#pragma once

#include <vector>

#include <QString>

namespace RDKit {
class ROMol;
}
class ExplicitBitVect;

// One molecule per slot, owned by the store; null = none.  Allocation and
// growth of the table give it one slot more than the rows, deleting the
// molecules of the slots past that.
extern std::vector<RDKit::ROMol*> g_molStore;

// Exactly as many rows as the table; null while no table is allocated.
extern ExplicitBitVect** g_atomSelection;  // one bit per atom, null = none yet
extern int* g_stereoPerceived;             // full perception done (0/1)
extern int* g_aromPerceived;               // aromaticity perceived (0/1)
extern float* g_bondUnit;                  // typical bond length / 1.4

// Scaffold highlight display lists: empty, or one entry per object (-1 none).
extern std::vector<int> g_molScaffoldLists;

// The atom selections and the two perception flags of Pg_ObjectsAlloc,
// Pg_GrowObjects and Pg_FreeObjects.
void ObjChemArraysAlloc(int n);
void ObjChemArraysGrow(int n);
void ObjChemArraysFree();

// n slots: appends null slots, or drops trailing ones without deleting their
// molecules (used to drop null slots only).
void MolStoreResize(int n);
// Deletes every molecule and leaves n null slots.
void MolStoreClear(int n);

// Per-object set-up and queries; the object must have a molecule.
// A new, all-clear selection sized to the molecule's atoms, Hs included, for
// an object that has none.
void ObjAtomSelectionNew(int obj);
// After the object's molecule was replaced: a fresh, cleared selection when
// the atom count changed (or there was none); true when one was made.  Every
// path that replaces a molecule calls it.
bool ObjAtomSelectionRefit(int obj);
// Length of the first C=C or aromatic C:C bond, else of bond 0, divided by
// 1.4; 1.0 without bonds or for a zero length.
float ObjBondUnit(int obj);
// The default conformer is flagged 3D.
bool ObjIs3D(int obj);
// The molecule's name ("_Name"), UTF-8.
QString ObjMolName(int obj);
