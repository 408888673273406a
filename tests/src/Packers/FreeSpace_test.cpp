// Free-space finder: holes between boxes, the inner steps, bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <sstream>
#include <vector>

#include "Packers/FreeSpace.h"
#include "platform/Platform.h"

namespace {

FloatBox Box(float x0, float y0, float x1, float y1) { return FloatBox{x0, y0, 0.0f, x1, y1, 0.0f}; }
FreeBox Rect(int x0, int y0, int x1, int y1) { return FreeBox{x0, y0, 0, x1, y1, 0}; }

bool StrictOverlap(const FloatBox& a, const FloatBox& b)
{
    return a[0] < b[3] && b[0] < a[3] && a[1] < b[4] && b[1] < a[4];
}

// Captures what the trace writes to the standard error stream.
class TraceCapture {
public:
    TraceCapture() : m_old(std::cerr.rdbuf(m_text.rdbuf())) {}
    ~TraceCapture() { std::cerr.rdbuf(m_old); }
    std::string Text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
    std::streambuf* m_old;
};

}  // namespace

TEST(FreeSpace, GapBetweenTwoBoxesIsOneRectangleOntoBoth)
{
    std::vector<FloatBox> free = FindFreeSpace({Box(0, 0, 2, 5), Box(6, 0, 8, 5)});
    ASSERT_EQ(free.size(), 1u);
    EXPECT_EQ(free[0], Box(2, 0, 6, 5));
    // Coordinates are truncated towards zero and the offset is the smallest corner.
    free = FindFreeSpace({Box(-10.7f, -3.2f, -8.9f, 1.5f), Box(-4.5f, -3.9f, -2.2f, 1.0f)});
    ASSERT_EQ(free.size(), 1u);
    EXPECT_EQ(free[0], Box(-8, -3, -4, 1));
}

TEST(FreeSpace, NoRectangleWithoutATwoByTwoHole)
{
    EXPECT_TRUE(FindFreeSpace({Box(0, 0, 2, 5), Box(4, 0, 6, 5)}).empty());   // one-cell gap
    EXPECT_TRUE(FindFreeSpace({Box(0, 0, 8, 5)}).empty());                     // one box
    EXPECT_EQ(g_freeGrid.H, 9);
    EXPECT_EQ(g_freeGrid.W, 6);
}

TEST(FreeSpace, BadInputGivesNothingAndNoLargeGrid)
{
    {
        TraceCapture trace;
        EXPECT_TRUE(FindFreeSpace({}).empty());
        EXPECT_TRUE(g_freeGrid.cells.empty());
    }
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<FloatBox>> bad = {
        {Box(0, 0, 2, 2), Box(1e9f, 1e9f, 1e9f + 4, 1e9f + 4)},
        {Box(0, 0, 2, 2), Box(3, 0, 1e9f, 2)},
        {Box(0, 0, 2, 2), Box(std::nanf(""), 0, 4, 4)},
        {Box(0, 0, 2, 2), Box(5, 0, inf, 4)},
        {Box(0, 0, 2, 2), Box(-inf, 0, 8, 4)},
        {Box(0, 0, 2, 2), Box(-3e10f, 0, 8, 4)},
    };
    for (size_t k = 0; k < bad.size(); ++k) {
        TraceCapture trace;
        EXPECT_TRUE(FindFreeSpace(bad[k]).empty()) << k;
        EXPECT_TRUE(g_freeGrid.cells.empty()) << k;
        EXPECT_TRUE(g_freeRects.empty()) << k;
        EXPECT_EQ(trace.Text().find("FindFreeSpace:0:"), 0u) << k << ": " << trace.Text();
    }
}

TEST(FreeSpace, RectSubtractGivesPiecesInOrder)
{
    EXPECT_EQ(RectSubtract(Rect(0, 0, 10, 10), Rect(3, 3, 6, 6)),
              (std::vector<FreeBox>{Rect(0, 0, 3, 10), Rect(3, 0, 6, 3), Rect(3, 6, 6, 10), Rect(6, 0, 10, 10)}));
    EXPECT_EQ(RectSubtract(Rect(5, 0, 8, 20), Rect(5, 0, 8, 10)), (std::vector<FreeBox>{Rect(5, 10, 8, 20)}));
    EXPECT_TRUE(RectSubtract(Rect(2, 2, 4, 4), Rect(0, 0, 9, 9)).empty());
    EXPECT_EQ(RectSubtract(Rect(0, 0, 4, 4), Rect(6, 6, 9, 9)), (std::vector<FreeBox>{Rect(0, 0, 4, 4)}));
}

