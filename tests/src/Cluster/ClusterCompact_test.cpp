// Compaction of regular and super groups, compacting all groups, and making
// room around a dropped or grown group.
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ClusterFixture.h"
#include "src/GroupPlot/GroupPlotFixture.h"
#include "Cluster/ClusterCompact.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "platform/Platform.h"

using ::testing::HasSubstr;
using namespace clustertest;

using ClusterCompacting = clustertest::Test;
using ClusterCompactingAll = clustertest::Test;
using ClusterMakingRoom = clustertest::Test;
using ClusterSuperCompaction = clustertest::Test;
using ClusterBadViewport = clustertest::Test;

namespace {

// n objects; animations on; room is made after moves and growth; sorted packing.
void StartCompaction(int n)
{
    // Start(n) runs first and the globals are set after it, so every test begins with animated
    // moves, room made after both a move and a growth, flat 2D dragging, no plot layouts and
    // deterministic packing order.
    Start(n);
    EaseTableFill();
    // With the clock at 5000 and a duration of 1000, a move begun during setup should end by tick
    // 6000, so Frame(7000) is expected to land each animation on its target.
    g_dOptions.animDuration = 1000;
    g_dOptions.noAnim = false;
    g_dOptions.noGroupAnim = false;
    g_dOptions.makeRoomAfterMove = true;
    g_dOptions.makeRoomOnGrow = true;
    g_dOptions.dragClusterInPlane = true;
    g_dOptions.mode3D = false;
    g_clusterPlotOn = false;
    g_groupPlotOn = false;
    // Packing in sorted rather than random order keeps the positions checked by the tests
    // repeatable.
    g_packRandomOrder = false;
    // MakeRoomSolve scales a group's depthOffset by this unit for z: a target with depthOffset 0.3
    // is expected to get z 2 * 0.3 = 0.6 in PushesOfTheFirstIteration.
    g_camera.depthUnit = 2;
    g_tickNow = 5000;
}

// A regular group standing at pos with the members.
ClusterClass* Regular(const QString& name, const Vec3f& pos, const std::vector<int>& members)
{
    ClusterClass* g = NewGroup(false, name);
    // An empty list adds nothing, so Regular(name, pos, {}) leaves the new group without members.
    if (!members.empty()) g->AddObjects(members);
    g->position = pos;
    // Each group built here starts from kNoPosition as its drag start.
    g->dragStartPos = kNoPosition;
    return g;
}

// A title of that width and height, centred on the grid as the title code centres it.
void SetTitle(ClusterClass* g, float width, float height)
{
    // The title is centred on the content, so contentBox must already hold its final extent; for
    // content from -30 to 0 and width 16, the title spans -23 to -7.
    const float centre = g->contentBox.CentreX();
    // The title runs from y 0 up to the given height, above content frames that lie at negative y,
    // such as Box3f(-30, -30, 0, 0, 0, 0) in the making-room tests.
    g->titleBox = Box3f(centre - width / 2, 0, 0, centre + width / 2, height, 0);
    // Clearing titleDirty keeps the hand-made title box from being marked for rebuilding.
    g->titleDirty = false;
}

// A one-member group whose frame (relative to pos) is given; no title.
ClusterClass* Boxed(const QString& name, const Vec3f& pos, const Box3f& frame, int member)
{
    ClusterClass* g = Regular(name, pos, {member});
    // The frame replaces whatever box AddObjects produced, so making room sees exactly the given
    // rectangle.
    g->contentBox = frame;
    // An empty title box means the footprint is just the frame.
    g->titleBox = Box3f();
    g->titleDirty = false;
    return g;
}

// Title and content in world units, with the handle when asked.
Box3f Footprint(const ClusterClass* g, bool withHandle = false)
{
    // Union of title and content in world units; a super group contributes its slot area instead
    // of its content box.
    Box3f box = g->titleBox.Translated(g->position);
    BoxUnion(box, (g->isSuper ? g->slotArea : g->contentBox).Translated(g->position));
    // The handle is added only when asked for and present, so handle-free footprints can sit
    // closer than footprints with handles.
    if (withHandle && !g->handleBox.IsEmpty()) BoxUnion(box, g->handleBox.Translated(g->position));
    return box;
}

bool Overlap(const Box3f& a, const Box3f& b)
{
    // Strict comparisons: boxes that only share an edge do not count as overlapping, and z is
    // ignored.
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

// The empty space between two boxes that do not overlap, along the axis that separates them.
float Gap(const Box3f& a, const Box3f& b)
{
    // Each axis gap is positive only along an axis that separates the boxes; for a.maxX 0 and
    // b.minX 10 with overlapping y ranges, gx is 10, gy is negative and the result is 10.
    const float gx = std::max(b.minX - a.maxX, a.minX - b.maxX);
    const float gy = std::max(b.minY - a.maxY, a.minY - b.maxY);
    return std::max(gx, gy);
}

// The super group's frame in world units, used to check that sub-groups sit inside it.
Box3f WorldArea(const ClusterClass* g) { return g->slotArea.Translated(g->position); }

// Text form of a position, used by State so layouts can be compared as strings.
QString Point(const Vec3f& p) { return QString("%1 %2 %3").arg(p.x).arg(p.y).arg(p.z); }

void Frame(uint32_t tick)
{
    // The clock is set before stepping, so every animating group sees the same tick.
    g_tickNow = tick;
    // Each group that is still animating takes one step at the given tick; a tick past the
    // animation's end is expected to finish the move.
    for (int id = 0; id < g_clusterCount; ++id)
        if (G(id)->animating) G(id)->AnimateStep();
}

// A five-slot grid holding (-1, 1, -1, 3, -1) at aspect 1.
ClusterClass* GroupWithHoles(const QString& name, const std::vector<int>& removed)
{
    // Five members 0 to 4 fill five slots; the removals then leave holes.
    ClusterClass* g = Regular(name, Vec3f(0, 0, 0), {0, 1, 2, 3, 4});
    g->SetGrid(4, 3);
    // Removing a member leaves -1 in its slot instead of shrinking the grid, which is what gives
    // (-1, 1, -1, 3, -1) after removing 0, 2 and 4.
    for (int obj : removed) g->RemoveObject(obj);
    return g;
}

}  // namespace

// ---------------------------------------------------------------- regular groups

TEST_F(ClusterCompacting, HolesCloseAndUndoBringsThemBack)
{
    StartCompaction(6);
    ClusterClass* g = GroupWithHoles("A", {0, 2, 4});
    ASSERT_EQ(g->slotObject, (std::vector<int>{-1, 1, -1, 3, -1}));
    // With one base grouping shown and its first object set to 77, the test can see Compact write
    // the new first member into g_clusterFirstObject.
    g_baseGroupingShown = 1;
    g_clusterFirstObject.assign(1, 77);
    // A running animation is finished first, so its record follows the compaction's.
    g->AnimateStart(g->position, Vec3f(-30, 0, 0), true);
    ASSERT_TRUE(g->animating);

    // Mark starts a fresh record and undo capture, so only what Compact adds is checked below.
    Mark();
    // The first argument of Compact is echoed as the trailing 0 or 1 of the CLUSTER_COMPACT
    // record.
    g->Compact(false, true);
    // The record order shows the running animation being finished after the compaction is logged.
    EXPECT_EQ(Records(), (QStringList{"CLUSTER_COMPACT \\A 0", "CLUSTER_MOVE \\A -30.000 0.000"}));
    EXPECT_FALSE(g->animating);
    EXPECT_EQ(g->slotObject, (std::vector<int>{1, 3}));
    EXPECT_EQ(g->objectSlot, (std::map<int, int>{{1, 0}, {3, 1}}));
    EXPECT_EQ(g->lastSlot, 1);
    // Two members leave a grid of two columns, down from three columns for the five slots before.
    EXPECT_EQ(g->columns, 2);
    EXPECT_EQ(g->slotRects.size(), 2u);
    EXPECT_EQ(g->memberCount, 2);
    EXPECT_EQ(g_clusterFirstObject[0], 1);
    EXPECT_FALSE(g->compacting);
    // Both title and counts are marked dirty because the grid changed.
    EXPECT_TRUE(g->titleDirty);
    EXPECT_TRUE(g->countsDirty);
    EXPECT_EQ(UndoEntries(), QStringList{"compact group"});

    // Undo restores the slots with their holes, the member-to-slot map, lastSlot and the
    // three-column grid.
    UndoGroupUndo();
    EXPECT_EQ(g->slotObject, (std::vector<int>{-1, 1, -1, 3, -1}));
    EXPECT_EQ(g->objectSlot, (std::map<int, int>{{1, 1}, {3, 3}}));
    EXPECT_EQ(g->lastSlot, 4);
    EXPECT_EQ(g->columns, 3);
    EXPECT_EQ(g->slotRects.size(), 5u);
    // Redo brings back the exact compacted layout.
    UndoGroupRedo();
    EXPECT_EQ(g->slotObject, (std::vector<int>{1, 3}));
    EXPECT_EQ(g->objectSlot, (std::map<int, int>{{1, 0}, {3, 1}}));
    EXPECT_EQ(g->lastSlot, 1);
    EXPECT_EQ(g->columns, 2);
}

TEST_F(ClusterCompacting, NoMemberAndOneMemberInTheLastSlot)
{
    struct Case {
        const char* name;
        std::vector<int> removed;
        std::vector<int> kept;
        std::map<int, int> map;
    };
    // With every member removed, one empty slot (-1) remains; with only member 4 left, it moves
    // from slot 4 to slot 0.
    for (const Case& c : {Case{"no member", {0, 1, 2, 3, 4}, {-1}, {}},
                          Case{"one member in slot 4", {0, 1, 2, 3}, {4}, {{4, 0}}}}) {
        SCOPED_TRACE(c.name);
        StartCompaction(6);
        ClusterClass* g = GroupWithHoles("B", c.removed);
        g_baseGroupingShown = 1;
        g_clusterFirstObject.assign(1, 77);
        Mark();
        // Called with true, so the record ends in 1.
        g->Compact(true, true);
        EXPECT_EQ(Records(), QStringList{"CLUSTER_COMPACT \\B 1"});
        EXPECT_EQ(g->slotObject, c.kept);
        EXPECT_EQ(g->objectSlot, c.map);
        EXPECT_EQ(g->lastSlot, 0);
        EXPECT_EQ(g->columns, 1);
        EXPECT_EQ(g->slotRects.size(), 1u);
        // When no member is left, the first object recorded for the grouping is -1.
        EXPECT_EQ(g_clusterFirstObject[0], c.kept[0]);
        UndoGroupUndo();
        // Undo restores the five-slot grid in both cases.
        EXPECT_EQ(g->lastSlot, 4);
        // Every case deletes all groups so the next starts from the same state.
        ClusterDeleteAll();
    }
}

TEST_F(ClusterCompacting, HiddenGroupIsLeftAlone)
{
    StartCompaction(6);
    ClusterClass* g = GroupWithHoles("A", {0, 2, 4});
    // A hidden group is skipped entirely: no record, no undo step and the holes stay.
    g->hidden = true;
    Mark();
    g->Compact(true, true);
    EXPECT_TRUE(Records().isEmpty());
    EXPECT_TRUE(UndoEntries().isEmpty());
    EXPECT_EQ(g->slotObject, (std::vector<int>{-1, 1, -1, 3, -1}));
    EXPECT_EQ(g->lastSlot, 4);
}

// ---------------------------------------------------------------- compacting all

TEST_F(ClusterCompactingAll, EveryTopLevelGroupWithMembersThenRoomInOneStep)
{
    StartCompaction(20);
    // With group animations off, moves are placed at once, so positions can be checked right after
    // ClusterCompactAll.
    g_dOptions.noGroupAnim = true;
    ClusterClass* s = NewGroup(true, "S");
    s->position = Vec3f(0, 0, 0);
    s->PlaceInnerGroup();
    // Sub-groups stand at z 0.2, one level above their super group.
    ClusterClass* x = Regular("X", Vec3f(300, 300, 0.2f), {0, 1});
    ClusterClass* y = Regular("Y", Vec3f(-300, 300, 0.2f), {2, 3});
    s->AddSubCluster(x, false, false);
    s->AddSubCluster(y, false, false);
    ClusterClass* a = Regular("A", Vec3f(-300, -300, 0), {4, 5, 6, 7, 8});
    // Removing 5 and 7 opens two holes in A; compaction closes them and leaves one trailing empty
    // slot.
    a->RemoveObject(5);
    a->RemoveObject(7);
    // H has a hole but is hidden, so compact-all must keep its slots unchanged.
    ClusterClass* h = Regular("H", Vec3f(-600, 0, 0), {9, 10, 11});
    h->RemoveObject(10);
    h->hidden = true;
    // E has no members; it still ends with lastSlot 0.
    ClusterClass* e = NewGroup(false, "E");
    e->position = Vec3f(600, 600, 0);
    // Where S's sub-groups will go.
    ClusterClass* n = Regular("N", Vec3f(-8, -8, 0), {12});
    const Vec3f nBefore = n->position;
    const std::vector<int> hSlots = h->slotObject;
    // Flags are cleared so only groups the compaction alters count as changed.
    for (int id = 0; id < g_clusterCount; ++id) G(id)->changed = false;

    Mark();
    // As the compact command runs it: one undo step for the whole.
    UndoMacroBegin("compact");
    ClusterCompactAll(false);
    UndoMacroEnd();

    EXPECT_EQ(a->slotObject, (std::vector<int>{4, 6, 8, -1}));
    EXPECT_EQ(h->slotObject, hSlots);
    EXPECT_EQ(e->lastSlot, 0);
    // The sub-groups were packed into S's corner, so its frame reaches left past -10.
    EXPECT_LT(WorldArea(s).minX, -10);
    // Room was made around S, the lowest changed group.
    EXPECT_GT(n->position.x, nBefore.x);
    const QStringList records = Records();
    ASSERT_EQ(records.size(), 2);
    // Only one summary record is written for the compaction itself, followed by N's move.
    EXPECT_EQ(records[0], "COMPACT_ALL  ");
    EXPECT_THAT(records[1].toStdString(), testing::StartsWith("CLUSTER_MOVE \\N "));
    // Inside the macro: S's compaction with its two moves, two regular compactions, and one
    // make-room step holding N's move.
    EXPECT_EQ(UndoEntries(),
              QStringList{"compact[compact supergroup[group move, group move], compact group, compact group, make "
                          "room[group move]]"});

    UndoGroupUndo();
    // A single undo restores A's original six slots with holes and puts X, Y and N back.
    EXPECT_EQ(a->slotObject, (std::vector<int>{4, -1, 6, -1, 8, -1}));
    EXPECT_EQ(x->position, Vec3f(300, 300, 0.2f));
    EXPECT_EQ(y->position, Vec3f(-300, 300, 0.2f));
    EXPECT_EQ(n->position, nBefore);
}

// ---------------------------------------------------------------- making room

TEST_F(ClusterMakingRoom, PushesOfTheFirstIteration)
{
    StartCompaction(4);
    // A 30 x 30 frame lying left of and below each group's position.
    const Box3f frame(-30, -30, 0, 0, 0, 0);
    ClusterClass* i = Boxed("I", Vec3f(0, 0, 0), frame, 0);
    // Covers the left 20 units of an equal neighbour on its right.
    ClusterClass* t = Boxed("T", Vec3f(10, 0, 0), frame, 1);

    std::map<int, Vec3f> moves = MakeRoomSolve(i->id, 1);
    ASSERT_EQ(moves.size(), 1u);
    ASSERT_EQ(moves.count(t->id), 1u);
    const float dx = moves[t->id].x - 10;
    const float dy = moves[t->id].y;
    // Push of the first iteration: 0.3 times the overlap plus 5 units of spacing, 0.3 * (20 + 5) =
    // 7.5, so T is expected at x 17.5.
    EXPECT_NEAR(dx, 0.3f * (20 + 5), 1e-4);
    // The push is along x; any y component stays under one percent of it.
    EXPECT_LT(std::fabs(dy), 0.01f * dx);
    EXPECT_EQ(moves[t->id].z, 0);
    // Nothing is placed by the solver.
    EXPECT_EQ(t->position, Vec3f(10, 0, 0));

    // Pushed again while the boxes still touch, until they part.
    moves = MakeRoomSolve(i->id, 10);
    EXPECT_GT(moves[t->id].x - 30, 0);
    EXPECT_LT(moves[t->id].x - 30, 5);

    // A group strictly inside goes out past the right edge, straight along x.
    StartCompaction(4);
    i = Boxed("I", Vec3f(0, 0, 0), Box3f(-60, -60, 0, 0, 0, 0), 0);
    // T's frame in world units spans -40 to -30 on both axes, wholly inside I's -60 to 0.
    t = Boxed("T", Vec3f(-30, -30, 0.2f), Box3f(-10, -10, 0, 0, 0, 0), 1);
    t->depthOffset = 0.3f;
    moves = MakeRoomSolve(i->id, 1);
    ASSERT_EQ(moves.count(t->id), 1u);
    // A group fully inside is pushed out past I's right edge: 0.3 * (0 - -40 + 5) = 13.5, so x
    // goes from -30 to -16.5 and y stays at -30.
    EXPECT_NEAR(moves[t->id].x, -30 + 0.3f * (0 - -40 + 5), 1e-4);
    EXPECT_EQ(moves[t->id].y, -30);
    // z becomes depthUnit times depthOffset, 2 * 0.3 = 0.6, replacing the starting 0.2.
    EXPECT_NEAR(moves[t->id].z, 2 * 0.3f, 1e-6);
}

TEST_F(ClusterMakingRoom, ModesPlaceAtOnceOrAnimateWithRecords)
{
    Vec3f reference;
    // Mode 0 runs first and stores the position it places T at, which modes 1 and 2 are compared
    // against; the loop order is needed.
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        StartCompaction(4);
        const Box3f frame(-30, -30, 0, 0, 0, 0);
        ClusterClass* i = Boxed("I", Vec3f(0, 0, 0), frame, 0);
        ClusterClass* t = Boxed("T", Vec3f(10, 0, 0), frame, 1);
        Mark();
        DoMakeRoom(i->id, mode, 10);
        EXPECT_EQ(UndoEntries(), QStringList{"make room[group move]"});
        EXPECT_EQ(i->position, Vec3f(0, 0, 0));
        if (mode == 0) {
            // Mode 0 places T at once, without animation or a record.
            EXPECT_FALSE(t->animating);
            EXPECT_TRUE(Records().isEmpty());
            reference = t->position;
            EXPECT_GT(reference.x, 30);
        } else {
            // Modes 1 and 2 animate T to the same target as mode 0 and write no record until the
            // move ends.
            EXPECT_TRUE(t->animating);
            EXPECT_EQ(t->animTo, reference);
            EXPECT_TRUE(Records().isEmpty());
            Frame(7000);
            EXPECT_EQ(t->position, reference);
            // The move record is written when the animation finishes, with the position in log
            // text form.
            EXPECT_EQ(Records(),
                      QStringList{QString("CLUSTER_MOVE \\T %1").arg(LogPositionText(reference.x, reference.y))});
        }
        // Undo puts T back at its starting x of 10 in every mode.
        UndoGroupUndo();
        EXPECT_EQ(t->position, Vec3f(10, 0, 0));
        ClusterDeleteAll();
    }
}

