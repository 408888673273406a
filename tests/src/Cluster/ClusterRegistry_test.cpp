// The group registry: creation, names, lookup, deletion, nesting and merging,
// super groups from the path columns, and the home groups.
#include <algorithm>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ClusterFixture.h"
#include "Cluster/ClusterPlacement.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectSelection.h"
#include "PropListClass/PropList.h"
#include "sirelmain/MainState.h"
#include "sirelmain/ModalScript.h"
#include "opengl/Picking.h"
#include "platform/Platform.h"
#include "tomove/JournalReplay.h"
#include "support/TreeProbe.h"

#include <QUndoGroup>
#include <QUndoStack>

using ::testing::HasSubstr;
using namespace clustertest;

using ClusterDeletion = clustertest::Test;
using ClusterHome = clustertest::Test;
using ClusterLookup = clustertest::Test;
using ClusterMerging = clustertest::Test;
using ClusterNames = clustertest::Test;
using ClusterCreation = clustertest::Test;
using ClusterSupers = clustertest::Test;

namespace {

// Every group of the vector names only groups of the same vector.
void ExpectLinkedInside(const std::vector<ClusterClass*>& groups)
{
    // A linear search, so the check costs about groups² comparisons; the ASSERTs here return only
    // from this helper, not from the calling test.
    auto inside = [&](const ClusterClass* p) { return std::find(groups.begin(), groups.end(), p) != groups.end(); };
    for (const ClusterClass* g : groups) {
        ASSERT_NE(g, nullptr);
        // A non-negative parentId needs a parent pointer inside the vector carrying that id; a
        // negative one needs a null parent.
        if (g->parentId >= 0) {
            ASSERT_TRUE(inside(g->parent)) << g->FullName().toStdString();
            EXPECT_EQ(g->parent->id, g->parentId);
        } else {
            EXPECT_EQ(g->parent, nullptr);
        }
        // subIds and subGroups are parallel: entry k of each names the same group.
        ASSERT_EQ(g->subIds.size(), g->subGroups.size());
        for (size_t k = 0; k < g->subGroups.size(); ++k) {
            EXPECT_TRUE(inside(g->subGroups[k]));
            EXPECT_EQ(g->subGroups[k]->id, g->subIds[k]);
        }
        // An inner group must point back to the super group that owns it.
        if (g->innerGroup) {
            EXPECT_EQ(g->innerGroup->parent, g);
        }
    }
}

}  // namespace

TEST_F(ClusterCreation, IdsNamesHomeCopiesAndPlacement)
{
    Start(4);
    // Five groups are made first with every flag false; then, once as a regular and once as a
    // super group, a sixth is made with both flags true.
    for (int i = 0; i < 5; ++i) ClusterNew(false, false, false);
    for (bool super : {false, true}) {
        SCOPED_TRACE(super ? "super" : "regular");
        g_baseGroupingShown = 1;
        // Home count and size are taken before the call, since each round adds one home copy.
        const int homeCount = g_homeClusterCount;
        const size_t homeSize = g_homeClusters.size();
        // Five entries of 3; the new group's entry is appended as -1, giving {3, 3, 3, 3, 3, -1}.
        g_clusterFirstObject.assign(5, 3);
        g_clusterListDirty = false;
        // A scene box whose left edge is at -80.
        g_sceneBounds = Box3f(-80, -30, 0, 0, 0, 0);
        g_sceneBoundsValid = true;
        Mark();
        TreeProbe tree;
        tree.Open();

        // Ids follow the count, so with five groups the new one is 5, named Group_5 or Sgroup_5;
        // with the scene box's left edge at -80 it goes one cell left, to -90.
        ASSERT_EQ(ClusterNew(super, true, true), 5);
        ClusterClass* g = G(5);
        EXPECT_EQ(g->shortName, super ? "Sgroup_5" : "Group_5");
        EXPECT_EQ(g->isSuper, super);
        EXPECT_EQ(g_clusterCount, 6);
        EXPECT_TRUE(g_clusterListDirty);
        EXPECT_EQ(g_homeClusters.size(), homeSize + 1);
        // A negative home count is taken as 0 before the new copy is counted.
        EXPECT_EQ(g_homeClusterCount, std::max(homeCount, 0) + 1);
        EXPECT_EQ(g_homeClusters.back()->FullName(), g->FullName());
        // The home list gets its own copy with the same full name, not the group itself.
        EXPECT_NE(g_homeClusters.back(), g);
        EXPECT_EQ(g_clusterFirstObject, (std::vector<int>{3, 3, 3, 3, 3, -1}));
        const QString kind = super ? "SUPER" : "REGULAR";
        const QString name = "\\" + g->shortName;
        // Placed one cell left of the scene box, journalled as asked, in one undo step.
        EXPECT_EQ(g->position, Vec3f(-90, 0, 0));
        EXPECT_EQ(Records(), (QStringList{"CLUSTER_CREATE " + kind + " " + name,
                                          "CLUSTER_MOVE " + name + " -90.000 0.000"}));
        // Rename, create and move sit in one undo macro, so one undo removes the whole creation.
        EXPECT_EQ(UndoEntries(), QStringList{"new group[rename group, create group, group move]"});
        // The tree view is rebuilt once, not once per step.
        EXPECT_EQ(tree.rebuilds, 1);
        tree.Close();

        // Undo the creation by hand for the next round (the scene box the
        // group grew goes with it).
        delete G(5);
        // With G(5) deleted, its list entry is popped, the count lowered, and the name index and
        // cached scene box dropped so the next round sees five groups again.
        g_clusters->pop_back();
        g_clusterCount = 5;
        ClusterNameIndexInvalidate();
        ClusterInvalidateBounds();
    }

    // The scene of the five groups, each placed one cell left of the ones before.
    g_baseGroupingShown = 0;
    Mark();
    // The cached box was dropped, so the place comes from the five groups themselves rather than
    // the -80 box; with both flags false and another grouping shown nothing is recorded.
    const int id = ClusterNew(false, false, false);
    EXPECT_EQ(G(id)->position, Vec3f(-110, 0, 0));
    EXPECT_TRUE(Records().isEmpty());
}

