// k-means++: the bounded tree gives the full layout's bits, one tree step is
// a brute-force Lloyd step, the edge cases of the seeding and the attempts,
// bad input, and the keep-alive during long runs.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "KeepAlive/KeepAlive.h"
#include "Kmeans/Kmeans.h"
#include "Kmeans/KmeansTree.h"
#include "Pg_RDKit/Similarity.h"
#include "platform/Platform.h"
#include "pluginsrc/molspecific/ClassifyFixture.h"
#include "support/TestSupport.h"

using ::testing::HasSubstr;

namespace {

struct Rows {
    int n = 0;
    int d = 0;
    std::vector<float> points;
};

Rows RandomRows(int n, int d, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    Rows rows{n, d, std::vector<float>(size_t(n) * size_t(d))};
    // A few clouds, so the tree has something to prune.
    std::vector<float> offsets(size_t(8) * size_t(d));
    for (float& o : offsets) o = normal(random) * 6.0f;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < d; ++j)
            rows.points[size_t(i) * size_t(d) + size_t(j)] = offsets[size_t(i % 8) * size_t(d) + size_t(j)] + normal(random);
    return rows;
}

// n rows drawn from a pool of distinct ones.
Rows DuplicateRows(int n, int d, int distinct, unsigned seed)
{
    const Rows pool = RandomRows(distinct, d, seed);
    std::mt19937 random(seed + 1);
    Rows rows{n, d, std::vector<float>(size_t(n) * size_t(d))};
    for (int i = 0; i < n; ++i) {
        const int from = int(random() % unsigned(distinct));
        std::copy_n(pool.points.data() + size_t(from) * size_t(d), d, rows.points.data() + size_t(i) * size_t(d));
    }
    return rows;
}

struct Outcome {
    float cost = 0;
    std::vector<int> assignment;
    std::vector<float> centres;
};

Outcome RunKmeans(KmeansTree& tree, int k, int attempts, uint32_t seed)
{
    Outcome out;
    out.assignment.assign(size_t(tree.PointCount()), -7);
    out.centres.assign(size_t(k) * size_t(tree.Dimension()), 0.0f);
    ProjectSrand(seed);
    out.cost = KmeansAttempts(tree, k, attempts, out.centres.data(), out.assignment.data());
    return out;
}

bool SameBits(const Outcome& a, const Outcome& b)
{
    return std::memcmp(&a.cost, &b.cost, sizeof(float)) == 0 && a.assignment == b.assignment &&
           a.centres.size() == b.centres.size() &&
           std::memcmp(a.centres.data(), b.centres.data(), a.centres.size() * sizeof(float)) == 0;
}

int InvalidCentres(const Outcome& o, int d)
{
    int invalid = 0;
    for (size_t c = 0; c < o.centres.size() / size_t(d); ++c)
        invalid += KmeansTree::IsInvalid(o.centres.data() + c * size_t(d), d) ? 1 : 0;
    return invalid;
}

// The bounded tree, one whose budget runs out before its large nodes, and
// the full layout give the same bits; the bounded one stays in its budget.
void ExpectSameAsFullLayout(const Rows& rows, int k, uint32_t seed)
{
    KmeansTree full(rows.n, rows.d, rows.points.data(), 1, kKmeansUnboundedFloats);
    KmeansTree bounded(rows.n, rows.d, rows.points.data());
    KmeansTree starved(rows.n, rows.d, rows.points.data(), 2, size_t(7) * 3 * size_t(rows.d));
    EXPECT_EQ(full.StoredNodes(), int(full.Nodes().size()));
    EXPECT_EQ(starved.StoredNodes(), 7);
    const Outcome reference = RunKmeans(full, k, 2, seed);
    EXPECT_TRUE(SameBits(reference, RunKmeans(bounded, k, 2, seed)));
    EXPECT_TRUE(SameBits(reference, RunKmeans(starved, k, 2, seed)));

    const size_t points = size_t(rows.n) * size_t(rows.d) * sizeof(float);
    const size_t headers = full.Nodes().capacity() * sizeof(KmeansTreeNode) + size_t(rows.n) * 2 * sizeof(float) +
                           size_t(40) * size_t(rows.d) * sizeof(float);
    EXPECT_LE(bounded.Bytes(), points / 2 + headers);
}

float BruteSquaredDistance(const float* a, const float* b, int d)
{
    double s = 0;
    for (int j = 0; j < d; ++j) s += double(a[j] - b[j]) * double(a[j] - b[j]);
    return float(s);
}

}  // namespace

