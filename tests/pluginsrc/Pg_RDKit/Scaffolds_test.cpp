// The scaffold commands against RDKit's Python bindings: Murcko values and
// groups, the placed scaffolds, the members' alignment, which objects a run
// takes, "Stop", the MCS scaffolds and the keep-alive.  The highlights'
// display lists need GL: Scaffolds_gltest.cpp.
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <GraphMol/Depictor/RDDepictor.h>
#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/SmilesParse/SmartsWrite.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <GraphMol/Substruct/SubstructMatch.h>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "KeepAlive/KeepAlive.h"
#include "Object/ObjectProps.h"
#include "Pg_RDKit/MolDisplayList.h"
#include "Pg_RDKit/Perception.h"
#include "Pg_RDKit/Scaffolds.h"
#include "PropListClass/PropList.h"
#include "molspecific/PgHooks.h"
#include "molspecific/PgOptions.h"
#include "pluginsrc/Pg_RDKit/ChemSetFixture.h"
#include "sirelmain/ModalScript.h"
#include "support/JournalTestSupport.h"

using namespace chemtest;
using ::testing::HasSubstr;

namespace {

const QString kMurcko = QStringLiteral(" Murcko");

QList<QByteArray> RdkitRecords(const char* relative) { return SdRecords(RdkitDataPath(relative)); }
const char* const kBzr = "Projects/DbCLI/testData/bzr.sdf";
const char* const kCdk2 = "Contrib/Fastcluster/testdata/cdk2.sdf";
const char* const kEgfr = "Contrib/PBF/testData/egfr.sdf";

QJsonArray ScaffoldOracle(const QStringList& args)
{
    QByteArray out;
    QString error;
    if (!RunOracle("tests/pluginsrc/Pg_RDKit/scaffold_oracle.py", args, out, &error)) {
        ADD_FAILURE() << "oracle failed: " << error.toStdString();
        return QJsonArray();
    }
    return QJsonDocument::fromJson(out).array();
}

// An SD record of a SMILES with 2D coordinates.
QByteArray SmilesRecord(const std::string& smiles)
{
    std::unique_ptr<RDKit::RWMol> mol(RDKit::SmilesToMol(smiles));
    RDDepict::compute2DCoords(*mol);
    return QByteArray::fromStdString(RDKit::MolToMolBlock(*mol) + "$$$$\n");
}

std::vector<RDGeom::Point3D> Positions(int obj) { return g_molStore[size_t(obj)]->getConformer().getPositions(); }

QJsonArray PointsJson(const std::vector<RDGeom::Point3D>& points)
{
    QJsonArray out;
    for (const RDGeom::Point3D& p : points) out.append(QJsonArray{p.x, p.y, p.z});
    return out;
}

// The first match of the scaffold in the object's molecule as the commands
// look for it: (scaffold atom, member atom), in scaffold order.
RDKit::MatchVectType FirstMatch(int obj, const RDKit::ROMol& scaffold)
{
    RDKit::SubstructMatchParameters params;
    params.maxMatches = 1;
    params.useChirality = g_pgOptions.useChirality;
    const auto matches = RDKit::SubstructMatch(*g_molStore[size_t(obj)], scaffold, params);
    return matches.empty() ? RDKit::MatchVectType() : matches.front();
}

// One alignment step of the oracle: onto the scaffold with the match.
QJsonObject AlignStep(const RDKit::ROMol& scaffold, const RDKit::MatchVectType& match)
{
    QJsonArray map;
    for (const auto& pair : match) map.append(QJsonArray{pair.second, pair.first});
    return QJsonObject{{"ref", PointsJson(scaffold.getConformer().getPositions())}, {"map", map}};
}

QJsonObject AlignCase(int obj, const std::vector<RDGeom::Point3D>& before, const QJsonArray& steps)
{
    QJsonArray heavy;
    for (const RDKit::Atom* a : g_molStore[size_t(obj)]->atoms()) heavy.append(a->getAtomicNum() != 1);
    return QJsonObject{{"probe", PointsJson(before)}, {"heavy", heavy}, {"steps", steps}};
}

// Largest coordinate difference between the object and the oracle's answer.
double Deviation(int obj, const QJsonArray& expected)
{
    const std::vector<RDGeom::Point3D> got = Positions(obj);
    double worst = got.size() == size_t(expected.size()) ? 0 : 1e9;
    for (size_t i = 0; i < got.size() && int(i) < expected.size(); ++i) {
        const QJsonArray e = expected[int(i)].toArray();
        worst = std::max({worst, std::abs(got[i].x - e[0].toDouble()), std::abs(got[i].y - e[1].toDouble()),
                          std::abs(got[i].z - e[2].toDouble())});
    }
    return worst;
}

std::vector<int> LiveMembers(int group)
{
    std::vector<int> out;
    const ClusterClass* g = ClusterGroupAt(group);
    if (!g) return out;
    for (int obj : g->CollectObjects())
        if (!g_objDeleted[obj] && !g_objHidden[obj]) out.push_back(obj);
    return out;
}

// The objects whose " Murcko" the journal recorded since the mark, in order.
std::vector<int> MurckoRecords()
{
    std::vector<int> out;
    for (const QString& r : journaltest::JournalRecords())
        if (r.startsWith("OBJ_PROP  Murcko ")) out.push_back(r.split(' ')[3].toInt());
    return out;
}

class Scaffolds : public ChemSet {
protected:
    void SetUp() override
    {
        ChemSet::SetUp();
        g_cellWidth = 10;
        g_pgOptions.useChirality = false;
    }
    void TearDown() override
    {
        for (ScaffEntry* e : g_scaffoldLists) ScaffListDelete(e);
        g_scaffoldLists.clear();
        g_molScaffoldLists.clear();
        g_scaffoldGrouping.clear();
        ChemSet::TearDown();
    }
    int OpenRdkit(const char* relative)
    {
        const QString name = QString(relative).section('/', -1);
        return Open(name, RdkitRecords(relative));
    }
    // Groups of `size` objects in index order, by the property "Part".
    static void Parts(int size)
    {
        for (int obj = 0; obj < g_objCount; ++obj) g_objAttribs[size_t(obj)]["Part"] = QString::number(obj / size);
        ObjectRecluster("Part", 1);
    }
    int GroupNamed(const QString& name) const
    {
        for (int g = 0; g < g_clusterCount; ++g)
            if (const ClusterClass* c = ClusterGroupAt(g); c && c->memberCount >= 0 && c->shortName == name) return g;
        return -1;
    }
};

}  // namespace

