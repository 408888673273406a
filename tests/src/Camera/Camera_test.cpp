// The camera: framing, flights, the homothety, the wheel, drag-pan and
// fling, held keys, fits, the light, and bad input that must leave the
// camera finite.  g_tickNow is set by hand; the fling's fresh tick comes
// from a test clock.
#include <cmath>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

#include "Cluster/ClusterPlacement.h"
#include "src/Camera/CameraFixture.h"
#include "src/Cluster/ClusterFixture.h"
#include "support/TreeProbe.h"

using namespace cameratest;
using namespace clustertest;

namespace {

// The fling reads its fresh tick from g_cameraClock, which SetUp points at TestClock, so the fling
// tests move s_clockNow together with g_tickNow.
uint32_t s_clockNow = 0;
uint32_t TestClock() { return s_clockNow; }

// m_saved is a member, so it is built before SetUp runs and restores the pre-test globals after
// TearDown. SetUp places a camera 200 above the origin looking straight down on a 400 x 300
// viewport, with no selection, no velocity, a molecule zoom of 1 and the clock at 1000.
class Camera : public clustertest::Test {
protected:
    void SetUp() override
    {
        clustertest::Test::SetUp();
        Start(4);
        g_dOptions = DOptions();
        g_camVelX = g_camVelY = 0;
        g_molZoom = 1;
        g_cameraClock = TestClock;
        g_tickNow = 1000;
        s_clockNow = 1000;
        CameraClearPressPoint();
        g_mouse = MouseState();
        ObjSelect = BoxSelected = -1;
        g_currentObject = -1;
        TopDown(0, 0, 200);
    }
    void TearDown() override
    {
        // Bounds are invalidated before the base TearDown, so no bounds computed from this test's
        // groups outlive it.
        ClusterInvalidateBounds();
        clustertest::Test::TearDown();
    }

    // A regular group whose frame box is w x h with its top-right corner at pos.
    ClusterClass* Framed(float w, float h, const Vec3f& pos, bool hidden = false)
    {
        // The content box spans (-w, -h) to (0, 0) relative to pos, and the label, handle and
        // title boxes are emptied so only that box counts. For pos (30, 40) and 100 x 50, x runs
        // from -70 to 30 and y from -10 to 40, centred at (-20, 15). Bounds are invalidated
        // because the box and position changed.
        ClusterClass* g = NewGroup(false, QString("G%1").arg(g_clusterCount));
        g->contentBox = g->slotArea = Box3f(-w, -h, 0, 0, 0, 0);
        g->labelBox = g->handleBox = g->titleBox = Box3f();
        g->position = pos;
        g->hidden = hidden;
        ClusterInvalidateBounds();
        return g;
    }

    // One update with the wheel turned by notches.
    void Wheel(float notches)
    {
        // fresh marks the wheel value as a new event for this single update.
        g_mouse.wheel = notches;
        g_mouse.fresh = 1;
        CameraUpdate2D(g_mouse);
    }

    SavedSceneState m_saved;
};

// Membership is recorded on both sides: in the group, and in each object's g_objGroup entry.
void Fill(ClusterClass* g, const std::vector<int>& objects)
{
    g->AddObjects(objects);
    for (int obj : objects) g_objGroup[obj] = g->id;
}

}  // namespace

// With aspect 1, the expected distance is 1.2 × the larger side ÷ (2 tan 22.5°). A side of 100
// gives 144.853 and a side of 80 gives 115.882. An empty box falls to 20.
TEST_F(Camera, ZoomOnClusterFramesTheGroupBox)
{
    struct Case {
        float w, h, distance;
    } const cases[] = {{100, 50, 144.853f}, {40, 80, 115.882f}, {0, 0, 20}};
    g_camera.aspect = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        ClusterClass* g = Framed(c.w, c.h, Vec3f(30, 40, 0));
        TreeProbe tree;
        tree.Open();
        ZoomOnCluster(g->id, false);
        EXPECT_NEAR(g_camera.eye.z, c.distance, 1e-3);
        EXPECT_NEAR(g_camera.distance, c.distance, 1e-3);
        EXPECT_TRUE(Vec3AlmostEqual(g_camera.center, Vec3f(30 - c.w / 2, 40 - c.h / 2, 0)));
        EXPECT_EQ(tree.Framed(), std::vector<int>{g->id}) << "the tree's row follows";
    }
    // Ids past the last group, or negative ones, must leave the camera exactly as it was, whether
    // the zoom is animated or not.
    const CameraState before = g_camera;
    ZoomOnCluster(g_clusterCount, false);
    ZoomOnCluster(-1, true);
    EXPECT_FALSE(g_camera.Differs(before));
}