TEST(FreeSpace, QualityFavoursSquares)
{
    EXPECT_FLOAT_EQ(FreeBoxQuality(Rect(0, 0, 10, 10)), 100.0f);
    EXPECT_FLOAT_EQ(FreeBoxQuality(Rect(0, 0, 20, 5)), 25.0f);
    EXPECT_FLOAT_EQ(FreeBoxQuality(Rect(0, 0, 5, 20)), 25.0f);
    EXPECT_EQ(FreeBoxQuality(Rect(0, 0, 0, 5)), 0.0f);
    FreeBox b = Rect(0, 0, 1, 1);
    FreeBoxInvalidate(b);
    EXPECT_FALSE(FreeBoxValid(b));
    EXPECT_EQ(b, (FreeBox{999999, 999999, 999999, -999999, -999999, -999999}));
}

TEST(FreeSpace, OverlapsCutTheWorseRectangle)
{
    // The thin one is cut down to what lies outside the square.
    g_freeRects = {Rect(0, 0, 10, 10), Rect(5, 0, 8, 20)};
    FreeSpaceResolveOverlaps();
    EXPECT_EQ(g_freeRects, (std::vector<FreeBox>{Rect(0, 0, 10, 10), Rect(5, 10, 8, 20)}));

    // Here the earlier one is the worse: it keeps its first piece, the rest is appended.
    g_freeRects = {Rect(0, 4, 20, 6), Rect(5, 0, 10, 10)};
    FreeSpaceResolveOverlaps();
    EXPECT_EQ(g_freeRects, (std::vector<FreeBox>{Rect(0, 4, 5, 6), Rect(5, 0, 10, 10), Rect(10, 4, 20, 6)}));

    // A rectangle inside a better one disappears.
    g_freeRects = {Rect(0, 0, 10, 10), Rect(2, 2, 4, 4)};
    FreeSpaceResolveOverlaps();
    EXPECT_FALSE(FreeBoxValid(g_freeRects[1]));
}

TEST(FreeSpace, NeighboursAndMerging)
{
    g_freeRects = {Rect(2, 0, 6, 5), Rect(2, 5, 6, 10), Rect(6, 0, 9, 3), Rect(20, 20, 30, 30)};
    std::vector<int> neighbours, sides;
    ASSERT_TRUE(FreeSpaceNeighbours(1, neighbours, sides));
    EXPECT_EQ(neighbours, (std::vector<int>{0}));
    EXPECT_EQ(sides, (std::vector<int>{1}));
    ASSERT_TRUE(FreeSpaceNeighbours(0, neighbours, sides));
    EXPECT_EQ(neighbours, (std::vector<int>{1, 2}));
    EXPECT_EQ(sides, (std::vector<int>{2, 4}));
    EXPECT_FALSE(FreeSpaceNeighbours(3, neighbours, sides));

    // Stacked along y with the same x range: the first becomes the union.
    g_freeRects = {Rect(2, 0, 6, 5), Rect(2, 5, 6, 10)};
    FreeSpaceMerge();
    EXPECT_EQ(g_freeRects[0], Rect(2, 0, 6, 10));
    EXPECT_FALSE(FreeBoxValid(g_freeRects[1]));

    // End to end: a wall without thickness splits the gap into two seeds
    // stacked along y, which merge again.
    std::vector<FloatBox> free = FindFreeSpace({Box(0, 0, 2, 10), Box(6, 0, 8, 10), Box(3, 5, 5, 5)});
    EXPECT_EQ(g_freeGrid.At(4, 2), 1);
    EXPECT_EQ(g_freeGrid.At(4, 8), 2);
    EXPECT_EQ(free, (std::vector<FloatBox>{Box(2, 0, 6, 10)}));

    // Side by side along x with the same y range.
    g_freeRects = {Rect(4, 0, 8, 4), Rect(0, 0, 4, 4)};
    FreeSpaceMerge();
    EXPECT_EQ(g_freeRects[0], Rect(0, 0, 8, 4));
    EXPECT_FALSE(FreeBoxValid(g_freeRects[1]));

    // Different ranges: the squarer common part wins and the rest is handed back.
    g_freeRects = {Rect(0, 0, 10, 4), Rect(0, 4, 5, 6)};
    FreeSpaceMerge();
    EXPECT_EQ(g_freeRects, (std::vector<FreeBox>{Rect(0, 0, 5, 6), Rect(5, 0, 10, 4)}));
}