TEST_F(Scaffolds, MurckoValuesAndGroupsAreRdkits)
{
    const struct {
        const char* file;
        int groups;
    } files[] = {{kBzr, 31}, {kCdk2, 39}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        const int n = OpenRdkit(f.file);
        ASSERT_GT(n, 40);
        Pg_MurckoGroups();
        const QJsonArray expected = ScaffoldOracle({"murcko", RdkitDataPath(f.file)});
        ASSERT_EQ(expected.size(), n);
        std::set<QString> values;
        for (int obj = 0; obj < n; ++obj) {
            EXPECT_EQ(ObjectGetAttrib(obj, kMurcko), expected[obj].toString()) << obj;
            values.insert(ObjectGetAttrib(obj, kMurcko));
        }
        EXPECT_EQ(int(values.size()), f.groups);
        std::set<QString> names;
        for (int g = 0; g < g_clusterCount; ++g) {
            const ClusterClass* c = ClusterGroupAt(g);
            if (!c || c->memberCount <= 0) continue;
            names.insert(c->shortName);
            // Every group's name parses: each has its placed scaffold.
            ASSERT_LT(size_t(g), g_scaffoldLists.size());
            EXPECT_NE(g_scaffoldLists[size_t(g)], nullptr) << c->shortName.toStdString();
        }
        EXPECT_EQ(names, values);
        EXPECT_EQ(g_groupByProperty, kMurcko);
        EXPECT_EQ(g_scaffoldGrouping, kMurcko);
        EXPECT_TRUE(g_pgOptions.scaffoldsBuilt);
        EXPECT_TRUE(g_propList.IsRegistered(kMurcko));
    }

    // Without rings the value is empty; that group's scaffold has no atom
    // and aligns nobody.
    Open("acyclic.sdf", {SmilesRecord("CCO"), SmilesRecord("CCCN"), SmilesRecord("c1ccccc1CC")});
    const std::vector<RDGeom::Point3D> before = Positions(0);
    Pg_MurckoGroups();
    EXPECT_EQ(ObjectGetAttrib(0, kMurcko), "");
    EXPECT_EQ(ObjectGetAttrib(1, kMurcko), "");
    EXPECT_EQ(ObjectGetAttrib(2, kMurcko), "c1ccccc1");
    const int empty = GroupNamed("");
    ASSERT_GE(empty, 0);
    ASSERT_NE(g_scaffoldLists[size_t(empty)], nullptr);
    EXPECT_EQ(g_scaffoldLists[size_t(empty)]->mol->getNumAtoms(), 0u);
    EXPECT_EQ(Positions(0)[0].x, before[0].x);
}