// Each new group goes one cell left of the scene, and the cached scene box
// it leaves is the one a pass over every group gives.
TEST_F(ClusterCreation, TheSceneBoxGrowsWithEachNewGroup)
{
    Start(4);
    // Every third new group is a super group; each round drops the cache, reads the scene box,
    // makes a group, then compares the box the registry kept with a fresh pass over all groups.
    for (int i = 0; i < 20; ++i) {
        ClusterInvalidateBounds();
        const Box3f scene = ClusterSceneBounds();
        const int id = ClusterNew(i % 3 == 0, false, false);
        // One cell, 10, left of the scene's left edge, or at -10 when the scene is empty.
        EXPECT_EQ(G(id)->position, Vec3f(scene.IsEmpty() ? -10 : scene.minX - 10, 0, 0)) << i;
        ASSERT_TRUE(g_sceneBoundsValid);
        const Box3f cached = ClusterSceneBounds();
        ClusterInvalidateBounds();
        // The box kept up to date by the creation must match a full recount.
        EXPECT_EQ(cached, ClusterSceneBounds()) << i;
    }
}

// A move of the top of a deep nesting carries and marks every level once,
// inner groups included.
TEST_F(ClusterCreation, ADeepNestingMovesAndIsMarkedWhole)
{
    Start(4);
    std::vector<ClusterClass*> chain;
    for (int k = 0; k < 40; ++k) {
        chain.push_back(G(ClusterNew(true, false, false)));
        // ClusterAdd(child, parent) returns 0 on success; each new super group takes the previous
        // one, so the first ends 39 levels down and the last is the top.
        if (k > 0) ASSERT_EQ(ClusterAdd(chain[size_t(k) - 1]->id, chain.back()->id), 0);
    }
    ClusterClass* top = chain.back();
    EXPECT_EQ(chain.front()->level, 39);
    std::vector<Vec3f> before;
    for (ClusterClass* g : chain) before.push_back(g->position);
    // Flags are cleared first so any moved flag seen afterwards comes from the single Place.
    ClusterClearFrameFlags();
    for (ClusterClass* g : chain) ASSERT_FALSE(g->moved);
    // The top moves by (5, -3); every level below moves by the same amount and is flagged, inner
    // groups included.
    top->Place(top->position + Vec3f(5, -3, 0), false, true);
    for (size_t k = 0; k < chain.size(); ++k) {
        EXPECT_EQ(chain[k]->position.x, before[k].x + 5) << k;
        EXPECT_EQ(chain[k]->position.y, before[k].y - 3) << k;
        EXPECT_TRUE(chain[k]->moved) << k;
        if (chain[k]->innerGroup) EXPECT_TRUE(chain[k]->innerGroup->moved) << k;
    }
}

TEST_F(ClusterCreation, FromSelection)
{
    Start(6);
    ClusterNew(false, false, false);
    ObjectSelect(4);
    ObjectSelect(2);
    // The selection is 4 then 2 and a pending name is set; the group is journalled under its
    // default name, then renamed, then each object's move recorded.
    g_pendingGroupName = "New";
    Mark();
    ClusterNewFromSelection();
    ASSERT_EQ(g_clusterCount, 2);
    EXPECT_EQ(G(1)->shortName, "New");
    // The lowest selected object carries the whole selection, last selected first.
    EXPECT_EQ(Records(), (QStringList{"CLUSTER_CREATE REGULAR \\Group_1", "CLUSTER_MOVE \\Group_1 -30.000 0.000",
                                      "CLUSTER_RENAME \\Group_1 \\New", "OBJ_MOVE \\New 2", "OBJ_MOVE \\New 4"}));
    // Object 2 takes slot 0 and object 4 slot 1.
    EXPECT_EQ(G(1)->slotObject[0], 2);
    EXPECT_EQ(G(1)->slotObject[1], 4);
    EXPECT_EQ(g_objGroup[2], 1);
    EXPECT_EQ(g_objGroup[4], 1);
    // The objects' "Cluster" property carries the group's short name, and the property's cached
    // type is dropped to -1.
    EXPECT_EQ(g_objAttribs[4].value("Cluster"), "New");
    EXPECT_TRUE(g_propList.IsRegistered("Cluster"));
    EXPECT_EQ(g_propList.CachedType("Cluster"), -1);  // retyped on the next request
    EXPECT_TRUE(g_clusterListDirty);

    // A typed name with the separator is refused with a message.
    g_pendingGroupName = "a\\b";
    // The backslash is the path separator, so "a\b" is refused: no group is made and one message
    // quotes the separator.
    ModalScript::ClearShown();
    ClusterNewFromSelection();
    EXPECT_EQ(g_clusterCount, 2);
    ASSERT_EQ(ModalScript::ShownTexts().size(), 1);
    EXPECT_THAT(ModalScript::ShownTexts()[0].toStdString(), HasSubstr("cannot contain \"\\\""));
}

TEST_F(ClusterNames, UniqueShortNamesAndFullNames)
{
    Start(4);
    ClusterClass* a = NewGroup(false, "A");
    ClusterClass* a1 = NewGroup(false, "A");
    ClusterClass* a2 = NewGroup(false, "A");
    // A super group has names of its own: "A" is free for it though a regular "A" exists.
    ClusterClass* s = NewGroup(true, "A");
    EXPECT_EQ(a->shortName, "A");
    EXPECT_EQ(a1->shortName, "A_1");
    EXPECT_EQ(a2->shortName, "A_2");
    EXPECT_EQ(s->shortName, "A");  // the other kind
    // The group given as second argument does not block its own name; "A_1" is held by a1, so a
    // would get "A_1_1".
    EXPECT_EQ(ClusterUniqueName("A", a->id), "A");  // a group does not block itself
    EXPECT_EQ(ClusterUniqueName("A_1", a->id), "A_1_1");

    // A deleted group keeps its id and its name.
    ClusterDelete(a->id);
    // A deleted group stays in the list with memberCount -1 and keeps its name, so the next group
    // gets id 4 and, with "A" to "A_2" still taken, "A_3".
    EXPECT_EQ(a->memberCount, -1);
    ClusterClass* again = NewGroup(false, "A");
    EXPECT_EQ(again->id, 4);
    EXPECT_EQ(again->shortName, "A_3");

    // Paths: the parent full name from every non-empty part but the last.
    struct Path {
        const char* path;
        const char* parent;
        const char* shortName;
        const char* fullName;
    };
    // "\P\\Q\X" has an empty part between P and Q, which is skipped; a trailing separator leaves
    // an empty short name; "/" separates nothing; one part gives no parent.
    const Path paths[] = {
        {"\\P\\\\Q\\X", "\\P\\Q", "X", "\\P\\Q\\X"},
        {"\\P\\Q\\", "\\P\\Q", "", "\\P\\Q\\"},
        {"1/2 mg", "", "1/2 mg", "\\1/2 mg"},
        {"\\Solo", "", "Solo", "\\Solo"},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.path);
        again->SetFullName(p.path, false);
        EXPECT_EQ(again->ParentFullName(), p.parent);
        EXPECT_EQ(again->shortName, p.shortName);
        EXPECT_EQ(again->FullName(), p.fullName);
    }
    // Uniqueness is per parent full name.
    ClusterClass* x = NewGroup(false, "");
    // x and y are both "X" under different parents; z, set to x's path, becomes "X_1".
    x->SetFullName("\\P\\Q\\X", false);
    ClusterClass* y = NewGroup(false, "");
    y->SetFullName("\\R\\X", false);
    ClusterClass* z = NewGroup(false, "");
    Mark();
    // With recording on, the rename is journalled from z's old full name "\" (an empty name at the
    // top) and makes one undo step.
    z->SetFullName("\\P\\Q\\X", true);
    EXPECT_EQ(x->shortName, "X");
    EXPECT_EQ(y->shortName, "X");
    EXPECT_EQ(z->shortName, "X_1");
    EXPECT_EQ(Records(), QStringList{"CLUSTER_RENAME \\ \\P\\Q\\X_1"});
    EXPECT_EQ(UndoEntries(), QStringList{"rename group"});
    // Undo finds the group by its new name and gives it back the old one.
    UndoGroupUndo();
    // Undo found z by its new name and gave back "\"; redo renames it again.
    EXPECT_EQ(z->FullName(), "\\");
    UndoGroupRedo();
    EXPECT_EQ(z->FullName(), "\\P\\Q\\X_1");
}

