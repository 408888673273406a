// Guillotine packer: bins, rotation, record order, and the indexed search
// for the first fitting item against a plain scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "Packers/FreeRectPacker.h"
#include "platform/Platform.h"

namespace {

using Bins = std::vector<std::vector<int>>;

// The packer with the first fitting item found by scanning the list, as the
// search is plainly described; the indexed packer must choose alike.
Bins ScanPack(const std::vector<int>& sizes, int binW, int binH, bool allowRotate)
{
    // One item per pair of ints, so a trailing odd value is ignored; nodes starts empty and grows
    // as bins are opened and free rectangles are split.
    std::vector<PackRect> items(sizes.size() / 2), nodes;
    for (size_t k = 0; k < items.size(); ++k) {
        // Negative sides are clamped to zero, so a side of -3 packs as a side of 0.
        items[k].w = std::max(0, sizes[2 * k]);
        items[k].h = std::max(0, sizes[2 * k + 1]);
        items[k].id = int(k);
        // Each bin side grows to the largest item side. This is why the first unplaced item always
        // fits upright in a fresh bin and the outer loop ends.
        binW = std::max(binW, items[k].w);
        binH = std::max(binH, items[k].h);
    }
    // Largest area first. The sort is stable, so equal areas keep id order. The product is taken
    // in 64 bits so two large sides cannot overflow int.
    std::stable_sort(items.begin(), items.end(), [](const PackRect& a, const PackRect& b) {
        return int64_t(a.w) * a.h > int64_t(b.w) * b.h;
    });
    size_t placed = 0;
    // Fills the free node with the first unplaced item in sorted order that fits, then recurses
    // into the larger piece and loops on the smaller one. Records therefore come out in preorder.
    std::function<void(int)> fill = [&](int node) {
        for (;;) {
            // Copied rather than referenced because the push_back calls below may reallocate
            // nodes.
            PackRect nd = nodes[size_t(node)];
            int pick = -1;
            for (size_t i = 0; i < items.size() && pick < 0; ++i) {
                PackRect& it = items[i];
                if (it.placed) continue;
                // An upright fit is tried before a turned one for the same item. An earlier item
                // that fits only when turned is still chosen over a later upright fit.
                if (nd.w >= it.w && nd.h >= it.h) {
                    pick = int(i);
                } else if (allowRotate && nd.w >= it.h && nd.h >= it.w) {
                    // Turning swaps the stored sides, so w and h below and on later scans describe
                    // the placed orientation; the rotated flag toggles to match.
                    std::swap(it.w, it.h);
                    it.rotated = !it.rotated;
                    pick = int(i);
                }
            }
            // With no fitting item the node stays a free node and keeps its size, zero-area
            // remainders included.
            if (pick < 0) return;
            ++placed;
            PackRect& it = items[size_t(pick)];
            const int W = nd.w, H = nd.h, w = it.w, h = it.h;
            // The a pair cuts vertically: a full-height strip to the right and the part under the
            // item. The b pair cuts horizontally: a full-width strip below and the part right of
            // the item.
            PackRect a1{nd.x + w, nd.y, W - w, H}, a2{nd.x, nd.y + h, w, H - h};
            PackRect b1{nd.x, nd.y + h, W, H - h}, b2{nd.x + w, nd.y, W - w, h};
            auto area = [](const PackRect& r) { return int64_t(r.w) * r.h; };
            PackRect p = b1, q = b2;
            // Keeps the cut whose larger piece is bigger, with ties going to b. Example: a 2 x 2
            // item in a 4 x 4 node gives a largest piece of 8 both ways, so b is kept: 4 x 2 below
            // and 2 x 2 to the right.
            if (std::max(area(b1), area(b2)) < std::max(area(a1), area(a2))) {
                p = a1;
                q = a2;
            }
            // The larger piece becomes child1 and is filled first; equal areas keep the cut's own
            // order.
            if (area(q) > area(p)) std::swap(p, q);
            const int c = int(nodes.size());
            nodes.push_back(p);
            nodes.push_back(q);
            // The reference is taken only after both push_back calls, since a reference taken
            // earlier could dangle after reallocation.
            PackRect& t = nodes[size_t(node)];
            // The node turns into the placed record. It keeps its x and y but shrinks to the
            // item's size.
            t.w = w;
            t.h = h;
            t.id = it.id;
            t.rotated = it.rotated;
            t.child1 = c;
            t.child2 = c + 1;
            it.placed = true;
            fill(c);
            node = c + 1;
        }
    };
    std::vector<int> roots;
    while (placed < items.size()) {
        // Each pass opens a bin whose root index is recorded. Every pass places at least one item,
        // so the loop terminates.
        roots.push_back(int(nodes.size()));
        PackRect root;
        root.w = binW;
        root.h = binH;
        nodes.push_back(root);
        fill(roots.back());
    }
    Bins out(roots.size());
    // Walks a bin in the same preorder as fill and stops at a free node (id -1). Free nodes never
    // have children, because only placed nodes get split.
    std::function<void(int, std::vector<int>&)> collect = [&](int n, std::vector<int>& v) {
        for (;;) {
            const PackRect& r = nodes[size_t(n)];
            if (r.id == -1) return;
            // Four ints per record: id, x, y and 1 when turned.
            v.insert(v.end(), {r.id, r.x, r.y, r.rotated ? 1 : 0});
            if (r.child1 != -1) collect(r.child1, v);
            if (r.child2 == -1) return;
            n = r.child2;
        }
    };
    for (size_t b = 0; b < roots.size(); ++b) collect(roots[b], out[b]);
    return out;
}

std::vector<int> RandomSizes(int count, int maxSide)
{
    std::vector<int> sizes;
    for (int k = 0; k < count; ++k) {
        sizes.push_back(1 + ProjectRand() % maxSide);
        sizes.push_back(1 + ProjectRand() % maxSide);
    }
    return sizes;
}

}  // namespace

