// The molecules' display lists replayed in feedback mode: what a compiled
// list holds, its colours in both looks, the hydrogen switch in every display
// mode, the sphere radii, the scaffold lists and their lifetimes, and real
// molecules from Debian's rdkit-data.
#include "MolDrawFixture.h"

#include <functional>
#include <map>

#include <GraphMol/PeriodicTable.h>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "molspecific/PgOptions.h"
#include "opengl/Sphere.h"
#include "support/GlFeedback.h"
#include "support/GlTestSupport.h"
#include "support/TestSupport.h"

using namespace moltest;

namespace {

const float kGrey[4] = {0.5f, 0.5f, 0.5f, 1};

// Compares all four channels, alpha included, with a tolerance of 1e-3, because colours read back
// from feedback are floats that may not match the expected values exactly.
bool ColourNear(const float* a, const float* b) {
    for (int k = 0; k < 4; ++k)
        if (std::abs(a[k] - b[k]) > 1e-3f) return false;
    return true;
}

// Real molecules from SD files are checked with this, so that no vertex of a drawn bond ends up
// NaN or infinite.
bool Finite(const Vec3f& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Each test gets its own GL context, the wire style with hydrogens hidden, and the colour look.
// Lighting is off, so feedback vertices carry the colour that was set rather than a lit one.
// Polygons are drawn as outlines.
class MolListGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a created and current context, every list call below would act on nothing, so
        // the test stops here.
        ASSERT_TRUE(gl.Created());
        ASSERT_TRUE(gl.Current());
        g_dOptions.molDrawStyle = 0;
        g_dOptions.hideHydrogens = 1;
        g_colorMode = true;
        BuildBondTubeLists();
        BuildGeodesicSphere();
        glDisable(GL_LIGHTING);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }
    // Clears the scaffold list slots and the object table that a test filled. The check on
    // gl.Error() then fails any test that left a GL error behind.
    void TearDown() override
    {
        g_molScaffoldLists.clear();
        ObjectTableFree();
        EXPECT_EQ(gl.Error(), 0u);
    }

    // Replays a compiled list in feedback mode between FbWorldView and FbWorldViewEnd. The tests
    // compare the vertex positions it returns directly with AtomPos, so they come back in the
    // molecule's own coordinates.
    static std::vector<FbPrimitive> Replay(int list)
    {
        FbWorldView();
        std::vector<FbPrimitive> out = GlFeedback([list] { glCallList(GLuint(list)); });
        FbWorldViewEnd();
        return out;
    }
    // Compiles the object's list with the given carbon colour into g_objList[obj] and then replays
    // it. Each call builds the list again, so a test can change the globals between calls.
    static std::vector<FbPrimitive> ObjectList(int obj, const float carbon[4] = kGrey)
    {
        ObjGenList(obj, carbon);
        return Replay(g_objList[obj]);
    }
    // Whether some vertex of the primitives lies at p.
    static bool Touches(const std::vector<FbPrimitive>& prims, const Vec3f& p, float tolerance = 1e-3f)
    {
        for (const FbPrimitive& prim : prims)
            for (const FbVertex& v : prim.v)
                if (Near(v.p, p, tolerance)) return true;
        return false;
    }

    // The context is a member, so it is created and destroyed with each test.
    GlTestContext gl;
};

// The line from a to b in the primitives, or null.
const FbPrimitive* FindLine(const std::vector<FbPrimitive>& prims, const Vec3f& a, const Vec3f& b)
{
    // Matches by direction: v[0] must be near a and v[1] near b, so a line drawn from b to a is
    // not found.
    for (const FbPrimitive& p : prims)
        if (p.kind == FbPrimitive::Line && Near(p.v[0].p, a) && Near(p.v[1].p, b)) return &p;
    return nullptr;
}

}  // namespace

