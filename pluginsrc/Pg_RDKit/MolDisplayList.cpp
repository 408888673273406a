/*
 * Builds the OpenGL display lists and immediate-mode drawing for the molecules in g_molStore: one
 * list per object, one scaffold-highlight list per object, and shared scaffold lists in ScaffEntry
 * records. ForEachBond turns each RDKit bond into a DrawnBond carrying its BondDrawingType and,
 * for double and triple bonds, a plane normal from BondPlaneNormal. Bonds then become either
 * tubes, drawn from the shared half-tube lists made by BuildBondTubeLists, or wire primitives
 * gathered in a WireBatch and sent in three runs. Colours come from codes: a positive code is an
 * element, and zero or a negative code is a home group's colour. The list builders do nothing
 * without a current GL context, and they make any sphere lists before glNewList.
 */
#include "Pg_RDKit/MolDisplayList.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <DataStructs/ExplicitBitVect.h>
#include <GraphMol/PeriodicTable.h>
#include <GraphMol/ROMol.h>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Preferences/Options.h"
#include "molspecific/PgDrawHooks.h"
#include "molspecific/PgHooks.h"
#include "molspecific/PgOptions.h"
#include "opengl/GLContext.h"
#include "opengl/GLStateCache.h"
#include "opengl/OffscreenImage.h"
#include "opengl/Sphere.h"
#include "opengl/TextRenderer.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainState.h"

// Shared scaffold entries, indexed by group in ScaffCallList; ScaffListDelete frees an entry
// together with its list and its molecule.
std::vector<ScaffEntry*> g_scaffoldLists;
// First of two consecutive list names from BuildBondTubeLists: +0 is the half tube at a bond's
// first end, +1 is the mirrored half at its second end; 0 until built.
unsigned g_bondTubeList = 0;
// Texture bound for the glow quads in MolScaffGenList; set by Pg_GLInit.
unsigned g_glowTexture = 0;

namespace {

constexpr int kHydrogen = 1;
constexpr int kCarbon = 6;
// Values of g_dOptions.molDrawStyle; with any other style the list builders compile an empty list.
constexpr int kWire = 0, kSpheres = 1, kSticks = 5;

// Returns null both for an out-of-range index and for an empty slot, so callers check a single
// pointer.
const RDKit::ROMol* Molecule(int obj)
{
    if (obj < 0 || size_t(obj) >= g_molStore.size()) return nullptr;
    return g_molStore[size_t(obj)];
}

// The molecule's positions; null without a molecule or conformer.
const RDGeom::POINT3D_VECT* Positions(const RDKit::ROMol* mol)
{
    // Checked first because getConformer() returns the default conformer, which must exist.
    if (!mol || mol->getNumConformers() == 0) return nullptr;
    return &mol->getConformer().getPositions();
}

Vec3f ToVec(const RDGeom::Point3D& p) { return Vec3f(float(p.x), float(p.y), float(p.z)); }

void ElementColour(int z, float out[4])
{
    // Atomic numbers outside 0..116 take entry 0; the alpha is always opaque.
    const ElementColor& c = g_elementColors[z < 0 || z > 116 ? 0 : z];
    out[0] = float(c.r);
    out[1] = float(c.g);
    out[2] = float(c.b);
    out[3] = 1;
}

bool HideHydrogens() { return g_dOptions.hideHydrogens != 0; }

// Wire primitives gathered over a molecule and sent in three runs: lines,
// hashes in the current polygon mode, and wedges filled (back to lines after).
class WireBatch {
public:
    // Sorts each primitive into the list for its kind, two vertices per line and three per
    // triangle, so each list can be drawn in one glBegin.
    void Add(const BondPrimitives& p)
    {
        for (int k = 0; k < p.count; ++k) {
            const BondPrimitive& prim = p.prim[k];
            switch (prim.kind) {
            case BondPrimitive::kLine: m_lines.insert(m_lines.end(), prim.v, prim.v + 2); break;
            case BondPrimitive::kTriangle: m_hashes.insert(m_hashes.end(), prim.v, prim.v + 3); break;
            case BondPrimitive::kFilledTriangle: m_wedges.insert(m_wedges.end(), prim.v, prim.v + 3); break;
            }
        }
    }
    // Hashes use whatever polygon mode is current, so they are outlines under GL_LINE; wedges are
    // forced to fill and the mode is then set to GL_LINE, not to what it was before.
    void Emit() const
    {
        Run(GL_LINES, m_lines);
        Run(GL_TRIANGLES, m_hashes);
        if (m_wedges.empty()) return;
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        Run(GL_TRIANGLES, m_wedges);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }

private:
    // Each vertex sends its own colour before its position, so a line runs from its first end's
    // colour to its second end's colour.
    static void Run(GLenum mode, const std::vector<BondVertex>& vertices)
    {
        if (vertices.empty()) return;
        glBegin(mode);
        for (const BondVertex& v : vertices) {
            glColor4fv(v.rgba);
            glVertex3f(v.p.x, v.p.y, v.p.z);
        }
        glEnd();
    }