TEST_F(ClusterNames, SharedNamesInTheDefaultGrouping)
{
    struct Case {
        const char* grouping;
        const char* inner;
        const char* innerParent;
        const char* sub;
    };
    const Case cases[] = {
        {"Cluster", "\\S", "", "\\S"},
        {"Other", "\\S\\S", "\\S", "\\S\\S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grouping);
        // With "Cluster" as the grouping, S's inner group is a top-level "\S" like S, and a
        // sub-group named "S" is "\S" too; with another grouping both sit under S as "\S\S"; a
        // sub-group of another name is "\S\T" either way.
        Start(4, c.grouping);
        ClusterClass* s = NewGroup(true, "S");
        // S holds object 1 of its own; the checks below read the names of its inner group.
        s->AddObject(1, false, false, -1);
        s->SetName("S", false);
        EXPECT_EQ(s->FullName(), "\\S");
        EXPECT_EQ(s->innerGroup->shortName, "S");
        EXPECT_EQ(s->innerGroup->FullName(), c.inner);
        EXPECT_EQ(s->innerGroup->ParentFullName(), c.innerParent);
        // A sub-group bearing its parent's name.
        ClusterClass* sub = NewGroup(false, "S");
        s->AddSubCluster(sub, false, false);
        sub->SetName("S", false);
        EXPECT_EQ(sub->FullName(), c.sub);
        ClusterClass* other = NewGroup(false, "T");
        s->AddSubCluster(other, false, false);
        EXPECT_EQ(other->FullName(), "\\S\\T");
    }
}

TEST_F(ClusterLookup, ByNameAndKind)
{
    Start(4);
    NewGroup(false, "A");
    NewGroup(true, "A");
    NewGroup(false, "B");
    // A home copy of B is the only home group, so the home lookup finds it first.
    g_homeClusters.push_back(new ClusterClass(*G(2)));
    struct Case {
        int kind;
        int byFull, byShort;
    };
    // Kinds -1 and 0 find the regular "A", id 0; kinds 1 and 7 find the super "A", id 1; an
    // unknown name gives -1 for every kind.
    for (const Case& c : {Case{-1, 0, 0}, Case{0, 0, 0}, Case{1, 1, 1}, Case{7, 1, 1}}) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(ClusterFindByName("\\A", c.kind), c.byFull);
        EXPECT_EQ(ClusterFindByShortName("A", c.kind), c.byShort);
        EXPECT_EQ(ClusterFindByName("\\C", c.kind), -1);
    }
    // B is regular, so a lookup for kind 1 does not find it.
    EXPECT_EQ(ClusterFindByName("\\B", 1), -1);
    // The home lookup returns the copy's place in the home list, 0, not B's id 2, and also goes by
    // kind.
    EXPECT_EQ(ClusterFindHomeByName("\\B", 0), 0);
    EXPECT_EQ(ClusterFindHomeByName("\\B", 1), -1);
}

