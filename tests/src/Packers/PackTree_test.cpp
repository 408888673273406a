// Tree packers: the growing bin and the fixed bin.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "Packers/PackTree.h"
#include "platform/Platform.h"

namespace {

using Bins = std::vector<std::vector<int>>;

// A record together with the input size it was packed from, clamped to zero.
struct Placed {
    int id, x, y, w, h;
};

// Records (id, x, y, y) of a tree packer's bin, with the sizes they came from.
std::vector<Placed> Records(const std::vector<int>& bin, const std::vector<int>& sizes)
{
    std::vector<Placed> out;
    // Records are four ints; the k + 3 bound skips a trailing partial record.
    for (size_t k = 0; k + 3 < bin.size(); k += 4) {
        const int id = bin[k];
        EXPECT_EQ(bin[k + 2], bin[k + 3]) << "last value repeats y";
        // Tree packers do not turn items, so the size comes straight from the input pair.
        out.push_back({id, bin[k + 1], bin[k + 2], std::max(0, sizes[2 * size_t(id)]),
                       std::max(0, sizes[2 * size_t(id) + 1])});
    }
    return out;
}

bool Overlap(const Placed& a, const Placed& b)
{
    // The test is strict, so touching edges do not count. A 0 x 0 item still overlaps when it lies
    // strictly inside another: (1, 1) inside a 2 x 2 at the origin gives 1 < 2, 0 < 1, 1 < 2 and 0
    // < 1.
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

void ExpectNoOverlap(const std::vector<Placed>& recs)
{
    for (size_t i = 0; i < recs.size(); ++i)
        for (size_t j = i + 1; j < recs.size(); ++j)
            ASSERT_FALSE(Overlap(recs[i], recs[j])) << "items " << recs[i].id << " and " << recs[j].id;
}

// FNV-1a over a bin's ints.
uint64_t Fingerprint(const std::vector<int>& bin)
{
    // The 64-bit FNV-1a offset basis; the multiplier below is its prime.
    uint64_t h = 1469598103934665603ull;
    for (int v : bin) {
        // Widening through uint32_t hashes a negative int as its 32-bit pattern without sign
        // extension.
        h ^= uint64_t(uint32_t(v));
        h *= 1099511628211ull;
    }
    return h;
}

// Sides of smallest..30 cells.
std::vector<int> RandomSizes(int count, int smallest = 1)
{
    std::vector<int> sizes;
    for (int k = 0; k < count; ++k) {
        // There are 31 - smallest possible values, so sides run from smallest to 30 inclusive;
        // smallest 0 allows zero sides.
        sizes.push_back(smallest + ProjectRand() % (31 - smallest));
        sizes.push_back(smallest + ProjectRand() % (31 - smallest));
    }
    return sizes;
}

}  // namespace

TEST(PackTree, GrowWorkedExamples)
{
    Bins result;
    // Arguments after the result are the aspect, the random-order flag and the first-item rule;
    // the root's size is read from the global g_packRoot.
    ASSERT_TRUE(PackTreeGrow({3, 2}, result, 1.5f, false, false));
    EXPECT_EQ(g_packRoot.rect.w, 4);
    EXPECT_EQ(g_packRoot.rect.h, 3);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0], (std::vector<int>{0, 0, 0, 0}));

    // The second 2 x 2 finds only the used leaf: the root grows by (3, 3) and
    // the overlap rule sends the item into the column under the first.
    result.clear();
    ASSERT_TRUE(PackTreeGrow({2, 2, 2, 2}, result, 1.0f, false, false));
    EXPECT_EQ(g_packRoot.rect.w, 5);
    EXPECT_EQ(g_packRoot.rect.h, 5);
    ASSERT_EQ(result.size(), 1u);
    // Item 1 starts at (0, 2), directly under item 0; the last value of each record repeats y.
    EXPECT_EQ(result[0], (std::vector<int>{0, 0, 0, 0, 1, 0, 2, 2}));
}