TEST_F(ClusterMakingRoom, CasesThatMoveNothing)
{
    struct Case {
        const char* name;
        int mode;
        std::function<void()> setUp;
    };
    const std::vector<Case> cases = {
        {"more than 500 groups", 0, [] { for (int k = 0; k < 499; ++k) ClusterNew(false, false, false); }},
        {"plot layout on", 0, [] { g_clusterPlotOn = true; }},
        {"after a move, option off", 1, [] { g_dOptions.makeRoomAfterMove = false; }},
        {"on growth, option off", 2, [] { g_dOptions.makeRoomOnGrow = false; }},
        {"group hidden", 0, [] { G(0)->hidden = true; }},
        {"nothing in the way", 1, [] { G(1)->position = Vec3f(100, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartCompaction(4);
        const Box3f frame(-30, -30, 0, 0, 0, 0);
        ClusterClass* i = Boxed("I", Vec3f(0, 0, 0), frame, 0);
        ClusterClass* t = Boxed("T", Vec3f(10, 0, 0), frame, 1);
        c.setUp();
        const Vec3f before = t->position;
        Mark();
        DoMakeRoom(i->id, c.mode, 10);
        // In every case nothing moves, nothing animates, and no record or undo step is added.
        EXPECT_EQ(t->position, before);
        EXPECT_FALSE(t->animating);
        EXPECT_TRUE(Records().isEmpty());
        EXPECT_TRUE(UndoEntries().isEmpty());
        // The plot flag turned on by one case is turned off before deleting the groups.
        g_clusterPlotOn = false;
        ClusterDeleteAll();
    }

    StartCompaction(2);
    // Only one group exists, so 1 and 99 are ids past the end and -1 is below the range.
    Boxed("I", Vec3f(0, 0, 0), Box3f(-30, -30, 0, 0, 0, 0), 0);
    for (int bad : {-1, 1, 99}) {
        testing::internal::CaptureStderr();
        DoMakeRoom(bad, 0, 10);
        // Each bad id writes the same error line to stderr and nothing else.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "DoMakeRoom:0:DoMakeRoom!\n");
    }
}

TEST_F(ClusterMakingRoom, DropMakesRoomAnimatedAndJournalled)
{
    StartCompaction(4);
    const Box3f frame(-30, -30, 0, 0, 0, 0);
    ClusterClass* a = Boxed("A", Vec3f(0, 0, 0), frame, 0);
    // B's frame spans 70 to 100, clear of A while A stands at 0.
    ClusterClass* b = Boxed("B", Vec3f(100, 0, 0), frame, 1);
    g_mouseWorld = Vec3f(0, 0, 0);
    // The drag starts with the mouse at A's position, so moving the mouse by 90 moves A by 90.
    ASSERT_EQ(ClustDragStart(a->id), 1);
    g_mouseWorld = Vec3f(90, 0, 0);
    a->DragMove(true, true);
    Mark();
    // The drop places A at 90, so its frame spans 60 to 90 and overlaps B by 20, which triggers
    // making room.
    ClustDragDrop();
    EXPECT_EQ(a->position, Vec3f(90, 0, 0));
    EXPECT_TRUE(b->animating);
    // B is animated to a point where its frame starts right of A's right edge at 90.
    EXPECT_GT(b->animTo.x, 120);
    // The drop gives two undo steps: A's move, then the make-room step with B's move.
    EXPECT_EQ(UndoEntries(), (QStringList{"group move", "make room[group move]"}));
    Frame(7000);
    const QStringList records = Records();
    // The drop's own move record comes first, then B's when its animation ends.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0], "CLUSTER_MOVE \\A 90.000 0.000");
    EXPECT_THAT(records[1].toStdString(), testing::StartsWith("CLUSTER_MOVE \\B "));
}

TEST_F(ClusterMakingRoom, RandomBoxesMoveOnlyTheirLevel)
{
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        StartCompaction(200);
        ProjectSrand(seed);
        // Inclusive range: random(2, 30) yields any value from 2 to 30.
        auto random = [](int from, int to) { return from + ProjectRand() % (to - from + 1); };
        auto randomFrame = [&] {
            // Random frames reach 5 to 60 units left and down and 0 to 3 units right and up of the
            // position.
            return Box3f(-float(random(5, 60)), -float(random(5, 60)), 0, float(random(0, 3)), float(random(0, 3)), 0);
        };
        int object = 0;
        const int top = random(2, 30);
        for (int k = 0; k < top; ++k) {
            ClusterClass* g = Boxed(QString("G%1").arg(k), Vec3f(random(-80, 80), random(-80, 80), 0), randomFrame(),
                                    object++);
            g->titleBox = Box3f(g->contentBox.minX, 0, 0, g->contentBox.maxX, float(random(0, 8)), 0);
            // About one in eight groups is hidden and one in ten has a member count of -1; neither
            // kind may be pushed.
            if (random(0, 7) == 0) g->hidden = true;
            if (random(0, 9) == 0) g->memberCount = -1;
        }
        ClusterClass* p = NewGroup(true, "P");
        p->position = Vec3f(random(-80, 80), random(-80, 80), 0);
        // P is a super group with a 120 x 120 frame whose sub-groups stand at z 0.2 inside it.
        p->slotArea = p->contentBox = Box3f(-120, -120, 0, 0, 0, 0);
        std::vector<ClusterClass*> subs;
        const int subCount = random(2, 8);
        for (int k = 0; k < subCount; ++k) {
            ClusterClass* sub = Boxed(QString("P%1").arg(k), p->position + Vec3f(-random(0, 80), -random(0, 80), 0.2f),
                                      randomFrame(), object++);
            p->AddSubCluster(sub, false, false);
            if (random(0, 7) == 0) sub->hidden = true;
            subs.push_back(sub);
        }
        ClusterClass* i = random(0, 1) ? subs[size_t(random(0, subCount - 1))] : G(random(0, top - 1));
        i->hidden = false;
        const int iterations = random(1, 10);

        std::vector<Vec3f> before;
        for (int id = 0; id < g_clusterCount; ++id) before.push_back(G(id)->position);
        const std::map<int, Vec3f> moves = MakeRoomSolve(i->id, iterations);
        // The group room is made around is never in the result.
        EXPECT_EQ(moves.count(i->id), 0u);
        for (const auto& m : moves) {
            const ClusterClass* g = G(m.first);
            EXPECT_TRUE(std::isfinite(m.second.x) && std::isfinite(m.second.y) && std::isfinite(m.second.z));
            EXPECT_FALSE(g->hidden);
            EXPECT_GE(g->memberCount, 0);
            // Pushed groups stay on I's level: top-level groups for a top-level I, siblings under
            // the same parent for a sub-group.
            if (i->parentId < 0)
                EXPECT_LT(g->parentId, 0) << g->FullName().toStdString();
            else
                EXPECT_EQ(g->parent, i->parent) << g->FullName().toStdString();
        }

        // Placing at once lets the positions be compared with the solver's result right away.
        DoMakeRoom(i->id, 0, iterations);
        for (int id = 0; id < g_clusterCount; ++id) {
            const ClusterClass* g = G(id);
            if (g->position == before[size_t(id)]) continue;
            // What moved was pushed, or is a sub-group carried along by its pushed parent.
            const bool pushed = moves.count(id) == 1 || (g->parent && moves.count(g->parent->id) == 1);
            EXPECT_TRUE(pushed) << g->FullName().toStdString();
        }
        EXPECT_EQ(i->position, before[size_t(i->id)]);
        ClusterDeleteAll();
    }
}

// ---------------------------------------------------------------- super groups

TEST_F(ClusterSuperCompaction, ThreeEqualSubGroupsEndInTheCorner)
{
    // Twelve objects fill three sub-groups of four members each.
    StartCompaction(12);
    ClusterClass* s = NewGroup(true, "S");
    s->position = Vec3f(0, 0, 0);
    s->PlaceInnerGroup();
    std::vector<ClusterClass*> subs;
    const std::vector<Vec3f> starts = {Vec3f(100, 50, 0.2f), Vec3f(-300, 20, 0.2f), Vec3f(40, -200, 0.2f)};
    for (int k = 0; k < 3; ++k) {
        ClusterClass* sub = Regular(QString("G%1").arg(k), starts[size_t(k)], {4 * k, 4 * k + 1, 4 * k + 2, 4 * k + 3});
        s->AddSubCluster(sub, false, false);
        // Titles are set after AddSubCluster so they are centred on each sub-group's content as it
        // stands in S.
        SetTitle(sub, 16, 6);
        subs.push_back(sub);
    }

    Mark();
    // No groups were passed over as fixed, so all three sub-groups are packed and each gets a
    // move.
    s->Compact(false, true);
    EXPECT_EQ(Records(), QStringList{"CLUSTER_COMPACT \\S 0"});
    EXPECT_EQ(UndoEntries(), QStringList{"compact supergroup[group move, group move, group move]"});

    Box3f all = Box3f::Empty();
    for (size_t a = 0; a < subs.size(); ++a) {
        const Box3f fa = Footprint(subs[a]);
        BoxUnion(all, fa);
        EXPECT_NEAR(subs[a]->position.z, 0.2f, 1e-6);
        float nearest = 1e9f;
        for (size_t b = 0; b < subs.size(); ++b) {
            if (a == b) continue;
            // Footprints with handles must not overlap, and each sub-group stands less than one
            // cell from its nearest neighbour.
            EXPECT_FALSE(Overlap(Footprint(subs[a], true), Footprint(subs[b], true))) << a << " " << b;
            nearest = std::min(nearest, Gap(fa, Footprint(subs[b])));
        }
        EXPECT_LT(nearest, g_cellWidth) << a;
    }
    // In S's corner, the frame one cell beyond the left and bottom edges.
    EXPECT_NEAR(all.maxX, -10, 1e-4);
    EXPECT_NEAR(all.maxY, -5, 1e-4);
    EXPECT_NEAR(WorldArea(s).minX, all.minX - 10, 1e-4);
    EXPECT_NEAR(WorldArea(s).minY, all.minY - 10, 1e-4);
    // S's frame keeps its top-right corner at S's origin.
    EXPECT_EQ(s->slotArea.maxX, 0);
    EXPECT_EQ(s->slotArea.maxY, 0);
    EXPECT_EQ(s->contentBox, s->slotArea);
    // The handle is a 5 x 5 square above the frame's top-right corner.
    EXPECT_EQ(s->handleBox, Box3f(-5, 0, 0, 0, 5, 0));
    EXPECT_TRUE(s->changed);
    EXPECT_FALSE(s->compacting);

    // One undo returns every sub-group to its start.
    UndoGroupUndo();
    for (size_t k = 0; k < subs.size(); ++k) EXPECT_EQ(subs[k]->position, starts[k]);
}

TEST_F(ClusterSuperCompaction, InnerGroupAloneIsCompactedAndWrapped)
{
    for (bool colour : {true, false}) {
        SCOPED_TRACE(colour ? "colour look" : "black-and-white look");
        StartCompaction(8);
        // Both the colour and the black-and-white look are run, and the checks are the same for
        // each.
        g_colorMode = colour;
        ClusterClass* s = NewGroup(true, "S");
        s->position = Vec3f(50, 40, 0);
        s->PlaceInnerGroup();
        // Objects added to S itself go into its inner group.
        for (int obj = 0; obj < 6; ++obj) s->AddObject(obj, false, false, -1);
        ClusterClass* inner = s->innerGroup;
        // Removing 0 and 3 leaves holes in the inner group's six slots.
        for (int obj : {0, 3}) s->RemoveObject(obj);
        ASSERT_EQ(inner->slotObject, (std::vector<int>{-1, 1, 2, -1, 4, 5}));
        g_baseGroupingShown = 1;
        g_clusterFirstObject.assign(1, 77);
        // A 12-unit title on S, to check that the width survives the compaction.
        s->titleBox = Box3f(0, 0, 0, 12, 6, 0);

        Mark();
        s->Compact(false, true);
        EXPECT_EQ(Records(), QStringList{"CLUSTER_COMPACT \\S 0"});
        // Compacting the inner group appears as a regular compaction nested in S's step.
        EXPECT_EQ(UndoEntries(), QStringList{"compact supergroup[compact group]"});
        EXPECT_EQ(inner->slotObject, (std::vector<int>{1, 2, 4, 5}));
        EXPECT_EQ(inner->lastSlot, 3);
        EXPECT_EQ(g_clusterFirstObject[0], 1);
        // The inner group ends 5 units left of and below S's origin, at sub-group depth 0.2.
        EXPECT_EQ(inner->position, Vec3f(45, 35, 0.2f));
        // S wraps the inner group's box with one cell to spare on the left and below.
        const Box3f innerBox = inner->contentBox.Translated(inner->position);
        EXPECT_NEAR(WorldArea(s).minX, innerBox.minX - 10, 1e-4);
        EXPECT_NEAR(WorldArea(s).minY, innerBox.minY - 10, 1e-4);
        EXPECT_EQ(s->contentBox, s->slotArea);
        // The title keeps its width, centred on the frame; one handle in both looks.
        EXPECT_NEAR(s->titleBox.Width(), 12, 1e-4);
        // The title keeps its width of 12 and is recentred on the new frame.
        EXPECT_NEAR(s->titleBox.CentreX(), s->slotArea.CentreX(), 1e-4);
        EXPECT_EQ(s->handleBox, Box3f(-5, 0, 0, 0, 5, 0));

        // Undone through the super group's name.
        UndoGroupUndo();
        EXPECT_EQ(inner->slotObject, (std::vector<int>{-1, 1, 2, -1, 4, 5}));
        ClusterDeleteAll();
    }
}

TEST_F(ClusterSuperCompaction, FixedSubGroupAndInnerGroupStayAndTheRestPacksBeside)
{
    StartCompaction(30);
    // Moves are placed at once, so positions are checked right after Compact.
    g_dOptions.noGroupAnim = true;
    ClusterClass* s = NewGroup(true, "S");
    s->position = Vec3f(0, 0, 0);
    s->PlaceInnerGroup();
    for (int obj = 0; obj < 4; ++obj) s->AddObject(obj, false, false, -1);
    ClusterClass* inner = s->innerGroup;
    // Left of the inner group, its title level with the inner group's top.
    ClusterClass* f = Regular("F", Vec3f(-35, -11, 0.2f), {4, 5, 6, 7});
    s->AddSubCluster(f, false, false);
    SetTitle(f, 20, 6);
    f->fixed = true;
    std::vector<ClusterClass*> others;
    const std::vector<std::vector<int>> members = {{8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}, {19}};
    const std::vector<Vec3f> starts = {Vec3f(300, 300, 0.2f), Vec3f(-400, 100, 0.2f), Vec3f(0, -300, 0.2f)};
    for (size_t k = 0; k < members.size(); ++k) {
        ClusterClass* sub = Regular(QString("G%1").arg(k), starts[k], members[k]);
        s->AddSubCluster(sub, false, false);
        // Each title is as wide as its content, so footprint width equals content width.
        SetTitle(sub, sub->contentBox.Width(), 6);
        others.push_back(sub);
    }
    const Vec3f fBefore = f->position;
    const Vec3f innerBefore = inner->position;
    // F's footprint includes its handle, which the packed groups must also avoid.
    const Box3f fixedBox = Footprint(f, true);
    const Box3f innerBox = inner->contentBox.Translated(inner->position);

    Mark();
    s->Compact(false, true);
    EXPECT_EQ(f->position, fBefore);
    EXPECT_EQ(inner->position, innerBefore);
    const QStringList records = Records();
    // One compaction record and three move records: the fixed F and the inner group do not move.
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[0], "CLUSTER_COMPACT \\S 0");
    const QStringList entries = UndoEntries();
    ASSERT_EQ(entries.size(), 1);
    // One undo step holding the three moves.
    EXPECT_EQ(entries[0], "compact supergroup[group move, group move, group move]");
    for (size_t a = 0; a < others.size(); ++a) {
        SCOPED_TRACE(a);
        const Box3f fa = Footprint(others[a]);
        // Each free sub-group started far away, so it must have moved.
        EXPECT_NE(others[a]->position, starts[a]);
        EXPECT_TRUE(records.contains(QString("CLUSTER_MOVE %1 %2")
                                         .arg(others[a]->FullName(), LogPositionText(others[a]->position.x,
                                                                                  others[a]->position.y))));
        EXPECT_FALSE(Overlap(fa, fixedBox));
        EXPECT_FALSE(Overlap(fa, innerBox));
        for (size_t b = a + 1; b < others.size(); ++b) EXPECT_FALSE(Overlap(fa, Footprint(others[b]))) << b;
        // Beside the block, in S's corner region.
        EXPECT_LT(fa.maxX, 0);
        EXPECT_LT(fa.maxY, 0);
        EXPECT_GT(fa.minX, -300);
        EXPECT_GT(fa.minY, -300);
    }
    UndoGroupUndo();
    // Undo puts all three moved sub-groups back at their starts.
    for (size_t k = 0; k < others.size(); ++k) EXPECT_EQ(others[k]->position, starts[k]);
}

TEST_F(ClusterSuperCompaction, BetweenTwoFixedSubGroupsSnugPlacesAndHolesComeFirst)
{
    // The free rectangles between F1, F2 and the empty inner group, in world
    // units: (-74, -47)-(-27, -4), (-97, -18)-(-74, -4), (-27, -18)-(-17, -4).
    struct Case {
        const char* name;
        int members;
        float titleWidth, titleHeight;
        Vec3f expected;
    };
    // 30 x 26: 17 units of slack each way in the first rectangle, centred there.
    // 10 x 12: packed into the first rectangle less one cell, at its top right.
    for (const Case& c : {Case{"snug", 6, 30, 6, Vec3f(-27 - 8.5f, -4 - 6 - 8.5f, 0.2f)},
                          Case{"hole", 1, 10, 2, Vec3f(-74 + 47 - 10, -4 - 10 - 2, 0.2f)}}) {
        // The snug case has six members, a 3 x 2 grid of 30 x 20 under a 30 x 6 title, so 30 x 26;
        // the hole case has one member, 10 x 10 under a 10 x 2 title, so 10 x 12.
        SCOPED_TRACE(c.name);
        StartCompaction(30);
        g_dOptions.noGroupAnim = true;
        ClusterClass* s = NewGroup(true, "S");
        s->position = Vec3f(0, 0, 0);
        s->PlaceInnerGroup();
        ClusterClass* f1 = Regular("F1", Vec3f(-5, -25, 0.2f), {0, 1, 2, 3});
        ClusterClass* f2 = Regular("F2", Vec3f(-75, -25, 0.2f), {4, 5, 6, 7});
        std::vector<int> members;
        for (int m = 0; m < c.members; ++m) members.push_back(8 + m);
        ClusterClass* p = Regular("P", Vec3f(400, 400, 0.2f), members);
        // R is too big for the free rectangles, so it must go beside the block.
        ClusterClass* r = Regular("R", Vec3f(-400, 400, 0.2f), {20, 21, 22, 23, 24, 25, 26, 27, 28});
        for (ClusterClass* sub : {f1, f2, p, r}) s->AddSubCluster(sub, false, false);
        SetTitle(f1, 20, 6);
        SetTitle(f2, 20, 6);
        SetTitle(p, c.titleWidth, c.titleHeight);
        SetTitle(r, 30, 6);
        // Fixed after the titles are set, so both stay put while P and R are packed.
        f1->fixed = f2->fixed = true;
        const Box3f innerBox = s->innerGroup->contentBox.Translated(s->innerGroup->position);

        Mark();
        s->Compact(false, true);
        EXPECT_EQ(f1->position, Vec3f(-5, -25, 0.2f));
        EXPECT_EQ(f2->position, Vec3f(-75, -25, 0.2f));
        // Snug: the footprint's right edge sits at -27 - 8.5 and its top at -4 - 8.5, so the
        // position is 6 lower, at y -18.5; Hole: the rectangle's right and top are trimmed by one
        // 10-unit cell, giving x -37 and y -4 - 10 - 2 = -16.
        EXPECT_NEAR(p->position.x, c.expected.x, 1e-4);
        EXPECT_NEAR(p->position.y, c.expected.y, 1e-4);
        EXPECT_NEAR(p->position.z, c.expected.z, 1e-6);
        // The rest goes beside the block.
        const Box3f fr = Footprint(r);
        EXPECT_NE(r->position, Vec3f(-400, 400, 0.2f));
        for (const Box3f& other : {Footprint(f1, true), Footprint(f2, true), Footprint(p), innerBox})
            EXPECT_FALSE(Overlap(fr, other));
        const QStringList records = Records();
        // One compaction record and the moves of P and R.
        EXPECT_EQ(records.size(), 3);
        EXPECT_TRUE(
            records.contains(QString("CLUSTER_MOVE \\S\\P %1").arg(LogPositionText(p->position.x, p->position.y))));
        // The fixed groups add no moves: only P's and R's are in the undo step.
        EXPECT_EQ(UndoEntries(), QStringList{"compact supergroup[group move, group move]"});
        ClusterDeleteAll();
    }
}

// The super-group counterpart of fixed packing: a narrow sub-group with a
// wide title in the snug place between F1 and F2, in both looks, never
// reaches over a neighbour.
TEST_F(ClusterSuperCompaction, SnugSubGroupsWithWideTitlesNeverOverlap)
{
    for (bool colour : {true, false}) {
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (colour ? ", colour look" : ", black-and-white look"));
            StartCompaction(30);
            g_colorMode = colour;
            g_dOptions.noGroupAnim = true;
            ProjectSrand(seed);
            ClusterClass* s = NewGroup(true, "S");
            s->position = Vec3f(0, 0, 0);
            s->PlaceInnerGroup();
            ClusterClass* f1 = Regular("F1", Vec3f(-5, -25, 0.2f), {0, 1, 2, 3});
            ClusterClass* f2 = Regular("F2", Vec3f(-75, -25, 0.2f), {4, 5, 6, 7});
            // One column of two cells: 10 x 20 units under a title up to 36 wide.
            ClusterClass* p = Regular("P", Vec3f(400, 400, 0.2f), {8, 9});
            // The grid is set after the members are added, giving one column of two cells as the
            // local comment states.
            p->SetGrid(1, 1);
            ClusterClass* r = Regular("R", Vec3f(-400, 400, 0.2f), {20, 21, 22});
            for (ClusterClass* sub : {f1, f2, p, r}) s->AddSubCluster(sub, false, false);
            SetTitle(f1, 20, 6);
            SetTitle(f2, 20, 6);
            // The seed fixes a title width of 28 to 36 and a height of 3 to 7 for P.
            SetTitle(p, float(28 + ProjectRand() % 9), float(3 + ProjectRand() % 5));
            SetTitle(r, 30, 6);
            f1->fixed = f2->fixed = true;
            // No Mark here; only the resulting layout is checked.
            s->Compact(false, false);
            const std::vector<ClusterClass*> subs = {f1, f2, p, r};
            for (size_t a = 0; a < subs.size(); ++a)
                for (size_t b = a + 1; b < subs.size(); ++b)
                    EXPECT_FALSE(Overlap(Footprint(subs[a]), Footprint(subs[b])))
                        << subs[a]->shortName.toStdString() << " " << subs[b]->shortName.toStdString();
            ClusterDeleteAll();
        }
    }
}

