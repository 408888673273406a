// Regrouping objects: grouping keys and path columns, the journal and undo
// stack of a regrouping, home groups of the base grouping, real SD files
// against RDKit's own reading, numeric bins, sub-grouping, orphans and the
// path columns of a group's members.
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QRegularExpression>
#include <QUndoGroup>
#include <QUndoStack>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/Object/ObjectGroupFixture.h"
#include "ClusterPropSelector/ClusterPropSelector.h"
#include "Object/ObjectProps.h"
#include "Pg_RDKit/MolStore.h"
#include "support/SdTestSupport.h"
#include "support/TestSupport.h"

using ::testing::HasSubstr;
using namespace clustertest;
using namespace objtest;

using ObjectRegroup = objtest::Test;

namespace {

QString Column(const QString& property, int level)
{
    return QString("SUPERCLUSTER_%1_%2").arg(PropNameHash(property)).arg(level, 2, 10, QChar('0'));
}

// Live groups: "full name: slots", one line each, and every object's group.
QStringList Layout()
{
    QStringList lines;
    for (int id = 0; id < g_clusterCount; ++id) {
        const ClusterClass* g = G(id);
        if (g->memberCount < 0) continue;
        const Vec3f at = g->Position();
        lines << QString("%1 %2 [%3] at %4 %5 parent %6")
                     .arg(id)
                     .arg(g->FullName(), Slots(g))
                     .arg(at.x)
                     .arg(at.y)
                     .arg(g->parentId);
    }
    QStringList groups;
    for (int obj = 0; obj < g_objCount; ++obj) groups << QString::number(g_objGroup[obj]);
    return lines << groups.join(',');
}

QStringList RecordsOf(const QString& keyword) { return Records().filter(QRegularExpression("^" + keyword + " ")); }

}  // namespace

TEST_F(ObjectRegroup, KeysPathsAndEmptyValues)
{
    Start(7, "Cluster");
    const QString p = "Cluster";
    ASSERT_EQ(Column(p, 1), "SUPERCLUSTER_2467349338_01");
    g_objAttribs[1][p] = "";
    g_objAttribs[2][p] = "X";
    g_objAttribs[3] = {{p, "C"}, {Column(p, 1), "\\A"}, {Column(p, 2), "\\A\\B"}};
    g_objAttribs[4][p] = "Y";
    g_objDeleted[4] = 1;
    g_objAttribs[5][p] = "X";
    g_objAttribs[6] = {{p, "C"}, {Column(p, 1), "\\A"}};
    EXPECT_EQ(ObjectRecluster(p, 0), 1);

    // Keys in text order: "", "X", "\A\B\C", "\A\C"; then the super groups.
    ASSERT_EQ(g_clusterCount, 6);
    EXPECT_EQ(G(0)->FullName(), "\\");
    EXPECT_EQ(Slots(G(0)), "0,1");
    EXPECT_EQ(G(0)->title, "No_Info (2)");
    EXPECT_EQ(Slots(G(1)), "2,5");
    const ClusterClass* c = G(2);
    EXPECT_EQ(c->FullName(), "\\A\\B\\C");
    ASSERT_NE(c->parent, nullptr);
    EXPECT_EQ(c->parent->FullName(), "\\A\\B");
    ASSERT_NE(c->parent->parent, nullptr);
    EXPECT_EQ(c->parent->parent->FullName(), "\\A");
    EXPECT_TRUE(c->parent->isSuper && c->parent->parent->isSuper);
    EXPECT_EQ(G(3)->FullName(), "\\A\\C");
    EXPECT_EQ(G(3)->parent, c->parent->parent);
    EXPECT_EQ(g_objGroup[4], -1);
    EXPECT_EQ(g_objGroup[3], 2);

    // Every object deleted: no group.
    for (int obj = 0; obj < 7; ++obj) g_objDeleted[obj] = 1;
    ObjectReclusterCurrent();
    EXPECT_EQ(g_clusterCount, 0);
}

