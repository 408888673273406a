// Similarity search and grouping: the labels of both groupings on small
// hand-made fingerprints, the scans against a literal map-based reference
// (RDKit's TanimotoSimilarity, one ordered multimap per object) on real and
// tie-heavy fingerprints, the neighbour selection, the feature rows, and
// fingerprints that are missing or not ready.
#include <algorithm>
#include <map>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTextStream>

#include <DataStructs/BitOps.h>
#include <DataStructs/ExplicitBitVect.h>
#include <GraphMol/Fingerprints/Fingerprints.h>
#include <GraphMol/ROMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <RDGeneral/RDLog.h>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "KeepAlive/KeepAlive.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/Fingerprints.h"
#include "Pg_RDKit/Similarity.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "opengl/Picking.h"
#include "pluginsrc/Pg_RDKit/FingerprintFixture.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "support/JournalTestSupport.h"
#include "support/TestSupport.h"

namespace {

using Bits = std::vector<int>;
const QString kSim = QStringLiteral(" Similarity");
const QString kScore = QStringLiteral(" SimScore");

ExplicitBitVect* Fingerprint(const Bits& bits)
{
    auto* fp = new ExplicitBitVect(kFingerprintBits);
    for (int b : bits) fp->setBit(unsigned(b));
    return fp;
}

// A table of one object per entry; the objects listed in none have no
// fingerprint.  The fingerprints are ready and loaded.
void MakeSet(const std::vector<Bits>& fingerprints, const std::vector<int>& none = {})
{
    const int n = int(fingerprints.size());
    ObjectTableFree();
    g_objAttribs.assign(size_t(n), {});
    ObjectTableAlloc(n);
    g_objCount = n;
    FingerprintStoreClear(n);
    for (int i = 0; i < n; ++i)
        if (std::find(none.begin(), none.end(), i) == none.end()) g_fingerprints[size_t(i)] = Fingerprint(fingerprints[size_t(i)]);
    g_fingerprintsReady = true;
    g_fingerprintsLoaded = true;
    g_fingerprintsReload = false;
}

Bits Range(int first, int last)
{
    Bits out;
    for (int b = first; b <= last; ++b) out.push_back(b);
    return out;
}

QString Labels(int obj) { return ObjectGetAttrib(obj, kSim) + "/" + ObjectGetAttrib(obj, kScore); }

QStringList AllLabels()
{
    QStringList out;
    for (int obj = 0; obj < g_objCount; ++obj) out << Labels(obj);
    return out;
}

void EraseLabels()
{
    ObjectEraseAttribAll(kSim, false);
    ObjectEraseAttribAll(kScore, false);
}

std::vector<int> SelOrder() { return g_selOrder; }

// A regular group of the members, in slot order; its id.
int MakeGroup(const std::vector<int>& members, bool super = false)
{
    const int id = ClusterNew(super, false, false);
    ClusterClass* g = ClusterGroupAt(id);
    g->AddObjects(members);
    for (int obj : members) g_objGroup[obj] = id;
    return id;
}

// ---- the literal form: one ordered multimap per object, RDKit's Tanimoto.
namespace reference {

using Map = std::multimap<double, int>;

bool Has(int obj) { return obj >= 0 && size_t(obj) < g_fingerprints.size() && g_fingerprints[size_t(obj)]; }
double Sim(int a, int b) { return TanimotoSimilarity(*g_fingerprints[size_t(a)], *g_fingerprints[size_t(b)]); }

Map SimRange(int r, int start, int end)
{
    Map m;
    if (!Has(r)) return m;
    for (int i = start; i < end; ++i)
        if (Has(i)) m.emplace(Sim(r, i), i);
    return m;
}

Map SimList(int r, int start, const std::vector<int>& list)
{
    Map m;
    if (!Has(r)) return m;
    for (size_t p = size_t(start); p < list.size(); ++p)
        if (Has(list[p])) m.emplace(Sim(r, list[p]), list[p]);
    return m;
}

void SelectSimilar(int r)
{
    const Map m = SimRange(r, 0, g_objCount);
    int taken = 0;
    for (auto it = m.rbegin(); it != m.rend() && taken < 11; ++it, ++taken) ObjectSelect(it->second);
}

SimilarityList Nearest(int r, int count)
{
    const Map m = SimRange(r, 0, g_objCount);
    Map result;
    int taken = 0;
    for (auto it = m.rbegin(); it != m.rend() && taken < count; ++it, ++taken) result.emplace(it->first, it->second);
    return SimilarityList(result.begin(), result.end());
}

void Groups(float t)
{
    const float threshold = t / 100.0;
    ObjectSetAttrib(0, kSim, "0", true, true);
    ObjectSetAttrib(0, kScore, "100", true, true);
    for (int i = 1; i < g_objCount; ++i) {
        const Map m = SimRange(i, 0, i);
        bool joined = false;
        for (const auto& e : m)
            if (e.first > threshold) {
                ObjectSetAttrib(i, kSim, ObjectGetAttrib(e.second, kSim), true, true);
                ObjectSetAttrib(i, kScore, QString::number(e.first * 100), true, true);
                joined = true;
                break;
            }
        if (!joined) {
            ObjectSetAttrib(i, kSim, QString::number(i), true, true);
            ObjectSetAttrib(i, kScore, "100", true, true);
        }
    }
}

void SubGroups(int group, float t)
{
    const float threshold = t / 100.0;
    ClusterClass* g = ClusterGroupAt(group);
    g->Compact(true, true);
    std::vector<int> members;
    for (int slot = 0; slot <= g->lastSlot; ++slot)
        if (g->ObjectInSlot(slot) >= 0) members.push_back(g->ObjectInSlot(slot));
    std::vector<char> free(size_t(g_objCount), 1);
    for (size_t p = 0; p < members.size(); ++p) {
        const int v = members[p];
        const Map m = SimList(v, int(p) + 1, members);
        if (!free[size_t(v)]) continue;
        bool taken = false;
        for (const auto& e : m)
            if (e.second != v && e.first > threshold) {
                free[size_t(e.second)] = 0;
                ObjectSetAttrib(e.second, kSim, QString::number(v), true, true);
                ObjectSetAttrib(e.second, kScore, QString::number(e.first * 100), true, true);
                taken = true;
            }
        ObjectSetAttrib(v, kSim, taken ? QString::number(v) : QString(), true, true);
        ObjectSetAttrib(v, kScore, taken ? QString("100") : QString(), true, true);
    }
}

}  // namespace reference

// Fingerprints of the first records of Debian's NCI sample, with the
// parameters of the fingerprint file, made once.
const std::vector<std::string>& NciPickles(int count)
{
    static std::vector<std::string> pickles;
    if (!pickles.empty()) return pickles;
    boost::logging::disable_logs("rdApp.*");
    QFile file("/usr/share/RDKit/Data/NCI/first_5K.smi");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QTextStream in(&file);
    while (!in.atEnd() && int(pickles.size()) < count) {
        const QString smiles = in.readLine().section('\t', 0, 0);
        std::unique_ptr<RDKit::ROMol> mol;
        try {
            mol.reset(RDKit::SmilesToMol(smiles.toStdString()));
        } catch (...) {
        }
        if (!mol) continue;
        std::unique_ptr<ExplicitBitVect> fp(RDKit::RDKFingerprintMol(*mol, 1, 4, kFingerprintBits, 2, true, 0.0, 128, true, true));
        pickles.push_back(fp->toString());
    }
    boost::logging::enable_logs("rdApp.error");
    return pickles;
}

// The store as the fingerprint file, leaving out one slot.
void WriteFile(const fptest::DataDir& dir, int skipped = -1)
{
    QByteArray bytes;
    for (size_t i = 0; i < g_fingerprints.size(); ++i)
        if (int(i) != skipped) bytes += fptest::Record(int(i), g_fingerprints[i]->toString());
    dir.Write(bytes);
}

class Similarity : public ::testing::Test {
protected:
    void SetUp() override
    {
        journaltest::OpenJournal();
        ModalScript::ClearShown();
        ClusterDeleteAll();
        g_clusterCount = 0;
    }

