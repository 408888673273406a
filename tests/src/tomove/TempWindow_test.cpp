// The temporary window without GL: adding, toggling, removing, stepping to
// the ends, scrolling, popping under the mouse, drags, flings and entries
// beside the viewport.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Cluster/ClusterPlacement.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "Preferences/Options.h"
#include "opengl/PortDrawing.h"
#include "platform/Platform.h"
#include "tomove/PortClass.h"
#include "tomove/TempWindow.h"

namespace {

// The time FakeClock reports. The drag test sets it before TmpWindowDragStart and adds each case's
// duration before TmpWindowDragEnd, so the strip sees an exact elapsed time.
uint32_t s_clock = 0;
uint32_t FakeClock() { return s_clock; }

// SetUp saves the viewport, display options, tick, port and mouse, and TearDown puts them back.
// Each test starts from a 400 by 300 viewport, default options with animation off, tick 5000 and
// an empty strip.
class TempWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::copy(g_viewport, g_viewport + 4, m_viewport);
        m_options = g_dOptions;
        m_tick = g_tickNow;
        m_port = g_port;
        m_mouse = g_mouse;
        const int vp[4] = {0, 0, 400, 300};
        std::copy(vp, vp + 4, g_viewport);
        g_dOptions = DOptions();
        g_dOptions.noAnim = true;
        g_tickNow = 5000;
        EaseTableFill();
        // Drags read their time through this hook, so they see s_clock and not the platform tick;
        // TearDown restores PlatformTickCount.
        g_tmpWindowClock = FakeClock;
        t.Clear();
    }
    void TearDown() override
    {
        std::copy(m_viewport, m_viewport + 4, g_viewport);
        g_dOptions = m_options;
        g_tickNow = m_tick;
        g_port = m_port;
        g_mouse = m_mouse;
        g_tmpWindowClock = PlatformTickCount;
        // The drag globals are reset too, so a drag that one test leaves open does not reach the
        // next.
        g_tmpDragActive = false;
        g_tmpDragTick = 0;
        g_tmpDragSpeed = 0;
    }

    std::vector<float> SlotXs() const
    {
        std::vector<float> xs;
        for (const Vec3f& s : t.slotPos) xs.push_back(s.x);
        return xs;
    }
    // The boxes the last frame would have drawn.
    void Place()
    {
        // One box per entry. As the stepping test shows, PlaceEntry fills the box and also moves
        // an animating entry along by the current tick.
        t.screenBoxes.resize(t.entries.size());
        for (size_t i = 0; i < t.entries.size(); ++i) t.PlaceEntry(t.entries[i], t.screenBoxes[i]);
    }

    TemporaryWindow t;
    int m_viewport[4] = {};
    DOptions m_options;
    uint32_t m_tick = 0;
    PortClass* m_port = nullptr;
    MouseState m_mouse;
};

}  // namespace

// The tangent of 22.5 degrees is about 0.4142, so half is 85 × 0.4142 × 4/3 ≈ 46.94 units on
// either side of the centre.
TEST_F(TempWindow, EdgesAreWhatTheViewportShowsOnTheStripPlane)
{
    // 85 units from the eye, a 45 degree field of view and aspect 4:3.
    const float half = 85 * std::tan(22.5f * float(M_PI) / 180) * 4 / 3;
    EXPECT_NEAR(t.rightEdge, half, 1e-3);
    EXPECT_NEAR(t.leftEdge, -half, 1e-3);
}

TEST_F(TempWindow, AddingTogglingAndRemovingKeepCursorAndSlots)
{
    // An object below 0 is ignored. The first real entry sits at (0, -30, -30) with the cursor on
    // it, and its box[3] is half a cell width.
    t.Add(-1);
    EXPECT_EQ(t.count, 0);
    t.Add(7);
    ASSERT_EQ(t.count, 1);
    EXPECT_EQ(t.entries[0].pos, Vec3f(0, -30, -30));
    EXPECT_EQ(t.cursor, 0);
    EXPECT_EQ(t.entries[0].box[3], g_cellWidth / 2);

    t.Add(9);  // right of the cursor, scrolled to the centre
    ASSERT_EQ(t.count, 2);
    EXPECT_EQ(SlotXs(), (std::vector<float>{-g_cellWidth, 0}));
    EXPECT_EQ(t.entries[1].object, 9);
    EXPECT_EQ(t.entries[1].pos.x, 0);
    EXPECT_EQ(t.entries[0].pos.x, -g_cellWidth);
    EXPECT_EQ(t.cursor, 1);
    EXPECT_EQ(t.entryOf.at(9), 1);

    t.Add(9);  // a second add removes
    EXPECT_EQ(t.count, 1);
    EXPECT_EQ(t.entryOf.count(9), 0u);
    t.hovered = 0;
    t.Remove(7);  // the only entry: cleared
    EXPECT_EQ(t.count, 0);
    EXPECT_EQ(t.cursor, -1);
    EXPECT_EQ(t.hovered, -1);
    EXPECT_TRUE(t.slotPos.empty());
    t.Remove(7);  // not in the strip
    EXPECT_EQ(t.count, 0);
}