    std::vector<BondVertex> m_lines, m_hashes, m_wedges;
};

// One bond as the drawing sees it.
struct DrawnBond {
    const RDKit::Bond* bond;
    Vec3f a, b;
    int za, zb;  // atomic numbers of the ends
    // The result of BondDrawingType; 0 draws nothing.
    int type;
    // Set only for types 2 and 3; reference is then the plane normal from BondPlaneNormal.
    bool hasReference;
    Vec3f reference;
};

// Every bond of the molecule with its ends, type and reference; bonds with a
// hydrogen end are left out when asked.
template <class F>
void ForEachBond(const RDKit::ROMol& mol, const RDGeom::POINT3D_VECT& pos, bool skipHydrogens, F f)
{
    for (const RDKit::Bond* bond : mol.bonds()) {
        const int ia = int(bond->getBeginAtomIdx()), ib = int(bond->getEndAtomIdx());
        DrawnBond d{bond, ToVec(pos[size_t(ia)]), ToVec(pos[size_t(ib)]), bond->getBeginAtom()->getAtomicNum(),
                    bond->getEndAtom()->getAtomicNum(), BondDrawingType(*bond), false, Vec3f()};
        // Hydrogen bonds are skipped before any normal is computed, so hidden bonds cost no
        // neighbour search.
        if (skipHydrogens && (d.za == kHydrogen || d.zb == kHydrogen)) continue;
        // A wedged or dashed double or triple gets type 6 or more and so no reference.
        d.hasReference = d.type == 2 || d.type == 3;
        if (d.hasReference) d.reference = BondPlaneNormal(mol, ia, ib, pos);
        f(d);
    }
}

// The van der Waals radius, used both as the sphere size and as the key passed to SphereList.
float AtomRadius(int z) { return float(RDKit::PeriodicTable::getTable()->getRvdw(z)); }

// The shared sphere lists the molecule's atoms need, made before a list is
// compiled (lists cannot be made inside one).
void MakeSphereLists(const RDKit::ROMol* mol)
{
    // Only the sphere style draws spheres, so other styles need no lists.
    if (!mol || g_dOptions.molDrawStyle != kSpheres) return;
    int last = -1;
    for (const RDKit::Atom* atom : mol->atoms()) {
        const int z = atom->getAtomicNum();
        // Only consecutive repeats are skipped: atoms C, C, O, C call SphereList for C, O, then C
        // again.
        if (z != last) SphereList(AtomRadius(z));
        last = z;
    }
}

// When carbon is given it replaces the element colour of carbons only; the scaffold builders pass
// null.
void DrawAtomSpheres(const RDKit::ROMol& mol, const RDGeom::POINT3D_VECT& pos, const float* carbon)
{
    glDisable(GL_TEXTURE_2D);
    const bool hide = HideHydrogens();
    for (const RDKit::Atom* atom : mol.atoms()) {
        const int z = atom->getAtomicNum();
        if (hide && z == kHydrogen) continue;
        float colour[4];
        if (z == kCarbon && carbon)
            std::copy(carbon, carbon + 4, colour);
        else
            ElementColour(z, colour);
        glColor4fv(colour);
        const Vec3f p = ToVec(pos[atom->getIdx()]);
        const float radius = AtomRadius(z);
        // One shared mesh per radius, moved to the atom: each list holds a
        // call, not a copy of the mesh.
        if (const GLuint sphere = SphereList(radius)) {
            glPushMatrix();
            glTranslatef(p.x, p.y, p.z);
            glCallList(sphere);
            glPopMatrix();
        } else {
            DrawSphere(radius, p.x, p.y, p.z);
        }
    }
}

// Colour code of an atom: its atomic number, except carbons in colour mode. These get minus the
// object's home group, or code 1 (element 1's colour) when there are no home groups. For example,
// a carbon of an object in home group 3 gets -3, and BondCodeColour takes cluster 3's colour.
int ObjectCode(int obj, int z)
{
    if (z != kCarbon || !g_colorMode) return z;
    return g_objHomeGroup ? -g_objHomeGroup[obj] : 1;
}

// Perpendicular of d in the xy plane, with the fallbacks of the bond frame.
Vec3f InPlanePerpendicular(const Vec3f& d)
{
    // d rotated by a quarter turn in xy; a d along z gives zero here, so the xz choice follows,
    // and a zero d returns zero.
    Vec3f p(-d.y, d.x, 0);
    if (p.LengthSq() == 0) p = Vec3f(-d.z, 0, d.x);
    if (p.LengthSq() == 0) p = Vec3f(0, -d.z, d.y);
    return p;
}

// The bond frame's axes; a reference along the bond (or zero) is replaced by
// one that puts the offsets on the in-plane perpendicular.
float BondFrame(const Vec3f& a, const Vec3f& b, bool hasReference, const Vec3f& reference, Vec3f& x, Vec3f& y)
{
    const Vec3f d = a - b;
    Vec3f r = reference;
    // The test holds when the squared sine of the angle between d and r is at most 1e-12; a zero
    // reference always passes, since both sides are 0.
    if (hasReference && d.Cross(r).LengthSq() <= 1e-12f * d.LengthSq() * r.LengthSq())
        r = d.Cross(InPlanePerpendicular(d));
    Mat4f frame;
    const float length = a.SegmentFrame(b, frame, hasReference, r);
    // x and y are the first two columns of the column-major frame.
    x = Vec3f(frame[0], frame[1], frame[2]);
    y = Vec3f(frame[4], frame[5], frame[6]);
    return length;
}

bool DrawableLength(const Vec3f& a, const Vec3f& b)
{
    const float l2 = (a - b).LengthSq();
    // Rejects coincident ends as well as infinite or NaN coordinates, since a NaN fails the
    // comparison.
    return l2 > 0 && std::isfinite(l2);
}

void ColourOf(int code, float alpha, float out[4])
{
    BondCodeColour(code, out);
    // The alpha passed in overrides the one BondCodeColour set.
    out[3] = alpha;
}

// The bonds (hydrogens' left out while the switch is on) as tubes or wire
// lines, each end in the colour of its code; each bond is shown to `each` first.
template <class Code, class Each>
void DrawCodedBonds(const RDKit::ROMol& mol, const RDGeom::POINT3D_VECT& pos, bool tubes, Code codeOf, Each each)
{
    // Tubes are drawn as each bond is met; wire primitives are held until the end, so a molecule's
    // wire bonds go in at most three glBegin runs.
    WireBatch batch;
    ForEachBond(mol, pos, HideHydrogens(), [&](const DrawnBond& d) {
        each(d);
        const int codeA = codeOf(d.za), codeB = codeOf(d.zb);
        if (tubes) {
            DrawBondTube(d.a, d.b, codeA, codeB, d.hasReference, d.reference);
            return;
        }
        float ca[4], cb[4];
        ColourOf(codeA, 1, ca);
        ColourOf(codeB, 1, cb);
        batch.Add(WireBondPrimitives(d.a, d.b, ca, cb, d.type, d.hasReference, d.reference));
    });
    batch.Emit();
}

// Immediate and list drawing of one molecule's labels.
void DrawLabels(int obj, float scale, bool charges)
{
    const RDKit::ROMol* mol = Molecule(obj);
    const RDGeom::POINT3D_VECT* pos = Positions(mol);
    // Needs positions and a drawable large font; otherwise nothing is drawn.
    if (!pos || !g_fontLarge || !g_fontLarge->Drawable()) return;
    // Texts face the screen: the rotation (and scale) go, the translation stays.
    Mat4f mv;
    glGetFloatv(GL_MODELVIEW_MATRIX, mv.m);
    Mat4f facing;
    // facing takes only the modelview's translation; atom positions are rotated by hand below, so
    // each text stands upright on screen at its atom.
    facing[12] = mv[12];
    facing[13] = mv[13];
    facing[14] = mv[14];
    glPushMatrix();
    glLoadMatrixf(facing.m);
    // Moves the labels 0.1 towards the viewer in eye space, in front of bonds at the same depth.
    glTranslatef(0, 0, 0.1f);
    // The foreground colour holds in colour mode; otherwise each atom sets its element colour.
    glColor4fv(g_dOptions.foreColor);
    const OGLFT::FastTexture& font = *g_fontLarge;
    // Font units per drawn unit: scale 0.8 with a line height of 40 gives 0.02.
    const float glyphScale = scale / float(font.LineHeight());
    for (const RDKit::Atom* atom : mol->atoms()) {
        const int z = atom->getAtomicNum();
        // Only heteroatoms are labelled.
        if (z == kHydrogen || z == kCarbon) continue;
        if (!g_colorMode) {
            float c[4];
            ElementColour(z, c);
            glColor4fv(c);
        }
        const Vec3f a = ToVec((*pos)[atom->getIdx()]);
        // The upper 3x3 of the column-major modelview applied to the atom, giving its rotated
        // offset from the kept translation.
        const Vec3f p(mv[0] * a.x + mv[4] * a.y + mv[8] * a.z, mv[1] * a.x + mv[5] * a.y + mv[9] * a.z,
                      mv[2] * a.x + mv[6] * a.y + mv[10] * a.z);
        const std::string symbol = atom->getSymbol();
        font.DrawCentered(p.x, p.y, p.z, scale, symbol.c_str());
        const int q = atom->getFormalCharge();
        // Charges are drawn only when asked; DrawAtomLabelsScaled passes false.
        if (!charges || q == 0 || symbol.empty()) continue;
        // A charge of ±1 is the sign alone, and others are magnitude then sign: -2 gives "2-", +3
        // gives "3+".
        const QByteArray text = q == -1 ? QByteArray("-")
                                : q == 1 ? QByteArray("+")
                                         : QByteArray::number(std::abs(q)) + (q < 0 ? "-" : "+");
        // DrawCentered left the pen half the symbol's box right of and below the point.
        const Box3f box = font.Measure(scale, symbol.c_str());
        const unsigned char last = static_cast<unsigned char>(symbol.back());
        const float penX = p.x + box.Width() / 2, penY = p.y - box.Height() / 2;
        // The charge goes 10 font units right of the pen, raised by the height of the symbol's
        // last glyph, at three quarters of the size.
        font.DrawCentered(penX + 10 * glyphScale, penY + float(font.Tables().height[last]) * glyphScale, p.z,
                          0.75f * scale, text.constData());
    }
    glPopMatrix();
}

}  // namespace