// Builds the expected primitives of every bond with WireBondPrimitives and the same drawing type,
// normal and colour codes. Each expected line must appear in the feedback with both end colours,
// and each filled triangle as a three-vertex polygon.
TEST_F(MolListGl, TheObjectListHoldsTheBondPrimitives)
{
    MakeTable(1);
    const RDKit::ROMol& mol = SetSmiles(0, "C[C@H](F)C#Cc1ccccc1", {false, true, true});
    const std::vector<FbPrimitive> drawn = ObjectList(0);

    int lines = 0, wedges = 0;
    for (const RDKit::Bond* b : mol.bonds()) {
        const int type = BondDrawingType(*b);
        // Only drawing types 2 and 3 take a reference normal from BondPlaneNormal. Every other
        // type passes a zero vector that goes unused.
        const bool hasRef = type == 2 || type == 3;
        const int ia = int(b->getBeginAtomIdx()), ib = int(b->getEndAtomIdx());
        const Vec3f ref = hasRef ? BondPlaneNormal(mol, ia, ib, mol.getConformer().getPositions()) : Vec3f();
        // Colour look, no home group: carbon takes code 1.
        float ca[4], cb[4];
        const int za = b->getBeginAtom()->getAtomicNum(), zb = b->getEndAtom()->getAtomicNum();
        BondCodeColour(za == 6 ? 1 : za, ca);
        BondCodeColour(zb == 6 ? 1 : zb, cb);
        const BondPrimitives p =
            WireBondPrimitives(AtomPos(mol, unsigned(ia)), AtomPos(mol, unsigned(ib)), ca, cb, type, hasRef, ref);
        for (int k = 0; k < p.count; ++k) {
            const BondPrimitive& e = p.prim[k];
            if (e.kind == BondPrimitive::kLine) {
                ++lines;
                const FbPrimitive* found = FindLine(drawn, e.v[0].p, e.v[1].p);
                ASSERT_NE(found, nullptr) << "bond " << b->getIdx();
                EXPECT_TRUE(ColourNear(found->v[0].rgba, e.v[0].rgba) && ColourNear(found->v[1].rgba, e.v[1].rgba));
                continue;
            }
            ASSERT_EQ(e.kind, BondPrimitive::kFilledTriangle);
            ++wedges;
            bool found = false;
            for (const FbPrimitive& d : FbOfKind(drawn, FbPrimitive::Polygon))
                found |= d.v.size() == 3 && Near(d.v[0].p, e.v[0].p) && Near(d.v[1].p, e.v[1].p) &&
                         Near(d.v[2].p, e.v[2].p);
            EXPECT_TRUE(found) << "wedge of bond " << b->getIdx();
        }
    }
    EXPECT_EQ(wedges, 1);
    // Equal counts mean the list draws no line beyond the expected ones, not just that each
    // expected line is present.
    EXPECT_EQ(int(FbOfKind(drawn, FbPrimitive::Line).size()), lines);
    EXPECT_EQ(FbOfKind(drawn, FbPrimitive::Polygon).size(), 1u);
    EXPECT_EQ(lines, 15);  // 6 single bonds, one of them wedged; 3 double; 1 triple
}

TEST_F(MolListGl, CarbonTakesTheLooksColour)
{
    MakeTable(1);
    const RDKit::ROMol& mol = SetSmiles(0, "CO", {true, false, false});
    // One home group with a known colour, so that home group 0 has a colour to take and home group
    // 3 has none.
    auto* home = new ClusterClass(0, false);
    home->colour[0] = 0.25f;
    home->colour[1] = 0.5f;
    home->colour[2] = 0.75f;
    g_homeClusters = {home};
    g_homeClusterCount = 1;
    struct Case {
        bool colourLook;
        int homeGroup;
        std::array<float, 4> carbon;
    };
    const Case cases[] = {
        {true, -1, {1, 1, 1, 1}},           // white, and drawn while the hydrogen switch is on
        {true, 0, {0.25f, 0.5f, 0.75f, 1}},  // the home group's colour
        {true, 3, {0.5f, 0.5f, 0.5f, 1}},    // a home group that does not exist
        {false, 0, {0, 0, 0, 1}},            // black in the black-and-white look
    };
    for (const Case& c : cases) {
        g_colorMode = c.colourLook;
        g_objHomeGroup[0] = c.homeGroup;
        const std::vector<FbPrimitive> drawn = ObjectList(0);
        // Methanol with hydrogens has 6 atoms and 5 bonds; with the hydrogens hidden only the C-O
        // bond is left, so there is exactly one primitive.
        ASSERT_EQ(drawn.size(), 1u) << "only C-O with the hydrogens hidden";
        const FbPrimitive* co = FindLine(drawn, AtomPos(mol, 0), AtomPos(mol, 1));
        ASSERT_NE(co, nullptr);
        EXPECT_TRUE(ColourNear(co->v[0].rgba, c.carbon.data())) << c.colourLook << " " << c.homeGroup;
        const float oxygen[4] = {1, 0.05f, 0.05f, 1};
        EXPECT_TRUE(ColourNear(co->v[1].rgba, oxygen));
    }
    // Undoes the home-group setup above, so that the following tests start without home groups.
    ClusterDropHome();
}

