// Regrouping by similarity and by substring: the whole-set grouping on real
// molecules with their own fingerprints (through the main window's command),
// the split of one group on hand-made fingerprints, and the substring cuts.
#include <algorithm>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUndoGroup>
#include <QUndoStack>

#include <DataStructs/ExplicitBitVect.h>

#include "Cluster/ClusterPacking.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectGroups.h"
#include "Object/ObjectProps.h"
#include "Pg_RDKit/Fingerprints.h"
#include "Pg_RDKit/MolStore.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/MainForm.h"
#include "sirelmain/SirelMain.h"
#include "src/Object/ObjectGroupFixture.h"
#include "pluginsrc/Pg_RDKit/FingerprintFixture.h"
#include "support/SdTestSupport.h"
#include "support/SettingsTestSupport.h"
#include "support/TestSupport.h"
#include "support/TreeProbe.h"

using namespace clustertest;
using objtest::Popups;

namespace {

const QString kSim = QStringLiteral(" Similarity");

class ClusterRegrouping : public objtest::Test {
protected:
    void SetUp() override
    {
        objtest::Test::SetUp();
        // Animation stays on so a regrouping queues the flights that ExpectOneFlightEach inspects.
        g_dOptions.noAnim = false;
        // The popup counter is saved here and restored in TearDown, since the commands under test
        // open and close popups.
        m_popupOpen = g_popupOpen;
    }
    void TearDown() override
    {
        g_popupOpen = m_popupOpen;
        m_window.reset();
        settingstest::ClearStore();
        FingerprintStoreClear(0);
        g_fingerprintsLoaded = g_fingerprintsReload = false;
        MolStoreClear(0);
        objtest::Test::TearDown();
    }

    // The SD file as the set, every object in one group, each with the
    // fingerprint the program computes for it.
    void OpenReal(const QString& path)
    {
        Start(0);
        ASSERT_GT(ReadSdIntoTable(path), 0);
        // The group count is zeroed first, so the recluster by "none" builds the single group from
        // scratch rather than on top of earlier groups.
        g_clusterCount = 0;
        ObjectRecluster(QStringLiteral("none"), 1);
        ASSERT_TRUE(fptest::ComputeEveryFingerprint(m_dir.path() + "/FingerPrints.Rfp"));
        // Everything before this mark is setup; Records() afterwards shows only what the test's
        // own commands write.
        Mark();
    }

    // Objects with hand-made fingerprints (bit lists), none in a group.
    void MakeSet(const std::vector<std::vector<int>>& bits)
    {
        const int n = int(bits.size());
        Start(n);
        FingerprintStoreClear(n);
        for (int i = 0; i < n; ++i) {
            // Only the listed bits are set, so equal lists give equal fingerprints and disjoint
            // lists share no bit.
            auto* fp = new ExplicitBitVect(kFingerprintBits);
            for (int b : bits[size_t(i)]) fp->setBit(unsigned(b));
            g_fingerprints[size_t(i)] = fp;
        }
        // Ready and loaded both true let the similarity commands run; the refusal test turns ready
        // off afterwards to see them stop.
        g_fingerprintsReady = g_fingerprintsLoaded = true;
        g_fingerprintsReload = false;
    }

    QWidget* Central() const { return m_window->Form().centralWidget; }

    // Maps each object that is neither deleted nor hidden to the corner of its current cell, i.e.
    // where its flight should start.
    static std::map<int, Vec3f> Corners()
    {
        std::map<int, Vec3f> out;
        for (int obj = 0; obj < g_objCount; ++obj)
            if (!g_objDeleted[obj] && !g_objHidden[obj])
                out[obj] = objgroups::CellCorner(objgroups::HoldingGroup(obj), obj);
        return out;
    }

    // Every running group animation ends, as the next frames would end it.
    static void Settle()
    {
        for (int id = 0; id < g_clusterCount; ++id) G(id)->AnimateStop();
    }