TEST_F(ClusterSuperCompaction, RecursiveCompactionEmptiesTheHolesFirst)
{
    StartCompaction(20);
    ClusterClass* s = NewGroup(true, "S");
    s->position = Vec3f(0, 0, 0);
    s->PlaceInnerGroup();
    ClusterClass* x = Regular("X", Vec3f(200, 0, 0.2f), {0, 1, 2, 3, 4, 5});
    s->AddSubCluster(x, false, false);
    // Two holes in X's six slots, to be closed before packing.
    for (int obj : {1, 3}) x->RemoveObject(obj);
    ClusterClass* y = NewGroup(true, "Y");
    s->AddSubCluster(y, false, false);
    y->position = Vec3f(-200, 0, 0.2f);
    y->PlaceInnerGroup();
    ClusterClass* z = Regular("Z", Vec3f(-250, -50, 0.4f), {6, 7, 8, 9, 10, 11});
    y->AddSubCluster(z, false, false);
    // Z, a sub-group of the nested super group Y, gets two holes as well.
    for (int obj : {6, 8}) z->RemoveObject(obj);
    ASSERT_EQ(x->lastSlot, 5);

    Mark();
    // The recursive compaction should close holes at every level before moving anything.
    s->Compact(true, true);
    EXPECT_EQ(Records(), QStringList{"CLUSTER_COMPACT \\S 1"});
    // Slots first, at every level, then the moves.
    EXPECT_EQ(UndoEntries(), QStringList{"compact supergroup[compact group, compact supergroup[compact group, group "
                                         "move], group move, group move]"});
    EXPECT_EQ(x->slotObject, (std::vector<int>{0, 2, 4, 5}));
    EXPECT_EQ(z->slotObject, (std::vector<int>{7, 9, 10, 11}));
    // Packed at their compacted sizes: two columns each.
    EXPECT_NEAR(x->contentBox.Width(), 20, 1e-4);
    EXPECT_FALSE(Overlap(Footprint(x), Footprint(y)));
    const Box3f yFrame = WorldArea(y);
    const Box3f zBox = z->contentBox.Translated(z->position);
    // Z lies strictly inside Y's frame after Y was compacted.
    EXPECT_TRUE(yFrame.minX < zBox.minX && zBox.maxX < yFrame.maxX && yFrame.minY < zBox.minY &&
                zBox.maxY < yFrame.maxY);
}