TEST_F(MolListGl, TheHydrogenSwitchLeavesOutHydrogensInEveryMode)
{
    MakeTable(1);
    const RDKit::ROMol& mol = SetSmiles(0, "CO", {true, false, false});
    // C, O and four hydrogens, with bonds C-O, three C-H and one O-H: one heavy bond out of five,
    // and two heavy atoms out of six.
    ASSERT_EQ(mol.getNumAtoms(), 6u);
    ASSERT_EQ(mol.getNumBonds(), 5u);
    // Primitives per bond (wire, sticks) or per atom (spheres): all of them
    // with the switch off, the heavy part with it on.
    const struct {
        int style;
        size_t perItemOn, perItemOff;  // heavy items, all items
    } modes[] = {{0, 1, 5}, {5, 1, 5}, {1, 2, 6}};
    for (const auto& m : modes) {
        g_dOptions.molDrawStyle = m.style;
        g_dOptions.hideHydrogens = 0;
        const size_t all = ObjectList(0).size();
        g_dOptions.hideHydrogens = 1;
        const std::vector<FbPrimitive> heavy = ObjectList(0);
        ASSERT_GT(heavy.size(), 0u) << m.style;
        // A cross-multiplied ratio that does not depend on how many primitives an item takes. For
        // spheres of k primitives each, heavy is 2k and all is 6k, and 2k times 6 equals 6k times
        // 2.
        EXPECT_EQ(heavy.size() * m.perItemOff, all * m.perItemOn) << "mode " << m.style;
        if (m.style != 0) continue;
        // Only the wire mode is checked by position: no vertex may sit on hydrogens 2 to 5.
        for (unsigned h = 2; h < 6; ++h) EXPECT_FALSE(Touches(heavy, AtomPos(mol, h))) << h;
    }

    // The scaffold highlight: glow quads on every bond in the black-and-white
    // look, without the hydrogens' bonds in the colour look.
    g_dOptions.molDrawStyle = 0;
    g_molScaffoldLists.assign(1, -1);
    const float red[4] = {1, 0, 0, 1};
    for (const bool colourLook : {false, true}) {
        g_colorMode = colourLook;
        MolScaffGenList(0, mol, red);
        const std::vector<FbPrimitive> glow = Replay(g_molScaffoldLists[0]);
        for (const RDKit::Bond* b : mol.bonds()) {
            const Vec3f a = AtomPos(mol, b->getBeginAtomIdx()), e = AtomPos(mol, b->getEndAtomIdx());
            // The corner of a glow quad that the test looks for. For a at the origin and e at
            // (1,0,0), d is (-1,0,0) and the corner is (0.5,0,0)+(-0.6,0,0)+(0,-0.5,0), which is
            // (-0.1,-0.5,0).
            const Vec3f d = a - e, corner = (a + e) * 0.5f + d * 0.6f + Vec3f(-d.y, d.x, 0) * 0.5f;
            const bool toHydrogen = b->getBeginAtom()->getAtomicNum() == 1 || b->getEndAtom()->getAtomicNum() == 1;
            // In the black-and-white look every bond must have its corner; in the colour look only
            // the bonds without a hydrogen.
            EXPECT_EQ(Touches(glow, corner), !colourLook || !toHydrogen) << colourLook << " bond " << b->getIdx();
        }
    }
}