TEST_F(Camera, AnimatedZoomWithAnEmptySceneFliesWithoutTheArc)
{
    // The only group is hidden: the scene box is empty.
    ClusterClass* g = Framed(100, 50, Vec3f(0, 0, 0), true);
    g_camera.aspect = 1;
    ZoomOnCluster(g->id, true);
    // The flight path holds 41 points, 0 through 40. An empty scene box must not put NaN into any
    // of them.
    for (int i = 0; i <= 40; ++i) ASSERT_TRUE(Finite(g_flightPath[i])) << i;
    // The hidden box spans -100..0 by -50..0, so the flight ends over its centre (-50, -25), at
    // the height a 100-wide box needs.
    EXPECT_NEAR(g_flightPath[40].x, -50, 1e-3);
    EXPECT_NEAR(g_flightPath[40].y, -25, 1e-3);
    EXPECT_NEAR(g_flightPath[40].z, 144.853f, 1e-3);
    // 250 ms is enough to finish a flight here (see the flight test below), so the camera should
    // sit at the final distance.
    g_tickNow += 250;
    CameraUpdate2D(g_mouse);
    EXPECT_TRUE(CameraFinite(g_camera));
    EXPECT_NEAR(g_camera.distance, 144.853f, 1e-2);
}

TEST_F(Camera, AnimatedZoomRisesTowardTheOverviewMidway)
{
    Framed(1000, 1000, Vec3f(0, 0, 0));
    ClusterClass* g = Framed(10, 10, Vec3f(500, 500, 0));
    ZoomOnCluster(g->id, true);
    float highest = 0;
    for (const Vec3f& p : g_flightPath) highest = std::max(highest, p.z);
    // Midway the path climbs above the overview height of the 1000-unit group before descending to
    // the small one. 14.485 is the 10-unit side × 1.44853, and the path starts at the current
    // height of 200.
    EXPECT_GT(highest, 1000);  // the overview of the whole scene
    EXPECT_NEAR(g_flightPath[40].z, 14.485f, 1e-3);
    EXPECT_NEAR(g_flightPath[0].z, 200, 1e-3);
}

TEST_F(Camera, ScaleRefusesTheFarPlaneAndScalesAboutTheOrigin)
{
    g_camera.center = Vec3f(10, -20, 0);
    CameraSetEye(Vec3f(3, 4, 200));
    const CameraState before = g_camera;
    // Both a factor of 50 (which would take the eye to z = 10000) and NaN are refused, and a
    // refused call changes nothing.
    EXPECT_FALSE(CameraScale(50));
    EXPECT_FALSE(CameraScale(NAN));
    EXPECT_FALSE(g_camera.Differs(before));

    bool accepted = false;
    const QString out = CapturedStdout([&] { accepted = CameraScale(1.1f); });
    EXPECT_TRUE(accepted);
    // Scaling is about the world origin, not the look-at point: eye (3, 4, 200) × 1.1 gives (3.3,
    // 4.4, 220), and the centre (10, -20) becomes (11, -22). The new position is printed with two
    // decimals.
    EXPECT_TRUE(Vec3AlmostEqual(g_camera.eye, Vec3f(3.3f, 4.4f, 220)));
    EXPECT_TRUE(Vec3AlmostEqual(g_camera.targetEye, g_camera.eye));
    EXPECT_TRUE(Vec3AlmostEqual(g_camera.center, Vec3f(11, -22, 0)));
    EXPECT_EQ(out, "eye 3.30 4.40 220.00 center 11.00 -22.00\n");
}

