// Object moves and their trails without GL: the path of a new, a delayed, an
// arcing and an extended move, moves with animations off, stopping moves,
// the 200 trails of the queue and the release of their records.
#include <gtest/gtest.h>

#include "opengl/DrawWorld.h"
#include "opengl/ObjectMoves.h"
#include "platform/Platform.h"
#include "src/Camera/CameraFixture.h"
#include "src/Cluster/ClusterFixture.h"
#include "support/TestSupport.h"

using namespace clustertest;
using namespace cameratest;

namespace {

// Each test starts with six objects, a filled ease table and a 1200 ms move duration. The tick is
// fixed at 5000 and both random sources are seeded, so start ticks, delays and trail colours come
// out the same on every run.
class ObjectMove : public clustertest::Test {
protected:
    void SetUp() override
    {
        clustertest::Test::SetUp();
        Start(6);
        EaseTableFill();
        g_dOptions = DOptions();
        g_dOptions.objectAnimDuration = 1200;
        // The move's start tick is read from here: every started move below is expected to record
        // 5000.
        g_tickNow = 5000;
        g_camera.distance = 120;
        ProjectSrand(7);
        g_randomEngine.seed(11);
        g_dragObject = -1;
    }

    // The objects with a trail record in use.
    static int ActiveTrails()
    {
        // Only records whose active flag is set are counted. Ended records can stay in g_trails,
        // so comparing this number with *g_trailCount checks that the counter follows the flags
        // and not the vector's size.
        int n = 0;
        for (const AnimTrail& t : *g_trails) n += t.active ? 1 : 0;
        return n;
    }

    SavedSceneState m_saved;
};

// Each component is compared with EXPECT_FLOAT_EQ, which allows a few units in the last place. The
// label tells which part of the path failed.
void ExpectNear(const Vec3f& a, const Vec3f& b, const char* what)
{
    EXPECT_FLOAT_EQ(a.x, b.x) << what;
    EXPECT_FLOAT_EQ(a.y, b.y) << what;
    EXPECT_FLOAT_EQ(a.z, b.z) << what;
}

}  // namespace

TEST_F(ObjectMove, ANewMoveWaitsTravelsAlongTheEaseAndRests)
{
    const Vec3f from(-30, 20, 1), to(50, -10, 3);
    struct Case {
        bool arc, delay;
    };
    // All four combinations of arc and delay run against one object, with the queue cleared before
    // each.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "arc " << c.arc << " delay " << c.delay);
        // The delay is RandomInt's draw over [0, 100].
        std::minstd_rand copy = g_randomEngine;
        const int d = c.delay ? std::uniform_int_distribution<int>(0, 100)(copy) : 0;
        g_needRedraw = false;
        g_animQueue->clear();
        ObjectAnimStart(2, from, to, c.arc, c.delay, false);
        const std::vector<Vec3f>& path = g_objAnimPath[2];
        // With no delay the path holds 303 points and the move ends at index 301. The checks below
        // cover d waiting points, 201 eased points and 100 resting points, indices 0 to d + 300.
        ASSERT_EQ(int(path.size()), d + 303);
        EXPECT_EQ(g_objAnimEnd[2], d + 301);
        EXPECT_EQ(g_objAnimFrame[2], 0);
        EXPECT_EQ(g_objAnimating[2], 1);
        EXPECT_EQ(g_objAnimStart[2], 5000u);
        EXPECT_EQ(*g_animQueue, QList<int>{2});
        EXPECT_TRUE(g_needRedraw);
        for (int i = 0; i < d; ++i) ExpectNear(path[size_t(i)], from, "waiting");
        for (int i = 0; i <= 200; ++i) {
            const Vec3f& e = g_easeTable[i];
            // Flat moves ease z like y. Arcs replace z with an arch scaled by the camera distance
            // of 120. The check below shows e.z reaching 1 at step 100, since 120 * 1 / 1.5 = 80.
            const float z = c.arc ? 120 * e.z / 1.5f : from.z + (to.z - from.z) * e.y;
            ExpectNear(path[size_t(d + i)], Vec3f(from.x + (to.x - from.x) * e.x, from.y + (to.y - from.y) * e.y, z),
                       "eased");
        }
        // The arch tops out at two thirds of the camera distance half way.
        if (c.arc) EXPECT_FLOAT_EQ(path[size_t(d + 100)].z, 80);
        // The hundred points after the ease all hold the target.
        for (int i = d + 201; i <= d + 300; ++i) ExpectNear(path[size_t(i)], to, "resting");
    }
}