TEST_F(MolListGl, OtherModesDrawNothingAndSpheresTakeTheVanDerWaalsRadii)
{
    MakeTable(1);
    const RDKit::ROMol& mol = SetSmiles(0, "OCN");
    // Style 6 has no drawing of its own, yet ObjGenList still compiles an empty list, so
    // g_objList[0] names a valid list.
    g_dOptions.molDrawStyle = 6;
    EXPECT_TRUE(ObjectList(0).empty());
    EXPECT_TRUE(glIsList(GLuint(g_objList[0])));

    g_dOptions.molDrawStyle = 1;
    // A carbon colour unlike the oxygen and nitrogen colours, so each vertex can be assigned to
    // its atom by colour alone.
    const float carbon[4] = {0.2f, 0.6f, 0.3f, 1};
    const std::vector<FbPrimitive> spheres = ObjectList(0, carbon);
    // RDKit's van der Waals radii (Python RDKit 2022.09: O 1.55, C 1.7, N 1.6).
    const struct {
        unsigned atom;
        float radius;
        std::array<float, 4> colour;
    } atoms[] = {{0, 1.55f, {1, 0.05f, 0.05f, 1}}, {1, 1.7f, {0.2f, 0.6f, 0.3f, 1}}, {2, 1.6f, {0.05f, 0.05f, 1, 1}}};
    for (const auto& a : atoms) {
        int vertices = 0;
        for (const FbPrimitive& p : spheres)
            for (const FbVertex& v : p.v) {
                if (!ColourNear(v.rgba, a.colour.data())) continue;
                ++vertices;
                // Every vertex of an atom's colour must lie at that atom's van der Waals radius
                // within 2e-3. More than 100 of them show that the sphere was actually drawn.
                EXPECT_NEAR((v.p - AtomPos(mol, a.atom)).Length(), a.radius, 2e-3);
            }
        EXPECT_GT(vertices, 100) << a.atom;
    }
}

// The spheres mode calls one shared mesh per radius from each molecule's
// list: the lit picture is the one the mesh drawn at each atom gives, and a
// second molecule's list calls the same meshes.
TEST_F(MolListGl, SpheresCallSharedMeshesAndDrawTheSamePicture)
{
    MakeTable(2);
    const RDKit::ROMol& mol = SetSmiles(0, "OCN");
    SetSmiles(1, "CCO");
    g_dOptions.molDrawStyle = 1;
    const float carbon[4] = {0.2f, 0.6f, 0.3f, 1};
    ObjGenList(0, carbon);
    const RDKit::PeriodicTable* table = RDKit::PeriodicTable::getTable();
    // The same radius must give the same mesh for both molecules' lists, and a different radius
    // (oxygen's) a different mesh.
    const GLuint carbonMesh = SphereList(float(table->getRvdw(6)));
    ASSERT_NE(carbonMesh, 0u);
    ObjGenList(1, carbon);
    EXPECT_EQ(SphereList(float(table->getRvdw(6))), carbonMesh);
    EXPECT_NE(SphereList(float(table->getRvdw(8))), carbonMesh);

    // Draws filled, depth-tested and lit under an orthographic box of plus or minus 4, then
    // restores line mode, lighting off and both matrices. Both pictures are thus made under the
    // same state, and the fixture's state holds afterwards.
    const auto lit = [](const std::function<void()>& draw) {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(-4, 4, -4, 4, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        draw();
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_LIGHT0);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    };
    lit([] { glCallList(GLuint(g_objList[0])); });
    const std::vector<GlRgba> fromList = gl.ReadAll();
    lit([&] {
        for (const RDKit::Atom* atom : mol.atoms()) {
            const int z = atom->getAtomicNum();
            const float red[4] = {1, 0.05f, 0.05f, 1}, blue[4] = {0.05f, 0.05f, 1, 1};
            // The same colours the list uses: the carbon passed in, and the oxygen and nitrogen
            // element colours checked in the previous test.
            glColor4fv(z == 6 ? carbon : z == 8 ? red : blue);
            const Vec3f p = AtomPos(mol, atom->getIdx());
            DrawSphere(float(table->getRvdw(z)), p.x, p.y, p.z);
        }
    });
    const std::vector<GlRgba> atEachAtom = gl.ReadAll();
    ASSERT_EQ(fromList.size(), atEachAtom.size());
    int differing = 0, litPixels = 0;
    for (size_t k = 0; k < fromList.size(); ++k) {
        const GlRgba& a = fromList[k];
        const GlRgba& b = atEachAtom[k];
        litPixels += a.r + a.g + a.b > 0;
        // A pixel differs only when some channel is off by more than 1. The count of more than 500
        // lit pixels keeps an empty picture from passing as equal.
        differing += std::abs(a.r - b.r) > 1 || std::abs(a.g - b.g) > 1 || std::abs(a.b - b.b) > 1;
    }
    EXPECT_GT(litPixels, 500);
    EXPECT_EQ(differing, 0);
}