// ---------------------------------------------------------------- geometry

int BondDrawingType(const RDKit::Bond& bond)
{
    // Type 1 is single, 2 is double or aromatic, and 3 is triple; a begin-wedge adds 4 and a
    // begin-dash adds 5. So a wedged single is 5, and a dashed single or a wedged double is 6. Any
    // other bond type is 0.
    int type = 0;
    switch (bond.getBondType()) {
    case RDKit::Bond::SINGLE: type = 1; break;
    case RDKit::Bond::DOUBLE:
    case RDKit::Bond::AROMATIC: type = 2; break;
    case RDKit::Bond::TRIPLE: type = 3; break;
    default: return 0;
    }
    if (bond.getBondDir() == RDKit::Bond::BEGINWEDGE) type += 4;
    if (bond.getBondDir() == RDKit::Bond::BEGINDASH) type += 5;
    return type;
}

Vec3f BondPlaneNormal(const RDKit::ROMol& mol, int a, int b, const std::vector<RDGeom::Point3D>& positions)
{
    // Every neighbour vector is taken from a's position, even for neighbours of b.
    const Vec3f pa = ToVec(positions[size_t(a)]);
    const Vec3f ab = ToVec(positions[size_t(b)]) - pa;
    bool neighbour = false;
    // Neighbours of a are tried before those of b; the first that is not on the bond's line gives
    // the unit normal of the plane it forms with the bond.
    for (const int end : {a, b}) {
        const int other = end == a ? b : a;
        RDKit::ROMol::ADJ_ITER it, stop;
        boost::tie(it, stop) = mol.getAtomNeighbors(mol.getAtomWithIdx(unsigned(end)));
        for (; it != stop; ++it) {
            if (int(*it) == other) continue;
            neighbour = true;
            const Vec3f an = ToVec(positions[*it]) - pa;
            Vec3f n = ab.Cross(an);
            // A neighbour on the bond's line spans no plane.
            if (n.LengthSq() <= 1e-12f * ab.LengthSq() * an.LengthSq()) continue;
            n.Normalize();
            return n;
        }
    }
    // Without any other neighbour the normal is the x axis.
    if (!neighbour) return Vec3f(1, 0, 0);
    // Only neighbours in line (an alkyne, a nitrile): the plane that holds the
    // bond's perpendicular in the xy plane, so a 2D drawing shows the offsets.
    Vec3f n = ab.Cross(InPlanePerpendicular(ab));
    // Reached only for a zero-length bond, which gets the x axis.
    if (n.LengthSq() == 0) return Vec3f(1, 0, 0);
    n.Normalize();
    return n;
}