TEST_F(ClusterMerging, Paths)
{
    Start(12);
    ClusterClass* top = NewGroup(true, "Top");
    ClusterClass* other = NewGroup(true, "Other");
    ClusterClass* a = NewGroup(false, "A");
    ClusterClass* b = NewGroup(false, "B");
    a->AddObjects({1, 2, 3});
    b->AddObjects({4});
    // a holds 1, 2 and 3; removing 2 leaves a free slot between 1 and 3, and g_objGroup is set by
    // hand to match.
    a->RemoveObject(2);  // slots 1 - 3
    g_objGroup[1] = g_objGroup[3] = a->id;
    g_objGroup[4] = b->id;
    // a starts inside Top, which the first merges below take it out of.
    top->AddSubCluster(a, false, false);
    // Every macro the merge opened is closed again.
    auto macrosBalanced = []() {
        const QUndoStack* stack = g_undoGroup->activeStack();
        // QUndoStack raises its index only when the outermost macro ends, so an open macro leaves
        // count one above index; equality also means nothing stands undone.
        return stack && stack->index() == stack->count();
    };

    Mark();
    testing::internal::CaptureStderr();
    // Ids outside the registry return -1, print "ClusterMerge!" to stderr and leave no undo step.
    EXPECT_EQ(ClusterMerge(9, 0), -1);
    EXPECT_EQ(ClusterMerge(-1, 0), -1);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("ClusterMerge!\n"));
    EXPECT_TRUE(UndoEntries().isEmpty());

    {
        SCOPED_TRACE("a super group dropped on a regular group");
        Mark();
        // A super group cannot go into a regular group: -1, nothing recorded, b untouched.
        EXPECT_EQ(ClusterMerge(other->id, b->id), -1);
        EXPECT_TRUE(Records().isEmpty());
        EXPECT_EQ(b->memberCount, 1);
        EXPECT_EQ(other->parent, nullptr);
        EXPECT_TRUE(macrosBalanced());
    }
    {
        SCOPED_TRACE("dropped on empty space: the group leaves its super group");
        Mark();
        // Target -1 takes a out of Top; the result is still -1, with one >OUT< record and one undo
        // macro.
        EXPECT_EQ(ClusterMerge(a->id, -1), -1);
        EXPECT_EQ(a->parent, nullptr);
        EXPECT_TRUE(top->subGroups.empty());
        EXPECT_EQ(Records(), QStringList{"CLUSTER_MERGE >OUT< \\Top\\A"});
        EXPECT_EQ(UndoEntries(), QStringList{"merge group[remove group]"});
        EXPECT_TRUE(macrosBalanced());
    }
    {
        SCOPED_TRACE("dropped on a super group that is not its parent");
        Mark();
        // A super group that is not a's parent takes it and its id is returned; objects 1 and 3
        // get their level-1 path column, "SUPERCLUSTER_" + the property's hash + "_01", set to
        // "\Other", one undo edit each.
        EXPECT_EQ(ClusterMerge(a->id, other->id), other->id);
        EXPECT_EQ(a->parent, other);
        // Its objects' path columns are single edits of their own.
        EXPECT_EQ(UndoEntries(), QStringList{"merge group[group move, object property, object property, add group]"});
        EXPECT_EQ(Records(), QStringList{"CLUSTER_ADD \\Other \\A"});
        const QString column = "SUPERCLUSTER_" + PropNameHash("Cluster") + "_01";
        EXPECT_EQ(g_objAttribs[1].value(column), "\\Other");
        // On its own parent: only marked changed.
        Mark();
        other->changed = false;
        // The same target again only marks the parent changed and records nothing.
        EXPECT_EQ(ClusterMerge(a->id, other->id), other->id);
        EXPECT_TRUE(other->changed);
        EXPECT_TRUE(Records().isEmpty());
        // A super group never goes into its own sub-groups.
        other->AddSubCluster(top, false, false);
        // With top inside other, merging other into top leaves the nesting as it was, though top's
        // id is returned.
        EXPECT_EQ(ClusterMerge(other->id, top->id), top->id);
        EXPECT_EQ(other->parent, nullptr);
        EXPECT_EQ(top->parent, other);
        EXPECT_TRUE(macrosBalanced());
    }
    {
        SCOPED_TRACE("two regular groups");
        Mark();
        // Logging is on and the "Cluster" type cached before the merge, so the checks after show
        // the merge drops the cached type and leaves logging as it found it.
        g_logSuspended = false;
        PropListAdd("Cluster", false);
        g_propList.GetType("Cluster", false);
        ASSERT_NE(g_propList.CachedType("Cluster"), -1);
        // Two regular groups: a first leaves Other (the >OUT< record), then B takes its objects.
        EXPECT_EQ(ClusterMerge(a->id, b->id), b->id);
        EXPECT_EQ(a->parent, nullptr);  // it left its super group
        // A's objects, slot by slot, after B's; their moves are not journalled one by one.
        EXPECT_EQ(b->slotObject, (std::vector<int>{4, 1, 3, -1}));
        // B keeps its object 4 in front, a's objects follow, and a is marked deleted with
        // memberCount -1; objects 1 and 3 now belong to B and carry "B" as their "Cluster" value.
        EXPECT_EQ(a->memberCount, -1);
        for (int obj : {1, 3}) {
            EXPECT_EQ(g_objGroup[obj], b->id);
            EXPECT_EQ(g_objAttribs[size_t(obj)].value("Cluster"), "B");
        }
        EXPECT_EQ(Records(), (QStringList{"CLUSTER_MERGE >OUT< \\Other\\A", "CLUSTER_MERGE \\B \\A"}));
        // Undoing the compact command puts B's slots back.
        EXPECT_EQ(UndoEntries(), QStringList{"merge group[compact group, remove group, object move[move object], "
                                             "object move[move object], group move]"});
        EXPECT_EQ(g_propList.CachedType("Cluster"), -1);
        EXPECT_FALSE(g_logSuspended);
        EXPECT_TRUE(macrosBalanced());
    }
    {
        SCOPED_TRACE("in the overview the target is the group under the mouse, except in a replay");
        // In the overview the group under the mouse wins: ObjSelect 4 lies in b, so the merge goes
        // into b whatever target is passed, returns -1 and records nothing; in a replay the passed
        // target other is used.
        g_dOptions.overview = 1;
        g_baseGroupingShown = 1;
        g_objGroup[4] = b->id;
        ObjSelect = 4;
        // a gets objects 0 and 2 so the overview merge has something to move into b.
        a->AddObjects({0, 2});
        g_objGroup[0] = g_objGroup[2] = a->id;
        Mark();
        EXPECT_EQ(ClusterMerge(a->id, other->id), -1);  // merged into b, no record in the overview
        EXPECT_EQ(g_objGroup[0], b->id);
        EXPECT_EQ(g_objGroup[2], b->id);
        EXPECT_TRUE(Records().isEmpty());
        Mark();
        g_logReplaying = true;
        EXPECT_EQ(ClusterMerge(a->id, other->id), other->id);
        EXPECT_EQ(a->parent, other);
        EXPECT_TRUE(macrosBalanced());
        g_logReplaying = false;
        g_dOptions.overview = 0;
    }

    // ClusterAdd.
    testing::internal::CaptureStderr();
    // Bad ids give -1 and "ClusterAdd!" on stderr; a valid add returns 0, records nothing and
    // rebuilds the tree once.
    EXPECT_EQ(ClusterAdd(b->id, 99), -1);
    EXPECT_EQ(ClusterAdd(-3, other->id), -1);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("ClusterAdd!\n"));
    Mark();
    TreeProbe tree;
    tree.Open();
    EXPECT_EQ(ClusterAdd(b->id, other->id), 0);
    EXPECT_EQ(b->parent, other);
    EXPECT_TRUE(Records().isEmpty());
    EXPECT_EQ(tree.rebuilds, 1);
}