TEST_F(MolListGl, ScaffoldListsLiveUntilReplacedOrRegrouped)
{
    MakeTable(3);
    const RDKit::ROMol& mol = SetSmiles(0, "CCO");
    SetSmiles(2, "CN");
    const float red[4] = {1, 0, 0, 1};

    // A second highlight of the same object deletes the first.
    g_molScaffoldLists.assign(3, -1);
    MolScaffGenList(0, mol, red);
    const int first = g_molScaffoldLists[0];
    MolScaffGenList(0, mol, red);
    // Building the same object's highlight again deletes the earlier list.
    EXPECT_FALSE(glIsList(GLuint(first)));
    EXPECT_TRUE(glIsList(GLuint(g_molScaffoldLists[0])));
    MolScaffGenList(2, *g_molStore[2], red);
    const std::vector<int> lists = g_molScaffoldLists;

    // Regrouping by the scaffolds' property keeps them; any other drops them.
    g_scaffoldGrouping = "Murcko";
    // A grouping name equal to g_scaffoldGrouping sets scaffoldsMatchGrouping and keeps every
    // list.
    Pg_GroupingChanged("Murcko");
    EXPECT_TRUE(g_pgOptions.scaffoldsMatchGrouping);
    EXPECT_EQ(g_molScaffoldLists, lists);
    // Any other name clears the slots and deletes each list; slots that held -1 have nothing to
    // delete.
    Pg_GroupingChanged("Cluster");
    EXPECT_FALSE(g_pgOptions.scaffoldsMatchGrouping);
    EXPECT_TRUE(g_molScaffoldLists.empty());
    for (int list : lists) EXPECT_TRUE(list < 0 || !glIsList(GLuint(list))) << list;
    g_scaffoldGrouping.clear();

    // A group scaffold: carbon white in the colour look, the list replaced when rebuilt.
    auto* entry = new ScaffEntry;
    entry->mol = new RDKit::ROMol(mol);
    // ScaffGenList returns the list it stores in entry->list.
    const int built = ScaffGenList(entry);
    EXPECT_EQ(built, entry->list);
    const std::vector<FbPrimitive> drawn = Replay(built);
    ASSERT_EQ(drawn.size(), 2u);
    const float white[4] = {1, 1, 1, 1};
    EXPECT_TRUE(ColourNear(FindLine(drawn, AtomPos(mol, 0), AtomPos(mol, 1))->v[0].rgba, white));
    // A rebuild gets a new list and deletes the earlier one.
    EXPECT_NE(ScaffGenList(entry), built);
    EXPECT_FALSE(glIsList(GLuint(built)));

    // Only a group with an entry calls a list.
    g_scaffoldLists = {nullptr, entry};
    FbWorldView();
    for (int group : {-1, 0, 2, 1000})
        EXPECT_TRUE(GlFeedback([group] { ScaffCallList(group); }).empty()) << group;
    EXPECT_EQ(GlFeedback([] { ScaffCallList(1); }).size(), 2u);
    FbWorldViewEnd();

    // Deleting an entry deletes its list and molecule (the leak check sees the molecule).
    const int list = entry->list;
    g_scaffoldLists.clear();
    ScaffListDelete(entry);
    EXPECT_FALSE(glIsList(GLuint(list)));
}

TEST_F(MolListGl, RealMoleculesDrawEveryBondOnceAndFinite)
{
    // bzr: 3D without hydrogens; egfr: 3D with hydrogens, hidden by the switch.
    for (const char* file : {"Projects/DbCLI/testData/bzr.sdf", "Contrib/PBF/testData/egfr.sdf"}) {
        // OpenSd returns the number of records read. Over 100 shows that the file was found and
        // parsed.
        ASSERT_GT(OpenSd(RdkitDataPath(file)), 100) << file;
        for (int obj = 0; obj < g_objCount; ++obj) {
            const RDKit::ROMol& mol = *g_molStore[size_t(obj)];
            // Bonds to hydrogen count nothing because the switch hides them. The size check counts
            // every primitive, so bonds of any type other than 1 to 3 must add none.
            int expectedLines = 0;
            for (const RDKit::Bond* b : mol.bonds()) {
                if (b->getBeginAtom()->getAtomicNum() == 1 || b->getEndAtom()->getAtomicNum() == 1) continue;
                const int type = BondDrawingType(*b);
                expectedLines += type == 1 ? 1 : type == 2 ? 2 : type == 3 ? 3 : 0;
            }
            const std::vector<FbPrimitive> drawn = ObjectList(obj);
            ASSERT_EQ(int(drawn.size()), expectedLines) << file << " object " << obj;
            for (const FbPrimitive& p : drawn)
                for (const FbVertex& v : p.v) ASSERT_TRUE(Finite(v.p)) << file << " object " << obj;
        }
    }
}