// Fills out.prim with at most three primitives, as for a triple bond.
BondPrimitives WireBondPrimitives(const Vec3f& a, const Vec3f& b, const float colourA[4], const float colourB[4],
                                  int drawingType, bool hasReference, const Vec3f& reference)
{
    BondPrimitives out;
    // A bond that cannot be drawn gives count 0.
    if (!DrawableLength(a, b)) return out;
    const auto vertex = [](const Vec3f& p, const float* c) {
        BondVertex v;
        v.p = p;
        std::copy(c, c + 4, v.rgba);
        return v;
    };
    // A line always takes colourA at its first point and colourB at its second.
    const auto line = [&](const Vec3f& p, const Vec3f& q) {
        BondPrimitive& prim = out.prim[out.count++];
        prim.kind = BondPrimitive::kLine;
        prim.v[0] = vertex(p, colourA);
        prim.v[1] = vertex(q, colourB);
    };
    Vec3f x, y;
    switch (drawingType) {
    case 1: line(a, b); break;
    case 2: {
        const float length = BondFrame(a, b, hasReference, reference, x, y);
        // Double lines sit 6% of the bond length either side along x: a 1.5 bond puts them 0.09
        // off the axis.
        const Vec3f o = x * (0.06f * length);
        line(a - o, b - o);
        line(a + o, b + o);
        break;
    }
    case 3: {
        BondFrame(a, b, hasReference, reference, x, y);
        // Triple lines use a fixed 0.1 offset around a centre line.
        const Vec3f o = x * 0.1f;
        line(a, b);
        line(a - o, b - o);
        line(a + o, b + o);
        break;
    }
    case 5:
    case 6: {
        BondFrame(a, b, hasReference, reference, x, y);
        BondPrimitive& prim = out.prim[out.count++];
        prim.kind = drawingType == 5 ? BondPrimitive::kFilledTriangle : BondPrimitive::kTriangle;
        prim.v[0] = vertex(a, colourA);
        // The wedge's tip is at a and its base, 0.2 wide along y, is at b; type 5 is filled and
        // type 6 is hashed.
        prim.v[1] = vertex(b + y * 0.1f, colourB);
        prim.v[2] = vertex(b - y * 0.1f, colourB);
        break;
    }
    // Other types, 7 and 8 among them, give no primitive.
    default: break;
    }
    return out;
}

