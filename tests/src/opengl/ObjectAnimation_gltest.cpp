// Trails and floating labels under Xvfb: the ribbon a moving object leaves
// behind, the follow step a frozen screen stops, and how long a floating
// label lives.
#include "src/opengl/DrawingGlFixture.h"

#include "Cluster/ClusterPlacement.h"
#include "Object/ObjectDelete.h"
#include "opengl/ObjectMoves.h"

using namespace clustertest;
using namespace drawtest;

namespace {

class MoveDrawingGl : public drawtest::Test {
protected:
    void SetUp() override
    {
        drawtest::Test::SetUp();
        Start(2);
        EaseTableFill();
        g_tickNow = 1000;
    }
    // Lit pixels in the window rows from y0 to y1 and outside them.
    std::pair<int, int> LitInRows(int y0, int y1) const
    {
        return LitInOut(QRect(QPoint(0, y0), QPoint(kW - 1, y1)));
    }
};

}  // namespace

TEST_F(MoveDrawingGl, AMovingObjectLeavesARibbonAlongItsPath)
{
    g_objPos[0] = Vec3f(-20, 0, 0);
    ObjectAnimStart(0, Vec3f(-20, 0, 0), Vec3f(20, 0, 0), false, false, false);
    ObjectAnimQueueStep();
    ASSERT_EQ(g_trails->size(), 1u);
    Look(0, 0, 60);
    // The object travels right along y = 0, one frame per 4 units.
    for (float x = -20; x <= 20; x += 4) {
        g_objPos[0] = Vec3f(x, 0, 0);
        Clear();
        DrawAnimationTrails();
    }
    const QPoint head = Window(Vec3f(20, 0, 0)), behind = Window(Vec3f(12, 0, 0)), above = Window(Vec3f(0, 3, 0));
    const QRect lit = m_gl.LitRect();
    ASSERT_FALSE(lit.isNull());
    // Behind the head, on the path: not ahead of it, nor off the path.
    EXPECT_LE(lit.right(), head.x() + 1);
    EXPECT_LT(lit.left(), behind.x());
    const auto [on, off] = LitInRows(head.y() - 1, head.y() + 3);
    EXPECT_GT(on, 10);
    EXPECT_EQ(off, 0);
    EXPECT_LT(lit.top(), above.y());

    // A frozen screen: the head follows the object, the rest stays.
    const AnimTrail before = g_trails->front();
    g_dOptions.screenFrozen = 1;
    g_objPos[0] = Vec3f(30, 0, 0);
    DrawAnimationTrails();
    const AnimTrail& after = g_trails->front();
    EXPECT_EQ(after.points[0], Vec3f(30, 0, 0));
    for (int k = 1; k < kTrailPoints; ++k) EXPECT_EQ(after.points[k], before.points[k]) << k;
    g_dOptions.screenFrozen = 0;
    DrawAnimationTrails();
    EXPECT_NE(g_trails->front().points[1], before.points[1]);

    // With animations off nothing is drawn.
    g_dOptions.noAnim = true;
    Clear();
    DrawAnimationTrails();
    EXPECT_EQ(m_gl.LitCount(), 0);
}

TEST_F(MoveDrawingGl, FloatingLabelsFlyGrowAndExpire)
{
    UseFont();
    SetColour(g_dOptions.foreColor, 1, 1, 1);
    Look(0, 0, 60);
    const auto add = [](int frames) {
        g_floatLabels.push_back(new FloatLabel("Group", Vec3f(-20, -10, 0), Vec3f(0, 0, 0), frames));
        ++g_nbFloatLabels;
    };

    // A count of 200: counters 0, 3, ..., 198 are drawn, 67 frames.
    add(200);
    int frames = 0;
    QRect first, middle;
    while (g_nbFloatLabels > 0 && frames < 1000) {
        g_needRedraw = false;
        Clear();
        DrawFloatLabels(1);
        EXPECT_TRUE(g_needRedraw);
        if (frames == 0) first = m_gl.LitRect();
        if (frames == 33) middle = m_gl.LitRect();  // counter 99, about half way
        ++frames;
    }
    EXPECT_EQ(frames, 67);
    EXPECT_TRUE(g_floatLabels.empty());
    // It starts from nothing and, half way, stands half way at half its size.
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(middle.isNull());
    EXPECT_TRUE(middle.contains(Window(Vec3f(-9, -4, 0))));
    EXPECT_LT(middle.height(), Window(Vec3f(0, 3.5f, 0)).y() - Window(Vec3f(0, 0, 0)).y());

    // A count of 0 is drawn once, at its end and full size, then expires.
    add(0);
    Clear();
    DrawFloatLabels(1);
    EXPECT_EQ(g_nbFloatLabels, 0);
    const QRect full = m_gl.LitRect();
    ASSERT_FALSE(full.isNull());
    EXPECT_LE(std::abs(full.left() - Window(Vec3f(0, 0, 0)).x()), 3);
    EXPECT_GT(full.height(), middle.height());

    // Not drawing keeps the labels as they are.
    add(200);
    DrawFloatLabels(0);
    ASSERT_EQ(g_nbFloatLabels, 1);
    EXPECT_EQ(g_floatLabels.front()->frame, 0);
}
