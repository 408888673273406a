// The scaffold commands: "Murcko" stores each chosen object's Murcko
// scaffold SMILES in " Murcko" and regroups by it; "MCS" finds each group's
// maximum common substructure and keeps the grouping.  Both give every group
// a placed 2D scaffold (g_scaffoldLists) and align each live member that
// contains it onto it, its matched atoms highlighted (g_molScaffoldLists).
// Without objects, or while a fingerprint pass reads the molecules, both do
// nothing.  RDKit
// refusing a molecule costs that object (its old " Murcko" kept) or that
// group (no scaffold) one trace line; the run goes on.
#pragma once

#include <string>

#include <QString>

namespace RDKit {
class Conformer;
class ROMol;
class RWMol;
}  // namespace RDKit

// Objects: the current selection set's selection order, or with all sets
// current the selected live objects in index order, else every live object.
// "Stop" ends the object pass; the regrouping and the alignment still run.
void Pg_MurckoGroups();
// Groups of at least two live members; "Stop" (also during a search) leaves
// that group and the later ones untouched.
void Pg_McsAlignGroups();

// ---- the steps, for the tests

// Canonical SMILES without stereochemistry of the Murcko scaffold of a
// perceived molecule, sanitised, cleaned up and sanitised again; "" without
// rings.  RDKit's exceptions pass through.
std::string MurckoScaffoldSmiles(const RDKit::ROMol& mol);
// The scaffold a group name stands for.  A SMILES name is read without
// sanitising (rings from the smallest set of smallest rings) and matches by
// element, charge and isotope when set and by bond type, so a scaffold's
// "[nH]" matches a substituted aromatic nitrogen; any other name is read as
// SMARTS.  Null when neither reads.
RDKit::RWMol* ScaffoldFromName(const QString& name);
// 2D layout centred on the heavy atoms, then ScaffoldOrient; returns r.
float ScaffoldPlace(RDKit::ROMol& scaffold);
// Turns the farthest atom from the origin (the lowest index among equal
// single-precision squared distances) onto the negative x axis and scales
// its distance r to 0.45 cell widths; returns r.  A scaffold whose atoms all
// lie on the origin (one atom) is left as it is and gives 0.
float ScaffoldOrient(RDKit::Conformer& conf);