TEST_F(ObjectMove, WithAnimationsOffAMoveIsTwoPointsAndNoTrail)
{
    // Even with arc and delay asked for, an unanimated move is just its two ends with z set to 0.
    // It gets no start tick and is not queued, so the queue step makes no trail.
    g_dOptions.noAnim = true;
    ObjectAnimStart(1, Vec3f(-30, 20, 4), Vec3f(50, -10, 7), true, true, false);
    const std::vector<Vec3f> expected{Vec3f(-30, 20, 0), Vec3f(50, -10, 0)};
    EXPECT_EQ(g_objAnimPath[1], expected);
    EXPECT_EQ(g_objAnimEnd[1], 2);
    EXPECT_EQ(g_objAnimFrame[1], 0);
    EXPECT_EQ(g_objAnimStart[1], 0u);
    EXPECT_EQ(g_objAnimating[1], 0);
    EXPECT_TRUE(g_animQueue->isEmpty());
    ObjectAnimQueueStep();
    EXPECT_TRUE(g_trails->empty());
    EXPECT_EQ(*g_trailCount, 0);
}

TEST_F(ObjectMove, ExtendingARunningMoveKeepsItsStartAndJumpsForward)
{
    ClusterClass* g = NewGroup(false, "A");
    g->AddObject(0, false, false, -1);
    g_objGroup[0] = g->id;
    TopDown(0, 0, 200);
    ExtractFrustum(g_camera.projection, g_camera.modelview);
    const float distance = g_camera.distance;
    const Vec3f a(0, 0, 0), b(40, 0, 0), c(40, 40, 0);
    ObjectAnimStart(0, a, b, false, false, true);  // idle: a new move
    ASSERT_EQ(g_objAnimEnd[0], 301);
    // 600 of the 1200 ms have passed, so the frame is half of the 301 end, 150.5, taken down to
    // 150.
    g_tickNow += 600;
    WorldUpdate(1);
    EXPECT_EQ(g_objAnimFrame[0], 150);

    // A running move is extended: the end grows by 301 to 602, while the start tick, current frame
    // and single queue entry stay.
    ObjectAnimStart(0, b, c, true, false, true);
    EXPECT_EQ(g_objAnimEnd[0], 602);
    EXPECT_EQ(g_objAnimStart[0], 5000u);
    EXPECT_EQ(g_objAnimFrame[0], 150);
    EXPECT_EQ(*g_animQueue, QList<int>{0});  // queued once
    const std::vector<Vec3f>& path = g_objAnimPath[0];
    ASSERT_GE(path.size(), 602u);
    ExpectNear(path[301], Vec3f(40, 0, 0), "second segment's start");
    // Index 401 is 100 steps into the second segment: y half way to 40 and z at the arch top,
    // distance / 1.5.
    ExpectNear(path[401], Vec3f(40, 20, distance / 1.5f), "its arch");
    ExpectNear(path[501], c, "its end");
    ExpectNear(path[601], c, "resting");
    // Same elapsed time over the longer path: the index doubles.
    WorldUpdate(1);
    EXPECT_EQ(g_objAnimFrame[0], 301);
    EXPECT_EQ(g_objAnimating[0], 1);
}

TEST_F(ObjectMove, StoppingEndsAMoveAtOnceAndIgnoresIdleObjects)
{
    ObjectAnimStart(3, Vec3f(0, 0, 0), Vec3f(10, 0, 0), false, false, false);
    ObjectAnimQueueStep();
    ASSERT_EQ(*g_trailCount, 1);
    ObjectAnimStop(3);
    EXPECT_EQ(g_objAnimFrame[3], g_objAnimEnd[3]);
    EXPECT_EQ(g_objAnimating[3], 0);
    EXPECT_EQ(*g_trailCount, 0);
    EXPECT_TRUE(g_trails->empty());

    // An idle object keeps its values; an index outside the table is traced.
    const int frame = g_objAnimFrame[4], end = g_objAnimEnd[4];
    EXPECT_TRUE(CapturedStderr([] { ObjectAnimStop(4); }).isEmpty());
    EXPECT_EQ(g_objAnimFrame[4], frame);
    EXPECT_EQ(g_objAnimEnd[4], end);
    // -1 and 6 fall outside the six-object table; each is reported on stderr with its index.
    for (int bad : {-1, 6})
        EXPECT_TRUE(CapturedStderr([bad] { ObjectAnimStop(bad); }).contains(QString("ObjectAnimStop %1").arg(bad)));
}

