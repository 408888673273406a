// The molecules' display lists and their bond drawing: each object's list in
// the wire, sticks or spheres mode, the scaffold highlight of an object, the
// scaffold list of a group, the markers of selected atoms and the atom labels.
// Lists are compiled from the molecule's conformer in molecule units; the
// drawing hooks place and scale them.  Every function here needs the scene's
// GL context current, except the geometry and colour helpers.
#pragma once

#include <vector>

#include "Math3D/Math3D.h"

namespace RDKit {
class Bond;
class ROMol;
}  // namespace RDKit
namespace RDGeom {
class Point3D;
}

// A group's scaffold picture: its scaffold molecule (owned) and its display
// list (-1 none).
struct ScaffEntry {
    RDKit::ROMol* mol = nullptr;
    int list = -1;
};

// The group scaffold entries by group id (null none).  The vector owns them:
// no entry is also a group's scaffoldEntry, so each is freed once.
extern std::vector<ScaffEntry*> g_scaffoldLists;
// The first of the two shared tube halves (the second follows it), 0 none.
extern unsigned g_bondTubeList;
extern unsigned g_glowTexture;

// ---- bond geometry, without GL

// Bond type 1 single, 2 double (aromatic too), 3 triple, plus 4 for a
// begin-wedge and 5 for a begin-dash direction; 0 for every other bond type.
// Drawn: 1, 2, 3, 5 (wedge) and 6 (hash); any other value draws nothing.
int BondDrawingType(const RDKit::Bond& bond);
// Normal of the plane of the bond a-b and the first neighbour of a (then of
// b) not on the bond's line; with neighbours only in line, the normal that
// keeps the bond's xy-plane perpendicular in the plane; (1, 0, 0) without
// neighbours.
Vec3f BondPlaneNormal(const RDKit::ROMol& mol, int a, int b, const std::vector<RDGeom::Point3D>& positions);

// One vertex of a wire bond: position and RGBA colour.
struct BondVertex {
    Vec3f p;
    float rgba[4];
};
struct BondPrimitive {
    enum Kind { kLine, kFilledTriangle, kTriangle };
    Kind kind = kLine;
    BondVertex v[3];  // two for a line
};
// What a wire bond draws: up to three primitives.
struct BondPrimitives {
    int count = 0;
    BondPrimitive prim[3];
};
// The wire primitives of a bond from a to b with the drawing type above and
// the colours of its two ends.  The reference is used for double and triple
// bonds (the plane normal); single bonds and wedges take the perpendicular in
// the xy plane.  Nothing for a bond of length 0.
BondPrimitives WireBondPrimitives(const Vec3f& a, const Vec3f& b, const float colourA[4], const float colourB[4],
                                  int drawingType, bool hasReference, const Vec3f& reference);

// Colour of a colour code: a positive code is an atomic number (its element
// colour), 0 and below the shown colour of home group -code; grey 0.5 for a
// code naming no home group.  Alpha 1.
void BondCodeColour(int code, float out[4]);

// ---- drawing (GL context current)

// Wire bond in the codes' colours (alpha as given) or in two colours.
void DrawBondLine(const Vec3f& a, const Vec3f& b, int codeA, int codeB, int drawingType, bool hasReference,
                  const Vec3f& reference, float alpha);
void DrawBondLineRGBA(const Vec3f& a, const Vec3f& b, const float colourA[4], const float colourB[4], int drawingType,
                      bool hasReference, const Vec3f& reference);
// Tube bond of radius 0.13, each half in its end's colour.
void DrawBondTube(const Vec3f& a, const Vec3f& b, int codeA, int codeB, bool hasReference, const Vec3f& reference);
// One glow quad, inside an open run of quads.
void DrawGlowBond(const Vec3f& a, const Vec3f& b, int codeA, int codeB, int drawingType, bool hasReference,
                  const Vec3f& reference);
// The two shared tube halves; replaces the ones there are.
void BuildBondTubeLists();

// The object's scaffold highlight from a fragment in the object's
// coordinates; replaces the object's old one.
void MolScaffGenList(int obj, const RDKit::ROMol& fragment, const float colour[4]);
// (Re)builds the entry's list and returns it; -1 for a null entry.
int ScaffGenList(ScaffEntry* entry);
// Calls the group's scaffold list when it has one.
void ScaffCallList(int group);

// Markers of the object's selected atoms.
void DrawAtomSelection(int obj);
// Element symbols (and charges) of the atoms other than C and H, facing the
// screen; the scaled form follows the drawing's scale and has no charges.
void DrawAtomLabels(int obj, float scale);
void DrawAtomLabelsScaled(int obj, float scale);

// Deletes a display list of the scene's context; nothing without a current
// context (the lists went with it) or for a name below 1.
void DeleteDisplayList(int list);