TEST_F(ClusterDeletion, RegularAndSuperGroups)
{
    Start(12);
    ClusterClass* top = NewGroup(true, "Top");
    ClusterClass* a = NewGroup(false, "A");
    ClusterClass* b = NewGroup(false, "B");
    ClusterClass* c = NewGroup(false, "C");
    // Top holds A, B, C and object 7 of its own; A holds 1 and 2.
    for (ClusterClass* g : {a, b, c}) top->AddSubCluster(g, false, false);
    top->AddObject(7, false, false, -1);
    a->AddObjects({1, 2});
    g_objGroup[7] = top->id;
    g_objGroup[1] = g_objGroup[2] = a->id;

    {
        SCOPED_TRACE("a top-level super group releases its sub-groups to the top level, last to first");
        Mark();
        // The group stays in the registry at its id with its name, but with memberCount -1 and no
        // sub-groups; C, B, A leave in that order, object 7 is deleted, and the delete record
        // repeats the name.
        ClusterDelete(top->id);
        EXPECT_TRUE(top->subGroups.empty());
        EXPECT_EQ(top->memberCount, -1);
        EXPECT_EQ(top->FullName(), "\\Top");
        EXPECT_EQ(G(top->id), top);
        for (ClusterClass* g : {a, b, c}) {
            EXPECT_EQ(g->parent, nullptr);
            EXPECT_EQ(g->level, 0);
        }
        // The objects of the group itself are deleted.
        EXPECT_EQ(Records(), (QStringList{"CLUSTER_MERGE >OUT< \\Top\\C", "CLUSTER_MERGE >OUT< \\Top\\B",
                                          "CLUSTER_MERGE >OUT< \\Top\\A", "OBJ_DELETE 7 7",
                                          "CLUSTER_DELETE \\Top \\Top"}));
        EXPECT_EQ(g_objDeleted[7], 1);
        // All five steps sit in one "delete group" macro, so one undo brings back the group, its
        // three sub-groups and object 7 in slot 0, and redo deletes them again.
        EXPECT_EQ(UndoEntries(),
                  QStringList{"delete group[remove group, remove group, remove group, object delete, group delete]"});
        EXPECT_TRUE(g_clusterListDirty);
        // Undone in one step: the group, its sub-groups and its object come back.
        UndoGroupUndo();
        // A count of 3 after undo shows the group's members counted back, its sub-groups and
        // object 7 included.
        EXPECT_EQ(top->memberCount, 3);
        for (ClusterClass* g : {a, b, c}) EXPECT_EQ(g->parent, top);
        EXPECT_EQ(a->FullName(), "\\Top\\A");
        EXPECT_EQ(g_objDeleted[7], 0);
        EXPECT_EQ(top->SlotOfObject(7), 0);
        UndoGroupRedo();
        EXPECT_EQ(top->memberCount, -1);
        EXPECT_EQ(g_objDeleted[7], 1);
        for (ClusterClass* g : {a, b, c}) EXPECT_EQ(g->parent, nullptr);
    }
    {
        SCOPED_TRACE("a nested super group hands its sub-groups to its own parent");
        ClusterClass* outer = NewGroup(true, "Outer");
        ClusterClass* mid = NewGroup(true, "Mid");
        // Outer holds Mid, which holds B, C and object 8.
        outer->AddSubCluster(mid, false, false);
        mid->AddSubCluster(b, false, false);
        mid->AddSubCluster(c, false, false);
        mid->AddObject(8, false, false, -1);
        g_objGroup[8] = mid->id;
        Mark();
        // Deleting Mid moves C then B up to Outer, so B takes Mid's place and the order is B, C;
        // B's level drops to 1 and its full name loses Mid.
        ClusterDelete(mid->id);
        EXPECT_EQ(mid->memberCount, -1);
        EXPECT_TRUE(mid->subGroups.empty());
        EXPECT_EQ(mid->parent, nullptr);
        EXPECT_EQ(outer->subGroups, (std::vector<ClusterClass*>{b, c}));  // b took Mid's place
        EXPECT_EQ(b->parent, outer);
        EXPECT_EQ(b->FullName(), "\\Outer\\B");
        EXPECT_EQ(b->level, 1);
        EXPECT_EQ(g_objDeleted[8], 1);
        EXPECT_EQ(Records(), (QStringList{"CLUSTER_ADD \\Outer \\Outer\\Mid\\C",
                                          "CLUSTER_ADD \\Outer \\Outer\\Mid\\B", "OBJ_DELETE 8 8",
                                          "CLUSTER_MERGE >OUT< \\Outer\\Mid", "CLUSTER_DELETE \\Mid \\Mid"}));
    }
    {
        SCOPED_TRACE("a regular group deletes its objects and leaves its parent");
        // Outer is looked up by name among super groups, kind 1.
        ClusterClass* outer = G(ClusterFindByName("\\Outer", 1));
        outer->AddSubCluster(a, false, false);
        Mark();
        ClusterDelete(a->id);
        EXPECT_EQ(g_objDeleted[1] + g_objDeleted[2], 2);
        // a's objects 1 and 2 join 7 and 8, four deleted in all; a leaves Outer and is marked
        // deleted.
        EXPECT_EQ(g_nbDeleted, 4);
        EXPECT_EQ(a->parent, nullptr);
        EXPECT_EQ(a->memberCount, -1);
    }
    testing::internal::CaptureStderr();
    ClusterDelete(99);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("ClusterDelete!"));
}

TEST_F(ClusterSupers, FromThePathColumns)
{
    Start(6);
    // The column names below are built from this hash, so the check stops the test if the hash
    // differs.
    ASSERT_EQ(PropNameHash("Cluster"), "2467349338");
    // Objects 0 and 1 place C under \A\B, which lies under \A: column _01 is level 1 and _02 level
    // 2.
    for (int obj : {0, 1}) {
        g_objAttribs[size_t(obj)]["Cluster"] = "C";
        g_objAttribs[size_t(obj)]["SUPERCLUSTER_2467349338_01"] = "\\A";
        g_objAttribs[size_t(obj)]["SUPERCLUSTER_2467349338_02"] = "\\A\\B";
    }
    g_objAttribs[2]["Cluster"] = "D";
    // Object 3 names \Z but is not the group's slot-0 member, so it is not read.
    g_objAttribs[3]["Cluster"] = "C";  // deeper members do not decide
    g_objAttribs[3]["SUPERCLUSTER_2467349338_01"] = "\\Z";
    // A group whose slot 0 is free is read from its first member.
    for (int obj : {4, 5}) {
        g_objAttribs[size_t(obj)]["Cluster"] = "E";
        g_objAttribs[size_t(obj)]["SUPERCLUSTER_2467349338_01"] = "\\Q";
    }
    // As a regrouping makes them: one group per key, named from the key.
    const std::vector<std::vector<int>> members = {{0, 1, 3}, {2}, {4, 5}};
    // Three groups made directly, ids 0, 1, 2, named from the keys; "D" becomes the top-level
    // "\D".
    for (const QString& key : {QString("\\A\\B\\C"), QString("D"), QString("\\Q\\E")}) {
        const int id = g_clusterCount;
        g_clusters->push_back(new ClusterClass(id, false));
        G(id)->SetFullName(key, false);
        G(id)->AddObjects(members[size_t(id)]);
        for (int obj : members[size_t(id)]) g_objGroup[obj] = id;
        ++g_clusterCount;
    }
    // Removing object 4 frees the third group's slot 0, so its path is read from object 5: "\Q".
    G(2)->RemoveObject(4);
    Mark();
    g_clusterListDirty = false;

    // Builds \A, \A\B and \Q and nests the groups in them; true means something was nested, and a
    // second call with nothing left gives false.
    EXPECT_TRUE(ClusterMakeSupersFromData());
    ClusterClass* c = G(0);
    ASSERT_NE(c->parent, nullptr);
    ClusterClass* ab = c->parent;
    ASSERT_NE(ab->parent, nullptr);
    ClusterClass* a = ab->parent;
    EXPECT_TRUE(ab->isSuper && a->isSuper);
    EXPECT_EQ(a->FullName(), "\\A");
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(ab->FullName(), "\\A\\B");
    EXPECT_EQ(c->FullName(), "\\A\\B\\C");
    EXPECT_EQ(ClusterFindByName("\\A\\B", 1), ab->id);
    EXPECT_EQ(G(1)->parent, nullptr);
    EXPECT_EQ(G(1)->FullName(), "\\D");
    ASSERT_NE(G(2)->parent, nullptr);
    EXPECT_EQ(G(2)->parent->FullName(), "\\Q");
    EXPECT_EQ(G(2)->FullName(), "\\Q\\E");
    EXPECT_TRUE(g_clusterListDirty);
    // Both top-level super groups were compacted, their sub-groups first:
    // every sub-group now lies inside its parent's frame.
    const QStringList entries = UndoEntries();
    ASSERT_GE(entries.size(), 2);
    // Each top-level super group was compacted inside out, inner super groups first, each as one
    // undo macro.
    EXPECT_EQ(entries[entries.size() - 2],
              "compact supergroup[compact supergroup[compact group, group move], group move]");
    EXPECT_EQ(entries.last(), "compact supergroup[compact group, group move]");
    for (const ClusterClass* sub : {ab, c, G(2)}) {
        SCOPED_TRACE(sub->FullName().toStdString());
        // A sub-group's frame is its parent's slot area moved to the parent's position; the
        // sub-group's content, slot area for a super group and content box otherwise, must lie
        // strictly inside it.
        const Box3f frame = sub->parent->slotArea.Translated(sub->parent->position);
        const Box3f content = (sub->isSuper ? sub->slotArea : sub->contentBox).Translated(sub->position);
        EXPECT_TRUE(frame.minX < content.minX && content.maxX < frame.maxX && frame.minY < content.minY &&
                    content.maxY < frame.maxY);
    }
    EXPECT_FALSE(ClusterMakeSupersFromData());  // nothing left to nest
}

