// The geometry and texts of the group and object drawing, without GL: grid
// segments, the super-group frame's quads, title and marker places, label
// anchors and cuts, colour quarters, the selection list and its clouds'
// drift, disk points and the plot coordinates' numbers.
#include <gtest/gtest.h>

#include "Cluster/ClusterClass.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectSelection.h"
#include "opengl/DrawWorld.h"
#include "opengl/GroupDrawing.h"
#include "opengl/ObjectDrawing.h"
#include "src/Cluster/ClusterFixture.h"

using namespace clustertest;

namespace {

// x of the vertical segments and y of the horizontal ones, relative to the
// box's corner.
void Lines(const std::vector<Vec3f>& segments, const Box3f& b, std::vector<float>& xs, std::vector<float>& ys)
{
    for (size_t i = 0; i + 1 < segments.size(); i += 2) {
        const Vec3f& p = segments[i];
        const Vec3f& q = segments[i + 1];
        if (p.x == q.x) {
            EXPECT_EQ(p, Vec3f(p.x, b.minY, b.minZ));
            EXPECT_EQ(q, Vec3f(p.x, b.maxY, b.maxZ));
            xs.push_back(p.x - b.minX);
        } else {
            EXPECT_EQ(p, Vec3f(b.minX, p.y, b.minZ));
            EXPECT_EQ(q, Vec3f(b.maxX, p.y, b.maxZ));
            ys.push_back(p.y - b.minY);
        }
    }
}

using SceneSelection = clustertest::Test;

}  // namespace

TEST(SceneGeometry, GridLinesStopShortOfTheBorderUnlessAsked)
{
    struct Case {
        float width, height;
        bool borders;
        std::vector<float> xs, ys;
    };
    const Case cases[] = {
        {30, 20, false, {10, 20}, {10}},
        {10, 10, false, {}, {}},  // one cell: no line
        {31, 20, false, {10, 20, 30}, {10}},
        {30.5f, 20, false, {10, 20}, {10}},
        {30, 20, true, {0, 10, 20}, {0, 10}},  // the inner cells of a super group
        {10, 10, true, {0}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " borders " << c.borders);
        const Box3f b(-50, 7, 0.5f, -50 + c.width, 7 + c.height, 1.5f);
        std::vector<Vec3f> segments{Vec3f(1, 2, 3), Vec3f(4, 5, 6)};  // appended to
        GridSegments(b, 10, 10, c.borders, segments);
        segments.erase(segments.begin(), segments.begin() + 2);
        std::vector<float> xs, ys;
        Lines(segments, b, xs, ys);
        EXPECT_EQ(xs, c.xs);
        EXPECT_EQ(ys, c.ys);
    }
    EXPECT_EQ(GridLineCount(100, 0, 0), 0);
    EXPECT_EQ(GridLineCount(100, -5, 1), 0);
}

TEST(SceneGeometry, TheFrameHasEightQuadsOnItsPicture)
{
    // min corner (-40, -30), max corner (0, 0) at z 2; cells of 10 x 6.
    TexVertex v[32];
    NinePatchQuads(Vec3f(0, 0, 2), Vec3f(-40, -30, 0.5f), 10, 6, v);
    const float expected[32][4] = {
        {-40, -3, 1, 0.698f},   {-35, -3, 0.681f, 0.698f}, {-35, -27, 0.681f, 0.688f}, {-40, -27, 1, 0.688f},
        {0, -27, 1, 0.72f},     {-5, -27, 0.681f, 0.72f},  {-5, -3, 0.681f, 0.688f},   {0, -3, 1, 0.688f},
        {-35, -30, 0.687f, 1},  {-35, -27, 0.687f, 0.681f}, {-5, -27, 0.705f, 0.681f}, {-5, -30, 0.705f, 1},
        {-5, 0, 0.698f, 0},     {-5, -3, 0.698f, 0.319f},  {-35, -3, 0.705f, 0.319f},  {-35, 0, 0.705f, 0},
        {0, -3, 1, 0.312f},     {-5, -3, 0.688f, 0.312f},  {-5, 0, 0.688f, 0},         {0, 0, 1, 0},
        {-40, -3, 0, 0.308f},   {-35, -3, 0.317f, 0.308f}, {-35, 0, 0.317f, 0},        {-40, 0, 0, 0},
        {-40, -27, 0, 0.681f},  {-35, -27, 0.319f, 0.681f}, {-35, -30, 0.319f, 1},     {-40, -30, 0, 1},
        {0, -27, 1, 0.681f},    {-5, -27, 0.705f, 0.681f}, {-5, -30, 0.705f, 1},       {0, -30, 1, 1},
    };
    for (int i = 0; i < 32; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i].p, Vec3f(expected[i][0], expected[i][1], 2));
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]);
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]);
    }
}