    // The journal's bytes the action writes.
    static QByteArray Journalled(const std::function<void()>& act)
    {
        const int before = journaltest::JournalBytes().size();
        act();
        return journaltest::JournalBytes().mid(before);
    }
};

}  // namespace

// ---- the grouping over all objects

TEST_F(Similarity, TheThresholdIsPassedAboveItsSinglePrecisionValue)
{
    struct Case {
        Bits second;  // against bits 0-9
        float threshold;
        const char* labels;
    };
    const Case cases[] = {
            {Range(0, 6), 70, "0/70"},     // exactly 0.7 passes 70
            {Range(0, 4), 50, "1/100"},    // exactly 0.5 does not pass 50
            {Range(0, 4), 49.99f, "0/50"},
            {Range(0, 9), 100, "1/100"},   // identical: 1 is not above 1
            {Range(0, 9), 99.9f, "0/100"},
            {{}, -1, "0/0"},               // 0 passes a negative threshold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        MakeSet({Range(0, 9), c.second});
        Pg_SimilarityGroups(c.threshold);
        EXPECT_EQ(Labels(0), "0/100");
        EXPECT_EQ(Labels(1), c.labels);
    }
}

TEST_F(Similarity, EachObjectJoinsItsLeastSimilarPassingEarlierObject)
{
    MakeSet({Range(0, 14),                      // 0
             Range(0, 13),                      // 1: 14/15 with 0
             Range(0, 10),                      // 2: 11/15 with 0, 11/14 with 1: takes 0's label
             Range(100, 109),                   // 3: alone
             Range(100, 108),                   // 4: with 3
             Range(300, 309),                   // 5
             Range(305, 314),                   // 6: 5/15 with 5, alone at 60
             Range(300, 314),                   // 7: 10/15 with 5 and with 6: the lower index
             Range(0, 13),                      // 8: 1 with 1, 14/15 with 0, 11/14 with 2: 2's label, 0
             {}},                               // 9: no fingerprint: its own group
            {9});
    g_objDeleted[0] = 1;  // still labelled, and still a leader
    Pg_SimilarityGroups(60);
    EXPECT_EQ(AllLabels(), (QStringList{"0/100", "0/93.3333", "0/73.3333", "3/100", "3/90", "5/100", "6/100",
                                        "5/66.6667", "0/78.5714", "9/100"}));
    EXPECT_FALSE(g_fingerprintsReload);
}

