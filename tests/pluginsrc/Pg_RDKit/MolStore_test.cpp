// The molecule store and the per-object chemistry arrays: their life cycle
// with the object table, the atom selections and the per-object queries.
// Meant to run clean under AddressSanitizer and LeakSanitizer.
#include <functional>
#include <tuple>

#include <gtest/gtest.h>

#include <DataStructs/ExplicitBitVect.h>
#include <GraphMol/Conformer.h>
#include <GraphMol/RWMol.h>

#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "molspecific/PgHooks.h"

namespace {

using RDKit::Bond;

struct AtomAt {
    int z;
    double x, y, z3;
};

// An unsanitised molecule with one conformer.
RDKit::ROMol* MakeMol(const std::vector<AtomAt>& atoms, const std::vector<std::tuple<int, int, Bond::BondType>>& bonds,
                      bool is3D = false, const std::string& name = "m")
{
    auto* mol = new RDKit::RWMol;
    auto* conf = new RDKit::Conformer(unsigned(atoms.size()));
    for (size_t i = 0; i < atoms.size(); ++i) {
        mol->addAtom(new RDKit::Atom(atoms[i].z), false, true);
        conf->setAtomPos(unsigned(i), RDGeom::Point3D(atoms[i].x, atoms[i].y, atoms[i].z3));
    }
    for (const auto& b : bonds) mol->addBond(unsigned(std::get<0>(b)), unsigned(std::get<1>(b)), std::get<2>(b));
    conf->set3D(is3D);
    mol->addConformer(conf, true);
    mol->setProp(RDKit::common_properties::_Name, name);
    return mol;
}

RDKit::ROMol* Carbons(int n) { return MakeMol(std::vector<AtomAt>(size_t(n), {6, 0, 0, 0}), {}); }

// A table of n objects with molecules of 1 .. n carbons.
void MakeSet(int n)
{
    g_objAttribs.assign(size_t(n), {});
    ObjectTableAlloc(n);
    g_objCount = n;
    for (int i = 0; i < n; ++i) g_molStore[size_t(i)] = Carbons(i + 1);
}

class MolStore : public ::testing::Test {
protected:
    void TearDown() override
    {
        ObjectTableFree();
        g_objAttribs.clear();
        MolStoreClear(0);
    }
};

}  // namespace

TEST_F(MolStore, BondUnitOfTheFirstCarbonDoubleOrAromaticBond)
{
    const float benzeneSide = 1.4f;
    std::vector<AtomAt> benzene;
    for (int k = 0; k < 6; ++k)
        benzene.push_back({6, 1.4 * std::cos(k * M_PI / 3), 1.4 * std::sin(k * M_PI / 3), 0});
    std::vector<std::tuple<int, int, Bond::BondType>> kekule;
    for (int k = 0; k < 6; ++k) kekule.emplace_back(k, (k + 1) % 6, k % 2 ? Bond::DOUBLE : Bond::SINGLE);

    struct Case {
        const char* what;
        RDKit::ROMol* mol;
        float unit;
    };
    const Case cases[] = {
        {"no bonds", Carbons(1), 1.0f},
        {"separate ions", MakeMol({{11, 0, 0, 0}, {17, 3, 0, 0}}, {}), 1.0f},
        {"Kekule benzene, bonds of 1.4", MakeMol(benzene, kekule), benzeneSide / 1.4f},
        {"ethane, bond 0 is C-H",
         MakeMol({{6, 0, 0, 0}, {1, 1.09, 0, 0}, {6, -0.5, 1.43, 0}, {1, -1.5, 1.43, 0}},
                 {{0, 1, Bond::SINGLE}, {0, 2, Bond::SINGLE}, {2, 3, Bond::SINGLE}}),
         1.09f / 1.4f},
        {"C=O before C=C",
         MakeMol({{6, 0, 0, 0}, {8, 1.2, 0, 0}, {6, 0, 1.5, 0}, {6, 0, 2.84, 0}},
                 {{0, 1, Bond::DOUBLE}, {0, 2, Bond::SINGLE}, {2, 3, Bond::DOUBLE}}),
         1.34f / 1.4f},
        {"aromatic C:C", MakeMol({{7, 0, 0, 0}, {6, 1.47, 0, 0}, {6, 1.47, 1.39, 0}},
                                 {{0, 1, Bond::SINGLE}, {1, 2, Bond::AROMATIC}}),
         1.39f / 1.4f},
        {"chosen bond of length 0", MakeMol({{6, 1, 1, 1}, {6, 1, 1, 1}}, {{0, 1, Bond::DOUBLE}}), 1.0f},
    };
    const int n = int(std::size(cases));
    g_objAttribs.assign(size_t(n), {});
    ObjectTableAlloc(n);
    g_objCount = n;
    for (int i = 0; i < n; ++i) g_molStore[size_t(i)] = cases[i].mol;
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_NEAR(ObjBondUnit(i), cases[i].unit, 1e-6);
    }
    EXPECT_EQ(ObjBondUnit(-1), 1.0f);
    EXPECT_EQ(ObjBondUnit(n + 1), 1.0f);  // the empty last slot
}

