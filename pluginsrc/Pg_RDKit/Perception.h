// Lazy chemical perception of the stored molecules (they are read
// unsanitised), canonical SMILES, 2D redepiction, the mirror flip of a 2D
// depiction and the commands built on them.  ObjMinimizeStep, which the
// scene calls, is declared with the hooks (molspecific/PgHooks.h).
//
// RDKit refuses many real records.  Every step runs on a copy that replaces
// the stored molecule only when RDKit accepted it, so a refused molecule
// stays as it was read, its flags stay 0 and it costs one trace line
// "<function>! <object>"; the other objects go on.
#pragma once

#include <string>

namespace RDKit {
class Conformer;
class ROMol;
class RWMol;
}  // namespace RDKit
namespace RDGeom {
class Point3D;
}

// The object's molecule; null for no object or no molecule.
RDKit::ROMol* ObjMolecule(int obj);

// Aromaticity perception of the object, at most once (full perception
// counts); false when RDKit refused the molecule.
bool ObjAromaticity(int obj);
// Full perception (clean-up, sanitisation, aromaticity, stereochemistry
// from the conformer), at most once; false when RDKit refused the molecule.
bool ObjPerceive(int obj);
// The full perception's steps on a molecule of one's own; RDKit's
// exceptions pass through.
void MolPerceiveFully(RDKit::RWMol& mol);
// Sanitisation and double-bond stereochemistry from the coordinates, the
// perception of Save and Save Selected; the trace line names the caller.
bool ObjPerceiveForSave(int obj, const char* caller);
// Canonical isomeric SMILES, UTF-8; empty when RDKit refused the molecule.
std::string ObjSmiles(int obj);
// The molecule rebuilt from its own SMILES with fresh 2D coordinates, the
// object flat and unrotated; false (molecule unchanged) when a step failed.
bool ObjRedepict(int obj);

// Centres a molecule just read or one that replaced the object's own (the
// offset to where the old one was read goes with it) and sizes the object to
// fill share of its cell.
void ObjCenterReplaced(int obj, float share = 0.45f);
// The point a molecule is centred and mirrored on: the heavy-atom centroid
// of the conformer, the hydrogens' when there is no heavy atom.
RDGeom::Point3D MolCentroid(const RDKit::ROMol& mol, const RDKit::Conformer& conf);

// "3D to 2D": the chosen objects, else the current object alone, else every
// live, unhidden object.
void Pg_To2D();
// "Canonical Smile": " Smile" for the chosen objects, else every live,
// unhidden object.
void Pg_CanonicalSmiles();
// "Use Aromaticity" / "Use Chirality": every live object, or only the
// atom-selection object's group unless g_opt.searchAllGroups.
void ObjAromaticityAll();
void ObjPerceiveAll();

// Mirrors a 2D depiction about its heavy-atom centroid (y when vertical,
// else x) and swaps wedges and dashes; a 3D molecule is left alone.
void ObjFlip(int obj, bool vertical);

// While a fingerprint pass reads the molecules: shows "Fingerprint
// calculation ongoing. Cancel to proceed" for a second and gives true; the
// commands that change molecules then do nothing.
bool MoleculesBusy();
