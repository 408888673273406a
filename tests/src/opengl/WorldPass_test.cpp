// The world pass's work without GL: the mouse's world point, positions and
// moves, incremental culling, filtered and dragged objects, fast mode, the
// 3D property display, inactive views and bad group ids; and the switches
// of its pass table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "opengl/DrawWorld.h"
#include "opengl/ObjectMoves.h"
#include "opengl/Picking.h"
#include "src/Camera/CameraFixture.h"
#include "src/Cluster/ClusterFixture.h"

using namespace clustertest;
using namespace cameratest;

namespace {

class WorldFrame : public clustertest::Test {
protected:
    void SetUp() override
    {
        clustertest::Test::SetUp();
        Start(6);
        g_dOptions = DOptions();
        g_opt.fastMode = false;
        g_dragObject = -1;
        group = NewGroup(false, "A");
        for (int i = 0; i < 6; ++i) group->AddObject(i, false, false, -1);
        for (int i = 0; i < 6; ++i) g_objGroup[i] = group->id;
        group->moved = false;
        Look(Centre(0), 200);
    }
    void TearDown() override
    {
        g_dragObject = -1;
        clustertest::Test::TearDown();
    }

    // Cell centre of object obj.
    Vec3f Centre(int obj) const
    {
        const Box3f b = group->ObjectBox(obj);
        return Vec3f((b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2, 0);
    }
    // A top-down camera over p with the mouse in the middle of the viewport.
    static void Look(const Vec3f& p, float height)
    {
        TopDown(p.x, p.y, height);
        ExtractFrustum(g_camera.projection, g_camera.modelview);
        g_mouse.x = g_viewport[2] / 2;
        g_mouse.y = g_viewport[3] / 2;
    }

    SavedSceneState m_saved;
    ClusterClass* group = nullptr;
};

}  // namespace

TEST_F(WorldFrame, MouseWorldPointIsZeroWhereTheRayGivesNoPoint)
{
    Look(Vec3f(30, -20, 0), 100);
    const Vec3f p = WorldMousePoint();
    EXPECT_NEAR(p.x, 30, 1e-3);
    EXPECT_NEAR(p.y, -20, 1e-3);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Vec3f eye;
        float projectionX, projectionZ;  // scale of x, translation of z
        int mouseX;
        float x;
    };
    // Identity modelview: the mouse unprojects to (ndc x / scale, 0, -translation).
    const Case cases[] = {
        {"parallel to the plane", Vec3f(0, 0, 0), 1, 0, 100, 0},
        {"beyond 1e10", Vec3f(0, 0, 1), 1e-4f, -0.9999999f, 100, 0},
        {"below -1e10", Vec3f(0, 0, 1), 1e-4f, -0.9999999f, 0, 0},
        {"infinite eye", Vec3f(std::numeric_limits<float>::infinity(), 0, 1), 1, 0, 100, 0},
        {"NaN eye", Vec3f(nan, 0, 1), 1, 0, 100, 0},
        {"an ordinary ray", Vec3f(0, 0, 2), 1, 0, 100, 1},
    };
    for (const Case& c : cases) {
        g_viewport[0] = g_viewport[1] = 0;
        g_viewport[2] = g_viewport[3] = 100;
        g_camera.modelview = Mat4f();
        g_camera.projection = Mat4f();
        g_camera.projection.m[0] = c.projectionX;
        g_camera.projection.m[14] = c.projectionZ;
        g_camera.eye = c.eye;
        g_mouse.x = c.mouseX;
        g_mouse.y = 50;
        const Vec3f w = WorldMousePoint();
        EXPECT_FLOAT_EQ(w.x, c.x) << c.what;
        EXPECT_EQ(w.y, 0) << c.what;
        EXPECT_EQ(w.z, 0) << c.what;
    }
}

TEST_F(WorldFrame, PositionsAreCellCentresLiftedAndCullingIsIncremental)
{
    WorldUpdate(1);
    EXPECT_EQ(g_camera.viewChanged, 0);
    for (int i = 0; i < 6; ++i) {
        const Vec3f c = Centre(i);
        EXPECT_FLOAT_EQ(g_objPos[i].x, c.x) << i;
        EXPECT_FLOAT_EQ(g_objPos[i].y, c.y) << i;
        EXPECT_FLOAT_EQ(g_objPos[i].z, group->ObjectBox(i).minZ + g_camera.depthUnitFine) << i;
        EXPECT_EQ(g_objVisible[i], 1) << i;
        EXPECT_TRUE(group->slotVisible[size_t(group->SlotOfObject(i))]) << i;
    }
    EXPECT_TRUE(group->inView);

    // The camera turns away without telling: nothing is tested again.
    Look(Vec3f(5000, 5000, 0), 200);
    g_camera.viewChanged = 0;
    WorldUpdate(1);
    EXPECT_EQ(g_objVisible[0], 1);
    // A moved group is tested again, and so is everything after a camera change.
    group->moved = true;
    WorldUpdate(1);
    EXPECT_EQ(g_objVisible[0], 0);
    EXPECT_FALSE(group->slotVisible[size_t(group->SlotOfObject(0))]);
    group->moved = false;
    Look(Centre(0), 200);
    WorldUpdate(1);
    EXPECT_EQ(g_objVisible[0], 1);
    // Groups keep their in-view flag once set.
    EXPECT_TRUE(group->inView);
}