TEST_F(ClusterSuperCompaction, HugeFootprintAndPlotPanels)
{
    StartCompaction(4);
    ClusterClass* s = NewGroup(true, "S");
    s->position = Vec3f(0, 0, 0);
    s->PlaceInnerGroup();
    ClusterClass* a = Regular("A", Vec3f(100, 100, 0.2f), {0, 1});
    ClusterClass* b = Regular("B", Vec3f(-100, 100, 0.2f), {2, 3});
    s->AddSubCluster(a, false, false);
    s->AddSubCluster(b, false, false);
    SetTitle(a, 10, 6);
    // A very wide title pushes the packing past its coordinate limit.
    SetTitle(b, 300000, 6);  // 36000 packing cells wide
    // Panels right of their groups: the packing must leave them room.
    const plottest::ScopedPlot plot(1);
    ASSERT_TRUE(plot.shown);
    Mark();
    testing::internal::CaptureStderr();
    s->Compact(false, false);
    // The limit is reported on stderr while the packing still completes.
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("ClusterClass::CompactS:0:coord too big 1\n"));
    // Packed all the same; each regular sub-group's panel followed its group,
    // joins the frame and stands on no other group.
    EXPECT_LT(WorldArea(s).minX, -150000);
    const Box3f area = WorldArea(s);
    for (const ClusterClass* g : {a, b}) {
        SCOPED_TRACE(g->id);
        const Box3f panel = GroupPlotPanelBox(g->id);
        ASSERT_FALSE(panel.IsEmpty());
        const Vec3f& offset = plot.Plot().PanelOfGroup(g->id)->offset;
        // Each panel stays at its fixed offset from its group, so it moved with the group.
        EXPECT_EQ(panel.minX, g->position.x + offset.x);
        EXPECT_EQ(panel.minY, g->position.y + offset.y);
        // The panel lies inside S's frame and stands on no other sub-group.
        EXPECT_TRUE(area.minX <= panel.minX && panel.maxX <= area.maxX && area.minY <= panel.minY &&
                    panel.maxY <= area.maxY);
        EXPECT_FALSE(Overlap(panel, Footprint(g == a ? b : a)));
    }
    // A's panel ends one cell left of S's origin, at -10.
    EXPECT_NEAR(GroupPlotPanelBox(a->id).maxX, -10, 1e-4);
}