TEST(Kmeans, TheBoundedTreeGivesTheFullLayoutsBits)
{
    ExpectSameAsFullLayout(RandomRows(2000, 8, 1), 20, 11);
    ExpectSameAsFullLayout(RandomRows(2000, 64, 2), 20, 12);
    // Coincident rows make leaves of many points, and more centres than
    // distinct rows leave invalid ones.
    const Rows duplicates = DuplicateRows(2000, 8, 30, 3);
    ExpectSameAsFullLayout(duplicates, 40, 13);
    KmeansTree tree(duplicates.n, duplicates.d, duplicates.points.data());
    EXPECT_GT(InvalidCentres(RunKmeans(tree, 40, 2, 13), duplicates.d), 0);
}

TEST(Kmeans, TheBoundedTreeGivesTheFullLayoutsBitsOnRealFingerprintRows)
{
    fptest::DataDir dir;
    classifytest::MakeFingerprintSet(dir, classifytest::FingerprintBitsOfSmiles(
                                              RdkitDataPath("Data/NCI/first_5K.smi").toStdString()));
    Rows rows;
    std::vector<int> indices;
    rows.d = FingerprintFeatures(rows.points, indices, 1.0f);
    rows.n = int(indices.size());
    ASSERT_GT(rows.n, 4900);
    ASSERT_EQ(rows.d, 1024);
    const int k = rows.n / 10 + 1;

    KmeansTree full(rows.n, rows.d, rows.points.data(), 1, kKmeansUnboundedFloats);
    KmeansTree bounded(rows.n, rows.d, rows.points.data());
    // Headers, index list and buffers included, within half the points.
    const size_t points = size_t(rows.n) * size_t(rows.d) * sizeof(float);
    EXPECT_LE(bounded.Bytes(), points / 2);
    EXPECT_GT(bounded.StoredNodes(), 0);
    // Seeding and a few steps of one attempt: the whole run takes minutes
    // in a debug build, and every step goes through the same code.
    std::vector<float> a(size_t(k) * size_t(rows.d)), b(a.size());
    std::vector<int> assignA(size_t(rows.n)), assignB(size_t(rows.n));
    ProjectSrand(5);
    full.SeedPlusPlus(k, a.data());
    ProjectSrand(5);
    bounded.SeedPlusPlus(k, b.data());
    ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    for (int step = 0; step < 3; ++step) {
        const float costA = full.KmeansStep(k, a.data(), assignA.data());
        const float costB = bounded.KmeansStep(k, b.data(), assignB.data());
        EXPECT_EQ(std::memcmp(&costA, &costB, sizeof(float)), 0) << step;
        EXPECT_EQ(assignA, assignB) << step;
        EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << step;
    }
}

TEST(Kmeans, OneTreeStepIsABruteForceStep)
{
    for (const int d : {3, 64}) {
        const Rows rows = RandomRows(1500, d, 20 + unsigned(d));
        const int k = 25;
        KmeansTree tree(rows.n, rows.d, rows.points.data());
        std::vector<float> centres(size_t(k) * size_t(d));
        ProjectSrand(3);
        tree.SeedPlusPlus(k, centres.data());
        const std::vector<float> before = centres;
        std::vector<int> assignment(size_t(rows.n), -1);
        const float cost = tree.KmeansStep(k, centres.data(), assignment.data());

        double bruteCost = 0;
        std::vector<double> sums(size_t(k) * size_t(d), 0.0);
        std::vector<int> counts(size_t(k), 0);
        for (int i = 0; i < rows.n; ++i) {
            const float* p = rows.points.data() + size_t(i) * size_t(d);
            int best = 0;
            float bestDistance = std::numeric_limits<float>::max();
            std::vector<float> distance(static_cast<size_t>(k));
            for (int c = 0; c < k; ++c) {
                distance[size_t(c)] = BruteSquaredDistance(p, before.data() + size_t(c) * size_t(d), d);
                if (distance[size_t(c)] < bestDistance) {
                    bestDistance = distance[size_t(c)];
                    best = c;
                }
            }
            const int got = assignment[size_t(i)];
            // An exact tie may go either way.
            if (got != best)
                EXPECT_NEAR(distance[size_t(got)], bestDistance, 1e-4 * bestDistance) << i;
            bruteCost += bestDistance;
            ++counts[size_t(got)];
            for (int j = 0; j < d; ++j) sums[size_t(got) * size_t(d) + size_t(j)] += p[j];
        }
        EXPECT_NEAR(cost, bruteCost, 1e-4 * bruteCost) << d;
        for (int c = 0; c < k; ++c) {
            const float* centre = centres.data() + size_t(c) * size_t(d);
            if (counts[size_t(c)] == 0) {
                EXPECT_TRUE(KmeansTree::IsInvalid(centre, d));
                continue;
            }
            for (int j = 0; j < d; ++j)
                EXPECT_NEAR(centre[j], sums[size_t(c) * size_t(d) + size_t(j)] / counts[size_t(c)], 1e-3) << c;
        }
    }
}

