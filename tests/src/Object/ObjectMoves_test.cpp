// Moving objects between groups: the selection, the journal and undo, drops
// of dragged objects, destination and home-group moves, the slot sort, and
// bad input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Object/ObjectProps.h"
#include "src/Object/ObjectGroupFixture.h"

using ::testing::HasSubstr;
using namespace clustertest;
using namespace objtest;

using ObjectMoves = objtest::Test;

namespace {

// Every live group's cells and every object's group.
QStringList Layout()
{
    QStringList lines;
    for (int id = 0; id < g_clusterCount; ++id)
        if (G(id)->memberCount >= 0) lines << G(id)->FullName() + " [" + Slots(G(id)) + "]";
    QStringList groups;
    for (int obj = 0; obj < g_objCount; ++obj) groups << QString::number(g_objGroup[obj]);
    return lines << groups.join(',');
}

QString Corner(const ClusterClass* g, int obj)
{
    const Box3f b = g->ObjectBox(obj);
    return QString("%1 %2 %3").arg(b.minX).arg(b.minY).arg(b.minZ);
}

}  // namespace

TEST_F(ObjectMoves, TheSelectionMovesLastSelectedFirstInOneMacro)
{
    Start(8, "Other");
    ClusterClass* g = Group("G", {0, 1, 2});
    ClusterClass* h = Group("H", {3, 4});
    ClusterClass* t = Group("T", {5});
    const QStringList before = Layout();
    ObjectSelect(4);
    ObjectSelect(1);
    Mark();
    ObjectSetClusterWithSpace(1, t->id, false, false, true);
    EXPECT_EQ(Slots(t), "5,1,4,-1");
    EXPECT_EQ(g_objGroup[1], t->id);
    EXPECT_EQ(g_objGroup[4], t->id);
    EXPECT_EQ(g_objAttribs[4].value("Other"), "T");
    // One step of two records: marked so that a resume makes it one again.
    EXPECT_EQ(journaltest::JournalRecords(), (QStringList{"OBJ_MOVE \\T 1", "STEP BEGIN object move", "OBJ_MOVE \\T 4",
                                                          "STEP END object move"}));
    EXPECT_EQ(UndoEntries(), QStringList{"object move[compact group, move object, move object]"});
    EXPECT_TRUE(QueuedMoves().isEmpty());  // not animated

    // Undo through the stack: each object back in its slot, T as it was.
    UndoGroupUndo();
    EXPECT_EQ(Layout(), before);
    EXPECT_EQ(g_objAttribs[4].value("Other"), "H");
    UndoGroupRedo();
    EXPECT_EQ(g_objGroup[1], t->id);
    EXPECT_EQ(g_objGroup[4], t->id);

    // Into its own group: nothing, no record.
    Mark();
    const QStringList now = Layout();
    ObjectSetClusterWithSpace(0, g->id, true, true, true);
    EXPECT_EQ(Layout(), now);
    EXPECT_TRUE(Records().isEmpty());

    // One object, animated from its old cell to its new one.
    const QString from = Corner(g, 2);
    ObjectSetClusterWithSpace(2, h->id, true, false, true);
    ASSERT_EQ(g_objGroup[2], h->id);
    EXPECT_EQ(QueuedMoves(), QStringList{"2 " + from + " " + Corner(h, 2)});
    EXPECT_EQ(UndoEntries().last(), "object move[move object]");

    // A regular and a super group may share a full name: the undo puts the
    // object back into the regular group it left, emptied or not.
    ClusterClass* super = Group("T", {}, true);
    ClusterClass* s = Group("S", {6});
    super->SetName("S", false);
    ASSERT_EQ(super->FullName(), s->FullName());
    Mark();
    ObjectSetClusterWithSpace(6, g->id, false, false, true);
    EXPECT_EQ(s->memberCount, -1);
    UndoGroupUndo();
    EXPECT_EQ(g_objGroup[6], s->id);
    EXPECT_EQ(Slots(s), "6");
    EXPECT_EQ(super->innerGroup->memberCount, 0);
}

