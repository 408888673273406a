// Substructure search: hits and alignments against RDKit's Python bindings,
// the fragment query, the search scope, the find-only flag of each command,
// the highlight bits, and queries that give nothing.
#include <cmath>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <DataStructs/ExplicitBitVect.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/Substruct/SubstructMatch.h>

#include "Object/ObjectSelection.h"
#include "Pg_RDKit/Perception.h"
#include "Pg_RDKit/SDReader.h"
#include "Pg_RDKit/SubstructSearch.h"
#include "molspecific/PgOptions.h"
#include "pluginsrc/Pg_RDKit/ChemSetFixture.h"
#include "tomove/Lasso.h"

using namespace chemtest;

namespace {

const int kQueryRecord = 40;  // 13 atoms, a part of many bzr records

bool Highlighted(int obj)
{
    const ExplicitBitVect* bits = g_atomSelection[obj];
    return bits && bits->getNumOnBits() > 0;
}

// RMSD of the matched atoms of the object (in file coordinates: the
// re-centring added back) to the query's atoms.
double MatchRmsd(int obj, const RDKit::ROMol& query)
{
    const RDKit::ROMol& mol = *g_molStore[size_t(obj)];
    RDKit::MatchVectType match;
    if (!RDKit::SubstructMatch(mol, query, match, true, g_pgOptions.useChirality)) return -1;
    const Vec3f c = g_objCentroid[obj];
    double sum = 0;
    for (const auto& pair : match) {
        const RDGeom::Point3D& q = query.getConformer().getAtomPos(unsigned(pair.first));
        const RDGeom::Point3D& p = mol.getConformer().getAtomPos(unsigned(pair.second));
        const double dx = p.x + c.x - q.x, dy = p.y + c.y - q.y, dz = p.z + c.z - q.z;
        sum += dx * dx + dy * dy + dz * dz;
    }
    return std::sqrt(sum / double(match.size()));
}

class SubstructSearch : public ChemSet {
protected:
    // The whole of bzr.sdf in two groups, with one object hidden.
    QString OpenBzr()
    {
        const QString path = File("bzr.sdf", Bzr());
        EXPECT_EQ(ObjectOpenFiles({path}), 163);
        TwoGroups(80);
        g_objHidden[kHidden] = 1;
        return path;
    }
    static constexpr int kHidden = kQueryRecord;
};

}  // namespace

TEST_F(SubstructSearch, MolBlockHitsAndAlignmentsAreRdkits)
{
    const QString path = OpenBzr();
    const std::string text = Bzr()[kQueryRecord].toStdString();
    const QString queryPath = File("query.sdf", {Bzr()[kQueryRecord]});
    std::unique_ptr<RDKit::ROMol> query(MolFromSDString(text));
    ASSERT_TRUE(query);

    struct Case {
        bool chirality, aromaticity;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << c.chirality << c.aromaticity);
        g_pgOptions.useChirality = c.chirality;
        g_pgOptions.useAromaticity = c.aromaticity;
        const QString perceive = c.chirality || c.aromaticity ? "1" : "0";
        const QJsonArray matches = Oracle({"match", path, queryPath, c.chirality ? "1" : "0", perceive});
        ASSERT_EQ(matches.size(), 163);
        std::vector<std::vector<double>> before;
        for (int obj = 0; obj < g_objCount; ++obj) {
            before.push_back(Coordinates(obj));
            g_objRotation[obj] = Quatf(0, 0, 1, 0);
        }

        g_opt.findOnly = true;
        int expectedHits = 0;
        const int hits = ObjFindFromMolBlock(text);
        for (int obj = 0; obj < g_objCount; ++obj) {
            const bool hit = matches[obj].toBool();
            expectedHits += hit;
            ASSERT_EQ(Highlighted(obj), hit) << obj;
            ASSERT_EQ(g_objSelected[obj] == 1, hit && obj != kHidden) << obj;
            ASSERT_EQ(Coordinates(obj), before[size_t(obj)]) << obj;
        }
        EXPECT_EQ(hits, expectedHits);
        if (perceive == "0") {
            // Perceived, the query's aromatic bonds match no unperceived molecule.
            EXPECT_TRUE(matches[kHidden].toBool());  // hidden objects are searched
            bool otherGroup = false;
            for (int obj = 80; obj < g_objCount; ++obj) otherGroup = otherGroup || matches[obj].toBool();
            EXPECT_TRUE(otherGroup);  // and every group
        }

        const QJsonArray aligned = Oracle({"align", path, queryPath, c.chirality ? "1" : "0", perceive});
        std::unique_ptr<RDKit::RWMol> perceived(new RDKit::RWMol(*query));
        if (perceive == "1") MolPerceiveFully(*perceived);
        EXPECT_EQ(ObjAlignFromMolBlock(text), hits);
        EXPECT_FALSE(g_opt.findOnly);
        int k = 0;
        for (int obj = 0; obj < g_objCount; ++obj) {
            SCOPED_TRACE(obj);
            if (!matches[obj].toBool()) {
                EXPECT_EQ(Coordinates(obj), before[size_t(obj)]);
                EXPECT_EQ(g_objRotation[obj], Quatf(0, 0, 1, 0));
                continue;
            }
            ASSERT_EQ(aligned[k].toArray()[0].toInt(), obj);
            EXPECT_NEAR(MatchRmsd(obj, *perceived), aligned[k++].toArray()[1].toDouble(), 1e-3);
            EXPECT_EQ(g_objRotation[obj], Quatf(1, 0, 0, 0));
        }
        // The next case starts from the file's coordinates.
        LogFileClose();
        OpenBzr();
    }
}