TEST_F(ObjectRegroup, OneRecordTheStackOfThePropertyAndNoUndo)
{
    Start(6, "Base");
    for (int obj = 0; obj < 6; ++obj) g_objAttribs[size_t(obj)]["P"] = QString::number(obj % 2);
    Mark();
    EXPECT_EQ(ObjectRecluster("P", 1), 1);
    EXPECT_EQ(RecordsOf("RECLUSTER"), QStringList{"RECLUSTER P P"});
    const QUndoStack* stack = g_undoGroup->activeStack();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->objectName(), "P");
    EXPECT_EQ(stack->count(), 0);
    EXPECT_TRUE(g_undoRecording);
    EXPECT_TRUE(g_undoRecordingStack.isEmpty());
    EXPECT_EQ(g_groupByProperty, "P");
    EXPECT_EQ(g_baseGroupingShown, 0);
    EXPECT_EQ(g_clusterCount, 2);
    EXPECT_EQ(ObjSelect, -1);
    // The stack is made once and found again.
    ObjectRecluster("Base", 0);
    ObjectRecluster("P", 0);
    int named = 0;
    for (const QUndoStack* s : g_undoGroup->stacks()) named += s->objectName() == "P" ? 1 : 0;
    EXPECT_EQ(named, 1);

    // Mode 4: every object moves from its old cell to its new one, arcing
    // up after a random delay.
    EaseTableFill();  // as the start-up fills it
    const Box3f from = G(0)->ObjectBox(2);
    Mark();
    ObjectRecluster("P", 5);
    const QStringList moves = QueuedMoves();
    ASSERT_EQ(moves.size(), 6);
    const Box3f to = G(0)->ObjectBox(2);
    EXPECT_EQ(moves[2], QString("2 %1 %2 %3 %4 %5 %6")
                            .arg(from.minX)
                            .arg(from.minY)
                            .arg(from.minZ)
                            .arg(to.minX)
                            .arg(to.minY)
                            .arg(to.minZ));
    const int delay = g_objAnimEnd[2] - kAnimMoveSteps;
    EXPECT_GE(delay, 0);
    EXPECT_LE(delay, 100);
    EXPECT_FLOAT_EQ(g_objAnimPath[2][size_t(delay + 100)].z, g_camera.distance / 1.5f);
}

TEST_F(ObjectRegroup, TagPropertiesKeepTheirValues)
{
    Start(4, "Base");
    g_objAttribs[0][" Tags1"] = "red";
    g_objAttribs[1][" Tags1"] = "blue";
    g_tagProperties = QStringList{" Tags1"};
    g_tagKnownValues[" Tags1"] = QStringList{"red"};
    g_tagAddedValues[" Tags1"] = QStringList{"blue", "green"};
    ObjectRecluster(" Tags1", 0);
    // Known: each group name once; added values without a group get an empty one.
    EXPECT_EQ(g_tagKnownValues[" Tags1"], (QStringList{"red", "", "blue"}));
    ASSERT_EQ(g_clusterCount, 4);
    EXPECT_EQ(G(3)->shortName, "green");
    EXPECT_EQ(G(3)->memberCount, 0);
}

TEST_F(ObjectRegroup, SubGroupAllSplitsTheGroupsHoldingTheSelection)
{
    Start(6, "Other");
    ClusterClass* g = Group("G", {0, 1, 2});
    ClusterClass* h = Group("H", {3, 4, 5});
    for (int obj = 0; obj < 6; ++obj) g_objAttribs[size_t(obj)]["Q"] = obj % 2 ? "odd" : "even";
    PropListRebuild();
    ObjectSelect(4);
    Mark();
    ModalScript::QueueCancel();
    ObjectSubgroupAll();
    EXPECT_EQ(g_clusterCount, 2);
    ModalScript::Answer answer;
    bool groupingDisabled = false;
    answer.fill = [&groupingDisabled](QDialog* d) {
        // The chooser offers the shown properties, the grouping one disabled.
        for (QListWidgetItem* item : d->findChild<QListWidget*>("listWidget")->findItems("Other", Qt::MatchExactly))
            groupingDisabled = item->flags() == Qt::NoItemFlags;
        static_cast<ClusterPropSelector*>(d)->chosenName = "Q";
    };
    ModalScript::Queue(answer);
    ObjectSubgroupAll();
    EXPECT_TRUE(groupingDisabled);
    EXPECT_EQ(g->memberCount, 3);
    EXPECT_EQ(h->memberCount, -1);
    EXPECT_EQ(G(g_objGroup[4])->FullName(), "\\H_Q\\even");
    const QStringList entries = UndoEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].startsWith(" subgroup all [subgroup [")) << entries[0].toStdString();
}