TEST(SceneGeometry, TitlesAndMarkersOfAGroup)
{
    // Readable above 0.0035 of the distance, not at it.
    EXPECT_FALSE(TitleShown(3.5f, 1000));
    EXPECT_TRUE(TitleShown(3.6f, 1000));
    EXPECT_FALSE(TitleShown(0.7f, 1000));

    ClusterClass g(0, false);
    g.position = Vec3f(100, 50, 2);
    g.slotArea = Box3f(-30, -20, 0, 0, 0, 0);
    g.contentBox = Box3f(-32, -22, 0, 2, 3, 0.5f);  // a top margin of 3
    g.labelBox = Box3f(-20, 1, 0, -10, 2.5f, 0);
    EXPECT_FLOAT_EQ(GroupTopMargin(g), 3);
    // The black-and-white look raises the title and the done loop by it.
    EXPECT_EQ(TitleOrigin(g, false), Vec3f(80, 51, 2));
    EXPECT_EQ(TitleOrigin(g, true), Vec3f(80, 54, 2));
    EXPECT_EQ(DoneLoopBox(g, false), Box3f(80, 51, 0, 90, 52.5f, 0));
    EXPECT_EQ(DoneLoopBox(g, true), Box3f(80, 54, 0, 90, 55.5f, 0));
    // A tenth of a cell outside the content box.
    const float cw = g_cellWidth / 10, ch = g_cellHeight / 10;
    EXPECT_EQ(MarkerLoopBox(g), Box3f(68 - cw, 28 - ch, 2, 102 + cw, 53 + ch, 2.5f));

    // Fixed groups pulse between white and black about every 3.14 s.
    EXPECT_FLOAT_EQ(FixedGroupPulse(0), 1);
    EXPECT_NEAR(FixedGroupPulse(785), 0.5f, 0.001f);
    EXPECT_NEAR(FixedGroupPulse(1571), 0, 0.001f);
    EXPECT_NEAR(FixedGroupPulse(3142), 1, 0.001f);
}

TEST(SceneGeometry, LabelAnchorsFollowTheSlotTable)
{
    const float saved[4] = {g_labelOffsetY[0], g_labelOffsetY[1], g_labelOffsetY[2], g_labelOffsetY[3]};
    // As the GL start-up sets them for a text size of 0.5.
    g_labelOffsetY[1] = g_labelOffsetY[3] = -0.2f - 0.5f;
    const Box3f cell(-20, -10, 0, -10, 0, 0);  // top-right corner (-10, 0)
    struct Case {
        int slot;
        float x, y;
        bool right;
    };
    const Case cases[] = {
        {0, -10.3f, -9.8f, true},   // bottom right
        {1, -19.8f, -0.7f, false},  // top left
        {2, -19.8f, -9.8f, false},  // bottom left
        {3, -10.3f, -0.7f, true},   // top right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        const LabelPlace p = LabelAnchor(c.slot, cell, 10, 10, 1);
        EXPECT_FLOAT_EQ(p.anchor.x, c.x);
        EXPECT_FLOAT_EQ(p.anchor.y, c.y);
        EXPECT_FLOAT_EQ(p.anchor.z, 1.11f);
        EXPECT_EQ(p.rightAligned, c.right);
    }
    std::copy(saved, saved + 4, g_labelOffsetY);

    EXPECT_EQ(LabelCut("ABCDEF", 3), "ABC...");
    EXPECT_EQ(LabelCut("ABC", 3), "ABC");
    EXPECT_EQ(LabelCut("", 3), "");

    // The quarters: slot 0 bottom right, 1 top left, 2 bottom left, 3 top right.
    EXPECT_EQ(QuarterCorner(0, 10, 20, 5, 4), Vec3f(10, 16, 0));
    EXPECT_EQ(QuarterCorner(1, 10, 20, 5, 4), Vec3f(5, 20, 0));
    EXPECT_EQ(QuarterCorner(2, 10, 20, 5, 4), Vec3f(5, 16, 0));
    EXPECT_EQ(QuarterCorner(3, 10, 20, 5, 4), Vec3f(10, 20, 0));
}

TEST_F(SceneSelection, ListsAndTheirClouds)
{
    Start(6);
    for (int obj : {1, 3, 4}) g_objSelected[obj] = 1;
    g_objSelSet[1][3] = g_objSelSet[3][3] = 1;  // sets 2 and 4
    g_objSelSet[2][4] = 1;                      // set 3
    g_selOrder = {4, 1};
    std::vector<int> objects, sets;
    SelectionList(-1, objects, sets);
    EXPECT_EQ(objects, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(sets, (std::vector<int>{1, 2, 3}));
    SelectionList(2, objects, sets);
    EXPECT_EQ(objects, (std::vector<int>{4, 1}));
    EXPECT_EQ(sets, (std::vector<int>{3, 3}));

    // Each set's cloud drifts its own way over the scene box.
    const Box3f scene(-100, -50, 0, 100, 50, 0);
    const float s = 0.25f;
    const float drift[4][2] = {{-s, s}, {s, -s}, {s, s}, {-s, -s}};
    for (int set = 1; set <= 4; ++set) {
        float u = 0, v = 0;
        SelectionCloudUV(set, s, 0, 25, scene, u, v);
        EXPECT_FLOAT_EQ(u, 0.5f + drift[set - 1][0]) << set;
        EXPECT_FLOAT_EQ(v, 0.75f + drift[set - 1][1]) << set;
    }
    float u = 0, v = 0;
    SelectionCloudUV(1, 0, 3, 4, Box3f::Empty(), u, v);
    EXPECT_EQ(u, 3);
    EXPECT_EQ(v, 4);
}

TEST(SceneGeometry, DiskPointsAndPlotNumbers)
{
    EXPECT_EQ(DiskPointCount(100), 43);
    EXPECT_EQ(DiskPointCount(0), 46);
    EXPECT_EQ(DiskPointCount(1440), 6);
    EXPECT_EQ(DiskPointCount(5000), 5);

    // No exact .5 ties: printf and Qt round them differently.
    const std::pair<double, const char*> numbers[] = {
        {12.3456, "12.35"}, {1234.7, "1235"}, {-1500.2, "-1500"}, {0.01234, "0.012"},
        {-0.5678, "-0.57"}, {999.996, "1000.00"}, {0, "0"},
    };
    for (const auto& [value, text] : numbers) EXPECT_EQ(PlotNumberText(value), QString(text)) << value;
}