TEST_F(Camera, FlightEaseAndATwoDimensionalFlight)
{
    // The ease table's x rises strictly from 0 to 1 over 41 entries; y ends at 1; z peaks at 1 at
    // the midpoint, entry 20.
    EXPECT_NEAR(g_flightEase[0].x, 0, 1e-6);
    EXPECT_NEAR(g_flightEase[40].x, 1, 1e-6);
    EXPECT_NEAR(g_flightEase[40].y, 1, 1e-6);
    EXPECT_NEAR(g_flightEase[20].z, 1, 1e-6);
    for (int i = 1; i <= 40; ++i) EXPECT_GT(g_flightEase[i].x, g_flightEase[i - 1].x);

    const Vec3f target(50, -30, 120);
    CameraFlyTo(target, false);
    EXPECT_EQ(g_camera.animStep, 0);
    g_tickNow += 125;  // half of a quarter of animDuration
    CameraUpdate2D(g_mouse);
    // animStep 21 means the eye sits on path point 20. After the second 125 ms, step 41 is one
    // past the last point and the flight has landed.
    EXPECT_EQ(g_camera.animStep, 21);
    EXPECT_TRUE(Vec3AlmostEqual(g_camera.eye, g_flightPath[20]));
    g_tickNow += 125;
    CameraUpdate2D(g_mouse);
    EXPECT_EQ(g_camera.animStep, 41);
    EXPECT_TRUE(Vec3AlmostEqual(g_camera.eye, target));
    EXPECT_TRUE(Vec3AlmostEqual(g_camera.center, Vec3f(50, -30, 0)));

    // With no duration the flight jumps to its end.
    g_dOptions.animDuration = 0;
    CameraFlyTo(Vec3f(0, 0, 80), false);
    CameraUpdate2D(g_mouse);
    EXPECT_TRUE(Vec3AlmostEqual(g_camera.eye, Vec3f(0, 0, 80)));
    EXPECT_TRUE(CameraFinite(g_camera));
}

TEST_F(Camera, ProjectionIsStoredOnlyWhenItChanges)
{
    g_camera.viewChanged = 0;
    // Returns true when the projection is unchanged and leaves viewChanged alone. A wider viewport
    // returns false, raises viewChanged and recomputes the aspect as 800/300.
    EXPECT_TRUE(CameraSetProjection());
    EXPECT_EQ(g_camera.viewChanged, 0);
    g_viewport[2] = 800;
    EXPECT_FALSE(CameraSetProjection());
    EXPECT_EQ(g_camera.viewChanged, 1);
    EXPECT_FLOAT_EQ(g_camera.aspect, 800.0f / 300);

    // A collapsed view keeps a finite projection.
    g_viewport[3] = 0;
    CameraSetProjection();
    EXPECT_TRUE(CameraFinite(g_camera));
    g_camera.perspective = 0;
    CameraSetProjection();
    EXPECT_TRUE(CameraFinite(g_camera));
}

TEST_F(Camera, WheelZoomsTowardTheMouseAndKeepsItsLimits)
{
    // With zoom-to-mouse on, the world point under (330, 80) must stay put while zooming in.
    g_dOptions.zoomToMouse = true;
    const Vec3f before = WorldAt(330, 80);
    Wheel(2);
    EXPECT_LT(g_camera.distance, 200);
    const Vec3f after = WorldAt(330, 80);
    EXPECT_NEAR(after.x, before.x, 1e-3);
    EXPECT_NEAR(after.y, before.y, 1e-3);

    // Zooming out leaves the look-at point alone.
    const Vec3f centre = g_camera.center;
    Wheel(-2);
    EXPECT_TRUE(Vec3AlmostEqual(g_camera.center, centre));

    // The limits: the distance stops at 11 going in and at 10000 going out. With Alt held, the
    // wheel changes g_molZoom instead, flooring at 0.1. In orthographic mode it is the half size
    // that moves, between 0.1 and 100.
    for (int i = 0; i < 20; ++i) Wheel(6);
    EXPECT_FLOAT_EQ(g_camera.distance, 11);
    Wheel(-10000);
    EXPECT_FLOAT_EQ(g_camera.distance, 10000);
    EXPECT_TRUE(CameraFinite(g_camera));
    g_mouse.alt = 1;
    Wheel(-50);
    EXPECT_FLOAT_EQ(g_molZoom, 0.1f);
    g_mouse.alt = 0;

    g_camera.perspective = 0;
    Wheel(1000);
    EXPECT_FLOAT_EQ(g_camera.orthoHalfSize, 100);
    Wheel(-20);
    EXPECT_FLOAT_EQ(g_camera.orthoHalfSize, 0.1f);
}