TEST_F(TempWindow, InsertingAtTheCursorRenumbersTheEntriesAfterIt)
{
    for (int o : {1, 2, 3}) t.Add(o);
    // Scrolling to entry 0 puts the cursor there. The next Add therefore inserts at index 1, and
    // the entries after it move up by one in index, entryOf and slot.
    t.ScrollTo(0);
    ASSERT_EQ(t.cursor, 0);
    t.Add(4);  // lands between 1 and 2
    std::vector<int> order;
    for (const TmpEntry& e : t.entries) order.push_back(e.object);
    EXPECT_EQ(order, (std::vector<int>{1, 4, 2, 3}));
    for (size_t i = 0; i < t.entries.size(); ++i) {
        EXPECT_EQ(t.entries[i].index, int(i));
        EXPECT_EQ(t.entryOf.at(t.entries[i].object), int(i));
        EXPECT_EQ(t.entries[i].pos, t.slotPos[i]);
    }
    EXPECT_EQ(t.slotPos[1].x, 0);  // the new entry at the centre
    for (size_t i = 1; i < t.slotPos.size(); ++i) EXPECT_FLOAT_EQ(t.slotPos[i].x - t.slotPos[i - 1].x, g_cellWidth);
}

TEST_F(TempWindow, SteppingStopsAtTheEdgesAndAnimatesUnlessOff)
{
    for (int o = 0; o < 4; ++o) t.Add(o);
    // A step of 1000 overshoots and is clamped. Forward stops with the first slot on the right
    // edge, and backward stops with the last slot on the left edge, which leaves entry 3 nearest
    // the centre.
    t.Step(+1, 1000);
    EXPECT_FLOAT_EQ(t.slotPos.front().x, t.rightEdge);
    t.Step(-1, 1000);
    EXPECT_FLOAT_EQ(t.slotPos.back().x, t.leftEdge);
    for (size_t i = 0; i < t.entries.size(); ++i) EXPECT_EQ(t.entries[i].pos, t.slotPos[i]);
    // The cursor is the entry nearest the centre.
    EXPECT_EQ(t.cursor, 3);

    g_dOptions.noAnim = false;
    const Vec3f before = t.entries[0].pos;
    // With animation on, Step moves only the target. pos keeps its old value until PlaceEntry
    // eases it towards animTo by the elapsed tick.
    t.Step(+1, 1);
    EXPECT_TRUE(t.entries[0].animating);
    EXPECT_EQ(t.entries[0].pos, before);
    EXPECT_EQ(t.entries[0].animTo, t.slotPos[0]);
    // Half way the eased position lies between; past the duration it is there.
    TmpBox box{};
    g_tickNow += uint32_t(g_dOptions.animDuration / 4);
    t.PlaceEntry(t.entries[0], box);
    EXPECT_GT(t.entries[0].pos.x, before.x);
    EXPECT_LT(t.entries[0].pos.x, t.slotPos[0].x);
    g_tickNow += uint32_t(g_dOptions.animDuration);
    t.PlaceEntry(t.entries[0], box);
    EXPECT_FALSE(t.entries[0].animating);
    EXPECT_EQ(t.entries[0].pos, t.slotPos[0]);

    // A duration of 0 from the preferences: moves end at once.
    g_dOptions.animDuration = 0;
    t.Step(-1, 1);
    EXPECT_FALSE(t.entries[0].animating);
    EXPECT_EQ(t.entries[0].pos, t.slotPos[0]);
}