void BondCodeColour(int code, float out[4])
{
    // A positive code is an atomic number.
    if (code > 0) {
        ElementColour(code, out);
        return;
    }
    const int h = -code;
    // Zero or a negative code is home group -code, used only when it is below g_homeClusterCount,
    // inside g_homeClusters and non-null.
    if (h < g_homeClusterCount && size_t(h) < g_homeClusters.size() && g_homeClusters[size_t(h)]) {
        std::copy(g_homeClusters[size_t(h)]->colour, g_homeClusters[size_t(h)]->colour + 3, out);
        out[3] = 1;
        return;
    }
    // A home group that does not exist (pasted objects, stale ids).
    out[0] = out[1] = out[2] = 0.5f;
    out[3] = 1;
}

// ---------------------------------------------------------------- primitives

void DrawBondLine(const Vec3f& a, const Vec3f& b, int codeA, int codeB, int drawingType, bool hasReference,
                  const Vec3f& reference, float alpha)
{
    float ca[4], cb[4];
    ColourOf(codeA, alpha, ca);
    ColourOf(codeB, alpha, cb);
    DrawBondLineRGBA(a, b, ca, cb, drawingType, hasReference, reference);
}

// A batch of one bond, so it makes up to three glBegin runs of its own.
void DrawBondLineRGBA(const Vec3f& a, const Vec3f& b, const float colourA[4], const float colourB[4], int drawingType,
                      bool hasReference, const Vec3f& reference)
{
    WireBatch batch;
    batch.Add(WireBondPrimitives(a, b, colourA, colourB, drawingType, hasReference, reference));
    batch.Emit();
}

void DrawBondTube(const Vec3f& a, const Vec3f& b, int codeA, int codeB, bool hasReference, const Vec3f& reference)
{
    // Coincident or non-finite ends draw nothing.
    if (!DrawableLength(a, b)) return;
    Vec3f x, y;
    const float length = BondFrame(a, b, hasReference, reference, x, y);
    // The local z axis points from b to a.
    const Vec3f z = (a - b) / length;
    const float frame[16] = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, 0, 0, 0, 1};
    float ca[4], cb[4];
    ColourOf(codeA, 1, ca);
    ColourOf(codeB, 1, cb);
    glPushMatrix();
    glTranslatef(a.x, a.y, a.z);
    glMultMatrixf(frame);
    // Tube radius 0.13; z is scaled by the length, so a half list spanning z 0 to -0.5 reaches
    // from a to the midpoint. A 1.5 bond gives two halves of 0.75.
    glScalef(0.13f, 0.13f, length);
    glColor4fv(ca);
    glCallList(g_bondTubeList);
    // Moving to -1 puts the origin at b, and flipping z makes the second half run from b back to
    // the midpoint.
    glTranslatef(0, 0, -1);
    glScalef(1, 1, -1);
    glColor4fv(cb);
    glCallList(g_bondTubeList + 1);
    glPopMatrix();
}

// Sends four vertices with no glBegin of its own, so the caller must be inside GL_QUADS. The
// codes, type and reference are ignored.
void DrawGlowBond(const Vec3f& a, const Vec3f& b, int, int, int, bool, const Vec3f&)
{
    const Vec3f d = a - b, m = (a + b) * 0.5f;
    // The quad runs 1.2 times the bond's length, centred on its midpoint.
    const Vec3f a1 = m + d * 0.6f, b1 = m - d * 0.6f;
    Vec3f p(-d.y, d.x, 0);
    if (p.LengthSq() == 0) p = Vec3f(-d.z, 0, d.x);
    // Half-width is half of the bond's length as projected on xy: d=(1,0,0) gives 0.5; a bond
    // along z uses its xz perpendicular.
    p *= 0.5f;
    float colour[4] = {1, 1, 1, 1};
    // White in colour mode; otherwise the scaffold colour, with its alpha.
    if (!g_colorMode) {
        const QColor& c = g_pgOptions.scaffoldColor;
        colour[0] = float(c.redF());
        colour[1] = float(c.greenF());
        colour[2] = float(c.blueF());
        colour[3] = float(c.alphaF());
    }
    glColor4fv(colour);
    glTexCoord2f(0, 0);
    glVertex3f(a1.x - p.x, a1.y - p.y, a1.z - p.z);
    glTexCoord2f(1, 0);
    glVertex3f(b1.x - p.x, b1.y - p.y, b1.z - p.z);
    glTexCoord2f(1, 1);
    glVertex3f(b1.x + p.x, b1.y + p.y, b1.z + p.z);
    glTexCoord2f(0, 1);
    glVertex3f(a1.x + p.x, a1.y + p.y, a1.z + p.z);
}