    // The queued flights: each object once, from its old corner to its cell.
    static void ExpectOneFlightEach(const std::map<int, Vec3f>& from)
    {
        std::map<int, int> flights;
        // Counts how many times each object sits in the animation queue; an object queued twice
        // would show 2.
        for (int obj : *g_animQueue) ++flights[obj];
        EXPECT_EQ(flights.size(), from.size());
        for (const auto& f : from) {
            SCOPED_TRACE(f.first);
            EXPECT_EQ(flights[f.first], 1);
            const std::vector<Vec3f>& path = g_objAnimPath[f.first];
            ASSERT_FALSE(path.empty());
            // The arc's first step lies on the plane: x and y are the corner's.
            EXPECT_NEAR(path.front().x, f.second.x, 1e-3);
            EXPECT_NEAR(path.front().y, f.second.y, 1e-3);
            // The last step of the arc is at index g_objAnimEnd - 1, and its x and y must be the
            // object's new cell corner.
            const Vec3f end = path[size_t(g_objAnimEnd[f.first] - 1)];
            const Vec3f cell = objgroups::CellCorner(objgroups::HoldingGroup(f.first), f.first);
            EXPECT_NEAR(end.x, cell.x, 1e-3);
            EXPECT_NEAR(end.y, cell.y, 1e-3);
        }
    }

