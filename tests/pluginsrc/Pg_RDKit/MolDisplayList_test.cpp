// Bond geometry of the wire drawing without GL: the drawing types, the plane
// normals, the primitives of double, triple, wedged and hashed bonds, the
// colour codes; and the guards of the list builders.
#include "MolDrawFixture.h"

#include <gmock/gmock.h>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "molspecific/PgDrawHooks.h"
#include "support/TestSupport.h"

using ::testing::HasSubstr;
using namespace moltest;

namespace {

// Two distinct end colours, so a test can tell which end of a primitive took which colour.
const float kA[4] = {1, 0, 0, 1};
const float kB[4] = {0, 0, 1, 1};

// The primitives of bond b of mol as the object lists make them.
BondPrimitives Primitives(const RDKit::ROMol& mol, const RDKit::Bond& b)
{
    const int type = BondDrawingType(b);
    const bool hasRef = type == 2 || type == 3;
    const int ia = int(b.getBeginAtomIdx()), ib = int(b.getEndAtomIdx());
    const Vec3f ref = hasRef ? BondPlaneNormal(mol, ia, ib, mol.getConformer().getPositions()) : Vec3f();
    return WireBondPrimitives(AtomPos(mol, unsigned(ia)), AtomPos(mol, unsigned(ib)), kA, kB, type, hasRef, ref);
}

// Returns the first bond that carries a direction, or null when no bond has one.
const RDKit::Bond* BondWithDir(const RDKit::ROMol& mol)
{
    for (const RDKit::Bond* b : mol.bonds())
        if (b->getBondDir() != RDKit::Bond::NONE) return b;
    return nullptr;
}

// An exact comparison, because the tests expect the colours passed in to come back unchanged.
bool SameColour(const float* a, const float* b) { return std::equal(a, a + 4, b); }

}  // namespace

TEST(BondGeometry, DoubleBondsOfATiltedBenzeneLieInTheRingPlane)
{
    MakeTable(1);
    RDKit::ROMol& mol = SetSmiles(0, "c1ccccc1", {false, true, false});
    // Tilting about x by 40 degrees takes the ring out of the xy plane, so an offset that merely
    // stays in xy would fail the in-plane check.
    TiltAboutX(mol, 40);
    // The ring's unit normal, taken from the cross product of the bonds from atom 0 to atoms 1 and
    // 2.
    const Vec3f n = (AtomPos(mol, 1) - AtomPos(mol, 0)).Cross(AtomPos(mol, 2) - AtomPos(mol, 0)) /
                    (AtomPos(mol, 1) - AtomPos(mol, 0)).Cross(AtomPos(mol, 2) - AtomPos(mol, 0)).Length();
    int doubles = 0;
    for (const RDKit::Bond* b : mol.bonds()) {
        const Vec3f a = AtomPos(mol, b->getBeginAtomIdx()), e = AtomPos(mol, b->getEndAtomIdx());
        const BondPrimitives p = Primitives(mol, *b);
        if (b->getBondType() == RDKit::Bond::SINGLE) {
            ASSERT_EQ(p.count, 1);
            EXPECT_TRUE(Near(p.prim[0].v[0].p, a) && Near(p.prim[0].v[1].p, e));
            continue;
        }
        ++doubles;
        ASSERT_EQ(p.count, 2);
        const float length = (a - e).Length();
        const Vec3f o0 = p.prim[0].v[0].p - a, o1 = p.prim[1].v[0].p - a;
        for (int k = 0; k < p.count; ++k) {
            const BondPrimitive& line = p.prim[k];
            EXPECT_EQ(line.kind, BondPrimitive::kLine);
            const Vec3f o = line.v[0].p - a;
            EXPECT_TRUE(Near(line.v[1].p - e, o)) << "parallel to the bond";
            // Each line of a double bond is offset by 6 percent of the bond length, perpendicular
            // to the bond and within the ring plane. A 1.4 bond gives an offset of 0.084.
            EXPECT_NEAR(o.Length(), 0.06f * length, 1e-4);
            EXPECT_NEAR(o.Dot(a - e), 0, 1e-4);
            EXPECT_NEAR(o.Dot(n), 0, 1e-4) << "in the ring plane";
            EXPECT_TRUE(SameColour(line.v[0].rgba, kA) && SameColour(line.v[1].rgba, kB));
        }
        EXPECT_TRUE(Near(o0, -o1)) << "one line either side, none on the axis";
    }
    EXPECT_EQ(doubles, 3);
}