void BuildBondTubeLists()
{
    // Without a context the old names stay.
    if (!GLContextCurrent()) return;
    // An existing pair is deleted before the new pair is made.
    if (g_bondTubeList != 0 && glIsList(g_bondTubeList)) glDeleteLists(g_bondTubeList, 2);
    g_bondTubeList = glGenLists(2);
    Vec3f rim[8];
    // Eight rim points 45 degrees apart, making an octagonal tube.
    for (int n = 0; n < 8; ++n) {
        const double t = n * M_PI / 4;
        rim[n] = Vec3f(float(std::cos(t)), float(std::sin(t)), 0);
    }
    const auto texCoord = [](int unit, float s, float t) {
        // glMultiTexCoord2f is a loaded function pointer; when it is missing, only unit 0 gets
        // coordinates.
        if (glMultiTexCoord2f)
            glMultiTexCoord2f(GLenum(GL_TEXTURE0 + unit), s, t);
        else if (unit == 0)
            glTexCoord2f(s, t);
    };
    // Rim order: the first half runs 7 down to 0, the mirrored second half 0
    // up to 7, each closed by its first point.
    const auto order = [](bool first, int k) { return k == 8 ? (first ? 7 : 0) : (first ? 7 - k : k); };
    for (int half = 0; half < 2; ++half) {
        const bool first = half == 0;
        glNewList(g_bondTubeList + GLuint(half), GL_COMPILE);
        // Side of the half: rim at z 0 down to z -0.5. The first half sets coordinates on four
        // texture units with s = n/7, the second on unit 0 only.
        glBegin(GL_QUAD_STRIP);
        for (int k = 0; k <= 8; ++k) {
            const int n = order(first, k);
            const Vec3f& r = rim[n];
            glNormal3f(r.x, r.y, r.z);
            for (int unit = 0; unit < (first ? 4 : 1); ++unit) texCoord(unit, first ? float(n) / 7 : float(n), 1);
            glVertex3f(r.x, r.y, 0);
            for (int unit = 0; unit < (first ? 4 : 1); ++unit) texCoord(unit, first ? float(n) / 7 : float(n), first ? 0 : 1);
            glVertex3f(r.x, r.y, -0.5f);
        }
        glEnd();
        // Cap: a flat cone from the rim to a point 0.1 out along +z, beyond the bond's end.
        glBegin(GL_TRIANGLE_STRIP);
        for (int k = 0; k <= 8; ++k) {
            const Vec3f& r = rim[order(first, k)];
            glNormal3f(0, 0, 1);
            glVertex3f(0, 0, 0.1f);
            glNormal3f(r.x, r.y, r.z);
            glVertex3f(r.x, r.y, 0);
        }
        glEnd();
        glEndList();
    }
}

void DeleteDisplayList(int list)
{
    // Names 0 and below mean no list; nothing is deleted without a context.
    if (list > 0 && GLContextCurrent()) glDeleteLists(GLuint(list), 1);
}

// ---------------------------------------------------------------- object lists

void ObjGenList(int obj, const float colour[4])
{
    // An out-of-range object only leaves a trace line.
    if (obj < 0 || obj >= g_objCount) {
        DEBUG_TRACE("MolGenList!\n");
        return;
    }
    // Lists live in the scene's context.
    if (!GLContextCurrent()) return;
    ObjListPendingClear(obj);
    const RDKit::ROMol* mol = Molecule(obj);
    // Sphere lists first, since they cannot be made while this one is compiling.
    MakeSphereLists(mol);
    // The new name is taken before the old list goes, so the two differ.
    const GLuint list = glGenLists(1);
    DeleteDisplayList(g_objList[obj]);
    g_objList[obj] = int(list);
    glNewList(list, GL_COMPILE);
    const RDGeom::POINT3D_VECT* pos = Positions(mol);
    const int style = g_dOptions.molDrawStyle;
    // The carbon colour is used only by the sphere style.
    if (pos && style == kSpheres) {
        DrawAtomSpheres(*mol, *pos, colour);
    } else if (pos && (style == kWire || style == kSticks)) {
        const auto code = [obj](int z) { return ObjectCode(obj, z); };
        DrawCodedBonds(*mol, *pos, style == kSticks, code, [obj](const DrawnBond& d) {
            // A negative entry becomes 0 once a bond of type 5 or 6 is compiled for the object.
            if (g_stereoPerceived && g_stereoPerceived[obj] < 0 && (d.type == 5 || d.type == 6))
                g_stereoPerceived[obj] = 0;
        });
    }
    glEndList();
}