TEST_F(SubstructSearch, FragmentQueriesSearchTheLassoGroup)
{
    ASSERT_EQ(Open("ten.sdf", Bzr().mid(0, 10)), 10);
    TwoGroups(5);
    // The fragment: the first eight atoms of object 7, in the second group.
    g_atomSelObject = 7;
    for (unsigned atom = 0; atom < 8; ++atom) g_atomSelection[7]->setBit(atom);
    // Bits of an earlier search: on an object the clearing does not touch,
    // and on a selected one.
    g_atomSelection[1]->setBit(0);
    g_atomSelection[2]->setBit(0);
    ObjectSelect(2);
    std::vector<std::vector<double>> before;
    for (int obj = 0; obj < g_objCount; ++obj) {
        before.push_back(Coordinates(obj));
        g_objRotation[obj] = Quatf(0, 0, 1, 0);
    }

    g_opt.findOnly = true;
    const int hits = ObjFindFragment();
    EXPECT_GE(hits, 1);
    EXPECT_TRUE(g_objSelected[7]);
    for (int obj = 0; obj < 5; ++obj) EXPECT_FALSE(g_objSelected[obj]) << obj;
    EXPECT_TRUE(g_atomSelection[1]->getBit(0u));
    EXPECT_FALSE(Highlighted(2));
    for (int obj = 0; obj < g_objCount; ++obj) EXPECT_EQ(Coordinates(obj), before[size_t(obj)]) << obj;

    // Every group; aligning moves the hits alone and keeps their rotation.
    g_opt.searchAllGroups = true;
    g_opt.findOnly = false;
    const int allHits = ObjFindFragment();
    EXPECT_GT(allHits, hits);
    for (int obj = 0; obj < g_objCount; ++obj) {
        SCOPED_TRACE(obj);
        if (!g_objSelected[obj]) EXPECT_EQ(Coordinates(obj), before[size_t(obj)]);
        EXPECT_EQ(g_objRotation[obj], Quatf(0, 0, 1, 0));
    }
}

TEST_F(SubstructSearch, EachCommandSetsTheFindOnlyFlagItself)
{
    ASSERT_EQ(Open("five.sdf", Bzr().mid(0, 5)), 5);
    const std::string text = Bzr()[0].toStdString();
    const std::vector<double> before = Coordinates(0);

    // "Align Fragment" left the flag off: "Find clipboard content" finds only.
    g_opt.findOnly = false;
    EXPECT_EQ(Pg_FindFromClipboard(), 0);  // the clipboard is empty here
    EXPECT_TRUE(g_opt.findOnly);
    EXPECT_GE(ObjFindFromMolBlock(text), 1);
    EXPECT_EQ(Coordinates(0), before);

    // "Find Fragment" left it on: "Align From Clipboard" aligns.
    g_opt.findOnly = true;
    EXPECT_EQ(Pg_AlignFromClipboard(), 0);
    EXPECT_FALSE(g_opt.findOnly);
    g_opt.findOnly = true;
    EXPECT_GE(ObjAlignFromMolBlock(text), 1);
    EXPECT_FALSE(g_opt.findOnly);
    EXPECT_NE(Coordinates(0), before);
}

TEST_F(SubstructSearch, QueriesThatGiveNothingChangeNothing)
{
    ASSERT_EQ(Open("mixed.sdf", Bzr().mid(0, 3) + Refused()), 6);
    ObjectSelect(1);
    const std::vector<int> order = g_selOrder;
    const std::string refused = Refused()[1].toStdString();
    struct Case {
        const char* what;
        std::function<int()> search;
    };
    const Case cases[] = {
        {"no atom-selection object", [] { return ObjFindFragment(); }},
        {"no atom marked",
         [] {
             g_atomSelObject = 0;
             return ObjFindFragment();
         }},
        {"empty text", [] { return ObjAlignFromMolBlock(""); }},
        {"text without a record", [] { return ObjAlignFromMolBlock("no molecule here\n"); }},
        {"a query RDKit refuses",
         [&refused] {
             g_pgOptions.useChirality = true;
             return ObjAlignFromMolBlock(refused);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<double>> before;
        for (int obj = 0; obj < g_objCount; ++obj) before.push_back(Coordinates(obj));
        CapturedStderr([&c] { EXPECT_EQ(c.search(), 0); });
        EXPECT_EQ(g_selOrder, order);
        EXPECT_TRUE(g_objSelected[1]);
        for (int obj = 0; obj < g_objCount; ++obj) EXPECT_EQ(Coordinates(obj), before[size_t(obj)]);
    }
    // Unperceived, the refused record is a query like any other; as a
    // searched object it is no hit, and the others go on.
    g_pgOptions.useChirality = false;
    g_pgOptions.useAromaticity = false;
    g_opt.findOnly = true;
    EXPECT_EQ(ObjFindFromMolBlock(refused), 1);
    EXPECT_TRUE(g_objSelected[4]);
    g_opt.findOnly = false;
    EXPECT_GE(ObjFindFromMolBlock(Bzr()[0].toStdString()), 1);
}