TEST_F(ClusterSupers, AddSclusterFromDataCases)
{
    Start(10);
    ClusterClass* p = NewGroup(true, "P");
    ClusterClass* x = NewGroup(false, "X");
    p->AddSubCluster(x, false, false);  // \P\X
    x->AddObjects({1, 2});
    ClusterClass* s = NewGroup(true, "S");
    ClusterClass* r = NewGroup(false, "R");
    r->AddObjects({3});
    p->AddSubCluster(r, false, false);  // \P\R
    std::vector<ClusterClass*> g;
    for (int i = 0; i < 3; ++i) {
        g.push_back(NewGroup(false, QString("G%1").arg(i)));
        g.back()->AddObjects({5 + i});
    }

    // Kept because the group at this id is replaced by another object below.
    const int xId = x->id;  // x itself is replaced below
    {
        SCOPED_TRACE("the path is the group's own full name: a super group replaces it");
        const int id = xId;
        testing::internal::CaptureStderr();
        // The path is x's own full name: a super group takes x's id and place under P, x's objects
        // 1 and 2 go into its inner group, P lists it once, and the call prints both names to
        // stderr.
        EXPECT_EQ(AddSclusterFromData("\\P\\X", id), id);
        EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("AddSclusterFromData \\P\\X \\P\\X"));
        ClusterClass* now = G(id);
        EXPECT_TRUE(now->isSuper);
        EXPECT_EQ(now->FullName(), "\\P\\X");
        EXPECT_EQ(now->innerGroup->slotObject, (std::vector<int>{1, 2}));
        EXPECT_EQ(std::count(p->subGroups.begin(), p->subGroups.end(), now), 1);
        EXPECT_EQ(now->parent, p);
    }
    {
        SCOPED_TRACE("an existing super group takes the group");
        // An existing super group of that name takes the group, and its id is returned.
        EXPECT_EQ(AddSclusterFromData("\\S", g[0]->id), s->id);
        EXPECT_EQ(g[0]->parent, s);
    }
    {
        SCOPED_TRACE("an existing regular group is replaced in place by a super group");
        const int id = r->id;
        // R is regular: a super group replaces it under the same id and name, R's object 3 goes to
        // its inner group, G1 goes under it, and P still has exactly two sub-groups.
        EXPECT_EQ(AddSclusterFromData("\\P\\R", g[1]->id), id);
        ClusterClass* now = G(id);
        EXPECT_TRUE(now->isSuper);
        EXPECT_EQ(now->FullName(), "\\P\\R");
        EXPECT_EQ(now->parent, p);
        EXPECT_EQ(now->innerGroup->slotObject, std::vector<int>{3});
        EXPECT_EQ(g[1]->parent, now);
        EXPECT_EQ(g[1]->FullName(), "\\P\\R\\G1");
        for (const ClusterClass* sub : p->subGroups) EXPECT_TRUE(sub == now || sub == G(xId));
        EXPECT_EQ(p->subGroups.size(), 2u);
    }
    {
        SCOPED_TRACE("a new path: a new super group");
        const int count = g_clusterCount;
        // An unknown path makes a new super group with the next id.
        EXPECT_EQ(AddSclusterFromData("\\New\\Path", g[2]->id), count);
        EXPECT_EQ(G(count)->FullName(), "\\New\\Path");
        EXPECT_TRUE(G(count)->isSuper);
        EXPECT_EQ(g[2]->parent, G(count));
    }
    // After all the replacements every parent, sub-group and inner-group link stays inside the
    // registry.
    std::vector<ClusterClass*> all(g_clusters->begin(), g_clusters->end());
    ExpectLinkedInside(all);
}