TEST(FreeRectPacker, FourSquaresFillOneBinInGuillotineOrder)
{
    FreeRectPacker packer;
    Bins result;
    ASSERT_TRUE(PackFreeRects(packer, {2, 2, 2, 2, 2, 2, 2, 2}, result, 4, 4, false));
    ASSERT_EQ(result.size(), 1u);
    // Item 1 lies below item 0 and item 3 to its right. The 4 x 2 strip below gets filled first,
    // then the 2 x 2 to the right, so item 2 at (2, 2) is recorded before item 3.
    EXPECT_EQ(result[0], (std::vector<int>{0, 0, 0, 0, 1, 0, 2, 0, 2, 2, 2, 0, 3, 2, 0, 0}));
    EXPECT_EQ(packer.placedCount, 4);
    ASSERT_EQ(packer.binRoots, (std::vector<int>{0}));
    // The remainders without area stay free nodes.
    for (const PackRect& n : packer.nodes) EXPECT_TRUE(n.id == -1 || (n.w > 0 && n.h > 0));
}

TEST(FreeRectPacker, TurnsAnItemIntoAHoleOnlyWhenAllowed)
{
    FreeRectPacker packer;
    Bins result;
    // The 5 x 4 leaves a 5 x 1 strip; the 1 x 5 fits it turned.
    ASSERT_TRUE(PackFreeRects(packer, {5, 4, 1, 5}, result, 5, 5, true));
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0], (std::vector<int>{0, 0, 0, 0, 1, 0, 4, 1}));

    // Without turning, neither the 5 x 1 strip nor the zero-width strip takes the 1 x 5, so it
    // opens a second bin.
    ASSERT_TRUE(PackFreeRects(packer, {5, 4, 1, 5}, result, 5, 5, false));
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0], (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(result[1], (std::vector<int>{1, 0, 0, 0}));
}

TEST(FreeRectPacker, BinGrowsToTheLargestItem)
{
    FreeRectPacker packer;
    Bins result;
    // The bin widens to 7. The 4 x 1 goes into the 7 x 1 strip at (0, 3), and the 2 x 1 into the 3
    // x 1 remainder at (4, 3).
    ASSERT_TRUE(PackFreeRects(packer, {7, 3, 4, 1, 2, 1}, result, 4, 4, false));
    EXPECT_EQ(packer.binW, 7);
    EXPECT_EQ(packer.binH, 4);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0], (std::vector<int>{0, 0, 0, 0, 1, 0, 3, 0, 2, 4, 3, 0}));
    // The same packer is reused. Only binH is checked, and it rises to the item's 9.
    ASSERT_TRUE(PackFreeRects(packer, {2, 9}, result, 4, 4, false));
    EXPECT_EQ(packer.binH, 9);
    EXPECT_EQ(result, (std::vector<std::vector<int>>{{0, 0, 0, 0}}));
}

TEST(FreeRectPacker, EmptyListEmptiesTheResult)
{
    FreeRectPacker packer;
    // Stale bins are cleared, and an empty list still counts as success.
    Bins result{{1, 2, 3, 4}, {5}};
    EXPECT_TRUE(PackFreeRects(packer, {}, result, 10, 10, true));
    EXPECT_TRUE(result.empty());
    EXPECT_TRUE(packer.binRoots.empty());
}