TEST_F(Similarity, StopKeepsTheLabelsOfTheObjectsNotReached)
{
    std::vector<Bits> fps(25, Range(0, 9));
    MakeSet(fps);
    for (int obj = 0; obj < 25; ++obj) g_objAttribs[size_t(obj)][kSim] = "old";
    ModalScript::QueueProgressStop(2);  // the update at object 20
    Pg_SimilarityGroups(70);
    for (int obj = 0; obj < 25; ++obj) EXPECT_EQ(ObjectGetAttrib(obj, kSim), obj < 20 ? "0" : "old") << obj;
}

TEST_F(Similarity, TheThresholdPromptStartsTheGroupLayer)
{
    // 0 and 2 alike; 1 similar to both at 0.8, which passes 55 and not 82.5.
    struct Case {
        bool inGroup;
        bool answer;  // false: cancelled
        const char* text;
        QStringList groups;  // the regular groups holding objects afterwards
    };
    const Case cases[] = {
            {false, true, "55", {"0:0,1,2"}},
            {true, true, " 82.5 ", {"0:0,2", "G_Similarity_Singletons:1"}},
            {false, true, "seventy", {"G:0,1,2"}},
            {true, true, "", {"G:0,1,2"}},
            {false, false, "70", {"G:0,1,2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MakeSet({Range(0, 9), Range(0, 7), Range(0, 9)});
        ClusterDeleteAll();
        ClusterSelect = MakeGroup({0, 1, 2});
        ClusterGroupAt(ClusterSelect)->SetName("G", false);
        ModalScript::ClearShown();
        if (c.answer)
            ModalScript::QueueText(c.text);
        else
            ModalScript::QueueCancel();
        Pg_GroupBySimilarity(nullptr, c.inGroup);
        QStringList groups;
        for (int id = 0; id < g_clusterCount; ++id) {
            const ClusterClass* g = ClusterGroupAt(id);
            if (!g->isSuper && g->memberCount > 0) {
                QStringList members;
                for (int obj : g->CollectObjects()) members << QString::number(obj);
                groups << g->shortName + ":" + members.join(',');
            }
        }
        EXPECT_EQ(groups, c.groups);
        ASSERT_EQ(ModalScript::ShownLog().size(), 1);
        const ModalScript::Shown& shown = ModalScript::ShownLog()[0];
        EXPECT_EQ(shown.kind, ModalScript::Kind::Text);
        EXPECT_EQ(shown.title, "Please enter Threshold");
        EXPECT_EQ(shown.text, "Threshold %");
        EXPECT_EQ(shown.defaultText, "70");
    }
    ClusterSelect = -1;
}

// ---- the grouping inside one group

TEST_F(Similarity, InsideAGroupLeadersTakeTheLaterMembersAndLoneOnesGetEmptyLabels)
{
    MakeSet({Range(0, 9),     // 0: leads 2 (and 2 is taken again by 1)
             Range(10, 19),   // 1: free (0 with 0), takes 2 again
             Range(0, 19),    // 2: 1/2 with 0 and with 1
             Range(500, 509), // 3: lone
             {},              // 4: no fingerprint: lone
             Range(0, 9)},    // 5: outside the group
            {4});
    const int group = MakeGroup({0, 1, 2, 3, 4});
    for (int obj : {0, 1, 2, 3, 4}) g_objAttribs[size_t(obj)][kSim] = "old";
    SirelMain window;
    Pg_SubSimSearch(group, 40);
    EXPECT_EQ(AllLabels(), (QStringList{"0/100", "1/100", "1/50", "/", "/", "/"}));
    EXPECT_FALSE(g_objAttribs[5].contains(kSim));
    EXPECT_EQ(window.StatusLabel(0)->text(), "Create SubClusters");

    // A super group: the objects placed in it directly.
    EraseLabels();
    const int super = MakeGroup({0, 1, 2}, true);
    Pg_SubSimSearch(super, 40);
    EXPECT_EQ(AllLabels().mid(0, 4), (QStringList{"0/100", "1/100", "1/50", "/"}));
    EXPECT_FALSE(g_objAttribs[3].contains(kSim));
}

TEST_F(Similarity, BadGroupsOnlyWriteTheTraceLine)
{
    MakeSet({Range(0, 9), Range(0, 9)});
    const int regular = MakeGroup({0, 1});
    const int super = ClusterNew(true, false, false);
    for (int group : {-1, super, g_clusterCount, 1000}) {
        SCOPED_TRACE(group);
        const QByteArray records = Journalled([&] {
            EXPECT_EQ(CapturedStderr([&] { Pg_SubSimSearch(group, 70); }), "Pg_SubSimSearch:0:SubSimSearch!\n");
        });
        EXPECT_TRUE(records.isEmpty());
        EXPECT_TRUE(AllLabels().filter("100").isEmpty());
    }
    // Not ready: nothing, not even the status.
    g_fingerprintsReady = false;
    EXPECT_TRUE(Journalled([&] { Pg_SubSimSearch(regular, 70); }).isEmpty());
    EXPECT_EQ(Labels(1), "/");
}

// ---- against the literal form

TEST_F(Similarity, TheScansGiveTheLiteralResultsOnRealAndTieHeavyFingerprints)
{
    // 2,000 NCI fingerprints, then 400 drawn from 20 bit patterns (one of
    // them empty) with a few objects without one.
    const std::vector<std::string>& nci = NciPickles(2000);
    ASSERT_EQ(nci.size(), 2000u);
    std::mt19937 random(7);
    std::vector<Bits> patterns(20);
    for (size_t p = 1; p < patterns.size(); ++p)
        for (int k = 0, bits = int(random() % 40) + 1; k < bits; ++k) patterns[p].push_back(int(random() % 200));

    struct Set {
        const char* name;
        float threshold;
        int n;
    };
    for (const Set& set : {Set{"nci", 70, 2000}, Set{"ties", 50, 400}}) {
        SCOPED_TRACE(set.name);
        const bool ties = set.threshold == 50;
        std::vector<Bits> fps(size_t(set.n));
        std::vector<int> missing;
        if (ties)
            for (int i = 0; i < set.n; ++i) {
                fps[size_t(i)] = patterns[random() % patterns.size()];
                if (i % 37 == 5) missing.push_back(i);
            }
        MakeSet(fps, missing);
        if (!ties)
            for (int i = 0; i < set.n; ++i) {
                delete g_fingerprints[size_t(i)];
                g_fingerprints[size_t(i)] = new ExplicitBitVect(nci[size_t(i)]);
            }
        for (int i = 3; i < set.n; i += 97) g_objDeleted[i] = 1;
        for (int i = 7; i < set.n; i += 89) g_objHidden[i] = 1;

        // Packed Tanimoto is RDKit's on every pair, and the range lists are the maps.
        int differences = 0;
        for (int r = 0; r < set.n; r += ties ? 1 : 7) {
            const SimilarityList ours = FingerprintSimRange(r, 0, set.n);
            const reference::Map m = reference::SimRange(r, 0, set.n);
            if (SimilarityList(m.begin(), m.end()) != ours) ++differences;
        }
        EXPECT_EQ(differences, 0);

        // The grouping over all objects: labels and journal, byte for byte.
        UndoRecordingOff();
        const QByteArray literal = Journalled([&] { reference::Groups(set.threshold); });
        const QStringList literalLabels = AllLabels();
        EraseLabels();
        const QByteArray scanned = Journalled([&] { Pg_SimilarityGroups(set.threshold); });
        EXPECT_EQ(AllLabels(), literalLabels);
        EXPECT_TRUE(scanned == literal);
        EXPECT_EQ(journaltest::ParseRecords(scanned).filter("OBJ_PROP").size(), 2 * set.n);
        UndoRecordingRestore();

        // Inside three groups of the members in a shuffled slot order.
        std::vector<int> order(size_t(set.n));
        for (int i = 0; i < set.n; ++i) order[size_t(i)] = i;
        std::shuffle(order.begin(), order.end(), random);
        for (int part = 0; part < 3; ++part) {
            const int group = MakeGroup(std::vector<int>(order.begin() + part * set.n / 3,
                                                         order.begin() + (part + 1) * set.n / 3));
            EraseLabels();
            const QByteArray literalSub = Journalled([&] { reference::SubGroups(group, set.threshold); });
            const QStringList literalSubLabels = AllLabels();
            EraseLabels();
            const QByteArray scannedSub = Journalled([&] { Pg_SubSimSearch(group, set.threshold); });
            EXPECT_EQ(AllLabels(), literalSubLabels);
            EXPECT_TRUE(scannedSub == literalSub);
            EXPECT_GT(journaltest::ParseRecords(scannedSub).filter("OBJ_PROP").size(), set.n / 3);
        }

        // Neighbours: the selection order and the nearest lists.
        for (int r = 0; r < set.n; r += ties ? 13 : 101) {
            ObjectClearSelection();
            reference::SelectSimilar(r);
            const std::vector<int> literalOrder = SelOrder();
            ObjectClearSelection();
            Pg_SelectNeighbors(r, false);
            EXPECT_EQ(SelOrder(), literalOrder) << r;
            EXPECT_EQ(FingerprintNearest(r, 10), reference::Nearest(r, 10)) << r;
            EXPECT_EQ(FingerprintNearest(r, 100), reference::Nearest(r, 100)) << r;
        }
    }
}

// ---- neighbours

TEST_F(Similarity, NeighboursTakeElevenPlacesFromTheHighestIndexDown)
{
    // Sixteen identical fingerprints and a far one.
    std::vector<Bits> fps(16, Range(0, 9));
    fps.push_back(Range(0, 1));
    MakeSet(fps);
    g_objDeleted[13] = 1;
    g_objHidden[11] = 1;

    Pg_SelectNeighbors(0, false);
    // 15 .. 5 are the eleven; 13 and 11 use places unselected.
    EXPECT_EQ(SelOrder(), (std::vector<int>{15, 14, 12, 10, 9, 8, 7, 6, 5}));

    // A new search replaces the selection; append keeps it.
    Pg_SelectNeighbors(16, false);
    const std::vector<int> far = SelOrder();
    EXPECT_EQ(far.size(), 9u);
    EXPECT_EQ(far.front(), 16);
    ObjectClearSelection();
    ObjectSelect(2);
    Pg_SelectNeighbors(0, true);
    EXPECT_EQ(SelOrder().front(), 2);
    EXPECT_EQ(SelOrder().size(), 10u);

    // Outside the table: nothing, the selection stays.
    for (int obj : {-1, 17, 1000}) {
        Pg_SelectNeighbors(obj, false);
        EXPECT_EQ(SelOrder().size(), 10u);
    }

    // The nearest list: the multimap order, equal similarities highest index first.
    const SimilarityList nearest = FingerprintNearest(0, 3);
    EXPECT_EQ(nearest, (SimilarityList{{1.0, 15}, {1.0, 14}, {1.0, 13}}));
    EXPECT_TRUE(FingerprintNearest(0, 0).empty());
}

TEST_F(Similarity, FeatureRowsAreNormalisedColumnsAndSkipEmptySlots)
{
    // Column 0: one row of four set; column 1 set everywhere; column 2
    // nowhere.  The rows come from the file, as the store's always do.
    fptest::DataDir dir;
    MakeSet({{0, 1}, {1}, {5}, {1}, {1}}, {2});
    WriteFile(dir, 2);
    std::vector<float> rows;
    std::vector<int> indices;
    EXPECT_EQ(FingerprintFeatures(rows, indices, 2.0f), 1024);
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 3, 4}));
    ASSERT_EQ(rows.size(), 4u * 1024u);
    // m = 0.25, s = sqrt(0.1875): 2 x 0.75 / (1024 s), 2 x -0.25 / (1024 s).
    EXPECT_NEAR(rows[0], 0.00338291, 1e-8);
    EXPECT_NEAR(rows[1024], -0.00112764, 1e-8);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(rows[size_t(r) * 1024 + 1], 1.0f);
        EXPECT_EQ(rows[size_t(r) * 1024 + 2], 0.0f);
        EXPECT_EQ(rows[size_t(r) * 1024 + 5], 0.0f);  // set only in the empty slot
    }

    // 250 rows report twice (through the keep-alive hook, which shows the
    // text and keeps the window painted); not ready gives nothing.
    MakeSet(std::vector<Bits>(250, Bits{3}));
    WriteFile(dir);
    static QStringList s_reported;
    s_reported.clear();
    g_keepAliveHook = [](const char* text) { s_reported << text; };
    EXPECT_EQ(FingerprintFeatures(rows, indices, 1.0f), 1024);
    EXPECT_EQ(indices.size(), 250u);
    EXPECT_EQ(s_reported, (QStringList{"sample:100 radius:100", "sample:200 radius:200"}));
    g_fingerprintsReady = false;
    EXPECT_EQ(FingerprintFeatures(rows, indices, 1.0f), 0);
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(indices.empty());
}