TEST_F(ClusterHome, SaveRestoreAndDrop)
{
    Start(8);
    g_baseGroupingShown = 1;
    ClusterClass* s = NewGroup(true, "S");
    ClusterClass* a = NewGroup(false, "A");
    ClusterClass* b = NewGroup(false, "B");
    s->AddSubCluster(a, false, false);
    a->AddObjects({0, 1, 2});
    b->AddObjects({3, 4});
    s->AddObject(5, false, false, -1);
    for (int obj : {0, 1, 2}) g_objGroup[obj] = a->id;
    for (int obj : {3, 4}) g_objGroup[obj] = b->id;
    g_objGroup[5] = s->id;
    // a's position and b's running animation are set before the save.
    a->position = Vec3f(-30, -5, 0.1f);
    b->animating = true;
    b->animTo = Vec3f(-70, 0, 0);

    Mark();
    // Saving finishes b's animation at its target without any record or undo step, and leaves undo
    // recording on with nothing stacked.
    ClusterSaveHome();
    // The animation finished at its end point, with nothing recorded.
    EXPECT_FALSE(b->animating);
    EXPECT_EQ(b->position, Vec3f(-70, 0, 0));
    EXPECT_EQ(g_homeClusters[size_t(b->id)]->position, Vec3f(-70, 0, 0));
    EXPECT_TRUE(Records().isEmpty());
    EXPECT_TRUE(UndoEntries().isEmpty());
    EXPECT_TRUE(g_undoRecording);
    EXPECT_TRUE(g_undoRecordingStack.isEmpty());
    ASSERT_EQ(g_homeClusters.size(), 3u);
    EXPECT_EQ(g_homeClusterCount, 3);
    // The home copies link only to one another, and each object's home group is its current group.
    ExpectLinkedInside(g_homeClusters);
    for (int obj = 0; obj < g_objCount; ++obj) EXPECT_EQ(g_objHomeGroup[obj], g_objGroup[obj]);

    // Another grouping replaces the groups; restoring brings the base grouping back.
    std::vector<QString> names;
    std::vector<Vec3f> positions;
    std::vector<std::vector<int>> slotTables;
    for (const ClusterClass* h : g_homeClusters) {
        names.push_back(h->FullName());
        positions.push_back(h->position);
        slotTables.push_back(h->slotObject);
    }
    EXPECT_EQ(positions[size_t(b->id)], Vec3f(-70, 0, 0));
    const std::vector<int> groups(g_objGroup, g_objGroup + g_objCount);
    const int superId = s->id;
    // Deleting every group ungroups all objects; a group of another grouping is then made.
    ClusterDeleteAll();
    EXPECT_EQ(g_clusterCount, 0);
    for (int obj = 0; obj < g_objCount; ++obj) EXPECT_EQ(g_objGroup[obj], -1);
    g_baseGroupingShown = 0;  // another grouping is shown
    NewGroup(false, "Other");

    // The home groups replace the current ones with the same names, positions and slot tables, but
    // as new objects, not the home copies themselves.
    ClusterRestoreHome();
    ASSERT_EQ(g_clusterCount, 3);
    ASSERT_EQ(g_clusters->size(), 3u);
    for (int id = 0; id < 3; ++id) {
        EXPECT_EQ(G(id)->FullName(), names[size_t(id)]);
        EXPECT_EQ(G(id)->position, positions[size_t(id)]);
        EXPECT_EQ(G(id)->slotObject, slotTables[size_t(id)]);
        EXPECT_NE(G(id), g_homeClusters[size_t(id)]);
    }
    EXPECT_EQ(std::vector<int>(g_objGroup, g_objGroup + g_objCount), groups);
    ExpectLinkedInside(*g_clusters);
    // S's own object 5 is back in its inner group.
    EXPECT_EQ(G(superId)->innerGroup->slotObject, std::vector<int>{5});
    // The restored groups are named and nest as before.
    EXPECT_EQ(ClusterFindByName("\\S\\A", 0), 1);
    // The restored names are in the name index: \S\A is found as id 1, and a new "B" becomes
    // "B_1".
    NewGroup(false, "B");
    EXPECT_EQ(G(3)->shortName, "B_1");

    // Dropping the home groups; restoring without home groups changes nothing.
    ClusterDropHome();
    // Dropping empties the home list, count and object home groups; a restore afterwards keeps the
    // same group objects and the count of 4.
    EXPECT_EQ(g_homeClusterCount, 0);
    EXPECT_TRUE(g_homeClusters.empty());
    for (int obj = 0; obj < g_objCount; ++obj) EXPECT_EQ(g_objHomeGroup[obj], -1);
    ClusterClass* before = G(0);
    ClusterRestoreHome();
    EXPECT_EQ(G(0), before);
    EXPECT_EQ(g_clusterCount, 4);
}

// ---------------------------------------------------------------- flagged groups

using ClusterFlagging = clustertest::Test;

namespace {

// The current groups with a frame flag raised, found by looking at each one.
std::vector<int> RaisedIds()
{
    std::vector<int> ids;
    // The count is clamped to 0 and the list size, so G(id) stays inside the vector even while a
    // test has set the count above it.
    const int n = std::min(std::max(g_clusterCount, 0), int(g_clusters->size()));
    // Asks each current group directly, so the result does not depend on the registry's own list.
    for (int id = 0; id < n; ++id)
        if (G(id) && G(id)->FrameFlagged()) ids.push_back(id);
    return ids;
}

void Frame()
{
    // A frame's order: fit changed super groups, refresh titles, then clear the flags, so the
    // first two still see them.
    ClusterFitChangedSupers(true);
    ClusterRefreshChangedTitles();
    ClusterClearFrameFlags();
}

// A second view's groups, made current in turn with the first view's; the
// first view is current again at the end.
class SecondView {
public:
    ~SecondView()
    {
        // The first view is made current before this view's groups are deleted, so the registry is
        // never left pointing at them.
        Show(false);
        for (ClusterClass* g : m_groups) delete g;
    }
    void Show(bool second)
    {
        // Already in the asked view, so there is nothing to swap.
        if ((g_clusters == &m_groups) == second) return;
        // Swapping keeps each view's count while the other is current; m_first was read when this
        // object was built, so it must be made after Start.
        std::swap(m_count, g_clusterCount);
        g_clusters = second ? &m_groups : m_first;
        // The name index was built for the list just left.
        ClusterNameIndexInvalidate();
    }
    bool Shown() const { return g_clusters == &m_groups; }

private:
    std::vector<ClusterClass*>* m_first = g_clusters;
    std::vector<ClusterClass*> m_groups;
    int m_count = 0;
};

}  // namespace