TEST_F(Scaffolds, PlacementPutsTheFarthestAtomOnMinusX)
{
    g_cellWidth = 7;
    std::unique_ptr<RDKit::RWMol> benzene(ScaffoldFromName("c1ccccc1"));
    ASSERT_TRUE(benzene);
    EXPECT_GT(ScaffoldPlace(*benzene), 0.0f);
    const RDKit::Conformer& conf = benzene->getConformer();
    RDGeom::Point3D centroid(0, 0, 0);
    int onAxis = 0;
    for (const RDGeom::Point3D& p : conf.getPositions()) {
        centroid += p;
        if (std::abs(p.x + 0.45 * 7) < 1e-5 && std::abs(p.y) < 1e-5 && std::abs(p.z) < 1e-5) ++onAxis;
        EXPECT_LE(p.length(), 0.45 * 7 + 1e-5);
    }
    EXPECT_EQ(onAxis, 1);
    EXPECT_LT((centroid / 6.0).length(), 1e-5);

    // Equal single-precision distances: the lowest index goes onto -x.
    RDKit::Conformer ties(3);
    ties.setAtomPos(0, RDGeom::Point3D(0, 2, 0));
    ties.setAtomPos(1, RDGeom::Point3D(2, 0, 0));
    ties.setAtomPos(2, RDGeom::Point3D(0, -2, 0));
    EXPECT_EQ(ScaffoldOrient(ties), 2.0f);
    EXPECT_NEAR(ties.getAtomPos(0).x, -0.45 * 7, 1e-6);
    EXPECT_NEAR(ties.getAtomPos(0).y, 0, 1e-6);
    EXPECT_NEAR(ties.getAtomPos(2).x, 0.45 * 7, 1e-6);

    // One atom: no direction, no size; every coordinate stays finite.
    std::unique_ptr<RDKit::RWMol> one(ScaffoldFromName("[#6]"));
    ASSERT_TRUE(one);
    EXPECT_EQ(ScaffoldPlace(*one), 0.0f);
    EXPECT_EQ(one->getConformer().getAtomPos(0).length(), 0.0);

    // Names: SMILES first, SMARTS otherwise, nothing for neither.
    EXPECT_EQ(std::unique_ptr<RDKit::RWMol>(ScaffoldFromName("[#6]~[#7]"))->getNumAtoms(), 2u);
    EXPECT_EQ(std::unique_ptr<RDKit::RWMol>(ScaffoldFromName(""))->getNumAtoms(), 0u);
    EXPECT_EQ(ScaffoldFromName("(("), nullptr);
}

