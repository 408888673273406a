/*
 * Packs rectangles into as many equal bins as needed, using a guillotine tree of free rectangles.
 * Each bin starts as one free node, and Fill repeatedly places into a free node the
 * lowest-positioned item that fits, then splits the leftover into two child free nodes.
 * PackFitIndex answers "lowest position whose width and height both fit", and each placed item is
 * removed from it so it is never found again. Items are sorted by area first, so the lowest
 * position is the largest fitting item. PackFreeRects drives the bins, and Collect turns each
 * bin's tree into id, x, y, rotated quadruples.
 */
#include "Packers/FreeRectPacker.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// The id of an empty or removed slot. It is larger than any position, so std::min never picks it
// over a real one.
constexpr int NONE = INT_MAX;

// A 64-bit product, so large sizes cannot overflow int.
int64_t Area(int w, int h) { return int64_t(w) * int64_t(h); }

}  // namespace

// Outer tree over the items ordered by width; every block of it keeps its
// items ordered by (height, position) with a min tree of positions over that
// order.  A query takes the blocks covering "width <= maxW" and, in each, the
// min over the prefix "height <= maxH".
void PackFitIndex::Build(const std::vector<PackRect>& items)
{
    m_count = int(items.size());
    m_leaves = 1;
    m_depth = 0;
    // m_leaves becomes the smallest power of two at least m_count, and m_depth its logarithm. For
    // example, 5 items give 8 leaves and depth 3, and 0 items give 1 leaf and depth 0.
    while (m_leaves < m_count) {
        m_leaves *= 2;
        ++m_depth;
    }
    std::vector<int> order(static_cast<size_t>(m_count));
    for (int k = 0; k < m_count; ++k) order[size_t(k)] = k;
    // The sort is stable, so equal widths keep their position order.
    std::stable_sort(order.begin(), order.end(),
                     [&items](int a, int b) { return items[size_t(a)].w < items[size_t(b)].w; });
    m_widths.assign(size_t(m_count), 0);
    m_widthRank.assign(size_t(m_count), 0);
    m_itemHeight.assign(size_t(m_count), 0);
    for (int k = 0; k < m_count; ++k) {
        m_widths[size_t(k)] = items[size_t(order[size_t(k)])].w;
        // m_widthRank maps a position to its leaf. m_itemHeight keeps each position's height as it
        // was built, which Remove needs after Fill has swapped a turned item's sides.
        m_widthRank[size_t(order[size_t(k)])] = k;
        m_itemHeight[size_t(k)] = items[size_t(k)].h;
    }

    const size_t leaves = size_t(m_leaves);
    // Padding leaves get height INT_MAX and id NONE, so they never pass a height test or win a
    // minimum.
    m_heights.assign(size_t(m_depth + 1), std::vector<int>(leaves, INT_MAX));
    m_ids.assign(size_t(m_depth + 1), std::vector<int>(leaves, NONE));
    m_minTree.assign(size_t(m_depth + 1), std::vector<int>(2 * leaves, NONE));
    for (int k = 0; k < m_count; ++k) {
        m_heights[size_t(m_depth)][size_t(k)] = items[size_t(order[size_t(k)])].h;
        m_ids[size_t(m_depth)][size_t(k)] = order[size_t(k)];
    }
    // Level d has blocks of leaves >> d leaves. Each block merges its two halves from level d + 1
    // by (height, position), so every level holds a merge-sorted copy.
    for (int d = m_depth - 1; d >= 0; --d) {
        const size_t block = leaves >> d;
        const size_t half = block / 2;
        const std::vector<int>& ch = m_heights[size_t(d + 1)];
        const std::vector<int>& ci = m_ids[size_t(d + 1)];
        std::vector<int>& hs = m_heights[size_t(d)];
        std::vector<int>& ids = m_ids[size_t(d)];
        for (size_t begin = 0; begin < leaves; begin += block) {
            size_t a = begin, aEnd = begin + half, b = aEnd, bEnd = begin + block, out = begin;
            while (a < aEnd || b < bEnd) {
                bool takeA = b >= bEnd || (a < aEnd && (ch[a] < ch[b] || (ch[a] == ch[b] && ci[a] < ci[b])));
                size_t from = takeA ? a++ : b++;
                hs[out] = ch[from];
                ids[out] = ci[from];
                ++out;
            }
        }
    }
    // Each block has its own min tree of 2 * block cells at offset 2 * begin. Its leaves sit at
    // block + j, each parent j covers cells 2j and 2j + 1, and cell 1 holds the block's minimum.
    for (int d = 0; d <= m_depth; ++d) {
        const size_t block = leaves >> d;
        std::vector<int>& tree = m_minTree[size_t(d)];
        const std::vector<int>& ids = m_ids[size_t(d)];
        for (size_t begin = 0; begin < leaves; begin += block) {
            int* t = &tree[2 * begin];
            for (size_t j = 0; j < block; ++j) t[block + j] = ids[begin + j];
            // For a block of 1 the body never runs, because the single leaf at cell 1 is already
            // the minimum.
            for (size_t j = block - 1; j >= 1; --j) t[j] = std::min(t[2 * j], t[2 * j + 1]);
        }
    }
}