TEST_F(ObjectMoves, DropsOfDraggedObjects)
{
    Start(9, "Other");
    ClusterClass* g = Group("G", {0, 1, 2});
    ClusterClass* h = Group("H", {3, 4, 5});
    ClusterClass* t = Group("T", {6});
    g_dropPoint = Vec3f(-100, -100, 0);
    {
        SCOPED_TRACE("over empty space, one object or a selection in two groups");
        ObjectSelect(1);
        ObjectSelect(4);
        for (int dragged : {0, 1}) {
            const QStringList before = Layout();
            Mark();
            g_dragObject = dragged;
            ClusterDrop = -1;
            ObjectMoveSelectedToDrop();
            EXPECT_EQ(Layout(), before);
            EXPECT_TRUE(Records().isEmpty());
            EXPECT_TRUE(UndoEntries().isEmpty());
            EXPECT_EQ(g_dragObject, -1);
            // They fly back from the drop corner into their own cells.
            QStringList back;
            for (int obj : dragged == 0 ? std::vector<int>{0} : std::vector<int>{1, 4})
                back << QString("%1 -105 -105 0 %2").arg(obj).arg(Corner(G(g_objGroup[obj]), obj));
            EXPECT_EQ(QueuedMoves(), back);
        }
        ObjectClearSelection();
    }
    {
        SCOPED_TRACE("onto an object of another group: its slot, the later ones shift");
        Mark();
        g_dragObject = 0;
        ClusterDrop = h->id;
        ObjSelect = 4;
        ObjectMoveSelectedToDrop();
        EXPECT_EQ(Slots(h), "3,0,4,5");
        EXPECT_EQ(Slots(g), "-1,1,2,-1");
        EXPECT_EQ(g_objAttribs[0].value("Other"), "H");
        EXPECT_EQ(Records(), QStringList{"OBJ_MOVE \\H 0"});
        EXPECT_EQ(UndoEntries(), QStringList{" move object[move object]"});
        // Without an object under the mouse, before the object in the slot under it.
        g_dragObject = 1;
        ObjSelect = -1;
        BoxSelected = 0;
        ObjectMoveSelectedToDrop();
        EXPECT_EQ(Slots(h), "1,3,0,4,5,-1");
        // A free slot under the mouse takes the object.
        g_dragObject = 2;
        BoxSelected = 5;
        ObjectMoveSelectedToDrop();
        EXPECT_EQ(Slots(h), "1,3,0,4,5,2");
    }
    {
        SCOPED_TRACE("a selection: by group, then by slot, after one compact push");
        ObjectSelect(5);
        ObjectSelect(3);
        ObjectSelect(6);
        Mark();
        g_dragObject = 5;
        ClusterDrop = g->id;
        BoxSelected = -1;
        ObjSelect = 3;
        ObjectMoveSelectedToDrop();
        EXPECT_EQ(Slots(g), "3,5,6,-1");
        EXPECT_EQ(ObjSelect, 3);  // restored
        EXPECT_EQ(t->memberCount, -1);
        EXPECT_EQ(UndoEntries(), QStringList{" move object[compact group, move object, move object, move object]"});
        UndoGroupUndo();
        EXPECT_EQ(Slots(g), "-1,-1,-1,-1");
        EXPECT_EQ(Slots(t), "6");
    }
}

