// Port drawing without a GL context: the screen freeze and the star field.
#include <algorithm>

#include <gtest/gtest.h>

#include "src/Camera/CameraFixture.h"
#include "src/Cluster/ClusterFixture.h"

using namespace cameratest;

namespace {

// The screen starts thawed, so the first FreezeScreen in a test freezes and the second thaws.
class FreezeScreenTest : public clustertest::Test {
protected:
    void SetUp() override
    {
        clustertest::Test::SetUp();
        clustertest::Start(3);
        g_dOptions.screenFrozen = 0;
    }
    // Object obj moving since start, at frame 5 of 200.
    static void Moving(int obj, uint32_t start)
    {
        // A move counts as running while its frame is below its end, 5 of 200 here.
        g_objAnimating[obj] = 1;
        g_objAnimFrame[obj] = 5;
        g_objAnimEnd[obj] = 200;
        g_objAnimStart[obj] = start;
    }
    SavedSceneState m_saved;
};

}  // namespace

TEST_F(FreezeScreenTest, ThawResumesMovesWhereTheyStood)
{
    Moving(0, 600);
    Moving(2, 900);
    g_objAnimFrame[2] = 200;  // finished: not running
    g_tickNow = 1000;         // 400 ms into object 0's move
    // Freezing records each running move's elapsed time, g_tickNow − start: 1000 − 600 = 400 for
    // object 0. Object 1 is not moving and object 2 is finished, so both record 0.
    FreezeScreen();
    EXPECT_EQ(g_dOptions.screenFrozen, 1);
    ASSERT_NE(g_frozenAnimElapsed, nullptr);
    EXPECT_EQ(g_frozenAnimElapsed[0], 400);
    EXPECT_EQ(g_frozenAnimElapsed[1], 0);
    EXPECT_EQ(g_frozenAnimElapsed[2], 0);

    // Files appended while frozen: their objects are left alone at the thaw.
    ObjectTableGrow(6);
    g_objCount = 6;
    Moving(5, 123);

    // The thaw reads the platform tick and sets g_tickPrev to it with a 0 ms frame. It rebases
    // start to now − 400, so object 0 resumes 400 ms in, while object 2 keeps 900.
    const uint32_t before = PlatformTickCount();
    FreezeScreen();
    EXPECT_EQ(g_dOptions.screenFrozen, 0);
    EXPECT_EQ(g_frozenAnimElapsed, nullptr);
    EXPECT_GE(g_tickNow, before);
    EXPECT_EQ(g_tickPrev, g_tickNow);
    EXPECT_EQ(g_frameMs, 0u);
    EXPECT_EQ(g_objAnimStart[0], g_tickNow - 400);
    EXPECT_EQ(g_objAnimStart[2], 900u);
    EXPECT_EQ(g_objAnimStart[5], 123u);
}

TEST_F(FreezeScreenTest, AThawInAnotherViewLeavesItsMovesAlone)
{
    Moving(1, 100);
    g_tickNow = 300;
    FreezeScreen();
    ObjectViewArrays* first = g_objViewArrays;
    ObjectViewArrays other;
    ObjectViewArraysAlloc(other, g_objCount);
    // The second FreezeScreen thaws while the other arrays are active: it frees the recorded times
    // and leaves the other arrays' start of 50 alone. The first arrays' start of 100 is not
    // rebased either.
    ObjectViewArraysActivate(&other);
    Moving(1, 50);
    FreezeScreen();
    EXPECT_EQ(g_objAnimStart[1], 50u);
    EXPECT_EQ(g_frozenAnimElapsed, nullptr);
    ObjectViewArraysActivate(first);
    EXPECT_EQ(g_objAnimStart[1], 100u);
}

TEST(StarField, BuiltInTheStatedDrawOrderAndSortedByZ)
{
    const std::vector<Vec3f> positions = g_starPositions;
    const std::vector<float> colours = g_starColors, sizes = g_starSizes;

    // The same seed is replayed to redraw the random numbers in build order: z, y, x, hue, alpha,
    // size for each star. The red channel is 0.5 + 0.5·cos(2πt), clamped to [0, 1].
    ProjectSrand(77);
    StarFieldBuild();
    ProjectSrand(77);
    std::vector<Vec3f> expected;
    for (int i = 0; i < kStarCount; ++i) {
        Vec3f p;
        p.z = RandomFloat(-3000, -1);
        p.y = RandomFloat(-10000, 10000);
        p.x = RandomFloat(-10000, 10000);
        expected.push_back(p);
        const float t = RandomUnit();
        const float r = std::clamp(0.5f + 0.5f * std::cos(6.2831853f * t), 0.0f, 1.0f);
        const float alpha = RandomFloat(0.5f, 1);
        const float size = RandomFloat(0.1f, 100);
        ASSERT_FLOAT_EQ(g_starColors[4 * size_t(i)], r) << i;
        ASSERT_FLOAT_EQ(g_starColors[4 * size_t(i) + 3], alpha) << i;
        ASSERT_FLOAT_EQ(g_starSizes[size_t(i)], size) << i;
        ASSERT_TRUE(alpha >= 0.5f && alpha <= 1 && size >= 0.1f && size <= 100);
    }
    ASSERT_EQ(g_starPositions.size(), size_t(kStarCount));
    // Positions end up sorted by ascending z, so they are matched as a set. Colours and sizes are
    // checked at their draw index.
    for (size_t i = 1; i < g_starPositions.size(); ++i) ASSERT_LE(g_starPositions[i - 1].z, g_starPositions[i].z);
    for (const Vec3f& p : g_starPositions) {
        ASSERT_TRUE(p.z >= -3000 && p.z <= -1);
        ASSERT_TRUE(std::fabs(p.x) <= 10000 && std::fabs(p.y) <= 10000);
        ASSERT_NE(std::find(expected.begin(), expected.end(), p), expected.end());
    }

    g_starPositions = positions;
    g_starColors = colours;
    g_starSizes = sizes;
}