TEST_F(MolStore, AllocationGivesFreshEntriesAndReplacesOldArrays)
{
    Pg_ObjectsAlloc(3);
    EXPECT_EQ(g_molStore.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        g_bondUnit[i] = 5.0f;
        g_stereoPerceived[i] = 1;
        g_aromPerceived[i] = 1;
        g_atomSelection[i] = new ExplicitBitVect(8);
    }
    // A first file is allocated twice; the second allocation frees the first.
    Pg_ObjectsAlloc(2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(g_bondUnit[i], 1.0f);
        EXPECT_EQ(g_atomSelection[i], nullptr);
        EXPECT_EQ(g_stereoPerceived[i], 0);
        EXPECT_EQ(g_aromPerceived[i], 0);
    }
    EXPECT_EQ(g_molStore.size(), 3u);

    // Growing from 0 rows: every entry is new.
    g_atomSelection[1] = new ExplicitBitVect(8);
    g_bondUnit[1] = 3.0f;
    g_objCount = 0;
    Pg_GrowObjects(5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_bondUnit[i], 1.0f);
        EXPECT_EQ(g_atomSelection[i], nullptr);
        EXPECT_EQ(g_stereoPerceived[i], 0);
        EXPECT_EQ(g_aromPerceived[i], 0);
    }
    EXPECT_EQ(g_molStore.size(), 6u);
    Pg_FreeObjects();
}

TEST_F(MolStore, GrowthKeepsTheObjectsThatExist)
{
    MakeSet(2);
    ObjAtomSelectionNew(0);
    ObjAtomSelectionNew(1);
    ExplicitBitVect* const kept = g_atomSelection[1];
    g_bondUnit[1] = 2.5f;
    g_stereoPerceived[1] = 1;
    g_aromPerceived[0] = 1;

    ObjectTableGrow(4);
    EXPECT_EQ(g_atomSelection[1], kept);
    EXPECT_EQ(g_bondUnit[1], 2.5f);
    EXPECT_EQ(g_stereoPerceived[1], 1);
    EXPECT_EQ(g_aromPerceived[0], 1);
    for (int i = 2; i < 4; ++i) {
        EXPECT_EQ(g_bondUnit[i], 1.0f);
        EXPECT_EQ(g_atomSelection[i], nullptr);
        EXPECT_EQ(g_stereoPerceived[i], 0);
    }
    EXPECT_EQ(g_molStore.size(), 5u);
    EXPECT_EQ(g_molStore[1]->getNumAtoms(), 2u);
}

TEST_F(MolStore, ResizeDropsSlotsWithoutDeletingAndClearDeletes)
{
    MakeSet(4);
    RDKit::ROMol* const kept[2] = {g_molStore[0], g_molStore[1]};
    RDKit::ROMol* const dropped[2] = {g_molStore[2], g_molStore[3]};

    MolStoreResize(2);
    ASSERT_EQ(g_molStore.size(), 2u);
    EXPECT_EQ(g_molStore[0], kept[0]);
    EXPECT_EQ(g_molStore[1], kept[1]);
    EXPECT_EQ(g_molStore[1]->getNumAtoms(), 2u);
    delete dropped[0];  // still alive: the store gave them up without deleting
    delete dropped[1];

    MolStoreResize(5);
    ASSERT_EQ(g_molStore.size(), 5u);
    EXPECT_EQ(g_molStore[0], kept[0]);
    for (size_t i = 2; i < 5; ++i) EXPECT_EQ(g_molStore[i], nullptr);

    MolStoreClear(3);
    EXPECT_EQ(g_molStore, std::vector<RDKit::ROMol*>(3, nullptr));
}

namespace {

// Counts the molecules alive, so a test sees which ones the store deleted.
struct CountedMol : RDKit::RWMol {
    static int alive;
    CountedMol() { ++alive; }
    ~CountedMol() override { --alive; }
};
int CountedMol::alive = 0;

}  // namespace