TEST(FreeRectPacker, BinLimitStopsEarly)
{
    FreeRectPacker packer;
    Bins result;
    const std::vector<int> sizes{3, 3, 3, 3, 3, 3};
    ASSERT_TRUE(PackFreeRects(packer, sizes, result, 3, 3, false));
    EXPECT_EQ(result.size(), 3u);
    // The seventh argument caps the bin count. Hitting the cap returns false and keeps the one bin
    // already filled.
    EXPECT_FALSE(PackFreeRects(packer, sizes, result, 3, 3, false, 1));
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0], (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(packer.placedCount, 1);
}

TEST(FreeRectPacker, PropertiesOverRandomLists)
{
    FreeRectPacker packer;
    for (int trial = 0; trial < 120; ++trial) {
        ProjectSrand(uint32_t(7000 + trial));
        const int count = trial == 0 ? 300 : ProjectRand() % 301;
        const std::vector<int> sizes = RandomSizes(count, 30);
        const int binW = 1 + ProjectRand() % 80;
        const int binH = 1 + ProjectRand() % 80;
        const bool allowRotate = trial % 2 == 0;
        SCOPED_TRACE(testing::Message() << "trial " << trial << " count " << count << " bin " << binW << " x "
                                        << binH << (allowRotate ? " turning" : ""));

        Bins result;
        ASSERT_TRUE(PackFreeRects(packer, sizes, result, binW, binH, allowRotate));
        std::vector<int> seen(size_t(count), 0);
        for (const std::vector<int>& bin : result) {
            ASSERT_EQ(bin.size() % 4, 0u);
            struct R { int x, y, w, h; };
            std::vector<R> rects;
            for (size_t k = 0; k < bin.size(); k += 4) {
                const int id = bin[k];
                ASSERT_GE(id, 0);
                ASSERT_LT(id, count);
                ++seen[size_t(id)];
                // The placed size is rebuilt from the input and swapped when the record says
                // turned.
                int w = sizes[2 * size_t(id)], h = sizes[2 * size_t(id) + 1];
                if (bin[k + 3] == 1) {
                    EXPECT_TRUE(allowRotate);
                    std::swap(w, h);
                }
                const R r{bin[k + 1], bin[k + 2], w, h};
                EXPECT_GE(r.x, 0);
                EXPECT_GE(r.y, 0);
                // Bounds use the larger of the requested size and the packer's grown size.
                EXPECT_LE(r.x + r.w, std::max(binW, packer.binW));
                EXPECT_LE(r.y + r.h, std::max(binH, packer.binH));
                for (const R& o : rects)
                    ASSERT_FALSE(r.x < o.x + o.w && o.x < r.x + r.w && r.y < o.y + o.h && o.y < r.y + r.h);
                rects.push_back(r);
            }
            EXPECT_FALSE(bin.empty());
        }
        for (int id = 0; id < count; ++id) EXPECT_EQ(seen[size_t(id)], 1) << "id " << id;

        // Same choices as the plain scan, and the same result again.
        EXPECT_EQ(result, ScanPack(sizes, binW, binH, allowRotate));
        Bins again;
        PackFreeRects(packer, sizes, again, binW, binH, allowRotate);
        EXPECT_EQ(again, result);
    }
}

TEST(FreeRectPacker, IndexedSearchMatchesScanOnSkewedSizes)
{
    // Long thin items of both orientations and many equal areas: the cases
    // where a fit in one direction hides a misfit in the other.
    FreeRectPacker packer;
    for (int trial = 0; trial < 40; ++trial) {
        ProjectSrand(uint32_t(99 + trial));
        std::vector<int> sizes;
        const int count = 1 + ProjectRand() % 400;
        for (int k = 0; k < count; ++k) {
            const int longSide = 1 + ProjectRand() % 40;
            const int shortSide = 1 + ProjectRand() % 3;
            if (ProjectRand() % 2) {
                sizes.push_back(longSide);
                sizes.push_back(shortSide);
            } else {
                sizes.push_back(shortSide);
                sizes.push_back(longSide);
            }
            // About one item in seven gets a zero second side, which fits into the zero-area
            // remainders.
            if (ProjectRand() % 7 == 0) sizes.back() = 0;
        }
        // The height is about half the width; for example, bin 5 gives a 5 x 3 bin.
        const int bin = 5 + ProjectRand() % 60;
        Bins result;
        PackFreeRects(packer, sizes, result, bin, bin / 2 + 1, trial % 2 == 0);
        EXPECT_EQ(result, ScanPack(sizes, bin, bin / 2 + 1, trial % 2 == 0)) << "trial " << trial;
    }
}