// ---- missing fingerprints

TEST_F(Similarity, MissingFingerprintsAreNeverComparedAndNothingReadyDoesNothing)
{
    // A store shorter than the table, and a null slot.
    MakeSet({Range(0, 9), Range(0, 9), Range(0, 9), Range(0, 9)}, {1});
    ObjectTableFree();
    g_objAttribs.assign(6, {});
    ObjectTableAlloc(6);
    g_objCount = 6;
    Pg_SimilarityGroups(70);
    EXPECT_EQ(AllLabels(), (QStringList{"0/100", "1/100", "0/100", "0/100", "4/100", "5/100"}));
    Pg_SelectNeighbors(5, false);
    EXPECT_TRUE(SelOrder().empty());
    Pg_SelectNeighbors(3, false);
    EXPECT_EQ(SelOrder(), (std::vector<int>{3, 2, 0}));
    EXPECT_TRUE(FingerprintNearest(4, 10).empty());
    EXPECT_TRUE(FingerprintSimRange(5, 0, 6).empty());
    EXPECT_EQ(FingerprintSimList(0, 0, {5, 4, 3, 1}), (SimilarityList{{1.0, 3}}));
    const int group = MakeGroup({5, 3, 1, 0, 4});
    Pg_SubSimSearch(group, 70);
    EXPECT_EQ(AllLabels(), (QStringList{"3/100", "/", "0/100", "3/100", "/", "/"}));

    // Not ready: nothing is selected, labelled or listed.
    g_fingerprintsReady = false;
    EraseLabels();
    ObjectClearSelection();
    const QByteArray records = Journalled([] {
        Pg_SimilarityGroups(70);
        Pg_SelectNeighbors(0, true);
    });
    EXPECT_TRUE(records.isEmpty());
    EXPECT_TRUE(FingerprintNearest(0, 10).empty());

    // An empty set: nothing written.
    MakeSet({});
    EXPECT_TRUE(Journalled([] { Pg_SimilarityGroups(70); }).isEmpty());
}