// Whatever the edits, copies, views and counts, the registry's list holds
// every current group with a flag raised, and after a frame exactly those.
TEST_F(ClusterFlagging, ListHoldsEveryRaisedFlag)
{
    // Eight seeds of 500 random steps: after every step each raised flag must be listed, and after
    // a frame the list must equal the raised flags and no current group may keep one.
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        Start(80);
        SecondView view;
        ProjectSrand(seed);
        int nextObject = 0;
        for (int step = 0; step < 500; ++step) {
            SCOPED_TRACE(step);
            const int n = g_clusterCount;
            // g and h are drawn independently, may be the same group and may be deleted ones; each
            // case checks what it needs.
            ClusterClass* g = n > 0 ? G(int(ProjectRand() % uint32_t(n))) : nullptr;
            ClusterClass* h = n > 0 ? G(int(ProjectRand() % uint32_t(n))) : nullptr;
            bool frame = false;
            // Cases 11 and 12 fall to the default, so about 2 steps in 13 are frames.
            switch (ProjectRand() % 13) {
            case 0:
                ClusterNew(ProjectRand() % 3 == 0, false, false);
                break;
            case 1:
                // Deleted groups, memberCount -1, take no objects; each object is added once, in
                // order.
                if (g && g->memberCount >= 0 && nextObject < g_objCount) {
                    g_objGroup[nextObject] = g->id;
                    g->AddObject(nextObject++, false, false, -1);
                }
                break;
            case 2:
                if (g && h && g->isSuper) g->AddSubCluster(h, false, false);
                break;
            case 3:
                if (g && g->parent) g->parent->RemoveSubCluster(g, false);
                break;
            case 4:
                // A group placed, or a super group's own objects area on its own.
                if (g && g->innerGroup && ProjectRand() % 2)
                    g->innerGroup->Place(Vec3f(-float(ProjectRand() % 500), 0, 0), false, false);
                else if (g)
                    g->Place(Vec3f(-float(ProjectRand() % 500), -float(ProjectRand() % 500), 0), false, true);
                break;
            case 5:
                if (g) g->SetHidden(ProjectRand() % 2 == 0, false);
                break;
            case 6:
                if (nextObject > 0) ObjectToggleSelect(int(ProjectRand() % uint32_t(nextObject)));
                break;
            case 7:
                if (g) ClusterDelete(g->id);
                break;
            case 8:
                view.Show(!view.Shown());
                break;
            case 9:
                // The home groups are the first view's (ids stay indices).
                if (view.Shown()) break;
                // Only in the first view, since home group ids index the first view's list.
                if (ProjectRand() % 2)
                    ClusterSaveHome();
                else
                    ClusterRestoreHome();
                break;
            case 10:
                // A frame with the last group beyond the count, which then comes back.
                if (g && n > 0) {
                    // The last group is flagged, then the count lowered so the frame runs without
                    // it; once the count is back the group must be listed again.
                    G(n - 1)->titleDirty = true;
                    g_clusterCount = n - 1;
                    Frame();
                    g_clusterCount = n;
                }
                break;
            default:
                Frame();
                frame = true;
            }
            // binary_search needs the list ascending, which the exact match with the ascending
            // RaisedIds after a frame also demands.
            const std::vector<int> listed = ClusterFlaggedIds();
            for (int id : RaisedIds()) ASSERT_TRUE(std::binary_search(listed.begin(), listed.end(), id)) << id;
            if (!frame) continue;
            ASSERT_EQ(listed, RaisedIds());
            for (int id = 0; id < g_clusterCount; ++id) {
                const ClusterClass* c = G(id);
                if (!c) continue;
                // A frame clears changed, moved, contentChanged and the inner group's moved on
                // every current group.
                ASSERT_FALSE(c->changed || c->moved || c->contentChanged || (c->innerGroup && c->innerGroup->moved));
            }
        }
    }
}

// Counting a super group flags the sub-groups whose counts changed: one
// further on gets its title in the same pass, as a pass over every id gives
// it; one before waits for the next pass.
TEST_F(ClusterFlagging, TitlesFlaggedByCountingFollowIdOrder)
{
    // Before gets a lower id than S and After a higher one, so the order of the pass over ids
    // decides which title is refreshed when.
    Start(10);
    ClusterClass* before = NewGroup(false, "Before");
    ClusterClass* s = NewGroup(true, "S");
    ClusterClass* after = NewGroup(false, "After");
    s->AddSubCluster(before, false, false);
    s->AddSubCluster(after, false, false);
    // Titles show name and count, "Before (2)"; with selected members "(count/selected)": After
    // holds 2 and 3, and with 2 selected it reads "(2/1)".
    before->AddObjects({0, 1});
    after->AddObjects({2, 3});
    Frame();
    ASSERT_TRUE(ClusterFlaggedIds().empty());
    ASSERT_EQ(before->title, "Before (2)");

    // Selected behind the groups' backs: only the super group is to recount.
    g_objSelected[0] = g_objSelected[2] = 1;
    // Only S is marked to recount; the sub-groups' own flags stay clear.
    s->countsDirty = true;
    // Counting S flags both sub-groups; After comes later in the same pass and is refreshed, while
    // Before was already passed and stays flagged until the second call.
    ClusterRefreshChangedTitles();
    EXPECT_EQ(after->title, "After (2/1)");
    EXPECT_FALSE(after->titleDirty);
    EXPECT_EQ(before->title, "Before (2)");
    EXPECT_TRUE(before->titleDirty);
    ClusterRefreshChangedTitles();
    EXPECT_EQ(before->title, "Before (2/1)");
}

// The frame's list of flagged groups: a group left flagged beyond the count
// comes back with the count, and a group made where a destroyed one stood
// is found, however the count moved in between.
TEST_F(ClusterCreation, FlaggedGroupsBeyondTheCountComeBackWithIt)
{
    Start(4);
    // Six groups with titles built and flags cleared, so the list starts empty.
    for (int k = 0; k < 6; ++k) ClusterNew(false, false, false);
    ClusterRefreshTitles();
    ClusterClearFrameFlags();
    ASSERT_TRUE(ClusterFlaggedIds().empty());

    const int count = g_clusterCount;
    // With the count lowered by two, the last group lies beyond it: the clear keeps its flag but
    // drops it from the list, and raising the count lists it again.
    g_clusterCount = count - 2;
    G(count - 1)->changed = true;
    ClusterClearFrameFlags();  // not current: keeps its flag, leaves the list
    EXPECT_TRUE(G(count - 1)->changed);
    EXPECT_TRUE(ClusterFlaggedIds().empty());
    g_clusterCount = count;
    EXPECT_EQ(ClusterFlaggedIds(), std::vector<int>{count - 1});
    ClusterClearFrameFlags();
    EXPECT_TRUE(ClusterFlaggedIds().empty());

    // The last two destroyed while not counted, then made again.
    g_clusterCount = count - 2;
    // The last two are destroyed while beyond the count and then made again at ids count - 2 and
    // count - 1; both new groups must be in the list.
    for (int k = 0; k < 2; ++k) {
        delete g_clusters->back();
        g_clusters->pop_back();
    }
    // The name index is dropped since it still holds the destroyed groups.
    ClusterNameIndexInvalidate();
    ClusterNew(false, false, false);
    ClusterNew(false, false, false);
    ASSERT_EQ(g_clusterCount, count);
    const std::vector<int> flagged = ClusterFlaggedIds();
    EXPECT_NE(std::find(flagged.begin(), flagged.end(), count - 1), flagged.end());
    EXPECT_NE(std::find(flagged.begin(), flagged.end(), count - 2), flagged.end());
}