TEST(Kmeans, EdgeCases)
{
    const int d = 2;
    auto centre = [d](const Outcome& o, int c) { return std::vector<float>(o.centres.begin() + c * d, o.centres.begin() + (c + 1) * d); };

    // All points equal: one leaf, cost 0, every point on centre 0, the others invalid.
    {
        const std::vector<float> same(200, 2.5f);
        KmeansTree tree(100, d, same.data());
        EXPECT_EQ(tree.Nodes().size(), 1u);
        const Outcome o = RunKmeans(tree, 4, 2, 1);
        EXPECT_EQ(o.cost, 0.0f);
        EXPECT_EQ(o.assignment, std::vector<int>(100, 0));
        EXPECT_EQ(centre(o, 0), (std::vector<float>{2.5f, 2.5f}));
        EXPECT_EQ(InvalidCentres(o, d), 3);
    }
    // More centres than distinct points: the repeated seeds become invalid
    // and their numbers are nobody's.
    {
        std::vector<float> three;
        for (int i = 0; i < 60; ++i) three.insert(three.end(), {float(i % 3) * 10, 1});
        KmeansTree tree(60, d, three.data());
        const Outcome o = RunKmeans(tree, 6, 2, 4);
        EXPECT_EQ(o.cost, 0.0f);
        EXPECT_EQ(InvalidCentres(o, d), 3);
        const std::set<int> used(o.assignment.begin(), o.assignment.end());
        EXPECT_EQ(used.size(), 3u);
        for (int c : used) EXPECT_FALSE(KmeansTree::IsInvalid(o.centres.data() + c * d, d)) << c;
    }
    // k = 1: the mean, everyone 0.
    {
        const std::vector<float> points{0, 0, 4, 0, 4, 2, 0, 2};
        KmeansTree tree(4, d, points.data());
        const Outcome o = RunKmeans(tree, 1, 2, 9);
        EXPECT_EQ(centre(o, 0), (std::vector<float>{2, 1}));
        EXPECT_EQ(o.assignment, (std::vector<int>{0, 0, 0, 0}));
        EXPECT_EQ(o.cost, 20.0f);
    }
    // The first seed is the point at tree position ((x mod n) + n) mod n,
    // x = r1 * 32767 + r2, with the generator of decision 3 worked by hand.
    {
        const Rows rows = RandomRows(777, d, 5);
        KmeansTree tree(rows.n, d, rows.points.data());
        uint32_t state = 2024;
        auto next = [&state] {
            state = state * 214013u + 2531011u;
            return int((state >> 16) & 0x7fff);
        };
        const int r1 = next(), r2 = next();
        const int position = (r1 * 32767 + r2) % rows.n;
        std::vector<float> seed(static_cast<size_t>(d));
        ProjectSrand(2024);
        tree.SeedPlusPlus(1, seed.data());
        const float* expected = rows.points.data() + size_t(tree.Order()[size_t(position)]) * size_t(d);
        EXPECT_EQ(seed, std::vector<float>(expected, expected + d));
    }
}

TEST(Kmeans, EqualFinalCostsKeepTheFirstAttempt)
{
    // A square: split left / right or top / bottom, same cost either way.
    const std::vector<float> square{0, 0, 0, 1, 1, 0, 1, 1};
    KmeansTree tree(4, 2, square.data());
    int found = 0;
    for (uint32_t seed = 1; seed < 200 && found < 3; ++seed) {
        ProjectSrand(seed);
        std::vector<int> first(4), second(4), both(4);
        const float a = KmeansAttempts(tree, 2, 1, nullptr, first.data());
        const float b = KmeansAttempts(tree, 2, 1, nullptr, second.data());  // the generator goes on
        if (a != b || first == second) continue;
        ++found;
        ProjectSrand(seed);
        EXPECT_EQ(KmeansAttempts(tree, 2, 2, nullptr, both.data()), a);
        EXPECT_EQ(both, first) << seed;
    }
    EXPECT_EQ(found, 3);
}