TEST(PackTree, GrowAppendsAndOrdersRecordsAfterSortAndFirstItem)
{
    // Existing bins are kept, and the new packing is appended after them.
    Bins result{{7}};
    // Largest area first; equal areas keep id order.
    ASSERT_TRUE(PackTreeGrow({1, 1, 3, 3, 1, 1}, result, 1.0f, false, false));
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0], (std::vector<int>{7}));
    ASSERT_EQ(result[1].size(), 12u);
    // The 3 x 3 (id 1) comes first, then the two 1 x 1 items in id order.
    EXPECT_EQ(result[1][0], 1);
    EXPECT_EQ(result[1][4], 0);
    EXPECT_EQ(result[1][8], 2);

    // The first-item rule puts id 0 in front and at the origin, in both orders.
    for (bool randomOrder : {false, true}) {
        result.clear();
        // Reseeding makes the random order repeat between runs.
        ProjectSrand(5);
        ASSERT_TRUE(PackTreeGrow({1, 1, 3, 3, 2, 2}, result, 1.0f, randomOrder, true));
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(result[0][0], 0);
        EXPECT_EQ(result[0][1], 0);
        EXPECT_EQ(result[0][2], 0);
    }
}

TEST(PackTree, EmptyListsAppendAnEmptyBin)
{
    Bins result;
    // Unlike the free-rectangle packer, an empty list appends one empty bin instead of clearing
    // the result.
    EXPECT_TRUE(PackTreeGrow({}, result, 1.0f, false, false));
    ASSERT_EQ(result.size(), 1u);
    EXPECT_TRUE(result[0].empty());
    EXPECT_TRUE(PackTreeFixed({}, result, 4, 4, true));
    ASSERT_EQ(result.size(), 2u);
    EXPECT_TRUE(result[1].empty());
}

TEST(PackTree, FixedLeavesOutWhatDoesNotFit)
{
    Bins result;
    // The 5 x 5 cannot fit a 4 x 4 bin and is dropped; the call still returns true.
    EXPECT_TRUE(PackTreeFixed({5, 5, 2, 2, 4, 1}, result, 4, 4, false));
    ASSERT_EQ(result.size(), 1u);
    std::vector<Placed> recs = Records(result[0], {5, 5, 2, 2, 4, 1});
    ASSERT_EQ(recs.size(), 2u);
    // Item-list order: equal areas keep id order.
    EXPECT_EQ(recs[0].id, 1);
    EXPECT_EQ(recs[1].id, 2);
    // The 4 x 1 lands at the left edge under the 2 x 2.
    EXPECT_EQ(recs[1].x, 0);
    EXPECT_EQ(recs[1].y, 2);
    for (const Placed& p : recs) {
        EXPECT_LE(p.x + p.w, 4);
        EXPECT_LE(p.y + p.h, 4);
    }
    ExpectNoOverlap(recs);

    // The previous packing's box does not steer the next one.
    Bins a, b;
    PackTreeFixed({3, 1, 1, 3, 2, 2}, a, 6, 6, false);
    // A far-off box in the global bounds must not reach the next fixed packing.
    g_packBounds = {50.0f, 50.0f, 0.0f, 60.0f, 60.0f, 1.0f};
    PackTreeFixed({3, 1, 1, 3, 2, 2}, b, 6, 6, false);
    EXPECT_EQ(a, b);
}