TEST_F(Camera, FastDownwardWheelOverAnObjectKeepsItsScalePositive)
{
    // Shift and Alt over the selected object (ObjSelect) scale that object instead of moving the
    // camera. x and z must stay equal, keeping the scale uniform.
    ObjSelect = 2;
    g_objScale[2] = Vec3f(2, 2, 2);
    g_mouse.shift = g_mouse.alt = 1;
    for (float notches : {-3.0f, -8.0f, -40.0f}) {
        Wheel(notches);
        EXPECT_GT(g_objScale[2].x, 0);
        EXPECT_TRUE(std::isfinite(g_objScale[2].x));
        EXPECT_EQ(g_objScale[2].x, g_objScale[2].z);
    }
    // Each step takes at most a tenth: 2 x 0.4 x 0.1 x 0.1.
    EXPECT_NEAR(g_objScale[2].x, 0.008f, 1e-6);
    // Five notches up double the shrunken scale, from 0.008 to 0.016.
    Wheel(5);
    EXPECT_NEAR(g_objScale[2].x, 0.016f, 1e-6);
    EXPECT_TRUE(CameraFinite(g_camera));
}

TEST_F(Camera, WheelDuringAFlightEndsItAtItsDestination)
{
    CameraFlyTo(Vec3f(50, 60, 100), false);
    g_dOptions.zoomToMouse = false;
    Wheel(1);
    // Step 50, past the path's last index 40, marks the flight as ended. The look-at point is then
    // the flight's destination before the wheel's zoom applies.
    EXPECT_EQ(g_camera.animStep, 50);
    EXPECT_TRUE(Vec3AlmostEqual(g_camera.center, Vec3f(50, 60, 0)));
    EXPECT_NEAR(g_camera.eye.z, 80, 1e-3);  // a tenth of the distance before the step
}

TEST_F(Camera, DragPanKeepsTheGrabbedPointUnderTheCursor)
{
    g_mouse.rightDown = 1;
    g_mouse.fresh = 1;
    const Vec3f grabbed = WorldAt(200, 150);
    const int path[][2] = {{200, 150}, {215, 140}, {260, 90}, {120, 200}, {121, 201}, {40, 30}};
    for (const auto& p : path) {
        // dy is taken as the old y minus the new, so upward motion on screen, where y decreases,
        // gives a positive dy. The path includes a long jump back and a one-pixel move; the
        // grabbed point must stay under the cursor through both.
        g_mouse.dx = p[0] - g_mouse.x;
        g_mouse.dy = g_mouse.y - p[1];
        g_mouse.x = p[0];
        g_mouse.y = p[1];
        if (!g_mouse.dx && !g_mouse.dy) g_mouse.dx = 1;  // the first event moved too
        CameraUpdate2D(g_mouse);
        const Vec3f under = WorldAt(p[0], p[1]);
        EXPECT_NEAR(under.x, grabbed.x, 1e-3) << p[0];
        EXPECT_NEAR(under.y, grabbed.y, 1e-3) << p[1];
    }
    EXPECT_EQ(g_opt.viewMoving, 1);
}