// The frame steps only the groups the registry has filed: a move goes on
// after each frame's end has cleared the frame flags, and ends where it aims.
TEST_F(WorldFrame, AnimatedGroupsStepEveryFrameUntilTheyArrive)
{
    const auto frameEnd = [] {
        ClusterFitChangedSupers(true);
        ClusterRefreshChangedTitles();
        ClusterClearFrameFlags();
    };
    EaseTableFill();
    g_dOptions.animDuration = 1000;
    g_tickNow = 1000;
    ClusterClass* other = NewGroup(false, "B");
    frameEnd();
    const Vec3f from = other->position, to = from + Vec3f(100, -40, 0);
    other->AnimateStart(from, to, false);
    float lastX = other->position.x;
    for (uint32_t tick : {1300u, 1600u, 1900u}) {
        frameEnd();
        g_tickNow = tick;
        WorldUpdate(1);
        EXPECT_GT(other->position.x, lastX) << tick;
        lastX = other->position.x;
    }
    frameEnd();
    g_tickNow = 2100;
    WorldUpdate(1);
    EXPECT_FALSE(other->animating);
    EXPECT_TRUE(Vec3AlmostEqual(other->position, to));
}

TEST_F(WorldFrame, FilteredHiddenDeletedAndGrouplessObjectsAreNotDrawn)
{
    g_objFiltered[0] = 1;
    g_objHidden[1] = 1;
    g_objDeleted[2] = 1;
    g_objGroup[3] = -1;
    g_objGroup[4] = 99;
    const int deleted = NewGroup(false, "Gone")->id;
    G(deleted)->memberCount = -1;
    g_objGroup[5] = deleted;
    for (int i = 0; i < 6; ++i) g_objVisible[i] = 1;
    group->slotVisible.assign(group->slotVisible.size(), true);
    WorldUpdate(1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g_objVisible[i], 0) << i;
    EXPECT_FALSE(group->slotVisible[size_t(group->SlotOfObject(0))]);
    EXPECT_EQ(g_filteredShown, 1);
    EXPECT_EQ(int(group->objectSlot.size()), 6);  // no member made up
    g_dOptions.showFiltered = true;
    g_camera.viewChanged = 1;
    WorldUpdate(1);
    EXPECT_EQ(g_objVisible[0], 1);
    group->hidden = true;
    g_objFiltered[0] = 0;
    WorldUpdate(1);
    EXPECT_EQ(g_objVisible[0], 0);
}

TEST_F(WorldFrame, AMoveEndingThisFrameShowsItsLastPointThenItsCell)
{
    const uint32_t now = 100000;
    g_tickNow = now;
    const Vec3f last(40, 50, 0);
    const auto startMove = [&](int obj, int frame, uint32_t elapsed) {
        g_objAnimPath[obj].assign(10, Vec3f(-40, -50, 0));
        g_objAnimPath[obj].back() = last;
        g_objAnimFrame[obj] = frame;
        g_objAnimEnd[obj] = 10;
        g_objAnimStart[obj] = now - elapsed;
    };
    // Trails behind the three moves; an ending move lets its trail go.
    for (int obj : {0, 1, 2}) {
        AnimTrail t;
        t.object = obj;
        t.active = true;
        g_trails->push_back(t);
        g_trailObjects->append(obj);
    }
    *g_trailCount = 3;
    const auto trailing = [] { return *g_trailObjects; };
    const float duration = g_dOptions.objectAnimDuration;
    startMove(0, 9, uint32_t(duration) + 5);  // ends now
    startMove(1, 2, uint32_t(duration / 2));  // half way
    WorldUpdate(1);
    const Vec3f offset(group->cellWidth / 2, group->cellHeight / 2, g_camera.depthUnitFine);
    EXPECT_EQ(g_objPos[0], last + offset);
    EXPECT_EQ(g_objAnimating[0], 0);
    EXPECT_EQ(g_objAnimFrame[0], 10);
    EXPECT_EQ(g_objAnimating[1], 1);
    EXPECT_EQ(g_objAnimFrame[1], 5);
    EXPECT_EQ(g_objPos[1], Vec3f(-40, -50, 0) + offset);
    EXPECT_TRUE(g_needRedraw);
    EXPECT_EQ(trailing(), (QList<int>{1, 2}));
    EXPECT_FALSE((*g_trails)[0].active);
    EXPECT_EQ(*g_trailCount, 2);
    WorldUpdate(1);
    EXPECT_FLOAT_EQ(g_objPos[0].x, Centre(0).x);
    EXPECT_FLOAT_EQ(g_objPos[0].y, Centre(0).y);

    // A duration of 0 from the preferences ends every move at once.
    g_dOptions.objectAnimDuration = 0;
    startMove(2, 0, 0);
    g_objAnimFrame[1] = g_objAnimEnd[1];
    WorldUpdate(1);
    EXPECT_EQ(g_objPos[2], last + offset);
    EXPECT_EQ(g_objAnimating[2], 0);
    EXPECT_EQ(g_objAnimFrame[2], 10);
    EXPECT_EQ(trailing(), QList<int>{1});
    EXPECT_EQ(*g_trailCount, 1);
    WorldUpdate(1);
    EXPECT_FALSE(g_needRedraw);
}