TEST(FreeSpace, AHoleWithABlockInItIsCoveredWithoutOverlaps)
{
    // A frame with a block in the middle of its hole.
    const std::vector<FloatBox> boxes = {Box(0, 0, 20, 1), Box(0, 19, 20, 20), Box(0, 0, 1, 20),
                                         Box(19, 0, 20, 20), Box(8, 8, 12, 12)};
    std::vector<FloatBox> free = FindFreeSpace(boxes);
    ASSERT_FALSE(free.empty());
    double area = 0;
    for (size_t i = 0; i < free.size(); ++i) {
        area += double(free[i][3] - free[i][0]) * double(free[i][4] - free[i][1]);
        for (size_t j = i + 1; j < free.size(); ++j) EXPECT_FALSE(StrictOverlap(free[i], free[j]));
        for (const FloatBox& b : boxes) EXPECT_FALSE(StrictOverlap(free[i], b));
    }
    // The hole is 18 x 18 units less the 4 x 4 block.
    EXPECT_DOUBLE_EQ(area, 18.0 * 18.0 - 4.0 * 4.0);
}

TEST(FreeSpace, PropertiesOverRandomBoxes)
{
    for (int trial = 0; trial < 300; ++trial) {
        ProjectSrand(uint32_t(500 + trial));
        const int count = 2 + ProjectRand() % 7;
        std::vector<FloatBox> boxes;
        for (int k = 0; k < count; ++k) {
            const float x = float(ProjectRand() % 60 - 30), y = float(ProjectRand() % 60 - 30);
            boxes.push_back(Box(x, y, x + float(ProjectRand() % 16), y + float(ProjectRand() % 16)));
        }
        float minX = boxes[0][0], minY = boxes[0][1], maxX = boxes[0][3], maxY = boxes[0][4];
        for (const FloatBox& b : boxes) {
            minX = std::min(minX, b[0]);
            minY = std::min(minY, b[1]);
            maxX = std::max(maxX, b[3]);
            maxY = std::max(maxY, b[4]);
        }
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        const std::vector<FloatBox> free = FindFreeSpace(boxes);
        for (size_t i = 0; i < free.size(); ++i) {
            const FloatBox& r = free[i];
            EXPECT_LT(r[0], r[3]);
            EXPECT_LT(r[1], r[4]);
            EXPECT_GE(r[0], minX);
            EXPECT_GE(r[1], minY);
            EXPECT_LE(r[3], maxX);
            EXPECT_LE(r[4], maxY);
            EXPECT_EQ(r[2], 0.0f);
            EXPECT_EQ(r[5], 0.0f);
            for (size_t j = i + 1; j < free.size(); ++j) ASSERT_FALSE(StrictOverlap(r, free[j])) << i << " " << j;
            // A box without area (a line) may lie inside a merged rectangle.
            for (const FloatBox& b : boxes) {
                const bool hasArea = b[0] < b[3] && b[1] < b[4];
                ASSERT_FALSE(hasArea && StrictOverlap(r, b));
            }
        }
        EXPECT_EQ(FindFreeSpace(boxes), free);
    }
}

namespace {

// FNV-1a over the corners of the rectangles, in list order.
uint64_t Fingerprint(const std::vector<FloatBox>& rects)
{
    uint64_t h = 1469598103934665603ull;
    for (const FloatBox& r : rects) {
        for (float v : r) {
            h ^= uint64_t(int64_t(v));
            h *= 1099511628211ull;
        }
    }
    return h;
}

}  // namespace

// Resuming the seed scan where it stood gives the rectangles that rescanning
// the columns already scanned gave (recorded from that scan).
TEST(FreeSpace, SameRectanglesAsWithRescanning)
{
    struct Case {
        uint32_t seed;
        int count, range, side;
        size_t rects;
        uint64_t fingerprint;
    };
    const Case cases[] = {
        {1, 12, 120, 30, 30, 10765253819506500044ull},  {2, 25, 200, 40, 36, 560941857590434291ull},
        {3, 40, 300, 40, 105, 14792192708347345875ull}, {4, 60, 300, 20, 157, 17614389241790681731ull},
        {5, 8, 60, 25, 15, 7569167074731876347ull},     {6, 100, 400, 30, 249, 15373130418347659897ull},
        {7, 30, 150, 60, 37, 10944334203807118402ull},  {8, 5, 400, 200, 10, 13265843400607405075ull},
    };
    for (const Case& c : cases) {
        ProjectSrand(c.seed);
        std::vector<FloatBox> boxes;
        for (int k = 0; k < c.count; ++k) {
            const float x = float(ProjectRand() % c.range), y = float(ProjectRand() % c.range);
            boxes.push_back(Box(x, y, x + float(3 + ProjectRand() % c.side), y + float(3 + ProjectRand() % c.side)));
        }
        const std::vector<FloatBox> free = FindFreeSpace(boxes);
        EXPECT_EQ(free.size(), c.rects) << "seed " << c.seed;
        EXPECT_EQ(Fingerprint(free), c.fingerprint) << "seed " << c.seed;
    }
}