TEST_F(Camera, FlingRunsWhileItLastsAndStepsAboveTheThreshold)
{
    g_dOptions.animDuration = 200;
    // This update records tick 1000 as the last one; the fling's timing counts from there.
    CameraUpdate2D(g_mouse);  // the last update at tick 1000
    CameraFling(100, 0);
    EXPECT_FLOAT_EQ(g_camera.flingSpeed, 100);
    float x = g_camera.eye.x;
    for (int frame = 1; frame < 20; ++frame) {
        // Frames 10 ms apart stay within the 200 ms duration. Each keeps the fling alive with
        // animStep 45 and carries the eye further along +x.
        g_tickNow = s_clockNow = 1000 + 10 * uint32_t(frame);
        CameraUpdate2D(g_mouse);
        ASSERT_GT(g_camera.flingSpeed, 0) << frame;
        EXPECT_EQ(g_camera.animStep, 45);
        EXPECT_GT(g_camera.eye.x, x);  // the way the drag threw it
        x = g_camera.eye.x;
    }
    // At 1000 + 200 the fling ends: the speed becomes -1 and this last update does not move the
    // eye.
    g_tickNow = s_clockNow = 1200;  // animDuration reached
    CameraUpdate2D(g_mouse);
    EXPECT_EQ(g_camera.flingSpeed, -1);
    EXPECT_EQ(g_camera.eye.x, x);

    // A throw too weak to step a hundredth ends at its first update.
    CameraFling(0, 1);
    g_tickNow = s_clockNow = 1210;
    const float y = g_camera.eye.y;
    CameraUpdate2D(g_mouse);
    EXPECT_EQ(g_camera.flingSpeed, -1);
    EXPECT_EQ(g_camera.eye.y, y);

    // An update in the fling's own millisecond keeps it for the next frame.
    CameraFling(-50, 0);
    CameraUpdate2D(g_mouse);
    EXPECT_GT(g_camera.flingSpeed, 0);
    EXPECT_TRUE(CameraFinite(g_camera));

    // No duration: it ends at once.
    g_dOptions.animDuration = 0;
    g_tickNow = s_clockNow = 1220;
    CameraUpdate2D(g_mouse);
    EXPECT_EQ(g_camera.flingSpeed, -1);
    EXPECT_TRUE(CameraFinite(g_camera));
}

// perspectiveEffect lets the look-at point lead the eye by the velocity. Sixty forward steps
// saturate the velocity at 50 and move the eye 200, which is 60 steps of a sixtieth of the
// distance. Each decay call takes one off, so 20 calls give 30 and 40 more reach 0.
TEST_F(Camera, HeldKeysSaturateAndDecay)
{
    g_dOptions.perspectiveEffect = true;
    for (int i = 0; i < 60; ++i) CameraStepForward();
    EXPECT_EQ(g_camVelY, 50);
    EXPECT_FLOAT_EQ(g_camera.center.y, g_camera.eye.y + 50);
    EXPECT_NEAR(g_camera.eye.y, 60 * 200.0f / 60, 1e-3);
    for (int i = 0; i < 20; ++i) CameraDecayVelY();
    EXPECT_EQ(g_camVelY, 30);
    EXPECT_FLOAT_EQ(g_camera.center.y, g_camera.eye.y + 30);
    for (int i = 0; i < 40; ++i) CameraDecayVelY();
    EXPECT_EQ(g_camVelY, 0);
    EXPECT_FLOAT_EQ(g_camera.center.y, g_camera.eye.y);

    for (int i = 0; i < 70; ++i) CameraStepLeft();
    EXPECT_EQ(g_camVelX, -50);
    g_dOptions.perspectiveEffect = false;
    // With the effect off, recentring puts the look-at point straight back under the eye.
    CameraRecenter();
    EXPECT_FLOAT_EQ(g_camera.center.x, g_camera.eye.x);
}