TEST_F(ClusterSuperCompaction, RandomSubGroupSizesNeverOverlap)
{
    for (uint32_t trial = 0; trial < 50; ++trial) {
        // Seeds 1 to 25 run twice: first in the colour look, then in black and white.
        const uint32_t seed = 1 + trial % 25;
        const bool colour = trial < 25;
        SCOPED_TRACE(testing::Message() << "seed " << seed << (colour ? ", colour look" : ", black-and-white look"));
        StartCompaction(500);
        g_colorMode = colour;
        ProjectSrand(seed);
        auto random = [](int from, int to) { return from + ProjectRand() % (to - from + 1); };
        ClusterClass* s = NewGroup(true, "S");
        s->position = Vec3f(random(-100, 100), random(-100, 100), 0);
        s->PlaceInnerGroup();
        int object = 0;
        // The inner group gets 0 to 10 objects; with none, its box is not checked.
        const int innerCount = random(0, 10);
        for (int k = 0; k < innerCount; ++k) s->AddObject(object++, false, false, -1);
        std::vector<ClusterClass*> subs;
        const int count = random(1, 12);
        for (int k = 0; k < count; ++k) {
            std::vector<int> members;
            const int n = random(1, 30);
            for (int m = 0; m < n; ++m) members.push_back(object++);
            ClusterClass* sub =
                Regular(QString("G%1").arg(k), Vec3f(random(-500, 500), random(-500, 500), 0.2f), members);
            s->AddSubCluster(sub, false, false);
            // Even title widths from 4 to 60.
            SetTitle(sub, float(2 * random(2, 30)), 6);
            subs.push_back(sub);
        }
        ClusterClass* hidden = subs[size_t(random(0, count - 1))];
        // A group is hidden in about a third of the trials with more than one sub-group.
        const bool hide = count > 1 && random(0, 2) == 0;
        if (hide) hidden->hidden = true;
        const Vec3f hiddenBefore = hidden->position;

        s->Compact(false, false);
        const Box3f frame = WorldArea(s);
        const Box3f innerBox = s->innerGroup->contentBox.Translated(s->innerGroup->position);
        for (size_t a = 0; a < subs.size(); ++a) {
            if (subs[a]->hidden) continue;
            const Box3f fa = Footprint(subs[a], true);
            // The inner group's box only matters when it holds objects.
            if (innerCount > 0) {
                EXPECT_FALSE(Overlap(fa, innerBox)) << a;
            }
            // Every visible sub-group, handle included, lies strictly inside S's frame.
            EXPECT_TRUE(frame.minX < fa.minX && fa.maxX < frame.maxX && frame.minY < fa.minY && fa.maxY < frame.maxY)
                << a;
            for (size_t b = a + 1; b < subs.size(); ++b) {
                if (!subs[b]->hidden) {
                    EXPECT_FALSE(Overlap(fa, Footprint(subs[b], true))) << a << " " << b;
                }
            }
        }
        if (hide) {
            // A hidden sub-group keeps its place.
            EXPECT_EQ(hidden->position, hiddenBefore);
        }
        ClusterDeleteAll();
    }
}