TEST(Kmeans, BadInputGivesMinusOneAndATraceLine)
{
    const std::vector<float> points{0, 0, 1, 1, 2, 2};
    std::vector<int> assignment(3, 5);
    EXPECT_EQ(KmeansPlusPlus(3, 2, 2, points.data(), 0, nullptr, assignment.data()), -1.0f);

    const struct {
        int n, k, d;
    } sizes[] = {{0, 2, 2}, {3, 0, 2}, {3, 2, 0}, {-1, 2, 2}, {3, -4, 2}};
    for (const auto& s : sizes) {
        float cost = 0;
        const QString trace = CapturedStderr(
            [&] { cost = KmeansPlusPlus(s.n, s.k, s.d, points.data(), 2, nullptr, assignment.data()); });
        EXPECT_EQ(cost, -1.0f);
        EXPECT_THAT(trace.toStdString(), HasSubstr("KmeansPlusPlus:0:KmeansPlusPlus!")) << s.n << s.k << s.d;
    }

    // A coordinate that is not a number: at once, everyone 0, no hook call.
    int calls = 0;
    static int* s_calls;
    s_calls = &calls;
    g_keepAliveHook = [](const char*) { ++*s_calls; };
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        std::vector<float> rows(size_t(5000) * 4, 1.0f);
        rows[size_t(4321) * 4 + 2] = bad;
        std::vector<int> out(5000, 9);
        float cost = 0;
        const QString trace =
            CapturedStderr([&] { cost = KmeansPlusPlus(5000, 10, 4, rows.data(), 2, nullptr, out.data()); });
        EXPECT_EQ(cost, -1.0f);
        EXPECT_EQ(out, std::vector<int>(5000, 0));
        EXPECT_THAT(trace.toStdString(), HasSubstr("point 4321, coordinate 2 is not a finite number"));
    }
    EXPECT_EQ(calls, 0);
}

TEST(Kmeans, LongRunsCallTheKeepAliveEvery200Ms)
{
    // Each reading of the clock stands for one unit of work of 1 ms.
    static uint32_t s_now;
    static std::vector<uint32_t> s_calls;
    s_now = 1000;
    s_calls.clear();
    g_keepAliveClock = [] { return s_now++; };
    g_keepAliveHook = [](const char* text) {
        s_calls.push_back(s_now);
        EXPECT_EQ(std::string(text).rfind("kmeans attempt ", 0), 0u) << text;
    };
    const Rows rows = RandomRows(3000, 8, 40);
    std::vector<int> assignment(size_t(rows.n));
    const uint32_t start = s_now;
    KmeansPlusPlus(rows.n, 30, rows.d, rows.points.data(), 2, nullptr, assignment.data());
    ASSERT_GT(s_calls.size(), 10u);
    uint32_t last = start;
    for (uint32_t at : s_calls) {
        EXPECT_LE(at - last, 201u);
        last = at;
    }
    EXPECT_LE(s_now - last, 201u);
}

TEST(Kmeans, CentresThatRoundOntoAnEndStillSplitTheNode)
{
    // Between 1 and the next float the box centre rounds to 1 itself, and
    // between 0.75 and 1 times the largest float the sum overflows: no point
    // lies below the centre, or every one does.  The node still splits, at
    // its lowest value, instead of recursing on itself.
    const float big = std::numeric_limits<float>::max();
    const struct {
        float low, high;
    } pairs[] = {{1.0f, std::nextafter(1.0f, 2.0f)}, {0.75f * big, big}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.low);
        std::vector<float> points;
        for (int i = 0; i < 10; ++i) points.push_back(i % 2 ? pair.high : pair.low);
        KmeansTree tree(10, 1, points.data());
        ASSERT_EQ(tree.Nodes().size(), 3u);
        EXPECT_EQ(tree.Nodes()[1].count, 5);
        EXPECT_EQ(tree.Nodes()[2].count, 5);
        std::vector<int> assignment(10, -1);
        ProjectSrand(6);
        KmeansPlusPlus(10, 2, 1, points.data(), 2, nullptr, assignment.data());
        for (int i = 2; i < 10; ++i) EXPECT_EQ(assignment[size_t(i)], assignment[size_t(i % 2)]) << i;
    }
}