TEST_F(ObjectRegroup, TheBaseGroupingComesBackFromTheHomeGroups)
{
    Start(9, "Cluster");
    for (int obj = 0; obj < 9; ++obj) {
        g_objAttribs[size_t(obj)]["Cluster"] = QString("v%1").arg(obj % 3);
        g_objAttribs[size_t(obj)]["Other"] = QString("w%1").arg(obj % 2);
    }
    ObjectRecluster("Cluster", 1);
    ASSERT_EQ(g_baseGroupingShown, 1);
    ASSERT_EQ(g_homeClusterCount, 3);
    // A hole in one group: restored as it was, not rebuilt.
    G(1)->RemoveObject(4);
    g_objGroup[4] = -1;
    ClusterSaveHome();
    const QStringList base = Layout();

    ObjectRecluster("Other", 1);
    EXPECT_EQ(g_baseGroupingShown, 0);
    EXPECT_EQ(g_clusterCount, 2);
    for (int obj = 0; obj < 9; ++obj) g_objAttribs[size_t(obj)]["Cluster"] = "changed";

    ObjectRecluster("Cluster", 1);
    EXPECT_EQ(g_baseGroupingShown, 1);
    EXPECT_EQ(Layout(), base);
}

// Back in the base grouping without a stored layout (none asked for, or none
// found), the members of a hidden home group are hidden with it, and an
// object selected meanwhile is no longer selected.
TEST_F(ObjectRegroup, MembersOfAHiddenHomeGroupStayHidden)
{
    for (int mode : {1, 3, 0}) {
        SCOPED_TRACE(mode);
        Start(9, "Cluster");
        for (int obj = 0; obj < 9; ++obj) {
            g_objAttribs[size_t(obj)]["Cluster"] = QString("v%1").arg(obj % 3);
            g_objAttribs[size_t(obj)]["Other"] = QString("w%1").arg(obj % 2);
        }
        ObjectRecluster("Cluster", 1);
        ASSERT_EQ(G(1)->shortName, "v1");
        G(1)->SetHidden(true, true);
        ASSERT_EQ(g_objHidden[4], 1);

        ObjectRecluster("Other", 1);
        ASSERT_EQ(g_objHidden[4], 0);
        ObjectToggleSelect(4);
        ASSERT_EQ(g_objSelected[4], 1);

        ObjectRecluster("Cluster", mode);
        ASSERT_TRUE(G(1)->hidden);
        for (int obj = 0; obj < 9; ++obj) EXPECT_EQ(g_objHidden[obj], obj % 3 == 1 ? 1 : 0) << obj;
        EXPECT_EQ(g_objSelected[4], 0);
        EXPECT_EQ(G(1)->selectedCount, 0);
    }
}

// Real data: grouped by "Cluster", each group holds what RDKit's reading
// collects per value.
namespace {

struct RealSet {
    const char* path;
    int groups;
};
// Test names carry the file's name, not the address of its path.
void PrintTo(const RealSet& set, std::ostream* out) { *out << QFileInfo(set.path).fileName().toStdString(); }

}  // namespace

class RealGrouping : public objtest::Test, public ::testing::WithParamInterface<RealSet> {
protected:
    void TearDown() override
    {
        objtest::Test::TearDown();
        g_objAttribs.clear();
        MolStoreClear(0);
    }
};