// The release of a table leaves its molecules in the store; the next
// allocation or growth keeps its rows and one slot more, and deletes the
// molecules of the slots it drops instead of losing them.
TEST_F(MolStore, AllocationAndGrowthDeleteTheMoleculesOfTheSlotsTheyDrop)
{
    struct Case {
        const char* what;
        int rows;                   // the table before, 0 none
        std::function<void()> act;  // with a store of 6 molecules
        size_t kept;
    };
    const Case cases[] = {
        {"allocation", 0, [] { ObjectTableAlloc(2); }, 3},
        {"growth", 2, [] { ObjectTableGrow(3); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.rows) MakeSet(c.rows);
        MolStoreClear(0);
        for (int i = 0; i < 6; ++i) g_molStore.push_back(new CountedMol);
        std::vector<RDKit::ROMol*> before(g_molStore.begin(), g_molStore.begin() + long(c.kept));
        ASSERT_EQ(CountedMol::alive, 6);

        c.act();

        EXPECT_EQ(g_molStore, before);
        EXPECT_EQ(CountedMol::alive, int(c.kept));
        ObjectTableFree();
        MolStoreClear(0);
        EXPECT_EQ(CountedMol::alive, 0);
    }
}

TEST_F(MolStore, FreeEmptiesTheArraysAndTheHooksStillAnswer)
{
    MakeSet(3);
    for (int i = 0; i < 3; ++i) ObjAtomSelectionNew(i);
    g_molScaffoldLists = {-1, -1, -1};
    g_objList[1] = 7;  // no GL context here: nothing to delete it in

    ObjectTableFree();

    EXPECT_TRUE(g_molScaffoldLists.empty());
    EXPECT_EQ(g_atomSelection, nullptr);
    EXPECT_EQ(g_stereoPerceived, nullptr);
    EXPECT_EQ(g_aromPerceived, nullptr);
    EXPECT_EQ(g_bondUnit, nullptr);
    ASSERT_EQ(g_molStore.size(), 4u);  // the openers empty the store, not the release
    EXPECT_EQ(g_molStore[2]->getNumAtoms(), 3u);

    g_dataDir = "/data/set/";
    EXPECT_EQ(Pg_HelpFileName(), "kestohelp.txt");
    EXPECT_EQ(Pg_DataParentDir(), "/data/set/../");
    EXPECT_EQ(Pg_FlipflopItem(3), -1);
    EXPECT_EQ(Pg_EventHook(nullptr), 0);
    EXPECT_EQ(Pg_LogObjectIndex(12), 12);
    EXPECT_EQ(Pg_ElementColor(8).size(), 1u);
    EXPECT_EQ(ObjBondUnit(0), 1.0f);  // queries need a table row only for the arrays
    ObjAtomSelectionClear(0);
}

TEST_F(MolStore, AtomSelectionsFollowTheMolecule)
{
    MakeSet(3);
    delete g_molStore[0];
    g_molStore[0] = MakeMol({{6, 0, 0, 0}, {1, 1, 0, 0}, {1, 0, 1, 0}}, {{0, 1, Bond::SINGLE}, {0, 2, Bond::SINGLE}});

    ObjAtomSelectionNew(0);
    ExplicitBitVect* bv = g_atomSelection[0];
    ASSERT_NE(bv, nullptr);
    EXPECT_EQ(bv->getNumBits(), 3u);  // hydrogens included
    EXPECT_EQ(bv->getNumOnBits(), 0u);
    bv->setBit(2);
    ObjAtomSelectionNew(0);  // one per object
    EXPECT_EQ(g_atomSelection[0], bv);
    EXPECT_TRUE(bv->getBit(2));
    ObjAtomSelectionClear(0);
    EXPECT_EQ(g_atomSelection[0], bv);
    EXPECT_FALSE(bv->getBit(2));
    EXPECT_EQ(bv->getNumOnBits(), 0u);

    // Same atom count after a replacement: the selection stays as it is.
    bv->setBit(1);
    delete g_molStore[0];
    g_molStore[0] = Carbons(3);
    EXPECT_FALSE(ObjAtomSelectionRefit(0));
    EXPECT_EQ(g_atomSelection[0], bv);
    EXPECT_TRUE(bv->getBit(1));

    // Hydrogens dropped: a fresh, cleared selection of the new size.
    delete g_molStore[0];
    g_molStore[0] = Carbons(1);
    EXPECT_TRUE(ObjAtomSelectionRefit(0));
    ASSERT_NE(g_atomSelection[0], nullptr);
    EXPECT_EQ(g_atomSelection[0]->getNumBits(), 1u);
    EXPECT_EQ(g_atomSelection[0]->getNumOnBits(), 0u);

    // No selection yet: one is made.
    EXPECT_TRUE(ObjAtomSelectionRefit(2));
    EXPECT_EQ(g_atomSelection[2]->getNumBits(), 3u);

    // Objects without a molecule or a row are left alone.
    ObjAtomSelectionNew(3);
    EXPECT_FALSE(ObjAtomSelectionRefit(-1));
    ObjAtomSelectionClear(1);
    ObjAtomSelectionClear(17);
    EXPECT_EQ(g_atomSelection[1], nullptr);
}

TEST_F(MolStore, Is3DAndNameComeFromTheMolecule)
{
    MakeSet(2);
    delete g_molStore[1];
    g_molStore[1] = MakeMol({{6, 0, 0, 1}}, {}, true, "M\xC3\xBCller");
    EXPECT_FALSE(ObjIs3D(0));
    EXPECT_TRUE(ObjIs3D(1));
    EXPECT_EQ(ObjMolName(1), QString::fromUtf8("M\xC3\xBCller"));
    EXPECT_EQ(ObjMolName(0), "m");
    EXPECT_FALSE(ObjIs3D(2));
    EXPECT_TRUE(ObjMolName(2).isEmpty());
}