TEST(BondGeometry, TripleBondsWedgesAndHashes)
{
    MakeTable(4);

    // A triple bond whose neighbours are in line: offsets of 0.1 in the xy plane.
    const RDKit::ROMol& butyne = SetSmiles(0, "CC#CC");
    const RDKit::Bond& triple = *butyne.getBondWithIdx(1);
    ASSERT_EQ(BondDrawingType(triple), 3);
    BondPrimitives p = Primitives(butyne, triple);
    ASSERT_EQ(p.count, 3);
    const Vec3f a = AtomPos(butyne, 1), b = AtomPos(butyne, 2);
    EXPECT_TRUE(Near(p.prim[0].v[0].p, a) && Near(p.prim[0].v[1].p, b)) << "the centre line";
    for (int k = 1; k < 3; ++k) {
        const Vec3f o = p.prim[k].v[0].p - a;
        // Triple-bond offsets are a fixed 0.1 and do not scale with length like the double-bond
        // offsets do.
        EXPECT_NEAR(o.Length(), 0.1f, 1e-5);
        EXPECT_NEAR(o.Dot(a - b), 0, 1e-5);
        EXPECT_NEAR(o.z, 0, 1e-6);
        EXPECT_TRUE(Near(p.prim[k].v[1].p - b, o));
    }
    EXPECT_TRUE(Near(p.prim[1].v[0].p - a, a - p.prim[2].v[0].p));

    // A single wedge: a filled triangle from A to B +- 0.1 Y, Y the in-plane perpendicular.
    const RDKit::ROMol& wedged = SetSmiles(1, "C[C@H](F)Cl", {false, false, true});
    const RDKit::Bond* w = BondWithDir(wedged);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->getBondDir(), RDKit::Bond::BEGINWEDGE);
    EXPECT_EQ(BondDrawingType(*w), 5);
    p = Primitives(wedged, *w);
    ASSERT_EQ(p.count, 1);
    EXPECT_EQ(p.prim[0].kind, BondPrimitive::kFilledTriangle);
    const Vec3f wa = AtomPos(wedged, w->getBeginAtomIdx()), wb = AtomPos(wedged, w->getEndAtomIdx());
    // The perpendicular in the xy plane, normalised, so the far corners of the wedge sit 0.1
    // either side of B.
    Vec3f y(-(wa - wb).y, (wa - wb).x, 0);
    y = y / y.Length();
    EXPECT_TRUE(Near(p.prim[0].v[0].p, wa));
    EXPECT_TRUE(Near(p.prim[0].v[1].p, wb + y * 0.1f));
    EXPECT_TRUE(Near(p.prim[0].v[2].p, wb - y * 0.1f));
    EXPECT_TRUE(SameColour(p.prim[0].v[0].rgba, kA) && SameColour(p.prim[0].v[2].rgba, kB));

    // A begin-wedge on a double bond is the hash of type 6; on a triple bond nothing.
    RDKit::ROMol& propene = SetSmiles(2, "C=CC");
    propene.getBondWithIdx(0)->setBondDir(RDKit::Bond::BEGINWEDGE);
    EXPECT_EQ(BondDrawingType(*propene.getBondWithIdx(0)), 6);
    p = Primitives(propene, *propene.getBondWithIdx(0));
    ASSERT_EQ(p.count, 1);
    // A hash is an unfilled triangle, unlike the filled wedge of type 5.
    EXPECT_EQ(p.prim[0].kind, BondPrimitive::kTriangle);
    propene.getBondWithIdx(0)->setBondDir(RDKit::Bond::BEGINDASH);
    // A dash on a double bond gives type 7, which draws nothing, as does a wedge on a triple bond
    // below.
    EXPECT_EQ(BondDrawingType(*propene.getBondWithIdx(0)), 7);
    EXPECT_EQ(Primitives(propene, *propene.getBondWithIdx(0)).count, 0);

    RDKit::ROMol& wedgedTriple = SetSmiles(3, "CC#CC");
    wedgedTriple.getBondWithIdx(1)->setBondDir(RDKit::Bond::BEGINWEDGE);
    EXPECT_EQ(BondDrawingType(*wedgedTriple.getBondWithIdx(1)), 7);
    EXPECT_EQ(Primitives(wedgedTriple, *wedgedTriple.getBondWithIdx(1)).count, 0);
}