TEST_F(Scaffolds, MembersAreAlignedAsRdkitAlignsThem)
{
    // Reading the names as SMARTS would miss these members: "[nH]" there
    // means exactly one hydrogen, and a substituted ring nitrogen has none.
    const struct {
        const char* file;
        int smartsMisses;
    } files[] = {{kBzr, 4}, {kCdk2, 8}, {kEgfr, 30}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        const int n = OpenRdkit(f.file);
        std::vector<std::vector<RDGeom::Point3D>> before(static_cast<size_t>(n));
        for (int obj = 0; obj < n; ++obj) {
            ASSERT_TRUE(ObjPerceive(obj));
            before[size_t(obj)] = Positions(obj);
        }
        Pg_MurckoGroups();

        QJsonArray cases;
        std::vector<int> aligned;
        int unmatched = 0, smartsMisses = 0;
        for (int g = 0; g < g_clusterCount; ++g) {
            if (size_t(g) >= g_scaffoldLists.size() || !g_scaffoldLists[size_t(g)]) continue;
            const RDKit::ROMol& scaffold = *g_scaffoldLists[size_t(g)]->mol;
            if (scaffold.getNumAtoms() == 0) continue;
            std::unique_ptr<RDKit::RWMol> smarts(RDKit::SmartsToMol(ClusterGroupAt(g)->shortName.toStdString()));
            for (int obj : LiveMembers(g)) {
                const RDKit::MatchVectType match = FirstMatch(obj, scaffold);
                if (match.empty()) {
                    ++unmatched;
                    continue;
                }
                RDKit::MatchVectType unused;
                if (!smarts || !RDKit::SubstructMatch(*g_molStore[size_t(obj)], *smarts, unused)) ++smartsMisses;
                cases.append(AlignCase(obj, before[size_t(obj)], QJsonArray{AlignStep(scaffold, match)}));
                aligned.push_back(obj);
                const float s = g_objScale[obj].x;
                EXPECT_TRUE(std::isfinite(s) && s > 0 && g_objScale[obj].y == s && g_objScale[obj].z == s) << obj;
            }
        }
        EXPECT_EQ(unmatched, 0);
        EXPECT_EQ(smartsMisses, f.smartsMisses);
        EXPECT_EQ(int(aligned.size()), n);

        QFile json(Path("align.json"));
        ASSERT_TRUE(json.open(QIODevice::WriteOnly));
        json.write(QJsonDocument(cases).toJson(QJsonDocument::Compact));
        json.close();
        const QJsonArray expected = ScaffoldOracle({"align", json.fileName()});
        ASSERT_EQ(expected.size(), int(aligned.size()));
        double worst = 0;
        for (size_t i = 0; i < aligned.size(); ++i) worst = std::max(worst, Deviation(aligned[i], expected[int(i)].toArray()));
        EXPECT_LT(worst, 1e-6);
    }

    // A scaffold found twice in a member: the first match is the one aligned.
    Open("twice.sdf", {SmilesRecord("c1ccccc1"), SmilesRecord("c1ccccc1-c1ccccc1")});
    Parts(2);
    Pg_McsAlignGroups();
    ASSERT_NE(g_scaffoldLists[0], nullptr);
    const RDKit::ROMol& ring = *g_scaffoldLists[0]->mol;
    RDKit::SubstructMatchParameters all;
    all.maxMatches = 100;
    const auto matches = RDKit::SubstructMatch(*g_molStore[1], ring, all);
    ASSERT_GE(matches.size(), 2u);
    // The fit is rigid and the scaffold is scaled to the cell, so the aligned
    // ring is the one whose centre sits on the scaffold's, the origin.
    auto offset = [&](const RDKit::MatchVectType& match) {
        const Vec3f c = g_objCentroid[1];
        RDGeom::Point3D sum(0, 0, 0);
        for (const auto& pair : match) sum += g_molStore[1]->getConformer().getAtomPos(unsigned(pair.second));
        return (sum / double(match.size()) + RDGeom::Point3D(c.x, c.y, c.z)).length();
    };
    EXPECT_LT(offset(matches.front()), 1e-3);
    for (size_t i = 1; i < matches.size(); ++i) {
        std::set<int> a, b;
        for (const auto& p : matches.front()) a.insert(p.second);
        for (const auto& p : matches[i]) b.insert(p.second);
        if (a != b) EXPECT_GT(offset(matches[i]), 1.0);
    }
}