// ---------------------------------------------------------------- bad viewport

namespace {

// Builds one layout, compacts it at the given aspect and returns what it left.
using Scenario = QStringList (*)(float aspect);

// One line per group: position, slot objects, column count and the frame's corners, so two runs
// can be compared as text.
QStringList State(const std::vector<ClusterClass*>& groups)
{
    QStringList out;
    for (const ClusterClass* g : groups) {
        QStringList objects;
        for (int o : g->slotObject) objects << QString::number(o);
        out << QString("%1 | %2 | %3 | %4 %5 %6 %7")
                   .arg(Point(g->position), objects.join(","))
                   .arg(g->columns)
                   .arg(g->slotArea.minX)
                   .arg(g->slotArea.minY)
                   .arg(g->slotArea.maxX)
                   .arg(g->slotArea.maxY);
    }
    return out;
}

// Twelve members with three removed give a regular grid with holes.
QStringList RegularScenario(float aspect)
{
    StartCompaction(12);
    ClusterClass* g = Regular("A", Vec3f(0, 0, 0), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    for (int obj : {0, 5, 7}) g->RemoveObject(obj);
    g_camera.aspect = aspect;
    g->Compact(false, true);
    return State({g});
}

// Six sub-groups with 1, 3, 5, 7, 9 and 11 members, compacted recursively.
QStringList SuperScenario(float aspect)
{
    StartCompaction(40);
    ClusterClass* s = NewGroup(true, "S");
    s->position = Vec3f(0, 0, 0);
    s->PlaceInnerGroup();
    for (int obj = 0; obj < 3; ++obj) s->AddObject(obj, false, false, -1);
    std::vector<ClusterClass*> groups = {s};
    int object = 3;
    for (int k = 0; k < 6; ++k) {
        std::vector<int> members;
        for (int m = 0; m <= k * 2; ++m) members.push_back(object++);
        ClusterClass* sub = Regular(QString("G%1").arg(k), Vec3f(100 * k, 50, 0.2f), members);
        s->AddSubCluster(sub, false, false);
        SetTitle(sub, 12, 6);
        groups.push_back(sub);
    }
    g_camera.aspect = aspect;
    s->Compact(true, true);
    return State(groups);
}

// Five sub-groups with 1, 4, 7, 10 and 13 members; those at even k are fixed.
QStringList FixedScenario(float aspect)
{
    StartCompaction(40);
    g_dOptions.noGroupAnim = true;
    ClusterClass* s = NewGroup(true, "S");
    s->position = Vec3f(0, 0, 0);
    s->PlaceInnerGroup();
    for (int obj = 0; obj < 4; ++obj) s->AddObject(obj, false, false, -1);
    std::vector<ClusterClass*> groups = {s};
    int object = 4;
    for (int k = 0; k < 5; ++k) {
        std::vector<int> members;
        for (int m = 0; m <= k * 3; ++m) members.push_back(object++);
        ClusterClass* sub = Regular(QString("G%1").arg(k), Vec3f(-60 - 100 * k, -20 * k, 0.2f), members);
        s->AddSubCluster(sub, false, false);
        SetTitle(sub, 12, 6);
        // k 0, 2 and 4 are fixed, so three stay and two are packed.
        sub->fixed = k % 2 == 0;
        groups.push_back(sub);
    }
    g_camera.aspect = aspect;
    s->Compact(false, true);
    return State(groups);
}

}  // namespace

TEST_F(ClusterBadViewport, CompactionsRunAsWithAspectOne)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Named {
        const char* name;
        Scenario run;
    };
    for (const Named& scenario :
         {Named{"regular", RegularScenario}, Named{"super", SuperScenario}, Named{"fixed", FixedScenario}}) {
        SCOPED_TRACE(scenario.name);
        // The run at aspect 1 is the reference each bad aspect must reproduce.
        const QStringList reference = scenario.run(1);
        ClusterDeleteAll();
        // Zero, negative, NaN and infinite aspects must all give the layout of aspect 1.
        for (float aspect : {0.0f, -2.0f, nan, inf, -inf}) {
            SCOPED_TRACE(aspect);
            EXPECT_EQ(scenario.run(aspect), reference);
            // The view's own value is left as it was.
            if (std::isnan(aspect))
                EXPECT_TRUE(std::isnan(g_camera.aspect));
            else
                EXPECT_EQ(g_camera.aspect, aspect);
            ClusterDeleteAll();
        }
    }
}