    QScopedPointer<SirelMain> m_window;
    QTemporaryDir m_dir;
    int m_popupOpen = 0;
};

// Returns the first group with this short name whose member count is not negative, or -1 when none
// matches.
int GroupNamed(const QString& name)
{
    for (int id = 0; id < g_clusterCount; ++id)
        if (G(id)->memberCount >= 0 && G(id)->shortName == name) return id;
    return -1;
}

std::set<int> Members(const ClusterClass* g)
{
    std::set<int> out;
    for (int obj : g->CollectObjects()) out.insert(obj);
    return out;
}

// A group's area on the plane: its content box plus its title box when there is one, both moved by
// the group's position.
Box3f Footprint(const ClusterClass* g)
{
    Box3f b = g->contentBox.Translated(g->position);
    if (!g->titleBox.IsEmpty()) BoxUnion(b, g->titleBox.Translated(g->position));
    return b;
}

bool Overlap(const Box3f& a, const Box3f& b)
{
    // Boxes must overlap by more than 1e-3 on both axes, so two groups sharing an edge do not
    // count as overlapping.
    const float e = 1e-3f;
    return a.minX < b.maxX - e && b.minX < a.maxX - e && a.minY < b.maxY - e && b.minY < a.maxY - e;
}

TEST_F(ClusterRegrouping, SimilarityGroupsOfRealMoleculesThroughTheCommand)
{
    m_window.reset(new SirelMain);
    OpenReal(RdkitDataPath("Contrib/Fastcluster/testdata/cdk2.sdf"));
    ASSERT_EQ(g_objCount, 47);
    // A selection must not travel with a lone object into "-1".
    for (int obj = 0; obj < g_objCount; obj += 3) ObjectSelect(obj);
    const std::map<int, Vec3f> before = Corners();
    ASSERT_FALSE(Central()->isHidden());
    bool paused = false, hidden = false, recording = false;
    // The labels as the plug-in wrote them: the moves into "-1" rename them.
    QStringList labels;
    TreeProbe tree;
    tree.Open();
    // Runs at each tree rebuild: the labels are captured only at the first one, and the popup,
    // hidden and undo states are taken as they stand during the rebuild.
    tree.onRebuild = [&] {
        if (labels.isEmpty())
            for (int obj = 0; obj < g_objCount; ++obj) labels << ObjectGetAttrib(obj, kSim);
        paused = g_popupOpen == 1;
        hidden = Central()->isHidden();
        recording = g_undoRecording;
    };
    // The queued text answers the command's threshold prompt with 70, the same value the direct
    // calls use.
    ModalScript::QueueText("70");
    m_window->RunCommand(39);
    // During the rebuild exactly one popup was open and the central widget hidden; the checks
    // below show both are undone afterwards.
    EXPECT_TRUE(paused && hidden);
    // The run is one undo step, as its resume makes it.
    EXPECT_TRUE(recording);
    ASSERT_NE(g_undoGroup->activeStack(), nullptr);
    EXPECT_EQ(g_undoGroup->activeStack()->undoText(), "similarity");
    EXPECT_EQ(g_popupOpen, 0);
    EXPECT_FALSE(Central()->isHidden());
    EXPECT_EQ(g_camera.fitRequest, 1);

    // Labels with two or more objects are groups; the others are in "-1".
    std::map<QString, std::set<int>> byLabel;
    ASSERT_EQ(labels.size(), g_objCount);
    // Objects are grouped by label; a label held by one object only marks a lone object, which
    // must end in "-1".
    for (int obj = 0; obj < g_objCount; ++obj) byLabel[labels[obj]].insert(obj);
    std::set<int> lone;
    for (const auto& l : byLabel)
        if (l.second.size() == 1) lone.insert(*l.second.begin());
    const int singles = GroupNamed("-1");
    ASSERT_GE(singles, 0);
    EXPECT_EQ(Members(G(singles)), lone);
    int groups = 0;
    for (int id = 0; id < g_clusterCount; ++id) {
        const ClusterClass* g = G(id);
        if (id == singles || g->memberCount <= 0) continue;
        ++groups;
        const std::set<int> members = Members(g);
        // Each group must hold exactly the objects that share its first member's label, e.g. if
        // objects 4 and 9 share a label, the group holding 4 is {4, 9}.
        EXPECT_EQ(members, byLabel[labels[*members.begin()]]) << g->shortName.toStdString();
        EXPECT_GE(members.size(), 2u);
    }
    // The number of non-"-1" groups must equal the number of labels held by two or more objects.
    EXPECT_EQ(groups, int(byLabel.size() - lone.size()));
    EXPECT_GT(groups, 1);
    ExpectOneFlightEach(before);
    // Animations are ended first so the groups stand at their final places before the overlap
    // check.
    Settle();
    std::vector<const ClusterClass*> shown;
    for (int id = 0; id < g_clusterCount; ++id)
        if (G(id)->memberCount > 0) shown.push_back(G(id));
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(Overlap(Footprint(shown[i]), Footprint(shown[j])))
                    << shown[i]->shortName.toStdString() << " / " << shown[j]->shortName.toStdString();

    // Threshold 100: nothing passes, every object is alone.
    ClusterGroupBySimilarity(100);
    // At threshold 100 the "-1" group holds all 47 objects and every group that still has members
    // is named "-1".
    ASSERT_GE(GroupNamed("-1"), 0);
    EXPECT_EQ(int(Members(G(GroupNamed("-1"))).size()), g_objCount);
    for (int id = 0; id < g_clusterCount; ++id)
        if (G(id)->memberCount > 0) EXPECT_EQ(G(id)->shortName, "-1");
}

TEST_F(ClusterRegrouping, NothingButAPopupBeforeTheFingerprintsAreReady)
{
    m_window.reset(new SirelMain);
    MakeSet({{1}, {1}, {2}});
    objtest::Group("all", {0, 1, 2});
    g_fingerprintsReady = false;
    Mark();
    bool everHidden = false;
    TreeProbe tree;
    tree.Open();
    tree.onRebuild = [&] { everHidden = true; };
    // Both the whole-set grouping and the split are refused while fingerprints are not ready: each
    // only shows the popup, with no journal record, no hidden view and no new group.
    ClusterGroupBySimilarity(70);
    ClusterSplitBySimilarity(0, 70);
    EXPECT_EQ(Popups(), (QStringList{"Fingerprints calculation not finished/2",
                                     "Fingerprints calculation not finished/2"}));
    EXPECT_FALSE(everHidden);
    EXPECT_FALSE(Central()->isHidden());
    EXPECT_EQ(g_popupOpen, 0);
    EXPECT_TRUE(Records().isEmpty());
    EXPECT_EQ(g_clusterCount, 1);
    EXPECT_TRUE(g_objAttribs[0].isEmpty() || !g_objAttribs[0].contains(kSim));
}

TEST_F(ClusterRegrouping, SplitBySimilarityGathersLoneMembersInASingletonsGroup)
{
    // P, P, Q, Q in both; the second group has a fifth member like no other.
    const std::vector<int> p = {1, 2, 3, 4}, q = {100, 101, 102}, r = {500};
    struct Case {
        const char* name;
        std::vector<std::vector<int>> fingerprints;
        const char* singletons;  // "" none
    };
    const Case cases[] = {
            {"pairs only", {p, p, q, q}, ""},
            {"one alone", {p, p, q, q, r}, "G_Similarity_Singletons"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeSet(c.fingerprints);
        std::vector<int> members;
        for (int obj = 0; obj < g_objCount; ++obj) members.push_back(obj);
        ClusterClass* top = objtest::Group("Top", {}, true);
        ClusterClass* g = objtest::Group("G", members);
        top->AddSubCluster(g, true, false);
        TreeProbe tree;
        tree.Open();
        // A selected box is set beforehand so the -1 after the split shows the split cleared it.
        BoxSelected = 5;
        const std::map<int, Vec3f> before = Corners();
        Mark();
        ClusterSplitBySimilarity(g->id, 70);

        const int s = GroupNamed("G_Similarity");
        ASSERT_GE(s, 0);
        const ClusterClass* split = G(s);
        EXPECT_EQ(split->parent, top);
        QStringList subs;
        for (const ClusterClass* sub : split->subGroups)
            if (sub->memberCount > 0) subs << sub->shortName + ":" + objtest::Ints(sub->CollectObjects().toStdVector());
        // Sub-groups are named after their first member: objects 0 and 1 form "0", 2 and 3 form
        // "2", and object 4 lands in the singletons group only in the second case.
        if (*c.singletons)
            EXPECT_EQ(subs, (QStringList{"0:0,1", "2:2,3", QString(c.singletons) + ":4"}));
        else
            EXPECT_EQ(subs, (QStringList{"0:0,1", "2:2,3"}));
        EXPECT_EQ(GroupNamed("G_Similarity_Singletons") >= 0, *c.singletons != 0);
        EXPECT_EQ(BoxSelected, -1);
        ASSERT_FALSE(tree.Framed().empty());
        // The last framed group must be the split group itself.
        EXPECT_EQ(tree.Framed().back(), s);
        // The top-level group was compacted: its sub-groups lie apart.
        std::vector<const ClusterClass*> held;
        // Only sub-groups with members are checked for overlap.
        for (const ClusterClass* sub : split->subGroups)
            if (sub->memberCount > 0) held.push_back(sub);
        for (size_t i = 0; i < held.size(); ++i)
            for (size_t j = i + 1; j < held.size(); ++j) EXPECT_FALSE(Overlap(Footprint(held[i]), Footprint(held[j])));
        ExpectOneFlightEach(before);
    }
}

// A super group splits the objects placed in it directly (its inner group),
// from the command over one of them as from its id; its sub-groups stay.
TEST_F(ClusterRegrouping, SplitBySimilarityOfASuperGroupSplitsItsInnerGroup)
{
    const std::vector<int> p = {1, 2, 3, 4}, q = {100, 101, 102}, r = {500};
    // Both paths must end in the same split: the command with the mouse over an object of the
    // inner group, and the call with the super group's id.
    for (const bool fromTheMouse : {true, false}) {
        SCOPED_TRACE(fromTheMouse ? "the command over an object of the inner group" : "by id");
        m_window.reset(new SirelMain);
        MakeSet({p, p, q, q, r, p, p});
        ClusterClass* super = objtest::Group("S", {0, 1, 2, 3, 4}, true);
        ClusterClass* kept = objtest::Group("K", {5, 6});
        super->AddSubCluster(kept, true, false);
        const std::map<int, Vec3f> before = Corners();
        Mark();
        if (fromTheMouse) {
            // What the frame's pick leaves over an object of the inner group.
            ObjSelect = 2;
            // The super group is the picked group and no sub-group is picked, so the command
            // splits the super group's own inner group.
            ClusterSelect = super->id;
            SclusterSelect = -1;
            g_rootInnerCluster = super->innerGroup;
            ModalScript::QueueText("70");
            m_window->RunCommand(71);
        } else {
            ClusterSplitBySimilarity(super->id, 70);
        }

        const int s = GroupNamed("S_Similarity");
        ASSERT_GE(s, 0);
        EXPECT_EQ(G(s)->parent, super);
        QStringList subs;
        for (const ClusterClass* sub : G(s)->subGroups)
            if (sub->memberCount > 0) subs << sub->shortName + ":" + objtest::Ints(sub->CollectObjects().toStdVector());
        EXPECT_EQ(subs, (QStringList{"0:0,1", "2:2,3", "S_Similarity_Singletons:4"}));
        // The inner group is emptied by the split, while K keeps 5 and 6 under S and gets no
        // Similarity label.
        EXPECT_TRUE(super->innerGroup->CollectObjects().isEmpty());
        EXPECT_EQ(Members(kept), (std::set<int>{5, 6}));
        EXPECT_EQ(kept->parent, super);
        EXPECT_FALSE(g_objAttribs[5].contains(kSim));
        EXPECT_FALSE(Records().isEmpty());
        // Objects 5 and 6 stay in K and do not move, so they are taken out of the expected
        // flights.
        std::map<int, Vec3f> moved = before;
        moved.erase(5);
        moved.erase(6);
        ExpectOneFlightEach(moved);
    }
}

TEST_F(ClusterRegrouping, SplitBySimilarityRefusals)
{
    MakeSet({{1}, {1}, {2}, {2}});
    ClusterClass* super = objtest::Group("S", {0, 1}, true);
    objtest::Group("R", {2, 3});
    ClusterClass* empty = objtest::Group("E", {}, true);
    struct Case {
        const char* name;
        int group;
        std::function<void()> mouse;
        const char* trace;
    };
    // Each case is refused without a trace: id 3 is past the three groups 0 to 2, id 2 is E whose
    // inner group is empty, and the mouse cases point at no inner group or at E's empty one.
    const Case cases[] = {
            {"beyond the count", 3, [] {}, ""},
            {"no inner group under the mouse", -1, [] { SclusterSelect = 0; }, ""},
            {"a super group with an empty inner group", 2, [] {}, ""},
            {"the mouse over a super group's empty inner group", -1,
             [empty] {
                 SclusterSelect = 2;
                 g_rootInnerCluster = empty->innerGroup;
             },
             ""},
    };
    (void)super;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mouse state is reset before each case so one case's setup does not carry into the
        // next.
        g_rootInnerCluster = nullptr;
        SclusterSelect = -1;
        c.mouse();
        Mark();
        EXPECT_EQ(objtest::Traced([&] { ClusterSplitBySimilarity(c.group, 70); }), c.trace);
        // After a refusal there are still three groups, no journal records and no Similarity label
        // on object 0.
        EXPECT_EQ(g_clusterCount, 3);
        EXPECT_TRUE(Records().isEmpty());
        EXPECT_FALSE(g_objAttribs[0].contains(kSim));
    }
}

TEST_F(ClusterRegrouping, SubstringCutsAsLeftMidAndRight)
{
    struct Case {
        int kind, start, length;
        const char* cut;  // nullptr: nothing written, nothing regrouped
    };
    // Cuts of "ABCDEFG" (seven characters): kind 1 is the left, 2 the middle from the start index,
    // 3 the right; a middle from 9 is empty, from 5 for 10 is clipped to FG, and kinds 0 and 4 are
    // refused.
    const Case cases[] = {
            {1, 0, 3, "ABC"}, {2, 2, 3, "CDE"}, {3, 0, 2, "FG"}, {2, 9, 3, ""}, {2, 5, 10, "FG"},
            {1, 0, 20, "ABCDEFG"}, {0, 0, 3, nullptr}, {4, 0, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.kind).arg(c.start).arg(c.length).toStdString());
        Start(2);
        g_objAttribs[0]["P"] = "ABCDEFG";
        objtest::Group("all", {0, 1});
        Mark();
        ClusterGroupBySubstring(c.kind, c.start, c.length, "P");
        // A refused kind writes no value, leaves no record and keeps the grouping property at
        // "Cluster".
        if (!c.cut) {
            EXPECT_TRUE(Records().isEmpty());
            EXPECT_FALSE(g_objAttribs[0].contains(" sub_P"));
            EXPECT_EQ(g_groupByProperty, "Cluster");
            continue;
        }
        EXPECT_EQ(g_objAttribs[0].value(" sub_P", "<none>"), c.cut);
        EXPECT_EQ(g_groupByProperty, " sub_P");
        // One command in the journal, from the values to the regrouping.
        const QStringList records = Records();
        // At least four records: the command's begin, the value, the regrouping and its end; only
        // object 0 has P, so only object 0 gets an OBJ_PROP record.
        ASSERT_GE(records.size(), 4);
        EXPECT_EQ(records[0], "COMMAND BEGIN substring");
        EXPECT_EQ(records[1], QString("OBJ_PROP  sub_P 0 %1").arg(c.cut));
        EXPECT_EQ(records[2], "RECLUSTER  sub_P  sub_P");
        EXPECT_EQ(records.last(), "COMMAND END substring");
    }
}