TEST_F(Scaffolds, WhichObjectsARunTakes)
{
    QList<QByteArray> records = RdkitRecords(kBzr).mid(0, 12);
    const std::set<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    struct Case {
        const char* what;
        int selSet;
        std::vector<int> select;  // in this order
        std::vector<int> flagged; // all-sets mode: selected flags set directly
        std::vector<int> expected;
    } cases[] = {
        {"one set: its selection order", 1, {9, 2, 5}, {}, {9, 2, 5}},
        {"all sets: selected live objects by index", -1, {}, {7, 3, 10}, {3, 7}},  // 10 is hidden
        {"nothing selected: every live object", 0, {}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11}},  // 10 deleted
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(QString("part%1.sdf").arg(++run), records);
        journaltest::OpenJournal();
        g_curSelSet = c.selSet;
        for (int obj : c.select) ObjectSelect(obj);
        for (int obj : c.flagged) g_objSelected[obj] = 1;
        if (c.selSet == -1)
            g_objHidden[10] = 1;
        else
            g_objDeleted[10] = 1;
        journaltest::JournalMark();
        Pg_MurckoGroups();
        EXPECT_EQ(MurckoRecords(), c.expected);
        // Everyone is regrouped by the values there are.
        EXPECT_EQ(g_groupByProperty, kMurcko);
    }

    // Three chosen objects (the progress then updates at each) and one
    // without a molecule: the run goes on and says so once.
    Open("three.sdf", records);
    journaltest::OpenJournal();
    g_curSelSet = 0;
    for (int obj : {4, 6, 8}) ObjectSelect(obj);
    delete g_molStore[6];
    g_molStore[6] = nullptr;
    journaltest::JournalMark();
    const QString trace = CapturedStderr([] { Pg_MurckoGroups(); });
    EXPECT_EQ(MurckoRecords(), (std::vector<int>{4, 8}));
    EXPECT_THAT(trace.toStdString(), HasSubstr("Pg_MurckoGroups: 1 objects without a molecule"));

    // "Stop" at the second update (n / 5 = 2: at object 2): objects 0 and 1
    // are done, and the set is still regrouped and aligned.
    Open("stopped.sdf", records);
    journaltest::OpenJournal();
    g_curSelSet = 0;
    journaltest::JournalMark();
    ModalScript::QueueProgressStop(2);
    Pg_MurckoGroups();
    EXPECT_EQ(MurckoRecords(), (std::vector<int>{0, 1}));
    EXPECT_EQ(g_groupByProperty, kMurcko);
    const int group = GroupNamed(ObjectGetAttrib(0, kMurcko));
    ASSERT_GE(group, 0);
    EXPECT_NE(g_scaffoldLists[size_t(group)], nullptr);
    EXPECT_TRUE(g_pgOptions.scaffoldsBuilt);

    // A second run releases the first's scaffolds: one entry per group.
    Pg_MurckoGroups();
    int entries = 0;
    for (const ScaffEntry* e : g_scaffoldLists) entries += e ? 1 : 0;
    EXPECT_EQ(entries, ClusterCountedGroups());
}