TEST_F(ObjectMove, TwoHundredTrailsAtATimeAndAllReleasedTogether)
{
    Start(1000);
    for (int obj = 0; obj < 1000; ++obj) {
        g_objPos[obj] = Vec3f(float(obj), 1, 2);
        ObjectAnimStart(obj, Vec3f(0, 0, 0), Vec3f(10, 0, 0), false, false, false);
    }
    // One step opens at most 200 trails; the other 800 moves stay queued. Each new record's points
    // all start at the object's current position.
    ObjectAnimQueueStep();
    EXPECT_EQ(g_trailObjects->size(), 200);
    EXPECT_EQ(int(g_trails->size()), 200);
    EXPECT_EQ(*g_trailCount, 200);
    EXPECT_EQ(g_animQueue->size(), 800);
    for (const AnimTrail& t : *g_trails) {
        EXPECT_TRUE(t.active);
        for (const Vec3f& p : t.points) EXPECT_EQ(p, g_objPos[t.object]);
        EXPECT_GE(t.colour[3], 0.5f);
        EXPECT_LE(t.colour[3], 1.0f);
        EXPECT_GE(std::max({t.colour[0], t.colour[1], t.colour[2]}), 0.5f);  // value 0.5 .. 1
    }
    // Full: nothing more until trails are released.
    ObjectAnimQueueStep();
    EXPECT_EQ(g_animQueue->size(), 800);

    // A copy is walked because each stop removes its object from g_trailObjects.
    const QList<int> trailing = *g_trailObjects;
    for (int obj : trailing) ObjectAnimStop(obj);
    EXPECT_EQ(*g_trailCount, 0);
    EXPECT_TRUE(g_trails->empty());
    EXPECT_TRUE(g_trailObjects->isEmpty());
    // The queue drops moves that ended while they waited.
    const QList<int> waiting = *g_animQueue;
    // Entries 250 to 799 are stopped while waiting. The next step discards them and opens 200
    // trails from the first 250, leaving 50 queued.
    for (int i = 250; i < waiting.size(); ++i) ObjectAnimStop(waiting[i]);
    ObjectAnimQueueStep();
    EXPECT_EQ(*g_trailCount, 200);
    EXPECT_EQ(g_animQueue->size(), 50);
    for (int obj : *g_trailObjects) EXPECT_TRUE(waiting.mid(0, 250).contains(obj));
}

TEST_F(ObjectMove, AnObjectMovedAgainTakesItsLingeringRecordBack)
{
    for (int obj : {0, 1}) ObjectAnimStart(obj, Vec3f(0, 0, 0), Vec3f(10, 0, 0), false, false, false);
    ObjectAnimQueueStep();
    ASSERT_EQ(*g_trailCount, 2);
    // The stop lowers the count and drops object 0 from g_trailObjects, but its inactive record
    // stays in g_trails.
    ObjectAnimStop(0);
    EXPECT_EQ(*g_trailCount, 1);
    EXPECT_EQ(*g_trailObjects, QList<int>{1});
    ASSERT_EQ(g_trails->size(), 2u);  // the ended record lingers

    // The reused record is refilled from g_objPos, not from the move's start point, so all its
    // points must read (7, 8, 9).
    g_objPos[0] = Vec3f(7, 8, 9);
    ObjectAnimStart(0, Vec3f(10, 0, 0), Vec3f(20, 0, 0), false, false, false);
    // Object 1 moved anew while its trail runs keeps that trail.
    ObjectAnimStart(1, Vec3f(10, 0, 0), Vec3f(0, 0, 0), false, false, false);
    ObjectAnimQueueStep();
    EXPECT_EQ(g_trails->size(), 2u);
    EXPECT_EQ(*g_trailCount, 2);
    EXPECT_EQ(*g_trailCount, ActiveTrails());
    EXPECT_EQ(g_trailObjects->count(0), 1);
    EXPECT_EQ(g_trailObjects->count(1), 1);
    for (const AnimTrail& t : *g_trails)
        if (t.object == 0)
            for (const Vec3f& p : t.points) EXPECT_EQ(p, Vec3f(7, 8, 9));

    // Releasing twice counts once; the last release frees every record.
    ObjectAnimTrailRelease(0);
    ObjectAnimTrailRelease(0);
    EXPECT_EQ(*g_trailCount, 1);
    EXPECT_EQ(*g_trailCount, ActiveTrails());
    // Once the last active trail is stopped, g_trails empties, lingering records included.
    ObjectAnimStop(1);
    EXPECT_EQ(*g_trailCount, 0);
    EXPECT_TRUE(g_trails->empty());
    EXPECT_TRUE(g_trailObjects->isEmpty());
}

TEST_F(ObjectMove, TrailPointsFollowTheirHeadUnlessFrozen)
{
    AnimTrail t;
    std::fill(std::begin(t.points), std::end(t.points), Vec3f(0, 0, 0));
    // Frozen: only the head takes the new value; every other point keeps its old one.
    TrailFollow(t, Vec3f(8, 0, 0), true, 2);
    EXPECT_EQ(t.points[0], Vec3f(8, 0, 0));
    for (int k = 1; k < kTrailPoints; ++k) EXPECT_EQ(t.points[k], Vec3f(0, 0, 0));
    TrailFollow(t, Vec3f(8, 0, 0), false, 2);
    // Each point takes the old value of the one before it.
    EXPECT_EQ(t.points[1], Vec3f(4, 0, 0));
    EXPECT_EQ(t.points[2], Vec3f(0, 0, 0));
    TrailFollow(t, Vec3f(8, 0, 0), false, 2);
    EXPECT_EQ(t.points[1], Vec3f(6, 0, 0));
    EXPECT_EQ(t.points[2], Vec3f(2, 0, 0));
}