int PackFitIndex::First(int maxW, int maxH) const
{
    if (m_count == 0) return -1;
    // prefix counts the items with width <= maxW, which are leaves 0 .. prefix - 1 in width order.
    const int prefix = int(std::upper_bound(m_widths.begin(), m_widths.end(), maxW) - m_widths.begin());
    if (prefix == 0) return -1;
    int best = NONE;
    auto consider = [&](int v) {
        // v is an outer-tree node. Its depth is the index of its top bit, and it covers block
        // number v - 2^d, which has leaves >> d leaves.
        const int d = 31 - __builtin_clz(unsigned(v));
        const size_t block = size_t(m_leaves) >> d;
        const size_t begin = size_t(v - (1 << d)) * block;
        const int* t = &m_minTree[size_t(d)][2 * begin];
        // A block whose minimum is no better than best cannot improve it, so it is skipped.
        if (t[1] >= best) return;
        const int* hs = &m_heights[size_t(d)][begin];
        size_t ql = block;
        // The block's heights are sorted, so the fitting ones form a prefix. The loop below is the
        // usual bottom-up range minimum over that prefix.
        size_t qr = block + size_t(std::upper_bound(hs, hs + block, maxH) - hs);
        while (ql < qr) {
            if (ql & 1) best = std::min(best, t[ql++]);
            if (qr & 1) best = std::min(best, t[--qr]);
            ql >>= 1;
            qr >>= 1;
        }
    };
    // Bottom-up decomposition of leaves [0, prefix) into whole blocks. For example, 8 leaves and
    // prefix 5 consider node 12 (leaf 4) and node 2 (leaves 0..3).
    int l = m_leaves;
    int r = m_leaves + prefix;
    while (l < r) {
        if (l & 1) consider(l++);
        if (r & 1) consider(--r);
        l >>= 1;
        r >>= 1;
    }
    return best == NONE ? -1 : best;
}

void PackFitIndex::Remove(int pos)
{
    if (pos < 0 || pos >= m_count) return;
    const int leaf = m_widthRank[size_t(pos)];
    const int h = m_itemHeight[size_t(pos)];
    for (int d = m_depth; d >= 0; --d) {
        const size_t block = size_t(m_leaves) >> d;
        // At level d, the block holding the leaf is number leaf >> (m_depth - d).
        const size_t begin = size_t(leaf >> (m_depth - d)) * block;
        const int* hs = &m_heights[size_t(d)][begin];
        const int* ids = &m_ids[size_t(d)][begin];
        size_t lo = 0, hi = block;
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            // Binary search on (height, position), the order Build merged by, finds the item's
            // exact slot.
            if (hs[mid] < h || (hs[mid] == h && ids[mid] < pos)) lo = mid + 1;
            else hi = mid;
        }
        int* t = &m_minTree[size_t(d)][2 * begin];
        size_t j = block + lo;
        // Only the id is blanked and the height stays, so First may still count the slot but never
        // returns it.
        t[j] = NONE;
        for (j >>= 1; j >= 1; j >>= 1) t[j] = std::min(t[2 * j], t[2 * j + 1]);
    }
}

void FreeRectPacker::Fill(int node, bool allowRotate)
{
    // Node, its first remainder's subtree, then its second remainder: a
    // stack instead of recursion, since the chains can be as long as the list.
    std::vector<int> stack{node};
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        const int w = nodes[size_t(n)].w;
        const int h = nodes[size_t(n)].h;
        const int asIs = fit.First(w, h);
        // Querying with the sides swapped finds an item that fits when turned.
        const int turned = allowRotate ? fit.First(h, w) : -1;
        if (asIs < 0 && turned < 0) continue;
        int item = asIs;
        // The lower position wins, which by the sort is the larger area. If the same item fits
        // both ways the positions tie, and it goes in as it is.
        if (asIs < 0 || (turned >= 0 && turned < asIs)) {
            item = turned;
            PackRect& it = items[size_t(item)];
            // The item's own sides are swapped, so Split and the output both see its placed shape.
            std::swap(it.w, it.h);
            it.rotated = !it.rotated;
        }
        ++placedCount;
        Split(n, item);
        // child2 is pushed first so that child1, the larger leftover, is filled first.
        stack.push_back(nodes[size_t(n)].child2);
        stack.push_back(nodes[size_t(n)].child1);
    }
}