TEST_F(Camera, FitsClampTheHeightAndClearTheRequest)
{
    // No visible group: the look-at point (0, 0) at height 9999.
    g_camera.fitRequest = 1;
    // With no visible group, the look-at point stays at (0, 0) and the height is clamped at 9999.
    // The fit clears fitRequest and sets fittedToAll.
    CameraFitView(true, true);
    EXPECT_TRUE(Vec3AlmostEqual(g_camera.eye, Vec3f(0, 0, 9999)));
    EXPECT_TRUE(Vec3AlmostEqual(g_camera.center, Vec3f(0, 0, 0)));
    EXPECT_EQ(g_camera.fitRequest, 0);
    EXPECT_EQ(g_dOptions.fittedToAll, 1);

    Framed(100000, 10, Vec3f(0, 0, 0));
    CameraFitView(true, true);
    EXPECT_FLOAT_EQ(g_camera.eye.z, 9999);

    // Zero extent seen with no field of view: not a number.
    ClusterDeleteAll();
    // The count is reset so that new groups and their names start again from 0.
    g_clusterCount = 0;
    Framed(0, 0, Vec3f(5, 5, 0));
    // With no field of view, a zero extent gives no finite height; the clamp still yields 9999.
    g_camera.fov = 0;
    CameraFitView(true, true);
    EXPECT_FLOAT_EQ(g_camera.eye.z, 9999);
    g_camera.fov = 45;

    // The current object: its cell centre at height 20, by a flight.
    ClusterClass* g = NewGroup(false, "Cells");
    Fill(g, {0, 1});
    g->Relayout(Vec3f(100, 50, 0));
    g_currentObject = 1;
    // fitRequest -1 with a current object flies to 20 above its cell's centre. It also records the
    // object's group in g_curObjGroup and sets focusbox, and the fit is no longer counted as
    // fitted to all.
    g_camera.fitRequest = -1;
    CameraFitView(false, false);
    EXPECT_EQ(g_camera.fitRequest, 0);
    EXPECT_EQ(g_dOptions.fittedToAll, 0);
    const Box3f cell = g->ObjectBox(1);
    EXPECT_TRUE(Vec3AlmostEqual(g_flightPath[40], Vec3f(cell.CentreX(), (cell.minY + cell.maxY) / 2, 20)));
    EXPECT_EQ(g_curObjGroup, g->id);
    EXPECT_EQ(focusbox, 1);

    // Neither: 20 above the look-at point, or above the mouse with zoom-to-mouse.
    g_currentObject = -1;
    g_mouseInView = true;
    g_mouseWorld = Vec3f(7, 8, 0);
    CameraFitView(false, true);
    EXPECT_TRUE(Vec3AlmostEqual(g_camera.eye, Vec3f(7, 8, 20)));
}

TEST_F(Camera, GoingToAnObjectFliesAboveItsCellAtTheSameHeight)
{
    ClusterClass* g = NewGroup(false, "Cells");
    Fill(g, {0, 1, 2});
    g->Relayout(Vec3f(-40, 30, 0));
    // Going to an object keeps the current height of 200 and sets focusbox to the object. Centring
    // on it instead drops the camera to 20.
    CameraGoToObject(2, true);
    const Box3f cell = g->ObjectBox(2);
    EXPECT_TRUE(Vec3AlmostEqual(g_camera.eye, Vec3f(cell.CentreX(), (cell.minY + cell.maxY) / 2, 200)));
    EXPECT_EQ(focusbox, 2);
    CameraCenterOnObject(0);
    EXPECT_FLOAT_EQ(g_camera.eye.z, 20);
    EXPECT_EQ(g_dOptions.fittedToAll, 0);
    const CameraState before = g_camera;
    // Object 3 was never added to a group, and -1 is no object; neither may move the camera.
    CameraGoToObject(3, true);  // no group
    CameraCenterOnObject(-1);
    EXPECT_FALSE(g_camera.Differs(before));
}