TEST_F(Scaffolds, McsScaffoldsAndTheirEdgeCases)
{
    // Three groups of five bzr records: RDKit's own MCS.
    QList<QByteArray> bzr = RdkitRecords(kBzr);
    Open("mcs.sdf", bzr.mid(0, 15));
    Parts(5);
    Pg_McsAlignGroups();
    const QJsonArray expected = ScaffoldOracle({"mcs", Path("mcs.sdf"), "[[0,1,2,3,4],[5,6,7,8,9],[10,11,12,13,14]]"});
    ASSERT_EQ(expected.size(), 3);
    for (int part = 0; part < 3; ++part) {
        const int g = GroupNamed(QString::number(part));
        ASSERT_GE(g, 0);
        ASSERT_NE(g_scaffoldLists[size_t(g)], nullptr);
        EXPECT_EQ(RDKit::MolToSmarts(*g_scaffoldLists[size_t(g)]->mol),
                  expected[part].toArray()[1].toString().toStdString())
            << expected[part].toArray()[0].toString().toStdString();
        for (int obj : LiveMembers(g)) EXPECT_FALSE(FirstMatch(obj, *g_scaffoldLists[size_t(g)]->mol).empty());
    }
    EXPECT_TRUE(g_pgOptions.scaffoldsBuilt);

    // One live member (the other hidden): no entry, the member untouched;
    // nothing in common: an empty entry, nobody aligned.
    Open("small.sdf", {bzr[0], bzr[1], SmilesRecord("O"), SmilesRecord("N")});
    Parts(2);
    g_objHidden[1] = 1;
    g_objScale[0] = Vec3f(2, 2, 2);
    const std::vector<RDGeom::Point3D> lone = Positions(0), oxygen = Positions(2);
    Pg_McsAlignGroups();
    EXPECT_EQ(g_scaffoldLists[size_t(GroupNamed("0"))], nullptr);
    EXPECT_EQ(Positions(0)[3].x, lone[3].x);
    EXPECT_EQ(g_objScale[0], Vec3f(2, 2, 2));
    EXPECT_EQ(g_molScaffoldLists[0], -1);
    const ScaffEntry* none = g_scaffoldLists[size_t(GroupNamed("1"))];
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->mol->getNumAtoms(), 0u);
    EXPECT_EQ(Positions(2)[0].x, oxygen[0].x);

    // A one-atom scaffold: members highlighted but not fitted; all finite.
    Open("one.sdf", {SmilesRecord("C"), SmilesRecord("CO")});
    Parts(2);
    Pg_McsAlignGroups();
    ASSERT_NE(g_scaffoldLists[0], nullptr);
    EXPECT_EQ(g_scaffoldLists[0]->mol->getNumAtoms(), 1u);
    for (int obj = 0; obj < 2; ++obj) {
        for (const RDGeom::Point3D& p : Positions(obj))
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        EXPECT_TRUE(std::isfinite(g_objScale[obj].x));
    }
}

TEST_F(Scaffolds, AnObjectInASubGroupAndItsSuperGroupIsAlignedTwiceTheLastWins)
{
    QList<QByteArray> bzr = RdkitRecords(kBzr);
    Open("nested.sdf", bzr.mid(20, 6));
    for (int obj = 0; obj < 6; ++obj) {
        g_objAttribs[size_t(obj)]["All"] = "x";
        g_objAttribs[size_t(obj)]["Half"] = obj < 3 ? "a" : "b";
    }
    ObjectRecluster("All", 1);
    ASSERT_GT(ObjectSubRecluster(0, "Half", false), 0);
    std::vector<std::vector<RDGeom::Point3D>> before;
    for (int obj = 0; obj < 6; ++obj) before.push_back(Positions(obj));
    Pg_McsAlignGroups();

    // Per object the groups that hold it, by id: the oracle aligns in that order.
    QJsonArray cases;
    int twice = 0;
    for (int obj = 0; obj < 6; ++obj) {
        QJsonArray steps;
        std::unique_ptr<RDKit::RWMol> probe(new RDKit::RWMol(*g_molStore[size_t(obj)]));
        probe->getConformer().getPositions() = before[size_t(obj)];
        for (int g = 0; g < g_clusterCount; ++g) {
            const std::vector<int> members = LiveMembers(g);
            if (std::find(members.begin(), members.end(), obj) == members.end()) continue;
            if (size_t(g) >= g_scaffoldLists.size() || !g_scaffoldLists[size_t(g)]) continue;
            const RDKit::ROMol& scaffold = *g_scaffoldLists[size_t(g)]->mol;
            RDKit::SubstructMatchParameters params;
            params.maxMatches = 1;
            const auto matches = RDKit::SubstructMatch(*probe, scaffold, params);
            ASSERT_FALSE(matches.empty());
            steps.append(AlignStep(scaffold, matches.front()));
        }
        twice += steps.size() == 2 ? 1 : 0;
        cases.append(AlignCase(obj, before[size_t(obj)], steps));
    }
    EXPECT_EQ(twice, 6);
    QFile json(Path("nested.json"));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(QJsonDocument(cases).toJson(QJsonDocument::Compact));
    json.close();
    const QJsonArray expected = ScaffoldOracle({"align", json.fileName()});
    ASSERT_EQ(expected.size(), 6);
    for (int obj = 0; obj < 6; ++obj) EXPECT_LT(Deviation(obj, expected[obj].toArray()), 1e-6) << obj;
}