TEST_F(TempWindow, AHitPopsTheEntryTowardsTheViewerOnce)
{
    t.Add(5);
    t.Add(6);
    t.Step(+1, 1);  // entry 1 rests at x 10
    ASSERT_FLOAT_EQ(t.entries[1].pos.x, 10);
    g_dOptions.noAnim = false;
    Place();
    const TmpBox& b = t.screenBoxes[1];
    const float cx = (b[0] + b[3]) / 2, cy = (b[1] + b[4]) / 2;
    EXPECT_EQ(t.HitTest(cx, cy), 6);
    EXPECT_EQ(t.hovered, 1);
    EXPECT_TRUE(t.entries[1].popped);
    // The pop gives the entry a target of its own at z 0; a second hit while it is still hovered
    // must leave that target untouched.
    EXPECT_NEAR(t.entries[1].animTo.x, 6.4706f, 1e-4);
    EXPECT_EQ(t.entries[1].animTo.y, -17.5f);
    EXPECT_EQ(t.entries[1].animTo.z, 0);
    const Vec3f target = t.entries[1].animTo;
    EXPECT_EQ(t.HitTest(cx, cy), 6);  // still hovered: no second pop
    EXPECT_EQ(t.entries[1].animTo, target);
    // The box edge is outside (strict), and empty space clears the hover.
    EXPECT_EQ(t.HitTest(b[0], cy), t.screenBoxes[0][3] > b[0] ? 5 : -1);
    EXPECT_EQ(t.HitTest(cx, b[4] + 50), -1);
    EXPECT_EQ(t.hovered, -1);
}

TEST_F(TempWindow, EntriesBesideTheViewportAreCollapsedAndNeverHit)
{
    for (int o = 0; o < 16; ++o) t.Add(o);  // wider than the viewport on both sides
    t.Step(+1, 8);
    Place();
    int right = 0, left = 0;
    std::vector<int> collapsed;
    for (size_t i = 0; i < t.entries.size(); ++i) {
        const TmpBox& b = t.screenBoxes[i];
        // A box whose right side is not past its left side is collapsed. Such boxes are pinned to
        // x 400 on the right or to 0 on the left, and both sides must have some.
        if (b[3] > b[0]) continue;
        right += b[3] == 400;
        left += b[0] == 0;
        collapsed.push_back(t.entries[i].object);
    }
    // A sweep along the strip's row never finds a collapsed entry.
    const float y = (t.screenBoxes[0][1] + t.screenBoxes[0][4]) / 2;
    for (float x = -20; x < 420; x += 0.5f) {
        const int hit = t.HitTest(x, y);
        EXPECT_EQ(std::count(collapsed.begin(), collapsed.end(), hit), 0) << x;
    }
    EXPECT_GT(right, 0);
    EXPECT_GT(left, 0);
}

TEST_F(TempWindow, QuickDragsFlingSlowDragsAndClicksDoNot)
{
    // Each case drags the hovered entry by dx pixels over ms milliseconds. click is what
    // TmpWindowDragEnd returns, and fling is whether the release starts a fling.
    struct Case {
        const char* what;
        uint32_t ms;
        int dx;
        bool click, fling;
    };
    const Case cases[] = {
        {"quick to the right", 200, 60, false, true},
        {"just under 500 ms", 499, 60, false, true},
        {"500 ms", 500, 60, false, false},
        {"no travel", 100, 0, true, false},
        {"no travel in 0 ms", 0, 0, true, false},
        {"below 0.001 px/ms", 100, 0, true, false},
    };
    // A drag with travel under 500 ms flings and one of 500 ms does not; no travel is a click
    // whatever the time.
    for (const Case& c : cases) {
        t.Clear();
        for (int o = 0; o < 3; ++o) t.Add(o);
        t.hovered = 1;
        s_clock = 1000;
        g_mouse.x = 100;
        g_mouse.y = 50;
        // The global drag functions act on g_port's window, so t is swapped into a fresh view for
        // the drag and swapped back afterwards.
        PortClass view(3, 0, 0, 400, 300, nullptr);
        view.tmpWindow->Clear();
        std::swap(*view.tmpWindow, t);
        g_port = &view;
        EXPECT_EQ(TmpWindowDragStart(), 1) << c.what;
        g_mouse.x += c.dx;
        s_clock += c.ms;
        EXPECT_EQ(TmpWindowDragEnd(), c.click) << c.what;
        EXPECT_EQ(view.tmpWindow->flinging, c.fling) << c.what;
        // The recorded drag time is never below 1 ms, so the 0 ms case reads 1.
        EXPECT_EQ(g_tmpDragTick, std::max<uint32_t>(c.ms, 1)) << c.what;
        // The fling speed is travel per millisecond divided by ten, so 60 px in 200 ms gives 0.03.
        if (c.fling) EXPECT_FLOAT_EQ(view.tmpWindow->flingSpeed, float(c.dx) / float(c.ms) / 10) << c.what;
        std::swap(*view.tmpWindow, t);
        g_port = m_port;
    }
}

