// The self-organising map: the neighbourhood walk's rates, the torus links,
// ties, the progress through the keep-alive hook and what a map without
// nodes or a short sample gives.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "KeepAlive/KeepAlive.h"
#include "Som/SomClass.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

using ::testing::HasSubstr;

namespace {

void SetAll(SomClass& map, float value)
{
    for (auto& row : map.grid)
        for (SomNode* node : row) node->weights.assign(size_t(map.dimension), value);
}

float W(const SomClass& map, int row, int column) { return map.grid[size_t(row)][size_t(column)]->weights[0]; }

std::vector<std::string> s_texts;
uint32_t FrozenClock() { return 5000; }

}  // namespace

TEST(SomClass, NeighbourhoodRatesLinksAndTies)
{
    SomClass map;
    const std::vector<float> one{1.0f};

    // Radius 4 from the middle of 7 x 7: 0.4 on the node, 0.3 right and
    // left, but only 0.1 up and down (reached first as the left neighbours
    // of the right neighbour's up and down neighbours).
    struct Case {
        int size, radius;
        std::vector<std::pair<std::pair<int, int>, float>> moved;  // (row, column), weight
        int movedCount;
    } cases[] = {
        {7, 4, {{{3, 3}, 0.4f}, {{3, 4}, 0.3f}, {{3, 2}, 0.3f}, {{2, 3}, 0.1f}, {{4, 3}, 0.1f}}, -1},
        {7, 1, {{{3, 3}, 0.1f}}, 1},
        {1, 4, {{{0, 0}, 0.4f}}, 1},  // its own neighbour everywhere: moved once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size * 10 + c.radius);
        ProjectSrand(1);
        map.Build(c.size, c.size, 1);
        SetAll(map, 0.0f);
        const int middle = c.size / 2;
        map.UpdateNeighbourhood(map.grid[size_t(middle)][size_t(middle)], one, c.radius);
        for (const auto& m : c.moved) EXPECT_FLOAT_EQ(W(map, m.first.first, m.first.second), m.second);
        int moved = 0;
        for (int r = 0; r < c.size; ++r)
            for (int col = 0; col < c.size; ++col) moved += W(map, r, col) != 0.0f;
        if (c.movedCount >= 0) EXPECT_EQ(moved, c.movedCount);
    }

    // A 1 x 1 map moves R / 10 of the way at each sample: 0.4, 0.3, 0.2, 0.1.
    map.Build(1, 1, 1);
    SetAll(map, 0.0f);
    map.Train({one});
    float expected = 0;
    for (int r = 4; r >= 1; --r) expected = float(r) / 10.0f * (1.0f - expected) + expected;
    EXPECT_EQ(W(map, 0, 0), expected);

    // Links wrap: with two columns left and right are the same node, and
    // the last row's down is row 0.
    map.Build(3, 2, 1);
    for (int r = 0; r < 3; ++r) {
        const SomNode* n = map.grid[size_t(r)][0];
        EXPECT_EQ(n->left, n->right);
        EXPECT_EQ(n->right, map.grid[size_t(r)][1]);
        EXPECT_EQ(n->down, map.grid[size_t((r + 1) % 3)][0]);
        EXPECT_EQ(n->up, map.grid[size_t((r + 2) % 3)][0]);
    }
    // Weights drawn from the generator, 0 .. 1.
    for (auto& row : map.grid)
        for (SomNode* n : row) EXPECT_TRUE(n->weights[0] >= 0.0f && n->weights[0] <= 1.0f);

    // Ties go to the first node row by row.
    map.Build(3, 3, 2);
    SetAll(map, 0.0f);
    map.grid[1][2]->weights = {1, 1};
    map.grid[2][0]->weights = {1, 1};
    int row = -1, column = -1;
    EXPECT_EQ(map.BestMatchingUnit({1, 1, 7}, row, column), 0.0f);  // longer samples are fine
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(map.BestMatchingUnit({0.4f, 0.3f}, row, column), 0.25f);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
}

TEST(SomClass, ProgressAtEvery100thSampleOfEachEpoch)
{
    g_keepAliveClock = FrozenClock;
    g_keepAliveHook = [](const char* text) { s_texts.push_back(text); };
    SomClass map;
    ProjectSrand(3);
    map.Build(2, 2, 3);
    s_texts.clear();
    map.Train(std::vector<std::vector<float>>(99, std::vector<float>{1, 2, 3}));
    EXPECT_TRUE(s_texts.empty());
    map.Train(std::vector<std::vector<float>>(250, std::vector<float>{1, 2, 3}));
    EXPECT_EQ(s_texts, (std::vector<std::string>{"sample:100 radius:4", "sample:200 radius:4", "sample:100 radius:3",
                                                 "sample:200 radius:3", "sample:100 radius:2", "sample:200 radius:2",
                                                 "sample:100 radius:1", "sample:200 radius:1"}));

    // And whenever 200 ms of work passed in between.
    static uint32_t s_now;
    s_now = 0;
    g_keepAliveClock = [] { return s_now += 150; };
    s_texts.clear();
    map.Train(std::vector<std::vector<float>>(3, std::vector<float>{1, 2, 3}));
    EXPECT_EQ(s_texts.size(), 6u);
}

TEST(SomClass, NoNodesOrShortSamplesGiveATraceLine)
{
    SomClass empty;
    int row = 5, column = 6;
    QString trace = CapturedStderr([&] {
        EXPECT_EQ(empty.BestMatchingUnit({1, 2}, row, column), 1e30f);
        empty.Train({{1, 2}});
    });
    EXPECT_EQ(row, 5);
    EXPECT_EQ(column, 6);
    EXPECT_THAT(trace.toStdString(), HasSubstr("SomClass::BestMatchingUnit! the map has no node"));
    EXPECT_THAT(trace.toStdString(), HasSubstr("SomClass::Train! the map has no node"));

    SomClass map;
    ProjectSrand(2);
    map.Build(2, 2, 3);
    const std::vector<float> before = map.grid[0][0]->weights;
    trace = CapturedStderr([&] {
        EXPECT_EQ(map.BestMatchingUnit({1, 2}, row, column), 1e30f);
        map.Train({{1, 2, 3}, {1, 2}});
    });
    EXPECT_EQ(row, 5);
    EXPECT_EQ(map.grid[0][0]->weights, before);
    EXPECT_THAT(trace.toStdString(), HasSubstr("a sample of 2 values for dimension 3"));
    EXPECT_THAT(trace.toStdString(), HasSubstr("SomClass::Train! sample 1 has 2 values for dimension 3"));

    trace = CapturedStderr([&] { map.Build(0, 4, 3); });
    EXPECT_THAT(trace.toStdString(), HasSubstr("SomClass::Build! 0 x 4"));
    EXPECT_TRUE(map.grid.empty());
    map.Clear();
}