TEST_F(Camera, MouseToWorldAndTheScreenBox)
{
    TopDown(12, -7, 150);
    // The viewport centre maps to the look-at point and also updates g_mouseWorld. The screen box
    // comes back as ordered corners centred on (12, -7).
    const Vec3f centre = WorldAt(200, 150);
    EXPECT_NEAR(centre.x, 12, 1e-3);
    EXPECT_NEAR(centre.y, -7, 1e-3);
    EXPECT_NEAR(g_mouseWorld.x, 12, 1e-3);
    Vec3f a, b;
    CameraScreenBoxToWorld(0, a, b);
    EXPECT_NEAR((a.x + b.x) / 2, 12, 1e-3);
    EXPECT_NEAR((a.y + b.y) / 2, -7, 1e-3);
    EXPECT_LT(a.x, b.x);
    EXPECT_LT(a.y, b.y);
}

TEST_F(Camera, DiffersToleratesRoundingOnly)
{
    CameraState a = g_camera, b = g_camera;
    // A change of one part in ten million counts as rounding. A full unit, a different animStep or
    // a rotation all count as a difference, and so does a 0.001 change in a vector component.
    b.eye.z *= 1 + 1e-7f;
    EXPECT_FALSE(b.Differs(a));
    b.eye.z = 201;
    EXPECT_TRUE(b.Differs(a));
    b = a;
    b.animStep = 3;
    EXPECT_TRUE(b.Differs(a));
    b = a;
    b.rotation.Rotate(1, Vec3f(0, 0, 1));
    EXPECT_TRUE(b.Differs(a));
    EXPECT_TRUE(Vec3f(1, 2, 3).Differs(Vec3f(1, 2, 3.001f)));
    EXPECT_FALSE(Vec3f(0, 0, 0).Differs(Vec3f(0, 0, 0)));
}

TEST_F(Camera, ThreeDimensionalUpdateTurnsAndSteps)
{
    g_camera.targetCenter = g_camera.center;
    g_mouse.leftDown = 1;
    g_mouse.dx = 450;  // 90 degrees about up
    // The eye stays at (0, 0, 200) at the same distance; only its orientation turns, so the right
    // vector ends up along z.
    EXPECT_TRUE(CameraUpdate3D(g_mouse, false));
    EXPECT_TRUE(Vec3AlmostEqual(g_camera.eye, Vec3f(0, 0, 200)));
    EXPECT_NEAR(g_camera.right.z, 1, 1e-5);
    EXPECT_NEAR(g_camera.distance, 200, 1e-3);
    g_mouse = MouseState();
    g_mouse.wheel = 5;
    CameraUpdate3D(g_mouse, false);
    // The wheel in 3D sets the speed (5 notches give 30) and is consumed: the mouse's wheel is
    // cleared. A flight started afterwards advances one step per update.
    EXPECT_FLOAT_EQ(g_camera.speed, 30);
    EXPECT_EQ(g_mouse.wheel, 0);
    CameraFlyTo(Vec3f(10, 10, 50), false);
    CameraUpdate3D(g_mouse, false);
    EXPECT_EQ(g_camera.animStep, 1);
}

TEST_F(Camera, TheLightFollowsTheMouse)
{
    CameraStartValues();
    g_lightCamera.center = Vec3f(0, 0, 0);
    g_lightCamera.targetEye = Vec3f(0, 0, 100);
    LightApplyView();
    // LightApplyView places the light at its target eye, here 100 above the origin.
    EXPECT_FLOAT_EQ(g_lightPosition[2], 100);
    // A right drag in perspective moves the eye along its line to the centre.
    g_mouse.leftDown = g_mouse.rightDown = 1;
    g_mouse.dy = 10;
    LightUpdate(g_mouse);
    EXPECT_NEAR(g_lightCamera.targetEye.z, 90, 1e-4);
    EXPECT_TRUE(Finite(g_lightCamera.eye));
    // Orthographic right drags change the half size within its limits.
    g_lightCamera.perspective = 0;
    g_mouse.leftDown = 0;
    g_mouse.dy = 100000;
    LightUpdate(g_mouse);
    // A huge orthographic drag stops at the upper limit of 100 for the half size.
    EXPECT_FLOAT_EQ(g_lightCamera.orthoHalfSize, 100);
}
