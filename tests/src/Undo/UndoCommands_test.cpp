// The undo commands: ids, texts and pushing, what undo and redo of each
// class do, lookup failures, and undoing and redoing random edit sequences.
#include <algorithm>
#include <functional>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

#include <QAction>
#include <QUndoCommand>
#include <QUndoGroup>
#include <QUndoStack>

#include "Cluster/ClusterCompact.h"
#include "Cluster/ClusterPacking.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterPlotLayout.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectDelete.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectSelection.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoCommands.h"
#include "platform/Platform.h"
#include "src/Cluster/ClusterFixture.h"
#include "sirelmain/SirelMain.h"
#include "support/TreeProbe.h"

using ::testing::HasSubstr;
using namespace clustertest;

using UndoCommands = clustertest::Test;

namespace {

QString Point(const Vec3f& p) { return QString::asprintf("%.3f %.3f %.3f", p.x, p.y, p.z); }

QString Ints(const std::vector<int>& v)
{
    QStringList parts;
    for (int x : v) parts << QString::number(x);
    return parts.join(',');
}

QString SlotText(const ClusterClass* g)
{
    QStringList map;
    for (const auto& e : g->objectSlot) map << QString("%1:%2").arg(e.first).arg(e.second);
    return QString("last %1 cols %2 slots [%3] map [%4] members %5")
        .arg(g->lastSlot)
        .arg(g->columns)
        .arg(Ints(g->slotObject), map.join(','))
        .arg(g->memberCount);
}

// Everything undo must bring back: the live groups, the object groups and
// the property values.
QStringList Snapshot()
{
    QStringList lines;
    for (int id = 0; id < g_clusterCount; ++id) {
        const ClusterClass* g = G(id);
        if (g->memberCount < 0) continue;
        std::vector<int> subs = g->subIds;
        std::sort(subs.begin(), subs.end());
        lines << QString("%1 %2 super %3 parent %4 level %5 subs [%6] at %7 hidden %8 done %9")
                     .arg(id)
                     .arg(g->FullName())
                     .arg(g->isSuper)
                     .arg(g->parentId)
                     .arg(g->level)
                     .arg(Ints(subs), Point(g->position))
                     .arg(g->hidden)
                     .arg(g->done);
        lines << "  " + SlotText(g->isSuper ? g->innerGroup : g);
    }
    for (int obj = 0; obj < g_objCount; ++obj) {
        QStringList props;
        for (auto it = g_objAttribs[size_t(obj)].begin(); it != g_objAttribs[size_t(obj)].end(); ++it)
            props << it.key() + "=" + it.value();
        lines << QString("obj %1 group %2 protected %3 {%4}")
                     .arg(obj)
                     .arg(g_objGroup[obj])
                     .arg(g_objProtected[obj])
                     .arg(props.join(';'));
    }
    return lines;
}

// Objects into a group as the regrouping leaves them: the grouping property
// holds the group's name.
void Fill(ClusterClass* g, const std::vector<int>& objects)
{
    g->AddObjects(objects);
    for (int obj : objects) {
        g_objGroup[obj] = g->id;
        g_objAttribs[size_t(obj)][g_groupByProperty] = g->shortName;
    }
}

// What a compaction does to the slots, pushed as "compact group".
void CompactByHand(ClusterClass* owner)
{
    ClusterClass* g = owner->isSuper ? owner->innerGroup : owner;
    const std::vector<int> oldSlots = g->slotObject;
    const std::map<int, int> oldMap = g->objectSlot;
    const int oldLast = g->lastSlot;
    const int oldColumns = g->columns;
    std::vector<int> members;
    for (int obj : g->slotObject)
        if (obj >= 0) members.push_back(obj);
    g->slotObject = members.empty() ? std::vector<int>{-1} : members;
    g->objectSlot.clear();
    for (size_t s = 0; s < members.size(); ++s) g->objectSlot[members[s]] = int(s);
    g->lastSlot = int(g->slotObject.size()) - 1;
    g->slotRects.resize(g->slotObject.size());
    g->slotVisible.resize(g->slotObject.size());
    g->Relayout(g->position);
    UndoPushClusterCompact(owner, oldLast, g->lastSlot, oldColumns, g->columns, oldSlots, oldMap, g->slotObject,
                           g->objectSlot);
}

// Journal records other than the "UNDO" and "REDO" of the undo helpers.
QStringList OtherRecords()
{
    QStringList out;
    for (const QString& r : Records())
        if (!r.startsWith("UNDO ") && !r.startsWith("REDO ")) out << r;
    return out;
}

const QUndoCommand* Top()
{
    const QUndoStack* stack = g_undoGroup->activeStack();
    return stack && stack->count() > 0 ? stack->command(stack->count() - 1) : nullptr;
}

// Groups of the command tests: G (objects 0-2), H (3), super S with the
// sub-group Sub (4) and an empty inner group.
struct Scene {
    ClusterClass* g;
    ClusterClass* h;
    ClusterClass* s;
    ClusterClass* sub;
};

Scene MakeScene()
{
    Start(8, "Other");
    Scene sc;
    sc.g = NewGroup(false, "G");
    sc.h = NewGroup(false, "H");
    sc.s = NewGroup(true, "S");
    sc.sub = NewGroup(false, "Sub");
    Fill(sc.g, {0, 1, 2});
    Fill(sc.h, {3});
    Fill(sc.sub, {4});
    sc.s->AddSubCluster(sc.sub, false, false);
    Mark();
    return sc;
}

}  // namespace

