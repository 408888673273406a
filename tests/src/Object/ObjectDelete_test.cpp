// Deleting and undeleting objects (pick state, selection, groups and home
// groups, journal and undo) and the tag commands with their floating labels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectProps.h"
#include "opengl/Particles.h"
#include "tomove/PortClass.h"
#include "tomove/TempWindow.h"
#include "src/Object/ObjectGroupFixture.h"

using ::testing::HasSubstr;
using namespace clustertest;
using namespace objtest;

using ObjectDeletion = objtest::Test;
using ObjectTagging = objtest::Test;

TEST_F(ObjectDeletion, DeletingLeavesEverythingThatPointsAtTheObject)
{
    Start(8, "Other");
    ClusterClass* g = Group("G", {0, 1, 2, 3});
    Group("H", {4, 5});
    ObjectSetCurrent(1);
    ObjSelect = 1;
    g_dragObject = 1;
    ObjectSelect(2);
    g_objSelSet[2][2] = 1;  // a member of another set too
    PortClass view(8, 0, 0, 400, 300, nullptr);
    PortClass* const port = g_port;
    g_port = &view;
    TmpWindowAddObject(1);
    TmpWindowAddObject(3);
    Mark();

    ObjectDelete(1);
    EXPECT_EQ(g_currentObject, -1);
    EXPECT_EQ(focusbox, -1);
    EXPECT_EQ(ObjSelect, -1);
    EXPECT_EQ(g_dragObject, -1);
    for (const ParticleEmitter* e : g_particleEmitters) EXPECT_NE(e->object, 1);
    EXPECT_EQ(g_objAnimated[1], 0);
    EXPECT_EQ(g_objDeleted[1], 1);
    EXPECT_EQ(g_objGroup[1], -1);
    EXPECT_EQ(g->SlotOfObject(1), -1);
    EXPECT_EQ(Records(), QStringList{"OBJ_DELETE 1 1"});
    EXPECT_EQ(UndoEntries(), QStringList{"object delete"});
    EXPECT_EQ(view.tmpWindow->entryOf.count(1), 0u);
    EXPECT_EQ(view.tmpWindow->entryOf.count(3), 1u);
    g_port = port;
    ObjectDelete(1);  // twice: counted once, no record
    EXPECT_EQ(g_nbDeleted, 1);
    EXPECT_EQ(Records(), QStringList{"OBJ_DELETE 1 1"});

    ObjectDelete(2);
    EXPECT_EQ(g_objSelected[2], 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(g_objSelSet[k][2], 0) << k;
    EXPECT_TRUE(g_selOrder.empty());
    EXPECT_EQ(g->selectedCount, 0);
    EXPECT_EQ(g_curSelSet, 0);
    EXPECT_EQ(g_nbDeleted, 2);

    // Undone through the stack: back in the group and slot.
    UndoGroupUndo();  // the delete of 2
    UndoGroupUndo();  // its deselection
    UndoGroupUndo();  // the delete of 1
    EXPECT_EQ(g_objDeleted[1] + g_objDeleted[2], 0);
    EXPECT_EQ(g_nbDeleted, 0);
    EXPECT_EQ(Slots(g), "0,1,2,3");
    EXPECT_EQ(g_objGroup[1], g->id);
    EXPECT_EQ(g_objSelected[2], 1);

    EXPECT_THAT(Traced([] { ObjectDelete(99); }), HasSubstr("ObjectDelete 99!\n"));
}

TEST_F(ObjectDeletion, HomeGroupsWhileAnotherGroupingIsShown)
{
    Start(6, "Other");
    g_baseGroupProp = "Base";
    Group("G", {0, 1, 2});
    ClusterClass* h = Group("H", {3, 4, 5});
    ClusterSaveHome();
    ClusterClass* home = g_homeClusters[size_t(h->id)];
    Mark();

    ObjectDelete(4);
    EXPECT_EQ(home->SlotOfObject(4), -1);
    EXPECT_EQ(g_objHomeGroup[4], -1);
    UndoGroupUndo();
    EXPECT_EQ(g_objDeleted[4], 0);
    EXPECT_EQ(h->SlotOfObject(4), 1);
    EXPECT_EQ(home->SlotOfObject(4), 1);
    EXPECT_EQ(g_objHomeGroup[4], h->id);
    EXPECT_EQ(g_objAttribs[4].value("Base"), "H");

    // Without home groups the undo still puts the object back.
    ClusterDropHome();
    ObjectDelete(0);
    UndoGroupUndo();
    EXPECT_EQ(g_objDeleted[0], 0);
    EXPECT_EQ(g_objGroup[0], 0);
}

// Another grouping shown and the home group nested: undo and redo of a
// home-group move, and the undo of a deletion, give the object back its
// value and path, so a grouping by the base property puts it where it was.
TEST_F(ObjectDeletion, AnUndoWhileAnotherGroupingIsShownKeepsTheBaseValueAndPath)
{
    Start(4, "Base");
    const QString path = "SUPERCLUSTER_" + PropNameHash("Base") + "_01";
    for (int obj = 0; obj < 4; ++obj) {
        g_objAttribs[size_t(obj)]["Base"] = obj < 2 ? "a" : "b";
        g_objAttribs[size_t(obj)]["Other"] = obj % 2 ? "x" : "y";
        if (obj >= 2) g_objAttribs[size_t(obj)][path] = "\\S";
    }
    ObjectRecluster("Base", 0);
    ASSERT_EQ(G(g_objGroup[3])->FullName(), "\\S\\b");
    ObjectRecluster("Other", 0);
    const auto before = g_objAttribs;

    // Into home group "a" and back, by undo and redo.
    g_destGroupProperty = "Base";
    ObjectSetClusterWithSpaceLoop(3, ClusterFindHomeByName("\\a", -1), 0, false);
    const auto moved = g_objAttribs;
    EXPECT_EQ(moved[3].value("Base"), "a");
    EXPECT_FALSE(moved[3].contains(path));
    UndoGroupUndo();
    EXPECT_EQ(g_objAttribs[3], before[3]);
    UndoGroupRedo();
    EXPECT_EQ(g_objAttribs[3], moved[3]);
    UndoGroupUndo();

    ObjectDelete(3);
    UndoGroupUndo();
    EXPECT_EQ(g_objAttribs[3], before[3]);
    ClusterDropHome();  // grouped by the values, as an append does
    ObjectRecluster("Base", 0);
    EXPECT_EQ(G(g_objGroup[3])->FullName(), "\\S\\b");
}

// In the base grouping the saved copy follows too: a deleted object has no
// home group, and undo and redo give back each state exactly.
TEST_F(ObjectDeletion, HomeGroupsWhileTheBaseGroupingIsShown)
{
    Start(6, "Base");
    g_baseGroupingShown = 1;
    ClusterClass* g = Group("G", {0, 1, 2});
    ClusterClass* h = Group("H", {3});
    g_clusterFirstObject = {0, 3};
    ClusterSaveHome();
    // A redo that revives H saves the copy again: look it up each time.
    auto home = [](const ClusterClass* group) { return g_homeClusters[size_t(group->id)]; };
    auto state = [&] {
        return QStringList{Slots(g), Slots(h), Slots(home(g)), Slots(home(h)), QString::number(home(h)->memberCount),
                           Ints({g_objHomeGroup[1], g_objHomeGroup[3]}), Ints(g_clusterFirstObject)};
    };
    const QStringList before = state();

    ObjectDelete(1);
    ObjectDelete(3);  // alone in H
    EXPECT_EQ(g_objHomeGroup[1], -1);
    EXPECT_EQ(g_objHomeGroup[3], -1);
    EXPECT_EQ(home(g)->SlotOfObject(1), -1);
    EXPECT_EQ(home(h)->memberCount, -1);
    const QStringList deleted = state();
    UndoGroupUndo();
    UndoGroupUndo();
    EXPECT_EQ(state(), before);
    UndoGroupRedo();
    UndoGroupRedo();
    EXPECT_EQ(state(), deleted);

    // Object 2 took the first cell of G since the copy was saved: the copy
    // letting its first object go leaves the shown group's first alone.
    g->RemoveObject(0);
    g->RemoveObject(2);
    g->AddObjectAt(2, 0);
    g->AddObjectAt(0, 2);
    ASSERT_EQ(g_clusterFirstObject[size_t(g->id)], 2);
    ASSERT_EQ(home(g)->SlotOfObject(0), 0);
    ObjectDelete(0);
    EXPECT_EQ(home(g)->SlotOfObject(0), -1);
    EXPECT_EQ(g_clusterFirstObject[size_t(g->id)], 2);
}

TEST_F(ObjectDeletion, Undeleting)
{
    Start(9, "Other");
    ClusterClass* g = Group("G", {0, 1});
    ClusterClass* h = Group("H", {2, 3});
    Group("I", {4});
    ClusterClass* j = Group("J", {5, 6});
    ObjectDelete(0);
    ObjectDelete(7);
    // Object 2 took slot 0 of G meanwhile.
    h->RemoveObject(2);
    g->AddObjectAt(2, 0);
    g_objGroup[2] = g->id;
    Mark();

    EXPECT_TRUE(ObjectUndelete(0, g->id, 0, -1, -1));
    EXPECT_EQ(g->SlotOfObject(2), 0);
    EXPECT_GT(g->SlotOfObject(0), 1);
    EXPECT_EQ(g_objGroup[0], g->id);
    EXPECT_EQ(g_nbDeleted, 1);

    std::string trace = Traced([&] { EXPECT_FALSE(ObjectUndelete(7, 99, 0, 0, -1)); });
    EXPECT_THAT(trace, HasSubstr("ObjectUndelete! cl 99\n"));
    EXPECT_EQ(g_objDeleted[7], 1);
    EXPECT_THAT(Traced([] { EXPECT_FALSE(ObjectUndelete(99, 0, 0, 0, -1)); }), HasSubstr("ObjectUndelete mo 99!\n"));
    const QString before = Slots(h);
    Traced([&] { EXPECT_FALSE(ObjectUndelete(3, h->id, 1, 0, -1)); });  // a live object
    EXPECT_EQ(Slots(h), before);
    EXPECT_EQ(g_nbDeleted, 1);

    journaltest::JournalMark();
    ASSERT_EQ(j->id, 3);
    EXPECT_TRUE(ObjectUndelete(7, 3, 12, 0, -1));
    EXPECT_TRUE(journaltest::JournalBytes().endsWith("OBJ_UNDELETE\n7\n3%200\n12\n"));
    EXPECT_EQ(j->SlotOfObject(7), 2);
    EXPECT_EQ(g_nbDeleted, 0);
}

TEST_F(ObjectTagging, TheObjectUnderTheMouseOrTheSelection)
{
    Start(6, "Other");
    ClusterClass* g = Group("G", {0, 1, 2});
    ClusterClass* h = Group("H", {3, 4});
    ASSERT_EQ(g_cellWidth, 10.0f);
    ASSERT_EQ(g_cellHeight, 10.0f);
    g->Place(Vec3f(100, 50, 0), false, false);
    g_camera.eye = Vec3f(1, 2, 100);
    g_tagProperty = "Tag";
    g_tagNames[2] = "hot";
    ObjectSelect(1);
    ObjectSelect(2);
    Mark();

    ObjSelect = 0;  // not selected: it alone
    ObjectTag(2);
    EXPECT_EQ(Records(), QStringList{"OBJ_PROP Tag 0 hot"});
    ASSERT_EQ(g_floatLabels.size(), 1u);
    EXPECT_EQ(g_nbFloatLabels, 1);
    const FloatLabel* label = g_floatLabels[0];
    const Slot* cell = g->SlotRect(0);
    EXPECT_EQ(label->text, "hot");
    EXPECT_EQ(label->frames, 200);
    EXPECT_EQ(label->frame, 0);
    EXPECT_TRUE(label->start == Vec3f(100 + cell->x0 + 5, 50 + cell->y0 + 5, cell->z0));
    EXPECT_TRUE(label->end == Vec3f(1, 2, 90));
    ObjectTag(2);  // already tagged: nothing
    EXPECT_EQ(Records().size(), 1);
    EXPECT_EQ(g_floatLabels.size(), 1u);

    ObjSelect = 2;  // selected: the whole selection, in selection order
    Mark();
    ObjectTag(2);
    EXPECT_EQ(Records(), (QStringList{"OBJ_PROP Tag 1 hot", "OBJ_PROP Tag 2 hot"}));
    EXPECT_EQ(g_nbFloatLabels, 3);
    ObjSelect = -1;
    g_tagNames[3] = "cold";
    ObjectTag(3);
    EXPECT_EQ(g_objAttribs[0].value("Tag"), "hot");

    // The tag property is the grouping property: the objects move.
    g_tagProperty = "Other";
    g_tagNames[4] = "H";
    g_tagNames[5] = "Nowhere";
    ObjSelect = 0;
    Mark();
    ObjectTag(5);
    EXPECT_TRUE(Records().isEmpty());
    ObjectTag(4);
    EXPECT_EQ(Slots(h), "3,4,0,-1");
    EXPECT_EQ(Slots(g), "-1,1,2,-1");
    EXPECT_EQ(g_objSelected[0], 0);
    ObjSelect = 1;
    ObjectTag(4);
    EXPECT_EQ(g_objGroup[1], h->id);
    EXPECT_EQ(g_objGroup[2], h->id);
    EXPECT_EQ(g_objAttribs[2].value("Other"), "H");
}