TEST_F(Scaffolds, McsAfterMurckoAndStops)
{
    QList<QByteArray> bzr = RdkitRecords(kBzr);
    // After "Murcko": new scaffolds, same values and grouping.
    Open("after.sdf", bzr.mid(0, 20));
    Pg_MurckoGroups();
    std::vector<QString> values;
    for (int obj = 0; obj < 20; ++obj) values.push_back(ObjectGetAttrib(obj, kMurcko));
    std::vector<std::string> murckoSmarts;
    for (const ScaffEntry* e : g_scaffoldLists) murckoSmarts.push_back(e ? RDKit::MolToSmarts(*e->mol) : std::string());
    const int groups = g_clusterCount;
    Pg_McsAlignGroups();
    EXPECT_EQ(g_groupByProperty, kMurcko);
    EXPECT_EQ(g_clusterCount, groups);
    for (int obj = 0; obj < 20; ++obj) EXPECT_EQ(ObjectGetAttrib(obj, kMurcko), values[size_t(obj)]);
    for (int g = 0; g < g_clusterCount; ++g) {
        if (LiveMembers(g).size() < 2) {
            EXPECT_EQ(g_scaffoldLists[size_t(g)], nullptr) << g;
            continue;
        }
        ASSERT_NE(g_scaffoldLists[size_t(g)], nullptr);
        // The Murcko scaffolds were aromatic; the search ran on the stored
        // Kekule forms.
        EXPECT_NE(RDKit::MolToSmarts(*g_scaffoldLists[size_t(g)]->mol), murckoSmarts[size_t(g)]) << g;
    }

    // "Stop" between groups (the clock stands still: one update per group):
    // group 0 done, the later ones untouched.
    g_keepAliveClock = [] { return uint32_t(1000); };
    Open("stop.sdf", bzr.mid(0, 15));
    Parts(5);
    const std::vector<RDGeom::Point3D> later = Positions(12);
    ModalScript::QueueProgressStop(2);
    Pg_McsAlignGroups();
    ASSERT_EQ(g_scaffoldLists.size(), 3u);
    EXPECT_NE(g_scaffoldLists[0], nullptr);
    EXPECT_EQ(g_scaffoldLists[1], nullptr);
    EXPECT_EQ(g_scaffoldLists[2], nullptr);
    EXPECT_EQ(Positions(12)[0].x, later[0].x);
    EXPECT_NE(g_objGroup[12], 0);
    EXPECT_TRUE(g_pgOptions.scaffoldsBuilt);

    // "Stop" during a search: 300 ms pass at every reading of the clock, so
    // the search's first progress check updates the dialog and finds "Stop".
    static uint32_t s_now;
    s_now = 0;
    g_keepAliveClock = [] { return s_now += 300; };
    Open("egfr.sdf", RdkitRecords(kEgfr).mid(0, 10));
    Parts(10);
    const std::vector<RDGeom::Point3D> member = Positions(3);
    ModalScript::QueueProgressStop(2);
    Pg_McsAlignGroups();
    EXPECT_GT(s_now, 300u);  // the search read the clock
    EXPECT_EQ(g_scaffoldLists[0], nullptr);
    EXPECT_EQ(Positions(3)[0].x, member[0].x);
}

TEST_F(Scaffolds, BothPassesOfMurckoKeepTheWindowAlive)
{
    // 250 ms at every reading of the clock: the object pass updates the
    // progress at every object (so the tenth update is at object 9), and the
    // group pass calls the keep-alive.
    static uint32_t s_now;
    static QStringList s_texts;
    s_now = 0;
    s_texts.clear();
    g_keepAliveClock = [] { return s_now += 250; };
    g_keepAliveHook = [](const char* text) { s_texts << text; };
    Open("alive.sdf", RdkitRecords(kBzr).mid(0, 40));
    journaltest::OpenJournal();
    journaltest::JournalMark();
    ModalScript::QueueProgressStop(10);
    Pg_MurckoGroups();
    EXPECT_EQ(MurckoRecords().size(), 9u);
    ASSERT_FALSE(s_texts.isEmpty());
    for (const QString& t : s_texts) EXPECT_TRUE(t.startsWith("scaffolds: group ")) << t.toStdString();
}