void MolScaffGenList(int obj, const RDKit::ROMol& fragment, const float colour[4])
{
    // The scaffold list vector may be shorter than the object count, and then indexes past its end
    // are refused.
    if (obj < 0 || obj >= g_objCount || size_t(obj) >= g_molScaffoldLists.size()) {
        DEBUG_TRACE("MolScaffGenList!\n");
        return;
    }
    if (!GLContextCurrent()) return;
    int& slot = g_molScaffoldLists[size_t(obj)];
    MakeSphereLists(&fragment);
    const GLuint list = glGenLists(1);
    DeleteDisplayList(slot);
    slot = int(list);
    glNewList(list, GL_COMPILE);
    // State set inside the list: textured, filled, glow texture bound, and no culling, so both
    // faces of each quad show.
    glEnable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBindTexture(GL_TEXTURE_2D, g_glowTexture);
    glDisable(GL_CULL_FACE);
    glColor4fv(colour);
    const RDGeom::POINT3D_VECT* pos = Positions(&fragment);
    const int style = g_dOptions.molDrawStyle;
    if (pos && style == kSpheres) {
        DrawAtomSpheres(fragment, *pos, nullptr);
    } else if (pos) {
        // The black-and-white highlight keeps the bonds to hydrogens.
        const bool colourLook = g_colorMode;
        // The wire style draws every bond as a glow quad inside a single GL_QUADS block.
        if (style == kWire) glBegin(GL_QUADS);
        ForEachBond(fragment, *pos, colourLook && HideHydrogens(), [&](const DrawnBond& d) {
            // Outside colour mode every end gets code 8, element 8's colour; DrawGlowBond ignores
            // the codes, so only tubes show them.
            const int codeA = colourLook ? ObjectCode(obj, d.za) : 8, codeB = colourLook ? ObjectCode(obj, d.zb) : 8;
            const RDKit::Bond::BondDir dir = d.bond->getBondDir();
            const int type = dir == RDKit::Bond::BEGINWEDGE ? 5 : dir == RDKit::Bond::BEGINDASH ? 6 : 1;
            if (style == kWire)
                DrawGlowBond(d.a, d.b, codeA, codeB, type, d.hasReference, d.reference);
            else if (style == kSticks)
                DrawBondTube(d.a, d.b, codeA, codeB, d.hasReference, d.reference);
        });
        if (style == kWire) glEnd();
    }
    // The list ends with texturing off and GL_LINE polygon mode, the state the other lists return
    // to.
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glEndList();
}

int ScaffGenList(ScaffEntry* entry)
{
    // A null entry gives -1.
    if (!entry) {
        DEBUG_TRACE("ScaffGenList!\n");
        return -1;
    }
    // Without a context the existing list is returned unchanged.
    if (!GLContextCurrent()) return entry->list;
    MakeSphereLists(entry->mol);
    const GLuint list = glGenLists(1);
    DeleteDisplayList(entry->list);
    entry->list = int(list);
    glNewList(list, GL_COMPILE);
    // The line width is set inside the list and not reset there.
    glLineWidth(3);
    const RDGeom::POINT3D_VECT* pos = Positions(entry->mol);
    const int style = g_dOptions.molDrawStyle;
    if (pos && style == kSpheres) {
        DrawAtomSpheres(*entry->mol, *pos, nullptr);
    } else if (pos && (style == kWire || style == kSticks)) {
        // Carbons get code 1 (element 1's colour) in colour mode and their own colour otherwise.
        const int carbonCode = g_colorMode ? 1 : 6;
        const auto code = [carbonCode](int z) { return z == kCarbon ? carbonCode : z; };
        DrawCodedBonds(*entry->mol, *pos, style == kSticks, code, [](const DrawnBond&) {});
    }
    glEndList();
    return entry->list;
}

void ScaffCallList(int group)
{
    if (group < 0 || size_t(group) >= g_scaffoldLists.size()) return;
    const ScaffEntry* entry = g_scaffoldLists[size_t(group)];
    // A group out of range, an empty entry or a negative list draws nothing.
    if (entry && entry->list >= 0) glCallList(GLuint(entry->list));
}

void ScaffListDelete(ScaffEntry* entry)
{
    if (!entry) return;
    DeleteDisplayList(entry->list);
    // The entry owns its molecule; the pointer in g_scaffoldLists is not cleared here.
    delete entry->mol;
    delete entry;
}