TEST_P(RealGrouping, GroupsAsRdkitCollectsThem)
{
    const QString path = RdkitDataPath(GetParam().path);
    QByteArray out;
    QString error;
    ASSERT_TRUE(RunOracle("tests/src/Object/group_oracle.py", {path, "Cluster"}, out, &error)) << error.toStdString();
    const QJsonArray oracle = QJsonDocument::fromJson(out).array();
    ASSERT_EQ(oracle.size(), GetParam().groups);

    Start(0, "Cluster");
    ASSERT_GT(ReadSdIntoTable(path), 0);
    ObjectRecluster("Cluster", 3);

    ASSERT_EQ(g_clusterCount, oracle.size());
    for (int id = 0; id < g_clusterCount; ++id) {
        const QJsonArray entry = oracle[id].toArray();
        SCOPED_TRACE(entry[0].toString().toStdString());
        EXPECT_EQ(G(id)->shortName, entry[0].toString());
        std::vector<int> members;
        for (const QJsonValue& v : entry[1].toArray()) members.push_back(v.toInt());
        EXPECT_EQ(G(id)->CollectObjects().toStdVector(), members);
    }
    EXPECT_EQ(G(0)->shortName, "1");
    EXPECT_EQ(G(1)->shortName, "10");
}

INSTANTIATE_TEST_SUITE_P(Rdkit, RealGrouping,
                         ::testing::Values(RealSet{"Contrib/PBF/testData/egfr.sdf", 40},
                                           RealSet{"Contrib/Fastcluster/testdata/cdk2.sdf", 32}));

TEST_F(ObjectRegroup, NumericGroupsWithinTheBinMerge)
{
    for (const bool base : {false, true}) {
        SCOPED_TRACE(base ? "the base grouping" : "another grouping");
        Start(6, base ? "V" : "Base");
        const char* values[] = {"1", "1.5", "3", "1.5", "3", "1"};
        for (int obj = 0; obj < 6; ++obj) g_objAttribs[size_t(obj)]["V"] = values[obj];
        g_groupBinSize = 1;
        Mark();
        ObjectRecluster("V", 0);
        g_groupBinSize = 0;

        ASSERT_EQ(g_clusterCount, 2);
        EXPECT_EQ(G(0)->shortName, "1");
        EXPECT_EQ(G(0)->id, 0);
        EXPECT_EQ(Slots(G(0)), "0,5,1,3");
        EXPECT_EQ(G(1)->shortName, "3");
        EXPECT_EQ(G(1)->id, 1);
        EXPECT_EQ(Slots(G(1)), "2,4");
        EXPECT_EQ(Ints(std::vector<int>(g_objGroup, g_objGroup + 6)), "0,0,1,0,1,0");
        // A bin shows values; none is written, in any grouping.
        for (int obj = 0; obj < 6; ++obj) EXPECT_EQ(g_objAttribs[size_t(obj)].value("V"), values[obj]);
        EXPECT_TRUE(RecordsOf("OBJ_MOVE").isEmpty());
        EXPECT_TRUE(RecordsOf("OBJ_PROP").isEmpty());
        if (base) {
            EXPECT_EQ(g_clusterFirstObject, (std::vector<int>{0, 2}));
            EXPECT_EQ(Ints(std::vector<int>(g_objHomeGroup, g_objHomeGroup + 6)), "0,0,1,0,1,0");
        }
    }
}

TEST_F(ObjectRegroup, SubGroupsByAnotherProperty)
{
    Start(8, "Other");
    ClusterClass* g = Group("G", {0, 1, 2, 3, 4});
    Group("H", {5});
    g->Place(Vec3f(-40, -20, 0), false, false);
    g->RemoveObject(2);  // a hole, closed first
    g_objGroup[2] = -1;
    {
        SCOPED_TRACE("no object defines the property");
        Mark();
        const QStringList before = Layout();
        EXPECT_EQ(ObjectSubRecluster(g->id, "Q", true), 0);
        EXPECT_EQ(Layout(), before);
        EXPECT_TRUE(UndoEntries().isEmpty());
        EXPECT_TRUE(Records().isEmpty());
    }
    g_objAttribs[0][" Q"] = "b";
    g_objAttribs[1][" Q"] = "a";
    g_objAttribs[3][" Q"] = "";
    Mark();
    const int super = ObjectSubRecluster(g->id, " Q", true);
    ASSERT_GT(super, 0);
    const ClusterClass* s = G(super);
    EXPECT_TRUE(s->isSuper);
    EXPECT_EQ(s->FullName(), "\\G_Q");
    EXPECT_EQ(s->position, Vec3f(-40, -20, 0));
    EXPECT_EQ(g->memberCount, -1);  // deleted
    // One sub-group per key in text order: undefined "", empty "-1", "a", "b".
    QStringList subs;
    for (const ClusterClass* sub : s->subGroups) subs << sub->FullName() + ":" + Slots(sub);
    EXPECT_EQ(subs, (QStringList{"\\G_Q\\:4", "\\G_Q\\-1:3", "\\G_Q\\a:1", "\\G_Q\\b:0"}));
    EXPECT_EQ(g_objAttribs[3].value("Other"), "-1");
    EXPECT_EQ(g_objAttribs[1].value("Other"), "a");
    EXPECT_EQ(g_objAttribs[1].value(Column("Other", 1)), "\\G_Q");
    const QStringList entries = UndoEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].startsWith("subgroup [")) << entries[0].toStdString();
    EXPECT_EQ(RecordsOf("OBJ_MOVE").size(), 4);

    // Objects the moves cannot take out: the new groups stay, the old one too.
    ClusterClass* k = Group("K", {6, 7});
    g_objAttribs[6][" Q"] = "x";
    g_objGroup[7] = 5;  // names another group than the one holding it
    g_objAttribs[7][" Q"] = "y";
    int result = -1;
    EXPECT_THAT(Traced([&] { result = ObjectSubRecluster(k->id, " Q", false); }), HasSubstr("ObjectSubRecluster nbelem!"));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(k->memberCount, 1);
    EXPECT_EQ(G(g_objGroup[6])->FullName(), "\\K_Q\\x");
}