void FreeRectPacker::Split(int node, int item)
{
    // A copy rather than a reference, because the push_backs below may reallocate nodes.
    const PackRect nd = nodes[size_t(node)];
    PackRect& it = items[size_t(item)];
    const int W = nd.w, H = nd.h, w = it.w, h = it.h;

    PackRect rightStrip{nd.x + w, nd.y, W - w, H};   // A
    PackRect above{nd.x, nd.y + h, w, H - h};        // A
    PackRect topStrip{nd.x, nd.y + h, W, H - h};     // B
    PackRect rightPart{nd.x + w, nd.y, W - w, h};    // B
    // Option A cuts full height to the right of the item, and option B cuts full width above it.
    // The option whose larger piece is bigger wins, with B winning ties. For example, a 10x10 node
    // and a 6x4 item give A a largest piece of 4x10 = 40 and B a largest piece of 10x6 = 60, so B
    // is chosen: 10x6 above and 4x4 to the right.
    const int64_t largestA = std::max(Area(rightStrip.w, rightStrip.h), Area(above.w, above.h));
    const int64_t largestB = std::max(Area(topStrip.w, topStrip.h), Area(rightPart.w, rightPart.h));
    PackRect first, second;
    if (largestB < largestA) {
        first = rightStrip;
        second = above;
    } else {
        first = topStrip;
        second = rightPart;
    }
    // The larger leftover becomes child1, the one Fill tries first.
    if (Area(second.w, second.h) > Area(first.w, first.h)) std::swap(first, second);

    const int c1 = int(nodes.size());
    nodes.push_back(first);
    nodes.push_back(second);
    // Taken after the push_backs, so the reference points into the current storage.
    PackRect& taken = nodes[size_t(node)];
    // The node shrinks to the item's rectangle at the node's corner and carries the item's id; its
    // leftovers become its children.
    taken.w = w;
    taken.h = h;
    taken.id = it.id;
    taken.rotated = it.rotated;
    taken.child1 = c1;
    taken.child2 = c1 + 1;
    it.placed = true;
    // Removing the item from the index keeps it from being placed twice.
    fit.Remove(item);
}

void FreeRectPacker::Collect(int node, std::vector<int>& out) const
{
    std::vector<int> stack{node};
    while (!stack.empty()) {
        const PackRect& n = nodes[size_t(stack.back())];
        stack.pop_back();
        // Ids start at 0, so id -1 marks a node that holds no item; it and anything below it are
        // skipped.
        if (n.id == -1) continue;
        // Four ints per placed item: id, x, y, and 1 when rotated.
        out.push_back(n.id);
        out.push_back(n.x);
        out.push_back(n.y);
        out.push_back(n.rotated ? 1 : 0);
        if (n.child2 != -1) stack.push_back(n.child2);
        if (n.child1 != -1) stack.push_back(n.child1);
    }
}

bool PackFreeRects(FreeRectPacker& packer, const std::vector<int>& sizes, std::vector<std::vector<int>>& result,
                   int binW, int binH, bool allowRotate, int maxBins)
{
    packer.placedCount = 0;
    packer.items.clear();
    packer.nodes.clear();
    packer.binRoots.clear();
    // Two ints per item; an odd trailing int is ignored.
    const size_t n = sizes.size() / 2;
    packer.items.resize(n);
    for (size_t k = 0; k < n; ++k) {
        PackRect& it = packer.items[k];
        // A negative size would make overlapping placements; it counts as none.
        it.w = std::max(0, sizes[2 * k]);
        it.h = std::max(0, sizes[2 * k + 1]);
        it.id = int(k);
        // The bin grows to the largest item in each dimension. Every item then fits an empty bin
        // as it is, so each new bin places at least one item and the loop below ends.
        binW = std::max(binW, it.w);
        binH = std::max(binH, it.h);
    }
    packer.binW = binW;
    packer.binH = binH;
    // Largest area first; equal areas keep id order so every build packs alike.
    std::stable_sort(packer.items.begin(), packer.items.end(),
                     [](const PackRect& a, const PackRect& b) { return Area(a.w, a.h) > Area(b.w, b.h); });
    packer.fit.Build(packer.items);
    // Each placement adds two nodes; the reserve is only a hint, since Split copies the node
    // before pushing.
    packer.nodes.reserve(2 * n + 1);

    while (size_t(packer.placedCount) < n) {
        // A maxBins of 0 or less means no limit; otherwise packing stops with items left over.
        if (maxBins > 0 && int(packer.binRoots.size()) >= maxBins) break;
        const int root = int(packer.nodes.size());
        PackRect free;
        free.w = binW;
        free.h = binH;
        packer.nodes.push_back(free);
        packer.binRoots.push_back(root);
        packer.Fill(root, allowRotate);
    }

    result.resize(packer.binRoots.size());
    for (size_t b = 0; b < packer.binRoots.size(); ++b) {
        result[b].clear();
        packer.Collect(packer.binRoots[b], result[b]);
    }
    // True only when every item was placed.
    return size_t(packer.placedCount) == n;
}