TEST(BondGeometry, AnAromaticBondWithoutNeighboursTakesTheXAxisAsNormal)
{
    RDKit::RWMol mol;
    mol.addAtom(new RDKit::Atom(6), false, true);
    mol.addAtom(new RDKit::Atom(6), false, true);
    mol.addBond(0u, 1u, RDKit::Bond::AROMATIC);
    auto* conf = new RDKit::Conformer(2);
    conf->setAtomPos(0, RDGeom::Point3D(0, 0, 0));
    conf->setAtomPos(1, RDGeom::Point3D(0, 1.4, 0));
    mol.addConformer(conf, true);
    // With no neighbours to define a plane, the normal falls back to the x axis.
    EXPECT_TRUE(Near(BondPlaneNormal(mol, 0, 1, conf->getPositions()), Vec3f(1, 0, 0), 0));
    const BondPrimitives p = Primitives(mol, *mol.getBondWithIdx(0));
    ASSERT_EQ(p.count, 2);
    // X = D x (1, 0, 0): the two lines leave the xy plane along z.
    EXPECT_TRUE(Near(p.prim[0].v[0].p, Vec3f(0, 0, -0.084f)) || Near(p.prim[0].v[0].p, Vec3f(0, 0, 0.084f)));
    EXPECT_TRUE(Near(p.prim[0].v[0].p, -p.prim[1].v[0].p));

    // Zero-length bonds (coincident atoms of a bad record) draw nothing.
    EXPECT_EQ(WireBondPrimitives(Vec3f(1, 2, 3), Vec3f(1, 2, 3), kA, kB, 2, true, Vec3f(1, 0, 0)).count, 0);
}

TEST(BondGeometry, ColourCodes)
{
    MakeTable(1);
    auto* home = new ClusterClass(0, false);
    home->colour[0] = 0.25f;
    home->colour[1] = 0.5f;
    home->colour[2] = 0.75f;
    // The home colour's alpha is 0.5, yet case 0 expects alpha 1, so the code's output forces
    // alpha to 1.
    home->colour[3] = 0.5f;
    g_homeClusters = {home};
    g_homeClusterCount = 1;
    struct Case {
        int code;
        std::array<float, 4> rgba;
    };
    // A positive code is an element; zero or below picks the home group at minus the code, and
    // grey stands for a group that does not exist.
    const Case cases[] = {
        {8, {1, 0.05f, 0.05f, 1}},       // oxygen
        {1, {1, 1, 1, 1}},               // hydrogen: white carbons of objects without a home group
        {0, {0.25f, 0.5f, 0.75f, 1}},    // home group 0, alpha 1
        {-1, {0.5f, 0.5f, 0.5f, 1}},     // no home group 1
        {-700, {0.5f, 0.5f, 0.5f, 1}},   // far outside the registry
        {500, {0.07f, 0.5f, 0.7f, 1}},   // beyond the element table: the dummy colour
    };
    for (const Case& c : cases) {
        float out[4];
        BondCodeColour(c.code, out);
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(out[k], c.rgba[size_t(k)]) << c.code << " " << k;
    }
    ClusterDropHome();
}

TEST(MolDisplayListGuards, BadIndicesAndNullEntriesAreTracedAndChangeNothing)
{
    MakeTable(2);
    SetSmiles(0, "CCO");
    // Values 7 and 5 are markers: if a guarded call wrote to a slot, the checks below would see
    // the change.
    g_objList[0] = 7;
    g_molScaffoldLists = {5, -1};
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    struct Case {
        const char* text;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"MolGenList!", [&] { ObjGenList(g_objCount, grey); }},
        {"MolGenList!", [&] { ObjGenList(-1, grey); }},
        {"MolScaffGenList!", [&] { MolScaffGenList(g_objCount, *g_molStore[0], grey); }},
        {"Pg_DrawColoredObject!", [&] { Pg_DrawColoredObject(g_objCount, grey); }},
        {"ScaffGenList!", [&] { EXPECT_EQ(ScaffGenList(nullptr), -1); }},
    };
    // Each bad call must trace its function's name to stderr.
    for (const Case& c : cases) EXPECT_THAT(CapturedStderr(c.call).toStdString(), HasSubstr(c.text));
    EXPECT_EQ(g_objList[0], 7);
    EXPECT_EQ(g_objList[1], -1);
    EXPECT_EQ(g_molScaffoldLists, (std::vector<int>{5, -1}));
    // A null entry is deleted silently, without any trace.
    EXPECT_TRUE(CapturedStderr([] { ScaffListDelete(nullptr); }).isEmpty());
    // Sets the slots back to "no list" and clears the scaffold lists, so the marker values are not
    // taken as lists later.
    g_objList[0] = -1;
    g_molScaffoldLists.clear();
}