TEST_F(WorldFrame, TheDraggedObjectHangsBeforeTheEyeAndIsAlwaysVisible)
{
    g_dragObject = 3;
    g_objDeleted[3] = 1;  // even so
    struct Case {
        float height;
        float z, k;  // drop height and share of the eye-to-mouse line
    };
    const Case cases[] = {{100, 60, 0.4f}, {41, 1, 40.0f / 41}, {30, 1, 29.0f / 30}, {5, 1, 0.8f}};
    for (const Case& c : cases) {
        Look(Vec3f(7, 3, 0), c.height);
        g_mouse.x = 50;
        g_mouse.y = 250;
        WorldUpdate(1);
        EXPECT_EQ(g_objVisible[3], 1);
        const Vec3f& e = g_camera.eye;
        EXPECT_FLOAT_EQ(g_dropPoint.z, c.z) << c.height;
        EXPECT_NEAR(g_dropPoint.x, e.x + (g_mouseWorld.x - e.x) * c.k, 1e-3) << c.height;
        EXPECT_NEAR(g_dropPoint.y, e.y + (g_mouseWorld.y - e.y) * c.k, 1e-3) << c.height;
        EXPECT_EQ(g_objPos[3], g_dropPoint);
    }
}

TEST_F(WorldFrame, FastModeShowsACircleAroundTheMouse)
{
    g_opt.fastMode = true;
    struct Case {
        float dx, dy;
        int visible;
    } cases[] = {{22, 0, 1}, {23, 0, 0}, {0, -22, 1}, {15.5f, 15.5f, 1}, {16, 16, 0}};
    for (const Case& c : cases) {
        Look(Centre(0) + Vec3f(c.dx, c.dy, 0), 200);
        g_camera.viewChanged = 0;  // every frame, camera change or not
        WorldUpdate(1);
        EXPECT_EQ(g_objVisible[0], c.visible) << c.dx << " " << c.dy;
    }
}

TEST_F(WorldFrame, ThePropertyColumnsLiftObjectsAndKeepThoseWhoseCellShows)
{
    g_dOptions.coloredToggle = false;
    g_colored3DSlot = 0;
    g_sceneBounds = Box3f(-1000, -1000, 0, 1000, 1000, 0);
    g_sceneBoundsValid = true;
    for (int i = 0; i < 6; ++i) g_objPropLevel[i] = 1;
    // The cell of object 0 near the left edge of the view at z = 0: at the
    // lifted height (half the distance) the narrower frustum misses it.
    const float halfWidth = 100 * std::tan(22.5f * float(M_PI) / 180) * 400 / 300;
    Look(Centre(0) + Vec3f(halfWidth * 0.9f, 0, 0), 100);
    WorldUpdate(1);
    EXPECT_FLOAT_EQ(g_objPos[0].z, group->ObjectBox(0).minZ + g_camera.depthUnitFine + 50);
    EXPECT_EQ(g_objVisible[0], 1);
    EXPECT_FALSE(BoxInFrustum(g_objPos[0].x, g_objPos[0].y, g_objPos[0].z, 4, 4, 0.1f));
    // Without the columns the same object at z = 0 is plainly visible, and
    // toggled off the lift is gone.
    g_dOptions.coloredToggle = true;
    g_camera.viewChanged = 1;
    WorldUpdate(1);
    EXPECT_FLOAT_EQ(g_objPos[0].z, group->ObjectBox(0).minZ + g_camera.depthUnitFine);
    g_colored3DSlot = -1;
}

TEST_F(WorldFrame, OnlyTheActiveViewDragsLassosHoversAndPicks)
{
    const Vec3f before = group->position;
    ASSERT_EQ(ClustDragStart(group->id), 1);
    Look(Centre(0) + Vec3f(30, 0, 0), 200);
    // Grabbed, it stays until the press has become a drag.
    WorldUpdate(1);
    EXPECT_EQ(group->position, before);
    g_leftDragBegun = 1;
    WorldUpdate(0);
    EXPECT_EQ(group->position, before);
    WorldUpdate(1);
    EXPECT_NE(group->position, before);
    group->DragEnd(false, false);
    ClustDrag = -1;
    g_leftDragBegun = 0;

    std::vector<WorldPass> passes = WorldPassesDefault();
    ASSERT_EQ(passes.size(), 32u);
    QStringList activeOnly;
    for (const WorldPass& p : passes)
        if (p.on(1) && !p.on(0)) activeOnly << p.name;
    EXPECT_EQ(activeOnly, (QStringList{"lasso", "hover zoom", "picking"}));
}