TEST(PackTree, BadAspectPacksAsAspectOne)
{
    // Zero, negative, NaN and infinite aspects become 1, and finite ones are clamped into 1/10000
    // .. 10000.
    EXPECT_EQ(PackSaneAspect(0.0f), 1.0f);
    EXPECT_EQ(PackSaneAspect(-2.0f), 1.0f);
    EXPECT_EQ(PackSaneAspect(std::nanf("")), 1.0f);
    EXPECT_EQ(PackSaneAspect(std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ(PackSaneAspect(1e9f), 10000.0f);
    EXPECT_EQ(PackSaneAspect(1e-9f), 1.0f / 10000.0f);
    EXPECT_EQ(PackSaneAspect(1.5f), 1.5f);

    ProjectSrand(3);
    const std::vector<int> sizes = RandomSizes(40);
    Bins reference;
    ASSERT_TRUE(PackTreeGrow(sizes, reference, 1.0f, false, false));
    // Every bad aspect must give exactly the aspect-1 packing.
    for (float bad : {0.0f, -1.0f, std::nanf(""), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        Bins result;
        ASSERT_TRUE(PackTreeGrow(sizes, result, bad, false, false)) << bad;
        EXPECT_EQ(result, reference) << bad;
    }
    // Extreme but valid aspects still finish without overflow.
    for (float extreme : {1e-6f, 1e6f}) {
        Bins result;
        PackTreeGrow({30, 30, 20, 1, 1, 20}, result, extreme, false, false);
        if (!result.empty()) ExpectNoOverlap(Records(result[0], {30, 30, 20, 1, 1, 20}));
    }
}

TEST(PackTree, GrowFailureAppendsNothing)
{
    // An item beyond any bin the growth may reach: false, result untouched.
    Bins result{{1, 2, 3, 4}};
    // A side of two billion cannot be reached by growth, so the call fails and the earlier bin
    // stays as it was.
    EXPECT_FALSE(PackTreeGrow({2, 2, 2000000000, 1, 3, 3}, result, 1.0f, false, false));
    EXPECT_EQ(result, (Bins{{1, 2, 3, 4}}));
    // The same holds in random order, with the side on the height.
    EXPECT_FALSE(PackTreeGrow({1, 2000000000}, result, 1.0f, true, false));
    EXPECT_EQ(result.size(), 1u);
}

TEST(PackTree, NegativeAndZeroSizesPlaceWithoutOverlap)
{
    // A 0 x 0 item splits a leaf into two children at the same corner: the
    // growth must still widen the stacked one along its row.
    for (bool randomOrder : {false, true}) {
        ProjectSrand(1);
        Bins result;
        // Two 1 x 1 items and a 0 x 0 one, in both orders.
        ASSERT_TRUE(PackTreeGrow({1, 1, 1, 1, 0, 0}, result, 1.0f, randomOrder, false));
        ExpectNoOverlap(Records(result[0], {1, 1, 1, 1, 0, 0}));
    }

    // The -3 and -1 sides are packed as zeros.
    const std::vector<int> sizes{-3, 2, 2, 2, 0, 0, 3, -1, 2, 2};
    Bins result;
    ASSERT_TRUE(PackTreeGrow(sizes, result, 1.0f, false, false));
    std::vector<Placed> recs = Records(result[0], sizes);
    EXPECT_EQ(recs.size(), 5u);
    ExpectNoOverlap(recs);
    result.clear();
    // A fixed 4 x 4 bin with random order also has to keep zero-sized items clear of the others.
    ASSERT_TRUE(PackTreeFixed(sizes, result, 4, 4, true));
    ExpectNoOverlap(Records(result[0], sizes));
}

// Sides from 0 cells up, in every order: a split by an item with a zero side
// leaves both children at one corner, and growing must still tell stacked
// children from side-by-side ones.
TEST(PackTree, PropertiesOverRandomLists)
{
    struct Order {
        bool randomOrder, firstItemFirst;
    };
    const Order orders[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (int trial = 0; trial < 60; ++trial) {
        ProjectSrand(uint32_t(1000 + trial));
        // Trial 0 packs an empty list and trial 1 the largest one; the rest draw up to 300 items.
        const int count = trial == 0 ? 0 : (trial == 1 ? 300 : ProjectRand() % 301);
        // Every fourth trial keeps sides at least 1; the others allow zero sides.
        const std::vector<int> sizes = RandomSizes(count, trial % 4 == 3 ? 1 : 0);
        // The aspect is 0.3 plus up to 2.7, scaled by ProjectRand() / 32767.
        const float aspect = 0.3f + 2.7f * float(ProjectRand()) / 32767.0f;
        // One seed per trial is drawn so every order and both packers replay the same random
        // stream.
        const uint32_t seed = uint32_t(ProjectRand());
        const int binW = 1 + ProjectRand() % 120;
        const int binH = 1 + ProjectRand() % 120;
        for (const Order& order : orders) {
            SCOPED_TRACE(testing::Message() << "trial " << trial << " count " << count << " aspect " << aspect
                                            << (order.randomOrder ? " random" : " sorted")
                                            << (order.firstItemFirst ? " first item first" : ""));
            ProjectSrand(seed);
            Bins grown;
            const bool ok = PackTreeGrow(sizes, grown, aspect, order.randomOrder, order.firstItemFirst);
            if (ok) {
                ASSERT_EQ(grown.size(), 1u);
                std::vector<Placed> recs = Records(grown[0], sizes);
                std::set<int> ids;
                for (const Placed& p : recs) {
                    EXPECT_GE(p.x, 0);
                    EXPECT_GE(p.y, 0);
                    ids.insert(p.id);
                }
                // Together with the record count, this makes each id appear exactly once.
                EXPECT_EQ(ids.size(), size_t(count));
                EXPECT_EQ(recs.size(), size_t(count));
                ExpectNoOverlap(recs);
            } else {
                // On failure nothing is appended.
                EXPECT_TRUE(grown.empty());
            }
            ProjectSrand(seed);
            Bins again;
            EXPECT_EQ(PackTreeGrow(sizes, again, aspect, order.randomOrder, order.firstItemFirst), ok);
            EXPECT_EQ(again, grown);
            // The fixed packer has no first-item rule, so each combination is run once there.
            if (order.firstItemFirst) continue;

            ProjectSrand(seed);
            Bins fixed;
            ASSERT_TRUE(PackTreeFixed(sizes, fixed, binW, binH, order.randomOrder));
            ASSERT_EQ(fixed.size(), 1u);
            std::vector<Placed> recs = Records(fixed[0], sizes);
            std::set<int> ids;
            for (const Placed& p : recs) {
                EXPECT_GE(p.x, 0);
                EXPECT_GE(p.y, 0);
                EXPECT_LE(p.x + p.w, binW);
                EXPECT_LE(p.y + p.h, binH);
                // Fixed bins may drop items, so each id is checked to appear at most once rather
                // than exactly once.
                EXPECT_TRUE(ids.insert(p.id).second) << "id " << p.id << " twice";
                EXPECT_LT(p.id, count);
            }
            ExpectNoOverlap(recs);
            ProjectSrand(seed);
            Bins fixedAgain;
            PackTreeFixed(sizes, fixedAgain, binW, binH, order.randomOrder);
            EXPECT_EQ(fixedAgain, fixed);
        }
    }
}

// Finding a place without walking the whole tree gives the placements the
// full walk gave (recorded from it), in both orders, with the first-item rule
// and in fixed bins.
TEST(PackTree, SamePlacementsAsTheFullWalk)
{
    struct Case {
        uint32_t seed;
        int count;
        float aspect;
        bool randomOrder, firstItemFirst;
        uint64_t fingerprint;
    };
    // Fingerprints recorded from full-walk runs; any change in a placement or in record order
    // changes them.
    const Case cases[] = {
        {11, 40, 1.0f, false, false, 14617701834036242593ull},  {12, 300, 1.6f, false, false, 5029398020442333398ull},
        {13, 2000, 1.6f, false, false, 2273373535348340575ull}, {14, 40, 0.7f, true, false, 15295732953114386612ull},
        {15, 300, 1.6f, true, false, 16915070480205825929ull},  {16, 2000, 1.3f, true, false, 10618385404700242310ull},
        {17, 500, 1.0f, false, true, 1064194818086194019ull},   {18, 500, 2.5f, true, true, 11900189212748445365ull},
    };
    for (const Case& c : cases) {
        ProjectSrand(c.seed);
        const std::vector<int> sizes = RandomSizes(c.count);
        // The packer's random stream is seeded apart from the one that made the sizes.
        ProjectSrand(c.seed + 1000);
        Bins result;
        ASSERT_TRUE(PackTreeGrow(sizes, result, c.aspect, c.randomOrder, c.firstItemFirst)) << c.seed;
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(Fingerprint(result[0]), c.fingerprint) << "seed " << c.seed;
    }

    // Fixed bins, where most items find no place.
    struct FixedCase {
        uint32_t seed;
        int count, binW, binH;
        bool randomOrder;
        size_t placed;
        uint64_t fingerprint;
    };
    const FixedCase fixedCases[] = {
        {21, 300, 150, 120, false, 54, 1819780419442027254ull},
        {22, 2000, 400, 300, false, 307, 6094949089846669726ull},
        {23, 300, 150, 120, true, 114, 11478240032347903968ull},
        {24, 2000, 400, 300, true, 725, 2445679217590347214ull},
    };
    for (const FixedCase& c : fixedCases) {
        ProjectSrand(c.seed);
        const std::vector<int> sizes = RandomSizes(c.count);
        ProjectSrand(c.seed + 1000);
        Bins result;
        PackTreeFixed(sizes, result, c.binW, c.binH, c.randomOrder);
        ASSERT_EQ(result.size(), 1u);
        // Four ints per record, so this counts the placed items.
        EXPECT_EQ(result[0].size() / 4, c.placed) << "seed " << c.seed;
        EXPECT_EQ(Fingerprint(result[0]), c.fingerprint) << "seed " << c.seed;
    }
}