TEST_F(ObjectRegroup, OrphansGoToTheirValuesGroups)
{
    Start(7, "P");
    ClusterClass* a = Group("a", {0});
    g_objAttribs[1]["P"] = "a";
    g_objAttribs[2]["P"] = "z";
    g_objAttribs[4]["P"] = "z";
    g_objHidden[2] = 1;
    g_objDeleted[5] = 1;
    g_objGroup[6] = 0;  // has a group
    g_objAttribs[6]["P"] = "y";
    Mark();
    EXPECT_EQ(ObjectRegroupOrphans("P", false), 1);
    EXPECT_EQ(Slots(a), "0,1");
    EXPECT_EQ(g_objHidden[2], 0);
    ASSERT_EQ(g_clusterCount, 3);
    // New groups in text order: "" (object 3), "z".
    EXPECT_EQ(G(1)->FullName() + ":" + Slots(G(1)), "\\:3");
    EXPECT_EQ(G(2)->FullName() + ":" + Slots(G(2)), "\\z:2,4");
    EXPECT_EQ(g_objGroup[5], -1);
    EXPECT_EQ(RecordsOf("OBJ_MOVE"), QStringList{"OBJ_MOVE \\a 1"});
    EXPECT_EQ(ObjectRegroupOrphans("P", false), -1);  // none left

    // An orphan without the property joins the group named "".
    g_objDeleted[5] = 0;
    EXPECT_EQ(ObjectRegroupOrphans("P", false), -1);
    EXPECT_EQ(g_objGroup[5], 1);
    EXPECT_EQ(Slots(G(1)), "3,5");
}

// The path columns follow the group's ancestors: column k names the ancestor
// at level k - 1.
TEST_F(ObjectRegroup, PathColumnsOfTheMembers)
{
    Start(6, "Other");
    ClusterClass* s1 = NewGroup(true, "S1");
    ClusterClass* s2 = NewGroup(true, "S2");
    ClusterClass* r = Group("R", {0, 1});
    ClusterClass* top = Group("T", {2});
    s1->AddSubCluster(s2, false, false);
    s2->AddSubCluster(r, false, false);
    g_objGroup[3] = s2->id;
    s2->AddObject(3, false, false, -1);
    const QString hash = PropNameHash("Other");
    g_objAttribs[2][Column("Other", 1)] = "\\Old";
    g_objAttribs[2][Column("Other", 2)] = "\\Old\\Older";
    struct Case {
        int obj;
        int level;
        QStringList columns;  // 01, 02, ...
    } cases[] = {
        {2, 0, {}},                         // top level: every column goes
        {0, 2, {"\\S1", "\\S1\\S2"}},      // nested regular group
        {3, 2, {"\\S1"}},                   // a super group's own objects: its level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.obj);
        ObjectSetLevel(c.obj, c.level, hash);
        QStringList columns;
        for (int k = 1; g_objAttribs[size_t(c.obj)].contains(Column("Other", k)); ++k)
            columns << g_objAttribs[size_t(c.obj)].value(Column("Other", k));
        EXPECT_EQ(columns, c.columns);
        EXPECT_FALSE(g_objAttribs[size_t(c.obj)].contains(Column("Other", c.columns.size() + 1)));
    }
    EXPECT_TRUE(g_objAttribsErased[2].value(Column("Other", 2)));
    // A level deeper than the ancestors: the trace.
    EXPECT_THAT(Traced([&] { ObjectSetLevel(top->slotObject[0], 1, hash); }), HasSubstr("ObjectSetLevel!\n"));
}

