// The hover zoom's phases with the frame clock set by hand: rising, shown,
// sinking and finished entries, the keys released, the keep-alive on the
// object under the mouse (also across the 32-bit wrap of the tick), a zero
// animation duration; the order the pictures are drawn in, the removal of
// finished entries and where the labels go.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "GLDrawer/GLDrawer.h"
#include "opengl/Overview.h"
#include "src/Camera/CameraFixture.h"

namespace {

class HoverPhases : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_camera.eye = Vec3f(0, 0, 300);
        g_dOptions.animDuration = 1000;
        g_mouse = MouseState();
        g_mouse.alt = g_mouse.control = 1;
        ObjSelect = -1;
        Clear();
    }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        g_hoverObjects.clear();
        g_hoverStates.clear();
        g_hoverTicks.clear();
    }
    static void Entry(int obj, int phase, uint32_t tick)
    {
        g_hoverObjects.push_back(obj);
        g_hoverStates.push_back(phase);
        g_hoverTicks.push_back(tick);
    }
    // One update at the tick: the entry's height over F and whether it finished.
    struct Step {
        float height;
        bool finished;
    };
    Step Update(uint32_t now)
    {
        g_tickNow = now;
        HoverZoomUpdate(m_heights, m_finished);
        EXPECT_EQ(m_heights.size(), g_hoverObjects.size());
        return {m_heights.empty() ? -1 : m_heights[0] / F(), !m_finished.empty()};
    }
    static float F() { return 0.9f * g_camera.eye.z; }

    cameratest::SavedSceneState m_scene;
    std::vector<float> m_heights;
    std::vector<int> m_finished;
};

TEST_F(HoverPhases, APhaseFollowsItsTimeAndGivesTheHeight)
{
    struct Case {
        const char* what;
        int phase;
        uint32_t elapsed;
        bool held;
        int next;
        float height;  // over F
    };
    const Case cases[] = {
        {"fresh at T = 30", 0, 30, true, 2, 0},
        {"rising at T = 62", 2, 62, true, 5, 0.4f},
        {"shown at T = 988", 40, 988, true, 80, 1},
        {"sinking from 80 at T = 1000", 80, 1000, true, 120, 1},
        {"half sunk", 90, 500, true, 100, 0.5f},
        {"keys released at T = 600: 81, then 104 at once", 48, 600, false, 104, 0.95f},
        {"released while rising", 3, 100, false, 84, 0.95f},
        {"released while sinking: measured on", 85, 100, false, 84, 0.75f},
    };
    for (const Case& c : cases) {
        Clear();
        Entry(7, c.phase, 5000);
        g_mouse.alt = g_mouse.control = c.held ? 1 : 0;
        const Step s = Update(5000 + c.elapsed);
        EXPECT_EQ(g_hoverStates[0], c.next) << c.what;
        EXPECT_NEAR(s.height, c.height, 1e-6) << c.what;
        EXPECT_FALSE(s.finished) << c.what;
    }

    // Past 100 an entry is finished: height 0, in the list, phase left alone.
    Clear();
    Entry(7, 1, 5000);
    Entry(8, 104, 5000);
    Entry(9, 120, 5000);
    Update(5600);
    EXPECT_EQ(m_finished, (std::vector<int>{1, 2}));
    EXPECT_EQ(m_heights[1], 0);
    EXPECT_EQ(g_hoverStates[2], 120);
    EXPECT_EQ(g_hoverObjects, (std::vector<int>{7, 8, 9}));
}

TEST_F(HoverPhases, ReleasedKeysEndAnEntryUpForMoreThanHalfTheDurationAtTheNextFrame)
{
    Entry(7, 0, 1000);
    for (uint32_t t = 1000; t <= 1600; t += 40) Update(t);
    EXPECT_FALSE(m_finished.size());
    g_mouse.control = 0;
    Update(1600);
    EXPECT_EQ(g_hoverStates[0], 104);
    EXPECT_TRUE(Update(1616).finished);
}

TEST_F(HoverPhases, ControlOnTheObjectKeepsItUp)
{
    for (const bool alt : {true, false}) {
        SCOPED_TRACE(alt ? "Alt and Control" : "Control alone");
        Clear();
        Entry(7, 0, 0);
        ObjSelect = 7;
        g_mouse.alt = alt ? 1 : 0;
        g_mouse.control = 1;
        // A minute of frames: up all the time once risen, never finished.
        int low = 0;
        for (uint32_t t = 0; t < 60000; t += 16) {
            const Step s = Update(t);
            ASSERT_FALSE(s.finished) << t;
            if (t > 100 && s.height != 1) ++low;
        }
        EXPECT_EQ(low, 0);
        EXPECT_EQ(g_hoverObjects.size(), 1u);
    }
    // Another object under the mouse: the entry runs its course.
    ObjSelect = 8;
    g_mouse.alt = 1;
    bool finished = false;
    for (uint32_t t = 60000; t < 62000 && !finished; t += 16) finished = Update(t).finished;
    EXPECT_TRUE(finished);
}