TEST_F(UndoCommands, IdsTextsAndPushing)
{
    const Scene sc = MakeScene();
    const float colour[4] = {0.1f, 0.2f, 0.3f, 1};
    const std::map<int, int> map{{0, 0}, {1, 1}, {2, 2}};
    struct Row {
        const char* name;
        int id;
        QString text;
        std::function<void()> push;
    };
    const Row rows[] = {
        {"cmd_obj_move", 0, "move object", [&] { UndoPushObjMove("\\G", 0, "\\H", 1, 2); }},
        {"cmd_obj_prop", 1, "object property", [&] { UndoPushObjProp(0, "P", "a", "b"); }},
        {"cmd_obj_delete", 2, "object delete", [&] { UndoPushObjDelete(1, "\\G", 1, "\\G", 1); }},
        {"cmd_obj_select", 4, "select object", [&] { UndoPushObjSelect(1, 2); }},
        {"cmd_obj_deselect", 48, "deselect object", [&] { UndoPushObjDeselect(1, -1); }},
        {"cmd_cluster_create", 5, "create group", [&] { UndoPushClusterCreate(sc.h, false); }},
        {"cmd_cluster_delete", 6, "group delete", [&] { UndoPushClusterDelete(sc.h); }},
        {"cmd_cluster_move", 7, "group move",
         [&] { UndoPushClusterMove("place", sc.g, Vec3f(1, 2, 0), Vec3f(3, 4, 0)); }},
        {"cmd_cluster_move_fixed", 7, "group move fixed",
         [&] { UndoPushClusterMoveFixed("PlaceFixed", sc.g, Vec3f(1, 2, 0), Vec3f(3, 4, 0)); }},
        {"cmd_cluster_rename", 9, "rename group", [&] { UndoPushClusterRename("\\Old", sc.g); }},
        {"cmd_cluster_state", 10, "group done ", [&] { UndoPushClusterState(sc.g, colour, false); }},
        {"cmd_cluster_hide", 12, "hide group", [&] { UndoPushClusterHide(sc.g, true); }},
        {"cmd_cluster_compact", 13, "compact group",
         [&] {
             UndoPushClusterCompact(sc.g, 2, 2, 2, 2, {0, 1, 2}, map, {0, 1, 2}, map);
         }},
        {"cmd_homothety", 15, "homothety", [&] { UndoPushHomothety(1.1f); }},
        {"cmd_recluster", 21, "Recluster A B", [&] { UndoPushRecluster("A", "B"); }},
        {"cmd_cluster_removecluster", 46, "remove group", [&] { UndoPushClusterRemoveCluster(sc.sub, sc.s); }},
        {"cmd_cluster_addcluster", 47, "add group", [&] { UndoPushClusterAddCluster(sc.sub, sc.s); }},
        {"cmd_changecell", 49, "Recluster x y", [&] { UndoPushChangeCell("x", "y", QModelIndex()); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Mark();
        const QStringList before = Snapshot();
        UndoRecordingOff();
        row.push();
        UndoRecordingRestore();
        EXPECT_EQ(UndoStackCount(), 0);

        row.push();
        ASSERT_EQ(UndoStackCount(), 1);
        EXPECT_EQ(Top()->id(), row.id);
        EXPECT_EQ(Top()->text(), row.text);
        // The push's own redo changes nothing: the edit was made before.
        EXPECT_EQ(Snapshot(), before);
        EXPECT_TRUE(Records().isEmpty());

        row.push();  // never merged
        EXPECT_EQ(UndoStackCount(), 2);
    }
    // No active stack: nothing is pushed.
    UndoRemoveStacks();
    for (const Row& row : rows) row.push();
    EXPECT_EQ(UndoStackCount(), 0);
}

TEST_F(UndoCommands, LookupFailuresChangeNothing)
{
    struct Row {
        const char* what;
        std::function<void(const Scene&)> push;
        std::function<void(const Scene&)> lose;  // what takes the named group away
        QString line;
    };
    auto rename = [](ClusterClass* g) { g->SetStoredNames(g->ParentFullName(), "\\Elsewhere" + g->FullName()); };
    const float colour[4] = {1, 1, 1, 1};
    const Row rows[] = {
        {"object move", [](const Scene&) { UndoPushObjMove("\\G", 1, "\\H", 1, 1); },
         [&](const Scene& sc) { rename(sc.h); }, "cmd_obj_move cluster not found \n"},
        {"object delete, group", [](const Scene&) { UndoPushObjDelete(5, "\\G", 3, "\\G", 3); },
         [&](const Scene& sc) { rename(sc.g); }, "cmd_obj_delete not a cluster\n"},
        {"object delete, home group", [](const Scene&) { UndoPushObjDelete(5, "\\G", 3, "\\NoHome", 3); },
         [](const Scene&) {}, "cmd_obj_delete not a maincluster\n"},
        {"create", [](const Scene& sc) { UndoPushClusterCreate(sc.h, false); }, [&](const Scene& sc) { rename(sc.h); },
         "cmd_cluster_create not a cluster \\H\n"},
        {"delete", [](const Scene& sc) { UndoPushClusterDelete(sc.h); }, [&](const Scene& sc) { rename(sc.h); },
         "cmd_cluster_delete not a cluster\n"},
        {"move", [](const Scene& sc) { UndoPushClusterMove("place", sc.g, Vec3f(9, 9, 0), sc.g->position); },
         [&](const Scene& sc) { rename(sc.g); }, "cmd_cluster_move not a cluster\n"},
        {"move fixed",
         [](const Scene& sc) { UndoPushClusterMoveFixed("PlaceFixed", sc.g, Vec3f(9, 9, 0), sc.g->position); },
         [&](const Scene& sc) { rename(sc.g); }, "cmd_cluster_move_fixed not a cluster\n"},
        {"rename", [](const Scene& sc) { UndoPushClusterRename("\\Old", sc.g); },
         [&](const Scene& sc) { rename(sc.g); }, "cmd_cluster_rename not a cluster \\G\n"},
        {"state", [&](const Scene& sc) { UndoPushClusterState(sc.g, colour, true); },
         [&](const Scene& sc) { rename(sc.g); }, "cmd_cluster_state not a cluster\n"},
        {"hide", [](const Scene& sc) { UndoPushClusterHide(sc.g, true); }, [&](const Scene& sc) { rename(sc.g); },
         "cmd_cluster_hide not a cluster\n"},
        {"compact", [](const Scene& sc) { CompactByHand(sc.g); }, [&](const Scene& sc) { rename(sc.g); },
         "cmd_cluster_compact not a cluster\n"},
        {"remove, sub-group", [](const Scene& sc) { sc.s->RemoveSubCluster(sc.sub, true); },
         [&](const Scene& sc) { rename(sc.sub); }, "cmd_cluster_removecluster not a cluster\n"},
        {"remove, parent", [](const Scene& sc) { sc.s->RemoveSubCluster(sc.sub, true); },
         [&](const Scene& sc) { rename(sc.s); }, "cmd_cluster_removecluster not a parent cluster\n"},
        {"add, sub-group", [](const Scene& sc) { UndoPushClusterAddCluster(sc.sub, sc.s); },
         [&](const Scene& sc) { rename(sc.sub); }, "cmd_cluster_addcluster not a cluster \\S\\Sub\n"},
        {"add, parent", [](const Scene& sc) { UndoPushClusterAddCluster(sc.sub, sc.s); },
         [&](const Scene& sc) { rename(sc.s); }, "cmd_cluster_addcluster not a parent cluster \\S\n"},
        // The old name taken again meanwhile (by an edit no step holds):
        // giving it back would make it unique, "P_1".
        {"property rename",
         [](const Scene&) {
             g_objAttribs[0]["P"] = "v";
             PropListAdd("P", false);
             PropListRename("P", "Q");
         },
         [](const Scene&) {
             UndoRecordingOff();
             ObjectSetAttrib(1, "P", "w", false, false);
             UndoRecordingRestore();
         },
         "cmd_prop_rename cannot rename Q back to P\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Scene sc = MakeScene();
        sc.g->RemoveObject(1);  // a hole for the compaction
        g_objGroup[1] = sc.h->id;
        row.push(sc);
        row.lose(sc);
        const QStringList before = Snapshot();
        EXPECT_EQ(CapturedStdout([] { UndoGroupUndo(); }), row.line);
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(UndoCommands, ObjectPropertyUndoAndRedo)
{
    MakeScene();
    g_objAttribs[0]["P"] = "old";
    ObjectSetAttrib(0, "P", "new", true, true);
    ObjectSetAttrib(1, "PROTECT", "Y", true, true);  // defined by the edit
    journaltest::JournalMark();
    UndoGroupUndo();
    EXPECT_FALSE(g_objAttribs[1].contains("PROTECT"));  // not left defined and empty
    EXPECT_EQ(g_objProtected[1], 0);
    UndoGroupUndo();
    EXPECT_EQ(ObjectGetAttrib(0, "P"), "old");
    UndoGroupRedo();
    EXPECT_EQ(ObjectGetAttrib(0, "P"), "new");
    EXPECT_TRUE(g_objAttribsChanged[0].value("P"));
    UndoGroupRedo();
    EXPECT_EQ(g_objAttribs[1].value("PROTECT"), "Y");
    EXPECT_EQ(g_objProtected[1], 1);
    EXPECT_TRUE(OtherRecords().isEmpty());  // undo and redo journal nothing of their own
}

TEST_F(UndoCommands, ObjectMoveBetweenGroupsOfTheShownGrouping)
{
    const Scene sc = MakeScene();
    sc.h->AddObject(5, true, false, -1);
    g_objGroup[5] = sc.h->id;
    // Object 1 moved from G slot 1 to H, as the single-object move makes it.
    sc.g->RemoveObject(1);
    const int slot = sc.h->AddObject(1, true, false, -1);
    ASSERT_EQ(slot, 2);
    g_objGroup[1] = sc.h->id;
    ASSERT_EQ(sc.h->AddObject(6, true, false, -1), 3);
    g_objGroup[6] = sc.h->id;
    Mark();
    UndoPushObjMove("\\G", 1, "\\H", slot, 1);

    UndoGroupUndo();
    EXPECT_EQ(g_objGroup[1], sc.g->id);
    EXPECT_EQ(sc.g->SlotOfObject(1), 1);
    EXPECT_EQ(sc.h->SlotOfObject(1), -1);
    EXPECT_EQ(g_objAttribs[1].value("Other"), "G");
    // The later objects of H close the gap.
    EXPECT_EQ(sc.h->slotObject[2], 6);

    UndoGroupRedo();
    EXPECT_EQ(g_objGroup[1], sc.h->id);
    EXPECT_GE(sc.h->SlotOfObject(1), 0);
    EXPECT_EQ(sc.g->SlotOfObject(1), -1);
    EXPECT_EQ(g_objAttribs[1].value("Other"), "H");

    // The base grouping shown: the home group follows.
    g_baseGroupingShown = 1;
    UndoGroupUndo();
    EXPECT_EQ(g_objHomeGroup[1], sc.g->id);
    g_baseGroupingShown = 0;
}

TEST_F(UndoCommands, ObjectMoveBetweenHomeGroups)
{
    MakeScene();
    g_baseGroupProp = "Base";
    auto* ha = new ClusterClass(0, false);
    auto* hb = new ClusterClass(1, false);
    ha->SetStoredNames(ha->ParentFullName(), "\\HA");
    hb->SetStoredNames(hb->ParentFullName(), "\\HB");
    ha->shortName = "HA";
    hb->shortName = "HB";
    g_homeClusters = {ha, hb};
    g_homeClusterCount = 2;
    ha->AddObjects({6});
    hb->AddObjects({5});
    g_objHomeGroup[6] = 0;
    g_objHomeGroup[5] = 1;
    // Object 6 moved from HA slot 0 into HB, as a destination move makes it.
    ha->RemoveObject(6);
    const int slot = hb->AddObject(6, true, false, -1);
    g_objHomeGroup[6] = 1;
    g_objAttribs[6]["Base"] = "HB";
    g_homeGroupsChanged = false;
    UndoPushObjMove("\\HA", 0, "\\HB", slot, 6, true);
    const QStringList shown = Snapshot();

    UndoGroupUndo();
    EXPECT_EQ(g_objHomeGroup[6], 0);
    EXPECT_EQ(ha->SlotOfObject(6), 0);
    EXPECT_EQ(hb->SlotOfObject(6), -1);
    EXPECT_EQ(g_objAttribs[6].value("Base"), "HA");
    UndoGroupRedo();
    EXPECT_EQ(g_objHomeGroup[6], 1);
    EXPECT_EQ(hb->SlotOfObject(6), slot);
    EXPECT_EQ(ha->memberCount, -1);
    EXPECT_TRUE(g_homeGroupsChanged);  // HA was emptied
    EXPECT_EQ(g_objAttribs[6].value("Base"), "HB");
    EXPECT_EQ(Snapshot(), shown);  // the shown grouping is not touched
}

TEST_F(UndoCommands, ObjectDeleteSelectAndDeselect)
{
    SirelMain window;  // the selection set shown follows the undo steps
    const Scene sc = MakeScene();
    g_baseGroupingShown = 1;
    g_homeClusters = {new ClusterClass(*sc.g)};
    g_homeClusterCount = 1;
    g_objHomeGroup[1] = 0;
    ObjectDelete(1);
    UndoPushObjSelect(2, 3);
    UndoPushObjDeselect(2, -1);
    // Object 2's selected flag, object 1's deleted flag and slot in G after
    // each step: undone deselect, select, delete; then redone.
    auto state = [&] { return QString("%1 %2 %3").arg(g_objSelected[2]).arg(g_objDeleted[1]).arg(sc.g->SlotOfObject(1)); };
    QStringList states;
    QList<int> sets;  // the current selection set after each step
    for (int k = 0; k < 3; ++k) {
        UndoGroupUndo();
        states << state();
        sets << g_curSelSet;
    }
    for (int k = 0; k < 3; ++k) {
        UndoGroupRedo();
        states << state();
        sets << g_curSelSet;
    }
    EXPECT_EQ(states, (QStringList{"1 1 -1", "0 1 -1", "0 0 1", "0 1 -1", "1 1 -1", "0 1 -1"}));
    EXPECT_EQ(sets, (QList<int>{-1, 3, 3, 3, 3, -1}));
    EXPECT_TRUE(window.Form().action("actionAll_Selections")->isChecked());
    EXPECT_EQ(window.StatusLabel(3)->text(), "All Selection");
}

TEST_F(UndoCommands, GroupCreateUndoAndRedo)
{
    const Scene sc = MakeScene();
    {
        SCOPED_TRACE("a group that received objects stays");
        UndoPushClusterCreate(sc.h, false);
        EXPECT_EQ(CapturedStdout([] { UndoGroupUndo(); }), "cmd_cluster_create cluster not empty\n");
        EXPECT_EQ(sc.h->memberCount, 1);
    }
    {
        SCOPED_TRACE("an empty group is deleted and revived, its home copy too");
        g_baseGroupingShown = 1;
        Mark();
        TreeProbe tree;
        tree.Open();
        const int id = ClusterNew(false, true, true);
        ClusterClass* fresh = G(id);
        ASSERT_EQ(g_homeClusters.back()->FullName(), fresh->FullName());
        // The home copies are saved again after every step, one per group:
        // looked up afresh.
        auto home = [id] { return g_homeClusters.at(size_t(id)); };
        g_clusterListDirty = false;
        UndoGroupUndo();
        EXPECT_EQ(fresh->memberCount, -1);
        EXPECT_EQ(home()->memberCount, -1);
        EXPECT_TRUE(g_clusterListDirty);
        EXPECT_EQ(tree.rebuilds, 2);
        g_clusterListDirty = false;
        UndoGroupRedo();
        EXPECT_EQ(fresh->memberCount, 0);
        EXPECT_EQ(home()->memberCount, 0);
        EXPECT_EQ(fresh->FullName(), QString("\\Group_%1").arg(id));
        EXPECT_TRUE(g_clusterListDirty);
        // A home copy with objects is not emptied by the command; the copy
        // saved after the step then follows the shown group.
        home()->memberCount = 2;
        EXPECT_EQ(CapturedStdout([] { UndoGroupUndo(); }), "cmd_cluster_create maincluster not empty\n");
        EXPECT_EQ(home()->memberCount, fresh->memberCount);
        g_baseGroupingShown = 0;
    }
}

TEST_F(UndoCommands, GroupRenameFindsTheGroupByItsNewName)
{
    const Scene sc = MakeScene();
    sc.sub->SetName("Renamed", true);
    EXPECT_EQ(sc.sub->FullName(), "\\S\\Renamed");
    UndoGroupUndo();
    EXPECT_EQ(sc.sub->FullName(), "\\S\\Sub");
    EXPECT_EQ(sc.sub->shortName, "Sub");
    UndoGroupRedo();
    EXPECT_EQ(sc.sub->FullName(), "\\S\\Renamed");
    // A regular and a super group may share a full name: each command finds its own.
    ClusterClass* twin = NewGroup(false, "S");
    ASSERT_GT(twin->id, sc.s->id);
    Mark();
    twin->SetName("Twin", true);
    UndoGroupUndo();
    EXPECT_EQ(twin->FullName(), "\\S");
    EXPECT_EQ(sc.s->FullName(), "\\S");
    UndoGroupRedo();
    EXPECT_EQ(twin->FullName(), "\\Twin");
    EXPECT_EQ(sc.s->FullName(), "\\S");
    EXPECT_EQ(sc.sub->FullName(), "\\S\\Renamed");
}

// A deleted group keeps blocking its name: a group released beside it takes
// the suffix, and the undo of the release gives its name back.  A live and a
// deleted group of one name (as journals written before names were kept
// unique can leave) are told apart: the live one is found first.
TEST_F(UndoCommands, ALiveGroupIsFoundBeforeADeletedOne)
{
    Start(8, "Other");
    ClusterClass* gone = NewGroup(false, "A");
    Fill(gone, {0, 1});
    ClusterClass* s = NewGroup(true, "S");
    ClusterClass* x = NewGroup(false, "A");
    s->AddSubCluster(x, false, false);
    x->SetName("A", false);
    Fill(x, {2, 3, 4});
    gone->memberCount = -1;  // deleted; its objects went with it
    ASSERT_EQ(x->FullName(), "\\S\\A");
    Mark();
    s->RemoveSubCluster(x, true);
    EXPECT_EQ(x->FullName(), "\\A_1");
    EXPECT_EQ(g_objAttribs[2].value("Other"), "A_1");
    UndoGroupUndo();
    EXPECT_EQ(x->FullName(), "\\S\\A");
    EXPECT_EQ(g_objAttribs[2].value("Other"), "A");
    UndoGroupRedo();
    EXPECT_EQ(x->FullName(), "\\A_1");

    // The same full name for both, written by hand.
    x->shortName = "A";
    x->SetStoredNames(x->ParentFullName(), gone->FullName());
    ClusterNameIndexInvalidate();
    Mark();
    x->RemoveObject(3);
    const QString before = SlotText(x);
    const QString deleted = SlotText(gone);
    CompactByHand(x);
    UndoGroupUndo();
    EXPECT_EQ(SlotText(x), before);
    EXPECT_EQ(SlotText(gone), deleted);
    // Reviving a deleted group finds the deleted one.
    Mark();
    UndoPushClusterDelete(gone);
    UndoGroupUndo();
    EXPECT_EQ(gone->memberCount, 0);
    EXPECT_EQ(x->memberCount, 2);  // the live one is left alone
}

TEST_F(UndoCommands, CompactUndoThenRedoRestoresTheSlotsExactly)
{
    const Scene sc = MakeScene();
    for (int obj : {5, 6, 7}) sc.g->AddObject(obj, false, false, -1);
    sc.g->RemoveObject(1);
    sc.g->RemoveObject(5);
    const QString holes = SlotText(sc.g);
    CompactByHand(sc.g);
    const QString compacted = SlotText(sc.g);
    ASSERT_NE(holes, compacted);
    for (int round = 0; round < 2; ++round) {
        UndoGroupUndo();
        EXPECT_EQ(SlotText(sc.g), holes);
        EXPECT_EQ(sc.g->slotRects.size(), sc.g->slotObject.size());
        UndoGroupRedo();
        EXPECT_EQ(SlotText(sc.g), compacted);
    }
    // A super group's slots are its inner group's.
    sc.s->AddObject(1, false, false, -1);
    sc.s->AddObject(5, false, false, -1);
    sc.s->innerGroup->RemoveObject(1);
    const QString inner = SlotText(sc.s->innerGroup);
    CompactByHand(sc.s);
    UndoGroupUndo();
    EXPECT_EQ(SlotText(sc.s->innerGroup), inner);
}

// One frame of the scene at that tick: every animating group takes a step.
static void Frame(uint32_t tick)
{
    g_tickNow = tick;
    for (int id = 0; id < g_clusterCount; ++id)
        if (G(id)->animating) G(id)->AnimateStep();
}

TEST_F(UndoCommands, GroupMoveStopsAnimationsFirst)
{
    const Scene sc = MakeScene();
    EaseTableFill();
    g_dOptions.animDuration = 1000;
    g_dOptions.noAnim = g_dOptions.noGroupAnim = false;
    g_tickNow = 1000;
    ClusterClass* deep = NewGroup(true, "Deep");
    sc.s->AddSubCluster(deep, false, false);
    const Vec3f from = sc.s->position, to = from + Vec3f(-60, 40, 0);
    Mark();
    sc.s->AnimateStart(from, to, true);
    Frame(1500);
    ASSERT_TRUE(sc.s->animating && sc.sub->animating && deep->animating);
    UndoGroupUndo();
    for (const ClusterClass* g : {sc.s, sc.sub, deep}) EXPECT_FALSE(g->animating || g->animFirstStep);
    EXPECT_TRUE(Vec3AlmostEqual(sc.s->position, from));
    // Later frames leave it there.
    Frame(1800);
    Frame(2600);
    EXPECT_TRUE(Vec3AlmostEqual(sc.s->position, from));
    UndoGroupRedo();
    EXPECT_TRUE(Vec3AlmostEqual(sc.s->position, to));

    // A fixed group's move, undone while a sub-group animates.
    sc.s->fixed = true;
    const Vec3f fixedFrom = sc.s->position, fixedTo = fixedFrom + Vec3f(30, 0, 0);
    sc.s->PlaceFixed(fixedTo, true, true);
    const Vec3f subAt = sc.sub->position;
    sc.sub->AnimateStart(subAt, subAt + Vec3f(0, 50, 0), false);
    Frame(2900);
    ASSERT_TRUE(sc.sub->animating);
    UndoGroupUndo();
    EXPECT_FALSE(sc.sub->animating);
    EXPECT_TRUE(Vec3AlmostEqual(sc.s->position, fixedFrom));
    Frame(4000);
    EXPECT_TRUE(Vec3AlmostEqual(sc.s->position, fixedFrom));
    UndoGroupRedo();
    EXPECT_TRUE(Vec3AlmostEqual(sc.s->position, fixedTo));
}

// Runs frames until no group animates.
static void Settle()
{
    for (int k = 0; k < 10; ++k) Frame(g_tickNow + 2000);
}

// Animations on, room made after moves and growth, drags in the plane of the
// 2D mode; a camera the lifted drag can use.
static void StartMoves(int objects)
{
    Start(objects, "Other");
    EaseTableFill();
    g_dOptions.animDuration = 1000;
    g_dOptions.noAnim = g_dOptions.noGroupAnim = false;
    g_dOptions.makeRoomAfterMove = g_dOptions.makeRoomOnGrow = true;
    g_dOptions.dragClusterInPlane = true;
    g_dOptions.mode3D = false;
    g_camera.depthUnit = 2;
    g_camera.eye = Vec3f(0, 0, 200);
    g_camera.distance = 200;
    g_camera.fov = 45;
    g_camera.aspect = 1;
    g_tickNow = 1000;
}

// A group drag as the scene makes it: grab, three moves by `by` in all, and
// the release in the "move group" macro, with Alt a merge onto target first.
static void DragBy(ClusterClass* g, const Vec3f& by, bool alt = false, int target = -1)
{
    g_rootInnerCluster = nullptr;
    // Grabbed at its corner: the lifted drag drops the corner under the mouse.
    g_mouseWorld = Vec3f(g->position.x, g->position.y, 0);
    if (ClustDragStart(g->id) != 1) return;
    const bool inPlane = g_dOptions.dragClusterInPlane && !g_dOptions.mode3D;
    for (int k = 0; k < 3; ++k) {
        g_mouseWorld = g_mouseWorld + by * (1.0f / 3);
        g->DragMove(inPlane, true);
    }
    UndoMacroBegin("move group");
    if (alt) {
        const int merged = ClusterMerge(ClustDrag, target);
        if (merged >= 0) ClustDrag = merged;
    }
    ClustDragDrop();
    UndoMacroEnd();
    ClusterInvalidateBounds();
}

// Drag a super group by -300, compact it, undo: the sub-groups go back to
// where the drag left them, not to where they were before it.
TEST_F(UndoCommands, CompactionAfterASuperGroupDragUndoesToTheDraggedPlaces)
{
    for (bool threeD : {false, true}) {
        SCOPED_TRACE(threeD ? "3D mode, lifted" : "2D mode, in the plane");
        StartMoves(6);
        g_dOptions.mode3D = threeD;
        g_dOptions.dragClusterInPlane = !threeD;
        ClusterClass* s = NewGroup(true, "S");
        ClusterClass* a = NewGroup(false, "A");
        ClusterClass* b = NewGroup(false, "B");
        Fill(a, {0, 1});
        Fill(b, {2, 3, 4});
        s->AddSubCluster(a, false, false);
        s->AddSubCluster(b, false, false);
        s->Place(Vec3f(0, 0, 0), false, false);
        a->Place(Vec3f(-40, -20, 0.2f), false, false);
        b->Place(Vec3f(-90, -20, 0.2f), false, false);
        s->PlaceInnerGroup();
        Mark();
        const QStringList before = Snapshot();

        DragBy(s, Vec3f(-300, 0, 0));
        Settle();
        EXPECT_NEAR(a->position.x, -340, 1e-3);
        EXPECT_NEAR(b->position.x, -390, 1e-3);
        const QStringList dragged = Snapshot();
        s->Compact(false, true);
        Settle();
        ASSERT_NE(Snapshot(), dragged);
        UndoGroupUndo();
        EXPECT_EQ(Snapshot(), dragged);
        while (g_undoGroup->activeStack()->canUndo()) UndoGroupUndo();
        EXPECT_EQ(Snapshot(), before);
    }
}

// The merge's own step goes back to where the group stood before the merge
// when no drag preceded it (a replayed merge, a merge from a command).
TEST_F(UndoCommands, MergeWithoutADragUndoesToThePlaceBeforeIt)
{
    struct Case {
        const char* what;
        bool superTarget;
    };
    for (const Case& c : {Case{"into a super group", true}, Case{"into a regular group", false}}) {
        SCOPED_TRACE(c.what);
        StartMoves(6);
        ClusterClass* g = NewGroup(false, "G");
        ClusterClass* target = NewGroup(c.superTarget, "T");
        Fill(g, {0, 1});
        g->Place(Vec3f(-70, 30, 0), false, false);
        target->Place(Vec3f(200, 0, 0), false, false);
        Mark();
        ClusterMerge(g->id, target->id);
        EXPECT_EQ(g->dragStartPos, kNoPosition);
        while (g_undoGroup->activeStack()->canUndo()) UndoGroupUndo();
        EXPECT_EQ(g->position, Vec3f(-70, 30, 0));
        EXPECT_EQ(g->parent, nullptr);
    }
}

// A group-move step whose start is the no-position triple goes back to
// where the group stood when the step was pushed, never to the triple; a
// command made with it directly leaves the group where it is.
TEST_F(UndoCommands, AMoveFromTheNoPositionTripleUndoesToWhereTheGroupStood)
{
    struct Case {
        const char* what;
        bool fixed;
        bool animating;
    };
    for (const Case& c : {Case{"a move", false, false}, Case{"a fixed move", true, false},
                          Case{"a move while the group animates", false, true}}) {
        SCOPED_TRACE(c.what);
        StartMoves(6);
        ClusterClass* g = NewGroup(false, "G");
        Fill(g, {0, 1});
        g->Place(Vec3f(-70, 30, 0), false, false);
        Vec3f stood = g->position;
        if (c.animating) {
            UndoRecordingOff();
            g->AnimateStart(g->position, Vec3f(-120, 30, 0), false);
            UndoRecordingRestore();
            ASSERT_TRUE(g->animating);
            stood = g->animTo;
        }
        Mark();
        if (c.fixed)
            UndoPushClusterMoveFixed("PlaceFixed", g, kNoPosition, Vec3f(50, 50, 0));
        else
            UndoPushClusterMove("place", g, kNoPosition, Vec3f(50, 50, 0));
        // Moved on without a step of its own: the undo brings it back.
        UndoRecordingOff();
        g->AnimateCancel();
        g->PlaceFixed(Vec3f(400, -400, 0), false, false);
        UndoRecordingRestore();
        UndoGroupUndo();
        EXPECT_EQ(g->position, stood);
        UndoGroupRedo();
        EXPECT_EQ(g->position, Vec3f(50, 50, 0));
    }

    StartMoves(6);
    ClusterClass* g = NewGroup(false, "G");
    g->Place(Vec3f(-70, 30, 0), false, false);
    cmd_cluster_move direct("place", g->FullName(), 0, kNoPosition, Vec3f(10, 10, 0));
    direct.undo();
    EXPECT_EQ(g->position, Vec3f(-70, 30, 0));
}

// A super group's animated move started while a sub-group's own move has
// just started carries that move along: the sub-group ends at its own
// target shifted with the super group, that place is journalled, and undo
// then redo give the same places.
TEST_F(UndoCommands, AnimatedSuperGroupMoveCarriesASubGroupsStartedMove)
{
    StartMoves(6);
    ClusterClass* s = NewGroup(true, "S");
    ClusterClass* a = NewGroup(false, "A");
    Fill(a, {0, 1});
    s->AddSubCluster(a, false, false);
    s->Place(Vec3f(0, 0, 0), false, false);
    a->Place(Vec3f(-40, -20, 0.2f), false, false);
    Mark();
    const QStringList before = Snapshot();
    a->AnimateStart(a->position, Vec3f(-40, -70, 0.2f), true);
    s->AnimateStart(s->position, Vec3f(-100, 0, 0), true);
    Settle();
    EXPECT_EQ(s->position, Vec3f(-100, 0, 0));
    EXPECT_EQ(a->position, Vec3f(-140, -70, 0.2f));
    EXPECT_TRUE(Records().contains("CLUSTER_MOVE \\S\\A -140.000 -70.000"));
    const QStringList after = Snapshot();
    UndoGroupUndo();
    UndoGroupUndo();
    EXPECT_EQ(Snapshot(), before);
    UndoGroupRedo();
    UndoGroupRedo();
    EXPECT_EQ(Snapshot(), after);
}

TEST_F(UndoCommands, StateHideHomothetyAndRecluster)
{
    const Scene sc = MakeScene();
    const float colour[4] = {0.5f, 0.5f, 0.5f, 1};
    UndoPushClusterState(sc.g, colour, false);
    UndoPushClusterHide(sc.sub, true);
    UndoPushHomothety(2.0f);
    UndoPushChangeCell("a", "b", QModelIndex());
    g_clusterPlotOn = false;
    g_sceneBoundsValid = true;
    sc.sub->hidden = true;
    sc.g->done = 1;
    const CameraState camera = g_camera;
    g_camera = CameraState();
    g_camera.center = Vec3f(10, -4, 0);
    QString printed = CapturedStdout([] {
        for (int k = 0; k < 4; ++k) UndoGroupUndo();
    });
    EXPECT_FALSE(g_sceneBoundsValid);
    EXPECT_FALSE(sc.sub->hidden);
    EXPECT_EQ(sc.g->done, 0);
    EXPECT_EQ(printed, "eye 0.00 0.00 100.00 center 5.00 -2.00\n");
    // Redone while the plot layout is on, the homothety scales its axes too.
    const AxisRecord axes = g_axes[0];
    g_axes[0].length = 3;
    g_axes[0].origin = Vec3f(1, -2, 0);
    g_clusterPlotOn = true;
    printed = CapturedStdout([] {
        for (int k = 0; k < 4; ++k) UndoGroupRedo();
    });
    g_clusterPlotOn = false;
    EXPECT_EQ(g_axes[0].length, 6);
    EXPECT_EQ(g_axes[0].origin, Vec3f(2, -4, 0));
    g_axes[0] = axes;
    EXPECT_TRUE(sc.sub->hidden);
    EXPECT_EQ(sc.g->done, 1);
    EXPECT_EQ(printed, "eye 0.00 0.00 200.00 center 10.00 -4.00\n");
    EXPECT_TRUE(Vec3AlmostEqual(g_camera.eye, Vec3f(0, 0, 200)));
    g_camera = camera;
    EXPECT_TRUE(OtherRecords().isEmpty());

    // The regrouping command (the regrouping itself pushes none) regroups by
    // the old property, whose stack becomes the active one, and back.
    for (int obj = 0; obj < 8; ++obj) {
        g_objAttribs[size_t(obj)]["Old"] = obj < 4 ? "x" : "y";
        g_objAttribs[size_t(obj)]["New"] = QString::number(obj % 3);
    }
    UndoPushRecluster("Old", "New");
    UndoGroupUndo();
    EXPECT_EQ(g_groupByProperty, "Old");
    EXPECT_EQ(g_undoGroup->activeStack()->objectName(), "Old");
    EXPECT_EQ(g_clusterCount, 2);
    EXPECT_EQ(G(1)->slotObject, (std::vector<int>{4, 5, 6, 7}));
    UndoStackActivate("Other");
    UndoGroupRedo();
    EXPECT_EQ(g_groupByProperty, "New");
    EXPECT_EQ(g_clusterCount, 3);
    EXPECT_EQ(g_objGroup[5], 2);
}

// Undoing every step of a random edit sequence gives back the state before
// it, and redoing every step the state after it.
TEST_F(UndoCommands, UndoAllAndRedoAllOverRandomEdits)
{
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        Start(30, seed % 2 ? "Cluster" : "Other");
        ProjectSrand(seed);
        EaseTableFill();
        g_dOptions.animDuration = 1000;
        g_dOptions.noAnim = g_dOptions.noGroupAnim = false;
        g_tickNow = 1000;
        // Regular groups with holes, super groups with sub-groups, one of
        // them with objects of its own.
        for (int k = 0; k < 4; ++k) {
            ClusterClass* g = NewGroup(false, QString("R%1").arg(k));
            Fill(g, {4 * k, 4 * k + 1, 4 * k + 2, 4 * k + 3});
            g->RemoveObject(4 * k + 1);
            g_objGroup[4 * k + 1] = -1;
        }
        ClusterClass* s1 = NewGroup(true, "S1");
        ClusterClass* s2 = NewGroup(true, "S2");
        // Path columns as nesting writes them.
        s1->AddSubCluster(G(0), true, false);
        s1->AddSubCluster(G(1), true, false);
        s2->AddSubCluster(G(2), true, false);
        s1->AddSubCluster(s2, true, false);
        for (int obj : {20, 21}) {
            g_objGroup[obj] = s2->id;
            s2->AddObject(obj, true, false, -1);
            g_objAttribs[size_t(obj)][g_groupByProperty] = "S2";
        }
        for (int obj = 0; obj < 30; obj += 3) g_objAttribs[size_t(obj)]["P"] = QString::number(obj);
        Mark();
        const QStringList initial = Snapshot();

        auto liveGroup = [](bool wantSuper) -> ClusterClass* {
            std::vector<ClusterClass*> live;
            for (int id = 0; id < g_clusterCount; ++id)
                if (G(id)->memberCount >= 0 && (!wantSuper || G(id)->isSuper)) live.push_back(G(id));
            return live.empty() ? nullptr : live[size_t(ProjectRand()) % live.size()];
        };
        // The state after each step that pushed, by the stack's index.
        const QUndoStack* stack = g_undoGroup->activeStack();
        std::map<int, QStringList> after{{0, initial}};
        for (int step = 0; step < 40; ++step) {
            ClusterClass* g = liveGroup(false);
            ClusterClass* s = liveGroup(true);
            const int op = ProjectRand() % 10;
            switch (op) {
                case 0: {
                    const int obj = ProjectRand() % 30;
                    const QString name = QStringList{"P", "Q", "PROTECT"}[ProjectRand() % 3];
                    ObjectSetAttrib(obj, name, QString::number(ProjectRand() % 5), true, true);
                    break;
                }
                case 1:
                    ClusterNew(ProjectRand() % 3 == 0, true, true);
                    break;
                // New names (clashing names: ClusterUniqueNames.RandomEditsKeepFullNamesUnique).
                case 2:
                    if (g) g->SetName(QString("N %1").arg(step), true);
                    break;
                case 3:
                    if (g) g->Place(Vec3f(float(ProjectRand() % 200), -float(ProjectRand() % 200), 0), true, true);
                    break;
                case 4:
                    if (g && s) s->AddSubCluster(g, true, true);
                    break;
                case 5:
                    if (s && !s->subGroups.empty())
                        s->RemoveSubCluster(s->subGroups[size_t(ProjectRand()) % s->subGroups.size()], true);
                    break;
                case 6:
                    if (g) CompactByHand(g);
                    break;
                case 7:
                    if (s && s->innerGroup->memberCount <= 0) ClusterDelete(s->id);
                    break;
                case 8: {
                    // As the wheel scales the layout.
                    const float factor = QList<float>{0.5f, 1.1f, 2.0f}[ProjectRand() % 3];
                    UndoMacroBegin("homothety");
                    UndoPushHomothety(factor);
                    ClusterHomothety(factor);
                    UndoMacroEnd();
                    break;
                }
                case 9:
                    if (g) {
                        g->AnimateStart(g->position, Vec3f(-float(ProjectRand() % 300), float(ProjectRand() % 99), 0),
                                        true);
                        Frame(g_tickNow + 300);
                        g->AnimateStop();
                        Frame(g_tickNow + 1200);  // the sub-groups' moves end too
                    }
                    break;
            }
            after[stack->index()] = Snapshot();
        }
        const QStringList final = Snapshot();
        while (stack->canUndo()) {
            UndoGroupUndo();
            const auto it = after.find(stack->index());
            if (it == after.end()) continue;
            ASSERT_EQ(Snapshot().join('\n').toStdString(), it->second.join('\n').toStdString())
                << "undone to step " << stack->index();
        }
        EXPECT_EQ(Snapshot().join('\n').toStdString(), initial.join('\n').toStdString());
        while (stack->canRedo()) UndoGroupRedo();
        EXPECT_EQ(Snapshot().join('\n').toStdString(), final.join('\n').toStdString());
        if (HasFailure()) break;
    }
}

namespace {

// Everything an undo of a session must bring back, the positions apart so
// they can be compared with a tolerance: per live group its names, kind,
// nesting, flags and slots, and per object its group.
struct SessionState {
    QStringList lines;
    std::vector<float> coords;
};

SessionState SessionSnapshot()
{
    SessionState state;
    for (int id = 0; id < g_clusterCount; ++id) {
        const ClusterClass* g = G(id);
        if (g->memberCount < 0) continue;
        // The sub-groups by their records, each naming this group its parent.
        std::vector<int> subs;
        for (const ClusterClass* sub : g->subGroups) subs.push_back(sub->parent == g ? sub->id : -1000 - sub->id);
        std::sort(subs.begin(), subs.end());
        state.lines << QString("%1 %2 super %3 parent %4 level %5 subs [%6] hidden %7 fixed %8 animating %9")
                           .arg(id)
                           .arg(g->FullName())
                           .arg(g->isSuper)
                           .arg(g->parentId)
                           .arg(g->level)
                           .arg(Ints(subs))
                           .arg(g->hidden)
                           .arg(g->fixed)
                           .arg(g->animating)
                    << "  " + SlotText(g->isSuper ? g->innerGroup : g);
        for (const ClusterClass* at : {g, g->isSuper ? g->innerGroup : g})
            state.coords.insert(state.coords.end(), {at->position.x, at->position.y, at->position.z});
    }
    QStringList groups;
    for (int obj = 0; obj < g_objCount; ++obj) groups << QString::number(g_objGroup[obj]);
    state.lines << "objects " + groups.join(' ');
    return state;
}

// Equal structure, and positions equal but for float rounding.
testing::AssertionResult SameState(const SessionState& actual, const SessionState& expected)
{
    if (actual.lines != expected.lines)
        return testing::AssertionFailure() << "structure\n"
                                           << actual.lines.join('\n').toStdString() << "\nexpected\n"
                                           << expected.lines.join('\n').toStdString();
    for (size_t k = 0; k < actual.coords.size(); ++k) {
        if (std::fabs(actual.coords[k] - expected.coords[k]) > 1e-3f * (1 + std::fabs(expected.coords[k])))
            return testing::AssertionFailure()
                   << "coordinate " << k % 3 << " of " << (k % 6 < 3 ? "" : "the inner group of ")
                   << expected.lines[int(k / 6) * 2].toStdString() << ": " << actual.coords[k] << " instead of "
                   << expected.coords[k];
    }
    return testing::AssertionSuccess();
}

// An undo step and its children, one per line, group moves with their places.
std::string StepText(const QUndoCommand* c, int depth = 0)
{
    std::string out = "\n" + std::string(size_t(depth) * 2, ' ') + c->text().toStdString();
    if (const auto* m = dynamic_cast<const cmd_cluster_move*>(c))
        out += " " + QStringList{m->Tag(), m->GroupName(), Point(m->OldPos()), Point(m->NewPos())}.join('|').toStdString();
    for (int i = 0; i < c->childCount(); ++i) out += StepText(c->child(i), depth + 1);
    return out;
}

}  // namespace

// Undoing every step of a random session of group edits gives back each
// state the session went through, down to the first; redoing every step
// gives back the last.  The sessions mix real compaction of regular and
// super groups and of all groups, merges and releases, drags in the plane
// and lifted in 3D (with merges on release), the three packings, making
// room, hiding, renaming and animated moves of super groups whose
// sub-groups move too.  Each seed of the table is one session.
TEST_F(UndoCommands, UndoAllAndRedoAllOverRandomSessions)
{
    std::vector<uint32_t> seeds;
    for (uint32_t seed = 1; seed <= 150; ++seed) seeds.push_back(seed);
    for (uint32_t seed : seeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        StartMoves(60);
        g_colorMode = seed % 2 == 0;
        g_dOptions.displayHidden = seed % 3 == 0;
        ProjectSrand(seed);
        auto random = [](int from, int to) { return from + ProjectRand() % (to - from + 1); };
        int object = 0;
        for (int k = 0; k < 9; ++k) {
            ClusterClass* g = NewGroup(false, QString("R%1").arg(k));
            std::vector<int> members;
            for (int m = random(2, 6); m > 0; --m) members.push_back(object++);
            Fill(g, members);
            if (random(0, 2) == 0) {
                g->RemoveObject(members[1]);
                g_objGroup[members[1]] = -1;
            }
            g->Place(Vec3f(float(random(-600, 0)), float(random(-600, 0)), 0), false, false);
            const float centre = g->contentBox.CentreX();
            const float width = float(random(5, 60));
            g->titleBox = Box3f(centre - width / 2, 0, 0, centre + width / 2, float(random(2, 8)), 0);
            g->titleDirty = false;
        }
        ClusterClass* s1 = NewGroup(true, "S1");
        ClusterClass* s2 = NewGroup(true, "S2");
        s1->Place(Vec3f(float(random(-600, 0)), float(random(-600, 0)), 0), false, false);
        s2->Place(Vec3f(float(random(-600, 0)), float(random(-600, 0)), 0), false, false);
        s1->AddSubCluster(G(0), false, false);
        s1->AddSubCluster(G(1), false, false);
        s2->AddSubCluster(G(2), false, false);
        s1->AddSubCluster(s2, false, false);
        for (int k = 0; k < 3; ++k) {
            s2->AddObject(object, false, false, -1);
            g_objGroup[object++] = s2->id;
        }
        if (seed % 4 == 0) G(7)->fixed = G(8)->fixed = true;
        Mark();

        auto live = [](int kind) -> ClusterClass* {
            std::vector<ClusterClass*> found;
            for (int id = 0; id < g_clusterCount; ++id) {
                ClusterClass* g = G(id);
                if (g->memberCount < 0) continue;
                if ((kind == 0 && g->isSuper) || (kind == 1 && !g->isSuper) || (kind == 2 && g->parentId >= 0))
                    continue;
                found.push_back(g);
            }
            return found.empty() ? nullptr : found[size_t(ProjectRand()) % found.size()];
        };
        const QUndoStack* stack = g_undoGroup->activeStack();
        std::map<int, SessionState> states{{0, SessionSnapshot()}};
        QStringList steps;
        for (int step = 0; step < 30; ++step) {
            ClusterClass* regular = live(0);
            ClusterClass* super = live(1);
            ClusterClass* top = live(2);
            ClusterClass* any = live(-1);
            const int op = random(0, 15);
            steps << QString::number(op);
            switch (op) {
                case 0:
                    regular->Compact(false, true);
                    break;
                case 1:
                    if (super) super->Compact(random(0, 1) == 1, true);
                    break;
                case 2:
                    ClusterCompactAll(random(0, 1) == 1);
                    break;
                case 3:
                    if (super) ClusterMerge(any->id, super->id);
                    break;
                case 4:
                    if (any->parent) ClusterMerge(any->id, -1);
                    break;
                case 5:
                case 6:
                    g_dOptions.mode3D = op == 6;
                    g_dOptions.dragClusterInPlane = op == 5;
                    DragBy(top ? top : any, Vec3f(float(random(-200, 200)), float(random(-200, 200)), 0),
                           super && random(0, 2) == 0, super ? super->id : -1);
                    g_dOptions.mode3D = false;
                    g_dOptions.dragClusterInPlane = true;
                    break;
                case 7:
                    ClusterPacking(10);
                    break;
                case 8:
                    ClusterPackingFixed();
                    break;
                case 9:
                    ClusterPackingSorted(random(0, 1));
                    break;
                case 10:
                    DoMakeRoom(any->id, random(0, 2), 10);
                    break;
                case 11:
                    any->SetHidden(!any->hidden, true);
                    break;
                case 12:
                    any->SetName(QString("N%1").arg(step), true);
                    break;
                case 13:
                    if (super && !super->subGroups.empty()) {
                        UndoMacroBegin("moves");
                        ClusterClass* sub = super->subGroups[size_t(ProjectRand()) % super->subGroups.size()];
                        sub->AnimateStart(sub->position, sub->position + Vec3f(0, float(random(-80, 80)), 0), true);
                        super->AnimateStart(super->position,
                                            super->position + Vec3f(float(random(-300, 300)), 0, 0), true);
                        UndoMacroEnd();
                    }
                    break;
                case 14: {
                    ClusterClass* made = G(ClusterNew(random(0, 1) == 1, true, true));
                    if (super && random(0, 1) == 1) ClusterMerge(made->id, super->id);
                    break;
                }
                case 15:
                    any->Place(any->position + Vec3f(float(random(-99, 99)), float(random(-99, 99)), 0), true, true);
                    break;
            }
            Settle();
            states[stack->index()] = SessionSnapshot();
        }
        SCOPED_TRACE("steps " + steps.join(' ').toStdString());
        const SessionState final = SessionSnapshot();
        // The state the session had at the stack's index, when it stopped
        // there; `step` is the command just undone or redone.
        auto asRecorded = [&](int step) {
            const auto it = states.find(stack->index());
            if (it == states.end()) return testing::AssertionSuccess();
            return SameState(SessionSnapshot(), it->second) << "\nat " << it->first << StepText(stack->command(step));
        };
        while (stack->canUndo()) {
            UndoGroupUndo();
            Settle();
            ASSERT_TRUE(asRecorded(stack->index())) << "undone";
        }
        while (stack->canRedo()) {
            UndoGroupRedo();
            Settle();
            ASSERT_TRUE(asRecorded(stack->index() - 1)) << "redone";
        }
        EXPECT_TRUE(SameState(SessionSnapshot(), final));
    }
}