TEST_F(ObjectMoves, DestinationAndHomeGroupMoves)
{
    Start(6, "Base");
    const char* base[] = {"a", "a", "b", "b", "b", "c"};
    for (int obj = 0; obj < 6; ++obj) {
        g_objAttribs[size_t(obj)]["Base"] = base[obj];
        g_objAttribs[size_t(obj)]["Other"] = obj < 3 ? "x" : "y";
    }
    ObjectRecluster("Base", 0);
    ObjectRecluster("Other", 0);
    ASSERT_EQ(g_homeClusterCount, 3);
    g_camera.eye = Vec3f(7, 8, 100);

    // Into a destination property: the value with its path, a floating label.
    g_destGroupProperty = "Dest";
    g_destGroupName = "\\A\\B";
    g_destGroupLabel = "to B";
    Mark();
    const Box3f cell = G(g_objGroup[3])->ObjectBox(3);
    EXPECT_EQ(ObjectSetClusterWithSpaceLoop(3, 0, 0, false), 0);
    EXPECT_EQ(Records(), QStringList{"OBJ_PROPFULL Dest 3 \\A\\B"});
    EXPECT_EQ(g_objAttribs[3].value("Dest"), "B");
    EXPECT_EQ(g_objAttribs[3].value("SUPERCLUSTER_" + PropNameHash("Dest") + "_01"), "\\A");
    ASSERT_EQ(g_floatLabels.size(), 1u);
    EXPECT_EQ(g_nbFloatLabels, 1);
    const FloatLabel* label = g_floatLabels[0];
    EXPECT_EQ(label->text, "to B");
    EXPECT_EQ(label->frames, 200);
    EXPECT_EQ(label->start, Vec3f(cell.minX + 5, cell.minY + 5, cell.minZ));
    EXPECT_EQ(label->end, Vec3f(7, 8, 90));

    // Between home groups: the base property takes the home group's name, the
    // value a regrouping by it gives that group again.
    g_destGroupProperty = "Base";
    const QStringList shown = Layout();
    Mark();
    g_homeGroupsChanged = false;
    ObjectSetClusterWithSpaceLoop(5, 0, 0, false);  // from "c", which it empties
    EXPECT_EQ(g_objHomeGroup[5], 0);
    EXPECT_EQ(Slots(g_homeClusters[0]), "0,1,5,-1");
    EXPECT_EQ(g_homeClusters[2]->memberCount, -1);
    EXPECT_TRUE(g_homeGroupsChanged);
    EXPECT_EQ(g_objAttribs[5].value("Base"), "a");
    EXPECT_EQ(Records(), QStringList{"OBJ_PROP Base 5 a"});
    EXPECT_EQ(UndoEntries(), (QStringList{"object property", "move object"}));
    EXPECT_EQ(Layout(), shown);  // the shown grouping is not touched
    EXPECT_EQ(g_floatLabels.size(), 2u);
    // Undo through the stack: the object back in "c", then its value.
    UndoGroupUndo();
    EXPECT_EQ(g_objHomeGroup[5], 2);
    EXPECT_EQ(Slots(g_homeClusters[2]), "5");
    UndoGroupUndo();
    EXPECT_EQ(g_objAttribs[5].value("Base"), "c");
    // Into the home group it is in: nothing; a bad home group: the trace.
    Mark();
    ObjectSetClusterWithSpaceLoop(5, 2, 0, false);
    EXPECT_THAT(Traced([] { ObjectSetClusterWithSpaceLoop(5, 3, 0, false); }),
                HasSubstr("ObjectSetClusterWithSpaceLoop:0:MolSetClusterWithSpaceLoop! cl"));
    EXPECT_TRUE(Records().isEmpty());
    EXPECT_EQ(g_floatLabels.size(), 2u);
}