// Values that hold the separator (stereo SMILES, Windows paths) are plain
// values: one top-level group each, named with the whole value; only an
// object's path columns make a path.  Moving an object into such a group
// gives it that value, and the next regrouping keeps it there.
TEST_F(ObjectRegroup, PlainValuesAreNotPaths)
{
    const QStringList values = {"F/C=C\\F", "Cl\\C=C\\Cl", "C:\\data\\x.sdf", "a\\b", "\\lead"};
    for (const QString& base : {QString("Base"), QString("V")}) {
        SCOPED_TRACE(base.toStdString());
        const int n = values.size() * 2 + 2;
        const int mover = n - 2, nested = n - 1;
        Start(n, base);
        for (int k = 0; k < values.size() * 2; ++k) g_objAttribs[size_t(k)]["V"] = values[k % values.size()];
        g_objAttribs[size_t(mover)]["V"] = "x";
        // A real path: nested in "\S" under the whole value.
        g_objAttribs[size_t(nested)] = {{"V", "a\\b"}, {Column("V", 1), "\\S"}};
        ObjectRecluster("V", 1);

        auto topGroupOf = [](const QString& value) {
            for (int id = 0; id < g_clusterCount; ++id)
                if (!G(id)->isSuper && G(id)->memberCount >= 0 && !G(id)->parent && G(id)->shortName == value)
                    return id;
            return -1;
        };
        for (int k = 0; k < values.size(); ++k) {
            SCOPED_TRACE(values[k].toStdString());
            const int id = topGroupOf(values[k]);
            ASSERT_GE(id, 0);
            EXPECT_EQ(G(id)->FullName(), "\\" + values[k]);
            EXPECT_EQ(G(id)->CollectObjects().toStdVector(), (std::vector<int>{k, k + int(values.size())}));
        }
        const ClusterClass* inPath = G(g_objGroup[nested]);
        ASSERT_NE(inPath->parent, nullptr);
        EXPECT_EQ(inPath->parent->FullName(), "\\S");
        EXPECT_EQ(inPath->shortName, "a\\b");
        EXPECT_EQ(inPath->FullName(), "\\S\\a\\b");

        for (const QString& value : values) {
            SCOPED_TRACE(value.toStdString());
            ObjectSetClusterWithSpace(mover, topGroupOf(value), false, false, true);
            EXPECT_EQ(g_objAttribs[size_t(mover)].value("V"), value);
            ObjectRecluster("V", 1);
            ASSERT_GE(topGroupOf(value), 0);
            EXPECT_EQ(g_objGroup[mover], topGroupOf(value));
            EXPECT_EQ(g_objAttribs[size_t(mover)].value("V"), value);
            EXPECT_EQ(G(g_objGroup[nested])->FullName(), "\\S\\a\\b");
        }

        // Sub-groups named from such values keep them through undo and redo.
        const int ab = topGroupOf("a\\b");
        const std::vector<int> members = G(ab)->CollectObjects().toStdVector();
        ASSERT_EQ(members.size(), 2u);
        const QStringList w = {"Br/C=C\\Br", "C:\\x"};
        for (size_t k = 0; k < members.size(); ++k) g_objAttribs[size_t(members[k])]["W"] = w[int(k)];
        Mark();
        ASSERT_GT(ObjectSubRecluster(ab, "W", false), 0);
        auto subNames = [&members] {
            QStringList names;
            for (int obj : members) names << (g_objGroup[obj] >= 0 ? G(g_objGroup[obj])->shortName : "-");
            return names;
        };
        EXPECT_EQ(subNames(), w);
        UndoGroupUndo();
        EXPECT_EQ(subNames(), (QStringList{"a\\b", "a\\b"}));
        UndoGroupRedo();
        EXPECT_EQ(subNames(), w);
    }
}