TEST_F(Similarity, AStoreReadAgainIsComparedWithItsNewBits)
{
    fptest::DataDir dir;
    fptest::MakeMoleculeSet(3);
    auto file = [&dir](const std::vector<Bits>& fps) {
        QByteArray bytes;
        for (size_t i = 0; i < fps.size(); ++i) {
            std::unique_ptr<ExplicitBitVect> fp(Fingerprint(fps[i]));
            bytes += fptest::Record(int(i), fp->toString());
        }
        dir.Write(bytes);
        g_fingerprintsReady = true;
        g_fingerprintsReload = true;  // as the openers leave it
    };
    file({Range(0, 9), Range(0, 9), Range(50, 59)});
    Pg_SimilarityGroups(70);
    EXPECT_EQ(AllLabels(), (QStringList{"0/100", "0/100", "2/100"}));
    file({Range(0, 9), Range(50, 59), Range(50, 59)});
    Pg_SimilarityGroups(70);
    EXPECT_EQ(AllLabels(), (QStringList{"0/100", "1/100", "1/100"}));

    // A short file withdraws the readiness: the grouping stops before writing.
    file({Range(0, 9)});
    EraseLabels();
    EXPECT_TRUE(Journalled([] { Pg_SimilarityGroups(70); }).isEmpty());
    EXPECT_FALSE(g_fingerprintsReady);
}