TEST_F(ObjectMoves, TheSlotSortKeepsHiddenObjectsAndTheGrid)
{
    Start(12, "Other");
    ClusterClass* g = Group("G", {0, 1, 2, 3});
    ClusterClass* k = Group("K", {4, 5, 6, 7, 8});
    ClusterClass* h = Group("H", {9, 10, 11});
    const char* values[] = {"3", "1", nullptr, "2", "5", "0", "4", "9", "1", "2", "1", "3"};
    for (int obj = 0; obj < 12; ++obj)
        if (values[obj]) g_objAttribs[size_t(obj)]["N"] = values[obj];
    // Five members in six slots, two taken out: three sortable members.
    k->RemoveObject(5);
    k->RemoveObject(7);
    g_objGroup[5] = g_objGroup[7] = -1;
    ASSERT_EQ(Slots(k), "4,-1,6,-1,8,-1");
    h->RemoveObject(9);  // a hole, and a hidden object that keeps slot 1
    g_objGroup[9] = -1;
    g_objHidden[10] = 1;

    ObjectSortByProp("N", true);
    EXPECT_EQ(Slots(g), "0,3,1,2");  // 3, 2, 1, undefined
    EXPECT_EQ(Slots(k), "4,6,8,-1,-1,-1");
    EXPECT_EQ(k->lastSlot, 5);
    EXPECT_EQ(k->columns, 3);
    EXPECT_EQ(Slots(h), "11,10,-1,-1");
    for (const ClusterClass* c : {g, k, h})
        for (const auto& e : c->objectSlot) EXPECT_EQ(c->slotObject[size_t(e.second)], e.first);

    ObjectSortByProp("N", false);
    EXPECT_EQ(Slots(g), "1,3,0,2");
    ObjectSortByProp("", false);  // no property: nothing
    EXPECT_EQ(Slots(g), "1,3,0,2");

    // Every regrouping sorts again.
    g_sortProperty = "N";
    g_sortDescending = 1;
    ObjectRecluster("Other", 0);
    EXPECT_EQ(Slots(G(0)), "0,3,1,2");
}

TEST_F(ObjectMoves, BadInputTracesAndChangesNothing)
{
    Start(4, "Other");
    Group("G", {0, 1});
    Group("H", {2});
    const QString hash = PropNameHash("Other");
    struct Case {
        const char* trace;
        std::function<void()> act;
    } cases[] = {
        {"ObjecttoCluster:0:ObjecttoCluster! mo", [] { ObjecttoCluster(-1, 0); }},
        {"ObjecttoCluster:0:ObjecttoCluster! cl", [] { ObjecttoCluster(3, 2); }},
        {"ObjectSetClusterAttrib:0:ObjectSetClusterAttrib!", [] { ObjectSetClusterAttrib(4, 0, true); }},
        {"ObjectSetClusterWithSpace:0:ObjectSetClusterWithSpace! 4\n",
         [] { ObjectSetClusterWithSpace(4, 0, true, true, true); }},
        {"ObjectSetClusterWithSpace:0:ObjectSetClusterWithSpace cl ! -1\n",
         [] { ObjectSetClusterWithSpace(0, -1, true, true, true); }},
        {"ObjectSetClusterWithSpaceLoop:0:MolSetClusterWithSpaceLoop! cl",
         [] { EXPECT_EQ(ObjectSetClusterWithSpaceLoop(0, 2, 0, true), 0); }},
        {"SortMove:0:!SortMove >nbCluster", [] { SortMove(2, 0, 0); }},
        {"SortMove:0:!SortMove >nbBox", [] { SortMove(0, 2, 0); }},
        {"SortMove:0:!SortMove >nbMol", [] { SortMove(0, 0, 4); }},
        {"ObjectSetLevel:0:ObjectSetLevel!\n", [&hash] { ObjectSetLevel(0, 1, hash); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        const QStringList before = Layout();
        Mark();
        EXPECT_THAT(Traced(c.act), HasSubstr(c.trace));
        EXPECT_EQ(Layout(), before);
        EXPECT_TRUE(Records().isEmpty());
        EXPECT_TRUE(UndoEntries().isEmpty());
    }

    // A row appended since the regrouping claims group 0 without being in it:
    // moving, dropping and sorting it leave group 0 whole.
    ObjectTableGrow(5);
    g_objCount = 5;
    ObjectSetClusterWithSpace(4, 1, true, true, true);
    EXPECT_EQ(Slots(G(0)), "0,1");
    EXPECT_EQ(G(0)->memberCount, 2);
    EXPECT_EQ(Slots(G(1)), "2,4");
    ObjectTableGrow(6);
    g_objCount = 6;
    g_dragObject = 5;
    ClusterDrop = 1;
    ObjectMoveSelectedToDrop();
    EXPECT_EQ(G(0)->memberCount, 2);
    EXPECT_EQ(Slots(G(1)), "2,4,5,-1");
    ObjectSortByProp("Other", false);
    EXPECT_EQ(Slots(G(0)), "0,1");
}