// A sub-grouping is one undo step with the compaction it starts with: after
// an object left the group and the group was sub-grouped, undoing both puts
// that object back in its own cell.  Undone in the base grouping, the saved
// home groups follow, so choosing the base grouping again gives the base
// layout with every group's cells agreeing with the objects' groups.
TEST_F(ObjectRegroup, UndoingASubGroupingUndoesItsCompaction)
{
    for (const QString& base : {QString("Base"), QString("NUM_RINGS")}) {
        SCOPED_TRACE(base.toStdString());
        Start(0, base);
        ASSERT_EQ(ReadSdIntoTable(RdkitDataPath("Data/NCI/first_200.props.sdf")), 200);
        ObjectRecluster("NUM_RINGS", 1);
        const int two = ClusterFindByName("\\2", 0);
        ASSERT_GE(two, 0);
        ASSERT_EQ(g_objGroup[32], two);
        const int cell = G(two)->objectSlot.at(32);
        const QString twoSlots = Slots(G(two));
        const QStringList before = Layout();

        const int other = ClusterFindByName("\\3", 0);
        ASSERT_GE(other, 0);
        ObjectSetClusterWithSpace(32, other, false, false, true);
        ASSERT_GT(ObjectSubRecluster(two, "NUM_HDONORS", false), 0);
        UndoGroupUndo();
        UndoGroupUndo();
        EXPECT_EQ(g_objGroup[32], two);
        EXPECT_EQ(G(two)->objectSlot.at(32), cell);
        EXPECT_EQ(Slots(G(two)), twoSlots);
        EXPECT_EQ(g_objAttribs[32].value("NUM_RINGS"), "2");

        if (base == "NUM_RINGS") {
            for (const ClusterClass* g : g_homeClusters)
                EXPECT_FALSE(g && g->memberCount >= 0 && g->FullName().contains("NUM_HDONORS")) << g->FullName().toStdString();
            for (int obj = 0; obj < g_objCount; ++obj) EXPECT_EQ(g_objHomeGroup[obj], g_objGroup[obj]) << obj;
        }
        ObjectRecluster("NUM_RINGS", 1);
        for (int id = 0; id < g_clusterCount; ++id) {
            const ClusterClass* g = G(id);
            if (g->memberCount < 0) continue;
            EXPECT_FALSE(g->FullName().contains("NUM_HDONORS")) << g->FullName().toStdString();
            for (int obj : g->slotObject)
                if (obj >= 0) EXPECT_EQ(g_objGroup[obj], id) << obj << " in " << g->FullName().toStdString();
        }
        for (int obj = 0; obj < g_objCount; ++obj)
            if (!g_objDeleted[obj]) EXPECT_EQ(G(g_objGroup[obj])->objectSlot.count(obj), 1u) << obj;
        EXPECT_EQ(Slots(G(ClusterFindByName("\\2", 0))), twoSlots);
        // Same groups, same cells (placement and the free cells a grid kept
        // at its end after the move into it was undone aside).
        QStringList now = Layout(), then = before;
        for (QStringList* l : {&now, &then})
            for (QString& line : *l) line.remove(QRegularExpression(" at \\S+ \\S+")).remove(QRegularExpression("(,-1)+(?=\\])"));
        EXPECT_EQ(now.join("\n").toStdString(), then.join("\n").toStdString());

        // A plain move, then the base grouping chosen while it is shown (its
        // home groups saved first): the object stays where it was moved, in
        // its group's cells.
        if (base != "NUM_RINGS") continue;
        const int three = ClusterFindByName("\\3", 0);
        ObjectSetClusterWithSpace(6, three, false, false, true);
        ObjectRecluster("NUM_RINGS", 1);
        EXPECT_EQ(g_objGroup[6], three);
        EXPECT_EQ(G(three)->objectSlot.count(6), 1u);
        EXPECT_EQ(G(ClusterFindByName("\\2", 0))->objectSlot.count(6), 0u);
    }
}