// Draws the object at once, without a list, and always as wire whatever the style; carbons take
// all four components of carbon, alpha included.
void Pg_DrawColoredObject(int obj, const float carbon[4])
{
    if (obj < 0 || obj >= g_objCount) {
        DEBUG_TRACE("Pg_DrawColoredObject!\n");
        return;
    }
    glPushMatrix();
    const Quatf& q = g_objRotation[obj];
    // A rotation with a zero vector part is skipped.
    if (q.x != 0 || q.y != 0 || q.z != 0) {
        Mat4f r;
        q.ToMatrix(r);
        glMultMatrixf(r.m);
    }
    const Vec3f& s = g_objScale[obj];
    if (s != Vec3f(1, 1, 1)) glScalef(s.x, s.y, s.z);
    // Rotation, object scale and global zoom apply to labels and bonds alike.
    if (g_molZoom != 1) glScalef(g_molZoom, g_molZoom, g_molZoom);
    if (g_dOptions.showAtomNames) {
        GLStateEnable(GL_TEXTURE_2D);
        GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        // The label size follows the object's bond unit, 0.8 of it, or 0.8 without units.
        DrawAtomLabelsScaled(obj, g_bondUnit ? g_bondUnit[obj] * 0.8f : 0.8f);
    }
    GLStateDisable(GL_TEXTURE_2D);
    GLStateDisable(GL_LIGHTING);
    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLStateLineWidth(2);
    const RDKit::ROMol* mol = Molecule(obj);
    if (const RDGeom::POINT3D_VECT* pos = Positions(mol)) {
        WireBatch batch;
        ForEachBond(*mol, *pos, HideHydrogens(), [&](const DrawnBond& d) {
            float ca[4], cb[4];
            ElementColour(d.za, ca);
            ElementColour(d.zb, cb);
            if (d.za == kCarbon) std::copy(carbon, carbon + 4, ca);
            if (d.zb == kCarbon) std::copy(carbon, carbon + 4, cb);
            batch.Add(WireBondPrimitives(d.a, d.b, ca, cb, d.type, d.hasReference, d.reference));
        });
        batch.Emit();
    }
    GLStateDisable(GL_BLEND);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glPopMatrix();
}

// ---------------------------------------------------------------- markers and labels

void DrawAtomSelection(int obj)
{
    if (obj < 0 || obj >= g_objCount || !g_atomSelection) return;
    const ExplicitBitVect* bits = g_atomSelection[obj];
    const RDKit::ROMol* mol = Molecule(obj);
    const RDGeom::POINT3D_VECT* pos = Positions(mol);
    // Needs the object's selection bits, positions and at least one set bit.
    if (!bits || !pos || bits->getNumOnBits() == 0) return;
    GLStateDisable(GL_TEXTURE_2D);
    GLStateDisable(GL_BLEND);
    // Depth testing is off, so the orange points show over everything; depth testing and blending
    // are enabled afterwards, not restored.
    GLStateDisable(GL_DEPTH_TEST);
    GLStateDisable(GL_LIGHTING);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glPointSize(10);
    glColor4f(1, 0.5f, 0, 1);
    // The selection is refitted when the molecule changes; drawing never
    // reads past either.
    const unsigned n = std::min(unsigned(pos->size()), bits->getNumBits());
    glBegin(GL_POINTS);
    for (unsigned i = 0; i < n; ++i)
        if (bits->getBit(i)) glVertex3d((*pos)[i].x, (*pos)[i].y, (*pos)[i].z);
    glEnd();
    GLStateEnable(GL_DEPTH_TEST);
    GLStateEnable(GL_BLEND);
}

void DrawAtomLabels(int obj, float scale)
{
    if (obj < 0 || obj >= g_objCount) return;
    // The scale is used as given, with charges.
    DrawLabels(obj, scale, true);
}

void DrawAtomLabelsScaled(int obj, float scale)
{
    if (obj < 0 || obj >= g_objCount) return;
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_TEXTURE_2D);
    GLStateSave(GL_DEPTH_TEST);
    GLStateEnable(GL_DEPTH_TEST);
    GLStateEnable(GL_BLEND);
    // Blends with source factor one, for colours already multiplied by alpha.
    GLStateBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    float mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    // The length of the modelview's first column, e.g. 2 for a molecule drawn twice as large,
    // scales the labels back up; DrawLabels' facing matrix drops the modelview's scale, so the
    // text keeps its size against the molecule.
    DrawLabels(obj, scale * std::sqrt(mv[0] * mv[0] + mv[1] * mv[1] + mv[2] * mv[2]), false);
    GLStateDisable(GL_ALPHA_TEST);
    // Only the depth test is restored; the other states end at fixed values.
    GLStateRestore(GL_DEPTH_TEST);
    GLStateDisable(GL_TEXTURE_2D);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
}

// ---------------------------------------------------------------- plug-in start-up and regrouping

void Pg_GLInit()
{
    BuildBondTubeLists();
    // The offscreen buffer is square, with the image size as its side.
    FboInit(g_pgOptions.imageSize, g_pgOptions.imageSize);
    g_glowTexture = LoadTexture(QStringLiteral(":/Pg_Mol/0Data/bigsBW/lineGlow4old.png"));
}

void Pg_GroupingChanged(const QString& property)
{
    // Under a grouping other than the scaffold grouping every scaffold-highlight list is deleted
    // and the vector is emptied, so MolScaffGenList refuses every object until it is refilled.
    if (property != g_scaffoldGrouping && !g_molScaffoldLists.empty()) {
        for (int list : g_molScaffoldLists) DeleteDisplayList(list);
        g_molScaffoldLists.clear();
    }
    // Records whether the active grouping is the scaffold grouping.
    g_pgOptions.scaffoldsMatchGrouping = property == g_scaffoldGrouping;
}