TEST_F(ClusterRegrouping, SubstringGroupingsWriteLiveObjectsOnly)
{
    // 0 and 1 share the first two characters; 2 has no P; 3 is deleted; 4 hidden.
    Start(5);
    // Object 2 has no P; objects 3 and 4 have values but are deleted and hidden, so none of the
    // three gets " sub_P".
    const char* values[] = {"ABx", "ABy", nullptr, "ABz", "CDw"};
    for (int obj = 0; obj < 5; ++obj)
        if (values[obj]) g_objAttribs[size_t(obj)]["P"] = values[obj];
    objtest::Group("all", {0, 1, 2, 3, 4});
    g_objDeleted[3] = 1;
    g_objHidden[4] = 1;
    Mark();
    ClusterGroupBySubstring(1, 0, 2, "P");
    QStringList written;
    for (int obj = 0; obj < 5; ++obj) written << g_objAttribs[size_t(obj)].value(" sub_P", "-");
    EXPECT_EQ(written, (QStringList{"AB", "AB", "-", "-", "-"}));
    EXPECT_TRUE(PropListNames(true).contains(" sub_P"));
    const int ab = GroupNamed("AB");
    ASSERT_GE(ab, 0);
    EXPECT_EQ(Members(G(ab)), (std::set<int>{0, 1}));
    // One OBJ_PROP record for each of the two objects that got a value.
    EXPECT_EQ(Records().filter("OBJ_PROP").size(), 2);

    // The split: inside the group of 0, 1 and 2 only.
    Start(6);
    // G holds 0 to 2 and H holds 3 to 5; only G is split, so object 2 alone forms QR although H
    // also holds QR values.
    const char* more[] = {"XYa", "XYb", "QRc", "XYd", "QRe", "QRf"};
    for (int obj = 0; obj < 6; ++obj) g_objAttribs[size_t(obj)]["P"] = more[obj];
    ClusterClass* g = objtest::Group("G", {0, 1, 2});
    objtest::Group("H", {3, 4, 5});
    Mark();
    ClusterSplitBySubstring(g->id, 1, 0, 2, "P");
    EXPECT_FALSE(g_objAttribs[3].contains(" sub_P"));
    const int s = GroupNamed("G_sub_P");
    ASSERT_GE(s, 0);
    QStringList subs;
    for (const ClusterClass* sub : G(s)->subGroups)
        subs << sub->shortName + ":" + objtest::Ints(sub->CollectObjects().toStdVector());
    EXPECT_EQ(subs, (QStringList{"QR:2", "XY:0,1"}));

    // A super group whose inner group is empty: nothing.
    ClusterClass* empty = objtest::Group("E", {}, true);
    // The group count is kept to show that splitting a super group with an empty inner group adds
    // no group and writes no record.
    const int count = g_clusterCount;
    Mark();
    ClusterSplitBySubstring(empty->id, 1, 0, 2, "P");
    EXPECT_EQ(g_clusterCount, count);
    EXPECT_TRUE(Records().isEmpty());
}

}  // namespace
