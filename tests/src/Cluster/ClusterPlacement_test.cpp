// Group placement: placing, animated moves, dragging, the scene box, scaling
// and the fitting of super groups.
#include <clocale>
#include <cmath>
#include <functional>
#include <limits>

#include <gmock/gmock.h>
#include <typeinfo>

#include <gtest/gtest.h>

#include <QLocale>
#include <QUndoCommand>
#include <QUndoGroup>
#include <QUndoStack>

#include "ClusterFixture.h"
#include "src/GroupPlot/GroupPlotFixture.h"
#include "Cluster/ClusterPlacement.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "Undo/UndoCommands.h"
#include "opengl/ObjectMoves.h"
#include "opengl/Picking.h"

using ::testing::HasSubstr;
using namespace clustertest;

using ClusterAnimation = clustertest::Test;
using ClusterDragging = clustertest::Test;
using ClusterFitting = clustertest::Test;
using ClusterPlacing = clustertest::Test;
using ClusterSceneBox = clustertest::Test;
using ClusterScaling = clustertest::Test;

namespace {

// The journal records written since the last Mark, each as "KEYWORD field field".
QStringList Journalled() { return Records(); }

QString Point(const Vec3f& p) { return QString("%1 %2 %3").arg(p.x).arg(p.y).arg(p.z); }

// The group-move undo steps pushed since the last Mark, macros included, in
// push order, each as "tag|group|old|new".
template <class Move>
void CollectMoves(const QUndoCommand* command, QStringList& out)
{
    // Exact class: the fixed move derives from the plain one.
    const auto* move = typeid(*command) == typeid(Move) ? static_cast<const Move*>(command) : nullptr;
    if (move)
        out << QString("%1|%2|%3|%4").arg(move->Tag(), move->GroupName(), Point(move->OldPos()), Point(move->NewPos()));
    for (int i = 0; i < command->childCount(); ++i) CollectMoves<Move>(command->child(i), out);
}

template <class Move>
QStringList MovesOf()
{
    QStringList out;
    const QUndoStack* stack = g_undoGroup->activeStack();
    for (int i = 0; stack && i < stack->count(); ++i) CollectMoves<Move>(stack->command(i), out);
    return out;
}

QStringList UndoMoves() { return MovesOf<cmd_cluster_move>(); }
QStringList UndoFixedMoves() { return MovesOf<cmd_cluster_move_fixed>(); }

// Nothing journalled and no undo step since the last Mark.
bool NothingRecorded() { return Records().isEmpty() && UndoEntries().isEmpty(); }

// One frame of the scene at that tick: every animating group takes a step.
void Frame(uint32_t tick)
{
    g_tickNow = tick;
    for (int id = 0; id < g_clusterCount; ++id)
        if (G(id)->animating) G(id)->AnimateStep();
}

// A group's world-unit frame: its slot area at its position.
Box3f WorldArea(const ClusterClass* g) { return g->slotArea.Translated(g->position); }

void ExpectVec(const Vec3f& v, float x, float y, float z, float tolerance = 1e-4f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

void ExpectBox(const Box3f& b, float x0, float y0, float x1, float y1)
{
    EXPECT_NEAR(b.minX, x0, 1e-4);
    EXPECT_NEAR(b.minY, y0, 1e-4);
    EXPECT_NEAR(b.maxX, x1, 1e-4);
    EXPECT_NEAR(b.maxY, y1, 1e-4);
}

// n objects, animation defaults, the ease table filled as start-up fills it.
void StartScene(int n)
{
    Start(n);
    EaseTableFill();
    g_dOptions.animDuration = 1000;
    g_dOptions.noAnim = false;
    g_dOptions.noGroupAnim = false;
    g_tickNow = 5000;
}

// A regular group standing at pos with the given members.
ClusterClass* GroupAt(const QString& name, const Vec3f& pos, const std::vector<int>& members = {})
{
    ClusterClass* g = NewGroup(false, name);
    if (!members.empty()) g->AddObjects(members);
    g->position = pos;
    g->dragStartPos = kNoPosition;
    return g;
}

}  // namespace

TEST(ClusterEase, TableEntries)
{
    EaseTableFill();
    struct Entry {
        int i;
        float x, y, h;
    };
    for (const Entry& e : {Entry{0, 0, 0, 0}, Entry{100, 0.5f, 0.5f, 1}, Entry{200, 1, 1, 0}}) {
        SCOPED_TRACE(e.i);
        EXPECT_NEAR(g_easeTable[e.i].x, e.x, 1e-6);
        EXPECT_NEAR(g_easeTable[e.i].y, e.y, 1e-6);
        EXPECT_NEAR(g_easeTable[e.i].z, e.h, 1e-6);
    }
    EXPECT_NEAR(g_easeTable[50].x, 0.104994, 1e-6);
    EXPECT_NEAR(g_easeTable[50].z, 0.5, 1e-6);
    for (int i = 1; i <= 200; ++i) ASSERT_GT(g_easeTable[i].x, g_easeTable[i - 1].x) << i;
}

TEST_F(ClusterAnimation, HalfWayThenEndWithOneRecord)
{
    // Also when a frame at step 200 already put the group at its end point.
    for (bool frameAtStep200 : {false, true}) {
        SCOPED_TRACE(frameAtStep200 ? "frame at +1002 ms" : "no frame at step 200");
        StartScene(2);
        ClusterClass* g = GroupAt("A", Vec3f(20, 10, 0));
        const Vec3f to(-100, 50, 0.4f);
        Mark();
        g->AnimateStart(g->position, to, true);
        EXPECT_TRUE(g->animating);
        EXPECT_EQ(UndoMoves(), QStringList{"ClusterClass::AnimateStart|\\A|20 10 0|-100 50 0.4"});

        Frame(5500);
        EXPECT_EQ(g->animStep, 100);
        EXPECT_EQ(g->position.x, -40.0f);
        EXPECT_EQ(g->position.y, 30.0f);
        EXPECT_NEAR(g->position.z, 0.2f, 1e-6);
        if (frameAtStep200) {
            Frame(6002);
            EXPECT_EQ(g->animStep, 200);
            EXPECT_EQ(g->position, to);
            EXPECT_TRUE(g->animating);
        }
        EXPECT_TRUE(Journalled().isEmpty());

        Frame(6005);
        EXPECT_EQ(g->position, to);
        EXPECT_FALSE(g->animating);
        EXPECT_FALSE(g->animFirstStep);
        EXPECT_EQ(Journalled(), QStringList{"CLUSTER_MOVE \\A -100.000 50.000"});
        EXPECT_EQ(UndoMoves().size(), 1);
        EXPECT_TRUE(UndoFixedMoves().isEmpty());
        ClusterDeleteAll();
    }
}

TEST_F(ClusterAnimation, TickWrapAroundAndUnjournalledMoves)
{
    StartScene(2);
    ClusterClass* g = GroupAt("A", Vec3f(0, 0, 0));
    g_tickNow = 4294967096u;  // 2^32 - 200
    Mark();
    g->AnimateStart(g->position, Vec3f(-60, 20, 0), false);
    Frame(300);
    EXPECT_EQ(g->animStep, 100);
    EXPECT_EQ(g->position.x, -30.0f);
    EXPECT_EQ(g->position.y, 10.0f);
    Frame(810);
    EXPECT_FALSE(g->animating);
    EXPECT_EQ(g->position, Vec3f(-60, 20, 0));
    // Not journalled: no record, no undo step.
    EXPECT_TRUE(Journalled().isEmpty());
    EXPECT_TRUE(UndoMoves().isEmpty());
}

TEST_F(ClusterAnimation, MovesThatFinishAtOnce)
{
    const Vec3f start(10, 10, 0);
    const Vec3f to(-50, 30, 0);
    struct Case {
        const char* name;
        bool noAnim, noGroupAnim, fromIsTo;
        float duration;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c : {Case{"noAnim", true, false, false, 1000}, Case{"noGroupAnim", false, true, false, 1000},
                          Case{"from = to", false, false, true, 1000}, Case{"duration 0", false, false, false, 0},
                          Case{"duration -5", false, false, false, -5}, Case{"duration NaN", false, false, false, nan},
                          Case{"duration inf", false, false, false, inf}}) {
        SCOPED_TRACE(c.name);
        StartScene(2);
        ClusterClass* g = GroupAt("A", start);
        g_dOptions.noAnim = c.noAnim;
        g_dOptions.noGroupAnim = c.noGroupAnim;
        g_dOptions.animDuration = c.duration;
        Mark();
        g->AnimateStart(c.fromIsTo ? to : start, to, true);
        const bool placedAtOnce = c.noAnim || c.noGroupAnim || c.fromIsTo;
        if (placedAtOnce) {
            EXPECT_FALSE(g->animating);
            EXPECT_EQ(UndoMoves(), QStringList{"place|\\A|10 10 0|-50 30 0"});
        } else {
            // The first frame, at the start tick, finishes the move.
            EXPECT_TRUE(g->animating);
            Frame(g_tickNow);
            EXPECT_FALSE(g->animating);
            EXPECT_EQ(UndoMoves(), QStringList{"ClusterClass::AnimateStart|\\A|10 10 0|-50 30 0"});
        }
        EXPECT_EQ(g->position, to);
        EXPECT_EQ(Journalled(), QStringList{"CLUSTER_MOVE \\A -50.000 30.000"});
        ClusterDeleteAll();
    }
}

TEST_F(ClusterAnimation, StopFinishesAtTheEndAndCancelLeavesTheGroupWhereItIsPut)
{
    StartScene(4);
    ClusterClass* s = NewGroup(true, "S");
    ClusterClass* a = GroupAt("A", Vec3f(-20, -20, 0.2f), {0, 1});
    ClusterClass* f = GroupAt("F", Vec3f(-40, -20, 0.2f), {2});
    s->AddSubCluster(a, false, false);
    s->AddSubCluster(f, false, false);
    f->fixed = true;
    s->position = Vec3f(0, 0, 0);

    Mark();
    s->AnimateStart(s->position, Vec3f(100, 50, 0), true);
    // The sub-groups run the same move from their own places; the fixed one follows frame by frame.
    EXPECT_TRUE(a->animating);
    EXPECT_FALSE(f->animating);
    ExpectVec(a->animTo, 80, 30, 0.2f);
    Frame(5500);
    ExpectVec(s->position, 50, 25, 0);
    ExpectVec(a->position, 30, 5, 0.2f);
    ExpectVec(f->position, 10, 5, 0.2f);
    ExpectVec(s->innerGroup->position, 45, 20, 0.2f);
    // The fixed sub-group's frame placements push with recording off: one
    // undo step per frame would bury the user's own steps.
    EXPECT_EQ(UndoMoves().size(), 1);
    EXPECT_TRUE(UndoFixedMoves().isEmpty());
    EXPECT_TRUE(g_undoRecording);
    EXPECT_TRUE(g_undoRecordingStack.isEmpty());

    // Stopping finishes at the end point with the journal record; the fixed
    // sub-group comes along although no frame took it there.
    Mark();
    s->AnimateStop();
    a->AnimateStop();
    EXPECT_FALSE(s->animating || a->animating);
    ExpectVec(s->position, 100, 50, 0);
    ExpectVec(a->position, 80, 30, 0.2f);
    ExpectVec(f->position, 60, 30, 0.2f);
    EXPECT_EQ(Journalled(), QStringList{"CLUSTER_MOVE \\S 100.000 50.000"});
    EXPECT_TRUE(g_undoRecording);
    EXPECT_TRUE(g_undoRecordingStack.isEmpty());

    // An undone move of an animating group: the undo drops the animations
    // where they stand and places the group back; later frames keep it there.
    s->AnimateStart(s->position, Vec3f(0, 0, 0), true);
    Frame(5800);
    ASSERT_TRUE(s->animating && a->animating);
    s->AnimateCancel();
    EXPECT_FALSE(s->animating || a->animating);
    s->Place(Vec3f(100, 50, 0), false, true);
    Frame(6100);
    Frame(7000);
    ExpectVec(s->position, 100, 50, 0);
    ExpectVec(a->position, 80, 30, 0.2f);
    ExpectVec(f->position, 60, 30, 0.2f);
}

TEST_F(ClusterPlacing, RecordsTagsAndRefusals)
{
    StartScene(4);
    ClusterClass* g = GroupAt("A", Vec3f(0, 0, 0), {0});

    // The current position: nothing written, nothing pushed.
    Mark();
    g->Place(Vec3f(0, 0, 0), true, true);
    g->Place(Vec3f(1e-8f, 0, 0), true, true);
    EXPECT_TRUE(NothingRecorded());

    g_sceneBoundsValid = true;
    g->Place(Vec3f(12.5f, -3, 0), true, true);
    EXPECT_EQ(g->position, Vec3f(12.5f, -3, 0));
    EXPECT_EQ(Journalled(), QStringList{"CLUSTER_MOVE \\A 12.500 -3.000"});
    EXPECT_EQ(UndoMoves(), QStringList{"place|\\A|0 0 0|12.5 -3 0"});
    EXPECT_FALSE(g_sceneBoundsValid);
    EXPECT_TRUE(g->moved);

    // A drag's start position gives the step its old position, once.
    Mark();
    g->dragStartPos = Vec3f(-7, 4, 0);
    g->Place(Vec3f(30, 0, 0), false, true);
    g->Place(Vec3f(40, 0, 0), false, true);
    EXPECT_EQ(UndoMoves(), (QStringList{"place oldpos|\\A|-7 4 0|30 0 0", "place|\\A|30 0 0|40 0 0"}));
    EXPECT_EQ(g->dragStartPos, kNoPosition);
    EXPECT_TRUE(Journalled().isEmpty());

    // A fixed group refuses Place and AnimateStart, follows PlaceFixed.
    g->fixed = true;
    Mark();
    g->Place(Vec3f(0, 0, 0), true, true);
    g->AnimateStart(g->position, Vec3f(0, 0, 0), true);
    EXPECT_FALSE(g->animating);
    EXPECT_EQ(g->position, Vec3f(40, 0, 0));
    EXPECT_TRUE(NothingRecorded());
    g->PlaceFixed(Vec3f(5, 5, 0), true, true);
    EXPECT_EQ(g->position, Vec3f(5, 5, 0));
    EXPECT_EQ(Journalled(), QStringList{"CLUSTER_MOVE \\A 5.000 5.000"});
    EXPECT_EQ(UndoFixedMoves(), QStringList{"PlaceFixed|\\A|40 0 0|5 5 0"});
    EXPECT_TRUE(UndoMoves().isEmpty());
}

TEST_F(ClusterPlacing, NumbersInTheRecordIgnoreTheLocale)
{
    StartScene(1);
    ClusterClass* g = GroupAt("A", Vec3f(12.5f, -3, 0));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // where installed
    Mark();
    ClusterLogPosition(g->id);
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(Journalled(), QStringList{"CLUSTER_MOVE \\A 12.500 -3.000 NO_UNDO"});
}

TEST_F(ClusterPlacing, SuperGroupsCarryTheirTree)
{
    StartScene(6);
    ClusterClass* t = NewGroup(true, "T");
    ClusterClass* s = NewGroup(true, "S");
    ClusterClass* a = GroupAt("A", Vec3f(-30, -10, 0.2f), {0, 1});
    ClusterClass* f = GroupAt("F", Vec3f(-60, -10, 0.4f), {2});
    t->AddSubCluster(s, false, false);
    t->AddSubCluster(a, false, false);
    s->AddSubCluster(f, false, false);
    t->position = Vec3f(0, 0, 0);
    s->position = Vec3f(-50, 0, 0.2f);
    s->fixed = true;
    f->fixed = true;

    Mark();
    t->Place(Vec3f(100, 40, 0), true, true);
    // The inner group at (x - 5, y - 5) on its own level.
    ExpectVec(t->innerGroup->position, 95, 35, 0.2f);
    ExpectVec(a->position, 70, 30, 0.2f);
    // A fixed sub-group of a movable parent moves; a fixed one of a fixed parent stays.
    ExpectVec(s->position, 50, 40, 0.2f);
    ExpectVec(s->innerGroup->position, 45, 35, 0.4f);
    ExpectVec(f->position, -60, -10, 0.4f);
    EXPECT_EQ(Journalled(), (QStringList{"CLUSTER_MOVE \\T\\S 50.000 40.000", "CLUSTER_MOVE \\T\\A 70.000 30.000",
                                         "CLUSTER_MOVE \\T 100.000 40.000"}));
    EXPECT_EQ(UndoMoves(), QStringList{"place|\\T|0 0 0|100 40 0"});

    // PlaceFixed carries fixed sub-groups too, each with its own step.
    Mark();
    t->changed = false;
    s->PlaceFixed(Vec3f(60, 40, 0.2f), false, true);
    ExpectVec(f->position, -50, -10, 0.4f);
    EXPECT_EQ(UndoFixedMoves(), (QStringList{"PlaceFixed|\\T\\S\\F|-60 -10 0.4|-50 -10 0.4",
                                             "PlaceFixed|\\T\\S|50 40 0.2|60 40 0.2"}));
    EXPECT_TRUE(Journalled().isEmpty());
    EXPECT_TRUE(t->changed);  // the parent is marked

    // A top-level fixed group is not shifted; an animating super group
    // shifts without its sub-groups, which run their own animations.
    ClusterClass* top = GroupAt("Top", Vec3f(-300, 0, 0));
    top->fixed = true;
    Mark();
    top->ShiftBy(Vec3f(1, 1, 0), true);
    EXPECT_EQ(top->position, Vec3f(-300, 0, 0));
    t->animating = true;
    t->ShiftBy(Vec3f(10, 0, 0), true);
    ExpectVec(t->position, 110, 40, 0);
    ExpectVec(t->innerGroup->position, 105, 35, 0.2f);
    ExpectVec(a->position, 70, 30, 0.2f);
    EXPECT_EQ(Journalled(), QStringList{"CLUSTER_MOVE \\T 110.000 40.000"});
    t->animating = false;
}

TEST_F(ClusterPlacing, BadIndicesAndLoggedPositions)
{
    StartScene(2);
    ClusterClass* g = GroupAt("A", Vec3f(-8.25f, 3, 0));
    Mark();
    ClusterLogPosition(g->id);
    EXPECT_EQ(Journalled(), QStringList{"CLUSTER_MOVE \\A -8.250 3.000 NO_UNDO"});
    for (int bad : {-1, g_clusterCount}) {
        SCOPED_TRACE(bad);
        Mark();
        testing::internal::CaptureStderr();
        ClusterLogPosition(bad);
        EXPECT_EQ(ClustDragStart(bad), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_THAT(err, HasSubstr("ClusterLogPosition!\n"));
        EXPECT_THAT(err, HasSubstr("ClustDragStart!\n"));
        EXPECT_EQ(ClustDrag, -1);
        EXPECT_TRUE(NothingRecorded());
    }
}

TEST_F(ClusterDragging, InPlaneDragAndDrop)
{
    StartScene(4);
    ClusterClass* g = GroupAt("A", Vec3f(0, 0, 0), {0, 1, 2});
    g_dOptions.dragClusterInPlane = true;
    g_dOptions.mode3D = false;
    g_mouseWorld = Vec3f(-3, -4, 0);
    // Moves still running: the members' stop, the outsider's goes on.
    for (int obj = 0; obj < 4; ++obj) ObjectAnimStart(obj, Vec3f(50, 50, 0), Vec3f(0, 0, 0), false, false, false);
    Mark();
    ASSERT_EQ(ClustDragStart(g->id), 1);
    EXPECT_EQ(ClustDrag, g->id);
    EXPECT_TRUE(g->dragging);
    EXPECT_EQ(g->dragStartPos, Vec3f(0, 0, 0));
    for (int obj = 0; obj < 4; ++obj) {
        EXPECT_EQ(g_objAnimating[obj], obj == 3 ? 1 : 0) << obj;
        EXPECT_EQ(g_objAnimFrame[obj] == g_objAnimEnd[obj], obj != 3) << obj;
    }

    // Dragged in its plane, lifted by one depth unit; no record, no step.
    g_mouseWorld = Vec3f(17, 6, 0);
    g->DragMove(true, true);
    ExpectVec(g->position, 20, 10, 2);
    EXPECT_TRUE(NothingRecorded());

    // The drop resets the depth: one record, one step from the drag's start.
    Mark();
    ClustDragDrop();
    ExpectVec(g->position, 20, 10, 0);
    EXPECT_EQ(Journalled(), QStringList{"CLUSTER_MOVE \\A 20.000 10.000"});
    EXPECT_EQ(UndoMoves(), QStringList{"place oldpos|\\A|0 0 0|20 10 0"});
    EXPECT_EQ(ClustDrag, -1);
    EXPECT_FALSE(g->animating);

    // Nothing to drop.
    Mark();
    ClustDragDrop();
    EXPECT_TRUE(NothingRecorded());
    ExpectVec(g->position, 20, 10, 0);

    // Ending a drag without a depth reset places nothing; the drag is still
    // one step from its start, and its record; no start is left behind.
    ASSERT_EQ(ClustDragStart(g->id), 1);
    g_mouseWorld = Vec3f(27, 6, 0);
    g->DragMove(true, true);
    Mark();
    g->DragEnd(false, true);
    EXPECT_FALSE(g->dragging);
    ExpectVec(g->position, 30, 10, 2);
    EXPECT_EQ(Journalled(), QStringList{"CLUSTER_MOVE \\A 30.000 10.000"});
    EXPECT_EQ(UndoMoves(), QStringList{"place oldpos|\\A|20 10 0|30 10 2"});
    EXPECT_EQ(g->dragStartPos, kNoPosition);
    // A drag that ends where it started records nothing.
    ASSERT_EQ(ClustDragStart(g->id), 1);
    Mark();
    g->DragEnd(false, true);
    EXPECT_TRUE(NothingRecorded());
    ClustDrag = -1;

    // A fixed group does not start.
    g->fixed = true;
    EXPECT_EQ(ClustDragStart(g->id), 0);
    EXPECT_EQ(ClustDrag, -1);
    EXPECT_FALSE(g->dragging);
}

TEST_F(ClusterDragging, LiftedDragTakesTheFieldOfViewAsStored)
{
    StartScene(2);
    ClusterClass* g = GroupAt("A", Vec3f(0, 0, 0), {0});
    g_dOptions.dragClusterInPlane = false;
    g_camera.eye = Vec3f(30, -20, 150);
    g_camera.distance = 150;
    g_camera.fov = 45;
    g_camera.aspect = 1.5f;
    g_mouseWorld = Vec3f(5, 5, 0);
    ASSERT_EQ(ClustDragStart(g->id), 1);
    g_mouseWorld = Vec3f(12, -7, 0);
    g->DragMove(false, true);

    // The tangent of 45 taken as radians, as the camera stores degrees.
    const double t = std::tan(45.0);
    const double w = 10, h = 10;  // one cell
    const double a = -(w - 30) / t;
    const double b = (h + 20) * -1.5 / t;
    const double k = std::max(a, b);
    // The handle in the colour look: (-2, 0)-(0, 2).
    ExpectVec(g->position, float((30 - 12) * k / 150 + 30 + 1), float((-20 + 7) * k / 150 - 20 - 1), float(150 + k),
              1e-3f);

    // Dropped off the plane: the drag is a step, then the group flies to the
    // mouse point on its level, a journalled step of its own, so undo and
    // redo give back both places.
    const Vec3f lifted = g->position;
    Mark();
    ClustDragDrop();
    EXPECT_TRUE(g->animating);
    EXPECT_EQ(g->animTo, Vec3f(12, -7, 0));
    EXPECT_EQ(UndoMoves(), (QStringList{"place oldpos|\\A|0 0 0|" + Point(lifted),
                                        "ClusterClass::AnimateStart|\\A|" + Point(lifted) + "|12 -7 0"}));
    Frame(g_tickNow + 2000);
    EXPECT_EQ(Journalled(), (QStringList{"CLUSTER_MOVE \\A " + LogPositionText(lifted.x, lifted.y),
                                         "CLUSTER_MOVE \\A 12.000 -7.000"}));
    UndoGroupUndo();
    EXPECT_EQ(g->position, lifted);
    UndoGroupUndo();
    EXPECT_EQ(g->position, Vec3f(0, 0, 0));
    UndoGroupRedo();
    UndoGroupRedo();
    EXPECT_EQ(g->position, Vec3f(12, -7, 0));
}

TEST_F(ClusterDragging, SuperGroupsAndTheirInnerGroups)
{
    StartScene(6);
    ClusterClass* s = NewGroup(true, "S");
    ClusterClass* a = GroupAt("A", Vec3f(-30, -10, 0.2f), {0});
    ClusterClass* b = GroupAt("B", Vec3f(-50, -10, 0.2f), {1});
    ClusterClass* f = GroupAt("F", Vec3f(-70, -10, 0.2f), {2});
    for (ClusterClass* sub : {a, b, f}) s->AddSubCluster(sub, false, false);
    s->AddObject(3, false, false, -1);
    s->position = Vec3f(0, 0, 0);
    s->PlaceInnerGroup();
    b->hidden = true;
    f->fixed = true;

    // The whole tree: every sub-group but the fixed one follows.
    g_rootInnerCluster = nullptr;
    g_mouseWorld = Vec3f(-1, 2, 0);
    ASSERT_EQ(ClustDragStart(s->id), 1);
    EXPECT_TRUE(s->dragging && a->dragging && b->dragging);
    EXPECT_FALSE(f->dragging);
    EXPECT_EQ(a->dragStartPos, Vec3f(-30, -10, 0.2f));
    g_mouseWorld = Vec3f(9, 2, 0);
    s->DragMove(true, true);
    ExpectVec(s->position, 10, 0, 2);
    ExpectVec(a->position, -20, -10, 2.2f);
    ExpectVec(f->position, -60, -10, 2.2f);  // shifted with its parent, which is not fixed
    Mark();
    ClustDragDrop();
    ExpectVec(s->position, 10, 0, 0);
    ExpectVec(a->position, -20, -10, 0.2f);
    // No sub-group stays flagged, hidden ones included.
    EXPECT_FALSE(s->dragging || a->dragging || b->dragging || f->dragging);

    // The objects area grabbed: the inner group alone moves.
    g_rootInnerCluster = s->innerGroup;
    g_mouseWorld = Vec3f(0, -5, 0);
    ASSERT_EQ(ClustDragStart(s->id), 1);
    EXPECT_EQ(g_innerDragGroup, s);
    EXPECT_FALSE(s->dragging || a->dragging);
    EXPECT_EQ(s->innerGroup->grabOffset, Vec3f(-10, -5, 0));
    Mark();
    g_mouseWorld = Vec3f(-40, -25, 0);
    s->DragMove(true, false);
    ExpectVec(s->innerGroup->position, -30, -20, 2);
    ExpectVec(s->position, 10, 0, 0);
    ExpectVec(a->position, -20, -10, 0.2f);
    // Not flagged as dragged, the inner group records its own step.
    EXPECT_EQ(UndoMoves(), QStringList{"place|\\S|5 -5 0.2|-30 -20 2"});
    ClustDragDrop();
    EXPECT_EQ(g_innerDragGroup, nullptr);
    ExpectVec(s->position, 10, 0, 0);
    g_rootInnerCluster = nullptr;
}

TEST_F(ClusterSceneBox, UnionOfVisibleTopLevelGroups)
{
    StartScene(8);
    EXPECT_TRUE(ClusterSceneBounds().IsEmpty());
    EXPECT_TRUE(g_sceneBoundsValid);

    // A new group in an empty scene stands one cell left of the origin.
    g_cellWidth = 12;
    ClusterClass* a = G(ClusterNew(false, false, false));
    EXPECT_EQ(a->position, Vec3f(-12, 0, 0));
    g_cellWidth = 10;

    a->AddObjects({0, 1, 2, 3});  // 3 x 2 cells of 12 x 10
    a->position = Vec3f(0, 0, 0);
    a->titleBox = Box3f(-30, 1, 0, 6, 8, 0);
    ClusterClass* moving = GroupAt("M", Vec3f(500, 500, 0), {4});
    moving->animating = true;
    moving->animTo = Vec3f(100, 40, 0);
    ClusterClass* hidden = GroupAt("H", Vec3f(-900, 0, 0), {5});
    hidden->hidden = true;
    ClusterClass* deleted = GroupAt("D", Vec3f(900, 0, 0));
    deleted->memberCount = -1;
    ClusterClass* s = NewGroup(true, "S");
    ClusterClass* nested = GroupAt("N", Vec3f(0, -900, 0), {6});
    s->AddSubCluster(nested, false, false);
    s->position = Vec3f(-100, 20, 0);
    s->slotArea = Box3f(-40, -30, 0, 0, 0, 0);
    s->contentBox = s->slotArea;

    g_sceneBoundsValid = false;
    const Box3f box = ClusterSceneBounds();
    // a: cells (-36, -20)-(0, 0) and title (-30, 1)-(6, 8); M at its end
    // point: (90, 30)-(100, 40); S's frame (-140, -10)-(-100, 20).
    ExpectBox(box, -140, -20, 100, 40);

    // Cached until a placement outside an animation.
    a->position = Vec3f(-1000, 0, 0);
    ExpectBox(ClusterSceneBounds(), -140, -20, 100, 40);
    a->Place(Vec3f(-2000, 0, 0), false, true);
    EXPECT_FALSE(g_sceneBoundsValid);
    EXPECT_NEAR(ClusterSceneBounds().minX, -2036, 1e-3);

    // With group plots the panels join in: a's stands left of it.
    const plottest::ScopedPlot plot(0);
    g_sceneBoundsValid = false;
    const Box3f panel = GroupPlotPanelBox(a->id);
    ASSERT_FALSE(panel.IsEmpty());
    EXPECT_NEAR(panel.minX, -2000 - 2 * 36, 1e-3);
    EXPECT_EQ(ClusterSceneBounds().minX, panel.minX);
}

TEST_F(ClusterScaling, HomothetyAndDepthScale)
{
    StartScene(6);
    ClusterClass* a = GroupAt("A", Vec3f(10, -5, 0), {0});
    ClusterClass* m = GroupAt("M", Vec3f(0, 0, 0), {1});
    ClusterClass* d = GroupAt("D", Vec3f(7, 7, 0));
    d->memberCount = -1;
    ClusterClass* s = NewGroup(true, "S");
    ClusterClass* sub = GroupAt("Sub", Vec3f(-20, -20, 0.2f), {2});
    s->AddSubCluster(sub, false, false);
    s->position = Vec3f(-10, 4, 0.5f);
    m->AnimateStart(m->position, Vec3f(30, 20, 0), false);

    Mark();
    ClusterHomothety(2);
    EXPECT_EQ(Journalled().value(0), "HOMOTHETY 2 ");
    EXPECT_EQ(a->position, Vec3f(20, -10, 0));
    EXPECT_EQ(s->position, Vec3f(-20, 8, 1));
    EXPECT_FALSE(m->animating);
    EXPECT_EQ(m->position, Vec3f(60, 40, 0));  // its end point, scaled
    EXPECT_EQ(d->position, Vec3f(7, 7, 0));
    ExpectVec(sub->position, -30, -16, 0.7f);  // carried by its parent
    EXPECT_EQ(UndoMoves().size(), 3);
    EXPECT_EQ(Journalled().size(), 1);

    Mark();
    ClusterHomothety(1.1f);
    EXPECT_EQ(Journalled().value(0), "HOMOTHETY 1.1 ");

    ClusterSetDepthScale(3);
    EXPECT_FLOAT_EQ(a->position.z, 0);
    EXPECT_FLOAT_EQ(sub->position.z, 0.3f);
    EXPECT_FLOAT_EQ(s->innerGroup->position.z, 0.3f);
    EXPECT_FLOAT_EQ(s->position.z, 0);
}

TEST_F(ClusterFitting, InnerGroupOnlyWhenNoSubGroupShows)
{
    StartScene(8);
    ClusterClass* s = NewGroup(true, "S");
    ClusterClass* a = GroupAt("A", Vec3f(300, 300, 0.2f), {0});
    s->AddSubCluster(a, false, false);
    a->hidden = true;
    for (int obj : {1, 2, 3, 4}) s->AddObject(obj, false, false, -1);  // 2 x 2 cells
    s->innerGroup->position = Vec3f(60, 30, 0.2f);
    s->changed = true;
    g_camera.depthUnit = 2;
    // A neighbour the fitted frame will cover.
    ClusterClass* n = GroupAt("N", Vec3f(50, 20, 0), {5});
    g_dOptions.makeRoomOnGrow = true;

    Mark();
    ClusterFitSuper(s->id, true);
    ExpectVec(s->position, 65, 35, 0);
    ExpectVec(s->innerGroup->position, 60, 30, 0.2f);
    // The inner cells (-20, -20)-(0, 0) with margins.
    ExpectBox(s->slotArea, -40, -35, 0, 0);
    EXPECT_EQ(s->contentBox, s->slotArea);
    EXPECT_FALSE(s->changed);
    EXPECT_TRUE(s->titleDirty);
    // Room is made with recording off: the neighbour gives way, no undo step.
    EXPECT_TRUE(n->animating);
    EXPECT_GT(n->animTo.x, 65);
    EXPECT_TRUE(UndoEntries().isEmpty());
    EXPECT_TRUE(g_undoRecording);
    EXPECT_TRUE(g_undoRecordingStack.isEmpty());

    // Fitted again: nothing changed, no room made, so the neighbour put back stays.
    n->AnimateCancel();
    n->Place(Vec3f(50, 20, 0), false, false);
    Mark();
    ClusterFitSuper(s->id, true);
    EXPECT_FALSE(n->animating);
    ExpectVec(n->position, 50, 20, 0);

    // No sub-group shows and the inner group is empty: nothing moves.
    for (int obj : {1, 2, 3, 4}) s->RemoveObject(obj);
    s->changed = true;
    ClusterFitSuper(s->id, true);
    ExpectVec(s->position, 65, 35, 0);
    EXPECT_FALSE(s->changed);
}

TEST_F(ClusterFitting, SlotAreaReachesOneCellBeyondTheSubGroups)
{
    for (bool innerMembers : {false, true}) {
        SCOPED_TRACE(innerMembers ? "objects in the inner group" : "empty inner group");
        StartScene(8);
        ClusterClass* s = NewGroup(true, "S");
        ClusterClass* a = GroupAt("A", Vec3f(-30, 0, 0.2f), {0, 1});
        ClusterClass* b = GroupAt("B", Vec3f(40, -60, 0.2f), {2});
        s->AddSubCluster(a, false, false);
        s->AddSubCluster(b, false, false);
        a->titleBox = Box3f(-15, 0, 0, -5, 6, 0);
        if (innerMembers) {
            s->AddObject(3, false, false, -1);
            s->innerGroup->position = Vec3f(60, 10, 0.2f);
        }
        ClusterFitSuper(s->id, false);
        // A: cells (-50, -10)-(-30, 0), title up to y 6; B: (30, -70)-(40, -60);
        // the inner cell (50, 0)-(60, 10).
        const float right = innerMembers ? 60 + 5 : 40 + 10;
        const float top = innerMembers ? 10 + 5 : 6 + 5;
        ExpectVec(s->position, right, top, 0);
        const Box3f area = WorldArea(s);
        EXPECT_NEAR(area.minX, -50 - 10, 1e-4);
        EXPECT_NEAR(area.minY, -70 - 10, 1e-4);
        EXPECT_EQ(s->slotArea.maxX, 0);
        EXPECT_EQ(s->slotArea.maxY, 0);
        EXPECT_EQ(s->contentBox, s->slotArea);
        ExpectVec(s->innerGroup->position, right - 5, top - 5, 0.2f);
        ClusterDeleteAll();
    }
}

TEST_F(ClusterFitting, SkippedGroupsAndPlotPanels)
{
    StartScene(4);
    ClusterClass* s = NewGroup(true, "S");
    ClusterClass* a = GroupAt("A", Vec3f(-30, 0, 0.2f), {0});
    s->AddSubCluster(a, false, false);
    s->position = Vec3f(7, 7, 0);
    const Box3f area = s->slotArea;
    struct Case {
        const char* name;
        std::function<void(bool)> set;
    };
    const Case cases[] = {{"compacting", [&](bool on) { s->compacting = on; }},
                          {"animating", [&](bool on) { s->animating = on; }},
                          {"hidden", [&](bool on) { s->hidden = on; }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(true);
        s->changed = true;
        ClusterFitSuper(s->id, true);
        EXPECT_FALSE(s->changed);
        EXPECT_EQ(s->position, Vec3f(7, 7, 0));
        EXPECT_EQ(s->slotArea, area);
        c.set(false);
    }
    // With group plots each shown sub-group's panel follows it and joins the extent.
    a->AddObject(1, false, false, -1);
    const plottest::ScopedPlot plot(0);
    GroupPlotPanel* p = plot.Plot().PanelOfGroup(a->id);
    ASSERT_NE(p, nullptr);
    p->position = Vec3f(500, 500, 0);  // left behind
    ClusterFitSuper(s->id, false);
    const Box3f panel = GroupPlotPanelBox(a->id);
    EXPECT_EQ(panel.minX, a->position.x + p->offset.x);
    EXPECT_EQ(panel.minY, a->position.y + p->offset.y);
    const Box3f frame = WorldArea(s);
    EXPECT_TRUE(frame.minX < panel.minX && panel.maxX <= frame.maxX && frame.minY < panel.minY &&
                panel.maxY <= frame.maxY);
}

TEST_F(ClusterFitting, ChangedSupersDeepestFirst)
{
    StartScene(4);
    ClusterClass* t = NewGroup(true, "T");
    ClusterClass* s = NewGroup(true, "S");
    ClusterClass* a = GroupAt("A", Vec3f(-200, -100, 0.4f), {0, 1});
    t->AddSubCluster(s, false, false);
    s->AddSubCluster(a, false, false);
    t->position = Vec3f(0, 0, 0);
    s->position = Vec3f(-10, 0, 0.2f);
    t->changed = s->changed = true;
    ClusterClass* h = NewGroup(true, "H");  // hidden: left alone
    ClusterClass* hs = GroupAt("HS", Vec3f(500, 500, 0.2f), {2});
    h->AddSubCluster(hs, false, false);
    h->hidden = true;
    h->changed = true;
    const Vec3f hPos = h->position;

    ClusterFitChangedSupers(false);
    // S wraps A; T wraps S's new frame, one cell beyond it.
    ExpectVec(s->position, -200 + 10, -100 + 5, 0.2f);
    const Box3f inner = WorldArea(s);
    const Box3f outer = WorldArea(t);
    EXPECT_NEAR(outer.minX, inner.minX - 10, 1e-4);
    EXPECT_NEAR(outer.minY, inner.minY - 10, 1e-4);
    EXPECT_NEAR(t->position.x, inner.maxX + 10, 1e-4);
    EXPECT_FALSE(t->changed || s->changed);
    EXPECT_TRUE(h->changed);
    EXPECT_EQ(h->position, hPos);
}