TEST_F(TempWindow, AFlingSlowsEachFrameAndStopsAtTheStripsEnd)
{
    for (int o = 0; o < 3; ++o) t.Add(o);
    // The adds leave the last slot at the centre. A step 10 ms after the start moves the strip 10
    // × 0.05 = 0.5, so that slot ends at 0.5 and the speed falls to 0.04.
    t.StartFling(0.05f, 100);
    t.FlingStep(110);
    EXPECT_FLOAT_EQ(t.flingSpeed, 0.04f);
    EXPECT_FLOAT_EQ(t.slotPos.back().x, 0.5f);  // 10 ms at 0.05
    int frames = 0;
    while (t.flinging && frames < 100) t.FlingStep(110 + 10 * uint32_t(++frames));
    EXPECT_FALSE(t.flinging);
    EXPECT_LE(frames, 4);

    // A fast fling ends where the first entry would pass the right edge.
    t.StartFling(5.0f, 0);
    frames = 0;
    while (t.flinging && frames < 1000) t.FlingStep(10 * uint32_t(++frames));
    EXPECT_FALSE(t.flinging);
    EXPECT_LE(t.slotPos.front().x, t.rightEdge);
    // The stop lies within one frame's travel at the starting speed, 10 × 5 = 50 units, of the
    // edge.
    EXPECT_GT(t.slotPos.front().x + 10 * t.flingSpeed, t.rightEdge - 10 * 5.0f);
    for (size_t i = 0; i < t.entries.size(); ++i) EXPECT_EQ(t.entries[i].pos, t.slotPos[i]);
}

TEST_F(TempWindow, BadRequestsAreIgnored)
{
    PortClass view(3, 0, 0, 400, 300, nullptr);
    g_port = &view;
    TemporaryWindow& w = *view.tmpWindow;
    // On an empty strip, stepping does nothing, a drag cannot start (-1), a move is ignored and
    // ending the drag reports a click.
    TmpWindowNext();  // empty strip
    TmpWindowPrevious();
    EXPECT_EQ(w.count, 0);
    EXPECT_EQ(TmpWindowDragStart(), -1);
    TmpWindowDragMove();
    EXPECT_TRUE(TmpWindowDragEnd());

    for (int o : {10, 11, 12}) TmpWindowAddObject(o);
    w.hovered = 1;
    EXPECT_EQ(TmpWindowDragStart(), 1);
    // Removing the grabbed entry drops the drag and the hover. The two entries left close up to
    // one cell apart, with the cursor still in range.
    TmpWindowRemove(11);  // the grabbed entry goes
    EXPECT_EQ(w.dragEntry, -1);
    EXPECT_EQ(w.hovered, -1);
    TmpWindowDragMove();
    EXPECT_TRUE(TmpWindowDragEnd());
    ASSERT_EQ(w.count, 2);
    EXPECT_EQ(w.entryOf.at(12), 1);
    EXPECT_FLOAT_EQ(w.slotPos[1].x - w.slotPos[0].x, g_cellWidth);
    EXPECT_GE(w.cursor, 0);
    EXPECT_LT(w.cursor, w.count);
    TmpWindowRemove(10);
    EXPECT_EQ(w.entryOf.at(12), 0);
    EXPECT_EQ(w.cursor, 0);
    TmpWindowNext();
    TmpWindowRemove(12);
    EXPECT_EQ(w.count, 0);
    EXPECT_EQ(w.cursor, -1);
    w.ScrollTo(3);  // no such slot
    EXPECT_EQ(w.cursor, -1);
    TmpWindowClear();
    EXPECT_EQ(w.count, 0);
}