TEST_F(HoverPhases, TheKeepAliveTickWrapsAsFarFromTheWrap)
{
    // The same story started at two ticks: just after the 32-bit wrap (the
    // keep-alive tick then lies before it) and far from it.
    const auto story = [this](uint32_t start) {
        Clear();
        Entry(7, 10, start);
        ObjSelect = 7;
        g_mouse.alt = g_mouse.control = 1;
        Update(start);  // keep-alive: phase 6, tick pushed back
        std::vector<int> phases{g_hoverStates[0]};
        std::vector<uint32_t> backs{start - g_hoverTicks[0]};
        ObjSelect = -1;
        for (uint32_t dt = 100; dt <= 1000 && !g_hoverObjects.empty(); dt += 100) {
            if (Update(start + dt).finished) break;
            phases.push_back(g_hoverStates[0]);
        }
        phases.insert(phases.end(), backs.begin(), backs.end());
        return phases;
    };
    const std::vector<int> nearWrap = story(50);
    const std::vector<int> far = story(1000000);
    EXPECT_EQ(nearWrap, far);
    // 6 D / 81 + 100 = 174.07 ms back: the tick is its integer part.
    EXPECT_EQ(far.back(), 175);
    EXPECT_EQ(far.front(), 6);
    // 275 ms after the pushed-back tick: phase 22.
    EXPECT_EQ(far[1], 22);
}

TEST_F(HoverPhases, AZeroDurationSendsEveryPhaseToItsEnd)
{
    for (const float duration : {0.0f, -5.0f}) {
        SCOPED_TRACE(duration);
        g_dOptions.animDuration = duration;
        Clear();
        Entry(1, 0, 100);
        Entry(2, 40, 100);
        Entry(3, 85, 100);
        Entry(4, 10, 100);
        ObjSelect = 4;
        Update(100);
        for (float h : m_heights) EXPECT_TRUE(std::isfinite(h));
        EXPECT_EQ(g_hoverStates, (std::vector<int>{101, 101, 101, 6}));
        EXPECT_EQ(g_hoverTicks[3], 0u);  // 100 ms back
        ObjSelect = -1;
        Update(100);
        EXPECT_EQ(m_finished, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(g_hoverStates[3], 101);
        for (float h : m_heights) EXPECT_TRUE(std::isfinite(h));
    }
}

TEST_F(HoverPhases, PicturesGoLowestFirstTheLaterOfEqualHeightsFirst)
{
    Entry(10, 1, 100);
    Entry(11, 2, 101);
    Entry(12, 3, 102);
    Entry(13, 4, 103);
    std::vector<float> heights = {5, 1, 5, 3};
    std::vector<int> finished = {1, 2};
    HoverZoomSort(heights, finished);
    EXPECT_EQ(g_hoverObjects, (std::vector<int>{11, 13, 12, 10}));
    EXPECT_EQ(g_hoverStates, (std::vector<int>{2, 4, 3, 1}));
    EXPECT_EQ(g_hoverTicks, (std::vector<uint32_t>{101, 103, 102, 100}));
    EXPECT_EQ(heights, (std::vector<float>{1, 3, 5, 5}));
    // Entries 1 and 2 are now at 0 and 2.
    EXPECT_EQ(finished, (std::vector<int>{0, 2}));
}

TEST_F(HoverPhases, FinishedEntriesAreSwappedWithTheLast)
{
    struct Case {
        std::vector<int> finished;
        std::vector<int> left;
    };
    const Case cases[] = {
        {{1, 3}, {0, 2}},           // 3 moved to 1, its index redirected
        {{3, 1}, {0, 2}},
        {{0}, {3, 1, 2}},
        {{0, 1, 2, 3}, {}},
        {{}, {0, 1, 2, 3}},
        {{7, -1}, {0, 1, 2, 3}},   // indices outside the history are ignored
    };
    for (const Case& c : cases) {
        Clear();
        for (int k = 0; k < 4; ++k) Entry(k, 10 * k, uint32_t(100 + k));
        HoverZoomRemove(c.finished);
        EXPECT_EQ(g_hoverObjects, c.left);
        ASSERT_EQ(g_hoverStates.size(), c.left.size());
        ASSERT_EQ(g_hoverTicks.size(), c.left.size());
        for (size_t i = 0; i < c.left.size(); ++i) {
            EXPECT_EQ(g_hoverStates[i], 10 * c.left[i]);
            EXPECT_EQ(g_hoverTicks[i], uint32_t(100 + c.left[i]));
        }
    }
}

TEST_F(HoverPhases, LabelsGoRoundTheLiftedRectangle)
{
    struct Case {
        int slot;
        float x, y;
        bool right;
    };
    const Case cases[] = {{0, 1, 2, false}, {3, 11, 2, true}, {1, 1, 19, false}, {2, 11, 19, true}};
    for (const Case& c : cases) {
        const HoverLabelPlace p = HoverLabelAnchor(c.slot, 1, 2, 11, 22, 3);
        EXPECT_EQ(p.x, c.x) << c.slot;
        EXPECT_EQ(p.y, c.y) << c.slot;
        EXPECT_EQ(p.right, c.right) << c.slot;
    }
}

}  // namespace
